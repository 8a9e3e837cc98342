// Every position of a party file that the editor knows. Nothing else in the
// program names an offset; bytes not listed here are never touched.
#pragma once

#include <cstdint>

// Search, money (little-endian), party level: offsets and widths in bytes.
enum BasicField { kBasicSearch = 0, kBasicMoney = 1, kBasicLevel = 2 };
inline constexpr std::int32_t kBasicDataOffsets[3] = {1908, 1776, 48};
inline constexpr std::int32_t kBasicDataWidths[3] = {1, 2, 1};

// Member slot s starts at 4 + 160 * s.
inline constexpr std::uint16_t kMemberSlotOffsets[9] = {4,   164, 324,  484, 644,
                                                        804, 964, 1124, 1284};
inline constexpr int kMemberSlotCount = 9;

inline constexpr int kSkillCount = 8;
inline constexpr int kSkillFieldWidth = 4;
inline constexpr int kNameFieldWidth = 16;

// Offsets inside a slot and widths in bytes: character, name, class,
// attribute, level, movement, jump, first skill (skill k lies at first skill
// + kSkillFieldWidth * k).
inline constexpr std::int32_t kMemberFieldOffsets[8] = {0, 4, 32, 36, 44, 48, 52, 92};
inline constexpr std::int32_t kMemberFieldWidths[8] = {1, kNameFieldWidth, 1, 1, 1, 1,
                                                       1, kSkillFieldWidth};
enum MemberField {
  kFieldCharacter = 0,
  kFieldName = 1,
  kFieldClass = 2,
  kFieldAttribute = 3,
  kFieldLevel = 4,
  kFieldMovement = 5,
  kFieldJump = 6,
  kFieldFirstSkill = 7,
};

inline constexpr std::int32_t kStageOffset = 1764;
inline constexpr std::int32_t kStageWidth = 1;

// The furthest byte touched is 1908: shorter files are left alone entirely.
inline constexpr std::int64_t kMinPartyFileSize = 1909;

namespace layout_check {

constexpr std::int64_t Later(std::int64_t a, std::int64_t b) { return a > b ? a : b; }

// One past the last byte of the furthest field.
constexpr std::int64_t FieldsEnd() {
  std::int64_t end = kStageOffset + kStageWidth;
  for (int f = 0; f < 3; ++f) end = Later(end, kBasicDataOffsets[f] + kBasicDataWidths[f]);
  for (std::int64_t slot : kMemberSlotOffsets) {
    for (int f = 0; f < 8; ++f) {
      end = Later(end, slot + kMemberFieldOffsets[f] + kMemberFieldWidths[f]);
    }
    end = Later(end, slot + kMemberFieldOffsets[kFieldFirstSkill] + kSkillCount * kSkillFieldWidth);
  }
  return end;
}

}  // namespace layout_check

static_assert(layout_check::FieldsEnd() <= kMinPartyFileSize,
              "the shortest accepted party file must hold every field");
// Nor may it be longer: a file that holds every field would be refused.
static_assert(layout_check::FieldsEnd() == kMinPartyFileSize,
              "kMinPartyFileSize must end at the furthest field's last byte");

// The values a write may store; the spin controls use the same ranges.
struct ValueRange {
  std::int32_t low;
  std::int32_t high;
};
inline constexpr ValueRange kSearchRange = {0, 20};
inline constexpr ValueRange kMoneyRange = {0, 10000};
inline constexpr ValueRange kLevelRange = {1, 99};
inline constexpr ValueRange kMovementRange = {3, 9};
inline constexpr ValueRange kJumpRange = {2, 8};
