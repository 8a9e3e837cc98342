# 32-bit cross build of Yrrn.exe and its tests; the 32-bit Yrrn.exe is the
# one players get. ctest runs the tests through Wine, in a prefix that runs
# 32-bit programs too.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(YRRN_MINGW_PREFIX i686-w64-mingw32)
set(YRRN_WINE_LOADER /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
