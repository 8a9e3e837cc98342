// The positions of a party file, written down a second time apart from
// save/layout.h, so that a wrong constant there shows in the tests and the
// fuzzers as a mismatch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace expected_layout {

inline constexpr std::int64_t kAtSearch = 1908;
inline constexpr std::int64_t kAtMoney = 1776;
inline constexpr std::int64_t kAtPartyLevel = 48;
inline constexpr std::int64_t kAtStage = 1764;
inline constexpr std::size_t kLayoutSize = 1909;
inline constexpr int kSlots = 9;
constexpr std::int64_t SlotAt(int slot) { return 4 + 160 * std::int64_t{slot}; }
inline constexpr int kAtCharacter = 0;
inline constexpr int kAtName = 4;
inline constexpr int kNameWidth = 16;
inline constexpr int kAtClass = 32;
inline constexpr int kAtAttribute = 36;
inline constexpr int kAtLevel = 44;
inline constexpr int kAtMovement = 48;
inline constexpr int kAtJump = 52;
inline constexpr int kSkills = 8;
constexpr std::int64_t SkillAt(int slot, int k) { return SlotAt(slot) + 92 + 4 * k; }

}  // namespace expected_layout
