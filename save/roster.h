// The members of a party file: roster, member read and member write.
#pragma once

#include <cstdint>

#include "save/file.h"
#include "save/layout.h"
#include "save/outcome.h"
#include "vocab/vocabulary.h"

struct MemberRecord {
  std::uint8_t character = 0;
  VocabularyRow name = {};
  std::uint8_t classIndex = 0;
  std::uint8_t attribute = 0;  // row of kAttributeNames + 1
  std::uint8_t level = 0;
  std::uint8_t movement = 0;
  std::uint8_t jump = 0;
  std::uint8_t skills[kSkillCount] = {};  // the low byte; kSkillNone for no skill
  // The three bytes above each low byte: 0, 0, 0 beside a skill, FF, FF, FF
  // beside no skill, anything in a file the editor did not write.
  std::uint8_t skillUpper[kSkillCount][kSkillFieldWidth - 1] = {};
};

// The row of kSkillNames that skill k's four bytes are, or -1 when they are
// no row's bytes: such a skill is shown without a row and kept as it is.
int SkillRowOf(const MemberRecord& member, int k);

struct Roster {
  std::int32_t count = 0;
  MemberRecord members[kMemberSlotCount] = {};
};

// What the extended panel shows when the write button is pressed. A row of
// -1 (or any row outside its table) means the combo has no selection: the
// file keeps that field's bytes as they are.
struct MemberInput {
  int characterRow = -1;
  int classRow = -1;
  int attributeRow = -1;
  const char* levelText = "";
  const char* movementText = "";
  const char* jumpText = "";
  int skillRows[kSkillCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int stageRow = -1;  // written in the same open as the member
};

// Finds the members in front of the first kRosterEnd and their names.
Outcome ReadRoster(FileAccess& file, const char* fileName, Roster& roster);

// Reads character, class, attribute, level, movement, jump and skills of one
// slot, and names the character; the held record changes only if all were read.
Outcome ReadMember(FileAccess& file, const char* fileName, int slot, Roster& roster);

// The record a write of input over held stores: the numbers converted and
// brought into their ranges, the rows taken where the input has one.
MemberRecord PlannedMember(const MemberInput& input, const MemberRecord& held);

// Writes one slot as PlannedMember plans it over the held record, and the
// stage, in one open. The name field is written only with a new character.
// A character the rule refuses is kRefused, before anything is opened. The
// slot's held record changes only when the write reached the file; the
// stage is learnt from the reads after it.
Outcome WriteMember(FileAccess& file, const char* fileName, int slot, const MemberInput& input,
                    Roster& roster);
