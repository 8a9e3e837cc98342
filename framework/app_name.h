// The application's name from the executable's path. Internal to the layer;
// its own header so that the tests can reach it.
#pragma once

#include <cstddef>

// Copies the path's last component without its extension (from the last '.')
// into name, truncated to size - 1 characters. The path is UTF-16, in which
// no character but a separator has the unit of '\' or '/'.
void AppNameFromModulePath(const wchar_t* path, wchar_t* name, std::size_t size);
