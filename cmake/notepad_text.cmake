# cmake -DIN=<text> -DOUT=<file> -P notepad_text.cmake: a players' guide as
# Notepad of every Windows version shows it: UTF-8 with a byte order mark
# (the source must have one) and CRLF line ends, which older Notepad needs.
file(READ "${IN}" bom LIMIT 3 HEX)
if(NOT bom STREQUAL "efbbbf")
  message(FATAL_ERROR "${IN} must begin with a UTF-8 byte order mark")
endif()
execute_process(COMMAND iconv -f UTF-8 -t UTF-8 "${IN}" OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${IN} is not UTF-8")
endif()
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
