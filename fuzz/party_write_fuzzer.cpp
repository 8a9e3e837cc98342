// Reads and writes of a party file in any order, with typed texts, rows and
// answers from the input: a write must store exactly its limited values at
// its own offsets, never touch another byte and never lengthen the file.
//
// Input: the 12-byte setup of memory_file.h (names, faults), the names, an
// operation count byte (modulo 13), the operations, and the rest is the party
// file. An operation: a kind byte (modulo 7), then
//   0 ReadBasicData  entry
//   1 ReadRoster     entry
//   2 ReadMember     entry, slot
//   3 WriteBasicData entry, search text, money text, level text
//   4 WriteStage     index, stage row
//   5 WriteMember    entry, slot, character, class and attribute rows,
//                    level, movement and jump texts, 8 skill rows, answer
//   6 BuildCatalogue again, listing from the entry-th name on
// entry is a byte picking a catalogue entry; slot, index and rows are signed
// bytes; a text is a length byte (modulo 41) and its bytes; the answer is
// Yes when its low bit is set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file.h"
#include "fuzz/read_checks.h"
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
  bool yes = false;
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
    op.yes = in.Byte() & 1;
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

// Answers as the input says and records what the core asked, in order.
class AnsweringDialog final : public MemberWriteDialog {
 public:
  explicit AnsweringDialog(bool yes) : yes_(yes) {}
  void ShowRefusal(const char* message) override {
    calls += 'R';
    refusal = message;
  }
  void ShowLimited(std::int32_t shownLevel, std::int32_t shownMovement,
                   std::int32_t shownJump) override {
    calls += 'L';
    level = shownLevel;
    movement = shownMovement;
    jump = shownJump;
  }
  bool Confirm(const char* question) override {
    calls += 'C';
    FUZZ_CHECK(question != nullptr && question[0] != '\0');
    return yes_;
  }

  std::string calls;
  std::string refusal;
  std::int32_t level = -1;
  std::int32_t movement = -1;
  std::int32_t jump = -1;

 private:
  bool yes_;
};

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
  AnsweringDialog dialog(op.yes);
  const auto before = std::make_unique<Roster>(roster);
  const std::vector<std::uint8_t> bytes = file.bytes();
  file.ClearLog();

  const Outcome got = WriteMember(file, name, slot, input, dialog, roster);
  FUZZ_CHECK(!file.IsOpen());
  const bool hasCharacter = op.rows[0] >= 0 && op.rows[0] < 32;
  const bool hasClass = op.rows[1] >= 0 && op.rows[1] < 7;
  const bool hasAttribute = op.rows[2] >= 0 && op.rows[2] < 6;
  // Whatever stops before the open leaves file and roster alone.
  const auto checkUntouched = [&] {
    FUZZ_CHECK(file.sessions().empty());
    FUZZ_CHECK(file.bytes() == bytes);
    FUZZ_CHECK(SameRoster(roster, *before));
  };
  if (slot < 0 || slot >= ref::kSlots) {
    FUZZ_CHECK(got == Outcome::kNoSelection);
    FUZZ_CHECK(dialog.calls.empty());
    checkUntouched();
    return;
  }
  if (hasCharacter && !ref::CharacterAllowed(op.rows[0], slot)) {
    FUZZ_CHECK(got == Outcome::kRefused);
    FUZZ_CHECK(dialog.calls == "R");
    const std::string named = std::string("[") + kCharacterNames.Text(op.rows[0]) + "]";
    FUZZ_CHECK(dialog.refusal.compare(0, named.size(), named) == 0);
    checkUntouched();
    return;
  }

  const MemberRecord& old = before->members[slot];
  MemberRecord want = old;
  if (hasCharacter) {
    want.character = static_cast<std::uint8_t>(op.rows[0]);
    std::memset(want.name, 0, sizeof want.name);
    std::strcpy(want.name, kCharacterNames.Text(op.rows[0]));
  }
  if (hasClass) want.classIndex = static_cast<std::uint8_t>(op.rows[1]);
  if (hasAttribute) want.attribute = static_cast<std::uint8_t>(op.rows[2] + 1);
  want.level = static_cast<std::uint8_t>(ref::Typed(op.texts[0].c_str(), old.level, 1, 99));
  want.movement = static_cast<std::uint8_t>(ref::Typed(op.texts[1].c_str(), old.movement, 3, 9));
  want.jump = static_cast<std::uint8_t>(ref::Typed(op.texts[2].c_str(), old.jump, 2, 8));
  for (int k = 0; k < ref::kSkills; ++k) want.skills[k] = ref::SkillValue(op.skillRows[k]);

  FUZZ_CHECK(dialog.calls == "LC");
  FUZZ_CHECK(dialog.level == want.level && dialog.movement == want.movement &&
             dialog.jump == want.jump);
  if (!op.yes) {
    FUZZ_CHECK(got == Outcome::kDeclined);
    checkUntouched();
    return;
  }

  const Outcome expected = ExpectedOutcome(OnlySession(file, name, OpenMode::kWrite), bytes.size());
  FUZZ_CHECK(got == expected);
  const std::int64_t o = ref::SlotAt(slot);
  std::vector<std::int64_t> allowed = {o + ref::kAtLevel, o + ref::kAtMovement, o + ref::kAtJump};
  for (std::int64_t at = ref::SkillAt(slot, 0); at < ref::SkillAt(slot, ref::kSkills); ++at) {
    allowed.push_back(at);
  }
  if (hasCharacter) {
    allowed.push_back(o + ref::kAtCharacter);
    for (int i = 0; i < ref::kNameWidth; ++i) allowed.push_back(o + ref::kAtName + i);
  }
  if (hasClass) allowed.push_back(o + ref::kAtClass);
  if (hasAttribute) allowed.push_back(o + ref::kAtAttribute);
  CheckTouched(file, bytes, allowed);
  if (expected != Outcome::kDone) {
    FUZZ_CHECK(SameRoster(roster, *before));
    return;
  }

  const std::vector<std::uint8_t>& now = file.bytes();
  if (hasCharacter) {
    FUZZ_CHECK(now[o + ref::kAtCharacter] == want.character);
    char field[ref::kNameWidth] = {};
    std::strncpy(field, want.name, sizeof field - 1);
    FUZZ_CHECK(std::memcmp(&now[o + ref::kAtName], field, sizeof field) == 0);
  }
  if (hasClass) FUZZ_CHECK(now[o + ref::kAtClass] == want.classIndex);
  if (hasAttribute) FUZZ_CHECK(now[o + ref::kAtAttribute] == want.attribute);
  FUZZ_CHECK(now[o + ref::kAtLevel] == want.level);
  FUZZ_CHECK(now[o + ref::kAtMovement] == want.movement);
  FUZZ_CHECK(now[o + ref::kAtJump] == want.jump);
  for (int k = 0; k < ref::kSkills; ++k) {
    const std::uint8_t fill = want.skills[k] == 255 ? 255 : 0;
    const std::uint8_t stored[4] = {want.skills[k], fill, fill, fill};
    FUZZ_CHECK(std::memcmp(&now[ref::SkillAt(slot, k)], stored, sizeof stored) == 0);
  }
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
  MemoryFile file(in.Rest(), setup.faults, /*writable=*/true);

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
