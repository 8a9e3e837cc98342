#include <windows.h>

#include <cstring>

#include "save/directory.h"

void PlatformDirectoryLister::ForEachMatch(const char* pattern, Visitor& visitor) {
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const char* name = found.cFileName;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // The search also matches the 8.3 short name: "party001 - コピー.dat" is
    // found as PARTY0~1.DAT. Only the long name counts.
    if (!MatchesPattern(pattern, name)) continue;
    if (!visitor.Visit(name)) break;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}
