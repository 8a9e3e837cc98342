/*
 * Draws a whole party file from a shape's odds. RandomPartyBytes walks the slots, and for each one
 * Member goes first, because RandomName reads the character back from the buffer and Member would
 * wipe skills set earlier. RandomSkill and RandomName pick a kind with Weighted, let PartyBytes
 * store the regular form, and then spoil chosen bytes through Byte. The roster's end is written
 * again after the loop, since filling slots moves it.
 */
#include "testsupport/random_party.h"

#include <initializer_list>

#include "testsupport/expected_names.h"
#include "testsupport/party_bytes.h"
#include "testsupport/party_offsets.h"

using namespace expected_layout;

namespace {

// The index of the weight drawn, each in proportion to its weight.
int Weighted(Random& random, std::initializer_list<int> weights) {
  int total = 0;
  for (int w : weights) total += w;
  int roll = random.Below(total);
  int index = 0;
  // With weights {1, 0, 3}, a roll of 0 gives index 0; a roll of 1 drops to 0, passes the zero
  // weight because 0 < 0 fails, and gives index 2.
  for (int w : weights) {
    if (roll < w) return index;
    roll -= w;
    ++index;
  }
  return index - 1;
}

std::uint8_t U8(int value) { return static_cast<std::uint8_t>(value); }

void RandomSkill(PartyBytes& party, Random& random, int slot, int k, const SkillOdds& odds) {
  const std::int64_t at = SkillAt(slot, k);
  int value = 0;
  // The case numbers follow the order of this list, so a new weight needs its case at the same
  // place.
  switch (Weighted(random, {odds.row, odds.pastTable, odds.beyond, odds.none, odds.anyValue})) {
    case 0:
      value = random.Between(0, odds.rowHigh);
      break;
    case 1:
      value = 83;
      break;
    case 2:
      value = random.Between(84, 254);
      break;
    case 3:
      value = 255;
      break;
    default:
      value = random.Byte();
  }
  party.Skill(slot, k, U8(value));
  // Skill has already stored all four bytes in the regular form; these cases change just the upper
  // three. Zeros above 255 make the number 255 and not -1, so the skill has no row.
  switch (Weighted(random, {odds.stored, odds.zeros, odds.ones, odds.firstWrong, odds.anyUpper})) {
    case 0:
      break;
    case 1:
      for (int b = 1; b < kSkillWidth; ++b) party.Byte(at + b, 0);
      break;
    case 2:
      for (int b = 1; b < kSkillWidth; ++b) party.Byte(at + b, 255);
      break;
    case 3:
      // The test is on the value because anyValue can draw 255 too. A 5 becomes 05 01 00 00, which
      // is 261; a 255 becomes FF 00 FF FF.
      party.Byte(at + 1, U8(value == 255 ? 0 : 1));
      break;
    case 4:
      for (int b = 1; b < kSkillWidth; ++b) party.Byte(at + b, random.Byte());
      break;
    default:
      party.Byte(at + kSkillWidth - 1, U8(value == 255 ? 254 : 1));
  }
}

void RandomName(PartyBytes& party, Random& random, int slot, const NameOdds& odds) {
  const int kind = Weighted(random, {odds.any, odds.name, odds.nameThenAny, odds.zeros});
  const std::int64_t at = SlotAt(slot) + kAtName;
  if (kind == 3) {
    for (int i = 0; i < kNameWidth; ++i) party.Byte(at + i, 0);
    return;
  }
  const std::int64_t character = SlotAt(slot) + kAtCharacter;
  // Name throws for a character without a name or one past the end of a short file, so those slots
  // get random bytes whatever kind was drawn.
  if (kind == 0 || character >= static_cast<std::int64_t>(party.bytes.size()) ||
      party.bytes[static_cast<std::size_t>(character)] >= expected_names::kCharacterTexts.size()) {
    for (int i = 0; i < kNameWidth; ++i) party.Byte(at + i, random.Byte());
    return;
  }
  party.Name(slot);
  if (kind == 2) {
    // The zeros behind the name become any bytes.
    int i = 0;
    while (i < kNameWidth && party.bytes[static_cast<std::size_t>(at + i)] != 0) ++i;
    for (; i < kNameWidth; ++i) party.Byte(at + i, random.Byte());
  }
}

}  // namespace

std::vector<std::uint8_t> RandomPartyBytes(Random& random, const RandomPartyShape& shape) {
  PartyBytes party(shape.size, random.Word());
  const int end = shape.end.Draw(random);
  for (int s = 0; s < kSlots; ++s) {
    // An end of 9 matches no slot, so all nine are filled. Without pastEnd, the slots behind the
    // end keep the constructor's filler.
    if (s == end) {
      party.EndRoster(s);
      if (!shape.pastEnd) break;
      continue;
    }
    const Odds& odds =
        s > end && shape.pastEndCharacter ? *shape.pastEndCharacter : shape.character;
    // Drawing in separate statements fixes the order of the draws; C++ leaves the evaluation order
    // of call arguments open.
    const int character = odds.Draw(random);
    const int classIndex = shape.classIndex.Draw(random);
    const int attribute = shape.attribute.Draw(random);
    const int level = shape.level.Draw(random);
    const int movement = shape.movement.Draw(random);
    const int jump = shape.jump.Draw(random);
    // A past-end character of 255 makes Member return early, so that slot's class to jump stay
    // filler, while its name and skills are still drawn below.
    party.Member(s, U8(character), U8(classIndex), U8(attribute), U8(level), U8(movement),
                 U8(jump));
    RandomName(party, random, s, shape.names);
    for (int k = 0; k < kSkills; ++k) RandomSkill(party, random, s, k, shape.skills);
  }
  // Member ends the roster behind each slot it sets; the end drawn stands.
  if (end < kSlots) party.EndRoster(end);
  // A field without odds keeps its filler byte from the constructor and takes no draw.
  if (shape.stage) party.Stage(U8(shape.stage->Draw(random)));
  if (shape.search) party.Search(U8(shape.search->Draw(random)));
  if (shape.money) party.Money(static_cast<std::uint16_t>(shape.money->Draw(random)));
  return party.bytes;
}
