// The directory search seam: FindFirstFileA/FindNextFileA on Windows,
// readdir with a case-insensitive match elsewhere.
#pragma once

class DirectoryLister {
 public:
  class Visitor {
   public:
    virtual ~Visitor() = default;
    // Returns false to stop the search.
    virtual bool Visit(const char* name) = 0;
  };

  virtual ~DirectoryLister() = default;
  // Visits the entries of the current directory that match pattern ('?' is
  // one character, case ignored), files and folders alike, in the order the
  // platform yields them. The search is closed before this returns.
  virtual void ForEachMatch(const char* pattern, Visitor& visitor) = 0;
};

class PlatformDirectoryLister final : public DirectoryLister {
 public:
  void ForEachMatch(const char* pattern, Visitor& visitor) override;
};
