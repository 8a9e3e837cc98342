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
  std::uint8_t skills[kSkillCount] = {};  // kSkillNone for no skill
};

struct Roster {
  std::int32_t count = 0;
  MemberRecord members[kMemberSlotCount] = {};
};

// What the extended panel shows when the write button is pressed. A row of
// -1 (or any row outside its table) means the combo has no selection: the
// file keeps that byte (for the character also its name field), and a skill
// without a row is stored as no skill.
struct MemberInput {
  int characterRow = -1;
  int classRow = -1;
  int attributeRow = -1;
  const char* levelText = "";
  const char* movementText = "";
  const char* jumpText = "";
  int skillRows[kSkillCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// The window's part in a member write, called in this order.
class MemberWriteDialog {
 public:
  virtual ~MemberWriteDialog() = default;
  // The character rule refused the row; the write ends.
  virtual void ShowRefusal(const char* message) = 0;
  // The limited numbers go back into their edits before the question.
  virtual void ShowLimited(std::int32_t level, std::int32_t movement, std::int32_t jump) = 0;
  // True only for Yes.
  virtual bool Confirm(const char* question) = 0;
};

// Finds the members in front of the first kRosterEnd and their names.
Outcome ReadRoster(FileAccess& file, const char* fileName, Roster& roster);

// Reads character, class, attribute, level, movement, jump and skills of one
// slot, and names the character; the held record changes only if all were read.
Outcome ReadMember(FileAccess& file, const char* fileName, int slot, Roster& roster);

// Checks, limits, confirms and writes one slot. The slot's held record
// changes only when the write reached the file.
Outcome WriteMember(FileAccess& file, const char* fileName, int slot, const MemberInput& input,
                    MemberWriteDialog& dialog, Roster& roster);
