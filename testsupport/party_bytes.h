// Test helper: the bytes of a party file, built field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A party file of the given length with deterministic filler and a few
// fields set; tests change more bytes themselves.
struct PartyBytes {
  explicit PartyBytes(std::size_t length = 2048, unsigned seed = 1);
  PartyBytes& Stage(std::uint8_t stage);
  PartyBytes& Money(std::uint16_t money);
  PartyBytes& Search(std::uint8_t search);
  PartyBytes& Level(std::uint8_t level);  // the party level, which is slot 0's level too
  // Slot s with character c and plausible fields; 255 ends the roster.
  PartyBytes& Member(int slot, std::uint8_t character, std::uint8_t classIndex = 0,
                     std::uint8_t attribute = 1, std::uint8_t level = 10, std::uint8_t movement = 5,
                     std::uint8_t jump = 4);
  PartyBytes& Skill(int slot, int k, std::uint8_t low, std::uint8_t fill = 0);
  PartyBytes& EndRoster(int slot) { return Member(slot, 255); }

  std::vector<std::uint8_t> bytes;
};
