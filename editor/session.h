// The editor without its window: what each panel shows, which save and
// member are current, the write history, and the rules that keep them true
// to the files. The dialog forwards the player's events and shows what this
// holds; everything here runs without a window.
//
// The rule behind every event: each panel shows exactly what the file holds
// for its current target, or it has no target. A target becomes current only
// once its reads have succeeded; a read that fails ends the target it was
// for. A write goes ahead only while the file is, byte for byte, as it was
// when the panels were read from it.
#pragma once

#include <cstdint>

#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/directory.h"
#include "save/file.h"
#include "save/fingerprint.h"
#include "save/history.h"
#include "save/layout.h"
#include "save/roster.h"
#include "vocab/vocabulary.h"

// The six number edits: three of the basic panel, three of the member panel.
enum class NumberField { kSearch, kMoney, kLevel, kMemberLevel, kMovement, kJump };
inline constexpr int kNumberFieldCount = 6;

// The twelve combos of the member panel, the stage last.
enum class PickField {
  kCharacter,
  kClass,
  kAttribute,
  kFirstSkill,  // skill k is kFirstSkill + k
  kStage = kFirstSkill + kSkillCount,
};
inline constexpr int kPickFieldCount = static_cast<int>(PickField::kStage) + 1;
constexpr PickField SkillPick(int k) {
  return static_cast<PickField>(static_cast<int>(PickField::kFirstSkill) + k);
}

// The bytes kept of a number edit's text, its NUL included; typing beyond
// that is cut off.
inline constexpr int kNumberTextSize = 511;
// One step of a spin arrow.
inline constexpr int kMoneyStep = 100;

// Every message the editor shows. The texts themselves belong to the window.
enum class MessageId {
  kChooseSave,        // no current save
  kChooseMember,      // no current member
  kRefusedCharacter,  // name: the character the rule refused
  kWriteQuestion,     // before a member write
  kCannotRead,        // file: a read failed (the four below say why)
  kCannotReadInUse,
  kCannotReadReadOnly,
  kCannotReadDenied,
  kCannotWrite,
  kCannotWriteInUse,
  kCannotWriteReadOnly,
  kCannotWriteDenied,
  kChangedSinceShown,  // file: a write refused, the file is not as it was shown
  // file; numbers[0]: member number (from 1); name: the character typed
  // for. The game put another character, or none, in the slot since.
  kMemberChangedSinceShown,
  kWrittenInPart,    // file: a write failed after some of its bytes went in
  kUndoFileMissing,  // file: an undo whose file is gone; the write is forgotten
  kCannotUndo,
  kCannotUndoInUse,
  kCannotUndoReadOnly,
  kCannotUndoDenied,
  kChangedSinceWritten,      // file: an undo refused, the file is not as the write left it
  kUndoQuestion,             // file: a write with nothing more to tell
  kUndoBasicQuestion,        // file; numbers: search, money, level that come back
  kUndoMemberQuestion,       // file; numbers[0]: member number (from 1); name
  kUndoMemberStageQuestion,  // the same, and stage: the stage that comes back
  kCloseQuestion,            // closing with fields changed and not written
};

struct Message {
  MessageId id = MessageId::kCannotRead;
  VocabularyRow file = {};   // the party file's name
  VocabularyRow name = {};   // a character's name
  VocabularyRow stage = {};  // a stage's name
  std::int32_t numbers[3] = {};
};

// What a read of the folder's changes came to, for the schedule.
enum class FollowOutcome {
  kDone,
  kRetry,  // a file to read was held, too short or changing, or the listing failed
  kBusy,   // an event of the session's was running (its box is up): nothing read
};

// Where messages go: a box with OK, or a Yes/No question. Each comes once
// the panels and targets are as they will stay after the event.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void Tell(const Message& message) = 0;
  // True only for Yes.
  virtual bool Ask(const Message& message) = 0;
};

class EditorSession {
 public:
  EditorSession(FileAccess& file, DirectoryLister& directory, Prompter& prompter);
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // Lists the save folder (the current directory). Reports nothing.
  void Start();

  // --- events -------------------------------------------------------------
  // A save row chosen by any means (click, keys, selection change); a row
  // outside the list (a click on no row) reads nothing and changes nothing.
  void ChooseSave(int row);
  // The same for a member row.
  void ChooseMember(int row);
  // What the player typed or picked; nothing is read or written.
  void SetText(NumberField field, const char* text);
  void Pick(PickField field, int row);
  // A spin arrow: up (direction > 0) or down from the number the edit
  // shows, brought into the field's range.
  void Step(NumberField field, int direction);
  void Toggle();
  // The write buttons: each writes only the panel the view shows.
  void WriteBasic();
  void WriteExtended();
  // Takes back the newest remembered write, once the player says Yes.
  void Undo();
  // The save folder changed under the editor: the game saved, made or
  // deleted a save. Lists the folder again and reads again what changed;
  // tells nothing and never writes. A current save saved over is shown anew
  // unless a field holds typing: then both panels hold, with what the next
  // write is checked against, and are read once the typing has gone. A
  // current save that is gone ends its target. Refused while an event of
  // the session runs, its boxes included.
  FollowOutcome FolderChanged();
  // Panels without typing that may be behind their file: the schedule calls
  // FolderChanged at the next quiet moment. A keystroke never opens a file.
  // A listing that failed is wanted again too.
  bool readWanted() const {
    return listPending_ ||
           ((behind_ || memberMoved_) && currentSave_ >= 0 && !HasUnwrittenChanges());
  }
  // An event of the session runs: a box of its own may be up.
  bool busy() const { return inEvent_; }
  // The player asks to close: true when the window may close. With changes
  // not written the player is asked first.
  bool Close();
  // The system asks whether the session may end (logoff, shutdown). As
  // Close, but never a second box while one is up, and never a question
  // when the end cannot be refused (critical).
  bool QueryEnd(bool critical);

  // --- what is shown ------------------------------------------------------
  const SaveCatalogue& catalogue() const { return catalogue_; }
  // The member list's rows: the first rosterRows() members of roster().
  const Roster& roster() const { return roster_; }
  int rosterRows() const { return roster_.count; }
  const char* Text(NumberField field) const { return texts_[static_cast<int>(field)]; }
  int Picked(PickField field) const { return picks_[static_cast<int>(field)]; }
  int currentSave() const { return currentSave_; }
  int currentMember() const { return currentMember_; }
  bool extended() const { return extended_; }
  // Off while member 0 is current: its character is the party's leader.
  bool characterEnabled() const { return currentMember_ != 0; }
  bool canUndo() const { return !history_.Empty(); }
  // True while a panel with a target holds a field whose number or row is
  // not what it showed when it was read: the player's, not written yet.
  bool HasUnwrittenChanges() const { return BasicChanged() || StageChanged() || MemberChanged(); }
  // Change whenever the save list's rows or the member list's rows change.
  unsigned saveListVersion() const { return saveListVersion_; }
  unsigned memberListVersion() const { return memberListVersion_; }

  // What was read last: for tests and the window's own checks.
  const BasicData& basicData() const { return basic_; }
  const WriteHistory& history() const { return history_; }

 private:
  // Reads for what the player did not ask for: shared, so that the game can
  // still save. Only the save the player reads or writes is opened alone.
  class SharedReads final : public ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    OpenStatus Open(const char* name, OpenMode mode) override {
      return mode == OpenMode::kWrite ? OpenStatus::kAccessDenied : inner_.OpenShared(name);
    }
  };
  // Marks the session busy for the length of an event; events may nest.
  class Event {
   public:
    explicit Event(EditorSession& session) : session_(session), was_(session.inEvent_) {
      session_.inEvent_ = true;
    }
    ~Event() { session_.inEvent_ = was_; }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

   private:
    EditorSession& session_;
    bool was_;
  };
  // Everything one read of a save found; the panels take it in one step.
  struct SaveRead {
    Fingerprint taken;
    BasicData basic;
    Roster roster;
    std::uint8_t stage = 0;
    int member = -1;  // the member read, or -1
  };
  // Which panels a read overwrites; the others keep what the player typed.
  enum Panels : unsigned { kNoPanel = 0, kBasicPanel = 1, kMemberPanel = 2, kBothPanels = 3 };

  void Load(int index, int member);
  Outcome ReadSave(FileAccess& file, const char* name, int member, SaveRead& read);
  Outcome ReadSteady(FileAccess& file, const char* name, int member, SaveRead& read);
  void Take(int index, const SaveRead& read, unsigned overwrite);
  bool BasicChanged() const;
  bool StageChanged() const;
  bool MemberChanged() const;
  bool Changed(NumberField field) const;
  void MarkShown(NumberField first, NumberField last);
  void AfterWrite(const char* name, Outcome written, unsigned wrote);
  bool Follow(const char* followed, unsigned overwrite, const char* readAnyway);
  void ShowWritten(unsigned wrote);
  bool RefreshRows(const char* readAnyway);
  void DropTargets();
  void DropMember();
  void ShowMember(int slot);
  void ClearMember();
  void SetNumber(NumberField field, std::int32_t value);
  bool WriteExtendedAllowed(const char* name, int pos);
  Message UndoQuestion(const WriteRecord& record) const;
  void UndoFailed(const char* file, Outcome outcome);
  void RememberWrite(Outcome written);
  void ReportWrite(const char* file, Outcome written);
  void Report(MessageId plain, const char* file, Outcome outcome);
  void Hold(const Message& message);
  void Hold(MessageId id, const char* file);
  void Flush();
  std::int32_t Held(NumberField field) const;
  const char* FileName(int index) const;
  // The catalogue row of the file name, or -1.
  int IndexOf(const char* name) const;
  void Rebuild();

  FileAccess& file_;
  DirectoryLister& directory_;
  Prompter& prompter_;
  RecordingFile recorder_;
  SharedReads shared_;

  SaveCatalogue catalogue_;
  BasicData basic_;
  Roster roster_;
  Fingerprint shown_;  // the current save as its panels were read
  char texts_[kNumberFieldCount][kNumberTextSize] = {};
  int picks_[kPickFieldCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // What each field showed when it was last read: a number, or none.
  std::int32_t shownNumbers_[kNumberFieldCount] = {};
  bool shownHasNumber_[kNumberFieldCount] = {};
  int shownPicks_[kPickFieldCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // The file may hold more than the fields without typing show: a change
  // was heard while typing held the panels, or a read of it failed.
  bool behind_ = false;
  // The game put another character, or none, in the slot of the member
  // panel's typing: its write is refused until a member is chosen.
  bool memberMoved_ = false;
  VocabularyRow movedName_ = {};
  bool inEvent_ = false;
  bool listPending_ = false;  // the last listing failed: the rows may be behind
  int currentSave_ = -1;
  int currentMember_ = -1;
  bool extended_ = false;
  // The one message of the event, told when it ends.
  Message held_;
  bool holding_ = false;
  unsigned saveListVersion_ = 0;
  unsigned memberListVersion_ = 0;
  WriteHistory history_;
};
