#include "testsupport/party_bytes.h"

#include <random>

PartyBytes::PartyBytes(std::size_t length, unsigned seed) : bytes(length) {
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  // Nine filler slots would rarely end the roster; start with an empty party.
  Member(0, 255);
}

PartyBytes& PartyBytes::Stage(std::uint8_t stage) {
  bytes[1764] = stage;
  return *this;
}
PartyBytes& PartyBytes::Money(std::uint16_t money) {
  bytes[1776] = static_cast<std::uint8_t>(money & 0xFF);
  bytes[1777] = static_cast<std::uint8_t>(money >> 8);
  return *this;
}
PartyBytes& PartyBytes::Search(std::uint8_t search) {
  bytes[1908] = search;
  return *this;
}
PartyBytes& PartyBytes::Level(std::uint8_t level) {
  bytes[48] = level;
  return *this;
}
PartyBytes& PartyBytes::Member(int slot, std::uint8_t character, std::uint8_t classIndex,
                               std::uint8_t attribute, std::uint8_t level, std::uint8_t movement,
                               std::uint8_t jump) {
  const std::size_t o = 4 + 160 * static_cast<std::size_t>(slot);
  bytes[o] = character;
  if (character == 255) return *this;
  bytes[o + 32] = classIndex;
  bytes[o + 36] = attribute;
  bytes[o + 44] = level;
  bytes[o + 48] = movement;
  bytes[o + 52] = jump;
  for (int k = 0; k < 8; ++k) Skill(slot, k, 255, 255);
  if (slot < 8) bytes[o + 160] = 255;  // the next slot ends the roster until set
  return *this;
}
PartyBytes& PartyBytes::Skill(int slot, int k, std::uint8_t low, std::uint8_t fill) {
  const std::size_t o =
      4 + 160 * static_cast<std::size_t>(slot) + 92 + 4 * static_cast<std::size_t>(k);
  bytes[o] = low;
  bytes[o + 1] = bytes[o + 2] = bytes[o + 3] = fill;
  return *this;
}
