// Recording writes and putting their bytes back, on real files.
#include "save/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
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

  // What the member write of slot 0 and its stage is given.
  static MemberInput MemberAndStage() {
    MemberInput input;
    input.characterRow = 6;
    input.classRow = 2;
    input.attributeRow = 3;
    input.levelText = "77";
    input.movementText = "4";
    input.jumpText = "5";
    for (int& row : input.skillRows) row = 9;
    input.stageRow = 12;
    return input;
  }

  // A member write of slot 0 with its stage: one open, one record.
  WriteRecord MemberWrite() {
    recorder_.Begin(kPartyName, WriteKind::kMember, 0, held_->roster.members[0].name, Shown());
    EXPECT_EQ(WriteMember(recorder_, kPartyName, 0, MemberAndStage(), held_->roster),
              Outcome::kDone);
    WriteRecord record;
    EXPECT_TRUE(recorder_.Finish(record));
    return record;
  }

  TempWorkingFolder folder_{"yrrn-save"};
  CFile cfile_;
  ProbeFile probe_{cfile_};
  RecordingFile recorder_{probe_};
  std::unique_ptr<HeldState> held_ = MakeHeldState();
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
    // The check before the question finds it as the undo does.
    EXPECT_EQ(CheckUndo(probe_, history.Newest()), c.outcome);
    EXPECT_FALSE(probe_.IsOpen());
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
    EXPECT_EQ(CheckUndo(probe_, basic), Outcome::kChanged);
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
            Outcome::kMissing);
  EXPECT_FALSE(recorder_.moved());
  EXPECT_FALSE(recorder_.Finish(record));
}

int WriteModeOpens(const ProbeFile& probe) {
  int count = 0;
  for (OpenMode mode : probe.opens) count += mode != OpenMode::kRead;
  return count;
}

// The member and its stage go in one open: no second open can fail after
// the member's bytes are in.
TEST_F(HistoryTest, AMemberAndItsStageAreWrittenInOneOpen) {
  const Fingerprint shown = Shown();
  probe_.opens.clear();
  probe_.accesses.clear();
  recorder_.Begin(kPartyName, WriteKind::kMember, 0, held_->roster.members[0].name, shown);
  ASSERT_EQ(WriteMember(recorder_, kPartyName, 0, MemberAndStage(), held_->roster), Outcome::kDone);
  EXPECT_EQ(WriteModeOpens(probe_), 1);
  EXPECT_EQ(probe_.opens.size(), 1u);
  WriteRecord record;
  ASSERT_TRUE(recorder_.Finish(record));
  ASSERT_EQ(record.count, 16);
  EXPECT_EQ(record.fields[15].offset, kAtStage);
  EXPECT_EQ(record.fields[15].after[0], 12);
  EXPECT_TRUE(recorder_.moved());
  EXPECT_FALSE(record.partial);
  const Bytes after = ReadFileBytes(kPartyName);
  EXPECT_EQ(after[kAtStage], 12);

  // Without a stage row the stage is left alone, in the same single open.
  WriteFileBytes(kPartyName, original_);
  probe_.opens.clear();
  MemberInput input = MemberAndStage();
  input.stageRow = -1;
  ASSERT_EQ(WriteMember(probe_, kPartyName, 0, input, held_->roster), Outcome::kDone);
  EXPECT_EQ(probe_.opens, std::vector<OpenMode>{OpenMode::kWrite});
  EXPECT_EQ(ReadFileBytes(kPartyName)[kAtStage], original_[kAtStage]);
}

// An I/O error at any write of that open: the record covers every field
// tried, the failed one too, is partial, and each byte holds its old or its
// new value; the bytes moved unless the very first write failed.
TEST_F(HistoryTest, AMemberWriteThatFailsPartWayIsRecordedAsFarAsItWent) {
  // The order of the writes: character, name, class, attribute, level,
  // movement, jump, the eight skills, the stage.
  std::vector<std::int64_t> order = {SlotAt(0) + kAtCharacter, SlotAt(0) + kAtName,
                                     SlotAt(0) + kAtClass,     SlotAt(0) + kAtAttribute,
                                     SlotAt(0) + kAtLevel,     SlotAt(0) + kAtMovement,
                                     SlotAt(0) + kAtJump};
  for (int k = 0; k < kSkillCount; ++k) order.push_back(SkillAt(0, k));
  order.push_back(kAtStage);
  ASSERT_EQ(order.size(), 16u);

  for (int failAt = 1; failAt <= 16; ++failAt) {
    SCOPED_TRACE(failAt);
    WriteFileBytes(kPartyName, original_);
    held_ = MakeHeldState();
    ASSERT_EQ(ReadMember(cfile_, kPartyName, 0, held_->roster), Outcome::kDone);
    const Fingerprint shown = Shown();
    CFile inner;
    ProbeFile failing{inner};
    failing.failWriteAt = failAt;
    RecordingFile recorder{failing};
    recorder.Begin(kPartyName, WriteKind::kMember, 0, held_->roster.members[0].name, shown);
    const MemberRecord heldBefore = held_->roster.members[0];
    EXPECT_EQ(WriteMember(recorder, kPartyName, 0, MemberAndStage(), held_->roster),
              Outcome::kIoFailed);
    EXPECT_EQ(WriteModeOpens(failing), 1);
    EXPECT_FALSE(inner.IsOpen());
    // The held record stays: the file does not hold the write.
    EXPECT_TRUE(SameRecord(held_->roster.members[0], heldBefore));
    // The character's byte changed (3 to 6) before any later write failed.
    EXPECT_EQ(recorder.moved(), failAt > 1);
    WriteRecord record;
    ASSERT_TRUE(recorder.Finish(record));
    EXPECT_TRUE(record.partial);
    ASSERT_EQ(record.count, failAt);

    // Every field tried is recorded: those written hold their new bytes, the
    // failed one its old ones, and nothing else moved.
    const Bytes now = ReadFileBytes(kPartyName);
    Bytes expected = original_;
    for (int f = 0; f < record.count; ++f) {
      const FieldChange& field = record.fields[f];
      EXPECT_EQ(field.offset, order[static_cast<std::size_t>(f)]);
      for (int b = 0; b < field.width; ++b) {
        const std::uint8_t byte = now[static_cast<std::size_t>(field.offset + b)];
        EXPECT_TRUE(byte == field.before[b] || byte == field.after[b]) << field.offset + b;
        EXPECT_EQ(field.before[b], original_[static_cast<std::size_t>(field.offset + b)]);
        if (f + 1 < record.count)
          expected[static_cast<std::size_t>(field.offset + b)] = field.after[b];
      }
    }
    EXPECT_EQ(now, expected);

    // The undo takes back what went in.
    if (record.count > 1) {
      EXPECT_EQ(CheckUndo(probe_, record), Outcome::kDone);
      EXPECT_EQ(UndoWrite(probe_, record), Outcome::kDone);
      EXPECT_EQ(ReadFileBytes(kPartyName), original_);
    }
  }
}

// The check before the undo's question: it reads, and writes nothing.
TEST_F(HistoryTest, CheckUndoOnlyReads) {
  const WriteRecord member = MemberWrite();
  const Bytes written = ReadFileBytes(kPartyName);
  probe_.opens.clear();
  probe_.accesses.clear();
  EXPECT_EQ(CheckUndo(probe_, member), Outcome::kDone);
  EXPECT_FALSE(probe_.IsOpen());
  EXPECT_TRUE(probe_.Writes().empty());
  // Opened as the undo will open it, so that a refusal comes before the question.
  EXPECT_EQ(probe_.opens, std::vector<OpenMode>{OpenMode::kReadWrite});
  EXPECT_EQ(ReadFileBytes(kPartyName), written);
  // Checked again: the first check changed nothing it would see.
  EXPECT_EQ(CheckUndo(probe_, member), Outcome::kDone);
  WriteRecord copy = member;
  EXPECT_EQ(UndoWrite(probe_, copy), Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(kPartyName), original_);
}

// What the game may do to the file behind the editor's back, each caught.
TEST_F(HistoryTest, CheckUndoFindsEveryChangeSinceTheWrite) {
  const WriteRecord member = MemberWrite();
  const Bytes written = ReadFileBytes(kPartyName);
  auto inField = [&member](std::int64_t at) {
    for (int f = 0; f < member.count; ++f) {
      if (at >= member.fields[f].offset && at < member.fields[f].offset + member.fields[f].width) {
        return true;
      }
    }
    return false;
  };

  // One byte outside the fields.
  Bytes changed = written;
  changed[1500] ^= 0x01;
  ASSERT_FALSE(inField(1500));
  WriteFileBytes(kPartyName, changed);
  EXPECT_EQ(CheckUndo(probe_, member), Outcome::kChanged);
  EXPECT_EQ(ReadFileBytes(kPartyName), changed);

  // Two bytes swapped: the same bytes, in other places.
  std::size_t a = 1000;
  std::size_t b = 1001;
  while (written[a] == written[b] || inField(static_cast<std::int64_t>(b))) ++b;
  ASSERT_FALSE(inField(static_cast<std::int64_t>(a)));
  Bytes swapped = written;
  std::swap(swapped[a], swapped[b]);
  WriteFileBytes(kPartyName, swapped);
  EXPECT_EQ(CheckUndo(probe_, member), Outcome::kChanged);
  // A field's bytes swapped with bytes outside: the stage and its neighbour.
  Bytes mixed = written;
  std::size_t c = kAtStage + 1;
  while (mixed[c] == mixed[kAtStage]) ++c;
  std::swap(mixed[kAtStage], mixed[c]);
  WriteFileBytes(kPartyName, mixed);
  EXPECT_EQ(CheckUndo(probe_, member), Outcome::kChanged);
  EXPECT_EQ(ReadFileBytes(kPartyName), mixed);

  // As written, it may be undone.
  WriteFileBytes(kPartyName, written);
  EXPECT_EQ(CheckUndo(probe_, member), Outcome::kDone);
}

// A partial record accepts in each field byte its old value or its new one,
// and nothing else.
TEST_F(HistoryTest, APartialRecordAcceptsOnlyTheOldOrTheNewBytes) {
  probe_.failWriteAt = 3;  // the class, after the character and the name
  recorder_.Begin(kPartyName, WriteKind::kMember, 0, held_->roster.members[0].name, Shown());
  EXPECT_EQ(WriteMember(recorder_, kPartyName, 0, MemberAndStage(), held_->roster),
            Outcome::kIoFailed);
  probe_.failWriteAt = 0;
  WriteRecord record;
  ASSERT_TRUE(recorder_.Finish(record));
  ASSERT_TRUE(record.partial);
  ASSERT_EQ(record.count, 3);
  const Bytes half = ReadFileBytes(kPartyName);
  EXPECT_EQ(CheckUndo(probe_, record), Outcome::kDone);

  // The name field's first byte, which the write changed, as old, as new,
  // and as a third value.
  const FieldChange& name = record.fields[1];
  ASSERT_EQ(name.offset, SlotAt(0) + kAtName);
  ASSERT_NE(name.before[0], name.after[0]);
  std::uint8_t third = 0;
  while (third == name.before[0] || third == name.after[0]) ++third;
  for (const std::uint8_t value : {name.before[0], name.after[0], third}) {
    SCOPED_TRACE(+value);
    Bytes bytes = half;
    bytes[static_cast<std::size_t>(name.offset)] = value;
    WriteFileBytes(kPartyName, bytes);
    EXPECT_EQ(CheckUndo(probe_, record), value == third ? Outcome::kChanged : Outcome::kDone);
    EXPECT_EQ(ReadFileBytes(kPartyName), bytes);
  }
  // The class, whose write failed: its old byte, or a third value.
  const FieldChange& cls = record.fields[2];
  ASSERT_EQ(cls.offset, SlotAt(0) + kAtClass);
  std::uint8_t other = 0;
  while (other == cls.before[0] || other == cls.after[0]) ++other;
  Bytes bytes = half;
  bytes[static_cast<std::size_t>(cls.offset)] = other;
  WriteFileBytes(kPartyName, bytes);
  EXPECT_EQ(CheckUndo(probe_, record), Outcome::kChanged);
  WriteRecord copy = record;
  EXPECT_EQ(UndoWrite(probe_, copy), Outcome::kChanged);
  EXPECT_EQ(ReadFileBytes(kPartyName), bytes);

  // A full record accepts the new bytes alone.
  WriteFileBytes(kPartyName, original_);
  WriteRecord whole = MemberWrite();
  ASSERT_FALSE(whole.partial);
  Bytes back = ReadFileBytes(kPartyName);
  back[static_cast<std::size_t>(whole.fields[1].offset)] = whole.fields[1].before[0];
  WriteFileBytes(kPartyName, back);
  EXPECT_EQ(CheckUndo(probe_, whole), Outcome::kChanged);
}

// Why an undo's open failed decides whether its record can ever be used:
// a missing file is told apart from an open that may work next time.
TEST_F(HistoryTest, AnUndoTellsAMissingFileFromAFailedOpen) {
  WriteRecord basic = BasicWrite({"9", "4321", "55"});
  const Bytes written = ReadFileBytes(kPartyName);

  ProbeFile notReady{cfile_};
  notReady.failOpen = true;
  EXPECT_EQ(CheckUndo(notReady, basic), Outcome::kOpenFailed);
  EXPECT_EQ(UndoWrite(notReady, basic), Outcome::kOpenFailed);
  EXPECT_FALSE(basic.partial);

  // The folder the record names is gone.
  WriteRecord elsewhere = basic;
  std::strcpy(elsewhere.fileName, "gone/party001.dat");
  EXPECT_EQ(CheckUndo(probe_, elsewhere), Outcome::kOpenFailed);
  EXPECT_EQ(UndoWrite(probe_, elsewhere), Outcome::kOpenFailed);

  // The record still holds once the open works again.
  EXPECT_EQ(ReadFileBytes(kPartyName), written);
  EXPECT_EQ(CheckUndo(probe_, basic), Outcome::kDone);

  std::filesystem::remove(kPartyName);
  EXPECT_EQ(CheckUndo(probe_, basic), Outcome::kMissing);
  EXPECT_EQ(UndoWrite(probe_, basic), Outcome::kMissing);
  std::filesystem::create_directory(kPartyName);
  EXPECT_EQ(CheckUndo(probe_, basic), Outcome::kMissing);
  EXPECT_EQ(UndoWrite(probe_, basic), Outcome::kMissing);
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
