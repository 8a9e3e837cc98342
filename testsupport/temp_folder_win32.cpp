/*
 * Makes uniquely named folders in the Windows temp folder and removes whole trees, through the A
 * functions, so paths are in the ANSI code page. The caller keeps the returned path and passes it
 * to the removal itself.
 */
#include "testsupport/temp_folder_win32.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

std::string MakeTempFolder(const char* prefix) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  static unsigned counter = 0;
  for (;;) {
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s%s-%lu-%u", base, prefix, GetCurrentProcessId(), ++counter);
    if (CreateDirectoryA(path, nullptr)) return path;
    // Only a taken name is worth another try, with the next counter value.
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temp folder");
  }
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // Following these entries would recurse into this folder again or into its parent.
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}
