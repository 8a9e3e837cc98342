// The start-up services of the real program.
#pragma once

#include "app/discovery.h"

// The real operations, through the W functions so that folders of any name
// are found and entered: FindFirstFileW, AfxMessageBox, SHBrowseForFolderW,
// SetCurrentDirectoryW and exit.
class Win32StartupPlatform final : public StartupPlatform {
 public:
  bool EntryExists(const char* name) override;
  bool AskYesNo(const char* question) override;
  bool ChooseFolder(const char* title) override;
  bool EnterFolder(const char* name) override;
  void Exit(int status) override;
};
