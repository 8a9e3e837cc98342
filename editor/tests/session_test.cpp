// The editor session on real files, one test per rule that a player has
// seen broken: each reads the files' bytes itself.
#include "editor/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "editor/tests/shown.h"
#include "save/directory.h"
#include "save/file.h"
#include "testsupport/expected_names.h"
#include "testsupport/fault_file.h"
#include "testsupport/file_holder.h"
#include "testsupport/party_bytes.h"
#include "testsupport/party_offsets.h"
#include "testsupport/sjis.h"
#include "testsupport/temp_folder.h"

namespace {

using namespace expected_layout;
using Bytes = std::vector<std::uint8_t>;

void WriteFileBytes(const char* name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(std::string("cannot write ") + name);
}

Bytes ReadFileBytes(const char* name) { return FileContent(name); }

// The game's save in its own tick of the clock: a real save comes seconds
// after the last, which a file system's coarse clock may not tell apart.
void GameSavesLater(const char* name, const Bytes& bytes, int seconds) {
  WriteFileBytes(name, bytes);
  namespace fs = std::filesystem;
  fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(seconds));
}

int MoneyIn(const Bytes& bytes) { return bytes[kAtMoney] + 256 * bytes[kAtMoney + 1]; }

// Records every message, and what the window showed when each was told;
// answers questions from a queue (No once it is empty).
class Boxes final : public Prompter {
 public:
  void Tell(const Message& message) override {
    seen.push_back(message.id);
    if (session != nullptr) shownAtTell.push_back(ShownBy(*session));
  }
  bool Ask(const Message& message) override {
    seen.push_back(message.id);
    ++asked;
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

  const EditorSession* session = nullptr;
  std::deque<bool> answers;
  std::vector<MessageId> seen;
  std::vector<Shown> shownAtTell;
  int asked = 0;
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
    boxes_.session = &session_;
    session_.Start();
  }

  // The game saving over a file: new bytes in the same place.
  static void GameSaves(const char* name, const Bytes& bytes) { WriteFileBytes(name, bytes); }

  // A session of its own, for a case that must start without a history.
  std::unique_ptr<EditorSession> NewSession() {
    auto session = std::make_unique<EditorSession>(file_, lister_, boxes_);
    session->Start();
    boxes_.session = session.get();
    return session;
  }

  TempWorkingFolder folder_{"yrrn-session"};
  CFile cfile_;
  FaultFile file_{cfile_};
  PlatformDirectoryLister lister_;
  Boxes boxes_;
  EditorSession session_{file_, lister_, boxes_};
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

// A skill whose bytes are no row's, a name field with bytes behind its NUL:
// a write of another field leaves them as the file holds them.
TEST_F(SessionTest, AMemberWriteLeavesAloneWhatThePanelCannotShow) {
  Bytes bytes = ThreeMembers(1).bytes;
  const std::int64_t slot = SlotAt(1);
  const Bytes kept[] = {{5, 1, 0, 0}, {200, 0, 0, 0}, {83, 0, 0, 0}, {255, 255, 255, 0}};
  for (int k = 0; k < 4; ++k) {
    for (int b = 0; b < kSkillWidth; ++b) bytes[SkillAt(1, k) + b] = kept[k][b];
  }
  for (int i = 0; i < kNameWidth; ++i) bytes[slot + kAtName + i] = static_cast<std::uint8_t>(i + 1);
  WriteFileBytes("party001.dat", bytes);

  session_.Toggle();
  session_.ChooseSave(0);
  session_.ChooseMember(1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(session_.Picked(SkillPick(k)), -1) << "skill " << k;
  session_.SetText(NumberField::kMemberLevel, "50");
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kWriteQuestion});
  Bytes want = bytes;
  want[slot + kAtLevel] = 50;
  EXPECT_EQ(ReadFileBytes("party001.dat"), want);

  // A row picked for one of them writes that row, and only there.
  session_.Pick(SkillPick(1), 83);
  boxes_.answers = {true};
  session_.WriteExtended();
  for (int b = 0; b < kSkillWidth; ++b) want[SkillAt(1, 1) + b] = 0xFF;
  EXPECT_EQ(ReadFileBytes("party001.dat"), want);
}

// The whole-file check comes before the question: a file that changed
// since it was shown, or since the write to take back, is told of, never
// asked about. A save that only swaps two bytes has changed it too.
TEST_F(SessionTest, AWriteOrAnUndoOfAFileThatChangedSinceAsksNothing) {
  Bytes swapped = ThreeMembers(1).bytes;
  ASSERT_NE(swapped[1000], swapped[1001]);
  std::swap(swapped[1000], swapped[1001]);  // bytes no field holds
  const struct {
    const char* what;
    Bytes game;
  } saves[] = {
      {"a party of one at stage 5",
       PartyBytes(2048, 9).Stage(5).Member(0, 1, 2, 3, 12, 6, 5).bytes},
      {"two bytes swapped", swapped},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.what);
    WriteFileBytes("party001.dat", ThreeMembers(1).bytes);
    const auto session = NewSession();
    session->Toggle();
    session->ChooseSave(0);
    session->ChooseMember(2);
    session->SetText(NumberField::kMemberLevel, "66");
    GameSaves("party001.dat", save.game);
    boxes_.asked = 0;
    boxes_.answers = {true};
    session->WriteExtended();
    EXPECT_EQ(ReadFileBytes("party001.dat"), save.game);
    EXPECT_EQ(boxes_.asked, 0);
    EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChangedSinceShown});
    EXPECT_FALSE(session->canUndo());

    // An undo: the write went in, then the game saved.
    WriteFileBytes("party001.dat", ThreeMembers(1).bytes);
    session->Toggle();
    session->ChooseSave(0);
    session->SetText(NumberField::kMoney, "7");
    session->WriteBasic();
    ASSERT_TRUE(session->canUndo());
    Bytes game = save.game;
    game[kAtMoney] = 7;  // the same value at the fields written: the rest tells
    game[kAtMoney + 1] = 0;
    GameSaves("party001.dat", game);
    boxes_.Take();
    boxes_.answers = {true};
    session->Undo();
    EXPECT_EQ(ReadFileBytes("party001.dat"), game);
    EXPECT_EQ(boxes_.asked, 0);
    EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChangedSinceWritten});
    EXPECT_FALSE(session->canUndo());
  }
}

// Shorter than the layout now, the file shown has changed: both writes say
// so alike, and keep the typing.
TEST_F(SessionTest, AFileCutShortSinceItWasShownHasChanged) {
  Bytes cut = ReadFileBytes("party001.dat");
  cut.resize(1000);
  for (bool member : {false, true}) {
    SCOPED_TRACE(member ? "member write" : "basic write");
    WriteFileBytes("party001.dat", ThreeMembers(1).bytes);
    if (member != session_.extended()) session_.Toggle();
    session_.ChooseSave(0);
    session_.SetText(member ? NumberField::kMemberLevel : NumberField::kMoney, "50");
    GameSaves("party001.dat", cut);
    boxes_.Take();
    boxes_.asked = 0;
    boxes_.answers = {true};
    if (member) {
      session_.WriteExtended();
    } else {
      session_.WriteBasic();
    }
    EXPECT_EQ(ReadFileBytes("party001.dat"), cut);
    EXPECT_EQ(boxes_.asked, 0);
    EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChangedSinceShown});
    // Cut short while the game writes it: the typing waits for the save.
    EXPECT_EQ(session_.currentSave(), 0);
    EXPECT_STREQ(session_.Text(member ? NumberField::kMemberLevel : NumberField::kMoney), "50");
  }
}

// A No, a refusal or a write that put nothing in throws nothing typed away:
// the save, the member and every typed field stay, whatever the message.
TEST_F(SessionTest, ANoOrARefusalKeepsEveryTypedField) {
  FileHolder game;
  struct Case {
    const char* name;
    std::function<void()> arrange;  // right before the member write
    std::function<void()> undo;     // after it
    std::vector<MessageId> messages;
  };
  const Case cases[] = {
      {"No to the question", [&] { boxes_.answers = {false}; }, [] {}, {MessageId::kWriteQuestion}},
      {"a character refused",
       [&] { session_.Pick(PickField::kCharacter, 2); },
       [] {},
       {MessageId::kRefusedCharacter}},
      {"held at the check",
       [&] { ASSERT_TRUE(game.Hold("party001.dat")); },
       [&] { game.Release(); },
       {MessageId::kCannotWriteInUse}},
      {"held at the write",
       [&] {
         boxes_.answers = {true};
         file_.BeforeOpen(2, [&] { game.Hold("party001.dat"); });
       },
       [&] {
         file_.Disarm();
         game.Release();
       },
       {MessageId::kWriteQuestion, MessageId::kCannotWriteInUse}},
      {"read-only",
       [&] {
         boxes_.answers = {true};
         file_.FailOpens(OpenStatus::kReadOnly, true);
       },
       [&] { file_.FailOpens(OpenStatus::kOk); },
       {MessageId::kCannotWriteReadOnly}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = ReadFileBytes("party001.dat");
    session_.Toggle();
    session_.ChooseSave(0);
    session_.ChooseMember(2);
    session_.Toggle();
    session_.SetText(NumberField::kMoney, "4000");
    session_.Toggle();
    session_.SetText(NumberField::kMemberLevel, "50");
    session_.SetText(NumberField::kMovement, "8");
    session_.Pick(PickField::kClass, 4);
    session_.Pick(PickField::kStage, 9);
    const Shown typed = ShownBy(session_);
    boxes_.Take();
    c.arrange();
    session_.WriteExtended();
    c.undo();
    EXPECT_EQ(ReadFileBytes("party001.dat"), before);
    EXPECT_EQ(boxes_.Take(), c.messages);
    Shown expected = typed;
    // The refused character stays as picked.
    if (std::string(c.name) == "a character refused") expected.picks[0] = 2;
    EXPECT_EQ(ShownBy(session_), expected);
    EXPECT_TRUE(session_.HasUnwrittenChanges());
    session_.Toggle();
  }
}

// Refused because the game saved since: each typed field keeps its typing,
// every other field shows the save as it is now, and writing again puts the
// typing into it. Typing for a member whose slot now holds another
// character stays, and is refused until a member is chosen.
TEST_F(SessionTest, AWriteRefusedAsChangedKeepsTheTypingOverTheNewSave) {
  session_.Toggle();
  session_.ChooseSave(0);
  session_.ChooseMember(2);
  session_.SetText(NumberField::kMemberLevel, "66");
  session_.Toggle();
  session_.SetText(NumberField::kSearch, "7");
  session_.Toggle();
  // Member 2 keeps its character; money, movement and the stage change.
  const Bytes game = ThreeMembers(1).Money(4321).Stage(5).Member(2, 6, 0, 1, 30, 4, 8).bytes;
  GameSavesLater("party001.dat", game, 10);
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChangedSinceShown});
  EXPECT_EQ(ReadFileBytes("party001.dat"), game);
  EXPECT_EQ(session_.currentSave(), 0);
  EXPECT_EQ(session_.currentMember(), 2);
  EXPECT_STREQ(session_.Text(NumberField::kMemberLevel), "66");
  EXPECT_STREQ(session_.Text(NumberField::kSearch), "7");
  EXPECT_STREQ(session_.Text(NumberField::kMovement), "4");
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "4321");
  EXPECT_EQ(session_.Picked(PickField::kStage), 5);
  // Written again: the typing goes into the game's save, beside its own.
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kWriteQuestion});
  const Bytes now = ReadFileBytes("party001.dat");
  EXPECT_EQ(now[SlotAt(2) + kAtLevel], 66);
  EXPECT_EQ(now[SlotAt(2) + kAtMovement], 4);
  EXPECT_EQ(MoneyIn(now), 4321);
  EXPECT_STREQ(session_.Text(NumberField::kSearch), "7");

  // The game puts one member only: the typing for member 2 has no slot.
  session_.SetText(NumberField::kJump, "3");
  const Bytes one = PartyBytes(2048, 9).Stage(5).Member(0, 1, 2, 3, 12, 6, 5).bytes;
  GameSavesLater("party001.dat", one, 20);
  boxes_.answers = {true, true};
  session_.WriteExtended();
  session_.WriteExtended();
  EXPECT_EQ(boxes_.Take(), (std::vector<MessageId>{MessageId::kChangedSinceShown,
                                                   MessageId::kMemberChangedSinceShown}));
  EXPECT_EQ(ReadFileBytes("party001.dat"), one);
  EXPECT_EQ(session_.rosterRows(), 1);
  EXPECT_EQ(session_.currentMember(), 2);
  EXPECT_STREQ(session_.Text(NumberField::kJump), "3");
  EXPECT_STREQ(session_.Text(NumberField::kSearch), "7");
  EXPECT_TRUE(session_.HasUnwrittenChanges());
  // Choosing a member is the player's own end of that typing.
  session_.ChooseMember(0);
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kWriteQuestion});

  // The basic write checks the same.
  session_.Toggle();
  Bytes again = ReadFileBytes("party001.dat");
  again[1000] ^= 0xFF;  // a byte no field holds
  GameSavesLater("party001.dat", again, 30);
  session_.SetText(NumberField::kMoney, "10000");
  session_.WriteBasic();
  EXPECT_EQ(ReadFileBytes("party001.dat"), again);
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChangedSinceShown});
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "10000");
  session_.WriteBasic();
  EXPECT_EQ(MoneyIn(ReadFileBytes("party001.dat")), 10000);
  EXPECT_TRUE(boxes_.Take().empty());
}

// A write or an undo shows the file in the panel it wrote; typing in the
// other panel stays.
TEST_F(SessionTest, AWriteOrAnUndoKeepsTheOtherPanelsTyping) {
  session_.Toggle();
  session_.ChooseSave(0);
  session_.ChooseMember(1);
  session_.SetText(NumberField::kMovement, "7");
  session_.Toggle();
  session_.SetText(NumberField::kMoney, "2500");
  session_.WriteBasic();
  EXPECT_EQ(MoneyIn(ReadFileBytes("party001.dat")), 2500);
  EXPECT_STREQ(session_.Text(NumberField::kMovement), "7");
  EXPECT_EQ(ReadFileBytes("party001.dat")[SlotAt(1) + kAtMovement], 3);

  session_.SetText(NumberField::kSearch, "9");
  session_.Toggle();
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(ReadFileBytes("party001.dat")[SlotAt(1) + kAtMovement], 7);
  EXPECT_STREQ(session_.Text(NumberField::kSearch), "9");
  EXPECT_EQ(ReadFileBytes("party001.dat")[kAtSearch], 4);

  session_.SetText(NumberField::kJump, "1");
  boxes_.answers = {true};
  session_.Undo();  // the member write
  EXPECT_EQ(ReadFileBytes("party001.dat")[SlotAt(1) + kAtMovement], 3);
  EXPECT_STREQ(session_.Text(NumberField::kMovement), "3");
  EXPECT_STREQ(session_.Text(NumberField::kJump), "2");
  EXPECT_STREQ(session_.Text(NumberField::kSearch), "9");

  session_.SetText(NumberField::kMovement, "5");
  boxes_.answers = {true};
  session_.Undo();  // the basic write
  EXPECT_EQ(MoneyIn(ReadFileBytes("party001.dat")), 500);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "500");
  EXPECT_STREQ(session_.Text(NumberField::kSearch), "4");
  EXPECT_STREQ(session_.Text(NumberField::kMovement), "5");

  // Held while it is taken back: the undo keeps the save and the typing.
  session_.Toggle();
  session_.SetText(NumberField::kMoney, "2600");
  session_.WriteBasic();
  session_.SetText(NumberField::kSearch, "8");
  boxes_.Take();
  FileHolder game;
  ASSERT_TRUE(game.Hold("party001.dat"));
  boxes_.answers = {true};
  session_.Undo();
  game.Release();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kCannotUndoInUse});
  EXPECT_EQ(session_.currentSave(), 0);
  EXPECT_STREQ(session_.Text(NumberField::kSearch), "8");
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "2600");
  // Marked read-only meanwhile: the same.
  file_.FailOpens(OpenStatus::kReadOnly, true);
  session_.Undo();
  file_.FailOpens(OpenStatus::kOk);
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kCannotUndoReadOnly});
  EXPECT_EQ(session_.currentSave(), 0);
  EXPECT_STREQ(session_.Text(NumberField::kSearch), "8");
}

TEST_F(SessionTest, AnUndoLeavesTheFileAsItWasBeforeTheWrite) {
  const Bytes original = ReadFileBytes("party001.dat");
  session_.ChooseSave(0);
  session_.SetText(NumberField::kMoney, "7");
  session_.WriteBasic();
  boxes_.answers = {true};
  session_.Undo();
  EXPECT_EQ(ReadFileBytes("party001.dat"), original);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "500");
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kUndoBasicQuestion});
}

// The member and its stage go in one open; an I/O error at any of its
// fields leaves each byte old or new, and the message tells from what the
// file then holds: nothing in (cannot write, nothing to take back) or some
// of it (written in part, and the undo takes back every byte that moved).
TEST_F(SessionTest, AMemberWriteThatStopsPartWaySaysSoAndItsUndoTakesBackWhatWentIn) {
  // Name fields as a write leaves them: only the fields typed and picked differ.
  const Bytes original = ThreeMembers(1).Name(0).Name(1).Name(2).bytes;
  Bytes whole = original;
  whole[SlotAt(1) + kAtLevel] = 50;
  whole[kAtStage] = 20;
  bool stageFailed = false;
  bool nothingIn = false;
  bool fired = true;
  for (int n = 1; fired; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    WriteFileBytes("party001.dat", original);
    const auto session = NewSession();
    session->Toggle();
    session->ChooseSave(0);
    session->ChooseMember(1);
    session->SetText(NumberField::kMemberLevel, "50");
    session->Pick(PickField::kStage, 20);
    boxes_.Take();
    boxes_.answers = {true};
    file_.ClearLog();
    file_.FailWrite(n, 0);
    session->WriteExtended();
    fired = file_.faultAt() >= 0;
    file_.Disarm();
    const Bytes after = ReadFileBytes("party001.dat");
    ASSERT_EQ(after.size(), original.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      ASSERT_TRUE(after[i] == original[i] || after[i] == whole[i]) << "byte " << i;
    }
    if (!fired) {
      EXPECT_EQ(after, whole);
      EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kWriteQuestion});
      continue;
    }
    if (after == original) {
      nothingIn = true;
      EXPECT_EQ(boxes_.Take(),
                (std::vector<MessageId>{MessageId::kWriteQuestion, MessageId::kCannotWrite}));
      EXPECT_FALSE(session->canUndo());
      continue;
    }
    stageFailed = stageFailed || (after[SlotAt(1) + kAtLevel] == 50 && after[kAtStage] == 3);
    EXPECT_EQ(boxes_.Take(),
              (std::vector<MessageId>{MessageId::kWriteQuestion, MessageId::kWrittenInPart}));
    // The panels show the file as it is.
    EXPECT_EQ(session->currentMember(), 1);
    EXPECT_EQ(session->Text(NumberField::kMemberLevel), std::string("50"));
    ASSERT_TRUE(session->canUndo());
    boxes_.answers = {true};
    session->Undo();
    EXPECT_EQ(ReadFileBytes("party001.dat"), original);
    const std::vector<MessageId> asked = boxes_.Take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0] == MessageId::kUndoMemberQuestion ||
                asked[0] == MessageId::kUndoMemberStageQuestion);
    EXPECT_FALSE(session->canUndo());
  }
  EXPECT_TRUE(nothingIn) << "no write failed before a byte moved";
  EXPECT_TRUE(stageFailed) << "no write failed at the stage, after the member went in";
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

  // The disk goes away at the undo's third field.
  file_.FailWrite(3, 0);
  boxes_.Take();
  boxes_.answers = {true};
  session_.Undo();
  file_.Disarm();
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

// Half taken back, each byte of the write's fields may be old or new, and
// nothing else: a value the game put there since stops the undo.
TEST_F(SessionTest, AnUndoThatStoppedPartWayStopsAtAValueTheGamePutInItsFields) {
  const Bytes original = ReadFileBytes("party001.dat");
  session_.Toggle();
  session_.ChooseSave(0);
  session_.ChooseMember(1);
  session_.SetText(NumberField::kMemberLevel, "50");
  session_.SetText(NumberField::kJump, "8");
  session_.Pick(PickField::kStage, 20);
  boxes_.answers = {true};
  session_.WriteExtended();
  const Bytes written = ReadFileBytes("party001.dat");
  file_.FailWrite(2, 0);
  boxes_.answers = {true};
  session_.Undo();
  file_.Disarm();
  Bytes half = ReadFileBytes("party001.dat");
  ASSERT_NE(half, written);
  ASSERT_NE(half, original);
  half[SlotAt(1) + kAtLevel] = 77;  // neither 20 nor 50
  GameSaves("party001.dat", half);
  boxes_.Take();
  boxes_.answers = {true};
  session_.Undo();
  EXPECT_EQ(ReadFileBytes("party001.dat"), half);
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChangedSinceWritten});
  EXPECT_FALSE(session_.canUndo());
}

// Only a file known to be gone takes its write with it; an open that fails
// for any other reason (a network share, a disk not ready) keeps the write,
// to be taken back once the cause is mended.
TEST_F(SessionTest, AnUndoWhoseOpenFailsKeepsItsWriteUnlessTheFileIsMissing) {
  const Bytes original = ThreeMembers(1).bytes;
  const struct {
    const char* what;
    bool fileGoes;
    OpenStatus status;  // of every open, when the file stays
    MessageId told;
  } cases[] = {
      {"an open that fails", false, OpenStatus::kFailed, MessageId::kCannotUndo},
      {"the file deleted", true, OpenStatus::kOk, MessageId::kUndoFileMissing},
      {"an open that finds no file", false, OpenStatus::kMissing, MessageId::kUndoFileMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("party001.dat", original);
    const auto session = NewSession();
    session->ChooseSave(0);
    session->SetText(NumberField::kMoney, "2500");
    session->WriteBasic();
    ASSERT_EQ(MoneyIn(ReadFileBytes("party001.dat")), 2500);
    boxes_.Take();
    if (c.fileGoes) std::filesystem::remove("party001.dat");
    file_.FailOpens(c.status);
    boxes_.answers = {true};
    session->Undo();
    file_.FailOpens(OpenStatus::kOk);
    EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{c.told});
    const bool kept = c.told == MessageId::kCannotUndo;
    ASSERT_EQ(session->canUndo(), kept);
    if (!kept) continue;
    boxes_.answers = {true};
    session->Undo();
    EXPECT_EQ(ReadFileBytes("party001.dat"), original);
    EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kUndoBasicQuestion});
    EXPECT_FALSE(session->canUndo());
  }
}

// When the box comes up, the window already keeps the rule: a failed read
// has dropped its targets and emptied their panels.
TEST_F(SessionTest, AMessageAboutAFailedReadComesOverPanelsAlreadyEmptied) {
  const Shown empty = [] {
    Shown shown;
    shown.texts.assign(kNumberFieldCount, "");
    shown.picks.assign(kPickFieldCount, -1);
    return shown;
  }();
  FileHolder game;
  session_.Toggle();

  // Another save that cannot be read.
  session_.ChooseSave(0);
  ASSERT_TRUE(game.Hold("party002.dat"));
  boxes_.shownAtTell.clear();
  session_.ChooseSave(1);
  game.Release();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kCannotReadInUse});
  ASSERT_EQ(boxes_.shownAtTell.size(), 1u);
  EXPECT_EQ(boxes_.shownAtTell[0].save, -1);
  EXPECT_EQ(boxes_.shownAtTell[0].member, -1);
  EXPECT_EQ(boxes_.shownAtTell[0].rosterRows, 0);
  EXPECT_EQ(boxes_.shownAtTell[0].texts, empty.texts);
  EXPECT_EQ(boxes_.shownAtTell[0].picks, empty.picks);

  // A member that cannot be read: its panel is empty, the save stays.
  session_.ChooseSave(0);
  ASSERT_TRUE(game.Hold("party001.dat"));
  boxes_.shownAtTell.clear();
  session_.ChooseMember(1);
  game.Release();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kCannotReadInUse});
  ASSERT_EQ(boxes_.shownAtTell.size(), 1u);
  const Shown& atTell = boxes_.shownAtTell[0];
  EXPECT_EQ(atTell.save, 0);
  EXPECT_EQ(atTell.member, -1);
  for (int f = static_cast<int>(NumberField::kMemberLevel); f < kNumberFieldCount; ++f) {
    EXPECT_EQ(atTell.texts[f], "") << "number " << f;
  }
  for (int f = 0; f < static_cast<int>(PickField::kStage); ++f) {
    EXPECT_EQ(atTell.picks[f], -1) << "combo " << f;
  }

  // The read after a write: the game takes the file once the write is in.
  // The write went in; the panel shows it, and the file is read once quiet.
  session_.Toggle();
  session_.ChooseSave(0);
  session_.SetText(NumberField::kMoney, "800");
  file_.AfterWritingOpen([&] { game.Hold("party001.dat"); });
  session_.WriteBasic();
  file_.Disarm();
  game.Release();
  EXPECT_EQ(MoneyIn(ReadFileBytes("party001.dat")), 800);
  EXPECT_TRUE(boxes_.Take().empty());
  EXPECT_EQ(session_.currentSave(), 0);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "800");
  EXPECT_FALSE(session_.HasUnwrittenChanges());
  EXPECT_TRUE(session_.readWanted());
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kDone);
  EXPECT_FALSE(session_.readWanted());

  // A write to a file gone since: the write's own message waits for the
  // read after it, which drops the targets.
  session_.ChooseSave(0);
  std::filesystem::remove("party001.dat");
  boxes_.shownAtTell.clear();
  session_.WriteBasic();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kCannotWrite});
  ASSERT_EQ(boxes_.shownAtTell.size(), 1u);
  EXPECT_EQ(boxes_.shownAtTell[0].save, -1);
  EXPECT_EQ(boxes_.shownAtTell[0].texts, empty.texts);
}

// A panel shows numbers only while it has a target: not the ones read
// last, not the ones typed before a write, not a stepped one.
TEST_F(SessionTest, APanelWithoutATargetShowsNoNumbers) {
  const Bytes original = ReadFileBytes("party001.dat");
  FileHolder game;
  const auto expectNoNumbers = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(session_.currentSave(), -1);
    for (int f = 0; f < kNumberFieldCount; ++f) {
      EXPECT_STREQ(session_.Text(static_cast<NumberField>(f)), "") << "number " << f;
    }
  };

  session_.ChooseSave(0);
  ASSERT_TRUE(game.Hold("party002.dat"));
  session_.ChooseSave(1);
  game.Release();
  expectNoNumbers("after a failed read");
  session_.Step(NumberField::kMoney, 1);
  session_.Step(NumberField::kJump, 1);
  expectNoNumbers("after the arrows");

  session_.WriteBasic();
  EXPECT_EQ(ReadFileBytes("party001.dat"), original);
}

// The first member's character is the party's leader: its combo is greyed
// whenever member 0 is current, however it became so.
TEST_F(SessionTest, TheCharacterComboFollowsTheCurrentMember) {
  enum Event { kSave, kMember, kToggle };
  const struct {
    Event event;
    int row;
    bool enabled;
  } steps[] = {
      {kToggle, 0, true},  {kSave, 0, false}, {kMember, 1, true},  {kMember, 0, false},
      {kMember, 2, true},  {kSave, 1, false}, {kMember, 2, true},  {kSave, 0, false},
      {kToggle, 0, false}, {kSave, 1, false}, {kToggle, 0, false},
  };
  int i = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    if (step.event == kSave) session_.ChooseSave(step.row);
    if (step.event == kMember) session_.ChooseMember(step.row);
    if (step.event == kToggle) session_.Toggle();
    EXPECT_EQ(session_.characterEnabled(), step.enabled);
  }
  EXPECT_TRUE(boxes_.Take().empty());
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
      {0, NumberField::kMoney, "1,500", 1, "1600"},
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
  // As a file marked read-only: choosing it opens it for writing.
  file_.FailOpens(OpenStatus::kFailed, /*writeModesOnly=*/true);
  session_.ChooseSave(1);
  file_.FailOpens(OpenStatus::kOk);
  EXPECT_EQ(session_.currentSave(), -1);
  EXPECT_EQ(session_.currentMember(), -1);
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kCannotRead});
  // A row outside the list chooses nothing and says nothing.
  session_.ChooseSave(-1);
  session_.ChooseSave(2);
  EXPECT_EQ(session_.currentSave(), -1);
  EXPECT_TRUE(boxes_.Take().empty());
}

// Sums as players paste them: digit group marks between digits, a leading
// yen sign; anything else still ends the number. The file's bytes tell.
TEST_F(SessionTest, TypedMoneyIsWrittenAsThePlayerReadsIt) {
  const struct {
    const char* typed;
    int stored;
  } cases[] = {
      {"1,500", 1500},
      {"\x82\x50\x81\x43\x82\x54\x82\x4F\x82\x4F", 1500},  // "１，５００"
      {"\x5C"
       "1500",
       1500},  // the yen sign of a Japanese system
      {"\x81\x8F"
       "1,500",
       1500},                    // "￥1,500"
      {" 2,000\x89\x7E", 2000},  // "2,000円"
      {"1,2,3", 123},
      {"1,", 1},
      {"1,,500", 1},
      {"1.500", 1},
      {"1, 500", 1},
      {"12,345", 10000},                           // then limited
      {"\x82\x50\x82\x51\x82\x52\x82\x53", 1234},  // "１２３４"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    session_.ChooseSave(0);
    session_.SetText(NumberField::kMoney, "0");
    session_.WriteBasic();
    session_.SetText(NumberField::kMoney, c.typed);
    session_.WriteBasic();
    EXPECT_EQ(MoneyIn(ReadFileBytes("party001.dat")), c.stored);
    EXPECT_EQ(session_.Text(NumberField::kMoney), std::to_string(c.stored));
  }
  EXPECT_TRUE(boxes_.Take().empty());
}

}  // namespace

// --- the game saves while the editor is open -------------------------------------

// The opens a session makes, by name, and whether they let the game write.
class OpenLog final : public ForwardingFile {
 public:
  using ForwardingFile::ForwardingFile;
  OpenStatus Open(const char* name, OpenMode mode) override {
    opens.push_back(std::string(name) + " exclusive");
    return ForwardingFile::Open(name, mode);
  }
  OpenStatus OpenShared(const char* name) override {
    opens.push_back(std::string(name) + " shared");
    return ForwardingFile::OpenShared(name);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(opens);
    return taken;
  }
  std::vector<std::string> opens;
};

std::vector<std::string> ListedNames(const EditorSession& session) {
  std::vector<std::string> names;
  for (int i = 0; i < session.catalogue().count; ++i) {
    names.push_back(session.catalogue().fileNames[i]);
  }
  return names;
}

TEST_F(SessionTest, TheFolderShownFollowsTheGamesSaves) {
  OpenLog log(cfile_);
  EditorSession session(log, lister_, boxes_);
  boxes_.session = &session;
  session.Start();
  session.ChooseSave(1);  // party002.dat
  session.Toggle();
  session.ChooseMember(1);
  log.Take();

  // Nothing changed: only the current save is looked at, and shared.
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  EXPECT_EQ(log.Take(), std::vector<std::string>{"party002.dat shared"});
  const unsigned rows = session.saveListVersion();

  // The game saves over the current save, makes a save before it and
  // deletes the other.
  GameSavesLater("party002.dat",
                 ThreeMembers(2).Money(1234).Search(9).Stage(7).Member(1, 3, 6, 6, 41, 4, 3).bytes,
                 10);
  GameSavesLater("party000.dat", ThreeMembers(3).Stage(12).bytes, 10);
  std::remove("party001.dat");
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  EXPECT_TRUE(boxes_.Take().empty());
  for (const std::string& open : log.Take()) EXPECT_NE(open.find(" shared"), std::string::npos);

  EXPECT_EQ(ListedNames(session), (std::vector<std::string>{"party000.dat", "party002.dat"}));
  EXPECT_NE(session.saveListVersion(), rows);
  EXPECT_EQ(session.catalogue().stageNames[0], Sjis(expected_names::kStageTexts[12]));
  EXPECT_EQ(session.catalogue().stageNames[1], Sjis(expected_names::kStageTexts[7]));
  // The same save and member, with what the file holds now.
  EXPECT_EQ(session.currentSave(), 1);
  EXPECT_EQ(session.currentMember(), 1);
  EXPECT_STREQ(session.Text(NumberField::kMoney), "1234");
  EXPECT_STREQ(session.Text(NumberField::kSearch), "9");
  EXPECT_STREQ(session.Text(NumberField::kMemberLevel), "41");
  EXPECT_STREQ(session.Text(NumberField::kMovement), "4");
  EXPECT_EQ(session.Picked(PickField::kStage), 7);
  EXPECT_FALSE(session.HasUnwrittenChanges());

  // Unchanged since: the other file is not opened again.
  log.Take();
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  EXPECT_EQ(log.Take(), std::vector<std::string>{"party002.dat shared"});

  // A write then goes through: it is checked against what is shown now.
  session.SetText(NumberField::kMemberLevel, "50");
  boxes_.answers = {true};
  session.WriteExtended();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kWriteQuestion});
  EXPECT_EQ(ReadFileBytes("party002.dat")[kAtMoney], 1234 % 256);
}

// Only the save the player reads or writes is opened alone: every other
// file is read shared, so that the game can save it meanwhile.
TEST_F(SessionTest, EveryOtherSaveIsReadShared) {
  OpenLog log(cfile_);
  EditorSession session(log, lister_, boxes_);
  boxes_.session = &session;
  const auto expectAloneOnly = [&](const char* event, const std::string& alone) {
    SCOPED_TRACE(event);
    for (const std::string& open : log.Take()) {
      if (open.find(" exclusive") != std::string::npos) {
        EXPECT_EQ(open, alone + " exclusive");
      }
    }
  };
  session.Start();
  expectAloneOnly("the start", "(none)");
  session.ChooseSave(1);
  expectAloneOnly("choosing a save", "party002.dat");
  session.Toggle();
  session.SetText(NumberField::kJump, "4");
  boxes_.answers = {true};
  session.WriteExtended();
  expectAloneOnly("a member write", "party002.dat");
  boxes_.answers = {false};
  session.SetText(NumberField::kJump, "5");
  session.WriteExtended();
  expectAloneOnly("No to a member write", "party002.dat");
  session.Pick(PickField::kCharacter, 2);
  session.WriteExtended();
  expectAloneOnly("a character refused", "party002.dat");
  boxes_.answers = {true};
  session.Undo();
  expectAloneOnly("an undo", "party002.dat");
  GameSavesLater("party001.dat", ThreeMembers(1).Stage(9).bytes, 10);
  session.FolderChanged();
  expectAloneOnly("the folder's change", "(none)");
}

TEST_F(SessionTest, WhatThePlayerTypedOutlivesTheGamesSave) {
  session_.ChooseSave(0);
  session_.Toggle();
  session_.ChooseMember(2);
  session_.SetText(NumberField::kMemberLevel, "99");
  const Shown typed = ShownBy(session_);
  ASSERT_TRUE(session_.HasUnwrittenChanges());

  const Bytes saved = ThreeMembers(1).Money(4321).Member(2, 6, 0, 1, 31, 9, 8).bytes;
  GameSavesLater("party001.dat", saved, 10);
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kDone);
  // Every field as it was, untouched ones too: the panels and the fields
  // stay one state.
  EXPECT_EQ(ShownBy(session_), typed);
  EXPECT_TRUE(boxes_.Take().empty());

  // The write is refused; the typing stays, the rest shows the file.
  boxes_.answers = {true};
  session_.WriteExtended();
  EXPECT_EQ(boxes_.Take(), std::vector<MessageId>{MessageId::kChangedSinceShown});
  EXPECT_EQ(ReadFileBytes("party001.dat"), saved);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "4321");
  EXPECT_STREQ(session_.Text(NumberField::kMemberLevel), "99");
  EXPECT_TRUE(session_.HasUnwrittenChanges());
}

TEST_F(SessionTest, AFieldCountsAsChangedByItsNumberOrRow) {
  session_.ChooseSave(0);
  struct Case {
    NumberField field;
    const char* text;
    bool changed;
  };
  // Money 500 and search 4 as read.
  const Case cases[] = {
      {NumberField::kMoney, "500", false},  {NumberField::kMoney, "0500", false},
      {NumberField::kMoney, "1,500", true}, {NumberField::kMoney, "", true},
      {NumberField::kSearch, "4", false},   {NumberField::kSearch, "x", true},
  };
  for (const Case& c : cases) {
    session_.ChooseSave(0);
    session_.SetText(c.field, c.text);
    EXPECT_EQ(session_.HasUnwrittenChanges(), c.changed) << c.text;
  }
  session_.ChooseSave(0);
  session_.Pick(PickField::kStage, 4);
  EXPECT_TRUE(session_.HasUnwrittenChanges());
  session_.Pick(PickField::kStage, 3);
  EXPECT_FALSE(session_.HasUnwrittenChanges());

  session_.Toggle();
  session_.ChooseMember(1);
  session_.Pick(SkillPick(3), 10);
  EXPECT_TRUE(session_.HasUnwrittenChanges());
  // Another member read anew: its panel shows the file.
  session_.ChooseMember(2);
  EXPECT_FALSE(session_.HasUnwrittenChanges());
  // A step of a spin arrow is the player's change too.
  session_.Step(NumberField::kJump, -1);
  EXPECT_TRUE(session_.HasUnwrittenChanges());
}

TEST_F(SessionTest, ASaveGoneEndsItsTargetEvenWithTyping) {
  session_.ChooseSave(0);
  session_.Toggle();
  session_.ChooseMember(1);
  session_.SetText(NumberField::kMovement, "7");
  std::remove("party001.dat");
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kDone);
  EXPECT_TRUE(boxes_.Take().empty());
  EXPECT_EQ(ListedNames(session_), std::vector<std::string>{"party002.dat"});
  EXPECT_EQ(session_.currentSave(), -1);
  EXPECT_EQ(session_.currentMember(), -1);
  for (int f = 0; f < kNumberFieldCount; ++f) {
    EXPECT_STREQ(session_.Text(static_cast<NumberField>(f)), "");
  }
  EXPECT_FALSE(session_.HasUnwrittenChanges());
}

TEST_F(SessionTest, ASaveTheGameHoldsIsReadOnceItIsLetGo) {
  session_.ChooseSave(0);
  const Shown before = ShownBy(session_);
  FileHolder game;
  GameSavesLater("party001.dat", ThreeMembers(1).Money(2600).bytes, 10);
  ASSERT_TRUE(game.Hold("party001.dat"));
  // Held: try again later, nothing shown changes and nothing is said.
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kRetry);
  EXPECT_EQ(ShownBy(session_), before);
  EXPECT_TRUE(boxes_.Take().empty());
  game.Release();
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kDone);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "2600");

  // Held all the while: the player's next read reads the file whole.
  GameSavesLater("party001.dat", ThreeMembers(1).Money(2700).bytes, 20);
  ASSERT_TRUE(game.Hold("party001.dat"));
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kRetry);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "2600");
  game.Release();
  session_.Toggle();
  session_.ChooseMember(0);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "2700");
  EXPECT_TRUE(boxes_.Take().empty());

  // Typing in the member panel, which choosing a member throws away, does
  // not keep the save from being read whole.
  session_.SetText(NumberField::kMovement, "x");
  ASSERT_TRUE(session_.HasUnwrittenChanges());
  GameSavesLater("party001.dat", ThreeMembers(1).Money(2800).bytes, 30);
  ASSERT_TRUE(game.Hold("party001.dat"));
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kRetry);
  game.Release();
  session_.ChooseMember(1);
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "2800");
  EXPECT_TRUE(boxes_.Take().empty());
}

// A save the game holds that is not the current one sets no retry: its row
// keeps the stage read before, and it is read at the folder's next change.
TEST_F(SessionTest, AnotherSaveTheGameHoldsKeepsItsRowAndSetsNoRetry) {
  session_.ChooseSave(0);
  FileHolder game;
  GameSavesLater("party002.dat", ThreeMembers(2).Stage(14).bytes, 10);
  ASSERT_TRUE(game.Hold("party002.dat"));
  const std::string before = session_.catalogue().stageNames[1];
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kDone);
  EXPECT_EQ(session_.catalogue().stageNames[1], before);
  game.Release();
  EXPECT_EQ(session_.FolderChanged(), FollowOutcome::kDone);
  EXPECT_EQ(session_.catalogue().stageNames[1], Sjis(expected_names::kStageTexts[14]));
  EXPECT_TRUE(boxes_.Take().empty());
}

TEST_F(SessionTest, ClosingAsksOnlyWhenTypingWouldBeLost) {
  EXPECT_TRUE(session_.Close());
  session_.ChooseSave(0);
  EXPECT_TRUE(session_.Close());
  EXPECT_EQ(boxes_.asked, 0);

  session_.SetText(NumberField::kMoney, "900");
  const Bytes before = ReadFileBytes("party001.dat");
  boxes_.answers = {false, true};
  EXPECT_FALSE(session_.Close());
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "900");
  EXPECT_TRUE(session_.Close());
  EXPECT_EQ(boxes_.Take(),
            (std::vector<MessageId>{MessageId::kCloseQuestion, MessageId::kCloseQuestion}));
  EXPECT_EQ(ReadFileBytes("party001.dat"), before);
}

// When the last typing goes, by any event, the panels show the file as it
// is now: read by the event when it opens the file anyway, else noted for
// the next quiet moment. A keystroke opens nothing.
TEST_F(SessionTest, ThePanelsFollowTheSaveOnceTheLastTypingHasGone) {
  OpenLog log(cfile_);
  EditorSession session(log, lister_, boxes_);
  boxes_.session = &session;
  session.Start();
  session.ChooseSave(0);
  session.Toggle();
  session.ChooseMember(1);
  session.SetText(NumberField::kMovement, "8");
  GameSavesLater("party001.dat", ThreeMembers(1).Money(4321).bytes, 10);
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  EXPECT_STREQ(session.Text(NumberField::kMoney), "500");
  EXPECT_FALSE(session.readWanted());

  // Typed back to what was read: nothing is opened until the schedule asks.
  log.Take();
  session.SetText(NumberField::kMovement, "3");
  EXPECT_TRUE(log.Take().empty());
  EXPECT_TRUE(session.readWanted());
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  EXPECT_STREQ(session.Text(NumberField::kMoney), "4321");
  EXPECT_FALSE(session.readWanted());

  // Another member chosen: that event reads the whole save.
  session.SetText(NumberField::kJump, "9");
  GameSavesLater("party001.dat", ThreeMembers(1).Money(4400).bytes, 20);
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  session.ChooseMember(2);
  EXPECT_STREQ(session.Text(NumberField::kMoney), "4400");
  EXPECT_FALSE(session.readWanted());

  // A stage typed stays over a member chosen, and holds the panels.
  session.Pick(PickField::kStage, 11);
  GameSavesLater("party001.dat", ThreeMembers(1).Money(4500).bytes, 30);
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  session.ChooseMember(0);
  EXPECT_EQ(session.Picked(PickField::kStage), 11);
  EXPECT_STREQ(session.Text(NumberField::kMoney), "4400");
  EXPECT_TRUE(boxes_.Take().empty());
}

// The system's end of the session (logoff, shutdown) asks as closing does,
// never over a box already up, and never when it cannot be refused.
TEST_F(SessionTest, TheSystemsEndAsksOnlyWhenTypingWouldBeLost) {
  EXPECT_TRUE(session_.QueryEnd(false));
  session_.ChooseSave(0);
  session_.SetText(NumberField::kMoney, "900");
  const Bytes before = ReadFileBytes("party001.dat");
  boxes_.answers = {false, true};
  EXPECT_FALSE(session_.QueryEnd(false));
  EXPECT_STREQ(session_.Text(NumberField::kMoney), "900");
  EXPECT_TRUE(session_.QueryEnd(false));
  EXPECT_EQ(boxes_.Take(),
            (std::vector<MessageId>{MessageId::kCloseQuestion, MessageId::kCloseQuestion}));
  EXPECT_TRUE(session_.QueryEnd(true));
  EXPECT_EQ(boxes_.asked, 2);
  EXPECT_EQ(ReadFileBytes("party001.dat"), before);

  // Asked while a box of the session's is up: No without a second box, and
  // the folder is not read under it.
  class Inside final : public Prompter {
   public:
    void Tell(const Message&) override { Look(); }
    bool Ask(const Message&) override {
      Look();
      return false;
    }
    void Look() {
      ended.push_back(session->QueryEnd(false));
      follow.push_back(session->FolderChanged());
    }
    EditorSession* session = nullptr;
    std::vector<bool> ended;
    std::vector<FollowOutcome> follow;
  } inside;
  EditorSession session(file_, lister_, inside);
  inside.session = &session;
  session.Start();
  session.ChooseSave(0);
  session.SetText(NumberField::kMoney, "700");
  session.Toggle();
  session.Pick(PickField::kCharacter, 2);
  session.WriteExtended();  // refused: told
  session.ChooseMember(0);
  session.WriteExtended();  // asked
  EXPECT_EQ(inside.ended, (std::vector<bool>{false, false}));
  EXPECT_EQ(inside.follow,
            (std::vector<FollowOutcome>{FollowOutcome::kBusy, FollowOutcome::kBusy}));
  EXPECT_TRUE(session.QueryEnd(true));
  EXPECT_EQ(ReadFileBytes("party001.dat"), before);
}

// A listing that fails, at its start or part-way (a share gone, a drive not
// ready), is no empty folder: nothing changes, and it is tried again.
TEST_F(SessionTest, AFailedListingChangesNothingAndIsTriedAgain) {
  class Failing final : public DirectoryLister {
   public:
    ListResult ForEachMatch(const char* pattern, Visitor& visitor) override {
      if (fails == 0) return PlatformDirectoryLister().ForEachMatch(pattern, visitor);
      --fails;
      struct First final : Visitor {
        explicit First(Visitor& inner) : inner(inner) {}
        bool Visit(const char* name, const EntryStamp& stamp) override {
          return visited++ < 1 && inner.Visit(name, stamp);
        }
        Visitor& inner;
        int visited = 0;
      } first(visitor);
      PlatformDirectoryLister().ForEachMatch(pattern, first);
      return ListResult::kFailed;
    }
    int fails = 0;
  } lister;
  lister.fails = 1;
  EditorSession session(file_, lister, boxes_);
  boxes_.session = &session;
  session.Start();
  EXPECT_TRUE(session.readWanted());
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  EXPECT_EQ(ListedNames(session), (std::vector<std::string>{"party001.dat", "party002.dat"}));
  EXPECT_FALSE(session.readWanted());

  session.ChooseSave(1);
  session.SetText(NumberField::kMoney, "3000");
  const Shown typed = ShownBy(session);
  lister.fails = 2;
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kRetry);
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kRetry);
  EXPECT_EQ(ListedNames(session), (std::vector<std::string>{"party001.dat", "party002.dat"}));
  EXPECT_EQ(ShownBy(session), typed);
  EXPECT_EQ(session.FolderChanged(), FollowOutcome::kDone);
  EXPECT_EQ(ShownBy(session), typed);
  EXPECT_TRUE(boxes_.Take().empty());
}
