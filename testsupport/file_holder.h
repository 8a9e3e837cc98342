// Another program that holds a file open without sharing, as the running
// game holds its save, or sharing it, as the game's other saves while it
// writes them; and a way to read a file whole that works while one is held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A file's bytes in as few calls as can be (the checks after every step of
// the session tests read every file); empty when it cannot be opened.
std::vector<std::uint8_t> FileContent(const std::string& name);

// Opens the file as the game's C run-time does (fopen: every sharing mode)
// and closes it again: false only when an open without sharing, the
// editor's or another program's, refuses it.
bool GameCanOpen(const std::string& name);

class FileHolder {
 public:
  FileHolder() = default;
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  ~FileHolder() { Release(); }

  // False when the file could not be taken; then nothing is held.
  bool Hold(const char* name);
  // Open for reading and writing while others may read and write it too, as
  // the C run-time's fopen opens: only an open without sharing is refused
  // (on POSIX a shared lock, which CFile's exclusive lock does not get).
  bool HoldSharing(const char* name);
  void Release();
  bool holding() const;
  // The held file's bytes: on Windows nobody else may open it now.
  std::vector<std::uint8_t> Read(const std::string& name) const;

 private:
#ifdef _WIN32
  void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
#else
  int fd_ = -1;
#endif
};
