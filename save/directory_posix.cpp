#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "save/directory.h"

void PlatformDirectoryLister::ForEachMatch(const char* pattern, Visitor& visitor) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(".")) {
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (MatchesPattern(pattern, name)) names.emplace_back(name);
    }
    ::closedir(dir);
  }
  // readdir's order depends on the file system; this is the order Wine
  // yields for the same folder, and it makes the catalogue's order stable.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int folded = ::strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
  });
  for (const std::string& name : names) {
    if (!visitor.Visit(name.c_str())) break;
  }
}
