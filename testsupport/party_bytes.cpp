/*
 * Builds a party file's bytes in memory: the constructor fills the buffer with seeded filler, and
 * the field calls then overwrite bytes at the positions of party_offsets.h. Those writes go
 * through Set, so a short buffer loses the fields past its end without an error. Later calls win
 * over earlier ones: Member clears its slot's skills, and Name looks up the character Member
 * stored, so Skill and Name belong after Member.
 */
#include "testsupport/party_bytes.h"

#include <random>
#include <stdexcept>
#include <string>

#include "testsupport/expected_names.h"
#include "testsupport/party_offsets.h"
#include "testsupport/sjis.h"

using namespace expected_layout;

PartyBytes::PartyBytes(std::size_t length, unsigned seed) : bytes(length) {
  // mt19937's output is fixed by the standard: the same bytes everywhere.
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  // Nine filler slots would rarely end the roster; start with an empty party.
  EndRoster(0);
}

void PartyBytes::Set(std::int64_t at, std::uint8_t value) {
  if (at >= 0 && at < static_cast<std::int64_t>(bytes.size())) bytes[at] = value;
}

PartyBytes& PartyBytes::Stage(std::uint8_t stage) {
  Set(kAtStage, stage);
  return *this;
}
PartyBytes& PartyBytes::Money(std::uint16_t money) {
  // Each byte is bounds-checked on its own: 0x1234 puts 0x34 at 1776 and 0x12 at 1777, and a file
  // of 1777 bytes keeps just the low one.
  Set(kAtMoney, static_cast<std::uint8_t>(money & 0xFF));
  Set(kAtMoney + 1, static_cast<std::uint8_t>(money >> 8));
  return *this;
}
PartyBytes& PartyBytes::Search(std::uint8_t search) {
  Set(kAtSearch, search);
  return *this;
}
PartyBytes& PartyBytes::Level(std::uint8_t level) {
  Set(kAtPartyLevel, level);
  return *this;
}
PartyBytes& PartyBytes::Member(int slot, std::uint8_t character, std::uint8_t classIndex,
                               std::uint8_t attribute, std::uint8_t level, std::uint8_t movement,
                               std::uint8_t jump) {
  const std::int64_t o = SlotAt(slot);
  Set(o + kAtCharacter, character);
  if (character == 255) return *this;
  Set(o + kAtClass, classIndex);
  Set(o + kAtAttribute, attribute);
  Set(o + kAtLevel, level);
  Set(o + kAtMovement, movement);
  Set(o + kAtJump, jump);
  for (int k = 0; k < kSkills; ++k) Skill(slot, k, 255);
  // This overwrites the next slot's character, so slots are filled in ascending order: Member(1,
  // ...) followed by Member(0, ...) leaves slot 1 ending the roster.
  if (slot + 1 < kSlots) Set(SlotAt(slot + 1) + kAtCharacter, 255);
  return *this;
}
PartyBytes& PartyBytes::Skill(int slot, int k, std::uint8_t value) {
  const std::int64_t o = SkillAt(slot, k);
  Set(o, value);
  for (int b = 1; b < kSkillWidth; ++b) Set(o + b, value == 255 ? 255 : 0);
  return *this;
}
PartyBytes& PartyBytes::Name(int slot) {
  const std::int64_t o = SlotAt(slot);
  // Unlike Set, at() throws std::out_of_range when the character byte lies past the end.
  const std::uint8_t character = bytes.at(static_cast<std::size_t>(o + kAtCharacter));
  if (character >= expected_names::kCharacterTexts.size()) {
    throw std::invalid_argument("character " + std::to_string(character) + " has no name");
  }
  const std::string name = Sjis(expected_names::kCharacterTexts[character]);
  // The game's field keeps a NUL after the name.
  if (name.size() >= static_cast<std::size_t>(kNameWidth)) throw std::length_error("name too long");
  for (int i = 0; i < kNameWidth; ++i) {
    Set(o + kAtName + i,
        i < static_cast<int>(name.size()) ? static_cast<std::uint8_t>(name[i]) : 0);
  }
  return *this;
}
