/*
 * Writes a table of layout constants to a stream as text, in a fixed order.
 */
#include "testsupport/party_layout.h"

#include "testsupport/party_offsets.h"

// The entries from character to jump, and skills, are offsets within a slot, name_width aside. A
// reader adds the slot's start: the level of slot 2 is at 4 + 2 * 160 + 44 = 368.
void PrintPartyLayout(std::FILE* out) {
  using namespace expected_layout;
  const struct {
    const char* name;
    long long value;
  } lines[] = {
      {"search", kAtSearch},
      {"money", kAtMoney},
      {"party_level", kAtPartyLevel},
      {"stage", kAtStage},
      {"size", static_cast<long long>(kLayoutSize)},
      {"slots", kSlots},
      {"first_slot", kAtFirstSlot},
      {"slot_size", kSlotSize},
      {"character", kAtCharacter},
      {"name", kAtName},
      {"name_width", kNameWidth},
      {"class", kAtClass},
      {"attribute", kAtAttribute},
      {"level", kAtLevel},
      {"movement", kAtMovement},
      {"jump", kAtJump},
      {"skills", kAtSkills},
      {"skill_count", kSkills},
      {"skill_width", kSkillWidth},
  };
  for (const auto& line : lines) std::fprintf(out, "%s %lld\n", line.name, line.value);
}
