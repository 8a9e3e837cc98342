// The in-memory folder against what the tests take it for: the real POSIX
// lister's matches and order, and faults that leave exactly the bytes they
// are said to.
#include "testsupport/memory_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "save/directory.h"
#include "testsupport/temp_folder.h"

namespace {

class Names final : public DirectoryLister::Visitor {
 public:
  bool Visit(const char* name, const EntryStamp&) override {
    names.push_back(name);
    return true;
  }
  std::vector<std::string> names;
};

// Reads one byte of each listed file while the search is open, as the
// catalogue does.
class Reader final : public DirectoryLister::Visitor {
 public:
  explicit Reader(FileAccess& file) : file_(file) {}
  bool Visit(const char* name, const EntryStamp&) override {
    std::uint8_t byte = 0;
    if (file_.Open(name, OpenMode::kRead) == OpenStatus::kOk) {
      file_.Read(&byte, 1);
      file_.Close();
    }
    return true;
  }

 private:
  FileAccess& file_;
};

TEST(MemoryFolderTest, ListsWhatThePosixListerListsInItsOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' own search matches short names and orders as it likes";
#else
  const std::vector<std::string> files = {
      "party001.dat", "PARTY001.DAT",        "Party003.Dat",      "party_01.dat",  "PARTY_02.DAT",
      "partyabc.dat", "PARTYABD.DAT",        "party01.dat",       "party0001.dat", "xparty001.dat",
      "party001.txt", "party\x82\xa0XY.dat", "party\x82\xa0X.dat"};
  TempWorkingFolder real("yrrn-listing");
  MemoryFolder memory;
  for (const std::string& name : files) {
    real.WriteFile(name, "x");
    memory.PutFile(name, {1});
  }
  real.MakeFolder("party009.dat");
  memory.PutFolder("party009.dat");

  Names fromDisk, fromMemory;
  PlatformDirectoryLister().ForEachMatch("party???.dat", fromDisk);
  memory.ForEachMatch("party???.dat", fromMemory);
  EXPECT_EQ(fromMemory.names, fromDisk.names);
  EXPECT_EQ(fromMemory.names.size(), 9u);
#endif
}

// As FindFirstFile matches long names: a Shift-JIS pair is one '?', either
// case matches, and the length in characters must agree.
TEST(MemoryFolderTest, MatchesAsTheWindowsSearchDoes) {
  MemoryFolder memory;
  for (const char* name :
       {"party001.dat", "PARTY002.DAT", "Party003.Dat", "party01.dat", "party0001.dat",
        "xparty001.dat", "party001.dat.bak", "party\x82\xa0XY.dat", "party\x82\xa0X.dat",
        "party\x95\x5c\x82\xa0Z.dat"}) {
    memory.PutFile(name, {1});
  }
  Names found;
  memory.ForEachMatch("party???.dat", found);
  EXPECT_EQ(found.names,
            (std::vector<std::string>{"party001.dat", "PARTY002.DAT", "Party003.Dat",
                                      "party\x82\xa0XY.dat", "party\x95\x5c\x82\xa0Z.dat"}));
}

// A name without a file, or with a folder, is missing: the folder itself is
// always there.
TEST(MemoryFolderTest, TellsAFileThatIsNotThereFromOneThatIsHeld) {
  MemoryFolder folder;
  folder.PutFile("party001.dat", {1});
  folder.PutFolder("party002.dat");
  folder.SetLock("party001.dat", MemoryFolder::Lock::kInUse);
  EXPECT_EQ(folder.Open("party001.dat", OpenMode::kRead), OpenStatus::kInUse);
  EXPECT_EQ(folder.Open("party002.dat", OpenMode::kRead), OpenStatus::kMissing);
  EXPECT_EQ(folder.Open("party003.dat", OpenMode::kReadWrite), OpenStatus::kMissing);
  folder.Remove("party001.dat");
  EXPECT_EQ(folder.Open("party001.dat", OpenMode::kRead), OpenStatus::kMissing);
  EXPECT_FALSE(folder.IsOpen());
}

TEST(MemoryFolderTest, AFailingWriteLeavesItsFirstBytesAndFailsOnce) {
  MemoryFolder folder;
  folder.PutFile("party001.dat", std::vector<std::uint8_t>(8, 0));
  folder.FailWrite(2, 2);
  ASSERT_EQ(folder.Open("party001.dat", OpenMode::kWrite), OpenStatus::kOk);
  const std::uint8_t one[] = {1};
  const std::uint8_t four[] = {2, 3, 4, 5};
  EXPECT_TRUE(folder.Seek(0) && folder.Write(one, sizeof one));
  EXPECT_FALSE(folder.Seek(2) && folder.Write(four, sizeof four));
  EXPECT_TRUE(folder.writeFired());
  EXPECT_TRUE(folder.Seek(7) && folder.Write(one, sizeof one));
  folder.Close();
  EXPECT_EQ(*folder.File("party001.dat"), (std::vector<std::uint8_t>{1, 0, 2, 3, 0, 0, 0, 1}));
  EXPECT_EQ(folder.writes(), 3);
  EXPECT_EQ(folder.misuses(), 0);
}

// Each comes once, at its call; a failed seek leaves the position.
TEST(MemoryFolderTest, ALengthOrASeekFailsOnceAtItsCall) {
  MemoryFolder folder;
  folder.PutFile("party001.dat", {1, 2, 3, 4});
  ASSERT_EQ(folder.Open("party001.dat", OpenMode::kRead), OpenStatus::kOk);
  folder.FailLength(2);
  folder.FailSeek(2);
  EXPECT_EQ(folder.Length(), 4);
  EXPECT_FALSE(folder.fired());
  EXPECT_EQ(folder.Length(), -1);
  EXPECT_TRUE(folder.fired());
  EXPECT_EQ(folder.Length(), 4);
  std::uint8_t byte = 0;
  EXPECT_TRUE(folder.Seek(1));
  EXPECT_FALSE(folder.Seek(3));
  EXPECT_EQ(folder.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 2);
  EXPECT_TRUE(folder.Seek(3));
  EXPECT_EQ(folder.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 4);

  folder.FailLength(1);
  folder.FailSeek(1);
  folder.Disarm();
  EXPECT_EQ(folder.Length(), 4);
  EXPECT_TRUE(folder.Seek(0));
  EXPECT_EQ(folder.misuses(), 0);
}

TEST(MemoryFolderTest, AShortReadDeliversOneByteFewerWhereItCouldDeliverAny) {
  MemoryFolder folder;
  folder.PutFile("party001.dat", {1, 2, 3, 4});
  ASSERT_EQ(folder.Open("party001.dat", OpenMode::kRead), OpenStatus::kOk);
  std::uint8_t bytes[4] = {};
  folder.ShortRead(2);
  EXPECT_EQ(folder.Read(bytes, 1), 1);
  EXPECT_FALSE(folder.fired());
  EXPECT_EQ(folder.Read(bytes, 4), 2);
  EXPECT_TRUE(folder.fired());
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1], 3);
  // The next read goes on behind what the short one delivered.
  EXPECT_EQ(folder.Read(bytes, 4), 1);
  EXPECT_EQ(bytes[0], 4);

  // At the end there is nothing to cut: no fault.
  folder.ResetCounts();
  folder.ShortRead(1);
  EXPECT_EQ(folder.Read(bytes, 4), 0);
  EXPECT_FALSE(folder.fired());

  // Armed both ways, the read fails and uses up both.
  ASSERT_TRUE(folder.Seek(0));
  folder.FailRead(1);
  folder.ShortRead(1);
  EXPECT_EQ(folder.Read(bytes, 4), -1);
  EXPECT_EQ(folder.Read(bytes, 4), 4);
  EXPECT_EQ(folder.misuses(), 0);
}

TEST(MemoryFolderTest, TellsAReadFaultInsideASearchFromOneOutside) {
  MemoryFolder folder;
  folder.PutFile("party001.dat", {7});
  folder.PutFile("party002.dat", {8});
  Reader reader(folder);
  folder.FailRead(2);
  folder.ForEachMatch("party???.dat", reader);
  EXPECT_TRUE(folder.firedInListing());
  EXPECT_FALSE(folder.fired());

  folder.ResetCounts();
  folder.FailRead(1);
  std::uint8_t byte = 0;
  ASSERT_EQ(folder.Open("party002.dat", OpenMode::kRead), OpenStatus::kOk);
  EXPECT_EQ(folder.Read(&byte, 1), -1);
  EXPECT_EQ(folder.Read(&byte, 1), 1);
  folder.Close();
  EXPECT_EQ(byte, 8);
  EXPECT_TRUE(folder.fired());
  EXPECT_FALSE(folder.firedInListing());
}

// Each armed listing hands out its first matches, then fails; one armed
// past the last match fails at the end. The listings after them list.
TEST(MemoryFolderTest, AFailingListingVisitsItsFirstMatchesThenFails) {
  MemoryFolder folder;
  const std::vector<std::string> all = {"party001.dat", "party002.dat", "party003.dat"};
  for (const std::string& name : all) folder.PutFile(name, {1});
  const struct {
    int after;
    std::vector<std::string> visited;
  } cases[] = {{0, {}}, {2, {"party001.dat", "party002.dat"}}, {5, all}};
  for (const auto& c : cases) {
    folder.ResetCounts();
    folder.FailListing(2, c.after);
    for (int armed = 0; armed < 2; ++armed) {
      Names found;
      EXPECT_EQ(folder.ForEachMatch("party???.dat", found), ListResult::kFailed) << c.after;
      EXPECT_EQ(found.names, c.visited) << c.after;
    }
    EXPECT_TRUE(folder.firedInListing());
    Names found;
    EXPECT_EQ(folder.ForEachMatch("party???.dat", found), ListResult::kListed) << c.after;
    EXPECT_EQ(found.names, all) << c.after;
  }
}

}  // namespace
