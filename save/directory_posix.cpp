#include <dirent.h>
#include <errno.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "save/directory.h"

ListResult PlatformDirectoryLister::ForEachMatch(const char* pattern, Visitor& visitor) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return ListResult::kFailed;
  // readdir tells its end from an error only through errno.
  bool failed = false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      failed = errno != 0;
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (MatchesPattern(pattern, name)) names.emplace_back(name);
  }
  ::closedir(dir);
  if (failed) return ListResult::kFailed;
  // readdir's order depends on the file system; this is the order Wine
  // yields for the same folder, and it makes the catalogue's order stable.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int folded = ::strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
  });
  for (const std::string& name : names) {
    EntryStamp stamp;
    struct stat status;
    if (::stat(name.c_str(), &status) == 0) {
      stamp.size = static_cast<std::int64_t>(status.st_size);
      stamp.lastWrite = static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
                        static_cast<std::uint64_t>(status.st_mtim.tv_nsec);
    }
    if (!visitor.Visit(name.c_str(), stamp)) break;
  }
  return ListResult::kListed;
}
