# Runs the entry-point probe: it must print what InitInstance saw and end
# with the status its ExitInstance returns, 5.
execute_process(COMMAND ${EMULATOR} ${PROBE} RESULT_VARIABLE status OUTPUT_VARIABLE output)
message(STATUS "probe output: ${output}")
if(NOT status STREQUAL "5")
  message(FATAL_ERROR "exit status ${status}, expected 5 from ExitInstance")
endif()
if(NOT output MATCHES "app=framework_entry_probe instance=ok object=ok")
  message(FATAL_ERROR "InitInstance did not see the application's name and instance")
endif()
