#include "testsupport/temp_folder.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <filesystem>
#endif

namespace {

#ifdef _WIN32
// The A functions throughout: the names the tests make are Shift-JIS.
const char kSeparator[] = "\\";

std::string TempBase() {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  return base;
}
unsigned long ProcessId() { return GetCurrentProcessId(); }
bool NewFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }
bool AlreadyThere() { return GetLastError() == ERROR_ALREADY_EXISTS; }

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

std::string CurrentDirectory() {
  char path[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof path, path);
  return path;
}
bool ChangeDirectory(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }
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
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path, ignored);
}

std::string CurrentDirectory() { return fs::current_path().string(); }
bool ChangeDirectory(const std::string& path) {
  std::error_code error;
  fs::current_path(path, error);
  return !error;
}
#endif

}  // namespace

TempFolder::TempFolder(const char* prefix) {
  const std::string base = TempBase();
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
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
  NewFolder(path);
  return path;
}

void TempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::ofstream out(path_ + kSeparator + relative, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + relative);
}

TempWorkingFolder::TempWorkingFolder(const char* prefix)
    : TempFolder(prefix), previous_(CurrentDirectory()) {
  if (!ChangeDirectory(path())) throw std::runtime_error("cannot enter " + path());
}

TempWorkingFolder::~TempWorkingFolder() { ChangeDirectory(previous_); }
