/*
 * Runs one core operation at a time on the in-memory party file and compares the result with a
 * prediction made apart from the core. A checked call copies the held state, clears the file's
 * log, makes the call, and checks that the file was closed again. The recorded session and the
 * file size then give the outcome to expect, and the raw bytes give the values. The copy is edited
 * into the expected state and compared as a whole, so a change to a neighbouring entry or slot
 * shows up too.
 */
#include "fuzz/read_checks.h"

#include <climits>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "testsupport/expected_names.h"
#include "testsupport/reference.h"
#include "vocab/vocabulary.h"

// Hands out the same object on each call and resets it by assignment, so a reference kept from an
// earlier input sees the reset as well. Without the reset, one input's leftovers would influence
// the next and a failure could not be replayed alone.
HeldState& FreshHeld() {
  static const HeldState fresh;
  static HeldState held;
  held = fresh;
  return held;
}

// There is a single copy: the next call overwrites it, so a caller must be done with one before
// asking for another. Callers are free to edit it into the state they expect.
SaveCatalogue& CatalogueCopy(const SaveCatalogue& catalogue) {
  static SaveCatalogue copy;
  copy = catalogue;
  return copy;
}

// Needs ClearLog followed by exactly one core operation. The pointer leads into the file's own
// session list, so it goes stale with the next open or ClearLog. An empty name must not reach the
// open at all, hence null.
const Session* OnlySession(const MemoryFile& file, const char* name, OpenMode mode) {
  const std::vector<Session>& sessions = file.sessions();
  if (name[0] == '\0') {
    FUZZ_CHECK(sessions.empty());
    return nullptr;
  }
  FUZZ_CHECK(sessions.size() == 1);
  FUZZ_CHECK(sessions[0].name == name);
  FUZZ_CHECK(sessions[0].mode == mode);
  return &sessions[0];
}

// A null session stands for the empty name, which the core reports as a failed open.
Outcome ExpectedOutcome(const Session* session, std::size_t size) {
  if (session == nullptr) return Outcome::kOpenFailed;
  switch (session->status) {
    case OpenStatus::kInUse:
      return Outcome::kInUse;
    case OpenStatus::kReadOnly:
      return Outcome::kReadOnly;
    case OpenStatus::kAccessDenied:
      return Outcome::kAccessDenied;
    case OpenStatus::kMissing:
      return Outcome::kMissing;
    case OpenStatus::kFailed:
      return Outcome::kOpenFailed;
    case OpenStatus::kOk:
      break;
  }
  // The order matters. faulted also covers a failed Length, and without a length the size cannot
  // be judged, so that case comes first. A short file then wins over later faults: one byte under
  // kLayoutSize plus a failed seek still expects kTooShort.
  if (session->lengthFailed) return Outcome::kIoFailed;
  if (size < ref::kLayoutSize) return Outcome::kTooShort;
  if (session->faulted) return Outcome::kIoFailed;
  return Outcome::kDone;
}

bool Terminated(const char* field) { return std::memchr(field, 0, ref::kTextField) != nullptr; }

// A row outside the list, such as -1, gives an empty text instead of null, so the result can go
// straight into strcmp and strcpy.
const char* ExpectedName(const std::vector<const char*>& texts, int row) {
  return row >= 0 && static_cast<std::size_t>(row) < texts.size() ? texts[row] : "";
}

namespace {

// The stage name an entry gets for a stage read, or "" when none was read.
const char* StageNameFor(const Session* session, std::size_t size, std::uint8_t stage) {
  if (ExpectedOutcome(session, size) != Outcome::kDone) return "";
  return ExpectedName(expected_names::kStageTexts, ref::StageRow(stage));
}

// A looked-up text: NUL-terminated within a row, and a row has a name.
void CheckText(const VocabularyTable& table, int row) {
  FUZZ_CHECK(row == -1 || table.HasRow(row));
  const char* text = table.Text(row);
  FUZZ_CHECK(text != nullptr);
  FUZZ_CHECK(strnlen(text, ref::kTextField) < ref::kTextField);
  // Holds both ways: no row must give an empty text, and a real row must not.
  FUZZ_CHECK((row == -1) == (text[0] == '\0'));
}

}  // namespace

void CheckedBuildCatalogue(MemoryFile& file, ListedNames& lister, SaveCatalogue& catalogue) {
  // Kept because a build in which no entry can be read must leave currentStage as it was.
  const std::uint8_t stageBefore = catalogue.currentStage;
  file.ClearLog();
  // Faults of single files must not fail the build; they only leave entries without a stage name.
  FUZZ_CHECK(BuildCatalogue(file, lister, catalogue) == ListResult::kListed);
  const int count = catalogue.count;
  FUZZ_CHECK(!file.IsOpen());
  const std::size_t listed = lister.count();
  const int expected = listed < ref::kMaxEntries ? static_cast<int>(listed) : ref::kMaxEntries;
  FUZZ_CHECK(count == expected);
  FUZZ_CHECK(catalogue.count == expected);
  // The search stops once the catalogue is full.
  FUZZ_CHECK(lister.visited() == static_cast<std::size_t>(expected));

  const std::vector<Session>& sessions = file.sessions();
  const std::size_t size = file.bytes().size();
  // Runs apart from i, since an entry with an empty name opens nothing. For the names "a", "",
  // "b", session 0 belongs to entry 0 and session 1 to entry 2.
  std::size_t next = 0;
  std::uint8_t stage = stageBefore;
  for (int i = 0; i < count; ++i) {
    // The name as listed, cut to fit the field with its NUL.
    const std::string name = std::string(lister.name(i).c_str()).substr(0, ref::kTextField - 1);
    FUZZ_CHECK(Terminated(catalogue.fileNames[i]));
    FUZZ_CHECK(name == catalogue.fileNames[i]);
    FUZZ_CHECK(Terminated(catalogue.stageNames[i]));
    const Session* session = nullptr;
    // A listed name that begins with a NUL byte also ends up empty here, because c_str() cuts it
    // there.
    if (!name.empty()) {
      FUZZ_CHECK(next < sessions.size());
      session = &sessions[next++];
      FUZZ_CHECK(session->name == name);
      FUZZ_CHECK(session->mode == OpenMode::kRead);
      if (ExpectedOutcome(session, size) == Outcome::kDone) stage = file.bytes()[ref::kAtStage];
    }
    FUZZ_CHECK(std::strcmp(catalogue.stageNames[i], StageNameFor(session, size, stage)) == 0);
  }
  // Leftover sessions would mean an open that belongs to no entry, such as a second try.
  FUZZ_CHECK(next == sessions.size());
  FUZZ_CHECK(catalogue.currentStage == stage);
}

void CheckedReadStage(MemoryFile& file, SaveCatalogue& catalogue, int index) {
  SaveCatalogue* const before = &CatalogueCopy(catalogue);
  file.ClearLog();
  const Outcome got = ReadStage(file, catalogue, index);
  FUZZ_CHECK(!file.IsOpen());
  // Judged by the copy's count, so a call that wrongly changed the count cannot move its own
  // limit.
  if (index < 0 || index >= before->count) {
    FUZZ_CHECK(got == Outcome::kNoSelection);
    FUZZ_CHECK(file.sessions().empty());
    FUZZ_CHECK(SameCatalogue(catalogue, *before));
    return;
  }
  const Session* session = OnlySession(file, before->fileNames[index], OpenMode::kRead);
  const std::size_t size = file.bytes().size();
  const Outcome want = ExpectedOutcome(session, size);
  FUZZ_CHECK(got == want);
  // A failed read keeps currentStage but still empties the entry's stage name, so the two can
  // differ afterwards.
  const std::uint8_t stage =
      want == Outcome::kDone ? file.bytes()[ref::kAtStage] : before->currentStage;
  FUZZ_CHECK(catalogue.currentStage == stage);
  FUZZ_CHECK(Terminated(catalogue.stageNames[index]));
  FUZZ_CHECK(std::strcmp(catalogue.stageNames[index], StageNameFor(session, size, stage)) == 0);
  // Nothing but the one entry's stage name changes.
  std::memcpy(before->stageNames[index], catalogue.stageNames[index], ref::kTextField);
  before->currentStage = stage;
  FUZZ_CHECK(SameCatalogue(catalogue, *before));
}

void CheckedReadBasicData(MemoryFile& file, const char* name, BasicData& data) {
  const BasicData before = data;
  file.ClearLog();
  const Outcome got = ReadBasicData(file, name, data);
  FUZZ_CHECK(!file.IsOpen());
  // The open asks for kReadWrite although nothing is written, so a file marked read-only gives
  // kReadOnly here, while ReadMember's kRead open succeeds.
  const Outcome want =
      ExpectedOutcome(OnlySession(file, name, OpenMode::kReadWrite), file.bytes().size());
  FUZZ_CHECK(got == want);
  if (want == Outcome::kDone) {
    const std::vector<std::uint8_t>& bytes = file.bytes();
    FUZZ_CHECK(data.search == bytes[ref::kAtSearch]);
    // Low byte first, with no limit applied on reading: 0x10, 0x27 is 16 + 256 * 39 = 10000, and
    // 0xFF, 0xFF is held as 65535.
    FUZZ_CHECK(data.money == bytes[ref::kAtMoney] + 256 * bytes[ref::kAtMoney + 1]);
    FUZZ_CHECK(data.level == bytes[ref::kAtPartyLevel]);
  } else {
    FUZZ_CHECK(data.search == before.search && data.money == before.money &&
               data.level == before.level);
  }
}

void CheckedReadRoster(MemoryFile& file, const char* name, Roster& roster) {
  const auto before = std::make_unique<Roster>(roster);
  file.ClearLog();
  const Outcome got = ReadRoster(file, name, roster);
  FUZZ_CHECK(!file.IsOpen());
  const Outcome want =
      ExpectedOutcome(OnlySession(file, name, OpenMode::kReadWrite), file.bytes().size());
  FUZZ_CHECK(got == want);
  if (want != Outcome::kDone) {
    FUZZ_CHECK(SameRoster(roster, *before));
    return;
  }
  const std::vector<std::uint8_t>& bytes = file.bytes();
  // The roster ends at the first 255, whatever follows. Characters 3, 255, 7 give a count of 1,
  // and the 7 is not taken over.
  int count = 0;
  while (count < ref::kSlots && bytes[ref::SlotAt(count) + ref::kAtCharacter] != 255) ++count;
  FUZZ_CHECK(roster.count == count);
  for (int s = 0; s < ref::kSlots; ++s) {
    // Starts from the old record because a roster read replaces only character and name, and only
    // in slots below count. The other fields stay as an earlier read or write left them.
    MemberRecord expected = before->members[s];
    if (s < count) {
      expected.character = bytes[ref::SlotAt(s) + ref::kAtCharacter];
      std::memset(expected.name, 0, sizeof expected.name);
      std::strcpy(expected.name, ExpectedName(expected_names::kCharacterTexts,
                                              ref::CharacterRow(expected.character)));
    }
    FUZZ_CHECK(Terminated(roster.members[s].name));
    FUZZ_CHECK(std::strcmp(roster.members[s].name, expected.name) == 0);
    // The bytes behind the name's NUL are the core's own; compare the rest.
    std::memcpy(expected.name, roster.members[s].name, sizeof expected.name);
    FUZZ_CHECK(SameRecord(roster.members[s], expected));
  }
}

void CheckedReadMember(MemoryFile& file, const char* name, int slot, Roster& roster) {
  const auto before = std::make_unique<Roster>(roster);
  file.ClearLog();
  const Outcome got = ReadMember(file, name, slot, roster);
  FUZZ_CHECK(!file.IsOpen());
  // A bad slot must be turned down before the file is opened, hence the empty session list.
  if (slot < 0 || slot >= ref::kSlots) {
    FUZZ_CHECK(got == Outcome::kNoSelection);
    FUZZ_CHECK(file.sessions().empty());
    FUZZ_CHECK(SameRoster(roster, *before));
    return;
  }
  const Outcome want =
      ExpectedOutcome(OnlySession(file, name, OpenMode::kRead), file.bytes().size());
  FUZZ_CHECK(got == want);
  if (want == Outcome::kDone) {
    const std::vector<std::uint8_t>& bytes = file.bytes();
    const std::int64_t o = ref::SlotAt(slot);
    // Edited in place inside the copy, so the one SameRoster at the end serves success and failure
    // alike and covers the other slots. Neither roster.count nor a 255 in an earlier slot limits
    // which slot can be read.
    MemberRecord& expected = before->members[slot];
    // The character is read again, never kept from the roster.
    expected.character = bytes[o + ref::kAtCharacter];
    std::memset(expected.name, 0, sizeof expected.name);
    std::strcpy(expected.name, ExpectedName(expected_names::kCharacterTexts,
                                            ref::CharacterRow(expected.character)));
    expected.classIndex = bytes[o + ref::kAtClass];
    expected.attribute = bytes[o + ref::kAtAttribute];
    expected.level = bytes[o + ref::kAtLevel];
    expected.movement = bytes[o + ref::kAtMovement];
    expected.jump = bytes[o + ref::kAtJump];
    // All four bytes of each skill, whatever they are.
    for (int k = 0; k < ref::kSkills; ++k) {
      // The first byte goes to skills[k] and the others to skillUpper[k], shifted down by one:
      // byte 3 lands in skillUpper[k][2].
      expected.skills[k] = bytes[ref::SkillAt(slot, k)];
      for (int b = 1; b < ref::kSkillWidth; ++b) {
        expected.skillUpper[k][b - 1] = bytes[ref::SkillAt(slot, k) + b];
      }
    }
    FUZZ_CHECK(Terminated(roster.members[slot].name));
    FUZZ_CHECK(std::strcmp(roster.members[slot].name, expected.name) == 0);
    // The bytes behind the name's NUL are the core's own; compare the rest.
    std::memcpy(expected.name, roster.members[slot].name, sizeof expected.name);
  }
  FUZZ_CHECK(SameRoster(roster, *before));
}

// Touches no file, so it can run after any operation, failed ones included; the held values must
// be showable whatever bytes they came from.
void CheckShownNames(const HeldState& held) {
  const SaveCatalogue& catalogue = held.catalogue;
  for (int i = 0; i < catalogue.count; ++i) {
    FUZZ_CHECK(Terminated(catalogue.fileNames[i]));
    FUZZ_CHECK(Terminated(catalogue.stageNames[i]));
  }
  const int stageRow = StageRowForValue(catalogue.currentStage);
  FUZZ_CHECK(stageRow == ref::StageRow(catalogue.currentStage));
  CheckText(kStageNames, stageRow);

  // Goes through all slots, not just those below roster.count, since ReadMember can fill a slot
  // behind the roster's end.
  for (int s = 0; s < ref::kSlots; ++s) {
    const MemberRecord& member = held.roster.members[s];
    FUZZ_CHECK(Terminated(member.name));
    const int characterRow = CharacterRowForValue(member.character);
    FUZZ_CHECK(characterRow == ref::CharacterRow(member.character));
    CheckText(kCharacterNames, characterRow);
    const int classRow = ClassRowForValue(member.classIndex);
    FUZZ_CHECK(classRow == ref::ClassRow(member.classIndex));
    CheckText(kClassNames, classRow);
    const int attributeRow = AttributeRowForValue(member.attribute);
    FUZZ_CHECK(attributeRow == ref::AttributeRow(member.attribute));
    CheckText(kAttributeNames, attributeRow);
    for (int k = 0; k < ref::kSkills; ++k) {
      // Puts the split skill back into its order in the file, as the reference lookup takes the
      // whole field.
      const ref::SkillField bytes = {member.skills[k], member.skillUpper[k][0],
                                     member.skillUpper[k][1], member.skillUpper[k][2]};
      const int skillRow = SkillRowOf(member, k);
      FUZZ_CHECK(skillRow == ref::SkillRow(bytes));
      CheckText(kSkillNames, skillRow);
    }
  }
}
