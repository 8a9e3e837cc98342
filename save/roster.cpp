#include "save/roster.h"

#include "save/decimal.h"
#include "save/party_io.h"

namespace {

bool IsSlot(int slot) { return slot >= 0 && slot < kMemberSlotCount; }

std::int64_t FieldOffset(int slot, MemberField field) {
  return std::int64_t{kMemberSlotOffsets[slot]} + kMemberFieldOffsets[field];
}

std::int64_t SkillOffset(int slot, int k) {
  return FieldOffset(slot, kFieldFirstSkill) + std::int64_t{kSkillFieldWidth} * k;
}

std::uint8_t ConvertAndLimit(const char* text, std::uint8_t held, const ValueRange& range) {
  std::int32_t value = held;
  ParseDecimal(text, value);
  return static_cast<std::uint8_t>(Limit(value, range.low, range.high));
}

// A skill is stored as a 32-bit value: the row, or -1 for no skill.
std::uint8_t UpperFill(std::uint8_t low) { return low == kSkillNone ? 0xFF : 0x00; }

}  // namespace

int SkillRowOf(const MemberRecord& member, int k) {
  if (k < 0 || k >= kSkillCount) return -1;
  const int row = SkillRowForValue(member.skills[k]);
  if (row < 0) return -1;
  for (std::uint8_t upper : member.skillUpper[k]) {
    if (upper != UpperFill(member.skills[k])) return -1;
  }
  return row;
}

Outcome ReadRoster(FileAccess& file, const char* fileName, Roster& roster) {
  const Outcome opened = OpenPartyFile(file, fileName, OpenMode::kReadWrite);
  if (opened != Outcome::kDone) return opened;
  std::uint8_t characters[kMemberSlotCount] = {};
  int count = 0;
  while (count < kMemberSlotCount) {
    std::uint8_t character = 0;
    if (!ReadAt(file, FieldOffset(count, kFieldCharacter), &character, 1)) {
      return CloseWith(file, Outcome::kIoFailed);
    }
    if (character == kRosterEnd) break;
    characters[count++] = character;
  }
  file.Close();
  roster.count = count;
  for (int s = 0; s < count; ++s) {
    roster.members[s].character = characters[s];
    CopyText(roster.members[s].name, kVocabularyRowSize, kCharacterNames.Text(characters[s]));
  }
  return Outcome::kDone;
}

Outcome ReadMember(FileAccess& file, const char* fileName, int slot, Roster& roster) {
  if (!IsSlot(slot)) return Outcome::kNoSelection;
  const Outcome opened = OpenPartyFile(file, fileName, OpenMode::kRead);
  if (opened != Outcome::kDone) return opened;
  MemberRecord read = roster.members[slot];
  // The character too, in this same open: the game may have saved since the
  // roster was read, and its old character beside new stats would be a mix.
  const bool ok = ReadAt(file, FieldOffset(slot, kFieldCharacter), &read.character, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldClass), &read.classIndex, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldAttribute), &read.attribute, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldLevel), &read.level, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldMovement), &read.movement, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldJump), &read.jump, 1);
  if (!ok) return CloseWith(file, Outcome::kIoFailed);
  // All four bytes of a skill: whether they are a row's bytes decides
  // whether the panel may show it, and so write it.
  for (int k = 0; k < kSkillCount; ++k) {
    std::uint8_t skill[kSkillFieldWidth];
    if (!ReadAt(file, SkillOffset(slot, k), skill, sizeof skill)) {
      return CloseWith(file, Outcome::kIoFailed);
    }
    read.skills[k] = skill[0];
    for (int b = 1; b < kSkillFieldWidth; ++b) read.skillUpper[k][b - 1] = skill[b];
  }
  file.Close();
  // A character without a row has no name, as in the roster.
  CopyText(read.name, kVocabularyRowSize, kCharacterNames.Text(read.character));
  roster.members[slot] = read;
  return Outcome::kDone;
}

MemberRecord PlannedMember(const MemberInput& input, const MemberRecord& held) {
  // A combo without a row leaves its bytes as the file holds them: no value
  // that is known to be valid would stand in for them.
  MemberRecord written = held;
  if (kCharacterNames.HasRow(input.characterRow)) {
    written.character = static_cast<std::uint8_t>(input.characterRow);
    CopyText(written.name, kVocabularyRowSize, kCharacterNames.Text(input.characterRow));
  }
  if (kClassNames.HasRow(input.classRow)) {
    written.classIndex = static_cast<std::uint8_t>(input.classRow);
  }
  if (kAttributeNames.HasRow(input.attributeRow)) {
    written.attribute = AttributeValueForRow(input.attributeRow);
  }
  written.level = ConvertAndLimit(input.levelText, written.level, kLevelRange);
  written.movement = ConvertAndLimit(input.movementText, written.movement, kMovementRange);
  written.jump = ConvertAndLimit(input.jumpText, written.jump, kJumpRange);
  for (int k = 0; k < kSkillCount; ++k) {
    if (!kSkillNames.HasRow(input.skillRows[k])) continue;
    written.skills[k] = SkillValueForRow(input.skillRows[k]);
    for (std::uint8_t& upper : written.skillUpper[k]) upper = UpperFill(written.skills[k]);
  }
  return written;
}

Outcome WriteMember(FileAccess& file, const char* fileName, int slot, const MemberInput& input,
                    Roster& roster) {
  if (!IsSlot(slot)) return Outcome::kNoSelection;
  const MemberRecord& held = roster.members[slot];
  const bool hasCharacter = kCharacterNames.HasRow(input.characterRow);
  if (hasCharacter && !IsCharacterAllowed(input.characterRow, slot)) return Outcome::kRefused;
  const bool hasClass = kClassNames.HasRow(input.classRow);
  const bool hasAttribute = kAttributeNames.HasRow(input.attributeRow);
  // The name field may hold more than the name the table gives; it is the
  // character's, and changes only with it.
  const bool newName = hasCharacter && input.characterRow != held.character;
  const bool hasStage = kStageNames.HasRow(input.stageRow);

  // The record is built apart and taken over only once the file holds it.
  const MemberRecord written = PlannedMember(input, held);

  const Outcome opened = OpenPartyFile(file, fileName, OpenMode::kWrite);
  if (opened != Outcome::kDone) return opened;

  // The name field: the name, its NUL, then zeros to the field's end.
  char nameField[kNameFieldWidth];
  CopyText(nameField, sizeof nameField, written.name);
  bool ok =
      (!hasCharacter || WriteAt(file, FieldOffset(slot, kFieldCharacter), &written.character, 1)) &&
      (!newName || WriteAt(file, FieldOffset(slot, kFieldName), nameField, sizeof nameField)) &&
      (!hasClass || WriteAt(file, FieldOffset(slot, kFieldClass), &written.classIndex, 1)) &&
      (!hasAttribute || WriteAt(file, FieldOffset(slot, kFieldAttribute), &written.attribute, 1)) &&
      WriteAt(file, FieldOffset(slot, kFieldLevel), &written.level, 1) &&
      WriteAt(file, FieldOffset(slot, kFieldMovement), &written.movement, 1) &&
      WriteAt(file, FieldOffset(slot, kFieldJump), &written.jump, 1);
  for (int k = 0; ok && k < kSkillCount; ++k) {
    if (!kSkillNames.HasRow(input.skillRows[k])) continue;
    const std::uint8_t skill[kSkillFieldWidth] = {written.skills[k], written.skillUpper[k][0],
                                                  written.skillUpper[k][1],
                                                  written.skillUpper[k][2]};
    ok = WriteAt(file, SkillOffset(slot, k), skill, sizeof skill);
  }
  if (ok && hasStage) {
    const std::uint8_t stage = static_cast<std::uint8_t>(input.stageRow);
    ok = WriteAt(file, kStageOffset, &stage, kStageWidth);
  }
  if (!ok) return CloseWith(file, Outcome::kIoFailed);
  file.Close();
  roster.members[slot] = written;
  return Outcome::kDone;
}
