// Party files that do not open, are too short, are held by someone else or
// fail after the open: every operation reports it and changes nothing held.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/file.h"
#include "save/roster.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// One library call under test, with the mode it is expected to open the file in. run is a plain
// function pointer, so captureless lambdas fit the table and two operations can be told apart with
// ==. name serves the failure messages and is also the key by which
// FailureAfterTheOpenClosesTheFile finds its operation.
struct Operation {
  const char* name;
  OpenMode mode;
  Outcome (*run)(FileAccess&, HeldState&);
};

// A named function where the other operations use lambdas, because the tests compare op.run with
// it to allow for the one held field that a failed stage read does change.
Outcome RunReadStage(FileAccess& f, HeldState& h) { return ReadStage(f, h.catalogue, 0); }

// The inputs have to be valid ones: EachOperationOpensInItsOwnMode expects kDone from every row,
// and the failure tests mean something only if nothing but the file is at fault.
const Operation kOperations[] = {
    {"ReadStage", OpenMode::kRead, RunReadStage},
    {"ReadBasicData", OpenMode::kReadWrite,
     [](FileAccess& f, HeldState& h) { return ReadBasicData(f, kPartyName, h.basic); }},
    {"WriteBasicData", OpenMode::kReadWrite,
     [](FileAccess& f, HeldState& h) {
       // The second text is the money, stored in two bytes: 300 is 0x012C, so 0x2C goes first and
       // 0x01 after it.
       return WriteBasicData(f, kPartyName, {"5", "300", "42"}, h.basic);
     }},
    {"WriteStage", OpenMode::kWrite,
     [](FileAccess& f, HeldState& h) { return WriteStage(f, h.catalogue, 0, 4); }},
    {"ReadRoster", OpenMode::kReadWrite,
     [](FileAccess& f, HeldState& h) { return ReadRoster(f, kPartyName, h.roster); }},
    {"ReadMember", OpenMode::kRead,
     [](FileAccess& f, HeldState& h) { return ReadMember(f, kPartyName, 2, h.roster); }},
    {"WriteMember", OpenMode::kWrite,
     [](FileAccess& f, HeldState& h) {
       // The stage too, in the same open.
       const MemberInput input{3, 1, 2, "10", "5", "4", {1, 2, 3, 4, 5, 6, 7, 83}, 9};
       // The closing 9 is the stage row. With it the call makes 16 writes: seven single fields,
       // eight skills and then the stage, which is what the fault numbers 15 and 16 further down
       // count on.
       return WriteMember(f, kPartyName, 2, input, h.roster);
     }},
};

// A party file whose roster holds three members, the rest random.
Bytes GoodPartyFile() {
  // The 100 bytes past the layout show that a longer file is accepted; the fault test also checks
  // that they are still there afterwards.
  Bytes bytes = RandomBytes(kLayoutSize + 100, 21);
  const int characters[] = {1, 3, 4, 255};
  // The 255 in the fourth slot ends the roster, so slot 2, which ReadMember and WriteMember work
  // on, is the last one in use.
  for (int s = 0; s < 4; ++s) bytes[SlotAt(s)] = static_cast<std::uint8_t>(characters[s]);
  return bytes;
}

class FailureTest : public ::testing::Test {
 protected:
  // Runs op, then checks that the file is closed and that nothing held
  // changed, except that a failed stage read leaves its entry without a name.
  void ExpectNothingHeldChanged(const Operation& op, Outcome expected, const std::string& label) {
    // Made anew on each call, so that no operation sees what an earlier one left behind.
    held_ = MakeHeldState();
    const auto before = std::make_unique<HeldState>(*held_);
    EXPECT_EQ(op.run(file_, *held_), expected) << label << ", " << op.name;
    EXPECT_FALSE(file_.IsOpen()) << label << ", " << op.name;
    // A failed ReadStage empties the name of entry 0. That is checked first, then the whole name
    // array is copied back from the snapshot, so the comparison below can still demand that
    // everything else is equal.
    if (op.run == RunReadStage) {
      EXPECT_STREQ(held_->catalogue.stageNames[0], "") << label;
      std::memcpy(held_->catalogue.stageNames[0], before->catalogue.stageNames[0],
                  sizeof before->catalogue.stageNames[0]);
    }
    EXPECT_TRUE(SameHeldAll(*held_, *before)) << label << ", " << op.name;
  }

  // Declared first and therefore destroyed last, after the file objects below are gone.
  TempWorkingFolder folder_{"yrrn-save"};
  CFile cfile_;
  // Holds on to cfile_, so it must be declared after it.
  ProbeFile file_{cfile_};
  // Null until a test or ExpectNothingHeldChanged fills it. FileHeldOpenElsewhereIsInUse ends with
  // a read into the state that the helper's last call left here.
  std::unique_ptr<HeldState> held_;
};

TEST_F(FailureTest, EachOperationOpensInItsOwnMode) {
  for (const Operation& op : kOperations) {
    WriteFileBytes(kPartyName, GoodPartyFile());
    // The probe keeps its log from one turn of the loop to the next. Cleared here, the comparison
    // with a one-element list proves both the mode and that there was a single open.
    file_.opens.clear();
    held_ = MakeHeldState();
    EXPECT_EQ(op.run(file_, *held_), Outcome::kDone) << op.name;
    EXPECT_EQ(file_.opens, std::vector<OpenMode>{op.mode}) << op.name;
  }
}

// A file that may be read but not written yields its stage and its members,
// but neither its basic data nor its roster.
TEST_F(FailureTest, ReadOnlyFileAllowsOnlyReadModeOperations) {
  file_.refuseWrite = true;
  for (const Operation& op : kOperations) {
    const Bytes original = GoodPartyFile();
    WriteFileBytes(kPartyName, original);
    // ReadBasicData and ReadRoster are listed with kReadWrite, so they take the other branch
    // together with the writes.
    if (op.mode == OpenMode::kRead) {
      held_ = MakeHeldState();
      EXPECT_EQ(op.run(file_, *held_), Outcome::kDone) << op.name;
    } else {
      ExpectNothingHeldChanged(op, Outcome::kOpenFailed, "read-only");
    }
    EXPECT_EQ(ReadFileBytes(kPartyName), original) << op.name;
  }
}

TEST_F(FailureTest, UnopenableFilesAreLeftAlone) {
  // Each turn has to start with nothing at the path, since the missing case comes first. That is
  // why every later case removes what it put there.
  for (const Operation& op : kOperations) {
    // Missing: nothing is created.
    ExpectNothingHeldChanged(op, Outcome::kMissing, "missing");
    EXPECT_FALSE(std::filesystem::exists(kPartyName)) << op.name;

    // A folder named like a party file: the file is as gone as a missing one.
    std::filesystem::create_directory(kPartyName);
    ExpectNothingHeldChanged(op, Outcome::kMissing, "folder");
    EXPECT_TRUE(std::filesystem::is_directory(kPartyName)) << op.name;
    EXPECT_TRUE(std::filesystem::is_empty(kPartyName)) << op.name;
    // A plain remove deletes a folder only while it is empty, as was just checked.
    std::filesystem::remove(kPartyName);

    // One byte short of the layout: not read, not written, not lengthened.
    const Bytes shortFile = RandomBytes(kLayoutSize - 1, 22);
    WriteFileBytes(kPartyName, shortFile);
    // The file does open in this case, so it is the empty log that shows the length was judged
    // before any read or write.
    file_.accesses.clear();
    ExpectNothingHeldChanged(op, Outcome::kTooShort, "short");
    EXPECT_TRUE(file_.accesses.empty()) << op.name;
    EXPECT_EQ(ReadFileBytes(kPartyName), shortFile) << op.name;
    std::filesystem::remove(kPartyName);

    // There, but the open fails for another reason: a disk not ready, a
    // network path gone.
    const Bytes good = GoodPartyFile();
    WriteFileBytes(kPartyName, good);
    file_.failOpen = true;
    ExpectNothingHeldChanged(op, Outcome::kOpenFailed, "failed open");
    // Left set, it would turn the next operation's kMissing into kOpenFailed.
    file_.failOpen = false;
    EXPECT_EQ(ReadFileBytes(kPartyName), good) << op.name;
    std::filesystem::remove(kPartyName);
  }
}

TEST_F(FailureTest, FileHeldOpenElsewhereIsInUse) {
  const Bytes original = GoodPartyFile();
  WriteFileBytes(kPartyName, original);
  {
    // A holder that only reads is enough to shut out every operation, the reading ones included.
    // The inner block ends its life, which frees the file before the next holder needs it.
    CFile holder;
    ASSERT_EQ(holder.Open(kPartyName, OpenMode::kRead), OpenStatus::kOk);
    for (const Operation& op : kOperations) ExpectNothingHeldChanged(op, Outcome::kInUse, "CFile");
  }
#ifdef _WIN32
  // Share mode 0 refuses every other open until the handle is closed.
  HANDLE holder = ::CreateFileA(kPartyName, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  for (const Operation& op : kOperations) {
    ExpectNothingHeldChanged(op, Outcome::kInUse, "CreateFileA");
  }
  ::CloseHandle(holder);
#endif
  // Compared only after both holders are gone, because the exclusive handle would keep this read
  // out as well.
  EXPECT_EQ(ReadFileBytes(kPartyName), original);
  // Once released, the file opens again.
  EXPECT_EQ(ReadStage(file_, held_->catalogue, 0), Outcome::kDone);
}

// The numeric value appears in the failure label: "WriteMember fault 3 #16" is the sixteenth
// write.
enum class Fault { kLength, kSeek, kRead, kWrite };

TEST_F(FailureTest, FailureAfterTheOpenClosesTheFile) {
  struct Case {
    const char* operation;
    Fault fault;
    // Counts the calls of that kind from 1. kLength does not use it.
    int nth;
  };
  // The write faults past the first matter most: when write 2 of WriteBasicData, the money, fails,
  // the search field is already in the file, yet the held data must stay as it was.
  const Case cases[] = {
      {"ReadStage", Fault::kSeek, 1},
      {"ReadStage", Fault::kRead, 1},
      {"ReadBasicData", Fault::kRead, 2},
      {"ReadBasicData", Fault::kSeek, 3},
      {"ReadBasicData", Fault::kLength, 0},
      {"WriteBasicData", Fault::kSeek, 1},
      {"WriteBasicData", Fault::kWrite, 2},
      {"WriteBasicData", Fault::kWrite, 3},
      {"WriteStage", Fault::kWrite, 1},
      {"ReadRoster", Fault::kRead, 2},
      {"ReadRoster", Fault::kSeek, 4},
      {"ReadMember", Fault::kSeek, 1},
      {"ReadMember", Fault::kRead, 1},
      {"ReadMember", Fault::kSeek, 2},
      {"ReadMember", Fault::kRead, 9},
      {"ReadMember", Fault::kRead, 14},
      {"WriteMember", Fault::kWrite, 1},
      {"WriteMember", Fault::kSeek, 4},
      {"WriteMember", Fault::kWrite, 15},
      {"WriteMember", Fault::kLength, 0},
      // The stage, the last write of the member's open.
      {"WriteMember", Fault::kWrite, 16},
      {"WriteMember", Fault::kSeek, 16},
  };
  for (const Case& c : cases) {
    const Operation* op = nullptr;
    for (const Operation& candidate : kOperations) {
      if (std::string(candidate.name) == c.operation) op = &candidate;
    }
    // Stops at a name that matches no row of kOperations, before op is dereferenced.
    ASSERT_NE(op, nullptr) << c.operation;
    WriteFileBytes(kPartyName, GoodPartyFile());
    // A new pair for each case, so call counts and faults do not carry over.
    CFile inner;
    ProbeFile faulty(inner);
    faulty.failLength = c.fault == Fault::kLength;
    if (c.fault == Fault::kSeek) faulty.failSeekAt = c.nth;
    if (c.fault == Fault::kRead) faulty.failReadAt = c.nth;
    if (c.fault == Fault::kWrite) faulty.failWriteAt = c.nth;

    held_ = MakeHeldState();
    const auto before = std::make_unique<HeldState>(*held_);
    const std::string label = std::string(c.operation) + " fault " +
                              std::to_string(static_cast<int>(c.fault)) + " #" +
                              std::to_string(c.nth);
    EXPECT_EQ(op->run(faulty, *held_), Outcome::kIoFailed) << label;
    // Asks the wrapped file itself, not the probe around it.
    EXPECT_FALSE(inner.IsOpen()) << label;
    if (op->run == RunReadStage) {
      EXPECT_STREQ(held_->catalogue.stageNames[0], "") << label;
      std::memcpy(held_->catalogue.stageNames[0], before->catalogue.stageNames[0],
                  sizeof before->catalogue.stageNames[0]);
    }
    EXPECT_TRUE(SameHeldAll(*held_, *before)) << label;
    // Only the size is compared, since a write that fails part way leaves its earlier fields
    // changed.
    EXPECT_EQ(std::filesystem::file_size(kPartyName), kLayoutSize + 100) << label;
  }
}

// A slot, entry or stage row outside its table opens nothing.
TEST_F(FailureTest, OutOfRangeSelectionsOpenNothing) {
  using Run = Outcome (*)(FileAccess&, HeldState&);
  struct Case {
    const char* label;
    Run run;
  };
  // The values lie on both sides of each range. Index 1 stands for the entry count because the
  // held catalogue has a single entry, number 0.
  const Case cases[] = {
      {"ReadStage -1", [](FileAccess& f, HeldState& h) { return ReadStage(f, h.catalogue, -1); }},
      {"ReadStage count", [](FileAccess& f, HeldState& h) { return ReadStage(f, h.catalogue, 1); }},
      {"WriteStage entry -1",
       [](FileAccess& f, HeldState& h) { return WriteStage(f, h.catalogue, -1, 3); }},
      {"WriteStage entry count",
       [](FileAccess& f, HeldState& h) { return WriteStage(f, h.catalogue, 1, 3); }},
      {"WriteStage row -1",
       [](FileAccess& f, HeldState& h) { return WriteStage(f, h.catalogue, 0, -1); }},
      {"WriteStage row 26",
       [](FileAccess& f, HeldState& h) { return WriteStage(f, h.catalogue, 0, 26); }},
      {"ReadMember slot -1",
       [](FileAccess& f, HeldState& h) { return ReadMember(f, kPartyName, -1, h.roster); }},
      {"ReadMember slot 9",
       [](FileAccess& f, HeldState& h) { return ReadMember(f, kPartyName, 9, h.roster); }},
      {"WriteMember slot -1",
       [](FileAccess& f, HeldState& h) {
         return WriteMember(f, kPartyName, -1, MemberInput{3, 1, 1, "5", "5", "5"}, h.roster);
       }},
      {"WriteMember slot 9",
       [](FileAccess& f, HeldState& h) {
         return WriteMember(f, kPartyName, 9, MemberInput{0, 1, 1, "5", "5", "5"}, h.roster);
       }},
  };
  const Bytes original = GoodPartyFile();
  // A good file is in place, so a refusal can come only from the selection. One copy serves all
  // cases, as none may touch it, and the last line of the test confirms that.
  WriteFileBytes(kPartyName, original);
  for (const Case& c : cases) {
    held_ = MakeHeldState();
    const auto before = std::make_unique<HeldState>(*held_);
    file_.opens.clear();
    EXPECT_EQ(c.run(file_, *held_), Outcome::kNoSelection) << c.label;
    EXPECT_TRUE(file_.opens.empty()) << c.label;
    EXPECT_TRUE(SameHeldAll(*held_, *before)) << c.label;
  }
  EXPECT_EQ(ReadFileBytes(kPartyName), original);
}

}  // namespace
