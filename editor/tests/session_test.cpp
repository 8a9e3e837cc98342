// The editor session on real files, one test per rule that a player has
// seen broken: each reads the files' bytes itself.
#include "editor/session.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "save/tests/test_support.h"
#include "testsupport/party_bytes.h"

namespace {

// Records every message; answers questions from a queue (No once it is empty).
class Boxes final : public Prompter {
 public:
  void Tell(const Message& message) override { seen.push_back(message.id); }
  bool Ask(const Message& message) override {
    seen.push_back(message.id);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  // The messages since the last call.
  std::vector<MessageId> Take() {
    std::vector<MessageId> taken;
    taken.swap(seen);
    return taken;
  }

  std::deque<bool> answers;
  std::vector<MessageId> seen;
};

PartyBytes ThreeMembers(unsigned seed) {
  PartyBytes party(2048, seed);
  party.Stage(3).Money(500).Search(4);
  party.Member(0, 1, 2, 3, 12, 6, 5).Member(1, 3, 6, 6, 20, 3, 2).Member(2, 6, 0, 1, 30, 9, 8);
  return party;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("party001.dat", ThreeMembers(1).bytes);
    WriteFileBytes("party002.dat", ThreeMembers(2).Money(900).bytes);
    session_.Start();
  }

  // The game saving over a file: new bytes in the same place.
  static void GameSaves(const char* name, const Bytes& bytes) { WriteFileBytes(name, bytes); }

  TempWorkingFolder folder_{"yrrn-session"};
  CFile cfile_;
  ProbeFile probe_{cfile_};
  PlatformDirectoryLister lister_;
  Boxes boxes_;
  EditorSession session_{probe_, lister_, boxes_};
};

TEST_F(SessionTest, AMemberWriteKeepsThePartyLevelJustWritten) {
  session_.ChooseSave(0);
  session_.SetText(NumberField::kLevel, "77");
  session_.WriteBasic();
  EXPECT_EQ(ReadFileBytes("party001.dat")[kAtPartyLevel], 77);
  // Slot 0's level is the party level: the member panel shows it too.
  EXPECT_STREQ(session_.Text(NumberField::kMemberLevel), "77");

  session_.Toggle();
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(ReadFileBytes("party001.dat")[kAtPartyLevel], 77);
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kWriteQuestion});
}

TEST_F(SessionTest, AWriteAfterTheGameSavedOverTheFileWritesNothing) {
  session_.Toggle();
  session_.ChooseSave(0);
  session_.ChooseMember(2);
  session_.SetText(NumberField::kMemberLevel, "66");
  // A party of one at stage 5 now.
  const Bytes game = PartyBytes(2048, 9).Stage(5).Member(0, 1, 2, 3, 12, 6, 5).bytes;
  GameSaves("party001.dat", game);
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(ReadFileBytes("party001.dat"), game);
  EXPECT_EQ(boxes_.Take(),
            (std::vector<MessageId>{MessageId::kWriteQuestion, MessageId::kChangedSinceShown}));
  // The panels show the file as it is: member 2 is gone.
  EXPECT_EQ(session_.currentSave(), 0);
  EXPECT_EQ(session_.rosterRows(), 1);
  EXPECT_EQ(session_.currentMember(), -1);
  EXPECT_EQ(session_.Picked(PickField::kStage), 5);
  EXPECT_FALSE(session_.canUndo());

  // The basic write checks the same.
  session_.Toggle();
  Bytes again = game;
  again[1000] ^= 0xFF;  // a byte no field holds
  GameSaves("party001.dat", again);
  session_.SetText(NumberField::kMoney, "10000");
  session_.WriteBasic();
  EXPECT_EQ(ReadFileBytes("party001.dat"), again);
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChangedSinceShown});
  // Shown again, the file takes the write.
  session_.SetText(NumberField::kMoney, "10000");
  session_.WriteBasic();
  EXPECT_EQ(ReadFileBytes("party001.dat")[kAtMoney + 1], 10000 >> 8);
  EXPECT_TRUE(boxes_.Take().empty());
}

TEST_F(SessionTest, AnUndoStopsOnceTheGameHasSavedOverTheFile) {
  const Bytes original = ReadFileBytes("party001.dat");
  session_.ChooseSave(0);
  session_.SetText(NumberField::kSearch, "20");
  session_.SetText(NumberField::kMoney, "10000");
  session_.SetText(NumberField::kLevel, "99");
  session_.WriteBasic();
  // The game's new save happens to hold the same values at those fields.
  Bytes game = ThreeMembers(5).Search(20).Money(10000).Level(99).bytes;
  GameSaves("party001.dat", game);
  boxes_.answers = {true};
  session_.Undo();
  EXPECT_EQ(ReadFileBytes("party001.dat"), game);
  EXPECT_EQ(boxes_.Take(), (std::vector<MessageId>{MessageId::kUndoBasicQuestion,
                                                   MessageId::kChangedSinceWritten}));
  EXPECT_FALSE(session_.canUndo());

  // Left as the write left it, the file comes back byte for byte.
  WriteFileBytes("party001.dat", original);
  session_.ChooseSave(0);
  session_.SetText(NumberField::kMoney, "7");
  session_.WriteBasic();
  boxes_.answers = {true};
  session_.Undo();
  EXPECT_EQ(ReadFileBytes("party001.dat"), original);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "500");
}

TEST_F(SessionTest, AnUndoThatFailsPartWayIsFinishedByTheNextOne) {
  const Bytes original = ReadFileBytes("party001.dat");
  session_.Toggle();
  session_.ChooseSave(0);
  session_.ChooseMember(1);
  session_.Pick(PickField::kCharacter, 30);
  session_.SetText(NumberField::kMemberLevel, "50");
  session_.Pick(PickField::kStage, 20);
  boxes_.answers = {true};
  session_.WriteExtended();
  const Bytes written = ReadFileBytes("party001.dat");
  ASSERT_NE(written, original);

  // The disk goes away after the undo's third field.
  probe_.failWriteAt = static_cast<int>(probe_.Writes().size()) + 3;
  boxes_.Take();
  boxes_.answers = {true};
  session_.Undo();
  EXPECT_EQ(boxes_.Take(),
            (std::vector<MessageId>{MessageId::kUndoMemberStageQuestion, MessageId::kCannotUndo}));
  const Bytes half = ReadFileBytes("party001.dat");
  EXPECT_NE(half, written);
  EXPECT_NE(half, original);
  ASSERT_TRUE(session_.canUndo());

  boxes_.answers = {true};
  session_.Undo();
  EXPECT_EQ(ReadFileBytes("party001.dat"), original);
  EXPECT_FALSE(session_.canUndo());
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kUndoMemberStageQuestion});
}

TEST_F(SessionTest, ASaveWithNoMembersHasNoMemberToWrite) {
  const Bytes empty = PartyBytes(2048, 4).Stage(2).bytes;  // slot 0 ends the roster
  WriteFileBytes("party002.dat", empty);
  session_.Toggle();
  session_.ChooseSave(1);
  EXPECT_EQ(session_.currentSave(), 1);
  EXPECT_EQ(session_.rosterRows(), 0);
  EXPECT_EQ(session_.currentMember(), -1);
  // Slot 0's filler is no member to show.
  EXPECT_STREQ(session_.Text(NumberField::kMovement), "");
  EXPECT_EQ(session_.Picked(PickField::kClass), -1);
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChooseMember});
  EXPECT_EQ(ReadFileBytes("party002.dat"), empty);
}

TEST_F(SessionTest, EachWriteButtonWritesOnlyThePanelOnScreen) {
  const Bytes original = ReadFileBytes("party001.dat");
  session_.ChooseSave(0);
  session_.SetText(NumberField::kMemberLevel, "66");
  boxes_.answers = {true};
  session_.WriteExtended();  // the member panel is not on screen
  session_.Toggle();
  session_.SetText(NumberField::kMoney, "777");
  session_.WriteBasic();  // nor, now, the basic one
  EXPECT_EQ(ReadFileBytes("party001.dat"), original);
  EXPECT_TRUE(boxes_.Take().empty());
  EXPECT_FALSE(session_.canUndo());
}

TEST_F(SessionTest, TheArrowsStepFromTheNumberShown) {
  struct Case {
    int save;
    NumberField field;
    const char* typed;
    int direction;
    const char* shown;
  };
  const Case cases[] = {
      {0, NumberField::kMoney, "3000", 1, "3100"},
      {1, NumberField::kMoney, "20000", -1, "9900"},  // brought into range first
      {1, NumberField::kMoney, "", 1, "1000"},        // no number: the file's 900
      {0, NumberField::kMoney, "9950", 1, "10000"},
      {0, NumberField::kLevel, "150", -1, "98"},
      {1, NumberField::kSearch, "-3", 1, "1"},
      {0, NumberField::kJump, "abc", 1, "6"},  // member 0's 5
      {0, NumberField::kMovement, "9", 1, "9"},
      // Full-width digits, as a Japanese input method types them: "１２３４".
      {0, NumberField::kMoney, "\x82\x50\x82\x51\x82\x52\x82\x53", 1, "1334"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    session_.ChooseSave(c.save);
    session_.SetText(c.field, c.typed);
    session_.Step(c.field, c.direction);
    EXPECT_STREQ(session_.Text(c.field), c.shown);
  }
}

TEST_F(SessionTest, AFailedReadLeavesNoTargetAndSaysSoOnce) {
  session_.ChooseSave(0);
  probe_.refuseWrite = true;  // as a file marked read-only: choosing it opens it for writing
  session_.ChooseSave(1);
  EXPECT_EQ(session_.currentSave(), -1);
  EXPECT_EQ(session_.currentMember(), -1);
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kCannotRead});
  probe_.refuseWrite = false;
  // A row outside the list chooses nothing and says nothing.
  session_.ChooseSave(-1);
  session_.ChooseSave(2);
  EXPECT_EQ(session_.currentSave(), -1);
  EXPECT_TRUE(boxes_.Take().empty());
}

TEST_F(SessionTest, FullWidthDigitsAreWrittenAsTheArrowsReadThem) {
  session_.ChooseSave(0);
  session_.SetText(NumberField::kMoney, "\x82\x50\x82\x51\x82\x52\x82\x53");  // "１２３４"
  session_.SetText(NumberField::kLevel, "\x82\x56\x82\x56");                  // "７７"
  session_.WriteBasic();
  const Bytes bytes = ReadFileBytes("party001.dat");
  EXPECT_EQ(bytes[kAtMoney] + 256 * bytes[kAtMoney + 1], 1234);
  EXPECT_EQ(bytes[kAtPartyLevel], 77);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "1234");
}

}  // namespace
