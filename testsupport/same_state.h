// What the editor holds, and whether two held values are the same, field by
// field; a text field compares all its bytes, those behind its NUL too.
#pragma once

#include <cstring>

#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/roster.h"

inline bool SameRecord(const MemberRecord& a, const MemberRecord& b) {
  return a.character == b.character && std::memcmp(a.name, b.name, sizeof a.name) == 0 &&
         a.classIndex == b.classIndex && a.attribute == b.attribute && a.level == b.level &&
         a.movement == b.movement && a.jump == b.jump &&
         std::memcmp(a.skills, b.skills, sizeof a.skills) == 0 &&
         std::memcmp(a.skillUpper, b.skillUpper, sizeof a.skillUpper) == 0;
}

inline bool SameRoster(const Roster& a, const Roster& b) {
  if (a.count != b.count) return false;
  for (int s = 0; s < kMemberSlotCount; ++s) {
    if (!SameRecord(a.members[s], b.members[s])) return false;
  }
  return true;
}

inline bool SameCatalogue(const SaveCatalogue& a, const SaveCatalogue& b) {
  return a.count == b.count && a.currentStage == b.currentStage &&
         std::memcmp(a.fileNames, b.fileNames, sizeof a.fileNames) == 0 &&
         std::memcmp(a.stageNames, b.stageNames, sizeof a.stageNames) == 0;
}

// What the editor holds between operations.
struct HeldState {
  SaveCatalogue catalogue;
  BasicData basic;
  Roster roster;
};

inline bool SameHeld(const HeldState& a, const HeldState& b) {
  return SameCatalogue(a.catalogue, b.catalogue) && a.basic.search == b.basic.search &&
         a.basic.money == b.basic.money && a.basic.level == b.basic.level &&
         SameRoster(a.roster, b.roster);
}
