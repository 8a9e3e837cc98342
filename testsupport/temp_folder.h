// Temporary folders of the tests, for Windows (and Wine) and POSIX alike.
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

  // In the system's narrow code page, as the A functions take it.
  const std::string& path() const { return path_; }
  // A subfolder (created) or a file (written) below the folder; relative
  // is in the narrow code page too, and may hold separators.
  std::string MakeFolder(const std::string& relative) const;
  void WriteFile(const std::string& relative, const std::string& bytes) const;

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
