#include "testsupport/party_bytes.h"

#include <random>

#include "testsupport/party_offsets.h"

using namespace expected_layout;

PartyBytes::PartyBytes(std::size_t length, unsigned seed) : bytes(length) {
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  // Nine filler slots would rarely end the roster; start with an empty party.
  Member(0, 255);
}

PartyBytes& PartyBytes::Stage(std::uint8_t stage) {
  bytes[kAtStage] = stage;
  return *this;
}
PartyBytes& PartyBytes::Money(std::uint16_t money) {
  bytes[kAtMoney] = static_cast<std::uint8_t>(money & 0xFF);
  bytes[kAtMoney + 1] = static_cast<std::uint8_t>(money >> 8);
  return *this;
}
PartyBytes& PartyBytes::Search(std::uint8_t search) {
  bytes[kAtSearch] = search;
  return *this;
}
PartyBytes& PartyBytes::Level(std::uint8_t level) {
  bytes[kAtPartyLevel] = level;
  return *this;
}
PartyBytes& PartyBytes::Member(int slot, std::uint8_t character, std::uint8_t classIndex,
                               std::uint8_t attribute, std::uint8_t level, std::uint8_t movement,
                               std::uint8_t jump) {
  const std::int64_t o = SlotAt(slot);
  bytes[o + kAtCharacter] = character;
  if (character == 255) return *this;
  bytes[o + kAtClass] = classIndex;
  bytes[o + kAtAttribute] = attribute;
  bytes[o + kAtLevel] = level;
  bytes[o + kAtMovement] = movement;
  bytes[o + kAtJump] = jump;
  for (int k = 0; k < kSkills; ++k) Skill(slot, k, 255, 255);
  // The next slot ends the roster until set.
  if (slot + 1 < kSlots) bytes[SlotAt(slot + 1) + kAtCharacter] = 255;
  return *this;
}
PartyBytes& PartyBytes::Skill(int slot, int k, std::uint8_t low, std::uint8_t fill) {
  const std::int64_t o = SkillAt(slot, k);
  bytes[o] = low;
  for (int b = 1; b < kSkillWidth; ++b) bytes[o + b] = fill;
  return *this;
}
