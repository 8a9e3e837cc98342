# 32-bit cross build of Yrrn.exe and its tests, the build that players get;
# ctest runs the tests through Wine (a prefix that also runs 32-bit programs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(YRRN_MINGW_PREFIX i686-w64-mingw32)
# The posix-thread compilers: GoogleTest needs std::mutex.
set(CMAKE_C_COMPILER ${YRRN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${YRRN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${YRRN_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${YRRN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
