#include "editor/session.h"

#include <cstdio>
#include <cstring>

#include "save/decimal.h"
#include "save/party_io.h"
#include "save/stage.h"

namespace {

constexpr ValueRange kRanges[kNumberFieldCount] = {kSearchRange, kMoneyRange,    kLevelRange,
                                                   kLevelRange,  kMovementRange, kJumpRange};

int Index(NumberField field) { return static_cast<int>(field); }

void CopyRow(VocabularyRow& row, const char* text) { CopyText(row, sizeof row, text); }

// A read, a write or an undo that failed tells why, when the player can do
// something about it; the three ids after each plain one are in that order.
MessageId Failure(MessageId plain, Outcome outcome) {
  int step = 0;
  switch (outcome) {
    case Outcome::kInUse:
      step = 1;
      break;
    case Outcome::kReadOnly:
      step = 2;
      break;
    case Outcome::kAccessDenied:
      step = 3;
      break;
    default:
      break;
  }
  return static_cast<MessageId>(static_cast<int>(plain) + step);
}

// Outcomes that are no failure of the file: success, a refusal already
// shown, the player's own No, and nothing selected to act on.
bool IsFileFailure(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
    case Outcome::kRefused:
    case Outcome::kDeclined:
    case Outcome::kNoSelection:
      return false;
    default:
      return true;
  }
}

}  // namespace

// The session's part in a member write: the refusal, the limited numbers
// put back into their edits, and the question.
class EditorSession::WriteBinding final : public MemberWriteDialog {
 public:
  explicit WriteBinding(EditorSession& session) : session_(session) {}

  void ShowRefusal(const char*) override {
    Message message;
    message.id = MessageId::kRefusedCharacter;
    CopyRow(message.name, kCharacterNames.Text(session_.Picked(PickField::kCharacter)));
    session_.prompter_.Tell(message);
  }
  void ShowLimited(std::int32_t level, std::int32_t movement, std::int32_t jump) override {
    session_.SetNumber(NumberField::kMemberLevel, level);
    session_.SetNumber(NumberField::kMovement, movement);
    session_.SetNumber(NumberField::kJump, jump);
  }
  bool Confirm(const char*) override {
    Message message;
    message.id = MessageId::kWriteQuestion;
    return session_.prompter_.Ask(message);
  }

 private:
  EditorSession& session_;
};

EditorSession::EditorSession(FileAccess& file, DirectoryLister& directory, Prompter& prompter)
    : file_(file), directory_(directory), prompter_(prompter), recorder_(file) {}

void EditorSession::Start() { Rebuild(); }

void EditorSession::Rebuild() {
  BuildCatalogue(file_, directory_, catalogue_);
  ++saveListVersion_;
}

const char* EditorSession::FileName(int index) const {
  return index >= 0 && index < catalogue_.count ? catalogue_.fileNames[index] : "";
}

// --- events -------------------------------------------------------------------

void EditorSession::ChooseSave(int row) {
  if (row < 0 || row >= catalogue_.count) return;
  Load(row, 0, true);
}

void EditorSession::ChooseMember(int row) {
  if (currentSave_ < 0) {
    Message message;
    message.id = MessageId::kChooseSave;
    prompter_.Tell(message);
    return;
  }
  if (row < 0 || row >= roster_.count) {
    if (currentMember_ < 0) {
      Message message;
      message.id = MessageId::kChooseMember;
      prompter_.Tell(message);
    }
    return;
  }
  // Until the member is read, the panel still shows the one before it. The
  // fingerprint stays that of the whole load: should the game have saved
  // since, the next write finds out.
  const Outcome outcome = ReadMember(file_, FileName(currentSave_), row, roster_);
  if (!Succeeded(outcome)) {
    Report(MessageId::kCannotRead, FileName(currentSave_), outcome);
    return DropMember();
  }
  currentMember_ = row;
  characterEnabled_ = row != 0;
  ++memberListVersion_;
  ShowMember(row);
}

void EditorSession::SetText(NumberField field, const char* text) {
  CopyText(texts_[Index(field)], kNumberTextSize, text != nullptr ? text : "");
}

void EditorSession::Pick(PickField field, int row) { picks_[static_cast<int>(field)] = row; }

void EditorSession::Step(NumberField field, int direction) {
  const ValueRange& range = kRanges[Index(field)];
  std::int32_t value = Held(field);
  ParseDecimal(Text(field), value);
  value = Limit(value, range.low, range.high);
  const std::int32_t step = field == NumberField::kMoney ? kMoneyStep : 1;
  value = Limit(direction > 0 ? value + step : value - step, range.low, range.high);
  SetNumber(field, value);
}

void EditorSession::Toggle() { extended_ = !extended_; }

void EditorSession::WriteBasic() {
  // The basic edits are disabled in the expanded view.
  if (extended_ || currentSave_ < 0) return;
  const char* name = FileName(currentSave_);
  recorder_.Begin(name, WriteKind::kBasic, 0, "", shown_);
  const BasicTexts texts{Text(NumberField::kSearch), Text(NumberField::kMoney),
                         Text(NumberField::kLevel)};
  const Outcome written = ::WriteBasicData(recorder_, name, texts, basic_);
  const bool reported = Report(MessageId::kCannotWrite, name, written);
  RememberWrite();
  // Everything shown is read back: the party level is member 0's level too.
  Reload(!reported);
}

void EditorSession::WriteExtended() {
  // The member panel lies outside the compact window.
  if (!extended_) return;
  if (currentSave_ < 0 || currentMember_ < 0) {
    Message message;
    message.id = currentSave_ < 0 ? MessageId::kChooseSave : MessageId::kChooseMember;
    prompter_.Tell(message);
    return;
  }
  const int pos = currentMember_;
  VocabularyRow name;
  CopyRow(name, FileName(currentSave_));

  MemberInput input;
  input.characterRow = Picked(PickField::kCharacter);
  input.classRow = Picked(PickField::kClass);
  input.attributeRow = Picked(PickField::kAttribute);
  input.levelText = Text(NumberField::kMemberLevel);
  input.movementText = Text(NumberField::kMovement);
  input.jumpText = Text(NumberField::kJump);
  for (int k = 0; k < kSkillCount; ++k) input.skillRows[k] = Picked(SkillPick(k));
  // The texts change when the limited numbers are shown: copies go to the write.
  char level[kNumberTextSize], movement[kNumberTextSize], jump[kNumberTextSize];
  CopyText(level, sizeof level, input.levelText);
  CopyText(movement, sizeof movement, input.movementText);
  CopyText(jump, sizeof jump, input.jumpText);
  input.levelText = level;
  input.movementText = movement;
  input.jumpText = jump;

  // The question covers everything shown, the stage included: a refused or
  // declined member write stores nothing at all.
  recorder_.Begin(name, WriteKind::kMember, pos, roster_.members[pos].name, shown_);
  WriteBinding binding(*this);
  const Outcome member = ::WriteMember(recorder_, name, pos, input, binding, roster_);
  bool reported = Report(MessageId::kCannotWrite, name, member);
  // Without a stage shown there is nothing to store; that is no failure.
  if (Succeeded(member)) {
    reported = Report(MessageId::kCannotWrite, name,
                      ::WriteStage(recorder_, catalogue_, currentSave_, Picked(PickField::kStage)));
  }
  RememberWrite();
  // After a refusal or a No too, the panels show the file as it is.
  Refresh(name, pos, !reported);
}

void EditorSession::Undo() {
  if (history_.Empty()) return;
  WriteRecord& record = history_.Newest();
  Message question;
  CopyRow(question.file, record.fileName);
  question.id = MessageId::kUndoQuestion;
  if (record.kind == WriteKind::kBasic) {
    const std::uint8_t* search = BytesBefore(record, kBasicDataOffsets[kBasicSearch]);
    const std::uint8_t* money = BytesBefore(record, kBasicDataOffsets[kBasicMoney]);
    const std::uint8_t* level = BytesBefore(record, kBasicDataOffsets[kBasicLevel]);
    if (search != nullptr && money != nullptr && level != nullptr) {
      question.id = MessageId::kUndoBasicQuestion;
      question.numbers[0] = search[0];
      question.numbers[1] = money[0] + 256 * money[1];
      question.numbers[2] = level[0];
    }
  } else {
    const int slot = record.slot >= 0 && record.slot < kMemberSlotCount ? record.slot : 0;
    const std::uint8_t* character = BytesBefore(record, kMemberSlotOffsets[slot]);
    const std::uint8_t* stage = BytesBefore(record, kStageOffset);
    question.id =
        stage != nullptr ? MessageId::kUndoMemberStageQuestion : MessageId::kUndoMemberQuestion;
    question.numbers[0] = slot + 1;
    CopyRow(question.name,
            character != nullptr ? kCharacterNames.Text(character[0]) : record.label);
    if (stage != nullptr) CopyRow(question.stage, kStageNames.Text(stage[0]));
  }
  if (!prompter_.Ask(question)) return;

  VocabularyRow name;
  CopyRow(name, record.fileName);
  const Outcome outcome = UndoWrite(file_, record);
  Message failure;
  CopyRow(failure.file, name);
  switch (outcome) {
    case Outcome::kDone:
      history_.DropNewest();
      break;
    case Outcome::kChanged:
      // What the game or another program wrote since stays; so do older
      // writes of this file, which lie beneath it.
      failure.id = MessageId::kChangedSinceWritten;
      prompter_.Tell(failure);
      history_.DropNewestFile();
      break;
    case Outcome::kOpenFailed:
      // Gone, or a folder now: nothing of it is left to take back.
      Report(MessageId::kCannotUndo, name, outcome);
      history_.DropNewest();
      break;
    default:
      // The player can mend the cause and try again; a half-done undo is
      // finished then.
      Report(MessageId::kCannotUndo, name, outcome);
  }

  // The current save and member stay as they were, if they still exist.
  if (currentSave_ < 0) return Rebuild();
  VocabularyRow current;
  CopyRow(current, FileName(currentSave_));
  Refresh(current, currentMember_, outcome == Outcome::kDone);
}

// --- loads --------------------------------------------------------------------

// Reads every panel of entry index, and member (none when below 0 or past
// the roster). A read that fails reports once, if report, and ends the
// reads: then no target is current.
bool EditorSession::Load(int index, int member, bool report) {
  const char* name = FileName(index);
  Fingerprint taken;
  // Taken first: whatever changes the file after it, the next write sees.
  Outcome outcome = ReadFingerprint(file_, name, taken);
  if (Succeeded(outcome)) outcome = ::ReadBasicData(file_, name, basic_);
  if (Succeeded(outcome)) ShowBasic();
  if (Succeeded(outcome)) {
    outcome = ::ReadRoster(file_, name, roster_);
    ++memberListVersion_;
  }
  if (Succeeded(outcome)) {
    outcome = ::ReadStage(file_, catalogue_, index);
    ++saveListVersion_;
  }
  if (Succeeded(outcome))
    picks_[static_cast<int>(PickField::kStage)] = StageRowForValue(catalogue_.currentStage);
  const bool hasMember = member >= 0 && member < roster_.count;
  if (Succeeded(outcome) && hasMember) outcome = ::ReadMember(file_, name, member, roster_);
  if (!Succeeded(outcome)) {
    if (report) Report(MessageId::kCannotRead, name, outcome);
    DropTargets();
    // Without a target the panels show the values read last, and no stage.
    ShowBasic();
    if (hasMember) {
      ShowMember(member);
    } else {
      ClearMember();
    }
    Pick(PickField::kStage, -1);
    return false;
  }
  shown_ = taken;
  currentSave_ = index;
  if (hasMember) {
    currentMember_ = member;
    ShowMember(member);
  } else {
    // A save without that member shows none: no slot's bytes pass for one.
    currentMember_ = -1;
    ClearMember();
  }
  return true;
}

// After a basic write: the current save read again, its member too.
void EditorSession::Reload(bool report) {
  if (currentSave_ < 0) return;
  Load(currentSave_, currentMember_, report);
}

// After an extended write or an undo: the folder listed again, and every
// panel read back for the save followed (by name: the rebuild may reorder
// the folder's files) and member.
void EditorSession::Refresh(const char* followed, int member, bool report) {
  VocabularyRow name;
  CopyRow(name, followed);
  Rebuild();
  // The old row numbers name nothing in the new rows.
  DropTargets();
  for (int i = 0; i < catalogue_.count; ++i) {
    if (std::strcmp(catalogue_.fileNames[i], name) == 0) {
      Load(i, member, report);
      return;
    }
  }
  if (report) Report(MessageId::kCannotRead, name, Outcome::kOpenFailed);
}

void EditorSession::DropTargets() {
  currentSave_ = -1;
  DropMember();
}

void EditorSession::DropMember() { currentMember_ = -1; }

// --- what the panels show ------------------------------------------------------

void EditorSession::SetNumber(NumberField field, std::int32_t value) {
  std::snprintf(texts_[Index(field)], kNumberTextSize, "%d", static_cast<int>(value));
}

void EditorSession::ShowBasic() {
  SetNumber(NumberField::kSearch, basic_.search);
  SetNumber(NumberField::kMoney, basic_.money);
  SetNumber(NumberField::kLevel, basic_.level);
}

void EditorSession::ShowMember(int slot) {
  const MemberRecord& m = roster_.members[slot];
  Pick(PickField::kCharacter, CharacterRowForValue(m.character));
  Pick(PickField::kClass, ClassRowForValue(m.classIndex));
  Pick(PickField::kAttribute, AttributeRowForValue(m.attribute));
  SetNumber(NumberField::kMemberLevel, m.level);
  SetNumber(NumberField::kMovement, m.movement);
  SetNumber(NumberField::kJump, m.jump);
  for (int k = 0; k < kSkillCount; ++k) Pick(SkillPick(k), SkillRowForValue(m.skills[k]));
}

void EditorSession::ClearMember() {
  for (int f = 0; f < kPickFieldCount; ++f) {
    if (f != static_cast<int>(PickField::kStage)) picks_[f] = -1;
  }
  SetText(NumberField::kMemberLevel, "");
  SetText(NumberField::kMovement, "");
  SetText(NumberField::kJump, "");
}

// The value a write stores for a field whose text holds no number.
std::int32_t EditorSession::Held(NumberField field) const {
  const int slot = currentMember_ >= 0 ? currentMember_ : 0;
  const MemberRecord& m = roster_.members[slot];
  switch (field) {
    case NumberField::kSearch:
      return basic_.search;
    case NumberField::kMoney:
      return basic_.money;
    case NumberField::kLevel:
      return basic_.level;
    case NumberField::kMemberLevel:
      return m.level;
    case NumberField::kMovement:
      return m.movement;
    case NumberField::kJump:
      return m.jump;
  }
  return 0;
}

void EditorSession::RememberWrite() {
  WriteRecord record;
  if (!recorder_.Finish(record)) return;
  history_.Push(record);
}

// The one way the player hears of an outcome: a file that changed since it
// was shown, or a failure of the file, gets its message; anything else none.
// Returns whether a message was shown.
bool EditorSession::Report(MessageId plain, const char* file, Outcome outcome) {
  Message message;
  CopyRow(message.file, file);
  if (plain == MessageId::kCannotWrite && recorder_.changed()) {
    message.id = MessageId::kChangedSinceShown;
  } else if (IsFileFailure(outcome)) {
    message.id = Failure(plain, outcome);
  } else {
    return false;
  }
  prompter_.Tell(message);
  return true;
}
