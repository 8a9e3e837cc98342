// Building the catalogue from a real folder through the platform's search.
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

namespace {

// Counts the entries the search handed out, to show where it stopped.
class CountingLister final : public DirectoryLister {
 public:
  explicit CountingLister(DirectoryLister& inner) : inner_(inner) {}
  int visits = 0;

  void ForEachMatch(const char* pattern, Visitor& visitor) override {
    struct Counting final : Visitor {
      Counting(Visitor& v, int& n) : inner(v), count(n) {}
      bool Visit(const char* name, const EntryStamp& stamp) override {
        ++count;
        return inner.Visit(name, stamp);
      }
      Visitor& inner;
      int& count;
    } counting(visitor, visits);
    inner_.ForEachMatch(pattern, counting);
  }

 private:
  DirectoryLister& inner_;
};

class CatalogueTest : public ::testing::Test {
 protected:
  static void MakeParty(const char* name, int stage, std::size_t size = kLayoutSize) {
    Bytes bytes = RandomBytes(size, 31);
    bytes[kAtStage] = static_cast<std::uint8_t>(stage);
    WriteFileBytes(name, bytes);
  }
  int Build() { return BuildCatalogue(file_, lister_, *catalogue_); }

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
  ASSERT_EQ(BuildCatalogue(probe, lister_, *catalogue_), 2);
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
  bool wasHeld = true;
  EXPECT_TRUE(RefreshCatalogue(file_, lister_, *catalogue_, wasHeld));
  EXPECT_FALSE(wasHeld);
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
  bool held = true;
  EXPECT_FALSE(RefreshCatalogue(file, lister_, *catalogue_, held));
  EXPECT_FALSE(held);
  EXPECT_TRUE(file.opened.empty());

  std::filesystem::remove("party001.dat");
  SaveLater("party002.dat", 9, 10);
  SaveLater("party000.dat", 1, 10);
  EXPECT_TRUE(RefreshCatalogue(file, lister_, *catalogue_, held));
  EXPECT_FALSE(held);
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
  EXPECT_FALSE(RefreshCatalogue(file, lister_, *catalogue_, held));
  EXPECT_TRUE(held);
  EXPECT_STREQ(catalogue_->stageNames[1], "チッタバサ");
  file.held.clear();
  file.opened.clear();
  EXPECT_TRUE(RefreshCatalogue(file, lister_, *catalogue_, held));
  EXPECT_FALSE(held);
  EXPECT_EQ(file.opened, std::vector<std::string>{"party002.dat"});
  EXPECT_STREQ(catalogue_->stageNames[1], "ベルナード");
}

}  // namespace
