// Finding the game folder at start-up and entering its save folder.
#pragma once

inline constexpr char kGameExecutable[] = "vERtKA.exe";
inline constexpr char kSaveFolder[] = "save";

// The platform operations discovery uses, and nothing else. Paths never
// pass through here: the platform keeps them as the system gives them, so
// that a folder of any name can be entered.
class StartupPlatform {
 public:
  virtual ~StartupPlatform() = default;
  // A file or folder of exactly this name in the current directory.
  virtual bool EntryExists(const char* name) = 0;
  // A Yes/No message box; true unless the answer was No.
  virtual bool AskYesNo(const char* question) = 0;
  // The shell's folder browser: false when cancelled; else true, with the
  // chosen folder made the current directory if it can be entered.
  virtual bool ChooseFolder(const char* title) = 0;
  // Makes the folder of this name in the current directory current; false
  // when it cannot be entered.
  virtual bool EnterFolder(const char* name) = 0;
  // Ends the process at once.
  virtual void Exit(int status) = 0;
};

// Returns with the save folder (or, without one, the game folder) as the
// current directory, or ends the process with status 3 when the player
// declines to look for the game.
void DiscoverGameFolder(StartupPlatform& platform);
