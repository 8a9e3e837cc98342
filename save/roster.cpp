#include "save/roster.h"

#include <cstdio>

#include "save/decimal.h"
#include "save/party_io.h"

namespace {

constexpr char kRefusalFormat[] = "[%s]は有効なキャラクターではありません.";
constexpr char kWriteQuestion[] = "表示されている設定に書き換えて宜しいですか？";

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

// A skill combo without a row stores no skill, like the no-skill row.
std::uint8_t SkillValue(int row) {
  return kSkillNames.HasRow(row) ? SkillValueForRow(row) : kSkillNone;
}

}  // namespace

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
  // Of a skill only its lowest byte is read.
  const bool ok = ReadAt(file, FieldOffset(slot, kFieldCharacter), &read.character, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldClass), &read.classIndex, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldAttribute), &read.attribute, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldLevel), &read.level, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldMovement), &read.movement, 1) &&
                  ReadAt(file, FieldOffset(slot, kFieldJump), &read.jump, 1);
  if (!ok) return CloseWith(file, Outcome::kIoFailed);
  for (int k = 0; k < kSkillCount; ++k) {
    if (!ReadAt(file, SkillOffset(slot, k), &read.skills[k], 1)) {
      return CloseWith(file, Outcome::kIoFailed);
    }
  }
  file.Close();
  // A character without a row has no name, as in the roster.
  CopyText(read.name, kVocabularyRowSize, kCharacterNames.Text(read.character));
  roster.members[slot] = read;
  return Outcome::kDone;
}

Outcome WriteMember(FileAccess& file, const char* fileName, int slot, const MemberInput& input,
                    MemberWriteDialog& dialog, Roster& roster) {
  if (!IsSlot(slot)) return Outcome::kNoSelection;
  // A combo without a row leaves its byte as the file holds it: no value
  // that is known to be valid would stand in for it.
  const bool hasCharacter = kCharacterNames.HasRow(input.characterRow);
  const bool hasClass = kClassNames.HasRow(input.classRow);
  const bool hasAttribute = kAttributeNames.HasRow(input.attributeRow);

  if (hasCharacter && !IsCharacterAllowed(input.characterRow, slot)) {
    char message[kVocabularyRowSize + sizeof kRefusalFormat];
    std::snprintf(message, sizeof message, kRefusalFormat,
                  kCharacterNames.Text(input.characterRow));
    dialog.ShowRefusal(message);
    return Outcome::kRefused;
  }

  // The record is built apart and taken over only once the file holds it.
  MemberRecord written = roster.members[slot];
  if (hasCharacter) {
    written.character = static_cast<std::uint8_t>(input.characterRow);
    CopyText(written.name, kVocabularyRowSize, kCharacterNames.Text(input.characterRow));
  }
  if (hasClass) written.classIndex = static_cast<std::uint8_t>(input.classRow);
  if (hasAttribute) written.attribute = AttributeValueForRow(input.attributeRow);
  written.level = ConvertAndLimit(input.levelText, written.level, kLevelRange);
  written.movement = ConvertAndLimit(input.movementText, written.movement, kMovementRange);
  written.jump = ConvertAndLimit(input.jumpText, written.jump, kJumpRange);
  for (int k = 0; k < kSkillCount; ++k) written.skills[k] = SkillValue(input.skillRows[k]);

  dialog.ShowLimited(written.level, written.movement, written.jump);
  if (!dialog.Confirm(kWriteQuestion)) return Outcome::kDeclined;

  const Outcome opened = OpenPartyFile(file, fileName, OpenMode::kWrite);
  if (opened != Outcome::kDone) return opened;

  // The name field: the name, its NUL, then zeros to the field's end.
  char nameField[kNameFieldWidth];
  CopyText(nameField, sizeof nameField, written.name);
  bool ok =
      (!hasCharacter ||
       (WriteAt(file, FieldOffset(slot, kFieldCharacter), &written.character, 1) &&
        WriteAt(file, FieldOffset(slot, kFieldName), nameField, sizeof nameField))) &&
      (!hasClass || WriteAt(file, FieldOffset(slot, kFieldClass), &written.classIndex, 1)) &&
      (!hasAttribute || WriteAt(file, FieldOffset(slot, kFieldAttribute), &written.attribute, 1)) &&
      WriteAt(file, FieldOffset(slot, kFieldLevel), &written.level, 1) &&
      WriteAt(file, FieldOffset(slot, kFieldMovement), &written.movement, 1) &&
      WriteAt(file, FieldOffset(slot, kFieldJump), &written.jump, 1);
  for (int k = 0; ok && k < kSkillCount; ++k) {
    // No skill is stored as the 32-bit value -1.
    const std::uint8_t fill = written.skills[k] == kSkillNone ? 0xFF : 0x00;
    const std::uint8_t skill[kSkillFieldWidth] = {written.skills[k], fill, fill, fill};
    ok = WriteAt(file, SkillOffset(slot, k), skill, sizeof skill);
  }
  if (!ok) return CloseWith(file, Outcome::kIoFailed);
  file.Close();
  roster.members[slot] = written;
  return Outcome::kDone;
}
