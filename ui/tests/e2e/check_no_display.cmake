# Starts Yrrn.exe (EXE, through EMULATOR) in a game folder (FOLDER, made
# anew) without a display: its window cannot be created, and it must end
# with status 1, not 0 as if it had run. Its message box cannot show either.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/save")
file(WRITE "${FOLDER}/vERtKA.exe" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${EMULATOR} "${EXE}"
                WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE status TIMEOUT 60)
file(REMOVE_RECURSE "${FOLDER}")
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "exit status ${status}, expected 1")
endif()
