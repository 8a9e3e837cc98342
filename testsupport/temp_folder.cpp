/*
 * Creates uniquely named folders for tests, reads and writes files in them, and removes them when
 * their object goes. The unnamed namespace holds the same set of helpers twice, once on the Win32
 * W functions and once on std::filesystem and streams, and the classes below call whichever set is
 * compiled. The constructor settles the folder's path, and each later call joins its relative name
 * to that. Paths stay UTF-8 here and become wide only at a Win32 call.
 */
#include "testsupport/temp_folder.h"

#include <cstdio>
#include <stdexcept>

#include "testsupport/utf16.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#endif

namespace {

#ifdef _WIN32
const char kSeparator[] = "\\";

std::string TempBase() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  // The path from GetTempPathW ends in a backslash, so the constructor can append a name directly;
  // the POSIX version adds its slash for the same reason.
  return Utf8(base);
}
unsigned long ProcessId() { return GetCurrentProcessId(); }
bool NewFolder(const std::string& path) {
  return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}
bool AlreadyThere() { return GetLastError() == ERROR_ALREADY_EXISTS; }

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following "." would enter the same folder again without end, and ".." would lead out of
      // the tree being removed.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // DeleteFileW refuses a read-only file, so that attribute has to go first.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    // The open search holds the folder, so it is closed before RemoveDirectoryW is tried.
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}
void RemoveTree(const std::string& path) { RemoveTree(Wide(path)); }

void RemoveEntry(const std::string& path) {
  const std::wstring wide = Wide(path);
  // DeleteFileW fails on a folder, and RemoveDirectoryW then takes it, but only if it is empty.
  if (!DeleteFileW(wide.c_str())) RemoveDirectoryW(wide.c_str());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

std::string ReadWholeFile(const std::string& path) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

std::string CurrentDirectory() {
  wchar_t path[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, path);
  return Utf8(path);
}
bool ChangeDirectory(const std::string& path) {
  return SetCurrentDirectoryW(Wide(path).c_str()) != 0;
}
#else
namespace fs = std::filesystem;
const char kSeparator[] = "/";

std::string TempBase() { return fs::temp_directory_path().string() + "/"; }
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }
bool NewFolder(const std::string& path) {
  std::error_code error;
  return fs::create_directory(path, error);
}
bool AlreadyThere() { return true; }  // create_directory fails for nothing else here

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // A folder a test made unwritable would keep what it holds.
  for (fs::recursive_directory_iterator it(path, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    if (it->is_directory(ignored)) {
      // The iterator enters a folder only when it is advanced, so rights added here come in time
      // for listing what the folder holds.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path, ignored);
}

void RemoveEntry(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

std::string CurrentDirectory() { return fs::current_path().string(); }
bool ChangeDirectory(const std::string& path) {
  std::error_code error;
  fs::current_path(path, error);
  return !error;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
#endif

}  // namespace

TempFolder::TempFolder(const char* prefix) {
  const std::string base = TempBase();
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
    // The counter is shared by all objects in the process: prefix "a" in process 42 gives
    // "a-42-1", then "a-42-2". A name left over from an earlier process with the same id is passed
    // over by the next attempt.
    std::snprintf(name, sizeof name, "%s-%lu-%u", prefix, ProcessId(), ++counter);
    if (NewFolder(base + name)) {
      path_ = base + name;
      return;
    }
    if (!AlreadyThere()) break;
  }
  throw std::runtime_error("no temporary folder");
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::MakeFolder(const std::string& relative) const {
  const std::string path = path_ + kSeparator + relative;
  // Only the last part of relative is created, so its parents must exist. The result is not
  // checked: a folder that is already there is kept, and its path is returned.
  NewFolder(path);
  return path;
}

void TempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  if (!WriteWholeFile(path_ + kSeparator + relative, bytes)) {
    throw std::runtime_error("cannot write " + relative);
  }
}

void TempFolder::Remove(const std::string& relative) const {
  RemoveEntry(path_ + kSeparator + relative);
}

std::string TempFolder::ReadFile(const std::string& relative) const {
  return ReadWholeFile(path_ + kSeparator + relative);
}

TempWorkingFolder::TempWorkingFolder(const char* prefix)
    : TempFolder(prefix), previous_(CurrentDirectory()) {
  // If this throws, the base class is already complete, so its destructor still removes the new
  // folder.
  if (!ChangeDirectory(path())) throw std::runtime_error("cannot enter " + path());
}

// This runs before the base destructor, so the process has left the folder by the time it is
// removed; Windows does not remove a current directory.
TempWorkingFolder::~TempWorkingFolder() { ChangeDirectory(previous_); }
