# Cross build of Yrrn.exe and its tests; ctest runs the tests through Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(YRRN_MINGW_PREFIX x86_64-w64-mingw32)
set(YRRN_WINE_LOADER /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
