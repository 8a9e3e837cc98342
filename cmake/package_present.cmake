# cmake -DFOLDER=<unpacked package> -P package_present.cmake: the tests that
# start the packaged programs need the package, which these builds do not
# make.
foreach(program Yrrn.exe x64/Yrrn.exe)
  if(NOT EXISTS "${FOLDER}/${program}")
    message(FATAL_ERROR "no ${FOLDER}/${program}: make and unpack the package first with\n"
                        "  cmake --workflow --preset release-win32 && cmake --workflow --preset release")
  endif()
endforeach()
