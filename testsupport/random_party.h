// One random party file, built on PartyBytes. Each random test gives the
// odds it needs; the shape of the file is the same for all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "testsupport/seeded_random.h"

// A value in [low, high] percent times in a hundred, else one in
// [elseLow, elseHigh]: a field's values with and without a row.
struct Odds {
  int percent = 0;
  int low = 0;
  int high = 255;
  int elseLow = 0;
  int elseHigh = 255;
  int Draw(Random& random) const {
    return random.Chance(percent) ? random.Between(low, high) : random.Between(elseLow, elseHigh);
  }
};

// Weights of a skill's four bytes. The value: a row's (0 to rowHigh), 83 (one
// past the table), 84 to 254, 255 (none), or any byte. The three above: as the
// game stores them (zeros, or 255s for none), zeros, 255s, the first one wrong
// (1 above a skill, 0 above none), any bytes, or as stored with the top
// byte's lowest bit flipped.
struct SkillOdds {
  int row = 1, pastTable = 0, beyond = 0, none = 0, anyValue = 0;
  int rowHigh = 82;
  int stored = 1, zeros = 0, ones = 0, firstWrong = 0, anyUpper = 0, topFlipped = 0;
};

// Weights of a member's name field: any bytes, the character's name then
// zeros, the name then any bytes (no NUL behind it), or all zeros. A name goes
// only to a character that has one.
struct NameOdds {
  int any = 1, name = 0, nameThenAny = 0, zeros = 0;
};

struct RandomPartyShape {
  std::size_t size = 2048;
  // The slot that ends the roster, 0 to 8, or 9 for nine members.
  Odds end{100, 0, 9};
  // Never 255 for a member: the draw of 255 is the end's alone.
  Odds character{75, 0, 31, 32, 254};
  Odds classIndex{80, 0, 6};
  Odds attribute{80, 1, 6};
  Odds level{80, 1, 99};
  Odds movement;
  Odds jump;
  SkillOdds skills;
  NameOdds names;
  // Members past the end too: a write that lengthens the roster shows them.
  bool pastEnd = true;
  // Their character, when not as a member's (255 among them).
  std::optional<Odds> pastEndCharacter;
  std::optional<Odds> stage;
  std::optional<Odds> search;
  std::optional<Odds> money;
};

std::vector<std::uint8_t> RandomPartyBytes(Random& random, const RandomPartyShape& shape);
