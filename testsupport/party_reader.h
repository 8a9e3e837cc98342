// What a party file holds and what the editor's panels must show for it,
// decoded straight from the file's bytes at the positions of
// party_offsets.h, with none of save/'s code: the oracle of the tests that
// check the editor against the files themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/expected_names.h"
#include "testsupport/party_offsets.h"
#include "testsupport/reference.h"
#include "testsupport/sjis.h"

namespace ref {

using Bytes = std::vector<std::uint8_t>;

// One member slot's fields as the file holds them: every byte of the name
// field and all four of each skill.
struct MemberFields {
  std::uint8_t character = 0;
  std::uint8_t name[kNameWidth] = {};
  std::uint8_t classIndex = 0;
  std::uint8_t attribute = 0;
  std::uint8_t level = 0;
  std::uint8_t movement = 0;
  std::uint8_t jump = 0;
  SkillField skills[kSkills] = {};
};

struct PartyFields {
  int search = 0;
  int money = 0;  // 16 bits, little-endian
  int partyLevel = 0;
  int stage = 0;
  int members = 0;  // the slots in front of the first 255, at most nine
  std::uint8_t characters[kSlots] = {};
};

// Both need a file of kLayoutSize bytes or more, as every read of the editor
// does.
inline PartyFields ReadParty(const Bytes& bytes) {
  PartyFields party;
  party.search = bytes[kAtSearch];
  party.money = bytes[kAtMoney] | bytes[kAtMoney + 1] << 8;
  party.partyLevel = bytes[kAtPartyLevel];
  party.stage = bytes[kAtStage];
  while (party.members < kSlots) {
    const std::uint8_t character = bytes[SlotAt(party.members) + kAtCharacter];
    if (character == 255) break;
    party.characters[party.members++] = character;
  }
  return party;
}

inline MemberFields ReadMemberFields(const Bytes& bytes, int slot) {
  const std::int64_t o = SlotAt(slot);
  MemberFields m;
  m.character = bytes[o + kAtCharacter];
  for (int i = 0; i < kNameWidth; ++i) m.name[i] = bytes[o + kAtName + i];
  m.classIndex = bytes[o + kAtClass];
  m.attribute = bytes[o + kAtAttribute];
  m.level = bytes[o + kAtLevel];
  m.movement = bytes[o + kAtMovement];
  m.jump = bytes[o + kAtJump];
  for (int k = 0; k < kSkills; ++k) {
    for (int b = 0; b < kSkillWidth; ++b) m.skills[k][b] = bytes[SkillAt(slot, k) + b];
  }
  return m;
}

// The combo rows the member panel shows for a slot: character, class,
// attribute, then the eight skills; -1 where a value has no row. The rows
// come from reference.h's own tables.
struct MemberRows {
  int rows[3 + kSkills] = {};
};
inline MemberRows ShownRows(const MemberFields& m) {
  MemberRows shown;
  shown.rows[0] = CharacterRow(m.character);
  shown.rows[1] = ClassRow(m.classIndex);
  shown.rows[2] = AttributeRow(m.attribute);
  for (int k = 0; k < kSkills; ++k) shown.rows[3 + k] = SkillRow(m.skills[k]);
  return shown;
}

// A character's name as the member list shows it, in code page 932; "" for
// a value without a row.
inline const std::string& CharacterName(std::uint8_t character) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> converted;
    for (const char* text : expected_names::kCharacterTexts) converted.push_back(Sjis(text));
    converted.emplace_back();
    return converted;
  }();
  const int row = CharacterRow(character);
  return names[row < 0 ? names.size() - 1 : static_cast<std::size_t>(row)];
}

// The name field a write of character row stores: the name, cut to leave
// room for its NUL, then zeros.
inline Bytes NameField(int row) {
  const std::string& name = CharacterName(static_cast<std::uint8_t>(row));
  Bytes field(kNameWidth, 0);
  for (std::size_t i = 0; i < name.size() && i + 1 < field.size(); ++i) {
    field[i] = static_cast<std::uint8_t>(name[i]);
  }
  return field;
}

}  // namespace ref
