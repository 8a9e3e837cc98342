#include <windows.h>

#include "save/directory.h"
#include "win32/cp932.h"

namespace {

bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// False at the end of the search; an end that is no ERROR_NO_MORE_FILES is
// a folder that could not be read to its end.
bool FindNext(HANDLE search, WIN32_FIND_DATAW& found, ListResult& result) {
  if (::FindNextFileW(search, &found)) return true;
  if (::GetLastError() != ERROR_NO_MORE_FILES) result = ListResult::kFailed;
  return false;
}

}  // namespace

ListResult PlatformDirectoryLister::ForEachMatch(const char* pattern, Visitor& visitor) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(WideText(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // Nothing matches: the folder is there and was read. Any other error
    // (a folder or disk gone, access refused, the network) is no listing.
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? ListResult::kListed
                                                                         : ListResult::kFailed;
  }
  ListResult result = ListResult::kListed;
  do {
    const wchar_t* wide = found.cFileName;
    if (IsDotEntry(wide)) continue;
    // As the rest of the program holds it: Shift-JIS, '?' for a character
    // code page 932 lacks.
    char name[2 * MAX_PATH];
    ToSjis(wide, name, sizeof name);
    // The search also matches the 8.3 short name: "party001 - コピー.dat" is
    // found as PARTY0~1.DAT. Only the long name counts.
    if (!MatchesPattern(pattern, name)) continue;
    EntryStamp stamp;
    stamp.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                                           found.nFileSizeLow);
    stamp.lastWrite = (static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                      found.ftLastWriteTime.dwLowDateTime;
    if (!visitor.Visit(name, stamp)) break;
  } while (FindNext(search, found, result));
  ::FindClose(search);
  return result;
}
