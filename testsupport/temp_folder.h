// Temporary folders of the tests, for Windows (and Wine) and POSIX alike.
// Paths and names are UTF-8 on both: on Windows they reach the W functions,
// so that a folder of any name is made whatever the system's code page.
#pragma once

#include <string>

// A new, empty folder in the system's temporary folder, named after prefix
// and this process, and removed with everything in it (read-only files
// too) when the object goes. Throws when none can be made.
class TempFolder {
 public:
  explicit TempFolder(const char* prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // A subfolder (created) or a file (written or read) below the folder;
  // relative may hold separators.
  std::string MakeFolder(const std::string& relative) const;
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  // Takes away the file or empty folder there, so that another entry can
  // take its place; nothing when there is none.
  void Remove(const std::string& relative) const;
  // The file's bytes; empty when it cannot be read.
  std::string ReadFile(const std::string& relative) const;

 private:
  std::string path_;
};

// A TempFolder that is also the current directory while it lives; the one
// before is current again afterwards.
class TempWorkingFolder : public TempFolder {
 public:
  explicit TempWorkingFolder(const char* prefix);
  ~TempWorkingFolder();

 private:
  std::string previous_;
};
