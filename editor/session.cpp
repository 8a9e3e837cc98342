#include "editor/session.h"

#include <cstdio>
#include <cstring>
#include <memory>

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

EditorSession::EditorSession(FileAccess& file, DirectoryLister& directory, Prompter& prompter)
    : file_(file), directory_(directory), prompter_(prompter), recorder_(file), shared_(file) {}

void EditorSession::Start() { Rebuild(); }

void EditorSession::Rebuild() {
  BuildCatalogue(shared_, directory_, catalogue_);
  ++saveListVersion_;
}

int EditorSession::IndexOf(const char* name) const {
  for (int i = 0; i < catalogue_.count; ++i) {
    if (std::strcmp(catalogue_.fileNames[i], name) == 0) return i;
  }
  return -1;
}

const char* EditorSession::FileName(int index) const {
  return index >= 0 && index < catalogue_.count ? catalogue_.fileNames[index] : "";
}

// --- events -------------------------------------------------------------------

void EditorSession::ChooseSave(int row) {
  if (row < 0 || row >= catalogue_.count) return;
  Load(row, 0);
  Flush();
}

void EditorSession::ChooseMember(int row) {
  if (currentSave_ < 0) {
    Message message;
    message.id = MessageId::kChooseSave;
    prompter_.Tell(message);
    return;
  }
  // After a read of the folder's changes failed, the file is read whole
  // again, unless that would throw away what the player typed.
  if (stale_ && row >= 0 && row < roster_.count && !BasicChanged()) {
    Load(currentSave_, row);
    return Flush();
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
    DropMember();
    Report(MessageId::kCannotRead, FileName(currentSave_), outcome);
    return Flush();
  }
  currentMember_ = row;
  ++memberListVersion_;
  ShowMember(row);
}

void EditorSession::SetText(NumberField field, const char* text) {
  CopyText(texts_[Index(field)], kNumberTextSize, text != nullptr ? text : "");
}

void EditorSession::Pick(PickField field, int row) { picks_[static_cast<int>(field)] = row; }

void EditorSession::Step(NumberField field, int direction) {
  // Without a target, only a number the player typed is stepped: a value
  // read before would show in a panel that has none.
  const bool basic = Index(field) < Index(NumberField::kMemberLevel);
  const bool targeted = basic ? currentSave_ >= 0 : currentMember_ >= 0;
  const ValueRange& range = kRanges[Index(field)];
  std::int32_t value = targeted ? Held(field) : 0;
  if (!ParseDecimal(Text(field), value) && !targeted) return;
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
  ReportWrite(name, written);
  RememberWrite(written);
  // Everything shown is read back: the party level is member 0's level too.
  Reload();
  Flush();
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
  // After a refusal, a No or a check that fails, the panels show the file as
  // it is.
  if (!WriteExtendedAllowed(name, pos)) {
    Refresh(name, pos);
    return Flush();
  }

  MemberInput input;
  input.characterRow = Picked(PickField::kCharacter);
  input.classRow = Picked(PickField::kClass);
  input.attributeRow = Picked(PickField::kAttribute);
  for (int k = 0; k < kSkillCount; ++k) input.skillRows[k] = Picked(SkillPick(k));
  input.stageRow = Picked(PickField::kStage);
  // The texts change when the limited numbers are shown: copies go to the write.
  char level[kNumberTextSize], movement[kNumberTextSize], jump[kNumberTextSize];
  CopyText(level, sizeof level, Text(NumberField::kMemberLevel));
  CopyText(movement, sizeof movement, Text(NumberField::kMovement));
  CopyText(jump, sizeof jump, Text(NumberField::kJump));
  input.levelText = level;
  input.movementText = movement;
  input.jumpText = jump;

  // The question shows the numbers as they will be written, and covers
  // everything shown, the stage included: a declined write stores nothing.
  const MemberRecord planned = PlannedMember(input, roster_.members[pos]);
  SetNumber(NumberField::kMemberLevel, planned.level);
  SetNumber(NumberField::kMovement, planned.movement);
  SetNumber(NumberField::kJump, planned.jump);
  Message question;
  question.id = MessageId::kWriteQuestion;
  if (!prompter_.Ask(question)) {
    Refresh(name, pos);
    return Flush();
  }

  recorder_.Begin(name, WriteKind::kMember, pos, roster_.members[pos].name, shown_);
  const Outcome written = ::WriteMember(recorder_, name, pos, input, roster_);
  ReportWrite(name, written);
  RememberWrite(written);
  Refresh(name, pos);
  Flush();
}

// The checks a member write passes before the player is asked: the
// character rule, then the file as it was shown.
bool EditorSession::WriteExtendedAllowed(const char* name, int pos) {
  const int character = Picked(PickField::kCharacter);
  if (kCharacterNames.HasRow(character) && !IsCharacterAllowed(character, pos)) {
    Message message;
    message.id = MessageId::kRefusedCharacter;
    CopyRow(message.name, kCharacterNames.Text(character));
    Hold(message);
    return false;
  }
  // Opened as the write opens it, so that a refusal comes before the question.
  Fingerprint now;
  const Outcome outcome = ReadFingerprint(file_, name, now, OpenMode::kReadWrite);
  // A file that was read whole and is now too short has changed since, as
  // the write's own check would find.
  if (!Succeeded(outcome) && outcome != Outcome::kTooShort) {
    Report(MessageId::kCannotWrite, name, outcome);
    return false;
  }
  if (outcome == Outcome::kTooShort || now != shown_) {
    Hold(MessageId::kChangedSinceShown, name);
    return false;
  }
  return true;
}

void EditorSession::Undo() {
  if (history_.Empty()) return;
  VocabularyRow name;
  CopyRow(name, history_.Newest().fileName);
  // Checked before the question: the player is asked only about an undo
  // that can go ahead. The undo checks again, since the file can change
  // while the question is up.
  Outcome outcome = CheckUndo(file_, history_.Newest());
  if (Succeeded(outcome)) {
    if (!prompter_.Ask(UndoQuestion(history_.Newest()))) return;
    outcome = UndoWrite(file_, history_.Newest());
  }
  if (Succeeded(outcome)) {
    history_.DropNewest();
  } else {
    UndoFailed(name, outcome);
  }

  // The current save and member stay as they were, if they still exist.
  if (currentSave_ < 0) {
    Rebuild();
  } else {
    VocabularyRow current;
    CopyRow(current, FileName(currentSave_));
    Refresh(current, currentMember_);
  }
  Flush();
}

Message EditorSession::UndoQuestion(const WriteRecord& record) const {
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
      question.numbers[1] = MoneyValue(money);
      question.numbers[2] = level[0];
    }
    return question;
  }
  const int slot = record.slot >= 0 && record.slot < kMemberSlotCount ? record.slot : 0;
  const std::uint8_t* character = BytesBefore(record, kMemberSlotOffsets[slot]);
  const std::uint8_t* stage = BytesBefore(record, kStageOffset);
  question.id =
      stage != nullptr ? MessageId::kUndoMemberStageQuestion : MessageId::kUndoMemberQuestion;
  question.numbers[0] = slot + 1;
  CopyRow(question.name, character != nullptr ? kCharacterNames.Text(character[0]) : record.label);
  if (stage != nullptr) CopyRow(question.stage, kStageNames.Text(stage[0]));
  return question;
}

// An undo that cannot go ahead: the record is forgotten only when nothing of
// it can ever be taken back.
void EditorSession::UndoFailed(const char* file, Outcome outcome) {
  switch (outcome) {
    case Outcome::kChanged:
      // What the game or another program wrote since stays; so do older
      // writes of this file, which lie beneath it.
      Hold(MessageId::kChangedSinceWritten, file);
      history_.DropNewestFile();
      break;
    case Outcome::kMissing:
      // Not in its folder, or a folder in its place.
      Hold(MessageId::kUndoFileMissing, file);
      history_.DropNewest();
      break;
    default:
      // A folder or disk not there now, the file held, an error: the player
      // can mend the cause and try again; a half-done undo is finished then.
      Report(MessageId::kCannotUndo, file, outcome);
  }
}

bool EditorSession::Close() {
  if (!HasUnwrittenChanges()) return true;
  Message question;
  question.id = MessageId::kCloseQuestion;
  return prompter_.Ask(question);
}

// --- the folder's changes --------------------------------------------------------

bool EditorSession::FolderChanged() {
  VocabularyRow current = {};
  const bool hadSave = currentSave_ >= 0;
  if (hadSave) CopyRow(current, FileName(currentSave_));
  const CatalogueRefresh refresh = RefreshCatalogue(shared_, directory_, catalogue_);
  const bool retry = refresh.held;
  if (refresh.changed) ++saveListVersion_;
  if (!hadSave) return retry;
  // The current save is followed by its name: rows may have come or gone.
  currentSave_ = IndexOf(current);
  // Gone: nothing is left to write typed changes to.
  if (currentSave_ < 0) {
    DropTargets();
    return retry;
  }
  Fingerprint now;
  const Outcome outcome = ReadFingerprint(shared_, current, now);
  if (outcome == Outcome::kMissing) {
    DropTargets();
    return retry;
  }
  // Not read: the next member chosen reads the whole file, unless the basic
  // panel then holds changes (the member panel's go with the member).
  if (!Succeeded(outcome)) {
    stale_ = true;
    return retry || outcome == Outcome::kInUse;
  }
  // Yrrn's own writes read back as shown.
  if (now == shown_) {
    stale_ = false;
    return retry;
  }
  // What the player typed stays, and so does the fingerprint: the next
  // write is refused, and then the file is shown.
  if (HasUnwrittenChanges()) return retry;
  const Outcome reread = ReadAgain(currentSave_, now);
  if (!Succeeded(reread)) {
    stale_ = true;
    return retry || reread == Outcome::kInUse || reread == Outcome::kChanged;
  }
  return retry;
}

// Reads every panel of the current save again, its member by its slot,
// quietly and shared. On a failure the panels stay as they were.
Outcome EditorSession::ReadAgain(int index, const Fingerprint& taken) {
  const std::unique_ptr<Roster> roster(new Roster(roster_));
  const BasicData basic = basic_;
  VocabularyRow stageName;
  CopyRow(stageName, catalogue_.stageNames[index]);
  const std::uint8_t stage = catalogue_.currentStage;
  const unsigned saveList = saveListVersion_;
  const unsigned memberList = memberListVersion_;

  Outcome outcome = ReadPanels(shared_, index, currentMember_);
  // The game may have written while the panels were read.
  Fingerprint after;
  if (Succeeded(outcome)) outcome = ReadFingerprint(shared_, FileName(index), after);
  if (Succeeded(outcome) && after != taken) outcome = Outcome::kChanged;
  if (!Succeeded(outcome)) {
    roster_ = *roster;
    basic_ = basic;
    CopyRow(catalogue_.stageNames[index], stageName);
    catalogue_.currentStage = stage;
    saveListVersion_ = saveList;
    memberListVersion_ = memberList;
    return outcome;
  }
  ShowRead(index, currentMember_, taken);
  return Outcome::kDone;
}

// --- loads --------------------------------------------------------------------

// Reads every panel of entry index, and member (none when below 0 or past
// the roster). A read that fails reports once and ends the reads: then no
// target is current.
void EditorSession::Load(int index, int member) {
  const char* name = FileName(index);
  Fingerprint taken;
  // Taken first: whatever changes the file after it, the next write sees.
  Outcome outcome = ReadFingerprint(file_, name, taken);
  if (Succeeded(outcome)) outcome = ReadPanels(file_, index, member);
  if (!Succeeded(outcome)) {
    // The targets go before the player hears of it.
    DropTargets();
    Report(MessageId::kCannotRead, name, outcome);
    return;
  }
  ShowRead(index, member, taken);
}

// The reads of a load, into what the panels are shown from.
Outcome EditorSession::ReadPanels(FileAccess& file, int index, int member) {
  const char* name = FileName(index);
  Outcome outcome = ::ReadBasicData(file, name, basic_);
  if (Succeeded(outcome)) {
    outcome = ::ReadRoster(file, name, roster_);
    ++memberListVersion_;
  }
  if (Succeeded(outcome)) {
    outcome = ::ReadStage(file, catalogue_, index);
    ++saveListVersion_;
  }
  const bool hasMember = member >= 0 && member < roster_.count;
  if (Succeeded(outcome) && hasMember) outcome = ::ReadMember(file, name, member, roster_);
  return outcome;
}

// Every panel shows what its reads found.
void EditorSession::ShowRead(int index, int member, const Fingerprint& taken) {
  shown_ = taken;
  stale_ = false;
  currentSave_ = index;
  ShowBasic();
  if (member >= 0 && member < roster_.count) {
    currentMember_ = member;
    ShowMember(member);
  } else {
    // A save without that member shows none: no slot's bytes pass for one.
    DropMember();
  }
}

// After a basic write: the current save read again, its member too.
void EditorSession::Reload() {
  if (currentSave_ < 0) return;
  Load(currentSave_, currentMember_);
}

// After an extended write or an undo: the folder listed again, and every
// panel read back for the save followed (by name: the rebuild may reorder
// the folder's files) and member.
void EditorSession::Refresh(const char* followed, int member) {
  VocabularyRow name;
  CopyRow(name, followed);
  Rebuild();
  // The old row numbers name nothing in the new rows.
  DropTargets();
  const int index = IndexOf(name);
  if (index >= 0) return Load(index, member);
  Report(MessageId::kCannotRead, name, Outcome::kMissing);
}

// No save is current: no panel shows a number, a row or a member.
void EditorSession::DropTargets() {
  currentSave_ = -1;
  stale_ = false;
  SetText(NumberField::kSearch, "");
  SetText(NumberField::kMoney, "");
  SetText(NumberField::kLevel, "");
  Pick(PickField::kStage, -1);
  MarkShown(NumberField::kSearch, NumberField::kLevel);
  if (roster_.count != 0) {
    roster_.count = 0;
    ++memberListVersion_;
  }
  DropMember();
}

void EditorSession::DropMember() {
  currentMember_ = -1;
  ClearMember();
  MarkShown(NumberField::kMemberLevel, NumberField::kJump);
}

// What the fields of one panel show now is what was read: its numbers, and
// its rows (the basic panel's is the stage, read with the save).
void EditorSession::MarkShown(NumberField first, NumberField last) {
  for (int f = Index(first); f <= Index(last); ++f) {
    shownHasNumber_[f] = ParseDecimal(texts_[f], shownNumbers_[f]);
  }
  const int stage = static_cast<int>(PickField::kStage);
  if (first != NumberField::kMemberLevel) {
    shownPicks_[stage] = picks_[stage];
    return;
  }
  for (int f = 0; f < kPickFieldCount; ++f) {
    if (f != stage) shownPicks_[f] = picks_[f];
  }
}

bool EditorSession::Changed(NumberField field) const {
  std::int32_t value = 0;
  const bool has = ParseDecimal(Text(field), value);
  const int f = Index(field);
  return has != shownHasNumber_[f] || (has && value != shownNumbers_[f]);
}

// The stage is read with the save, so it counts with the basic panel.
bool EditorSession::BasicChanged() const {
  if (currentSave_ < 0) return false;
  return Changed(NumberField::kSearch) || Changed(NumberField::kMoney) ||
         Changed(NumberField::kLevel) ||
         picks_[static_cast<int>(PickField::kStage)] !=
             shownPicks_[static_cast<int>(PickField::kStage)];
}

bool EditorSession::MemberChanged() const {
  if (currentMember_ < 0) return false;
  if (Changed(NumberField::kMemberLevel) || Changed(NumberField::kMovement) ||
      Changed(NumberField::kJump)) {
    return true;
  }
  for (int f = 0; f < kPickFieldCount; ++f) {
    if (f != static_cast<int>(PickField::kStage) && picks_[f] != shownPicks_[f]) return true;
  }
  return false;
}

// --- what the panels show ------------------------------------------------------

void EditorSession::SetNumber(NumberField field, std::int32_t value) {
  std::snprintf(texts_[Index(field)], kNumberTextSize, "%d", static_cast<int>(value));
}

// The save's numbers and its stage, as read.
void EditorSession::ShowBasic() {
  SetNumber(NumberField::kSearch, basic_.search);
  SetNumber(NumberField::kMoney, basic_.money);
  SetNumber(NumberField::kLevel, basic_.level);
  Pick(PickField::kStage, StageRowForValue(catalogue_.currentStage));
  MarkShown(NumberField::kSearch, NumberField::kLevel);
}

void EditorSession::ShowMember(int slot) {
  const MemberRecord& m = roster_.members[slot];
  Pick(PickField::kCharacter, CharacterRowForValue(m.character));
  Pick(PickField::kClass, ClassRowForValue(m.classIndex));
  Pick(PickField::kAttribute, AttributeRowForValue(m.attribute));
  SetNumber(NumberField::kMemberLevel, m.level);
  SetNumber(NumberField::kMovement, m.movement);
  SetNumber(NumberField::kJump, m.jump);
  for (int k = 0; k < kSkillCount; ++k) Pick(SkillPick(k), SkillRowOf(m, k));
  MarkShown(NumberField::kMemberLevel, NumberField::kJump);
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

// A write that failed before any byte of it went in leaves nothing to take
// back.
void EditorSession::RememberWrite(Outcome written) {
  WriteRecord record;
  const bool recorded = recorder_.Finish(record);
  if (!recorded || (!Succeeded(written) && !recorder_.moved())) return;
  history_.Push(record);
}

// What the player hears of a write: nothing when it went in whole.
void EditorSession::ReportWrite(const char* file, Outcome written) {
  if (Succeeded(written)) return;
  if (recorder_.changed()) {
    Hold(MessageId::kChangedSinceShown, file);
  } else if (recorder_.moved()) {
    Hold(MessageId::kWrittenInPart, file);
  } else {
    Report(MessageId::kCannotWrite, file, written);
  }
}

// A failure of the file gets its message; anything else none.
void EditorSession::Report(MessageId plain, const char* file, Outcome outcome) {
  if (IsFileFailure(outcome)) Hold(Failure(plain, outcome), file);
}

// An event tells one message, its first, once it has ended.
void EditorSession::Hold(const Message& message) {
  if (holding_) return;
  held_ = message;
  holding_ = true;
}

void EditorSession::Hold(MessageId id, const char* file) {
  Message message;
  message.id = id;
  CopyRow(message.file, file);
  Hold(message);
}

void EditorSession::Flush() {
  if (!holding_) return;
  holding_ = false;
  prompter_.Tell(held_);
}
