// Why an open fails: the decision both platforms share, what OpenPartyFile
// makes of it, and the real CFile on files the current user may not write;
// and the real search of a folder the user may not list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/directory.h"
#include "save/file.h"
#include "save/party_io.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>

#include <aclapi.h>
#else
#include <sys/stat.h>
#endif

namespace {

TEST(FailedOpenStatus, DecidesFromTheErrorTheFileAndTheMode) {
  struct Case {
    OpenError error;
    FileState state;
    OpenMode mode;
    OpenStatus expected;
  };
  const Case cases[] = {
      // Held open elsewhere, whatever the file is.
      {OpenError::kSharing, FileState::kUnknown, OpenMode::kRead, OpenStatus::kInUse},
      {OpenError::kSharing, FileState::kReadOnlyFile, OpenMode::kReadWrite, OpenStatus::kInUse},
      // The mark explains a refused write mode, and only that.
      {OpenError::kDenied, FileState::kReadOnlyFile, OpenMode::kWrite, OpenStatus::kReadOnly},
      {OpenError::kDenied, FileState::kReadOnlyFile, OpenMode::kReadWrite, OpenStatus::kReadOnly},
      {OpenError::kDenied, FileState::kReadOnlyFile, OpenMode::kRead, OpenStatus::kAccessDenied},
      // Without the mark, or with attributes that could not be read.
      {OpenError::kDenied, FileState::kFile, OpenMode::kWrite, OpenStatus::kAccessDenied},
      {OpenError::kDenied, FileState::kFile, OpenMode::kRead, OpenStatus::kAccessDenied},
      {OpenError::kDenied, FileState::kUnknown, OpenMode::kReadWrite, OpenStatus::kAccessDenied},
      // Windows denies opening a folder as a file: the file is as gone as a
      // missing one.
      {OpenError::kDenied, FileState::kFolder, OpenMode::kReadWrite, OpenStatus::kMissing},
      {OpenError::kDenied, FileState::kFolder, OpenMode::kRead, OpenStatus::kMissing},
      {OpenError::kOther, FileState::kFolder, OpenMode::kWrite, OpenStatus::kMissing},
      // No such file in a folder that is there, whatever the mode.
      {OpenError::kNotFound, FileState::kUnknown, OpenMode::kRead, OpenStatus::kMissing},
      {OpenError::kNotFound, FileState::kUnknown, OpenMode::kWrite, OpenStatus::kMissing},
      {OpenError::kNotFound, FileState::kUnknown, OpenMode::kReadWrite, OpenStatus::kMissing},
      // The rest (a folder or disk not there, a network error): the mark
      // alone says nothing.
      {OpenError::kOther, FileState::kReadOnlyFile, OpenMode::kWrite, OpenStatus::kFailed},
      {OpenError::kOther, FileState::kFile, OpenMode::kReadWrite, OpenStatus::kFailed},
      {OpenError::kOther, FileState::kUnknown, OpenMode::kRead, OpenStatus::kFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailedOpenStatus(c.error, c.state, c.mode), c.expected)
        << static_cast<int>(c.error) << "/" << static_cast<int>(c.state) << "/"
        << static_cast<int>(c.mode);
  }
}

// Answers every open with one status and counts what comes after it.
class StatusFile final : public FileAccess {
 public:
  explicit StatusFile(OpenStatus status) : status_(status) {}
  int lengthCalls = 0;

  OpenStatus Open(const char*, OpenMode) override {
    open_ = status_ == OpenStatus::kOk;
    return status_;
  }
  std::int64_t Length() override {
    ++lengthCalls;
    return open_ ? kLayoutSize : -1;
  }
  bool Seek(std::int64_t) override { return open_; }
  std::int64_t Read(void*, std::size_t) override { return -1; }
  bool Write(const void*, std::size_t) override { return false; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

 private:
  OpenStatus status_;
  bool open_ = false;
};

TEST(OpenPartyFile, EachOpenStatusHasItsOutcome) {
  struct Case {
    OpenStatus status;
    Outcome expected;
  };
  const Case cases[] = {
      {OpenStatus::kOk, Outcome::kDone},
      {OpenStatus::kInUse, Outcome::kInUse},
      {OpenStatus::kReadOnly, Outcome::kReadOnly},
      {OpenStatus::kAccessDenied, Outcome::kAccessDenied},
      {OpenStatus::kMissing, Outcome::kMissing},
      {OpenStatus::kFailed, Outcome::kOpenFailed},
  };
  for (const Case& c : cases) {
    StatusFile file(c.status);
    EXPECT_EQ(OpenPartyFile(file, kPartyName, OpenMode::kReadWrite), c.expected)
        << static_cast<int>(c.status);
    // A failed open goes no further.
    EXPECT_EQ(file.lengthCalls, c.status == OpenStatus::kOk ? 1 : 0);
  }
}

// The real CFile on names that lead to no file: a missing file in a folder
// that is there, a folder in the file's place, and a name in a folder that
// is not there (as a disk taken out leaves it), which may come back.
TEST(CFileOpen, TellsAMissingFileFromAFolderThatIsNotThere) {
  TempWorkingFolder folder{"yrrn-save"};
  WriteFileBytes(kPartyName, RandomBytes(kLayoutSize, 32));
  std::filesystem::create_directory("party003.dat");
  std::filesystem::create_directory("saves");
  struct Case {
    const char* name;
    OpenStatus status;
  };
  const Case cases[] = {
      {"party002.dat", OpenStatus::kMissing},
      {"saves/party002.dat", OpenStatus::kMissing},
      {"party003.dat", OpenStatus::kMissing},
      {"gone/party001.dat", OpenStatus::kFailed},
      {"gone/deeper/party001.dat", OpenStatus::kFailed},
      {kPartyName, OpenStatus::kOk},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kWrite, OpenMode::kReadWrite}) {
      CFile file;
      EXPECT_EQ(file.Open(c.name, mode), c.status) << c.name << ", mode " << static_cast<int>(mode);
      EXPECT_EQ(file.IsOpen(), c.status == OpenStatus::kOk) << c.name;
    }
  }
  // And what the operations make of it.
  CFile file;
  std::unique_ptr<HeldState> held = MakeHeldState();
  EXPECT_EQ(ReadBasicData(file, "party002.dat", held->basic), Outcome::kMissing);
  EXPECT_EQ(ReadBasicData(file, "party003.dat", held->basic), Outcome::kMissing);
  EXPECT_EQ(ReadBasicData(file, "gone/party001.dat", held->basic), Outcome::kOpenFailed);
  // Nothing was made.
  EXPECT_FALSE(std::filesystem::exists("party002.dat"));
  EXPECT_FALSE(std::filesystem::exists("gone"));
  EXPECT_TRUE(std::filesystem::is_empty("party003.dat"));
}

#ifdef _WIN32
// A DACL with the current user's entry first (Wine makes the owner's
// permissions of it), then one that gives everyone all; null when it cannot
// be made, else for LocalFree.
PACL UserFirstDacl(DWORD access, ACCESS_MODE mode) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  char buffer[256];
  DWORD size = 0;
  const bool gotUser = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  ::CloseHandle(token);
  if (!gotUser) return nullptr;
  PSID user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  char everyoneSid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof everyoneSid;
  if (!::CreateWellKnownSid(WinWorldSid, nullptr, everyoneSid, &sidSize)) return nullptr;

  EXPLICIT_ACCESS_A entries[2] = {};
  entries[0].grfAccessPermissions = access;
  entries[0].grfAccessMode = mode;
  entries[0].Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entries[0].Trustee.ptstrName = static_cast<LPSTR>(user);
  entries[1].grfAccessPermissions = GENERIC_ALL;
  entries[1].grfAccessMode = GRANT_ACCESS;
  entries[1].Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entries[1].Trustee.ptstrName = static_cast<LPSTR>(static_cast<void*>(everyoneSid));
  PACL acl = nullptr;
  return ::SetEntriesInAclA(2, entries, nullptr, &acl) == ERROR_SUCCESS ? acl : nullptr;
}

const SECURITY_INFORMATION kOwnDacl =
    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
#endif

// The real CFile on files marked read-only and on files the user may read
// but not write. Root, and Wine run as root, write through both: there the
// tests are skipped, unless YRRN_EXPECT_ENFORCED says the run is meant to be
// an ordinary user's (the ctest save_access_user).
class RealFile : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = RandomBytes(kLayoutSize + 20, 31);
    WriteFileBytes(kPartyName, original_);
  }
  void TearDown() override {
    file_.Close();
#ifdef _WIN32
    // A read-only file is not deleted with its folder.
    ::SetFileAttributesA(kPartyName, FILE_ATTRIBUTE_NORMAL);
#endif
  }

  // The player's read-only save: the attribute on Windows, no write
  // permission for anyone on POSIX.
  static bool MarkReadOnly() {
#ifdef _WIN32
    return ::SetFileAttributesA(kPartyName, FILE_ATTRIBUTE_READONLY) != 0;
#else
    return ::chmod(kPartyName, 0444) == 0;
#endif
  }

  // A save under Program Files: not marked, but the user may not write it.
  // On Windows a DACL that denies the user writing (Wine turns it into the
  // file's permissions); on POSIX the owner may only read, others write.
  static bool DenyWriting() {
#ifdef _WIN32
    PACL acl = UserFirstDacl(FILE_WRITE_DATA | FILE_APPEND_DATA, DENY_ACCESS);
    if (acl == nullptr) return false;
    char name[] = "party001.dat";
    const DWORD set =
        ::SetNamedSecurityInfoA(name, SE_FILE_OBJECT, kOwnDacl, nullptr, nullptr, acl, nullptr);
    ::LocalFree(acl);
    return set == ERROR_SUCCESS;
#else
    return ::chmod(kPartyName, 0464) == 0;
#endif
  }

  // Skips the test, or fails it when YRRN_EXPECT_ENFORCED is 1, if this
  // user writes whatever the file says.
  void RequireEnforced() {
    CFile probe;
    if (probe.Open(kPartyName, OpenMode::kWrite) != OpenStatus::kOk) return;
    probe.Close();
    const char* expect = std::getenv("YRRN_EXPECT_ENFORCED");
    if (expect != nullptr && std::string(expect) == "1") {
      FAIL() << "the file opened for writing: this user is not held to its permissions";
    }
    GTEST_SKIP() << "this user (root) writes any file";
  }
  bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

  struct Mode {
    OpenMode mode;
    Outcome expected;
  };
  void ExpectOutcomes(const Mode (&modes)[3], const char* label) {
    for (const Mode& m : modes) {
      EXPECT_EQ(OpenPartyFile(file_, kPartyName, m.mode), m.expected)
          << label << ", mode " << static_cast<int>(m.mode);
      file_.Close();
    }
    EXPECT_EQ(ReadFileBytes(kPartyName), original_) << label;
  }

  TempWorkingFolder folder_{"yrrn-save"};
  CFile file_;
  Bytes original_;
};

TEST_F(RealFile, ReadOnlyFileOpensOnlyForReading) {
  ASSERT_TRUE(MarkReadOnly());
  RequireEnforced();
  if (Stopped()) return;
  const Mode modes[3] = {{OpenMode::kRead, Outcome::kDone},
                         {OpenMode::kWrite, Outcome::kReadOnly},
                         {OpenMode::kReadWrite, Outcome::kReadOnly}};
  ExpectOutcomes(modes, "read-only");

  // What the player sees: the list still names the stage, but the click's
  // read, which opens for writing too, and every write fail.
  std::unique_ptr<HeldState> held = MakeHeldState();
  EXPECT_EQ(ReadStage(file_, held->catalogue, 0), Outcome::kDone);
  EXPECT_EQ(ReadBasicData(file_, kPartyName, held->basic), Outcome::kReadOnly);
  EXPECT_EQ(WriteBasicData(file_, kPartyName, {"1", "2", "3"}, held->basic), Outcome::kReadOnly);
  EXPECT_EQ(WriteStage(file_, held->catalogue, 0, 3), Outcome::kReadOnly);
  EXPECT_FALSE(file_.IsOpen());
  EXPECT_EQ(ReadFileBytes(kPartyName), original_);
}

TEST_F(RealFile, FileTheUserMayNotWriteIsAccessDenied) {
  ASSERT_TRUE(DenyWriting());
  RequireEnforced();
  if (Stopped()) return;
  const Mode modes[3] = {{OpenMode::kRead, Outcome::kDone},
                         {OpenMode::kWrite, Outcome::kAccessDenied},
                         {OpenMode::kReadWrite, Outcome::kAccessDenied}};
  ExpectOutcomes(modes, "write denied");
  std::unique_ptr<HeldState> held = MakeHeldState();
  EXPECT_EQ(WriteBasicData(file_, kPartyName, {"1", "2", "3"}, held->basic),
            Outcome::kAccessDenied);
  EXPECT_EQ(ReadFileBytes(kPartyName), original_);
}

// Clearing the mark is the fix the message gives: the file then opens for
// writing again.
TEST_F(RealFile, ClearingTheMarkLetsTheWriteThrough) {
  ASSERT_TRUE(MarkReadOnly());
  RequireEnforced();
  if (Stopped()) return;
  ASSERT_EQ(file_.Open(kPartyName, OpenMode::kReadWrite), OpenStatus::kReadOnly);
#ifdef _WIN32
  ASSERT_TRUE(::SetFileAttributesA(kPartyName, FILE_ATTRIBUTE_NORMAL));
#else
  ASSERT_EQ(::chmod(kPartyName, 0644), 0);
#endif
  EXPECT_EQ(file_.Open(kPartyName, OpenMode::kReadWrite), OpenStatus::kOk);
}

// Keeps the user from listing the current folder while it lives; opens of
// the files in it still work.
class UnlistedFolder {
 public:
  UnlistedFolder() {
#ifdef _WIN32
    // Through a handle taken before: Wine opens the folder itself for a
    // change of its DACL, which it could not once reading it is denied.
    folder_ = ::CreateFileA(".", READ_CONTROL | WRITE_DAC,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder_ == INVALID_HANDLE_VALUE) return;
#endif
    denied_ = Set(false);
  }
  ~UnlistedFolder() {
    Set(true);
#ifdef _WIN32
    if (folder_ != INVALID_HANDLE_VALUE) ::CloseHandle(folder_);
#endif
  }
  bool denied() const { return denied_; }

 private:
  bool Set(bool listable) {
#ifdef _WIN32
    PACL acl = listable ? UserFirstDacl(FILE_ALL_ACCESS, GRANT_ACCESS)
                        : UserFirstDacl(FILE_LIST_DIRECTORY, DENY_ACCESS);
    if (acl == nullptr) return false;
    const DWORD set =
        ::SetSecurityInfo(folder_, SE_FILE_OBJECT, kOwnDacl, nullptr, nullptr, acl, nullptr);
    ::LocalFree(acl);
    return set == ERROR_SUCCESS;
#else
    return ::chmod(".", listable ? 0755 : 0311) == 0;
#endif
  }
#ifdef _WIN32
  HANDLE folder_ = INVALID_HANDLE_VALUE;
#endif
  bool denied_ = false;
};

class CountedVisits final : public DirectoryLister::Visitor {
 public:
  bool Visit(const char*, const EntryStamp&) override {
    ++visits;
    return true;
  }
  int visits = 0;
};

// A folder the search cannot read (a share gone, access refused) is no empty
// folder: the listing fails, and the catalogue keeps what it held.
TEST_F(RealFile, AFolderTheUserMayNotListIsNotListedEmpty) {
  ASSERT_TRUE(MarkReadOnly());
  RequireEnforced();
  if (Stopped()) return;
  std::unique_ptr<HeldState> held = MakeHeldState();
  PlatformDirectoryLister lister;
  {
    UnlistedFolder unlisted;
    ASSERT_TRUE(unlisted.denied());
    CountedVisits names;
    EXPECT_EQ(lister.ForEachMatch(kPartyFilePattern, names), ListResult::kFailed);
    EXPECT_EQ(names.visits, 0);
    EXPECT_EQ(BuildCatalogue(file_, lister, held->catalogue), ListResult::kFailed);
    EXPECT_EQ(held->catalogue.count, 1);
    EXPECT_STREQ(held->catalogue.fileNames[0], kPartyName);
  }
  CountedVisits names;
  EXPECT_EQ(lister.ForEachMatch(kPartyFilePattern, names), ListResult::kListed);
  EXPECT_EQ(names.visits, 1);
}

}  // namespace
