# Shared by the two MinGW-w64 toolchain files, which set CMAKE_SYSTEM_PROCESSOR,
# YRRN_MINGW_PREFIX and YRRN_WINE_LOADER first.
set(CMAKE_SYSTEM_NAME Windows)
# The compilers' thread model. posix for the tests: GoogleTest needs
# std::mutex. win32 for the released programs (-DYRRN_MINGW_THREADS=win32,
# without tests): the posix run time's winpthreads calls GetTickCount64,
# which Windows XP lacks.
if(NOT DEFINED YRRN_MINGW_THREADS)
  set(YRRN_MINGW_THREADS posix)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES YRRN_MINGW_THREADS)
set(CMAKE_C_COMPILER ${YRRN_MINGW_PREFIX}-gcc-${YRRN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${YRRN_MINGW_PREFIX}-g++-${YRRN_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${YRRN_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${YRRN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# ctest starts the tests with Wine's loader of their width: Debian's wine
# command would start the 32-bit loader first, also for 64-bit programs.
# Without wine32 the 32-bit loader is missing, and the tests are disabled
# (the top CMakeLists.txt): wine would run only 64-bit programs.
if(NOT EXISTS "${YRRN_WINE_LOADER}" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(YRRN_WINE_LOADER wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${YRRN_WINE_LOADER})
