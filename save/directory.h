// The directory search seam: FindFirstFileA/FindNextFileA on Windows,
// readdir elsewhere; on both, MatchesPattern on the long name decides.
#pragma once

#include <cstdint>

// True when name matches pattern: '?' is exactly one character, '*' any run
// of characters, other characters match themselves with ASCII letters in
// either case. A Shift-JIS double-byte character is one character, so its
// trail byte is never matched or folded on its own.
bool MatchesPattern(const char* pattern, const char* name);

// What the listing tells of an entry without opening it: a file whose stamp
// is as before is taken to hold what it held.
struct EntryStamp {
  std::int64_t size = -1;       // -1: not known
  std::uint64_t lastWrite = 0;  // in the platform's own units

  bool operator==(const EntryStamp& other) const {
    return size == other.size && lastWrite == other.lastWrite;
  }
  bool operator!=(const EntryStamp& other) const { return !(*this == other); }
  bool known() const { return size >= 0; }
};

// Whether a search told the whole folder. A visitor that stops the search
// does not make it fail.
enum class ListResult { kListed, kFailed };

class DirectoryLister {
 public:
  class Visitor {
   public:
    virtual ~Visitor() = default;
    // Returns false to stop the search.
    virtual bool Visit(const char* name, const EntryStamp& stamp) = 0;
  };

  virtual ~DirectoryLister() = default;
  // Visits the entries of the current directory whose long name matches
  // pattern (MatchesPattern), files and folders alike, in the order the
  // platform yields them. The search is closed before this returns. An
  // empty folder is listed; kFailed when the folder could not be read, from
  // the start or part-way: the entries visited until then are not all.
  virtual ListResult ForEachMatch(const char* pattern, Visitor& visitor) = 0;
};

class PlatformDirectoryLister final : public DirectoryLister {
 public:
  ListResult ForEachMatch(const char* pattern, Visitor& visitor) override;
};
