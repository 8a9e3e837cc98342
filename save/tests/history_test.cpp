// Recording writes and putting their bytes back, on real files.
#include "save/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "save/basic_data.h"
#include "save/roster.h"
#include "save/tests/test_support.h"

namespace {

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = RandomBytes(2048, 7);
    Put(original_, SlotAt(0), {3});  // a roster of one, ラッセ
    Put(original_, SlotAt(1), {255});
    WriteFileBytes(kPartyName, original_);
    ASSERT_EQ(ReadBasicData(cfile_, kPartyName, held_->basic), Outcome::kDone);
    ASSERT_EQ(ReadRoster(cfile_, kPartyName, held_->roster), Outcome::kDone);
    ASSERT_EQ(ReadMember(cfile_, kPartyName, 0, held_->roster), Outcome::kDone);
  }

  // The file as it is now, as a load would see it.
  Fingerprint Shown() {
    Fingerprint shown;
    EXPECT_EQ(ReadFingerprint(cfile_, kPartyName, shown), Outcome::kDone);
    return shown;
  }

  // A basic write through the recorder; the record it leaves.
  WriteRecord BasicWrite(const BasicTexts& texts) {
    recorder_.Begin(kPartyName, WriteKind::kBasic, 0, "", Shown());
    EXPECT_EQ(WriteBasicData(recorder_, kPartyName, texts, held_->basic), Outcome::kDone);
    WriteRecord record;
    EXPECT_TRUE(recorder_.Finish(record));
    return record;
  }

  // A member write of slot 0 and a stage write, as one record.
  WriteRecord MemberWrite() {
    recorder_.Begin(kPartyName, WriteKind::kMember, 0, held_->roster.members[0].name, Shown());
    MemberInput input;
    input.characterRow = 6;
    input.classRow = 2;
    input.attributeRow = 3;
    input.levelText = "77";
    input.movementText = "4";
    input.jumpText = "5";
    for (int& row : input.skillRows) row = 9;
    EXPECT_EQ(WriteMember(recorder_, kPartyName, 0, input, dialog_, held_->roster), Outcome::kDone);
    EXPECT_EQ(WriteStage(recorder_, held_->catalogue, 0, 12), Outcome::kDone);
    WriteRecord record;
    EXPECT_TRUE(recorder_.Finish(record));
    return record;
  }

  TempWorkingFolder folder_{"yrrn-save"};
  CFile cfile_;
  ProbeFile probe_{cfile_};
  RecordingFile recorder_{probe_};
  std::unique_ptr<HeldState> held_ = MakeHeldState();
  ScriptedDialog dialog_;
  Bytes original_;
};

TEST_F(HistoryTest, UndoingEveryWriteInTurnGivesTheFileBack) {
  WriteRecord basic = BasicWrite({"9", "4321", "55"});
  ASSERT_EQ(basic.count, 3);
  EXPECT_EQ(basic.length, 2048);
  EXPECT_EQ(basic.fields[1].offset, kAtMoney);
  EXPECT_EQ(basic.fields[1].width, 2);
  EXPECT_EQ(basic.fields[1].before[0], original_[kAtMoney]);
  EXPECT_EQ(basic.fields[1].after[0], 4321 & 0xFF);
  const Bytes afterBasic = ReadFileBytes(kPartyName);

  probe_.accesses.clear();
  WriteRecord member = MemberWrite();
  const std::vector<Access> wrote = probe_.Writes();
  // Character, name, class, attribute, level, movement, jump, 8 skills, stage.
  ASSERT_EQ(member.count, 16);
  EXPECT_EQ(member.fields[1].width, 16);
  EXPECT_EQ(member.fields[15].offset, kAtStage);
  // Slot 0's level is the party level the basic write stored.
  EXPECT_EQ(member.fields[4].offset, kAtPartyLevel);
  EXPECT_EQ(member.fields[4].before[0], 55);

  probe_.accesses.clear();
  ASSERT_EQ(UndoWrite(probe_, member), Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(kPartyName), afterBasic);
  // Exactly the fields the write wrote, each once, the last first.
  EXPECT_EQ(probe_.Writes(), std::vector<Access>(wrote.rbegin(), wrote.rend()));

  ASSERT_EQ(UndoWrite(probe_, basic), Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(kPartyName), original_);
}

TEST_F(HistoryTest, AFileChangedSinceTheWriteIsLeftAlone) {
  struct Case {
    const char* label;
    void (*change)(Bytes&);
    Outcome outcome;
  };
  const Case cases[] = {
      {"the stage written", [](Bytes& b) { b[kAtStage] ^= 0x01; }, Outcome::kChanged},
      {"the name field", [](Bytes& b) { b[SlotAt(0) + kAtName + 15] = 'x'; }, Outcome::kChanged},
      {"longer", [](Bytes& b) { b.push_back(0); }, Outcome::kChanged},
      {"shorter, still a party file", [](Bytes& b) { b.resize(1909); }, Outcome::kChanged},
      {"shorter than a party file", [](Bytes& b) { b.resize(100); }, Outcome::kChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFileBytes(kPartyName, original_);
    WriteHistory history;
    history.Push(BasicWrite({"1", "2", "3"}));
    history.Push(MemberWrite());
    Bytes changed = ReadFileBytes(kPartyName);
    c.change(changed);
    WriteFileBytes(kPartyName, changed);
    const Outcome undo = UndoWrite(probe_, history.Newest());
    EXPECT_EQ(undo, c.outcome);
    EXPECT_EQ(ReadFileBytes(kPartyName), changed);
  }
  // The game saving over the file with the same values at the fields
  // written, or a byte anywhere else changing, stops it too.
  for (const std::size_t at : {std::size_t{1000}, std::size_t{0}, std::size_t{2047}}) {
    SCOPED_TRACE(at);
    WriteFileBytes(kPartyName, original_);
    WriteRecord basic = BasicWrite({"1", "2", "3"});
    Bytes changed = ReadFileBytes(kPartyName);
    changed[at] ^= 0xFF;
    WriteFileBytes(kPartyName, changed);
    EXPECT_EQ(UndoWrite(probe_, basic), Outcome::kChanged);
    EXPECT_EQ(ReadFileBytes(kPartyName), changed);
  }
}

TEST_F(HistoryTest, AWriteIsMadeOnlyToTheFileAsShown) {
  const Fingerprint shown = Shown();
  Bytes changed = original_;
  changed[1000] ^= 0xFF;
  WriteFileBytes(kPartyName, changed);
  recorder_.Begin(kPartyName, WriteKind::kBasic, 0, "", shown);
  EXPECT_EQ(WriteBasicData(recorder_, kPartyName, {"9", "4321", "55"}, held_->basic),
            Outcome::kOpenFailed);
  EXPECT_TRUE(recorder_.changed());
  WriteRecord record;
  EXPECT_FALSE(recorder_.Finish(record));
  EXPECT_EQ(ReadFileBytes(kPartyName), changed);
}

TEST_F(HistoryTest, AnUndoThatFailedPartWayIsFinishedLater) {
  const Bytes beforeMember = ReadFileBytes(kPartyName);
  WriteRecord member = MemberWrite();
  const Bytes afterMember = ReadFileBytes(kPartyName);
  // The undo writes the last field first: its third write is the 7th skill.
  ProbeFile failing{cfile_};
  failing.failWriteAt = 3;
  EXPECT_EQ(UndoWrite(failing, member), Outcome::kIoFailed);
  EXPECT_TRUE(member.partial);
  const Bytes half = ReadFileBytes(kPartyName);
  EXPECT_NE(half, afterMember);
  EXPECT_NE(half, beforeMember);

  // The game saving over it meanwhile: refused, nothing written.
  Bytes changed = half;
  changed[1000] ^= 0xFF;
  WriteFileBytes(kPartyName, changed);
  WriteRecord copy = member;
  EXPECT_EQ(UndoWrite(probe_, copy), Outcome::kChanged);
  EXPECT_EQ(ReadFileBytes(kPartyName), changed);

  WriteFileBytes(kPartyName, half);
  EXPECT_EQ(UndoWrite(probe_, member), Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(kPartyName), beforeMember);
}

TEST_F(HistoryTest, AWriteThatFailedHalfwayKeepsWhatItWrote) {
  probe_.failWriteAt = 2;  // the money
  recorder_.Begin(kPartyName, WriteKind::kBasic, 0, "", Shown());
  EXPECT_EQ(WriteBasicData(recorder_, kPartyName, {"9", "4321", "55"}, held_->basic),
            Outcome::kIoFailed);
  WriteRecord record;
  ASSERT_TRUE(recorder_.Finish(record));
  // The money too: its write may have reached the file in part.
  ASSERT_EQ(record.count, 2);
  EXPECT_TRUE(record.partial);
  EXPECT_EQ(record.fields[0].offset, kAtSearch);
  EXPECT_EQ(record.fields[1].offset, kAtMoney);
  probe_.failWriteAt = 0;
  EXPECT_EQ(UndoWrite(probe_, record), Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(kPartyName), original_);

  // A write that never reached the file leaves nothing to undo.
  recorder_.Begin("party009.dat", WriteKind::kBasic, 0, "", Shown());
  EXPECT_EQ(WriteBasicData(recorder_, "party009.dat", {"1", "1", "1"}, held_->basic),
            Outcome::kOpenFailed);
  EXPECT_FALSE(recorder_.Finish(record));
}

TEST(WriteHistory, KeepsTheNewestAndDropsAFileFromTheNewestBack) {
  WriteHistory history;
  auto record = [](const char* name, int tag) {
    WriteRecord r;
    std::strcpy(r.fileName, name);
    r.slot = tag;
    return r;
  };
  for (int i = 0; i < kHistoryDepth + 3; ++i) history.Push(record("party001.dat", i));
  EXPECT_EQ(history.Count(), kHistoryDepth);
  // The three oldest went; the rest stay in order, newest last.
  for (int tag = kHistoryDepth + 2; tag >= 3; --tag) {
    ASSERT_FALSE(history.Empty()) << tag;
    EXPECT_EQ(history.Newest().slot, tag);
    history.DropNewest();
  }
  EXPECT_TRUE(history.Empty());

  WriteHistory mixed;
  mixed.Push(record("party001.dat", 1));
  mixed.Push(record("party002.dat", 2));
  mixed.Push(record("party001.dat", 3));
  mixed.Push(record("party002.dat", 4));
  mixed.Push(record("party001.dat", 5));
  mixed.DropNewestFile();
  ASSERT_EQ(mixed.Count(), 2);
  EXPECT_EQ(mixed.Newest().slot, 4);
  mixed.DropNewest();
  EXPECT_EQ(mixed.Newest().slot, 2);
}

}  // namespace
