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

// The member panel's rows for a record (the stage's is left alone).
void MemberRows(const MemberRecord& m, int rows[kPickFieldCount]) {
  rows[static_cast<int>(PickField::kCharacter)] = CharacterRowForValue(m.character);
  rows[static_cast<int>(PickField::kClass)] = ClassRowForValue(m.classIndex);
  rows[static_cast<int>(PickField::kAttribute)] = AttributeRowForValue(m.attribute);
  for (int k = 0; k < kSkillCount; ++k) rows[static_cast<int>(SkillPick(k))] = SkillRowOf(m, k);
}

// The file refused the mode while it stays as it was: the typing waits for
// the player to mend the cause and write again.
bool Refusal(Outcome outcome) {
  return outcome == Outcome::kInUse || outcome == Outcome::kReadOnly ||
         outcome == Outcome::kAccessDenied;
}

}  // namespace

EditorSession::EditorSession(FileAccess& file, DirectoryLister& directory, Prompter& prompter)
    : file_(file), directory_(directory), prompter_(prompter), recorder_(file), shared_(file) {}

void EditorSession::Start() {
  Event event(*this);
  Rebuild();
}

// Every file of the folder is read shared: the game may be saving any of them.
void EditorSession::Rebuild() {
  // A listing that failed (a share gone, a drive not ready) is tried again.
  listPending_ = BuildCatalogue(shared_, directory_, catalogue_) != ListResult::kListed;
  ++saveListVersion_;
}

// The rows listed again; unchanged files are not opened, readAnyway is.
// False when the listing failed: the rows stay as they were.
bool EditorSession::RefreshRows(const char* readAnyway) {
  const CatalogueRefresh refresh = RefreshCatalogue(shared_, directory_, catalogue_, readAnyway);
  if (refresh.changed) ++saveListVersion_;
  listPending_ = !refresh.listed;
  return refresh.listed;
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
  Event event(*this);
  if (row < 0 || row >= catalogue_.count) return;
  Load(row, 0);
  Flush();
}

void EditorSession::ChooseMember(int row) {
  Event event(*this);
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
  // The member's typing goes with the choice. The file is read whole when it
  // may hold more than the panels show, unless that would throw away typing
  // the choice leaves.
  memberMoved_ = false;
  if (behind_ && !BasicChanged() && !StageChanged()) {
    Load(currentSave_, row);
    return Flush();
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
  Event event(*this);
  // The basic edits are disabled in the expanded view.
  if (extended_ || currentSave_ < 0) return;
  VocabularyRow name;
  CopyRow(name, FileName(currentSave_));
  recorder_.Begin(name, WriteKind::kBasic, 0, "", shown_);
  const BasicTexts texts{Text(NumberField::kSearch), Text(NumberField::kMoney),
                         Text(NumberField::kLevel)};
  const Outcome written = ::WriteBasicData(recorder_, name, texts, basic_);
  ReportWrite(name, written);
  RememberWrite(written);
  AfterWrite(name, written, kBasicPanel);
  Flush();
}

void EditorSession::WriteExtended() {
  Event event(*this);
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
  // A refusal or a check that fails keeps everything typed.
  if (!WriteExtendedAllowed(name, pos)) return Flush();

  MemberInput input;
  input.characterRow = Picked(PickField::kCharacter);
  input.classRow = Picked(PickField::kClass);
  input.attributeRow = Picked(PickField::kAttribute);
  for (int k = 0; k < kSkillCount; ++k) input.skillRows[k] = Picked(SkillPick(k));
  input.stageRow = Picked(PickField::kStage);
  // The texts change when the limited numbers are shown: copies go to the
  // write, and come back should the player say No.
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
  const auto giveBack = [&] {
    SetText(NumberField::kMemberLevel, level);
    SetText(NumberField::kMovement, movement);
    SetText(NumberField::kJump, jump);
  };
  if (!prompter_.Ask(question)) {
    giveBack();  // a No to writing, not to the typing
    return Flush();
  }

  recorder_.Begin(name, WriteKind::kMember, pos, roster_.members[pos].name, shown_);
  VocabularyRow before;
  CopyRow(before, roster_.members[pos].name);
  const Outcome written = ::WriteMember(recorder_, name, pos, input, roster_);
  // A new character renames its row: the read back finds the name it holds.
  if (std::strcmp(before, roster_.members[pos].name) != 0) ++memberListVersion_;
  // Nothing went in: the typing comes back as typed.
  if (!Succeeded(written) && !recorder_.moved()) giveBack();
  ReportWrite(name, written);
  RememberWrite(written);
  AfterWrite(name, written, kMemberPanel);
  Flush();
}

// The checks a member write passes before the player is asked: the member
// typed for still in its slot, the character rule, then the file as it was
// shown. A file changed since is shown where nothing is typed.
bool EditorSession::WriteExtendedAllowed(const char* name, int pos) {
  if (memberMoved_) {
    Message message;
    message.id = MessageId::kMemberChangedSinceShown;
    CopyRow(message.file, name);
    CopyRow(message.name, movedName_);
    message.numbers[0] = pos + 1;
    Hold(message);
    return false;
  }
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
    if (!Refusal(outcome)) Follow(name, kNoPanel, nullptr);
    return false;
  }
  if (outcome == Outcome::kTooShort || now != shown_) {
    Hold(MessageId::kChangedSinceShown, name);
    Follow(name, kNoPanel, nullptr);
    return false;
  }
  return true;
}

// After a write: a whole one shows the file in the panel it wrote, one
// refused as changed shows it wherever nothing is typed, one that stopped
// part-way shows it everywhere; one that put nothing in keeps every field.
void EditorSession::AfterWrite(const char* name, Outcome written, unsigned wrote) {
  if (Succeeded(written)) {
    // Held at once by the game: the panel shows what went in.
    if (!Follow(name, wrote, name) && currentSave_ >= 0) ShowWritten(wrote);
  } else if (recorder_.changed()) {
    Follow(name, kNoPanel, name);
  } else if (recorder_.moved()) {
    Follow(name, kBothPanels, name);
  } else if (!Refusal(written)) {
    // Gone, cut short or failing: read to learn what is left of it.
    Follow(name, kNoPanel, name);
  }
}
void EditorSession::Undo() {
  Event event(*this);
  if (history_.Empty()) return;
  VocabularyRow name;
  CopyRow(name, history_.Newest().fileName);
  const unsigned panels = history_.Newest().kind == WriteKind::kBasic ? kBasicPanel : kMemberPanel;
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

  // The current save and member stay as they were, if they still exist; the
  // panel the undo wrote shows the file, typing elsewhere stays.
  if (currentSave_ < 0) {
    RefreshRows(name);
  } else {
    VocabularyRow current;
    CopyRow(current, FileName(currentSave_));
    const bool wroteHere = Succeeded(outcome) && std::strcmp(current, name) == 0;
    Follow(current, wroteHere ? panels : kNoPanel, name);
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
  Event event(*this);
  if (!HasUnwrittenChanges()) return true;
  Message question;
  question.id = MessageId::kCloseQuestion;
  return prompter_.Ask(question);
}

bool EditorSession::QueryEnd(bool critical) {
  if (critical) return true;
  // The box up already waits for the player: no second one over it.
  if (inEvent_) return false;
  return Close();
}

// --- the folder's changes --------------------------------------------------------

FollowOutcome EditorSession::FolderChanged() {
  if (inEvent_) return FollowOutcome::kBusy;
  Event event(*this);
  VocabularyRow current = {};
  const bool hadSave = currentSave_ >= 0;
  if (hadSave) CopyRow(current, FileName(currentSave_));
  // A save held that is not current keeps its row's stage until the next
  // change or the player's choice; it sets no retry.
  if (!RefreshRows(nullptr)) return FollowOutcome::kRetry;
  if (!hadSave) return FollowOutcome::kDone;
  // The current save is followed by its name: rows may have come or gone.
  currentSave_ = IndexOf(current);
  // Gone: nothing is left to write typed changes to.
  if (currentSave_ < 0) {
    DropTargets();
    return FollowOutcome::kDone;
  }
  Fingerprint now;
  const Outcome outcome = ReadFingerprint(shared_, current, now);
  if (outcome == Outcome::kMissing) {
    DropTargets();
    return FollowOutcome::kDone;
  }
  // Held, too short while the game writes it, or not read: tried again.
  if (!Succeeded(outcome)) {
    behind_ = true;
    return FollowOutcome::kRetry;
  }
  // Yrrn's own writes read back as shown.
  // Unless the member panel still shows a member the game moved.
  if (now == shown_ && !(memberMoved_ && !HasUnwrittenChanges())) {
    behind_ = false;
    return FollowOutcome::kDone;
  }
  behind_ = true;
  // What the player typed stays, and so does the fingerprint: the next
  // write is refused, and then the file is shown where nothing is typed.
  if (HasUnwrittenChanges()) return FollowOutcome::kDone;
  SaveRead read;
  const Outcome reread = ReadSteady(shared_, current, currentMember_, read);
  if (reread == Outcome::kMissing) {
    DropTargets();
    return FollowOutcome::kDone;
  }
  if (!Succeeded(reread)) return FollowOutcome::kRetry;
  Take(currentSave_, read, kBothPanels);
  return FollowOutcome::kDone;
}

// --- reads --------------------------------------------------------------------

// Every panel of entry index, and member (none when below 0 or past the
// roster), read by the player's own choice. A read that fails reports once
// and ends the targets.
void EditorSession::Load(int index, int member) {
  VocabularyRow name;
  CopyRow(name, FileName(index));
  SaveRead read;
  const Outcome outcome = ReadSave(file_, name, member, read);
  if (!Succeeded(outcome)) {
    // The targets go before the player hears of it.
    DropTargets();
    Report(MessageId::kCannotRead, name, outcome);
    return;
  }
  memberMoved_ = false;
  Take(index, read, kBothPanels);
}

// Reads everything the panels show of a save into read, the fingerprint
// first: whatever changes the file after it, the next write sees.
Outcome EditorSession::ReadSave(FileAccess& file, const char* name, int member, SaveRead& read) {
  Outcome outcome = ReadFingerprint(file, name, read.taken);
  if (Succeeded(outcome)) outcome = ::ReadBasicData(file, name, read.basic);
  if (Succeeded(outcome)) outcome = ::ReadRoster(file, name, read.roster);
  if (Succeeded(outcome)) outcome = ::ReadStageByte(file, name, read.stage);
  read.member = member >= 0 && member < read.roster.count ? member : -1;
  if (Succeeded(outcome) && read.member >= 0) {
    outcome = ::ReadMember(file, name, read.member, read.roster);
  }
  return outcome;
}

// A read beside the game: the file must be the same after it as before, or
// the read is of no one save (the game was writing) and is tried again.
Outcome EditorSession::ReadSteady(FileAccess& file, const char* name, int member, SaveRead& read) {
  Outcome outcome = ReadSave(file, name, member, read);
  Fingerprint after;
  if (Succeeded(outcome)) outcome = ReadFingerprint(file, name, after);
  if (Succeeded(outcome) && after != read.taken) outcome = Outcome::kChanged;
  return outcome;
}

// The panels take what was read: a panel that overwrite names, or that holds
// no typing, shows the file; in the others each typed field keeps its
// typing and each other field shows the file. The member panel's typing is
// kept against the file only while its slot holds the same character.
void EditorSession::Take(int index, const SaveRead& read, unsigned overwrite) {
  const bool keepBasic = (overwrite & kBasicPanel) == 0;
  const bool keepMember = (overwrite & kMemberPanel) == 0;
  bool typed[kNumberFieldCount] = {};
  bool picked[kPickFieldCount] = {};
  for (int f = 0; f < kNumberFieldCount; ++f) {
    const bool basic = f < Index(NumberField::kMemberLevel);
    const bool targeted = basic ? currentSave_ >= 0 : currentMember_ >= 0;
    typed[f] = (basic ? keepBasic : keepMember) && targeted && Changed(static_cast<NumberField>(f));
  }
  const int stage = static_cast<int>(PickField::kStage);
  for (int f = 0; f < kPickFieldCount; ++f) {
    const bool targeted = f == stage ? currentSave_ >= 0 : currentMember_ >= 0;
    picked[f] = keepMember && targeted && picks_[f] != shownPicks_[f];
  }
  bool memberTyped = false;
  for (int f = Index(NumberField::kMemberLevel); f < kNumberFieldCount; ++f) {
    memberTyped = memberTyped || typed[f];
  }
  for (int f = 0; f < kPickFieldCount; ++f) memberTyped = memberTyped || (f != stage && picked[f]);

  const bool rowsChanged = read.roster.count != roster_.count || [&] {
    for (int i = 0; i < read.roster.count; ++i) {
      if (std::strcmp(read.roster.members[i].name, roster_.members[i].name) != 0) return true;
    }
    return false;
  }();
  if (memberTyped) {
    const int slot = currentMember_;
    const bool same = read.member == slot &&
                      read.roster.members[slot].character == roster_.members[slot].character;
    if (!same && !memberMoved_) {
      memberMoved_ = true;
      CopyRow(movedName_, roster_.members[slot].name);
    }
    // The record the typing was for stays beneath it.
    const MemberRecord typedFor = roster_.members[slot];
    roster_ = read.roster;
    // The list names what the file holds now.
    if (memberMoved_) {
      roster_.members[slot] = typedFor;
      CopyRow(roster_.members[slot].name, read.roster.members[slot].name);
    }
  } else {
    roster_ = read.roster;
    memberMoved_ = false;
  }
  if (rowsChanged) ++memberListVersion_;

  shown_ = read.taken;
  behind_ = false;
  currentSave_ = index;
  basic_ = read.basic;
  catalogue_.currentStage = read.stage;
  if (std::strcmp(catalogue_.stageNames[index], kStageNames.Text(read.stage)) != 0) {
    CopyRow(catalogue_.stageNames[index], kStageNames.Text(read.stage));
    ++saveListVersion_;
  }

  const std::int32_t basicRead[3] = {read.basic.search, read.basic.money, read.basic.level};
  for (int f = 0; f < Index(NumberField::kMemberLevel); ++f) {
    if (!typed[f]) SetNumber(static_cast<NumberField>(f), basicRead[f]);
    shownNumbers_[f] = basicRead[f];
    shownHasNumber_[f] = true;
  }
  shownPicks_[stage] = StageRowForValue(read.stage);
  if (!picked[stage]) picks_[stage] = shownPicks_[stage];

  if (memberMoved_) return;  // the typing and what it was shown from stay
  if (read.member < 0) {
    DropMember();
    return;
  }
  currentMember_ = read.member;
  const MemberRecord& m = roster_.members[read.member];
  const std::int32_t memberRead[3] = {m.level, m.movement, m.jump};
  for (int f = Index(NumberField::kMemberLevel); f < kNumberFieldCount; ++f) {
    const std::int32_t value = memberRead[f - Index(NumberField::kMemberLevel)];
    if (!typed[f]) SetNumber(static_cast<NumberField>(f), value);
    shownNumbers_[f] = value;
    shownHasNumber_[f] = true;
  }
  int rows[kPickFieldCount] = {};
  MemberRows(m, rows);
  for (int f = 0; f < kPickFieldCount; ++f) {
    if (f == stage) continue;
    if (!picked[f]) picks_[f] = rows[f];
    shownPicks_[f] = rows[f];
  }
}

// After a write or an undo: the rows listed again (the written file read
// whatever its stamp), and the save followed by name (the refresh may
// reorder the folder's files) read back by the player's own open.
bool EditorSession::Follow(const char* followed, unsigned overwrite, const char* readAnyway) {
  VocabularyRow name;
  CopyRow(name, followed);
  RefreshRows(readAnyway);
  const int index = IndexOf(name);
  SaveRead read;
  // Alone only the file just written or taken back; the current save
  // beside an undo of another is read shared.
  const bool alone = readAnyway == nullptr || std::strcmp(readAnyway, name) == 0;
  const Outcome outcome = index < 0 ? Outcome::kMissing
                          : alone   ? ReadSave(file_, name, currentMember_, read)
                                    : ReadSave(shared_, name, currentMember_, read);
  if (outcome == Outcome::kTooShort || Refusal(outcome)) {
    // Held, refused as the write or undo before it was, or cut short while
    // the game writes it: what is shown stays, and is read once quiet.
    currentSave_ = index;
    behind_ = true;
    return false;
  }
  if (!Succeeded(outcome)) {
    // No longer a party file that can be read: nothing is left to show, and
    // a word that the typing was kept would be wrong.
    DropTargets();
    if (holding_ && held_.id == MessageId::kChangedSinceShown) holding_ = false;
    Report(MessageId::kCannotRead, name, outcome);
    return false;
  }
  Take(index, read, overwrite);
  return true;
}

// The panel a whole write wrote shows the values that went in.
void EditorSession::ShowWritten(unsigned wrote) {
  if ((wrote & kBasicPanel) != 0) {
    SetNumber(NumberField::kSearch, basic_.search);
    SetNumber(NumberField::kMoney, basic_.money);
    SetNumber(NumberField::kLevel, basic_.level);
    MarkShown(NumberField::kSearch, NumberField::kLevel);
  }
  if ((wrote & kMemberPanel) != 0 && currentMember_ >= 0) {
    ShowMember(currentMember_);
    const int stage = static_cast<int>(PickField::kStage);
    if (kStageNames.HasRow(picks_[stage])) shownPicks_[stage] = picks_[stage];
  }
}

// No save is current: no panel shows a number, a row or a member.
void EditorSession::DropTargets() {
  currentSave_ = -1;
  behind_ = false;
  SetText(NumberField::kSearch, "");
  SetText(NumberField::kMoney, "");
  SetText(NumberField::kLevel, "");
  Pick(PickField::kStage, -1);
  shownPicks_[static_cast<int>(PickField::kStage)] = -1;
  MarkShown(NumberField::kSearch, NumberField::kLevel);
  if (roster_.count != 0) {
    roster_.count = 0;
    ++memberListVersion_;
  }
  DropMember();
}

void EditorSession::DropMember() {
  currentMember_ = -1;
  memberMoved_ = false;
  ClearMember();
  MarkShown(NumberField::kMemberLevel, NumberField::kJump);
}

// What the fields of one panel show now is what was read: its numbers, and
// the member panel's rows (the stage apart: it is the save's).
void EditorSession::MarkShown(NumberField first, NumberField last) {
  for (int f = Index(first); f <= Index(last); ++f) {
    shownHasNumber_[f] = ParseDecimal(texts_[f], shownNumbers_[f]);
  }
  if (first != NumberField::kMemberLevel) return;
  const int stage = static_cast<int>(PickField::kStage);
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

bool EditorSession::BasicChanged() const {
  if (currentSave_ < 0) return false;
  return Changed(NumberField::kSearch) || Changed(NumberField::kMoney) ||
         Changed(NumberField::kLevel);
}

// The stage is written with the member, so its typing counts with the member
// panel's for the writes; it has a target while a save is current, and
// choosing another member keeps it.
bool EditorSession::StageChanged() const {
  const int stage = static_cast<int>(PickField::kStage);
  return currentSave_ >= 0 && picks_[stage] != shownPicks_[stage];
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

void EditorSession::ShowMember(int slot) {
  const MemberRecord& m = roster_.members[slot];
  int rows[kPickFieldCount] = {};
  MemberRows(m, rows);
  for (int f = 0; f < kPickFieldCount; ++f) {
    if (f != static_cast<int>(PickField::kStage)) picks_[f] = rows[f];
  }
  SetNumber(NumberField::kMemberLevel, m.level);
  SetNumber(NumberField::kMovement, m.movement);
  SetNumber(NumberField::kJump, m.jump);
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
