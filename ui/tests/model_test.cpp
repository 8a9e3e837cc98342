// Random sessions on the real editor window, with faults on the save folder
// between the player's actions. Beside the window runs a second editor
// session without a window, over a copy of the folder held in memory. The
// test tells it what the player did, as the test itself reads the action: a
// click on row 2 chooses row 2, a click below the rows chooses none, Down
// chooses the row below the one highlighted, Enter in the compact view
// presses the basic write. Every fault and every answer goes to both.
//
// The folder's changes reach the window as the watch's thread brings them:
// the test posts the watch's message (the watch itself watches an empty
// folder, so that no other read comes) and handles the window's messages
// until the window's own follow timer has read the folder; at that moment
// the second session is told that the folder changed. A read that found the
// current save held leaves a retry due: the retry is a later step of its
// own, which lets that timer fire and tells the second session again. A
// change that comes while a box is up is posted from the box and must wait
// until its event has ended. An event that leaves panels without typing
// behind their file (the second session's readWanted) has the window read
// the folder at the next quiet moment, and the second session then.
//
// On real files the game opens its saves beside Yrrn as the C run-time's
// fopen does, at every call Yrrn makes on a file and between the steps:
// only the file the player's event reads or writes may refuse it.
//
// After every step: the window shows what its own session holds; that
// session holds what the second one does; the boxes say what the second one
// said, in order; both folders hold the same bytes. A difference means the
// window did not pass on what the player did, passed on something else, or
// does not show what its session holds.
//
// YRRN_MODEL_SESSIONS sets the number of sessions (YRRN_MODEL_STEPS their
// length), YRRN_MODEL_SEED the first seed; a failure prints the seed and a
// shortened sequence that still fails.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/session.h"
#include "save/directory.h"
#include "save/file.h"
#include "save/history.h"
#include "testsupport/env_number.h"
#include "testsupport/file_holder.h"
#include "testsupport/memory_folder.h"
#include "testsupport/party_bytes.h"
#include "testsupport/party_offsets.h"
#include "testsupport/random_party.h"
#include "testsupport/random_sessions.h"
#include "testsupport/sjis.h"
#include "testsupport/temp_folder.h"
#include "testsupport/utf16.h"
#include "ui/messages.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace lay = expected_layout;

// The window's widths in its two views.
constexpr int kCompactView = 295;
constexpr int kExpandedView = 680;

// --- the save folder ------------------------------------------------------------

struct Node {
  bool folder = false;
  Bytes bytes;
  bool operator==(const Node& o) const { return folder == o.folder && bytes == o.bytes; }
};
using Contents = std::map<std::string, Node>;

// Where a session's files live, and how another program changes them.
class SaveFolder {
 public:
  virtual ~SaveFolder() = default;
  virtual void Put(const std::string& name, const Node& node) = 0;
  virtual void Remove(const std::string& name) = 0;
  virtual void Hold(const std::string& name) = 0;
  virtual void Release(const std::string& name) = 0;
  virtual Contents Read() = 0;
  // The names in the order a search of the folder yields them.
  virtual std::vector<std::string> Listed() = 0;
  // The dialog's seams; null for the real ones.
  virtual FileAccess* file() = 0;
  virtual DirectoryLister* directory() = 0;
  virtual StartupPlatform* startup() = 0;

  // The game's own opens, on real files only: memory knows no sharing.
  // The file the player's event reads or writes, which Yrrn may hold alone
  // meanwhile ("" between events).
  virtual void SetPlayerFile(const std::string&) {}
  // The files whose open the game was refused inside Yrrn's calls since
  // the last time, each with what Yrrn was doing.
  virtual std::vector<std::string> TakeRefused() { return {}; }
  // The names of which the game is refused an open now.
  virtual std::vector<std::string> RefusedNow(const std::vector<std::string>&) { return {}; }
  // How many opens the game tried.
  virtual int gameOpens() const { return 0; }
};

// Held in memory: testsupport's folder behind the file and directory seams.
class HeldInMemory final : public SaveFolder, DirectoryLister, StartupPlatform {
 public:
  // Lists in the order of another folder: the copy of a real one must give
  // its rows in the real search's order.
  void ListAs(SaveFolder* other) { order_ = other; }

  void Put(const std::string& name, const Node& node) override {
    if (node.folder) {
      folder_.PutFolder(name);
    } else {
      folder_.PutFile(name, node.bytes);
      if (held_.count(name) != 0) folder_.SetLock(name, MemoryFolder::Lock::kInUse);
    }
  }
  void Remove(const std::string& name) override { folder_.Remove(name); }
  void Hold(const std::string& name) override {
    held_.insert(name);
    if (folder_.File(name) != nullptr) folder_.SetLock(name, MemoryFolder::Lock::kInUse);
  }
  void Release(const std::string& name) override {
    held_.erase(name);
    if (folder_.File(name) != nullptr) folder_.SetLock(name, MemoryFolder::Lock::kNone);
  }
  Contents Read() override {
    Contents contents;
    for (const auto& entry : folder_.Entries()) {
      contents[entry.first] = Node{entry.second.folder, entry.second.bytes};
    }
    return contents;
  }
  std::vector<std::string> Listed() override {
    Names names;
    folder_.ForEachMatch(kPartyFilePattern, names);
    return names.names;
  }
  FileAccess* file() override { return &folder_; }
  DirectoryLister* directory() override { return this; }
  StartupPlatform* startup() override { return this; }

  ListResult ForEachMatch(const char* pattern, Visitor& visitor) override {
    if (order_ == nullptr) return folder_.ForEachMatch(pattern, visitor);
    Names matches;
    if (folder_.ForEachMatch(pattern, matches) != ListResult::kListed) return ListResult::kFailed;
    std::vector<std::string> names;
    for (const std::string& name : order_->Listed()) {
      if (std::find(matches.names.begin(), matches.names.end(), name) != matches.names.end()) {
        names.push_back(name);
      }
    }
    for (const std::string& name : matches.names) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    for (const std::string& name : names) {
      if (!visitor.Visit(name.c_str(), matches.stamps[name])) break;
    }
    return ListResult::kListed;
  }

  bool EntryExists(const char*) override { return true; }
  bool AskYesNo(const char*) override { return false; }
  bool ChooseFolder(const char*) override { return false; }
  bool EnterFolder(const char*) override { return true; }
  void Exit(int) override {}

 private:
  class Names final : public Visitor {
   public:
    bool Visit(const char* name, const EntryStamp& stamp) override {
      names.push_back(name);
      stamps[name] = stamp;
      return true;
    }
    std::vector<std::string> names;
    std::map<std::string, EntryStamp> stamps;
  };

  MemoryFolder folder_;
  std::set<std::string> held_;
  SaveFolder* order_ = nullptr;
};

// The game opens a save as the C run-time's fopen does: to read and write,
// sharing both. Only a handle that holds the file without sharing them
// refuses it, with a sharing violation.
bool GameIsRefused(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::wstring WideFrom932(const std::string& text) {
  const int length = MultiByteToWideChar(932, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(932, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length) - 1);
  return wide;
}

// Yrrn's real file, and the game opening the file Yrrn has open at every
// call Yrrn makes on it: at start-up, in the folder's reads and inside the
// player's events. The game's open is closed at once, so Yrrn sees nothing.
class GameBeside final : public ForwardingFile {
 public:
  GameBeside(FileAccess& inner, std::string folder)
      : ForwardingFile(inner), folder_(Wide(folder) + L"\\") {}

  OpenStatus Open(const char* name, OpenMode mode) override {
    name_ = name;
    const OpenStatus status = inner_.Open(name, mode);
    Try("as Yrrn opened it");
    return status;
  }
  OpenStatus OpenShared(const char* name) override {
    name_ = name;
    const OpenStatus status = inner_.OpenShared(name);
    Try("as Yrrn opened it shared");
    return status;
  }
  std::int64_t Length() override {
    Try("as Yrrn asked its length");
    return inner_.Length();
  }
  bool Seek(std::int64_t offset) override {
    Try("as Yrrn moved in it");
    return inner_.Seek(offset);
  }
  std::int64_t Read(void* buffer, std::size_t size) override {
    const std::int64_t read = inner_.Read(buffer, size);
    Try("as Yrrn read it");
    return read;
  }
  bool Write(const void* buffer, std::size_t size) override {
    const bool written = inner_.Write(buffer, size);
    Try("as Yrrn wrote it");
    return written;
  }
  void Close() override {
    Try("as Yrrn closed it");
    inner_.Close();
  }

  std::string player;
  std::vector<std::string> refused;
  int tried = 0;

 private:
  void Try(const char* when) {
    if (!inner_.IsOpen() || name_ == player) return;
    ++tried;
    if (GameIsRefused(folder_ + WideFrom932(name_))) {
      refused.push_back(name_ + " " + when +
                        (player.empty() ? "" : " (the player's is " + player + ")"));
    }
  }

  std::wstring folder_;
  std::string name_;
};

// Real files in a temporary game folder, reached through the real file and
// directory search; another handle without sharing stands for a program
// that holds a file, and the game opens its saves as fopen does.
class DiskFolder final : public SaveFolder {
 public:
  DiskFolder() : beside_(file_, game_.path() + "\\save") {}

  void Put(const std::string& name, const Node& node) override {
    Remove(name);
    if (node.folder) {
      game_.MakeSaveFolder(name);
    } else {
      game_.WriteSave(name, node.bytes);
    }
  }
  void Remove(const std::string& name) override { game_.RemoveSave(name); }
  void Hold(const std::string& name) override {
    if (held_.count(name) != 0) return;
    if (!held_[name].Hold(game_.SavePath(name).c_str())) held_.erase(name);
  }
  void Release(const std::string& name) override { held_.erase(name); }
  Contents Read() override {
    Contents contents;
    for (const std::string& name : Search("*")) {
      Node node;
      node.folder =
          (GetFileAttributesA(game_.SavePath(name).c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (!node.folder) node.bytes = ReadThroughHolder(name);
      contents[name] = node;
    }
    return contents;
  }
  std::vector<std::string> Listed() override { return Search(kPartyFilePattern); }
  FileAccess* file() override { return &beside_; }
  DirectoryLister* directory() override { return nullptr; }
  StartupPlatform* startup() override { return nullptr; }

  void SetPlayerFile(const std::string& name) override { beside_.player = name; }
  std::vector<std::string> TakeRefused() override {
    std::vector<std::string> refused;
    refused.swap(beside_.refused);
    return refused;
  }
  std::vector<std::string> RefusedNow(const std::vector<std::string>& names) override {
    std::vector<std::string> refused;
    for (const std::string& name : names) {
      ++opens_;
      if (GameIsRefused(Wide(game_.SavePath(name)))) refused.push_back(name);
    }
    return refused;
  }
  int gameOpens() const override { return opens_ + beside_.tried; }

 private:
  std::vector<std::string> Search(const char* pattern) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(game_.SavePath(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = data.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
  }

  // A held file is read through its holder's handle, as only it can.
  Bytes ReadThroughHolder(const std::string& name) {
    const auto it = held_.find(name);
    return it == held_.end() ? game_.ReadSave(name) : it->second.Read(game_.SavePath(name));
  }

  // Declared first, destroyed last: the folder outlives every handle on it.
  GameFolder game_;
  std::map<std::string, FileHolder> held_;
  CFile file_;
  GameBeside beside_;
  int opens_ = 0;
};

// --- a session ----------------------------------------------------------------------

enum class Kind {
  // The player. Edits, spins and combos are those of the panel in view.
  kClickSave,       // a: row (past the rows: the empty part of the list)
  kRightClickSave,  // a: row
  kKeySave,         // a: which of kMoveKeys, pressed in the save list
  kClickMember,     // the same three for the member list
  kRightClickMember,
  kKeyMember,
  kPaste,      // a: edit; text set at once, as a paste or the IME puts it
  kType,       // a: edit; text typed key by key over the selected text
  kEditUndo,   // a: edit; Ctrl+Z in it undoes the typing, not a write
  kSpinKey,    // a: edit, b: 1 for up; the arrow key in the spin's edit
  kSpinClick,  // a: edit, b: 1 for the upper half of the spin
  kPick,       // a: combo, b: row
  kComboKey,   // a: combo (a % 12) and which of kMoveKeys (a / 12)
  kToggle,
  kWriteBasic,
  kWriteExtended,
  kEnter,     // a: where the focus is: 0..2 an edit, 3 the save list
  kUndoMenu,  // the system menu's item
  kUndoKey,   // Ctrl+Z, a: in the save list (0) or the member list (1)
  kClose,     // a: Esc in the save list or an edit, or the close box
  // The game or another program.
  kHold,  // a: which entry of the folder
  kRelease,
  kDelete,
  kShrink,    // b: the new length
  kLengthen,  // b: bytes added
  kMakeFolder,
  kNewFile,    // a: which name, b: seed of its bytes
  kGameSaves,  // b: seed; the game writes a save of its own over the file
  // The window reads the folder, on its own timer, and so does the second
  // session: after the watch's message, or when a retry is due.
  kFolderChanged,
  kRetryDue,
};

struct Step {
  explicit Step(Kind k, int first = 0, int second = 0) : kind(k), a(first), b(second) {}
  Kind kind;
  int a;
  int b;
  bool yes = true;  // the answer to a question the step brings
  std::string text;
  // While the step's first box is up: 0 nothing; the game saves (1), a new
  // file (2), a deletion (3), or only the watch's message (4); seed for it.
  int box = 0;
  int seed = 0;
};

struct Session {
  unsigned seed = 0;
  bool onDisk = false;
  Contents initial;
  std::vector<Step> steps;
};

// The keys that move a list's or a closed combo's selection.
const int kMoveKeys[] = {VK_UP, VK_DOWN, VK_HOME, VK_END};
const char* const kMoveKeyNames[] = {"Up", "Down", "Home", "End"};

const int kEditIds[kNumberFieldCount] = {IDC_EDIT_SEARCH,       IDC_EDIT_MONEY, IDC_EDIT_LEVEL,
                                         IDC_EDIT_MEMBER_LEVEL, IDC_EDIT_MOVE,  IDC_EDIT_JUMP};
const int kSpinIds[kNumberFieldCount] = {IDC_SPIN_SEARCH,       IDC_SPIN_MONEY, IDC_SPIN_LEVEL,
                                         IDC_SPIN_MEMBER_LEVEL, IDC_SPIN_MOVE,  IDC_SPIN_JUMP};
const char* const kFieldNames[kNumberFieldCount] = {"search",       "money",    "level",
                                                    "member level", "movement", "jump"};
// In the order of PickField: character, class, attribute, the skills, the stage.
const int kComboIds[kPickFieldCount] = {IDC_COMBO_CHARACTER, IDC_COMBO_CLASS,  IDC_COMBO_ATTRIBUTE,
                                        IDC_COMBO_SKILL1,    IDC_COMBO_SKILL2, IDC_COMBO_SKILL3,
                                        IDC_COMBO_SKILL4,    IDC_COMBO_SKILL5, IDC_COMBO_SKILL6,
                                        IDC_COMBO_SKILL7,    IDC_COMBO_SKILL8, IDC_COMBO_STAGE};

std::string SaveName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "party%03d.dat", n);
  return name;
}

// A party file with a random roster and random values, in range or not.
Bytes RandomParty(std::mt19937& rng, std::size_t length = 0) {
  Random random(static_cast<std::uint32_t>(rng()));
  RandomPartyShape shape;
  shape.size = length;
  if (length == 0) shape.size = random.Below(4) == 0 ? lay::kLayoutSize : 2048 + random.Below(65);
  shape.end = {100, 0, 9};
  shape.character = {90, 0, 31, 32, 254};
  shape.classIndex = {100, 0, 8};
  shape.attribute = {100, 0, 7};
  shape.level = {100, 0, 120};
  shape.movement = {100, 0, 12};
  shape.jump = {100, 0, 12};
  shape.skills = {4, 0, 0, 1, 0, 90};
  shape.pastEnd = false;
  shape.stage = Odds{100, 0, 28};
  shape.money = Odds{75, 0, 10000, 10001, 65535};
  shape.search = Odds{100, 0, 25};
  return RandomPartyBytes(random, shape);
}

// Texts in and out of range, without a number, and in full-width digits as
// a Japanese IME types them.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t = {
        "",   "abc", "-",  "0",   "1",   "-5",   "-50",   "+7",    " 12",         "3x",
        "20", "21",  "99", "100", "250", "9999", "10000", "12345", "99999999999", "-99999999999"};
    for (const char* wide : {u8"１２３４", u8"－５", u8"９９", u8"２０"}) t.push_back(Sjis(wide));
    return t;
  }();
  return texts;
}

Session MakeSession(unsigned seed, bool onDisk, int steps) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Session session;
  session.seed = seed;
  session.onDisk = onDisk;
  const int files = pick(1, 4);
  for (int i = 1; i <= files; ++i) session.initial[SaveName(i)].bytes = RandomParty(rng);

  // Per hundred steps, the player's actions, then the faults.
  const struct {
    Kind kind;
    int weight;
  } kinds[] = {{Kind::kClickSave, 9},
               {Kind::kRightClickSave, 3},
               {Kind::kKeySave, 5},
               {Kind::kClickMember, 6},
               {Kind::kRightClickMember, 2},
               {Kind::kKeyMember, 4},
               {Kind::kPaste, 8},
               {Kind::kType, 5},
               {Kind::kEditUndo, 2},
               {Kind::kSpinKey, 3},
               {Kind::kSpinClick, 3},
               {Kind::kPick, 8},
               {Kind::kComboKey, 3},
               {Kind::kToggle, 5},
               {Kind::kWriteBasic, 5},
               {Kind::kWriteExtended, 6},
               {Kind::kEnter, 4},
               {Kind::kUndoMenu, 3},
               {Kind::kUndoKey, 2},
               {Kind::kClose, 1},
               {Kind::kHold, 3},
               {Kind::kRelease, 3},
               {Kind::kDelete, 1},
               {Kind::kShrink, 1},
               {Kind::kLengthen, 1},
               {Kind::kMakeFolder, 1},
               {Kind::kNewFile, 1},
               {Kind::kGameSaves, 3},
               {Kind::kFolderChanged, 3},
               {Kind::kRetryDue, 3}};
  int total = 0;
  for (const auto& k : kinds) total += k.weight;

  for (int i = 0; i < steps; ++i) {
    int roll = pick(0, total - 1);
    Kind kind = Kind::kToggle;
    for (const auto& k : kinds) {
      if (roll < k.weight) {
        kind = k.kind;
        break;
      }
      roll -= k.weight;
    }
    Step step{kind, pick(0, 47), 0};
    switch (kind) {
      case Kind::kSpinKey:
      case Kind::kSpinClick:
        step.b = pick(0, 1);
        break;
      case Kind::kPick:
        step.b = pick(0, 85);
        // The characters the rule refuses, and the one only member 0 may be.
        if (step.a % kPickFieldCount == 0 && pick(0, 1) == 0)
          step.b = std::vector<int>{0, 2, 31}[pick(0, 2)];
        break;
      case Kind::kShrink:
        step.b = pick(0, static_cast<int>(lay::kLayoutSize) - 1);
        break;
      case Kind::kLengthen:
        step.b = pick(1, 400);
        break;
      case Kind::kNewFile:
      case Kind::kGameSaves:
        step.b = static_cast<int>(rng() & 0x7FFFFFFF);
        break;
      default:
        break;
    }
    if (kind == Kind::kPaste || kind == Kind::kType) {
      const std::vector<std::string>& texts = Texts();
      step.text =
          pick(0, 3) == 0
              ? std::to_string(pick(-300, 20000))
              : texts[static_cast<std::size_t>(pick(0, static_cast<int>(texts.size()) - 1))];
      // Keys type ASCII only.
      if (kind == Kind::kType && !step.text.empty() &&
          static_cast<unsigned char>(step.text[0]) >= 0x80) {
        step.text = "1234";
      }
    }
    // Mostly No to the question on closing: Yes ends the session.
    step.yes = kind == Kind::kClose ? pick(0, 2) == 0 : pick(0, 3) != 0;
    if (kind < Kind::kHold && pick(0, 3) == 0) {
      step.box = pick(1, 4);
      step.seed = static_cast<int>(rng() & 0x7FFFFFFF);
    }
    session.steps.push_back(step);
    // The watch's message comes mostly right after the folder changed.
    const bool fault = kind >= Kind::kHold && kind <= Kind::kGameSaves;
    if (fault && i + 1 < steps && pick(0, 1) == 0) {
      session.steps.push_back(Step{Kind::kFolderChanged});
      ++i;
    }
  }
  return session;
}

// --- input as the player gives it ---------------------------------------------------

void SetKeyState(int key, bool down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[key] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// Handles what is queued as the dialog's own loop does: the message filter
// (which hands the dialog its PreTranslateMessage), then the dialog manager.
// Painting waits for the boxes' loops and the end: it changes nothing the
// checks look at, and under Xvfb it took a quarter of the time. Timers wait
// too: the window's reload timer fires where a step lets it, and the second
// session reads the folder then (inside a box's loop it may fire, and the
// window must hold the read back until the event is over).
void DialogPump(HWND dialog) {
  MSG msg;
  constexpr UINT kAllButPaintAndTimers = PM_QS_INPUT | (QS_POSTMESSAGE << 16) | PM_QS_SENDMESSAGE;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | kAllButPaintAndTimers)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (CallMsgFilterA(&msg, MSGF_DIALOGBOX)) continue;
    if (IsDialogMessageA(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A key pressed and let go while control has the focus, through the
// dialog's loop; ctrl holds Ctrl down meanwhile.
void PressKey(HWND dialog, HWND control, int key, bool ctrl = false) {
  SetFocus(control);
  if (ctrl) SetKeyState(VK_CONTROL, true);
  PostMessageA(control, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
  DialogPump(dialog);
  PostMessageA(control, WM_KEYUP, static_cast<WPARAM>(key), static_cast<LPARAM>(0xC0000001u));
  DialogPump(dialog);
  if (ctrl) SetKeyState(VK_CONTROL, false);
}

// Typed characters go where the focus is.
void TypeChars(HWND dialog, HWND control, const std::string& text) {
  SetFocus(control);
  for (char c : text) {
    PostMessageA(control, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    DialogPump(dialog);
  }
}

// A click with either button at a point of control, the button's state down
// while it is down.
void ClickAt(HWND dialog, HWND control, POINT at, bool right) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  if (right) {
    // A list follows the right button in a loop of its own until the button
    // comes up: the release waits in the queue.
    SetKeyState(VK_RBUTTON, true);
    PostMessageA(control, WM_RBUTTONUP, 0, where);
    SendMessageA(control, WM_RBUTTONDOWN, MK_RBUTTON, where);
    SetKeyState(VK_RBUTTON, false);
  } else {
    SetKeyState(VK_LBUTTON, true);
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SetKeyState(VK_LBUTTON, false);
    SendMessageA(control, WM_LBUTTONUP, 0, where);
  }
  DialogPump(dialog);
}

int ListCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

int ListNext(HWND list, int flags) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), flags));
}

// The row at a point of the list, or -1 for none.
int RowAt(HWND list, POINT at) {
  LVHITTESTINFO hit = {};
  hit.pt = at;
  SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return (hit.flags & LVHT_ONITEM) != 0 ? hit.iItem : -1;
}

// Where a click on row (or below the rows, for -1) lands; false when the
// list has no such place on screen.
bool PointOf(HWND list, int row, POINT& at) {
  RECT client;
  GetClientRect(list, &client);
  if (row >= 0) {
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RECT rect = {};
    rect.left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    at = {rect.left + 4, (rect.top + rect.bottom) / 2};
  } else {
    int below = client.bottom / 4;  // under the header
    const int rows = ListCount(list);
    if (rows > 0) {
      RECT last = {};
      last.left = LVIR_BOUNDS;
      SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(rows - 1),
                   reinterpret_cast<LPARAM>(&last));
      below = std::max(below, static_cast<int>(last.bottom) + 4);
    }
    at = {client.right / 2, below};
  }
  return at.y > 0 && at.y < client.bottom && RowAt(list, at) == row;
}

// The report in UTF-8: the boxes' texts are in code page 932.
std::string Utf8(const std::string& sjis) {
  const int wide = MultiByteToWideChar(932, 0, sjis.c_str(), -1, nullptr, 0);
  if (wide <= 0) return sjis;
  std::wstring buffer(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(932, 0, sjis.c_str(), -1, buffer.data(), wide);
  const int narrow =
      WideCharToMultiByte(CP_UTF8, 0, buffer.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return sjis;
  std::string result(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buffer.c_str(), -1, result.data(), narrow, nullptr, nullptr);
  result.resize(static_cast<std::size_t>(narrow) - 1);
  return result;
}

// --- the run --------------------------------------------------------------------------

// The second session's messages, and its answers: the step's, as the
// window's boxes get them.
class ShadowPrompter final : public Prompter {
 public:
  struct Said {
    Message message;
    bool question;
  };
  void Tell(const Message& message) override {
    if (boxUp) boxUp();
    said.push_back({message, false});
  }
  bool Ask(const Message& message) override {
    if (boxUp) boxUp();
    said.push_back({message, true});
    return yes;
  }
  std::vector<Said> said;
  bool yes = true;
  // What happens while its box would be up, as it happened for the window's.
  std::function<void()> boxUp;
};

// What another program does to one name of the folder.
struct Change {
  std::string name;
  bool remove = false;
  Node node;
};

void Apply(SaveFolder& folder, const Change& change) {
  if (change.remove) {
    folder.Remove(change.name);
  } else {
    folder.Put(change.name, change.node);
  }
}

// The window's follow periods are short here: the test brings the folder's
// changes itself, many times a session. The retry is long beside the quiet
// period, so that the test's own timer set for a quiet period after a read
// comes first, however the machine stalls between the two timers.
constexpr UINT kTestQuietMs = 5;
constexpr UINT kTestRetryMs = 100;
// Far beyond both, even for the emulated 32-bit runs.
constexpr DWORD kPatienceMs = 3000;

// A box answered from a timer of its own loop, long after the window's
// quiet period: a window that read the folder while the box is up would do
// it meanwhile, as it would while a player reads the box.
constexpr UINT kBoxUpMs = 10 * kTestQuietMs;
HWND lateOwner = nullptr;
int lateAnswer = IDOK;

BOOL CALLBACK PostLateAnswer(HWND window, LPARAM answered) {
  if (window != lateOwner && GetDlgItem(window, 0xFFFF) != nullptr) {
    PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(lateAnswer), 0);
    *reinterpret_cast<bool*>(answered) = true;
  }
  return TRUE;
}

void CALLBACK AnswerNow(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  bool answered = false;
  EnumThreadWindows(GetCurrentThreadId(), &PostLateAnswer, reinterpret_cast<LPARAM>(&answered));
  // A slow start: the box is not there yet.
  if (!answered) SetTimer(nullptr, 0, kBoxUpMs, &AnswerNow);
}

void AnswerLater(HWND owner, int answer) {
  lateOwner = owner;
  lateAnswer = answer;
  SetTimer(nullptr, 0, kBoxUpMs, &AnswerNow);
}

// A moment of the test's own, marked by a timer of its thread.
bool marked = false;
void CALLBACK Mark(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  marked = true;
}

// The window's listings of the folder, counted: a timer of the follow that
// listed the folder has read it.
class CountedListings final : public DirectoryLister {
 public:
  explicit CountedListings(DirectoryLister& inner) : inner_(inner) {}
  ListResult ForEachMatch(const char* pattern, Visitor& visitor) override {
    ++count;
    return inner_.ForEachMatch(pattern, visitor);
  }
  int count = 0;

 private:
  DirectoryLister& inner_;
};

std::wstring CurrentDirectory() {
  wchar_t path[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, path);
  return path;
}

// One failed check: where and what.
struct Failure {
  int step = -1;  // -1: as the window opened
  std::string what;
  std::vector<std::string> log;
  bool failed() const { return !what.empty(); }
  // What the run did: the window's reads of the folder, those that found the
  // current save held, those at the quiet moment after an event, the changes
  // while a box was up, closes that ended it, the game's opens beside it.
  int reads = 0;
  int held = 0;
  int wanted = 0;
  int inBox = 0;
  int closed = 0;
  int gameOpens = 0;
};

class Runner {
 public:
  Runner(const Session& session, SaveFolder& folder)
      : session_(session),
        folder_(folder),
        listings_(folder.directory() != nullptr ? *folder.directory() : platformLister_) {
    // The copy of a real folder lists its rows in the real search's order.
    if (session.onDisk) shadowFolder_.ListAs(&folder_);
  }

  Failure Run() {
    for (const auto& entry : session_.initial) PutBoth(entry.first, entry.second);

    BoxAnswerer boxes;
    boxes_ = &boxes;
    // While a box is up, the window shows what its session holds: the
    // numbers a write will store, the rows it will write to.
    boxes.SetPolicy([this](const BoxSeen& box) {
      CheckShown("while a box is up: ");
      CheckGameOpens("while a box is up: ");
      const int answer = box.yesNo ? (yes_ ? IDYES : IDNO) : IDOK;
      if (!ChangeWhileBoxIsUp()) return answer;
      AnswerLater(window_, answer);
      return 0;  // no button has this id: the timer answers
    });
    prompter_.boxUp = [this] {
      // The window's box comes once it has shown the session, and asked
      // whether its panels are to be read.
      Note();
      if (!shadowChange_) return;
      Apply(shadowFolder_, *shadowChange_);
      shadowChange_.reset();
    };
    // The window reads the folder only when the test posts the watch's
    // message, after an event and when a retry is due, and the second
    // session is told then. Its watch watches an empty folder of the test's:
    // the current directory as the window comes up; then the save folder is
    // current again.
    const std::wstring before = CurrentDirectory();
    TempFolder quiet("yrrn-quiet");
    CSaveEditorDlg dlg(nullptr, folder_.startup(), &listings_, folder_.file());
    dlg.SetReloadPeriods(kTestQuietMs, kTestRetryMs);
    const std::wstring saves = CurrentDirectory();
    EditorSession shadow(*shadowFolder_.file(), *shadowFolder_.directory(), prompter_);
    shadow.Start();
    dlg_ = &dlg;
    shadow_ = &shadow;
    SetCurrentDirectoryW(Wide(quiet.path()).c_str());
    RunModal(dlg, [&](HWND window) {
      window_ = window;
      DialogPump(window_);  // the member panel filled, the watch started
      SetCurrentDirectoryW(saves.c_str());
      Check(-1);
      int index = 0;
      for (; index < static_cast<int>(session_.steps.size()) && !failure_.failed() && !closed_;
           ++index) {
        Perform(index, session_.steps[static_cast<std::size_t>(index)]);
      }
      if (closed_) return;
      // Then the game lets its files go, a read still due comes, and every
      // write is taken back.
      while (!held_.empty() && !failure_.failed()) Perform(index++, Step{Kind::kRelease});
      if (retryDue_ && !failure_.failed()) Perform(index++, Step{Kind::kRetryDue});
      for (int i = 0; i <= kHistoryDepth && shadow_->canUndo() && !failure_.failed(); ++i) {
        Perform(index++, Step{Kind::kUndoMenu});
      }
    });
    SetCurrentDirectoryW(before.c_str());
    for (const std::string& name : held_) folder_.Release(name);
    failure_.gameOpens = folder_.gameOpens();
    return failure_;
  }

 private:
  void Perform(int index, const Step& step) {
    problem_.clear();
    yes_ = step.yes;
    prompter_.yes = step.yes;
    step_ = &step;
    boxChange_.clear();
    wanted_ = false;
    std::string what = Do(step);
    step_ = nullptr;
    shadowChange_.reset();
    folder_.SetPlayerFile("");
    if (!boxChange_.empty()) {
      ++failure_.inBox;
      what += "; while its box was up " + boxChange_;
    }
    // Once the event is over the window reads the folder, and the second
    // session after its own event: what changed while its box was up, and
    // panels the event left without typing and behind their file.
    if (!closed_ && (!boxChange_.empty() || wanted_)) {
      if (boxChange_.empty()) {
        ++failure_.wanted;
        what += "; the panels are to be read";
      }
      what += "; then " + ReadFolder(false);
    }
    failure_.log.push_back(what);
    Check(index);
  }

  void Check(int index) {
    CheckBoxes();
    CheckShown("");
    CheckSame();
    CheckFolders();
    CheckNoReadDue();
    CheckGameOpens("");
    if (!problem_.empty() && !failure_.failed()) {
      failure_.step = index;
      failure_.what = problem_;
    }
  }

  void Expect(bool ok, const std::string& what) {
    if (!ok && problem_.empty()) problem_ = what;
  }

  HWND Item(int id) const { return GetDlgItem(window_, id); }

  // After an event of the window's: whether the second session wants its
  // panels read at the next quiet moment, as the window asks its own.
  void Note() { wanted_ = wanted_ || shadow_->readWanted(); }

  // The file the player's event reads or writes, which Yrrn may hold alone.
  void PlayerFile(int saveRow) {
    if (saveRow >= 0 && saveRow < shadow_->catalogue().count) {
      folder_.SetPlayerFile(shadow_->catalogue().fileNames[saveRow]);
    }
  }
  void PlayerUndoes() {
    if (shadow_->canUndo()) folder_.SetPlayerFile(shadow_->history().Newest().fileName);
  }
  bool Extended() const { return shadow_->extended(); }
  // The edit a of the panel in view.
  NumberField FieldInView(int a) const {
    return static_cast<NumberField>(a % 3 + (Extended() ? 3 : 0));
  }

  // --- the player's actions, and what the second session is told ---

  std::string Do(const Step& step) {
    switch (step.kind) {
      case Kind::kClickSave:
      case Kind::kRightClickSave:
        return ClickList(IDC_LIST_SAVE, step.a, step.kind == Kind::kRightClickSave);
      case Kind::kKeySave:
        return KeyInList(IDC_LIST_SAVE, step.a);
      case Kind::kClickMember:
      case Kind::kRightClickMember:
        if (!Extended()) return "(the member list is out of view)";
        return ClickList(IDC_LIST_MEMBER, step.a, step.kind == Kind::kRightClickMember);
      case Kind::kKeyMember:
        if (!Extended()) return "(the member list is out of view)";
        return KeyInList(IDC_LIST_MEMBER, step.a);
      case Kind::kPaste: {
        const NumberField field = FieldInView(step.a);
        SetText(window_, kEditIds[static_cast<int>(field)], step.text);
        shadow_->SetText(field, step.text.c_str());
        Note();
        return "paste " + Quote(step.text) + " into " + kFieldNames[static_cast<int>(field)];
      }
      case Kind::kType:
        return Type(FieldInView(step.a), step.text);
      case Kind::kEditUndo: {
        const NumberField field = FieldInView(step.a);
        HWND edit = Item(kEditIds[static_cast<int>(field)]);
        const std::string before = GetText(edit);
        PressKey(window_, edit, 'Z', true);
        // The edit's own undo of the typing: what it shows now is what the
        // player typed.
        const std::string after = GetText(edit);
        if (after != before) {
          shadow_->SetText(field, after.c_str());
          Note();
        }
        return std::string("Ctrl+Z in ") + kFieldNames[static_cast<int>(field)] + " (" +
               Quote(before) + " to " + Quote(after) + ")";
      }
      case Kind::kSpinKey:
      case Kind::kSpinClick:
        return Spin(FieldInView(step.a), step.b != 0, step.kind == Kind::kSpinClick);
      case Kind::kPick:
        return Pick(static_cast<PickField>(step.a % kPickFieldCount), step.b);
      case Kind::kComboKey:
        return ComboKey(static_cast<PickField>(step.a % kPickFieldCount), step.a);
      case Kind::kToggle:
        ClickButton(window_, IDC_BUTTON_EXTEND);
        DialogPump(window_);
        shadow_->Toggle();
        Note();
        return Extended() ? "toggle to the expanded view" : "toggle to the compact view";
      case Kind::kWriteBasic:
        if (Extended()) return "(the basic write is disabled)";
        PlayerFile(shadow_->currentSave());
        ClickButton(window_, IDC_BUTTON_WRITE_BASIC);
        DialogPump(window_);
        shadow_->WriteBasic();
        Note();
        return "press the basic write" + Answer(step);
      case Kind::kWriteExtended:
        if (!Extended()) return "(the extended write is out of view)";
        PlayerFile(shadow_->currentSave());
        ClickButton(window_, IDC_BUTTON_WRITE_EXTENDED);
        DialogPump(window_);
        shadow_->WriteExtended();
        Note();
        return "press the extended write" + Answer(step);
      case Kind::kEnter: {
        // Enter presses the write button of the panel in view.
        const bool inList = step.a % 4 == 3;
        const NumberField field = FieldInView(step.a);
        PlayerFile(shadow_->currentSave());
        PressKey(window_, Item(inList ? IDC_LIST_SAVE : kEditIds[static_cast<int>(field)]),
                 VK_RETURN);
        if (Extended()) {
          shadow_->WriteExtended();
        } else {
          shadow_->WriteBasic();
        }
        Note();
        return std::string("Enter in ") +
               (inList ? "the save list" : kFieldNames[static_cast<int>(field)]) +
               (Extended() ? " (expanded view)" : " (compact view)") + Answer(step);
      }
      case Kind::kUndoMenu:
        // A greyed item cannot be chosen.
        if (!shadow_->canUndo()) return "(undo is greyed)";
        PlayerUndoes();
        SendMessageA(window_, WM_SYSCOMMAND, IDM_UNDO, 0);
        DialogPump(window_);
        shadow_->Undo();
        Note();
        return "undo from the menu" + Answer(step);
      case Kind::kUndoKey: {
        const bool members = step.a % 2 == 1 && Extended();
        PlayerUndoes();
        PressKey(window_, Item(members ? IDC_LIST_MEMBER : IDC_LIST_SAVE), 'Z', true);
        shadow_->Undo();
        Note();
        return std::string("Ctrl+Z in the ") + (members ? "member" : "save") + " list" +
               Answer(step);
      }
      case Kind::kClose:
        return Close(step);
      case Kind::kFolderChanged:
        return "the watch tells of a change: " + ReadFolder(true);
      case Kind::kRetryDue:
        if (!retryDue_) return "(no read of the folder is due)";
        return "the retry is due: " + ReadFolder(false);
      default:
        return Fault(step);
    }
  }

  // Esc or the close box: the window closes when the second session may.
  std::string Close(const Step& step) {
    const int way = step.a % 3;
    const NumberField field = FieldInView(step.a);
    const std::string what = way == 0 ? std::string("Esc in the save list")
                             : way == 1
                                 ? std::string("Esc in ") + kFieldNames[static_cast<int>(field)]
                                 : std::string("the close box");
    // A close that ends the session ends its remaining steps: few do.
    const bool ends = !shadow_->HasUnwrittenChanges() || step.yes;
    if (ends && step.a % 4 != 0) return "(" + what + " would end the session)";
    if (way == 2) {
      SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
      DialogPump(window_);
    } else {
      PressKey(window_, Item(way == 0 ? IDC_LIST_SAVE : kEditIds[static_cast<int>(field)]),
               VK_ESCAPE);
    }
    const bool closes = shadow_->Close();
    Note();
    const bool shown = IsWindowVisible(window_) != FALSE;
    Expect(shown == !closes, what + (shown ? ": the window stays, the second session closes"
                                           : ": the window closed, the second session stays"));
    if (closes) {
      closed_ = true;
      ++failure_.closed;
    }
    return what + Answer(step) + (closes ? ": it is to close" : ": it is to stay");
  }

  // Handles the window's messages as its loop does, its own timers' among
  // them, until the follow's timer has read the folder (listed it): no event
  // is open here, no combo list, no input method. The second session reads
  // it at that moment. post: the watch's message first.
  std::string ReadFolder(bool post) {
    if (post) PostMessageA(window_, kFolderChangedMessage, 0, 0);
    const DWORD start = GetTickCount();
    for (bool read = false; !read;) {
      DialogPump(window_);
      MSG msg;
      if (PeekMessageA(&msg, window_, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        const int listed = listings_.count;
        DispatchMessageA(&msg);
        read = msg.wParam == kFollowTimer && listings_.count != listed;
        continue;
      }
      if (GetTickCount() - start > kPatienceMs) {
        Expect(false, "the window's follow timer did not read the folder");
        return "the window does not read the folder";
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_TIMER | QS_POSTMESSAGE);
    }
    ++failure_.reads;
    // A retry is due only for the current save, held by another program or
    // shorter than a party file, as the game leaves it while it saves; any
    // other save held keeps its row until the next change or the player.
    const int current = shadow_->currentSave();
    const std::string name = current >= 0 ? shadow_->catalogue().fileNames[current] : "";
    const Contents files = shadowFolder_.Read();
    const auto file = files.find(name);
    retryDue_ = file != files.end() && !file->second.folder &&
                (held_.count(name) != 0 || file->second.bytes.size() < lay::kLayoutSize);
    const bool retries = shadow_->FolderChanged() == FollowOutcome::kRetry;
    Expect(retries == retryDue_, std::string("the second session's read ") +
                                     (retries ? "asks for a retry" : "asks for no retry") +
                                     ", the current save being " + (name.empty() ? "none" : name));
    if (!retryDue_) return "both read the folder";
    CheckRetryWaits();
    ++failure_.held;
    return "both read the folder and find " + name + " held or cut short: a retry is due";
  }

  // A retry comes once its period is over, not at the next quiet moment:
  // a timer of the test's, set after the read for a quiet period, fires
  // before the window reads the folder again. Every timer of the thread is
  // handled meanwhile, in the order the system gives them.
  void CheckRetryWaits() {
    const int listed = listings_.count;
    marked = false;
    SetTimer(nullptr, 0, kTestQuietMs, &Mark);
    const DWORD start = GetTickCount();
    while (!marked && GetTickCount() - start < kPatienceMs) {
      DialogPump(window_);
      MSG msg;
      if (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        DispatchMessageA(&msg);
        continue;
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_TIMER | QS_POSTMESSAGE);
    }
    Expect(marked, "the test's own timer did not fire");
    Expect(listings_.count == listed, "the window read the folder " +
                                          std::to_string(listings_.count - listed) +
                                          " times more before its retry was due");
  }

  // The game's opens of every file: Yrrn holds none between its events and
  // while its boxes are up; inside them, only the player's file.
  void CheckGameOpens(const std::string& when) {
    for (const std::string& refused : folder_.TakeRefused()) {
      Expect(false, "the game could not open " + refused);
    }
    std::vector<std::string> names;
    for (const auto& entry : shadowFolder_.Read()) {
      if (!entry.second.folder && held_.count(entry.first) == 0) names.push_back(entry.first);
    }
    for (const std::string& refused : folder_.RefusedNow(names)) {
      Expect(false, when + "the game could not open " + refused + ": Yrrn holds it");
    }
  }

  // The window reads the folder by itself only when a retry is due.
  void CheckNoReadDue() {
    if (retryDue_ || closed_) return;
    Expect(KillTimer(window_, kFollowTimer) == FALSE,
           "the window will read the folder again with no retry due");
  }

  // The step's change, made while its first box is up, and the watch's
  // message with it; the second session's folder changes as its own box
  // would come up.
  bool ChangeWhileBoxIsUp() {
    if (step_ == nullptr || step_->box == 0 || !boxChange_.empty()) return false;
    const Kind kinds[] = {Kind::kGameSaves, Kind::kNewFile, Kind::kDelete};
    std::optional<Change> change;
    if (step_->box <= 3) {
      boxChange_ = Plan(Step{kinds[step_->box - 1], step_->seed % 48, step_->seed}, change);
    } else {
      boxChange_ = "the watch tells of a change";
    }
    if (change) {
      Apply(folder_, *change);
      shadowChange_ = change;
    }
    PostMessageA(window_, kFolderChangedMessage, 0, 0);
    return true;
  }

  static std::string Answer(const Step& step) {
    return step.yes ? ", Yes to a question" : ", No to a question";
  }

  void Choose(int listId, int row) {
    if (listId == IDC_LIST_SAVE) {
      shadow_->ChooseSave(row);
    } else {
      shadow_->ChooseMember(row);
    }
    Note();
  }

  // The save a choice of row reads: the row's, or the current one's member.
  void PlayerChooses(int listId, int row) {
    if (row >= 0) PlayerFile(listId == IDC_LIST_SAVE ? row : shadow_->currentSave());
  }

  int Rows(int listId) const {
    return listId == IDC_LIST_SAVE ? shadow_->catalogue().count : shadow_->rosterRows();
  }
  int Current(int listId) const {
    return listId == IDC_LIST_SAVE ? shadow_->currentSave() : shadow_->currentMember();
  }

  std::string ClickList(int listId, int a, bool right) {
    const char* list = listId == IDC_LIST_SAVE ? "save" : "member";
    const int rows = Rows(listId);
    const int row = a % (rows + 1) == rows ? -1 : a % (rows + 1);
    std::string what = std::string(right ? "right-click " : "click ") +
                       (row < 0 ? std::string("below the ") + list + " rows"
                                : std::string(list) + " row " + std::to_string(row));
    POINT at;
    if (!PointOf(Item(listId), row, at)) return "(no place to " + what + ")";
    PlayerChooses(listId, row);
    ClickAt(window_, Item(listId), at, right);
    Choose(listId, row);
    return what;
  }

  // The row Up, Down, Home or End moves to from row from of rows, in a list
  // or a closed combo alike.
  static int RowAfterKey(int key, int from, int rows) {
    switch (key) {
      case VK_UP:
        return std::max(from - 1, 0);
      case VK_DOWN:
        return std::min(from + 1, rows - 1);
      case VK_HOME:
        return 0;
      default:
        return rows - 1;
    }
  }

  // Up, Down, Home and End move from the row highlighted, or with none from
  // the list's focus; a key that moves nowhere chooses nothing.
  std::string KeyInList(int listId, int a) {
    const int k = a % 4;
    HWND list = Item(listId);
    const int rows = Rows(listId);
    int from = Current(listId);
    if (from < 0) from = ListNext(list, LVNI_FOCUSED);
    std::string what = std::string(kMoveKeyNames[k]) + " in the " +
                       (listId == IDC_LIST_SAVE ? "save" : "member") + " list";
    if (from < 0 || rows == 0) return "(" + what + ": no row to move from)";
    const int to = RowAfterKey(kMoveKeys[k], from, rows);
    if (to != from) PlayerChooses(listId, to);
    PressKey(window_, list, kMoveKeys[k]);
    if (to != from) Choose(listId, to);
    return what + " (row " + std::to_string(from) + " to " + std::to_string(to) + ")";
  }

  // Typed over the selected text; an edit for digits only takes the digits.
  std::string Type(NumberField field, const std::string& text) {
    HWND edit = Item(kEditIds[static_cast<int>(field)]);
    const bool digitsOnly = (GetWindowLongA(edit, GWL_STYLE) & ES_NUMBER) != 0;
    std::string taken;
    for (char c : text) {
      if (!digitsOnly || (c >= '0' && c <= '9')) taken += c;
    }
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // Each key the edit takes is an event: the first replaces the selected
    // text, the others add to it.
    std::string typed;
    for (char c : text) {
      TypeChars(window_, edit, std::string(1, c));
      if (digitsOnly && (c < '0' || c > '9')) continue;
      typed += c;
      shadow_->SetText(field, typed.c_str());
      Note();
    }
    return "type " + Quote(text) + " into " + kFieldNames[static_cast<int>(field)] +
           (taken == text ? "" : " (taken: " + Quote(taken) + ")");
  }

  std::string Spin(NumberField field, bool up, bool click) {
    const int f = static_cast<int>(field);
    if (click) {
      HWND spin = Item(kSpinIds[f]);
      RECT rect;
      GetClientRect(spin, &rect);
      const POINT at = {rect.right / 2, up ? rect.bottom / 4 : rect.bottom * 3 / 4};
      ClickAt(window_, spin, at, false);
      // The pointer moves on: a spin that still thinks it is under the
      // pointer steps again on its timers.
      SendMessageA(spin, WM_MOUSELEAVE, 0, 0);
    } else {
      PressKey(window_, Item(kEditIds[f]), up ? VK_UP : VK_DOWN);
    }
    shadow_->Step(field, up ? 1 : -1);
    Note();
    return std::string(click ? "click the " : "press ") + (up ? "up" : "down") +
           (click ? " half of the spin of " : " arrow in ") + kFieldNames[f];
  }

  std::string Pick(PickField field, int b) {
    const int id = kComboIds[static_cast<int>(field)];
    if (!Extended()) return "(the combos are out of view)";
    if (field == PickField::kCharacter && !shadow_->characterEnabled()) {
      return "(the character combo is disabled)";
    }
    const int count = static_cast<int>(SendMessageA(Item(id), CB_GETCOUNT, 0, 0));
    const int row = b % count;
    SelectCombo(window_, id, row);
    shadow_->Pick(field, row);
    Note();
    return "pick row " + std::to_string(row) + " of combo " + std::to_string(id);
  }

  // The keys move a closed list's selection from the row shown.
  std::string ComboKey(PickField field, int a) {
    const int id = kComboIds[static_cast<int>(field)];
    if (!Extended()) return "(the combos are out of view)";
    if (field == PickField::kCharacter && !shadow_->characterEnabled()) {
      return "(the character combo is disabled)";
    }
    const int from = shadow_->Picked(field);
    const int k = (a / kPickFieldCount) % 4;
    const std::string what = std::string(kMoveKeyNames[k]) + " in combo " + std::to_string(id);
    if (from < 0) return "(" + what + ": no row to move from)";
    const int count = static_cast<int>(SendMessageA(Item(id), CB_GETCOUNT, 0, 0));
    const int to = RowAfterKey(kMoveKeys[k], from, count);
    PressKey(window_, Item(id), kMoveKeys[k]);
    shadow_->Pick(field, to);
    // A key that moves nowhere changes no selection: the window hears nothing.
    if (to != from) Note();
    return what + " (row " + std::to_string(from) + " to " + std::to_string(to) + ")";
  }

  // --- faults, to both folders ---

  void PutBoth(const std::string& name, const Node& node) {
    folder_.Put(name, node);
    shadowFolder_.Put(name, node);
  }

  std::string Fault(const Step& step) {
    const Contents files = shadowFolder_.Read();
    std::vector<std::string> names;
    for (const auto& entry : files) names.push_back(entry.first);
    auto choose = [&](auto eligible) -> std::string {
      std::vector<std::string> fit;
      for (const std::string& n : names) {
        if (eligible(n)) fit.push_back(n);
      }
      return fit.empty() ? std::string() : fit[static_cast<std::size_t>(step.a) % fit.size()];
    };
    auto isFile = [&](const std::string& n) { return !files.at(n).folder; };
    auto free = [&](const std::string& n) { return held_.count(n) == 0; };
    auto freeFile = [&](const std::string& n) { return isFile(n) && free(n); };
    std::string name;
    switch (step.kind) {
      case Kind::kHold:
        name = choose(freeFile);
        if (name.empty()) return "(nothing to hold)";
        folder_.Hold(name);
        shadowFolder_.Hold(name);
        held_.insert(name);
        return "another program holds " + name;
      case Kind::kRelease:
        name = choose([&](const std::string& n) { return !free(n); });
        if (name.empty()) return "(nothing held)";
        folder_.Release(name);
        shadowFolder_.Release(name);
        held_.erase(name);
        return "it lets " + name + " go";
      case Kind::kDelete:
      case Kind::kNewFile:
      case Kind::kGameSaves: {
        std::optional<Change> change;
        const std::string what = Plan(step, change);
        if (change) {
          Apply(folder_, *change);
          Apply(shadowFolder_, *change);
        }
        return what;
      }
      case Kind::kShrink: {
        name = choose(freeFile);
        if (name.empty()) return "(nothing to shrink)";
        Node node = files.at(name);
        node.bytes.resize(std::min(node.bytes.size(), static_cast<std::size_t>(step.b)));
        PutBoth(name, node);
        return name + " shrinks to " + std::to_string(node.bytes.size()) + " bytes";
      }
      case Kind::kLengthen: {
        name = choose(freeFile);
        if (name.empty()) return "(nothing to lengthen)";
        Node node = files.at(name);
        for (int i = 0; i < step.b; ++i)
          node.bytes.push_back(static_cast<std::uint8_t>(i * 37 + step.a));
        PutBoth(name, node);
        return name + " grows to " + std::to_string(node.bytes.size()) + " bytes";
      }
      case Kind::kMakeFolder:
        name = choose(freeFile);
        if (name.empty()) return "(nothing to replace)";
        PutBoth(name, Node{true, {}});
        return name + " is replaced by a folder";
      default:
        return "?";
    }
  }

  // A deletion, a new save or the game saving over one, planned on the
  // folder as it is now; none when no name fits.
  std::string Plan(const Step& step, std::optional<Change>& change) {
    const Contents files = shadowFolder_.Read();
    auto choose = [&](auto eligible) -> std::string {
      std::vector<std::string> fit;
      for (const auto& entry : files) {
        if (eligible(entry.first)) fit.push_back(entry.first);
      }
      return fit.empty() ? std::string() : fit[static_cast<std::size_t>(step.a) % fit.size()];
    };
    auto free = [&](const std::string& n) { return held_.count(n) == 0; };
    auto freeFile = [&](const std::string& n) { return !files.at(n).folder && free(n); };
    std::string name;
    switch (step.kind) {
      case Kind::kDelete:
        name = choose(free);
        if (name.empty()) return "(nothing to delete)";
        change = Change{name, true, {}};
        return name + " is deleted";
      case Kind::kNewFile: {
        // A name the folder lacks: a new save, or one deleted before.
        for (int n = 1; n <= 9 && name.empty(); ++n) {
          const std::string candidate = SaveName((n + step.a) % 9 + 1);
          if (files.count(candidate) == 0) name = candidate;
        }
        if (name.empty()) return "(no free name)";
        std::mt19937 rng(static_cast<unsigned>(step.b));
        change = Change{name, false, Node{false, RandomParty(rng)}};
        return "the game saves a new " + name;
      }
      default: {
        // Mostly over the save shown, which a write or an undo may be about.
        const std::string current = shadow_->currentSave() >= 0
                                        ? shadow_->catalogue().fileNames[shadow_->currentSave()]
                                        : "";
        name = step.a % 2 == 0 && files.count(current) != 0 && freeFile(current) ? current
                                                                                 : choose(freeFile);
        if (name.empty()) return "(nothing to save over)";
        const Bytes& old = files.at(name).bytes;
        std::mt19937 rng(static_cast<unsigned>(step.b));
        Node node{false,
                  RandomParty(rng, step.a % 3 == 2 ? 0 : std::max(old.size(), lay::kLayoutSize))};
        std::string how = "another save";
        if (step.a % 3 == 1 && node.bytes.size() == old.size()) {
          // The same values where Yrrn writes most: search, money, level, stage.
          for (std::int64_t at : {lay::kAtSearch, lay::kAtMoney, lay::kAtMoney + 1,
                                  lay::kAtPartyLevel, lay::kAtStage}) {
            if (static_cast<std::size_t>(at) < old.size()) {
              node.bytes[static_cast<std::size_t>(at)] = old[static_cast<std::size_t>(at)];
            }
          }
          how = "another save with the same basic values and stage";
        }
        change = Change{name, false, node};
        return "the game saves over " + name + ": " + how;
      }
    }
  }

  // --- checks ---

  // Every control shows what the window's own session holds.
  void CheckShown(const std::string& when) {
    const EditorSession& s = dlg_->session();
    for (int f = 0; f < kNumberFieldCount; ++f) {
      const std::string shown = GetText(window_, kEditIds[f]);
      const char* held = s.Text(static_cast<NumberField>(f));
      Expect(shown == held, when + kFieldNames[f] + " shows " + Quote(shown) +
                                ", the window's session holds " + Quote(held));
    }
    for (int f = 0; f < kPickFieldCount; ++f) {
      const int shown = ComboSelection(window_, kComboIds[f]);
      const int held = s.Picked(static_cast<PickField>(f));
      Expect(shown == held, when + "combo " + std::to_string(kComboIds[f]) + " shows row " +
                                std::to_string(shown) + ", the window's session holds " +
                                std::to_string(held));
    }
    Expect((IsWindowEnabled(Item(IDC_COMBO_CHARACTER)) != FALSE) == s.characterEnabled(),
           when + "the character combo's enabled state differs from the session's");

    const SaveCatalogue& catalogue = s.catalogue();
    CheckList(when, IDC_LIST_SAVE, catalogue.count, s.currentSave(), [&](int i) {
      return std::vector<std::string>{catalogue.fileNames[i], catalogue.stageNames[i]};
    });
    CheckList(when, IDC_LIST_MEMBER, s.rosterRows(), s.currentMember(),
              [&](int i) { return std::vector<std::string>{s.roster().members[i].name}; });

    const int width = WindowWidth(window_);
    Expect(width == (s.extended() ? kExpandedView : kCompactView),
           when + "the window is " + std::to_string(width) + " wide in the " +
               (s.extended() ? "expanded" : "compact") + " view");
    for (int id : {IDC_EDIT_SEARCH, IDC_EDIT_MONEY, IDC_EDIT_LEVEL, IDC_BUTTON_WRITE_BASIC}) {
      Expect((IsWindowEnabled(Item(id)) != FALSE) == !s.extended(),
             when + "control " + std::to_string(id) + " is " +
                 (IsWindowEnabled(Item(id)) ? "enabled" : "disabled") + " in this view");
    }
    Expect(GetText(window_, IDC_BUTTON_EXTEND) == Sjis(s.extended() ? u8"基本" : u8"拡張"),
           when + "the toggle names the wrong view");
    const bool greyed =
        (GetMenuState(GetSystemMenu(window_, FALSE), IDM_UNDO, MF_BYCOMMAND) & MF_GRAYED) != 0;
    Expect(greyed == !s.canUndo(), when + (greyed ? "undo is greyed with a write to undo"
                                                  : "undo is offered with nothing to undo"));
  }

  template <class RowTexts>
  void CheckList(const std::string& when, int listId, int rows, int current, RowTexts texts) {
    HWND list = Item(listId);
    const std::string name = listId == IDC_LIST_SAVE ? "save list" : "member list";
    Expect(ListCount(list) == rows, when + "the " + name + " has " +
                                        std::to_string(ListCount(list)) +
                                        " rows, the window's session " + std::to_string(rows));
    for (int i = 0; i < rows && i < ListCount(list); ++i) {
      const std::vector<std::string> want = texts(i);
      for (std::size_t c = 0; c < want.size(); ++c) {
        const std::string shown = ListText(window_, listId, i, static_cast<int>(c));
        Expect(shown == want[c], when + "row " + std::to_string(i) + " of the " + name + " shows " +
                                     Quote(shown) + ", the window's session holds " +
                                     Quote(want[c]));
      }
    }
    // The row highlighted, and marked as hot, is the current row. A member
    // typed for stays current when the game's save has no one in its place
    // now: then no row is highlighted.
    const int selected = static_cast<int>(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
    const int first = ListNext(list, LVNI_SELECTED);
    const bool listed = current >= 0 && current < rows;
    Expect(selected == (listed ? 1 : 0) && (!listed || first == current),
           when + "the " + name + " highlights " + std::to_string(selected) + " rows from row " +
               std::to_string(first) + ", the current row is " + std::to_string(current));
    const int hot = static_cast<int>(SendMessageA(list, LVM_GETHOTITEM, 0, 0));
    Expect(hot == current, when + "the " + name + " marks row " + std::to_string(hot) +
                               " as hot, the current row is " + std::to_string(current));
  }

  // The window's session holds what the second one holds.
  void CheckSame() {
    const EditorSession& w = dlg_->session();
    const EditorSession& s = *shadow_;
    auto same = [&](long long window, long long shadow, const std::string& what) {
      Expect(window == shadow, what + ": the window's session holds " + std::to_string(window) +
                                   ", the player's actions give " + std::to_string(shadow));
    };
    same(w.currentSave(), s.currentSave(), "current save");
    same(w.currentMember(), s.currentMember(), "current member");
    same(w.extended(), s.extended(), "expanded view");
    same(w.characterEnabled(), s.characterEnabled(), "character combo enabled");
    same(w.canUndo(), s.canUndo(), "undo offered");
    same(w.history().Count(), s.history().Count(), "writes remembered");
    for (int f = 0; f < kNumberFieldCount; ++f) {
      const NumberField field = static_cast<NumberField>(f);
      Expect(std::string(w.Text(field)) == s.Text(field),
             std::string(kFieldNames[f]) + ": the window's session holds " + Quote(w.Text(field)) +
                 ", the player's actions give " + Quote(s.Text(field)));
    }
    for (int f = 0; f < kPickFieldCount; ++f) {
      const PickField field = static_cast<PickField>(f);
      same(w.Picked(field), s.Picked(field), "combo " + std::to_string(kComboIds[f]));
    }
    same(w.basicData().search, s.basicData().search, "search read");
    same(w.basicData().money, s.basicData().money, "money read");
    same(w.basicData().level, s.basicData().level, "level read");
    const SaveCatalogue& wc = w.catalogue();
    const SaveCatalogue& sc = s.catalogue();
    same(wc.count, sc.count, "save rows");
    same(wc.currentStage, sc.currentStage, "stage read last");
    for (int i = 0; i < wc.count && i < sc.count; ++i) {
      Expect(std::string(wc.fileNames[i]) == sc.fileNames[i] &&
                 std::string(wc.stageNames[i]) == sc.stageNames[i],
             "save row " + std::to_string(i) + ": the window's session holds " + wc.fileNames[i] +
                 " " + Quote(wc.stageNames[i]) + ", the player's actions give " + sc.fileNames[i] +
                 " " + Quote(sc.stageNames[i]));
    }
    same(w.rosterRows(), s.rosterRows(), "member rows");
    for (int i = 0; i < kMemberSlotCount; ++i) {
      const MemberRecord& a = w.roster().members[i];
      const MemberRecord& b = s.roster().members[i];
      bool equal = a.character == b.character && std::string(a.name) == b.name &&
                   a.classIndex == b.classIndex && a.attribute == b.attribute &&
                   a.level == b.level && a.movement == b.movement && a.jump == b.jump;
      for (int k = 0; k < kSkillCount; ++k) equal = equal && a.skills[k] == b.skills[k];
      Expect(equal, "member " + std::to_string(i) + " as read differs from the player's actions'");
    }
  }

  // The boxes say what the second session said, as boxes of its kind.
  void CheckBoxes() {
    const std::vector<BoxSeen> seen = boxes_->Take();
    std::vector<ShadowPrompter::Said> said;
    said.swap(prompter_.said);
    std::string saw;
    // A question is marked '?'.
    for (const BoxSeen& box : seen) saw += std::string(box.yesNo ? " ?{" : " {") + box.text + "}";
    std::string want;
    std::vector<std::string> texts;
    for (const ShadowPrompter::Said& s : said) {
      char text[kMessageTextSize];
      MessageText(s.message, text, sizeof text);
      texts.push_back(text);
      want += std::string(s.question ? " ?{" : " {") + texts.back() + "}";
    }
    Expect(seen.size() == said.size(), "boxes: expected" + want + ", saw" + saw);
    for (std::size_t i = 0; i < seen.size() && i < said.size(); ++i) {
      Expect(seen[i].isMessageBox && seen[i].text == texts[i] && seen[i].yesNo == said[i].question,
             "box " + std::to_string(i) + ": expected" + want + ", saw" + saw);
    }
  }

  // Both folders hold the same entries and bytes.
  void CheckFolders() {
    const Contents now = folder_.Read();
    const Contents want = shadowFolder_.Read();
    for (const auto& entry : now) {
      Expect(want.count(entry.first) != 0, entry.first + " is there, and not in the copy");
    }
    for (const auto& entry : want) {
      auto it = now.find(entry.first);
      if (it == now.end()) {
        Expect(false, entry.first + " is gone, and is still in the copy");
        continue;
      }
      Expect(it->second.folder == entry.second.folder, entry.first + " changed kind");
      const Bytes& a = it->second.bytes;
      const Bytes& b = entry.second.bytes;
      Expect(a.size() == b.size(), entry.first + " is " + std::to_string(a.size()) +
                                       " bytes long, the copy " + std::to_string(b.size()));
      for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
          Expect(false, entry.first + " byte " + std::to_string(i) + " is " + std::to_string(a[i]) +
                            ", in the copy " + std::to_string(b[i]));
          break;
        }
      }
    }
  }

  const Session& session_;
  SaveFolder& folder_;
  HeldInMemory shadowFolder_;
  PlatformDirectoryLister platformLister_;
  CountedListings listings_;
  ShadowPrompter prompter_;
  CSaveEditorDlg* dlg_ = nullptr;
  EditorSession* shadow_ = nullptr;
  HWND window_ = nullptr;
  BoxAnswerer* boxes_ = nullptr;
  bool yes_ = true;
  std::set<std::string> held_;
  const Step* step_ = nullptr;          // the step being performed
  std::string boxChange_;               // what changed while its box was up
  std::optional<Change> shadowChange_;  // the same, for the second session's box
  bool retryDue_ = false;               // the window's retry timer is set
  bool wanted_ = false;                 // the step's events want the panels read
  bool closed_ = false;

  std::string problem_;
  Failure failure_;
};

Failure RunSession(const Session& session) {
  std::unique_ptr<SaveFolder> folder;
  if (session.onDisk) {
    folder = std::make_unique<DiskFolder>();
  } else {
    folder = std::make_unique<HeldInMemory>();
  }
  return Runner(session, *folder).Run();
}

TEST(WindowModel, TheWindowShowsItsSessionAndPassesOnWhatThePlayerDid) {
  const RandomSessions run("YRRN_MODEL", 40, 60);
  const int sessions = static_cast<int>(run.sessions());
  const int steps = static_cast<int>(run.steps());
  const unsigned first = static_cast<unsigned>(run.firstSeed());
  const auto start = std::chrono::steady_clock::now();
  int faults = 0;
  Failure done;  // what the sessions did, summed
  for (int i = 0; i < sessions; ++i) {
    // One session in four on real files through the real file and search,
    // by its seed, so that its replay is on real files too.
    const unsigned seed = run.Seed(static_cast<unsigned long>(i));
    const Session session = MakeSession(seed, seed % 4 == 0, steps);
    for (const Step& s : session.steps) {
      faults += s.kind >= Kind::kHold && s.kind <= Kind::kGameSaves ? 1 : 0;
    }
    const Failure failure = RunSession(session);
    done.reads += failure.reads;
    done.held += failure.held;
    done.wanted += failure.wanted;
    done.inBox += failure.inBox;
    done.closed += failure.closed;
    done.gameOpens += failure.gameOpens;
    if (!failure.failed()) continue;
    const auto fails = [&session](const std::vector<Step>& fewer) {
      Session smaller = session;
      smaller.steps = fewer;
      const Failure again = RunSession(smaller);
      if (!again.failed()) return std::optional<std::size_t>();
      return std::optional<std::size_t>(again.step < 0 ? 0 : static_cast<std::size_t>(again.step));
    };
    Session shrunk = session;
    shrunk.steps = Shrink(session.steps, fails, 120);
    const Failure again = RunSession(shrunk);
    std::ostringstream out;
    out << "seed " << session.seed << (session.onDisk ? " (real files)" : " (in memory)")
        << " failed at step " << failure.step << ": " << failure.what << "\nshortened to "
        << shrunk.steps.size() << " steps, failing at step " << again.step << ": " << again.what
        << "\n  files:";
    for (const auto& entry : shrunk.initial) out << ' ' << entry.first;
    // A failure the shortened run does not repeat shows the steps that made it.
    const Failure& shown = again.failed() ? again : failure;
    out << '\n'
        << PrintSteps(shown.log, [](const std::string& line) { return line; })
        << run.Replay(session.seed);
    ADD_FAILURE() << Utf8(out.str());
    return;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "window model: %d sessions of %d steps (%d faults in all; the folder read %d times, %d "
      "finding the current save held or changing, %d after an event left panels behind their "
      "file; %d changes while a box was up; %d sessions closed early; the game opened its saves "
      "%d times beside Yrrn), seeds %u to %u, %.1f s\n",
      sessions, steps, faults, done.reads, done.held, done.wanted, done.inBox, done.closed,
      done.gameOpens, first, first + static_cast<unsigned>(sessions) - 1, seconds);
}

}  // namespace
