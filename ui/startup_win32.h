// The start-up services of the real program.
#pragma once

#include <cstddef>

#include "app/discovery.h"

// The real operations: FindFirstFileA, AfxMessageBox, SHBrowseForFolderA,
// Get/SetCurrentDirectoryA and exit.
class Win32StartupPlatform final : public StartupPlatform {
 public:
  bool EntryExists(const char* name) override;
  bool AskYesNo(const char* question) override;
  bool BrowseForFolder(const char* title, char* path, std::size_t size) override;
  bool SetCurrentDir(const char* path) override;
  bool GetCurrentDir(char* path, std::size_t size) override;
  void Exit(int status) override;
};
