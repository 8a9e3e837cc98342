// The positions of a party file, written down a second time apart from
// save/layout.h, so that a wrong constant there shows in the tests and the
// fuzzers as a mismatch. PartyBytes builds party files from them; Python
// reads them through party_layout (PrintPartyLayout).
#pragma once

#include <cstddef>
#include <cstdint>

namespace expected_layout {

inline constexpr std::int64_t kAtSearch = 1908;
inline constexpr std::int64_t kAtMoney = 1776;  // two bytes, little-endian
inline constexpr std::int64_t kAtPartyLevel = 48;
inline constexpr std::int64_t kAtStage = 1764;
inline constexpr std::size_t kLayoutSize = 1909;
inline constexpr int kSlots = 9;
inline constexpr std::int64_t kAtFirstSlot = 4;
inline constexpr std::int64_t kSlotSize = 160;
constexpr std::int64_t SlotAt(int slot) { return kAtFirstSlot + kSlotSize * slot; }
// Within a slot.
inline constexpr int kAtCharacter = 0;
inline constexpr int kAtName = 4;
inline constexpr int kNameWidth = 16;
inline constexpr int kAtClass = 32;
inline constexpr int kAtAttribute = 36;
inline constexpr int kAtLevel = 44;
inline constexpr int kAtMovement = 48;
inline constexpr int kAtJump = 52;
inline constexpr int kAtSkills = 92;
inline constexpr int kSkills = 8;
inline constexpr int kSkillWidth = 4;  // 32 bits, little-endian
constexpr std::int64_t SkillAt(int slot, int k) {
  return SlotAt(slot) + kAtSkills + std::int64_t{kSkillWidth} * k;
}

}  // namespace expected_layout
