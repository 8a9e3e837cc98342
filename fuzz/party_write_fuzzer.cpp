// Reads and writes of a party file in any order, with typed texts and rows
// from the input: a write must store exactly its limited values and the rows
// it was given at their own offsets, never touch another byte (a combo
// without a row, the name field beside an unchanged character) and never
// lengthen the file.
//
// Input: the 13-byte setup of memory_file.h (names, faults), the names, an
// operation count byte (modulo 13), the operations, and the rest is the party
// file. An operation: a kind byte (modulo 7), then
//   0 ReadBasicData  entry
//   1 ReadRoster     entry
//   2 ReadMember     entry, slot
//   3 WriteBasicData entry, search text, money text, level text
//   4 WriteStage     index, stage row
//   5 WriteMember    entry, slot, character, class and attribute rows,
//                    level, movement and jump texts, 8 skill rows, stage row
//   6 BuildCatalogue again, listing from the entry-th name on
// entry is a byte picking a catalogue entry; slot, index and rows are signed
// bytes; a text is a length byte (modulo 41) and its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file.h"
#include "fuzz/read_checks.h"
#include "testsupport/expected_names.h"
#include "testsupport/reference.h"
#include "vocab/vocabulary.h"

namespace {

constexpr char kUnlistedName[] = "party000.dat";
constexpr std::size_t kTextLimit = 40;

struct Operation {
  int kind = 0;
  int entry = 0;
  int slot = 0;  // WriteStage: the index
  int rows[3] = {};
  std::string texts[3];
  int skillRows[ref::kSkills] = {};
  int stageRow = -1;
};

Operation ReadOperation(ByteReader& in) {
  Operation op;
  op.kind = in.Byte() % 7;
  if (op.kind != 4) op.entry = in.Byte();
  if (op.kind == 2 || op.kind == 4 || op.kind == 5) op.slot = in.Signed();
  if (op.kind == 4) op.rows[0] = in.Signed();
  if (op.kind == 5) {
    for (int& row : op.rows) row = in.Signed();
  }
  if (op.kind == 3 || op.kind == 5) {
    for (std::string& text : op.texts) text = in.Text(kTextLimit);
  }
  if (op.kind == 5) {
    for (int& row : op.skillRows) row = in.Signed();
    op.stageRow = in.Signed();
  }
  return op;
}

// Every byte written lies at an allowed offset, the file keeps its length,
// and no byte elsewhere changed.
void CheckTouched(const MemoryFile& file, const std::vector<std::uint8_t>& before,
                  const std::vector<std::int64_t>& allowed) {
  const auto isAllowed = [&](std::int64_t at) {
    return std::find(allowed.begin(), allowed.end(), at) != allowed.end();
  };
  FUZZ_CHECK(file.bytes().size() == before.size());
  for (const auto& range : file.written()) {
    for (std::int64_t at = range.first; at < range.second; ++at) FUZZ_CHECK(isAllowed(at));
  }
  for (std::size_t at = 0; at < before.size(); ++at) {
    FUZZ_CHECK(file.bytes()[at] == before[at] || isAllowed(static_cast<std::int64_t>(at)));
  }
}

void CheckedWriteBasicData(MemoryFile& file, const char* name, const std::string (&texts)[3],
                           BasicData& data) {
  const BasicData before = data;
  BasicData want;
  want.search = ref::Typed(texts[0].c_str(), before.search, 0, 20);
  want.money = ref::Typed(texts[1].c_str(), before.money, 0, 10000);
  want.level = ref::Typed(texts[2].c_str(), before.level, 1, 99);
  const std::vector<std::uint8_t> bytes = file.bytes();
  file.ClearLog();
  const BasicTexts typed = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str()};
  const Outcome got = WriteBasicData(file, name, typed, data);
  FUZZ_CHECK(!file.IsOpen());
  const Outcome expected =
      ExpectedOutcome(OnlySession(file, name, OpenMode::kReadWrite), bytes.size());
  FUZZ_CHECK(got == expected);
  CheckTouched(file, bytes, {ref::kAtSearch, ref::kAtMoney, ref::kAtMoney + 1, ref::kAtPartyLevel});
  const BasicData& held = expected == Outcome::kDone ? want : before;
  FUZZ_CHECK(data.search == held.search && data.money == held.money && data.level == held.level);
  if (expected != Outcome::kDone) return;
  const std::vector<std::uint8_t>& now = file.bytes();
  FUZZ_CHECK(now[ref::kAtSearch] == want.search);
  FUZZ_CHECK(now[ref::kAtMoney] == (want.money & 0xFF));
  FUZZ_CHECK(now[ref::kAtMoney + 1] == want.money >> 8);
  FUZZ_CHECK(now[ref::kAtPartyLevel] == want.level);
}

void CheckedWriteStage(MemoryFile& file, SaveCatalogue& catalogue, int index, int row) {
  SaveCatalogue* const before = &CatalogueCopy(catalogue);
  const std::vector<std::uint8_t> bytes = file.bytes();
  file.ClearLog();
  const Outcome got = WriteStage(file, catalogue, index, row);
  FUZZ_CHECK(!file.IsOpen());
  if (index < 0 || index >= before->count || row < 0 || row >= 26) {
    FUZZ_CHECK(got == Outcome::kNoSelection);
    FUZZ_CHECK(file.sessions().empty());
    FUZZ_CHECK(SameCatalogue(catalogue, *before));
    FUZZ_CHECK(file.bytes() == bytes);
    return;
  }
  const Outcome expected =
      ExpectedOutcome(OnlySession(file, before->fileNames[index], OpenMode::kWrite), bytes.size());
  FUZZ_CHECK(got == expected);
  CheckTouched(file, bytes, {ref::kAtStage});
  if (expected == Outcome::kDone) {
    FUZZ_CHECK(file.bytes()[ref::kAtStage] == row);
    before->currentStage = static_cast<std::uint8_t>(row);
    std::memset(before->stageNames[index], 0, ref::kTextField);
    std::strcpy(before->stageNames[index], kStageNames.Text(row));
  }
  FUZZ_CHECK(Terminated(catalogue.stageNames[index]));
  FUZZ_CHECK(std::strcmp(catalogue.stageNames[index], before->stageNames[index]) == 0);
  std::memcpy(before->stageNames[index], catalogue.stageNames[index], ref::kTextField);
  FUZZ_CHECK(SameCatalogue(catalogue, *before));
}

// The name field a write of character row stores: the tests' own name of
// the row, cut to leave its NUL, then zeros.
std::vector<std::uint8_t> NameField(int row) {
  const std::string name = ExpectedName(expected_names::kCharacterTexts, row);
  std::vector<std::uint8_t> field(ref::kNameWidth, 0);
  for (std::size_t i = 0; i < name.size() && i + 1 < field.size(); ++i) {
    field[i] = static_cast<std::uint8_t>(name[i]);
  }
  return field;
}

void CheckedWriteMember(MemoryFile& file, const char* name, const Operation& op, Roster& roster) {
  const int slot = op.slot;
  MemberInput input;
  input.characterRow = op.rows[0];
  input.classRow = op.rows[1];
  input.attributeRow = op.rows[2];
  input.levelText = op.texts[0].c_str();
  input.movementText = op.texts[1].c_str();
  input.jumpText = op.texts[2].c_str();
  std::copy(op.skillRows, op.skillRows + ref::kSkills, input.skillRows);
  input.stageRow = op.stageRow;
  const auto before = std::make_unique<Roster>(roster);
  const std::vector<std::uint8_t> bytes = file.bytes();
  file.ClearLog();

  const Outcome got = WriteMember(file, name, slot, input, roster);
  FUZZ_CHECK(!file.IsOpen());
  const bool hasCharacter = op.rows[0] >= 0 && op.rows[0] < 32;
  const bool hasClass = op.rows[1] >= 0 && op.rows[1] < 7;
  const bool hasAttribute = op.rows[2] >= 0 && op.rows[2] < 6;
  const bool hasStage = op.stageRow >= 0 && op.stageRow < 26;
  // Whatever stops before the open leaves file and roster alone.
  const auto checkUntouched = [&] {
    FUZZ_CHECK(file.sessions().empty());
    FUZZ_CHECK(file.bytes() == bytes);
    FUZZ_CHECK(SameRoster(roster, *before));
  };
  if (slot < 0 || slot >= ref::kSlots) {
    FUZZ_CHECK(got == Outcome::kNoSelection);
    checkUntouched();
    return;
  }
  if (hasCharacter && !ref::CharacterAllowed(op.rows[0], slot)) {
    FUZZ_CHECK(got == Outcome::kRefused);
    checkUntouched();
    return;
  }

  const MemberRecord& old = before->members[slot];
  // The name field belongs to the character: it is written only with
  // another one.
  const bool newName = hasCharacter && op.rows[0] != old.character;
  MemberRecord want = old;
  if (hasCharacter) {
    want.character = static_cast<std::uint8_t>(op.rows[0]);
    std::memset(want.name, 0, sizeof want.name);
    std::strcpy(want.name, ExpectedName(expected_names::kCharacterTexts, op.rows[0]));
  }
  if (hasClass) want.classIndex = static_cast<std::uint8_t>(op.rows[1]);
  if (hasAttribute) want.attribute = static_cast<std::uint8_t>(op.rows[2] + 1);
  want.level = static_cast<std::uint8_t>(ref::Typed(op.texts[0].c_str(), old.level, 1, 99));
  want.movement = static_cast<std::uint8_t>(ref::Typed(op.texts[1].c_str(), old.movement, 3, 9));
  want.jump = static_cast<std::uint8_t>(ref::Typed(op.texts[2].c_str(), old.jump, 2, 8));
  // A skill without a row keeps its four bytes.
  std::optional<ref::SkillField> skills[ref::kSkills];
  for (int k = 0; k < ref::kSkills; ++k) {
    skills[k] = ref::SkillBytes(op.skillRows[k]);
    if (!skills[k]) continue;
    want.skills[k] = (*skills[k])[0];
    for (int b = 1; b < ref::kSkillWidth; ++b) want.skillUpper[k][b - 1] = (*skills[k])[b];
  }

  // What the session shows before its question is the record planned.
  const MemberRecord planned = PlannedMember(input, old);
  FUZZ_CHECK(planned.level == want.level && planned.movement == want.movement &&
             planned.jump == want.jump);
  MemberRecord plannedNamed = planned;
  FUZZ_CHECK(Terminated(plannedNamed.name) && std::strcmp(plannedNamed.name, want.name) == 0);
  std::memcpy(plannedNamed.name, want.name, sizeof want.name);
  FUZZ_CHECK(SameRecord(plannedNamed, want));

  const Outcome expected = ExpectedOutcome(OnlySession(file, name, OpenMode::kWrite), bytes.size());
  FUZZ_CHECK(got == expected);
  const std::int64_t o = ref::SlotAt(slot);
  std::vector<std::int64_t> allowed = {o + ref::kAtLevel, o + ref::kAtMovement, o + ref::kAtJump};
  for (int k = 0; k < ref::kSkills; ++k) {
    if (!skills[k]) continue;
    for (int b = 0; b < ref::kSkillWidth; ++b) allowed.push_back(ref::SkillAt(slot, k) + b);
  }
  if (hasCharacter) allowed.push_back(o + ref::kAtCharacter);
  if (newName) {
    for (int i = 0; i < ref::kNameWidth; ++i) allowed.push_back(o + ref::kAtName + i);
  }
  if (hasClass) allowed.push_back(o + ref::kAtClass);
  if (hasAttribute) allowed.push_back(o + ref::kAtAttribute);
  if (hasStage) allowed.push_back(ref::kAtStage);
  CheckTouched(file, bytes, allowed);
  if (expected != Outcome::kDone) {
    FUZZ_CHECK(SameRoster(roster, *before));
    return;
  }

  const std::vector<std::uint8_t>& now = file.bytes();
  if (hasCharacter) FUZZ_CHECK(now[o + ref::kAtCharacter] == want.character);
  if (newName) {
    const std::vector<std::uint8_t> field = NameField(op.rows[0]);
    FUZZ_CHECK(std::equal(field.begin(), field.end(), now.begin() + o + ref::kAtName));
  }
  if (hasClass) FUZZ_CHECK(now[o + ref::kAtClass] == want.classIndex);
  if (hasAttribute) FUZZ_CHECK(now[o + ref::kAtAttribute] == want.attribute);
  FUZZ_CHECK(now[o + ref::kAtLevel] == want.level);
  FUZZ_CHECK(now[o + ref::kAtMovement] == want.movement);
  FUZZ_CHECK(now[o + ref::kAtJump] == want.jump);
  for (int k = 0; k < ref::kSkills; ++k) {
    if (!skills[k]) continue;
    FUZZ_CHECK(
        std::equal(skills[k]->begin(), skills[k]->end(), now.begin() + ref::SkillAt(slot, k)));
  }
  if (hasStage) FUZZ_CHECK(now[ref::kAtStage] == op.stageRow);
  // The held record follows the file; the name's tail bytes are the core's own.
  FUZZ_CHECK(Terminated(roster.members[slot].name));
  FUZZ_CHECK(std::strcmp(roster.members[slot].name, want.name) == 0);
  std::memcpy(want.name, roster.members[slot].name, sizeof want.name);
  before->members[slot] = want;
  FUZZ_CHECK(SameRoster(roster, *before));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const FuzzSetup setup = ReadSetup(in);
  ListedNames lister(ReadNames(in, setup));
  std::vector<Operation> ops(in.Byte() % 13);
  for (Operation& op : ops) op = ReadOperation(in);
  MemoryFolder folder;
  MemoryFile file(folder, in.Rest(), setup.faults, /*writable=*/true);

  HeldState* const held = &FreshHeld();
  CheckedBuildCatalogue(file, lister, held->catalogue);
  const SaveCatalogue& catalogue = held->catalogue;
  for (const Operation& op : ops) {
    const char* name =
        catalogue.count > 0 ? catalogue.fileNames[op.entry % catalogue.count] : kUnlistedName;
    switch (op.kind) {
      case 0:
        CheckedReadBasicData(file, name, held->basic);
        break;
      case 1:
        CheckedReadRoster(file, name, held->roster);
        break;
      case 2:
        CheckedReadMember(file, name, op.slot, held->roster);
        break;
      case 3:
        CheckedWriteBasicData(file, name, op.texts, held->basic);
        break;
      case 4:
        CheckedWriteStage(file, held->catalogue, op.slot, op.rows[0]);
        break;
      case 5:
        CheckedWriteMember(file, name, op, held->roster);
        break;
      case 6:
        // As after an extended write, also when files went away meanwhile.
        lister.ListFrom(static_cast<std::size_t>(op.entry));
        CheckedBuildCatalogue(file, lister, held->catalogue);
        break;
    }
    CheckShownNames(*held);
  }
  return 0;
}
