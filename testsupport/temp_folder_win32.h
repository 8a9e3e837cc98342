// Test helpers for temporary folders under Windows (and Wine).
#pragma once

#include <string>

// Makes a new, empty folder in the temp folder, named after prefix and this
// process; throws when none can be made.
std::string MakeTempFolder(const char* prefix);

// Removes a folder with everything in it, read-only files included.
void RemoveTree(const std::string& path);
