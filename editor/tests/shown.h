// What the window shows of a session, read through its own accessors: the
// tests compare it before and after an event, and at the moment of a box.
#pragma once

#include <string>
#include <vector>

#include "editor/session.h"

// The targets, the member list's rows and every number and row of both
// panels.
struct Shown {
  int save = -1;
  int member = -1;
  int rosterRows = 0;
  std::vector<std::string> texts;
  std::vector<int> picks;
  bool operator==(const Shown& other) const {
    return save == other.save && member == other.member && rosterRows == other.rosterRows &&
           texts == other.texts && picks == other.picks;
  }
};

inline Shown ShownBy(const EditorSession& session) {
  Shown shown;
  shown.save = session.currentSave();
  shown.member = session.currentMember();
  shown.rosterRows = session.rosterRows();
  for (int f = 0; f < kNumberFieldCount; ++f) {
    shown.texts.push_back(session.Text(static_cast<NumberField>(f)));
  }
  for (int f = 0; f < kPickFieldCount; ++f) {
    shown.picks.push_back(session.Picked(static_cast<PickField>(f)));
  }
  return shown;
}
