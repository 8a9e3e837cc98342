// Finding the game folder at start-up and entering its save folder.
#pragma once

#include <cstddef>

inline constexpr std::size_t kPathBufferSize = 512;
inline constexpr char kGameExecutable[] = "vERtKA.exe";

// The five platform operations discovery uses, and nothing else.
class StartupPlatform {
 public:
  virtual ~StartupPlatform() = default;
  // A file or folder of exactly this name in the current directory.
  virtual bool EntryExists(const char* name) = 0;
  // A Yes/No message box; true unless the answer was No.
  virtual bool AskYesNo(const char* question) = 0;
  // The shell's folder browser; false when cancelled, else the chosen
  // folder's path in path (NUL-terminated, truncated to size).
  virtual bool BrowseForFolder(const char* title, char* path, std::size_t size) = 0;
  virtual bool SetCurrentDir(const char* path) = 0;
  // False when the path does not fit into size bytes with its NUL.
  virtual bool GetCurrentDir(char* path, std::size_t size) = 0;
  // Ends the process at once.
  virtual void Exit(int status) = 0;
};

// Returns with the save folder (or, without one, the game folder) as the
// current directory and saveDir holding "<game folder>\save\", or ends the
// process with status 3 when the player declines to look for the game.
// A game folder path too long for the buffer leaves saveDir empty and the
// game folder current.
void DiscoverGameFolder(StartupPlatform& platform, char (&saveDir)[kPathBufferSize]);
