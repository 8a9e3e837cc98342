// The fault seam against what the tests take it for: each action and fault
// comes exactly where it is armed, and the log tells where it came.
#include "testsupport/fault_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "testsupport/memory_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void WriteOne(FileAccess& file, std::int64_t at, std::uint8_t value) {
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(file.Open("a.dat", OpenMode::kReadWrite), OpenStatus::kOk);
  EXPECT_TRUE(file.Seek(at) && file.Write(&value, 1));
  file.Close();
}

// A failed open, seek or read comes back as 0xEE, a value that no test here stores in the file.
std::uint8_t ReadOne(FileAccess& file, std::int64_t at) {
  std::uint8_t byte = 0;
  if (file.Open("a.dat", OpenMode::kRead) != OpenStatus::kOk) return 0xEE;
  if (!file.Seek(at) || file.Read(&byte, 1) != 1) byte = 0xEE;
  file.Close();
  return byte;
}

TEST(FaultFileTest, RunsItsActionRightBeforeTheOpenItWasArmedFor) {
  MemoryFolder folder;
  folder.PutFile("a.dat", Bytes(4, 0));
  FaultFile file(folder);
  int ran = 0;
  file.BeforeOpen(3, [&] {
    ++ran;
    folder.PutFile("a.dat", Bytes(4, 9));
  });
  EXPECT_EQ(ReadOne(file, 0), 0);
  EXPECT_EQ(ReadOne(file, 1), 0);
  EXPECT_EQ(ran, 0);
  // The third open runs the action before it reaches the file, so this read already sees the
  // nines. The count for arming starts at one, while actionAt counts opens from zero and gives 2.
  EXPECT_EQ(ReadOne(file, 2), 9);
  EXPECT_EQ(ReadOne(file, 3), 9);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(file.actionAt(), 2);
  EXPECT_EQ(file.log().size(), 4u);
}

TEST(FaultFileTest, RunsAnActionArmedForAfterAWriteOnlyOnceAWriteCame) {
  MemoryFolder folder;
  folder.PutFile("a.dat", Bytes(4, 0));
  FaultFile file(folder);
  file.AfterWritingOpen([&] { folder.SetLock("a.dat", MemoryFolder::Lock::kInUse); });
  EXPECT_EQ(ReadOne(file, 0), 0);
  WriteOne(file, 1, 5);
  // Closing the written file does not run the action yet. It waits for the next open, which then
  // meets the lock that the action has just set.
  EXPECT_EQ(file.actionAt(), -1);
  EXPECT_EQ(file.Open("a.dat", OpenMode::kRead), OpenStatus::kInUse);
  EXPECT_EQ(file.actionAt(), 2);
  EXPECT_EQ(file.lastWritingOpen(), 1);
  EXPECT_EQ(file.log()[2].status, OpenStatus::kInUse);
}

TEST(FaultFileTest, FailsTheArmedReadAndWriteAndLogsTheOpenTheyCameIn) {
  MemoryFolder folder;
  folder.PutFile("a.dat", Bytes(6, 0));
  FaultFile file(folder);
  // The second write is to fail after two bytes: of 1, 2, 3, 4 meant for offset 2, only 1 and 2
  // arrive, at offsets 2 and 3.
  file.FailWrite(2, 2);
  ASSERT_EQ(file.Open("a.dat", OpenMode::kReadWrite), OpenStatus::kOk);
  const std::uint8_t four[] = {1, 2, 3, 4};
  EXPECT_TRUE(file.Seek(0) && file.Write(four, 1));
  EXPECT_FALSE(file.Seek(2) && file.Write(four, sizeof four));
  file.Close();
  EXPECT_EQ(*folder.File("a.dat"), (Bytes{1, 0, 1, 2, 0, 0}));
  EXPECT_EQ(file.faultAt(), 0);
  EXPECT_EQ(file.log()[0].writes, 2);
  EXPECT_TRUE(file.log()[0].writeFault);

  file.ClearLog();
  // Reads are counted across opens: the second read fails, in open 1 of the cleared log, and the
  // third works again.
  file.FailRead(2);
  EXPECT_EQ(ReadOne(file, 0), 1);
  EXPECT_EQ(ReadOne(file, 0), 0xEE);
  EXPECT_EQ(ReadOne(file, 0), 1);
  EXPECT_EQ(file.faultAt(), 1);
  EXPECT_FALSE(file.log()[1].writeFault);
}

TEST(FaultFileTest, FailsOpensWithTheStatusGivenWithoutReachingTheFile) {
  MemoryFolder folder;
  folder.PutFile("a.dat", Bytes(2, 7));
  FaultFile file(folder);
  file.FailOpens(OpenStatus::kFailed, /*writeModesOnly=*/true);
  EXPECT_EQ(file.Open("a.dat", OpenMode::kWrite), OpenStatus::kFailed);
  EXPECT_EQ(ReadOne(file, 0), 7);
  file.FailOpens(OpenStatus::kFailed);
  EXPECT_EQ(file.Open("a.dat", OpenMode::kRead), OpenStatus::kFailed);
  // Passing kOk disarms the fault, so the read below gets through.
  file.FailOpens(OpenStatus::kOk);
  EXPECT_EQ(ReadOne(file, 1), 7);
  // Four opens were tried, but the two refused ones never reached the folder.
  EXPECT_EQ(folder.opens(), 2);
  EXPECT_EQ(folder.misuses(), 0);
}

}  // namespace
