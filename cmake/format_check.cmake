# The project's own C++ sources (tracked or new, not ignored) must be as
# clang-format writes them (.clang-format). CLANG_FORMAT, ROOT: given.
execute_process(COMMAND git -C ${ROOT} ls-files -co --exclude-standard -- *.cpp *.h
                OUTPUT_VARIABLE files RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  # Not a git checkout: every source outside the build folders.
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h)
  list(FILTER files EXCLUDE REGEX "^build")
else()
  string(REGEX REPLACE "\n$" "" files "${files}")
  string(REPLACE "\n" ";" files "${files}")
endif()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no C++ sources found in ${ROOT}")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files} WORKING_DIRECTORY ${ROOT}
                RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "not formatted (above); clang-format -i <file> formats one")
endif()
message(STATUS "${count} files formatted")
