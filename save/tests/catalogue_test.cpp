// Building and refreshing the catalogue: from a real folder through the
// platform's search, and from the in-memory folder where a listing fails.
#include "save/catalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "save/basic_data.h"
#include "save/directory.h"
#include "save/file.h"
#include "test_support.h"
#include "testsupport/file_holder.h"
#include "testsupport/memory_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Counts the entries the search handed out, to show where it stopped.
class CountingLister final : public DirectoryLister {
 public:
  explicit CountingLister(DirectoryLister& inner) : inner_(inner) {}
  int visits = 0;

  ListResult ForEachMatch(const char* pattern, Visitor& visitor) override {
    struct Counting final : Visitor {
      Counting(Visitor& v, int& n) : inner(v), count(n) {}
      bool Visit(const char* name, const EntryStamp& stamp) override {
        ++count;
        return inner.Visit(name, stamp);
      }
      Visitor& inner;
      int& count;
    } counting(visitor, visits);
    return inner_.ForEachMatch(pattern, counting);
  }

 private:
  DirectoryLister& inner_;
};

// What a refresh told, in words: "listed changed held", "not listed".
std::string Told(const CatalogueRefresh& refresh) {
  std::string told = refresh.listed ? "listed" : "not listed";
  if (refresh.changed) told += " changed";
  if (refresh.held) told += " held";
  return told;
}

// The catalogue whole, every row behind count too, with its stamps.
bool SameWithStamps(const SaveCatalogue& a, const SaveCatalogue& b) {
  if (!SameCatalogue(a, b)) return false;
  for (int i = 0; i < kMaxSaveEntries; ++i) {
    if (a.stamps[i] != b.stamps[i]) return false;
  }
  return true;
}

Bytes Party(int stage, std::size_t size = kLayoutSize) {
  Bytes bytes = RandomBytes(size, 31);
  bytes[kAtStage] = static_cast<std::uint8_t>(stage);
  return bytes;
}

class CatalogueTest : public ::testing::Test {
 protected:
  static void MakeParty(const char* name, int stage, std::size_t size = kLayoutSize) {
    WriteFileBytes(name, Party(stage, size));
  }
  // Another stage and size, the last-write time kept: as within one tick of
  // a coarse clock.
  static void RewriteKeepingTime(const char* name, int stage, std::size_t size) {
#ifdef _WIN32
    // std::filesystem sets whole seconds here; the search tells 100 ns.
    const auto open = [name](DWORD access) {
      return ::CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    FILETIME time = {};
    HANDLE file = open(FILE_READ_ATTRIBUTES);
    ::GetFileTime(file, nullptr, nullptr, &time);
    ::CloseHandle(file);
    WriteFileBytes(name, Party(stage, size));
    file = open(FILE_WRITE_ATTRIBUTES);
    ::SetFileTime(file, nullptr, nullptr, &time);
    ::CloseHandle(file);
#else
    const auto time = std::filesystem::last_write_time(name);
    WriteFileBytes(name, Party(stage, size));
    std::filesystem::last_write_time(name, time);
#endif
  }
  // The stamp the search tells now.
  EntryStamp Listed(const char* name) {
    struct Find final : DirectoryLister::Visitor {
      explicit Find(const char* n) : name(n) {}
      bool Visit(const char* listed, const EntryStamp& stamp) override {
        if (std::string(listed) == name) found = stamp;
        return true;
      }
      std::string name;
      EntryStamp found;
    } find(name);
    platform_.ForEachMatch(kPartyFilePattern, find);
    return find.found;
  }
  int Build() {
    EXPECT_EQ(BuildCatalogue(file_, lister_, *catalogue_), ListResult::kListed);
    return catalogue_->count;
  }

  TempWorkingFolder folder_{"yrrn-save"};
  CFile file_;
  PlatformDirectoryLister platform_;
  CountingLister lister_{platform_};
  std::unique_ptr<SaveCatalogue> catalogue_ = std::make_unique<SaveCatalogue>();
};

TEST_F(CatalogueTest, EmptyFolderHasNoEntries) {
  catalogue_->count = 5;
  EXPECT_EQ(Build(), 0);
  EXPECT_EQ(catalogue_->count, 0);

  for (const char* name :
       {"party1.dat", "party0001.dat", "party001.dat.bak", "xparty001.dat", "party001.txt"}) {
    MakeParty(name, 3);
  }
  EXPECT_EQ(Build(), 0);
  EXPECT_EQ(lister_.visits, 0);
}

// The long name decides on every platform: Explorer's copy, whose short name
// PARTY0~1.DAT would match, stays out; a double-byte character is one '?'.
TEST_F(CatalogueTest, OnlyLongNamesOfThreeCharactersAfterPartyAreListed) {
  MakeParty("party001 - コピー.dat", 3);
  MakeParty("partyあ1.dat", 3);
  MakeParty("partyソ表0.dat", 7);
  ASSERT_EQ(Build(), 1);
  EXPECT_EQ(lister_.visits, 1);
  EXPECT_STREQ(catalogue_->fileNames[0], "partyソ表0.dat");
  EXPECT_STREQ(catalogue_->stageNames[0], "グランダ");
}

// Case is ignored: on Windows the search and MatchesPattern both fold it.
TEST_F(CatalogueTest, EntriesKeepTheSearchOrderAndEachFilesStage) {
  MakeParty("party002.dat", 7);
  MakeParty("PARTY001.DAT", 3);
  ASSERT_EQ(Build(), 2);
  EXPECT_STREQ(catalogue_->fileNames[0], "PARTY001.DAT");
  EXPECT_STREQ(catalogue_->fileNames[1], "party002.dat");
  EXPECT_STREQ(catalogue_->stageNames[0], "ダラント");
  EXPECT_STREQ(catalogue_->stageNames[1], "グランダ");
  EXPECT_EQ(catalogue_->currentStage, 7);
}

// A build opens each file for reading only, and writes nothing.
TEST_F(CatalogueTest, ABuildOnlyReads) {
  MakeParty("party001.dat", 3);
  MakeParty("party002.dat", 7);
  ProbeFile probe{file_};
  ASSERT_EQ(BuildCatalogue(probe, lister_, *catalogue_), ListResult::kListed);
  ASSERT_EQ(catalogue_->count, 2);
  EXPECT_EQ(probe.opens, std::vector<OpenMode>(2, OpenMode::kRead));
  EXPECT_EQ(probe.Writes(), std::vector<Access>{});
}

TEST_F(CatalogueTest, UnreadableEntriesGetNoName) {
  MakeParty("party001.dat", 26);  // a stage without a row
  MakeParty("party002.dat", 5);
  std::filesystem::create_directory("party003.dat");
  MakeParty("party004.dat", 9, kLayoutSize - 1);  // holds a stage byte, yet too short
  ASSERT_EQ(Build(), 4);
  EXPECT_STREQ(catalogue_->stageNames[0], "");
  EXPECT_STREQ(catalogue_->stageNames[1], "ルーベン");
  EXPECT_STREQ(catalogue_->stageNames[2], "");
  EXPECT_STREQ(catalogue_->stageNames[3], "");
  EXPECT_STREQ(catalogue_->fileNames[2], "party003.dat");
  // The last stage read stays current through the entries that were not read.
  EXPECT_EQ(catalogue_->currentStage, 5);

  EXPECT_EQ(ReadStage(file_, *catalogue_, 0), Outcome::kDone);
  EXPECT_EQ(catalogue_->currentStage, 26);
  EXPECT_EQ(ReadStage(file_, *catalogue_, 2), Outcome::kMissing);  // a folder
  EXPECT_EQ(ReadStage(file_, *catalogue_, 3), Outcome::kTooShort);
  EXPECT_EQ(catalogue_->currentStage, 26);
}

TEST_F(CatalogueTest, AnEntryWhoseStageReadFailedIsReadByTheNextRefresh) {
  MakeParty("party001.dat", 3);
  MakeParty("party002.dat", 7);
  ASSERT_EQ(Build(), 2);
  // Another program holds the file while a load reads its stage.
  struct Held final : ForwardingFile {
    using ForwardingFile::ForwardingFile;
    OpenStatus Open(const char*, OpenMode) override { return OpenStatus::kInUse; }
  } held(file_);
  EXPECT_EQ(ReadStage(held, *catalogue_, 0), Outcome::kInUse);
  EXPECT_STREQ(catalogue_->stageNames[0], "");
  // The file is as the listing found it: its stamp alone would keep the
  // empty name.
  EXPECT_EQ(Told(RefreshCatalogue(file_, lister_, *catalogue_)), "listed changed");
  EXPECT_STREQ(catalogue_->stageNames[0], "ダラント");
  EXPECT_STREQ(catalogue_->stageNames[1], "グランダ");
}

TEST_F(CatalogueTest, KeepsTheFirst128Files) {
  for (int i = 0; i < 130; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "party%03d.dat", i);
    MakeParty(name, i % 26);
  }
  ASSERT_EQ(Build(), kMaxSaveEntries);
  EXPECT_EQ(lister_.visits, kMaxSaveEntries);  // the search stopped there
  EXPECT_STREQ(catalogue_->fileNames[127], "party127.dat");
  EXPECT_STREQ(catalogue_->stageNames[127], "ビスアドム");  // stage 23
  EXPECT_EQ(catalogue_->currentStage, 23);
}

TEST_F(CatalogueTest, RebuildAfterADeletionHasOneEntryFewer) {
  MakeParty("party001.dat", 1);
  MakeParty("party002.dat", 2);
  MakeParty("party003.dat", 3);
  ASSERT_EQ(Build(), 3);
  std::filesystem::remove("party002.dat");
  ASSERT_EQ(Build(), 2);
  EXPECT_STREQ(catalogue_->fileNames[1], "party003.dat");
  EXPECT_STREQ(catalogue_->stageNames[1], "ダラント");
  // The former last entry lies beyond count now, its texts left as they were.
  EXPECT_STREQ(catalogue_->fileNames[2], "party003.dat");
}

TEST_F(CatalogueTest, StageWriteKeepsTheCatalogueConsistent) {
  MakeParty("party001.dat", 3);
  MakeParty("party002.dat", 7);
  ASSERT_EQ(Build(), 2);
  ASSERT_EQ(WriteStage(file_, *catalogue_, 1, 25), Outcome::kDone);
  EXPECT_EQ(catalogue_->currentStage, 25);
  EXPECT_STREQ(catalogue_->stageNames[1], "エピローグ");
  EXPECT_EQ(ReadFileBytes("party002.dat")[kAtStage], 25);

  ASSERT_EQ(ReadStage(file_, *catalogue_, 0), Outcome::kDone);
  EXPECT_EQ(catalogue_->currentStage, 3);
  ASSERT_EQ(ReadStage(file_, *catalogue_, 1), Outcome::kDone);
  EXPECT_EQ(catalogue_->currentStage, 25);
}

// Opens of one name fail as while another program holds it; the opens made
// are kept by name.
class HoldingFile final : public ForwardingFile {
 public:
  using ForwardingFile::ForwardingFile;
  OpenStatus Open(const char* name, OpenMode mode) override {
    opened.push_back(name);
    return held == name ? OpenStatus::kInUse : ForwardingFile::Open(name, mode);
  }
  std::string held;
  std::vector<std::string> opened;
};

// A save in a later tick of the clock than the one before it.
void SaveLater(const char* name, int stage, int seconds) {
  Bytes bytes = RandomBytes(kLayoutSize, 32);
  bytes[kAtStage] = static_cast<std::uint8_t>(stage);
  WriteFileBytes(name, bytes);
  std::filesystem::last_write_time(
      name, std::filesystem::last_write_time(name) + std::chrono::seconds(seconds));
}

TEST_F(CatalogueTest, ARefreshReadsOnlyFilesTheListingShowsChanged) {
  MakeParty("party001.dat", 3);
  MakeParty("party002.dat", 7);
  ASSERT_EQ(Build(), 2);
  HoldingFile file(file_);
  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_)), "listed");
  EXPECT_TRUE(file.opened.empty());

  std::filesystem::remove("party001.dat");
  SaveLater("party002.dat", 9, 10);
  SaveLater("party000.dat", 1, 10);
  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_)), "listed changed");
  EXPECT_EQ(file.opened, (std::vector<std::string>{"party000.dat", "party002.dat"}));
  ASSERT_EQ(catalogue_->count, 2);
  EXPECT_STREQ(catalogue_->fileNames[0], "party000.dat");
  EXPECT_STREQ(catalogue_->stageNames[0], "イルード");
  EXPECT_STREQ(catalogue_->fileNames[1], "party002.dat");
  EXPECT_STREQ(catalogue_->stageNames[1], "チッタバサ");

  // Held while the game writes: the stage it had until then, and read again
  // by the next refresh though the listing tells nothing new by then.
  SaveLater("party002.dat", 12, 20);
  file.held = "party002.dat";
  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_)), "listed held");
  EXPECT_STREQ(catalogue_->stageNames[1], "チッタバサ");
  file.held.clear();
  file.opened.clear();
  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_)), "listed changed");
  EXPECT_EQ(file.opened, std::vector<std::string>{"party002.dat"});
  EXPECT_STREQ(catalogue_->stageNames[1], "ベルナード");
}

// The game writes a save anew: for a moment the file is shorter than a party
// file. Its row keeps the stage it showed, and every refresh reads it until
// it is whole.
TEST_F(CatalogueTest, AFileCutShortKeepsItsStageUntilItIsWhole) {
  MakeParty("party001.dat", 3);
  ASSERT_EQ(Build(), 1);
  MakeParty("party001.dat", 9, kLayoutSize - 1);
  WriteFileBytes("party002.dat", {});  // new, and nothing written yet
  HoldingFile file(file_);
  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_)), "listed changed held");
  ASSERT_EQ(catalogue_->count, 2);
  EXPECT_STREQ(catalogue_->stageNames[0], "ダラント");
  EXPECT_STREQ(catalogue_->stageNames[1], "");

  file.opened.clear();
  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_)), "listed held");
  EXPECT_EQ(file.opened, (std::vector<std::string>{"party001.dat", "party002.dat"}));
  EXPECT_STREQ(catalogue_->stageNames[0], "ダラント");

  SaveLater("party001.dat", 12, 10);
  SaveLater("party002.dat", 1, 10);
  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_)), "listed changed");
  EXPECT_STREQ(catalogue_->stageNames[0], "ベルナード");
  EXPECT_STREQ(catalogue_->stageNames[1], "イルード");
}

// Yrrn's own write can leave a file's size and time as they were: the name
// it wrote is read all the same, and only that one.
TEST_F(CatalogueTest, TheFileNamedIsReadThoughItsStampIsAsBefore) {
  MakeParty("party001.dat", 3);
  MakeParty("party002.dat", 7);
  ASSERT_EQ(Build(), 2);
  RewriteKeepingTime("party001.dat", 9, kLayoutSize);
  HoldingFile file(file_);
  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_)), "listed");
  EXPECT_TRUE(file.opened.empty());  // the listing alone cannot tell
  EXPECT_STREQ(catalogue_->stageNames[0], "ダラント");

  EXPECT_EQ(Told(RefreshCatalogue(file, lister_, *catalogue_, "party001.dat")), "listed changed");
  EXPECT_EQ(file.opened, std::vector<std::string>{"party001.dat"});
  EXPECT_STREQ(catalogue_->stageNames[0], "チッタバサ");
  EXPECT_STREQ(catalogue_->stageNames[1], "グランダ");
}

// A stamp is the size and the time: a save rewritten to another length
// within one tick of the clock is read again.
TEST_F(CatalogueTest, ASaveOfAnotherSizeIsReadAgainThoughItsTimeIsAsBefore) {
  MakeParty("party001.dat", 3);
  ASSERT_EQ(Build(), 1);
  RewriteKeepingTime("party001.dat", 9, kLayoutSize + 16);
  ASSERT_EQ(Listed("party001.dat").lastWrite, catalogue_->stamps[0].lastWrite);
  EXPECT_EQ(Told(RefreshCatalogue(file_, lister_, *catalogue_)), "listed changed");
  EXPECT_STREQ(catalogue_->stageNames[0], "チッタバサ");
}

// Reads only through the open that shares the file, as the session's reads
// of the folder do.
class SharedOnly final : public ForwardingFile {
 public:
  using ForwardingFile::ForwardingFile;
  OpenStatus Open(const char* name, OpenMode mode) override {
    return mode == OpenMode::kRead ? inner_.OpenShared(name) : OpenStatus::kAccessDenied;
  }
};

// While the game has its saves open for writing, sharing them, the build and
// the refresh read every one: an open of theirs without sharing would be
// refused (and on Windows would refuse the game's next open).
TEST_F(CatalogueTest, ThroughASharedAccessTheCatalogueReadsFilesTheGameHasOpen) {
  MakeParty("party001.dat", 3);
  MakeParty("party002.dat", 7);
  FileHolder game[2];
  ASSERT_TRUE(game[0].HoldSharing("party001.dat"));
  ASSERT_TRUE(game[1].HoldSharing("party002.dat"));
  ASSERT_EQ(file_.Open("party001.dat", OpenMode::kRead), OpenStatus::kInUse);
  SharedOnly shared(file_);
  ASSERT_EQ(BuildCatalogue(shared, lister_, *catalogue_), ListResult::kListed);
  ASSERT_EQ(catalogue_->count, 2);
  EXPECT_STREQ(catalogue_->stageNames[0], "ダラント");
  EXPECT_STREQ(catalogue_->stageNames[1], "グランダ");

  SaveLater("party001.dat", 12, 10);
  SaveLater("party002.dat", 1, 10);
  EXPECT_EQ(Told(RefreshCatalogue(shared, lister_, *catalogue_)), "listed changed");
  EXPECT_STREQ(catalogue_->stageNames[0], "ベルナード");
  EXPECT_STREQ(catalogue_->stageNames[1], "イルード");
}

// A folder that cannot be read now (a share gone, a disk taken out) tells
// nothing of its saves: whatever the search handed out before it failed,
// the catalogue stays as it was, and the next listing brings the changes.
TEST(CatalogueListingTest, AFailedListingLeavesTheCatalogueAsItWas) {
  MemoryFolder folder;
  folder.PutFile("party001.dat", Party(3));
  folder.PutFile("party002.dat", Party(7));
  folder.PutFile("party003.dat", Party(9));
  const auto catalogue = std::make_unique<SaveCatalogue>();
  ASSERT_EQ(BuildCatalogue(folder, folder, *catalogue), ListResult::kListed);
  // What a whole listing would change: a row new, a stage, a row gone.
  folder.PutFile("party000.dat", Party(1));
  folder.PutFile("party001.dat", Party(12));
  folder.Remove("party002.dat");
  const auto before = std::make_unique<SaveCatalogue>(*catalogue);
  // From the start, part-way, at the end of the three matches.
  for (const int after : {0, 1, 2, 3}) {
    folder.FailListing(1, after);
    EXPECT_EQ(Told(RefreshCatalogue(folder, folder, *catalogue)), "not listed") << after;
    EXPECT_TRUE(SameWithStamps(*catalogue, *before)) << "refresh, after " << after;
    folder.FailListing(1, after);
    EXPECT_EQ(BuildCatalogue(folder, folder, *catalogue), ListResult::kFailed) << after;
    EXPECT_TRUE(SameWithStamps(*catalogue, *before)) << "build, after " << after;
  }
  EXPECT_EQ(Told(RefreshCatalogue(folder, folder, *catalogue)), "listed changed");
  ASSERT_EQ(catalogue->count, 3);
  EXPECT_STREQ(catalogue->stageNames[0], "イルード");
  EXPECT_STREQ(catalogue->stageNames[1], "ベルナード");
  EXPECT_STREQ(catalogue->fileNames[2], "party003.dat");
  EXPECT_EQ(folder.misuses(), 0);
}

}  // namespace
