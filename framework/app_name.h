// The application's name from the executable's path. Internal to the layer;
// its own header so that the tests can reach it.
#pragma once

#include <cstddef>

// Copies the path's last component without its extension (from the last '.')
// into name, truncated to size - 1 bytes. Walks the path by characters of the
// ANSI code page: a Shift-JIS trail byte may be 0x5C, the byte of '\'.
void AppNameFromModulePath(const char* path, char* name, std::size_t size);
