// What an access operation tells its caller.
#pragma once

enum class Outcome {
  kDone,          // the file was opened and every step succeeded
  kInUse,         // another program holds the file open
  kReadOnly,      // the operation's mode writes, and the file is marked read-only
  kAccessDenied,  // the system refused the operation's mode
  kMissing,       // no such file in a folder that is there, or a folder in its place
  kOpenFailed,    // any other failed open: the folder or disk gone, a network error, ...
  kTooShort,      // shorter than the layout; nothing read or written
  kIoFailed,      // a seek, read or write failed after the open
  kRefused,       // member write: the character rule refused the row
  kDeclined,      // member write: the player did not confirm
  kNoSelection,   // no stage row to write, or a slot or entry outside its table
  kChanged,       // undo: the file no longer holds what was written
};

// True when the operation read or wrote what it was asked to.
inline bool Succeeded(Outcome outcome) { return outcome == Outcome::kDone; }
