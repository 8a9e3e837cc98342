// The bytes of a party file, built field by field: the one builder of party
// files. The tests, the demo and the bench call it; Python and shell reach it
// through the command of party_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A party file of the given length: deterministic filler from the seed and
// an empty roster; the calls set fields as the game stores them. A length
// short of the layout cuts the file off: fields past its end are not there.
struct PartyBytes {
  explicit PartyBytes(std::size_t length = 2048, unsigned seed = 1);
  PartyBytes& Stage(std::uint8_t stage);
  PartyBytes& Money(std::uint16_t money);
  PartyBytes& Search(std::uint8_t search);
  PartyBytes& Level(std::uint8_t level);  // the party level, which is slot 0's level too
  // Slot s with character c, no skills, and the next slot ending the roster;
  // 255 ends the roster at s.
  PartyBytes& Member(int slot, std::uint8_t character, std::uint8_t classIndex = 0,
                     std::uint8_t attribute = 1, std::uint8_t level = 10, std::uint8_t movement = 5,
                     std::uint8_t jump = 4);
  // Skill k stored as its value and zeros; 255, no skill, fills all four bytes.
  PartyBytes& Skill(int slot, int k, std::uint8_t value);
  // The name field as a member write leaves it: the slot's character's name
  // in code page 932, then zeros. Throws for a character without a name.
  PartyBytes& Name(int slot);
  PartyBytes& EndRoster(int slot) { return Member(slot, 255); }
  // One byte as it is, for values no field call stores; past the end, none.
  PartyBytes& Byte(std::int64_t at, std::uint8_t value) {
    Set(at, value);
    return *this;
  }

  std::vector<std::uint8_t> bytes;

 private:
  void Set(std::int64_t at, std::uint8_t value);
};
