// Every position of a party file that the editor knows. Nothing else in the
// program names an offset; bytes not listed here are never touched.
#pragma once

#include <cstdint>

// Search (1 byte), money (2 bytes, little-endian), party level (1 byte).
inline constexpr std::int32_t kBasicDataOffsets[3] = {1908, 1776, 48};
enum BasicField { kBasicSearch = 0, kBasicMoney = 1, kBasicLevel = 2 };

// Member slot s starts at 4 + 160 * s.
inline constexpr std::uint16_t kMemberSlotOffsets[9] = {4,   164, 324,  484, 644,
                                                        804, 964, 1124, 1284};
inline constexpr int kMemberSlotCount = 9;

// Offsets inside a slot: character, name, class, attribute, level, movement,
// jump, first skill (skill k lies at first skill + 4 * k).
inline constexpr std::int32_t kMemberFieldOffsets[8] = {0, 4, 32, 36, 44, 48, 52, 92};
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
inline constexpr int kSkillCount = 8;
inline constexpr int kSkillFieldWidth = 4;
inline constexpr int kNameFieldWidth = 16;

inline constexpr std::int32_t kStageOffset = 1764;

// The furthest byte touched is 1908: shorter files are left alone entirely.
inline constexpr std::int64_t kMinPartyFileSize = 1909;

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
