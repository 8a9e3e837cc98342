// Random sessions on the real editor window, with faults on the save folder
// between the player's actions, checked after every step against a model of
// what the player can know: which save and member are current, and what each
// file holds. A write must go only to the target the panels show, with the
// values they show.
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
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "save/directory.h"
#include "save/file.h"
#include "save/history.h"
#include "testsupport/party_bytes.h"
#include "testsupport/reference.h"
#include "testsupport/shown_texts.h"
#include "testsupport/sjis.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace lay = expected_layout;

// --- the save folder ------------------------------------------------------------

struct Node {
  bool folder = false;
  Bytes bytes;
  bool operator==(const Node& o) const { return folder == o.folder && bytes == o.bytes; }
};
using Contents = std::map<std::string, Node>;

// Where the session's files live, and how another program changes them.
class SaveFolder {
 public:
  virtual ~SaveFolder() = default;
  virtual void Put(const std::string& name, const Node& node) = 0;
  virtual void Remove(const std::string& name) = 0;
  virtual void Hold(const std::string& name) = 0;
  virtual void Release(const std::string& name) = 0;
  virtual Contents Read() = 0;
  // The dialog's seams; null for the real ones.
  virtual FileAccess* file() = 0;
  virtual DirectoryLister* directory() = 0;
  virtual StartupPlatform* startup() = 0;
};

// Held in memory, behind the dialog's file and directory seams.
class MemoryFolder final : public SaveFolder, FileAccess, DirectoryLister, StartupPlatform {
 public:
  void Put(const std::string& name, const Node& node) override { nodes_[name] = node; }
  void Remove(const std::string& name) override { nodes_.erase(name); }
  void Hold(const std::string& name) override { held_.insert(name); }
  void Release(const std::string& name) override { held_.erase(name); }
  Contents Read() override { return nodes_; }
  FileAccess* file() override { return this; }
  DirectoryLister* directory() override { return this; }
  StartupPlatform* startup() override { return this; }

  OpenStatus Open(const char* name, OpenMode) override {
    auto it = nodes_.find(name);
    if (it == nodes_.end() || it->second.folder) return OpenStatus::kFailed;
    if (held_.count(name) != 0) return OpenStatus::kInUse;
    open_ = &it->second.bytes;
    at_ = 0;
    return OpenStatus::kOk;
  }
  std::int64_t Length() override { return static_cast<std::int64_t>(open_->size()); }
  bool Seek(std::int64_t offset) override {
    if (offset < 0) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t Read(void* buffer, std::size_t size) override {
    const std::size_t n = at_ >= open_->size() ? 0 : std::min(size, open_->size() - at_);
    std::copy_n(open_->begin() + static_cast<std::ptrdiff_t>(at_), n,
                static_cast<std::uint8_t*>(buffer));
    at_ += n;
    return static_cast<std::int64_t>(n);
  }
  bool Write(const void* buffer, std::size_t size) override {
    // As a real file would, a write past the end lengthens it: the checks see that.
    if (at_ + size > open_->size()) open_->resize(at_ + size);
    std::copy_n(static_cast<const std::uint8_t*>(buffer), size,
                open_->begin() + static_cast<std::ptrdiff_t>(at_));
    at_ += size;
    return true;
  }
  void Close() override { open_ = nullptr; }
  bool IsOpen() const override { return open_ != nullptr; }

  void ForEachMatch(const char*, Visitor& visitor) override {
    for (const auto& entry : nodes_) {
      if (!visitor.Visit(entry.first.c_str())) return;
    }
  }

  bool EntryExists(const char*) override { return true; }
  bool AskYesNo(const char*) override { return false; }
  bool ChooseFolder(const char*) override { return false; }
  bool EnterFolder(const char*) override { return true; }
  void Exit(int) override {}

 private:
  Contents nodes_;
  std::set<std::string> held_;
  Bytes* open_ = nullptr;
  std::size_t at_ = 0;
};

// Real files in a temporary game folder, reached through the real CFile and
// directory search; another handle without sharing stands for the game.
class DiskFolder final : public SaveFolder {
 public:
  ~DiskFolder() override {
    for (auto& h : held_) CloseHandle(h.second);
  }
  void Put(const std::string& name, const Node& node) override {
    Remove(name);
    const std::string path = game_.SavePath(name);
    if (node.folder) {
      CreateDirectoryA(path.c_str(), nullptr);
    } else {
      game_.WriteSave(name, node.bytes);
    }
  }
  void Remove(const std::string& name) override {
    const std::string path = game_.SavePath(name);
    if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
  }
  void Hold(const std::string& name) override {
    HANDLE h = CreateFileA(game_.SavePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) held_[name] = h;
  }
  void Release(const std::string& name) override {
    auto it = held_.find(name);
    if (it == held_.end()) return;
    CloseHandle(it->second);
    held_.erase(it);
  }
  Contents Read() override {
    Contents contents;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(game_.SavePath("*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return contents;
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      Node node;
      node.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (!node.folder) node.bytes = ReadThroughHolder(name);
      contents[name] = node;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return contents;
  }
  FileAccess* file() override { return nullptr; }
  DirectoryLister* directory() override { return nullptr; }
  StartupPlatform* startup() override { return nullptr; }

 private:
  // A held file is read through its holder's handle, as only it can.
  Bytes ReadThroughHolder(const std::string& name) {
    auto it = held_.find(name);
    if (it == held_.end()) return game_.ReadSave(name);
    Bytes bytes(GetFileSize(it->second, nullptr));
    DWORD got = 0;
    SetFilePointer(it->second, 0, nullptr, FILE_BEGIN);
    if (!bytes.empty()) {
      ReadFile(it->second, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    }
    bytes.resize(got);
    return bytes;
  }

  GameFolder game_;
  std::map<std::string, HANDLE> held_;
};

// --- a session ----------------------------------------------------------------------

enum class Kind {
  kClickSave,    // a: row (past the end: the empty part of the list)
  kClickMember,  // a: row
  kTypeBasic,    // a: edit, text
  kTypeMember,   // a: edit, text
  kPickCombo,    // a: combo, b: row
  kToggleView,
  kWriteBasic,
  kWriteExtended,  // a: 1 to answer Yes
  kUndo,           // a: 1 to answer Yes, b: 1 for Ctrl+Z instead of the menu
  kHold,           // a: which entry of the folder
  kRelease,
  kDelete,
  kShrink,    // b: the new length
  kLengthen,  // b: bytes added
  kMakeFolder,
  kNewFile,  // a: which name, b: seed of its bytes
};

struct Step {
  explicit Step(Kind k, int first = 0, int second = 0) : kind(k), a(first), b(second) {}
  Kind kind;
  int a;
  int b;
  std::string text;
};

struct Session {
  unsigned seed = 0;
  bool onDisk = false;
  Contents initial;
  std::vector<Step> steps;
};

const int kBasicEdits[] = {IDC_EDIT_SEARCH, IDC_EDIT_MONEY, IDC_EDIT_LEVEL};
const int kMemberEdits[] = {IDC_EDIT_MEMBER_LEVEL, IDC_EDIT_MOVE, IDC_EDIT_JUMP};
const int kSkillCombos[] = {IDC_COMBO_SKILL1, IDC_COMBO_SKILL2, IDC_COMBO_SKILL3, IDC_COMBO_SKILL4,
                            IDC_COMBO_SKILL5, IDC_COMBO_SKILL6, IDC_COMBO_SKILL7, IDC_COMBO_SKILL8};
const int kCombos[] = {IDC_COMBO_CHARACTER, IDC_COMBO_CLASS,  IDC_COMBO_ATTRIBUTE,
                       IDC_COMBO_STAGE,     IDC_COMBO_SKILL1, IDC_COMBO_SKILL2,
                       IDC_COMBO_SKILL3,    IDC_COMBO_SKILL4, IDC_COMBO_SKILL5,
                       IDC_COMBO_SKILL6,    IDC_COMBO_SKILL7, IDC_COMBO_SKILL8};

std::string SaveName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "party%03d.dat", n);
  return name;
}

// A party file with a random roster and random values, in range or not.
Bytes RandomParty(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  PartyBytes party(static_cast<std::size_t>(pick(0, 3) == 0 ? static_cast<int>(lay::kLayoutSize)
                                                            : 2048 + pick(0, 64)),
                   static_cast<unsigned>(rng()));
  party.Stage(static_cast<std::uint8_t>(pick(0, 28)))
      .Money(static_cast<std::uint16_t>(pick(0, 3) == 0 ? pick(10001, 65535) : pick(0, 10000)))
      .Search(static_cast<std::uint8_t>(pick(0, 25)));
  const int members = pick(0, 9);
  for (int s = 0; s < 9; ++s) {
    if (s == members) {
      party.EndRoster(s);
      break;
    }
    const int character = pick(0, 9) == 0 ? pick(32, 254) : pick(0, 31);
    party.Member(s, static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(pick(0, 8)),
                 static_cast<std::uint8_t>(pick(0, 7)), static_cast<std::uint8_t>(pick(0, 120)),
                 static_cast<std::uint8_t>(pick(0, 12)), static_cast<std::uint8_t>(pick(0, 12)));
    for (int k = 0; k < 8; ++k) {
      const int skill = pick(0, 4) == 0 ? 255 : pick(0, 90);
      party.Skill(s, k, static_cast<std::uint8_t>(skill));
    }
  }
  return party.bytes;
}

bool IsQuestion(const std::string& text) {
  const std::string ask = Sjis(u8"宜しいですか？");
  return text.size() >= ask.size() && text.compare(text.size() - ask.size(), ask.size(), ask) == 0;
}

const char* const kTexts[] = {"",    "abc",  "-",     "0",     "1",           "-5",          "-50",
                              "+7",  " 12",  "3x",    "20",    "21",          "99",          "100",
                              "250", "9999", "10000", "12345", "99999999999", "-99999999999"};

Session MakeSession(unsigned seed, bool onDisk, int steps) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Session session;
  session.seed = seed;
  session.onDisk = onDisk;
  const int files = pick(1, 4);
  for (int i = 1; i <= files; ++i) session.initial[SaveName(i)].bytes = RandomParty(rng);

  for (int i = 0; i < steps; ++i) {
    Step step{Kind::kToggleView};
    const int roll = pick(0, 99);
    if (roll < 14) {
      step = Step{Kind::kClickSave, pick(0, files + 1)};
    } else if (roll < 26) {
      step = Step{Kind::kClickMember, pick(0, 9)};
    } else if (roll < 34) {
      step = Step{Kind::kTypeBasic, pick(0, 2)};
    } else if (roll < 44) {
      step = Step{Kind::kTypeMember, pick(0, 2)};
    } else if (roll < 54) {
      const int combo = pick(0, 11);
      int row = pick(0, 85);
      if (combo == 0 && pick(0, 1) == 0) row = std::vector<int>{0, 2, 31}[pick(0, 2)];
      step = Step{Kind::kPickCombo, combo, row};
    } else if (roll < 60) {
      step = Step{Kind::kToggleView};
    } else if (roll < 67) {
      step = Step{Kind::kWriteBasic};
    } else if (roll < 76) {
      step = Step{Kind::kWriteExtended, pick(0, 3) == 0 ? 0 : 1};
    } else if (roll < 81) {
      step = Step{Kind::kUndo, pick(0, 3) == 0 ? 0 : 1, pick(0, 1)};
    } else if (roll < 85) {
      step = Step{Kind::kHold, pick(0, 7)};
    } else if (roll < 89) {
      step = Step{Kind::kRelease, pick(0, 7)};
    } else if (roll < 91) {
      step = Step{Kind::kDelete, pick(0, 7)};
    } else if (roll < 93) {
      step = Step{Kind::kShrink, pick(0, 7), pick(0, static_cast<int>(lay::kLayoutSize) - 1)};
    } else if (roll < 95) {
      step = Step{Kind::kLengthen, pick(0, 7), pick(1, 400)};
    } else if (roll < 97) {
      step = Step{Kind::kMakeFolder, pick(0, 7)};
    } else {
      step = Step{Kind::kNewFile, pick(0, 7), static_cast<int>(rng() & 0x7FFFFFFF)};
    }
    if (step.kind == Kind::kTypeBasic || step.kind == Kind::kTypeMember) {
      step.text = pick(0, 3) == 0 ? std::to_string(pick(-300, 20000))
                                  : kTexts[pick(0, static_cast<int>(std::size(kTexts)) - 1)];
    }
    session.steps.push_back(step);
  }
  return session;
}

// --- the model ----------------------------------------------------------------------

std::string ComboItem(HWND window, int id, int row) {
  if (row < 0) return "";
  char text[1024] = {};
  HWND combo = GetDlgItem(window, id);
  if (SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0) >= 1000) return "?";
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

int Byte(const Bytes& b, std::int64_t at) { return b.at(static_cast<std::size_t>(at)); }

bool Readable(const Contents& files, const std::set<std::string>& held, const std::string& name) {
  auto it = files.find(name);
  return it != files.end() && !it->second.folder && it->second.bytes.size() >= lay::kLayoutSize &&
         held.count(name) == 0;
}

// One failed check: where and what.
struct Failure {
  int step = -1;
  std::string what;
  std::vector<std::string> log;
  bool failed() const { return step >= 0; }
};

class Runner {
 public:
  Runner(const Session& session, SaveFolder& folder) : session_(session), folder_(folder) {}

  Failure Run() {
    for (const auto& entry : session_.initial) folder_.Put(entry.first, entry.second);
    files_ = session_.initial;
    Rebuild();

    BoxAnswerer boxes;
    boxes_ = &boxes;
    // Questions (a write's, an undo's) get the step's answer, the rest OK.
    boxes.SetPolicy([this](const BoxSeen& box) {
      return IsQuestion(box.text) ? (answerYes_ ? IDYES : IDNO) : IDOK;
    });
    CSaveEditorDlg dlg(nullptr, folder_.startup(), folder_.directory(), folder_.file());
    dlg_ = &dlg;
    RunModal(dlg, [&](HWND window) {
      window_ = window;
      question_ = Sjis(shown::kWriteQuestion);
      Check(-1, [&] { CheckSaveList(); });
      int index = 0;
      for (; index < static_cast<int>(session_.steps.size()) && !failure_.failed(); ++index) {
        Perform(index, session_.steps[static_cast<std::size_t>(index)]);
      }
      // Then every write is taken back, the game closed.
      while (!held_.empty() && !failure_.failed()) Perform(index++, Step{Kind::kRelease});
      while (!history_.empty() && !failure_.failed()) Perform(index++, Step{Kind::kUndo, 1});
      Check(index, [&] { CheckUndoneAll(); });
    });
    for (const std::string& name : held_) folder_.Release(name);
    return failure_;
  }

 private:
  struct Expected {
    std::vector<std::string> boxes;  // texts; "[name]" alone for a failure about name
  };

  // --- steps ---
  void Perform(int index, const Step& step) {
    Expected expected;
    std::vector<std::string> loaded;  // panels the step must show from the file
    problem_.clear();
    const std::string what = Do(step, expected, loaded);
    failure_.log.push_back(what);
    Check(index, [&] {
      CheckFolder();
      CheckBoxes(expected);
      CheckTargets();
      for (const std::string& panel : loaded) CheckPanel(panel);
    });
  }

  std::string Do(const Step& step, Expected& expected, std::vector<std::string>& loaded) {
    switch (step.kind) {
      case Kind::kClickSave:
        return ClickSave(step.a, expected, loaded);
      case Kind::kClickMember:
        return ClickMember(step.a, expected, loaded);
      case Kind::kTypeBasic:
        if (extended_) return "(basic edits disabled)";
        SetText(window_, kBasicEdits[step.a], step.text);
        return "type '" + step.text + "' into basic edit " + std::to_string(step.a);
      case Kind::kTypeMember:
        if (!extended_) return "(member edits hidden)";
        SetText(window_, kMemberEdits[step.a], step.text);
        return "type '" + step.text + "' into member edit " + std::to_string(step.a);
      case Kind::kPickCombo: {
        if (!extended_) return "(combos hidden)";
        const int id = kCombos[step.a];
        if (!IsWindowEnabled(GetDlgItem(window_, id))) return "(combo disabled)";
        const int count = static_cast<int>(SendDlgItemMessageA(window_, id, CB_GETCOUNT, 0, 0));
        const int row = step.b % count;
        SelectCombo(window_, id, row);
        return "pick row " + std::to_string(row) + " of combo " + std::to_string(id);
      }
      case Kind::kToggleView: {
        // The toggle reads nothing: every panel goes on showing what it showed.
        const std::vector<std::string> before = Shown();
        ClickButton(window_, IDC_BUTTON_EXTEND);
        extended_ = !extended_;
        Expect(Shown() == before, "the view change changed what a panel shows");
        return extended_ ? "toggle to the expanded view" : "toggle to the compact view";
      }
      case Kind::kWriteBasic:
        return WriteBasic(expected, loaded);
      case Kind::kWriteExtended:
        return WriteExtended(step.a != 0, expected, loaded);
      case Kind::kUndo:
        return Undo(step.a != 0, step.b != 0, expected, loaded);
      default:
        return Fault(step);
    }
  }

  std::string ClickSave(int row, Expected& expected, std::vector<std::string>& loaded) {
    const int rows = static_cast<int>(catalogue_.size());
    if (row < rows) {
      ClickListRow(window_, IDC_LIST_SAVE, row);
    } else {
      ClickListEmpty(window_, IDC_LIST_SAVE);
    }
    const int mark =
        static_cast<int>(SendDlgItemMessageA(window_, IDC_LIST_SAVE, LVM_GETSELECTIONMARK, 0, 0));
    std::string what =
        row < rows ? "click save row " + std::to_string(row) : "click below the save rows";
    if (mark < 0 || mark >= rows) return what + " (no row chosen)";
    what += " (" + catalogue_[mark] + ")";
    if (!Readable(files_, held_, catalogue_[mark])) {
      expected.boxes.push_back("[" + catalogue_[mark] + "]");
      DropTargets();
      return what;
    }
    save_ = catalogue_[mark];
    saveRow_ = mark;
    member_ = 0;
    LoadAll(loaded);
    return what;
  }

  std::string ClickMember(int row, Expected& expected, std::vector<std::string>& loaded) {
    if (!extended_) return "(member list hidden)";
    const int rows = static_cast<int>(memberNames_.size());
    if (row < rows) {
      ClickListRow(window_, IDC_LIST_MEMBER, row);
    } else {
      ClickListEmpty(window_, IDC_LIST_MEMBER);
    }
    const int mark =
        static_cast<int>(SendDlgItemMessageA(window_, IDC_LIST_MEMBER, LVM_GETSELECTIONMARK, 0, 0));
    std::string what =
        row < rows ? "click member row " + std::to_string(row) : "click below the member rows";
    if (save_.empty()) {
      expected.boxes.push_back(Sjis(u8"データを選んで下さい."));
    } else if (mark < 0) {
      expected.boxes.push_back(Sjis(u8"メンバーを選んで下さい."));
    } else if (!Readable(files_, held_, save_)) {
      expected.boxes.push_back("[" + save_ + "]");
      member_ = -1;
    } else {
      member_ = mark;
      loaded.push_back("member");
      shownMember_ = Decode(save_).members[member_];
    }
    return what + " (mark " + std::to_string(mark) + ")";
  }

  std::string WriteBasic(Expected& expected, std::vector<std::string>& loaded) {
    if (extended_) return "(basic write disabled)";
    std::string texts[3];
    for (int i = 0; i < 3; ++i) texts[i] = GetText(window_, kBasicEdits[i]);
    ClickButton(window_, IDC_BUTTON_WRITE_BASIC);
    if (save_.empty()) return "basic write with no save";
    const std::string what =
        "basic write '" + texts[0] + "' '" + texts[1] + "' '" + texts[2] + "' to " + save_;
    if (!Readable(files_, held_, save_)) {
      expected.boxes.push_back("[" + save_ + "]");
      DropTargets();
      return what;
    }
    Bytes& b = files_[save_].bytes;
    const Bytes before = b;
    const int search = ref::Typed(texts[0].c_str(), shownBasic_[0], 0, 20);
    const int money = ref::Typed(texts[1].c_str(), shownBasic_[1], 0, 10000);
    const int level = ref::Typed(texts[2].c_str(), shownBasic_[2], 1, 99);
    b[lay::kAtSearch] = static_cast<std::uint8_t>(search);
    b[lay::kAtMoney] = static_cast<std::uint8_t>(money & 0xFF);
    b[lay::kAtMoney + 1] = static_cast<std::uint8_t>(money >> 8);
    b[lay::kAtPartyLevel] = static_cast<std::uint8_t>(level);
    Remember(save_, before, {{lay::kAtSearch, 1}, {lay::kAtMoney, 2}, {lay::kAtPartyLevel, 1}});
    loaded.push_back("basic");
    shownBasic_ = BasicOf(b);
    return what;
  }

  std::string WriteExtended(bool yes, Expected& expected, std::vector<std::string>& loaded) {
    if (!extended_) return "(extended write hidden)";
    answerYes_ = yes;
    // What the panel shows as the button is pressed.
    const int character = ComboSelection(window_, IDC_COMBO_CHARACTER);
    const int classRow = ComboSelection(window_, IDC_COMBO_CLASS);
    const int attribute = ComboSelection(window_, IDC_COMBO_ATTRIBUTE);
    const int stage = ComboSelection(window_, IDC_COMBO_STAGE);
    std::string texts[3];
    for (int i = 0; i < 3; ++i) texts[i] = GetText(window_, kMemberEdits[i]);
    int skills[8];
    for (int k = 0; k < 8; ++k) skills[k] = ComboSelection(window_, kSkillCombos[k]);
    const std::string characterName = ComboItem(window_, IDC_COMBO_CHARACTER, character);
    ClickButton(window_, IDC_BUTTON_WRITE_EXTENDED);

    std::string what = std::string("extended write, answer ") + (yes ? "Yes" : "No");
    if (save_.empty()) {
      expected.boxes.push_back(Sjis(u8"データを選んで下さい."));
      return what + " (no save)";
    }
    if (member_ < 0) {
      expected.boxes.push_back(Sjis(u8"メンバーを選んで下さい."));
      return what + " (no member)";
    }
    what += " to " + save_ + " slot " + std::to_string(member_);
    bool reported = false;
    if (character >= 0 && !ref::CharacterAllowed(character, member_)) {
      expected.boxes.push_back("[" + characterName + Sjis(shown::kNotACharacter));
      what += " (refused)";
    } else {
      expected.boxes.push_back(question_);
      if (yes && !Readable(files_, held_, save_)) {
        expected.boxes.push_back("[" + save_ + "]");
        reported = true;
      } else if (yes) {
        Bytes& b = files_[save_].bytes;
        const Bytes before = b;
        const std::int64_t o = lay::SlotAt(member_);
        // The fields as the write goes through them.
        std::vector<std::pair<std::int64_t, int>> fields;
        if (character >= 0)
          fields.insert(fields.end(), {{o + lay::kAtCharacter, 1}, {o + lay::kAtName, 16}});
        if (classRow >= 0) fields.push_back({o + lay::kAtClass, 1});
        if (attribute >= 0) fields.push_back({o + lay::kAtAttribute, 1});
        fields.insert(fields.end(),
                      {{o + lay::kAtLevel, 1}, {o + lay::kAtMovement, 1}, {o + lay::kAtJump, 1}});
        for (int k = 0; k < 8; ++k) fields.push_back({lay::SkillAt(member_, k), 4});
        if (stage >= 0) fields.push_back({lay::kAtStage, 1});
        const MemberShown& held = shownMember_;
        if (character >= 0) {
          b[o + lay::kAtCharacter] = static_cast<std::uint8_t>(character);
          for (int i = 0; i < lay::kNameWidth; ++i) {
            b[o + lay::kAtName + i] = i < static_cast<int>(characterName.size())
                                          ? static_cast<std::uint8_t>(characterName[i])
                                          : 0;
          }
        }
        if (classRow >= 0) b[o + lay::kAtClass] = static_cast<std::uint8_t>(classRow);
        if (attribute >= 0) b[o + lay::kAtAttribute] = static_cast<std::uint8_t>(attribute + 1);
        b[o + lay::kAtLevel] =
            static_cast<std::uint8_t>(ref::Typed(texts[0].c_str(), held.level, 1, 99));
        b[o + lay::kAtMovement] =
            static_cast<std::uint8_t>(ref::Typed(texts[1].c_str(), held.movement, 3, 9));
        b[o + lay::kAtJump] =
            static_cast<std::uint8_t>(ref::Typed(texts[2].c_str(), held.jump, 2, 8));
        for (int k = 0; k < 8; ++k) {
          const std::uint8_t value = ref::SkillValue(skills[k]);
          const std::uint8_t fill = value == 255 ? 255 : 0;
          const std::int64_t at = lay::SkillAt(member_, k);
          b[at] = value;
          b[at + 1] = b[at + 2] = b[at + 3] = fill;
        }
        if (stage >= 0) b[lay::kAtStage] = static_cast<std::uint8_t>(stage);
        Remember(save_, before, fields);
      }
    }

    // The rebuild: the file written keeps its target if it is still there.
    const std::string written = save_;
    Rebuild();
    loaded.push_back("saves");
    auto at = std::find(catalogue_.begin(), catalogue_.end(), written);
    if (at == catalogue_.end() || !Readable(files_, held_, written)) {
      if (!reported) expected.boxes.push_back("[" + written + "]");
      DropTargets();
      return what;
    }
    saveRow_ = static_cast<int>(at - catalogue_.begin());
    LoadAll(loaded);
    return what;
  }

  // A remembered write: the file, its length, and each field's bytes
  // before and after, in the order written.
  struct Field {
    std::int64_t offset;
    Bytes before, after;
  };
  struct Written {
    std::string file;
    std::size_t length;
    std::vector<Field> fields;
  };

  void Remember(const std::string& file, const Bytes& before,
                const std::vector<std::pair<std::int64_t, int>>& ranges) {
    Written w{file, before.size(), {}};
    const Bytes& after = files_[file].bytes;
    for (const auto& r : ranges) {
      const auto from = static_cast<std::ptrdiff_t>(r.first);
      w.fields.push_back({r.first, Bytes(before.begin() + from, before.begin() + from + r.second),
                          Bytes(after.begin() + from, after.begin() + from + r.second)});
    }
    if (static_cast<int>(history_.size()) == kHistoryDepth) {
      overflowed_.insert(history_.front().file);
      history_.erase(history_.begin());
    }
    history_.push_back(w);
  }

  std::string Undo(bool yes, bool key, Expected& expected, std::vector<std::string>& loaded) {
    answerYes_ = yes;
    const std::string how = key ? "Ctrl+Z" : "undo from the menu";
    if (key) {
      // Ctrl+Z as the dialog's loop hands it on, from the save list.
      BYTE keys[256] = {};
      GetKeyboardState(keys);
      keys[VK_CONTROL] = 0x80;
      SetKeyboardState(keys);
      MSG msg = {GetDlgItem(window_, IDC_LIST_SAVE), WM_KEYDOWN, 'Z', 0, 0, {}};
      CallMsgFilterA(&msg, MSGF_DIALOGBOX);
      keys[VK_CONTROL] = 0;
      SetKeyboardState(keys);
    } else {
      SendMessageA(window_, WM_SYSCOMMAND, IDM_UNDO, 0);
    }
    if (history_.empty()) return how + " (nothing to undo)";
    const Written w = history_.back();
    expected.boxes.push_back("?[" + w.file + "]");
    const std::string what = how + " of a write to " + w.file + (yes ? ", Yes" : ", No");
    if (!yes) return what;

    bool done = false;
    auto it = files_.find(w.file);
    if (it == files_.end() || it->second.folder) {
      expected.boxes.push_back("[" + w.file + "]");
      history_.pop_back();
    } else if (held_.count(w.file) != 0) {
      expected.boxes.push_back("[" + w.file + "]");  // kept: the game may let it go
    } else {
      Bytes& b = it->second.bytes;
      bool same = b.size() == w.length;
      for (const Field& f : w.fields) {
        same = same && std::equal(f.after.begin(), f.after.end(),
                                  b.begin() + static_cast<std::ptrdiff_t>(f.offset));
      }
      if (same) {
        for (auto f = w.fields.rbegin(); f != w.fields.rend(); ++f) {
          std::copy(f->before.begin(), f->before.end(),
                    b.begin() + static_cast<std::ptrdiff_t>(f->offset));
        }
        history_.pop_back();
        done = true;
      } else {
        expected.boxes.push_back("[" + w.file + "]");
        std::vector<Written> kept;
        for (const Written& older : history_) {
          if (older.file != w.file) kept.push_back(older);
        }
        history_ = kept;
      }
    }

    // The panels are read back for the current save, if there is one.
    Rebuild();
    loaded.push_back("saves");
    if (save_.empty()) return what;
    auto at = std::find(catalogue_.begin(), catalogue_.end(), save_);
    if (at == catalogue_.end() || !Readable(files_, held_, save_)) {
      if (done) expected.boxes.push_back("[" + save_ + "]");
      DropTargets();
      return what;
    }
    saveRow_ = static_cast<int>(at - catalogue_.begin());
    LoadAll(loaded);
    return what;
  }

  // After every write is undone: each file that no fault touched holds its
  // first bytes again.
  void CheckUndoneAll() {
    Expect(history_.empty(), "writes left to undo");
    for (const auto& entry : session_.initial) {
      if (touched_.count(entry.first) != 0 || overflowed_.count(entry.first) != 0) continue;
      Expect(files_.count(entry.first) != 0 && files_.at(entry.first) == entry.second,
             entry.first + " is not back as it was before the session");
    }
  }

  std::string Fault(const Step& step) {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    auto choose = [&](auto eligible) -> std::string {
      std::vector<std::string> fit;
      for (const std::string& n : names) {
        if (eligible(n)) fit.push_back(n);
      }
      return fit.empty() ? std::string() : fit[static_cast<std::size_t>(step.a) % fit.size()];
    };
    auto isFile = [&](const std::string& n) { return !files_[n].folder; };
    auto free = [&](const std::string& n) { return held_.count(n) == 0; };
    std::string name;
    switch (step.kind) {
      case Kind::kHold:
        name = choose([&](const std::string& n) { return isFile(n) && free(n); });
        if (name.empty()) return "(nothing to hold)";
        folder_.Hold(name);
        held_.insert(name);
        return "another program holds " + name;
      case Kind::kRelease:
        name = choose([&](const std::string& n) { return !free(n); });
        if (name.empty()) return "(nothing held)";
        folder_.Release(name);
        held_.erase(name);
        return "it lets " + name + " go";
      case Kind::kDelete:
        name = choose(free);
        if (name.empty()) return "(nothing to delete)";
        folder_.Remove(name);
        files_.erase(name);
        touched_.insert(name);
        return name + " is deleted";
      case Kind::kShrink: {
        name = choose([&](const std::string& n) { return isFile(n) && free(n); });
        if (name.empty()) return "(nothing to shrink)";
        Bytes& b = files_[name].bytes;
        b.resize(std::min(b.size(), static_cast<std::size_t>(step.b)));
        folder_.Put(name, files_[name]);
        touched_.insert(name);
        return name + " shrinks to " + std::to_string(b.size()) + " bytes";
      }
      case Kind::kLengthen: {
        name = choose([&](const std::string& n) { return isFile(n) && free(n); });
        if (name.empty()) return "(nothing to lengthen)";
        Bytes& b = files_[name].bytes;
        for (int i = 0; i < step.b; ++i) b.push_back(static_cast<std::uint8_t>(i * 37 + step.a));
        folder_.Put(name, files_[name]);
        touched_.insert(name);
        return name + " grows to " + std::to_string(b.size()) + " bytes";
      }
      case Kind::kMakeFolder:
        name = choose([&](const std::string& n) { return isFile(n) && free(n); });
        if (name.empty()) return "(nothing to replace)";
        files_[name] = Node{true, {}};
        folder_.Put(name, files_[name]);
        touched_.insert(name);
        return name + " is replaced by a folder";
      case Kind::kNewFile: {
        // A name the folder lacks: a new save, or one deleted before.
        for (int n = 1; n <= 9 && name.empty(); ++n) {
          const std::string candidate = SaveName((n + step.a) % 9 + 1);
          if (files_.count(candidate) == 0) name = candidate;
        }
        if (name.empty()) return "(no free name)";
        std::mt19937 rng(static_cast<unsigned>(step.b));
        files_[name] = Node{false, RandomParty(rng)};
        folder_.Put(name, files_[name]);
        touched_.insert(name);
        return "the game saves a new " + name;
      }
      default:
        return "?";
    }
  }

  // --- the model's side ---
  struct MemberShown {
    int character, classRow, attribute, level, movement, jump;
    int skills[8];
  };
  struct Decoded {
    std::vector<int> basic;  // search, money, level
    int stage;
    std::vector<int> roster;  // characters in front of the end
    MemberShown members[9];
  };

  static std::vector<int> BasicOf(const Bytes& b) {
    return {Byte(b, lay::kAtSearch), Byte(b, lay::kAtMoney) | Byte(b, lay::kAtMoney + 1) << 8,
            Byte(b, lay::kAtPartyLevel)};
  }

  Decoded Decode(const std::string& name) const {
    Decoded d{};
    auto it = files_.find(name);
    if (it == files_.end() || it->second.bytes.size() < lay::kLayoutSize) return d;
    const Bytes& b = it->second.bytes;
    d.basic = BasicOf(b);
    d.stage = Byte(b, lay::kAtStage);
    for (int s = 0; s < 9 && Byte(b, lay::SlotAt(s)) != 255; ++s) {
      d.roster.push_back(Byte(b, lay::SlotAt(s)));
    }
    for (int s = 0; s < 9; ++s) {
      const std::int64_t o = lay::SlotAt(s);
      MemberShown& m = d.members[s];
      m.character = Byte(b, o + lay::kAtCharacter);
      m.classRow = Byte(b, o + lay::kAtClass);
      m.attribute = Byte(b, o + lay::kAtAttribute);
      m.level = Byte(b, o + lay::kAtLevel);
      m.movement = Byte(b, o + lay::kAtMovement);
      m.jump = Byte(b, o + lay::kAtJump);
      for (int k = 0; k < 8; ++k) m.skills[k] = Byte(b, lay::SkillAt(s, k));
    }
    return d;
  }

  void LoadAll(std::vector<std::string>& loaded) {
    const Decoded d = Decode(save_);
    shownBasic_ = d.basic;
    memberNames_.clear();
    for (int c : d.roster)
      memberNames_.push_back(
          ComboItem(window_, IDC_COMBO_CHARACTER, ref::CharacterRow(static_cast<std::uint8_t>(c))));
    loaded.insert(loaded.end(), {"basic", "members", "stage"});
    if (member_ < 0) return;
    shownMember_ = d.members[member_];
    loaded.push_back("member");
  }

  void DropTargets() {
    save_.clear();
    saveRow_ = -1;
    member_ = -1;
  }

  void Rebuild() {
    catalogue_.clear();
    stageOf_.clear();
    for (const auto& entry : files_) {
      catalogue_.push_back(entry.first);
      const bool readable = Readable(files_, held_, entry.first);
      stageOf_.push_back(readable ? Byte(entry.second.bytes, lay::kAtStage) : -1);
    }
  }

  // --- checks ---
  template <class Body>
  void Check(int step, Body body) {
    body();
    if (!problem_.empty() && !failure_.failed()) {
      failure_.step = step;
      failure_.what = problem_;
    }
  }
  void Expect(bool ok, const std::string& what) {
    if (!ok && problem_.empty()) problem_ = what;
  }

  void CheckFolder() {
    const Contents now = folder_.Read();
    for (const auto& entry : now) {
      Expect(files_.count(entry.first) != 0, "a file was created: " + entry.first);
    }
    for (const auto& entry : files_) {
      auto it = now.find(entry.first);
      if (it == now.end()) {
        Expect(false, entry.first + " is gone");
        continue;
      }
      Expect(it->second.folder == entry.second.folder, entry.first + " changed kind");
      Expect(it->second.bytes.size() == entry.second.bytes.size(),
             entry.first + " changed length: " + std::to_string(it->second.bytes.size()));
      if (it->second.bytes.size() == entry.second.bytes.size()) {
        for (std::size_t i = 0; i < it->second.bytes.size(); ++i) {
          if (it->second.bytes[i] != entry.second.bytes[i]) {
            Expect(false, entry.first + " byte " + std::to_string(i) + " is " +
                              std::to_string(it->second.bytes[i]) + ", the model says " +
                              std::to_string(entry.second.bytes[i]));
            break;
          }
        }
      }
    }
  }

  void CheckBoxes(const Expected& expected) {
    const std::vector<BoxSeen> seen = boxes_->Take();
    std::string saw;
    for (const BoxSeen& box : seen) saw += " {" + box.text + "}";
    Expect(seen.size() == expected.boxes.size(),
           "boxes: expected " + std::to_string(expected.boxes.size()) + ", saw" + saw);
    for (std::size_t i = 0; i < seen.size() && i < expected.boxes.size(); ++i) {
      const std::string& want = expected.boxes[i];
      // A failure is named by its file, an undo's question too; their
      // wording is the dialog's.
      const bool question = want.size() > 3 && want[0] == '?';
      const std::string file = question ? want.substr(1) : want;
      const bool named = file.size() > 2 && file.front() == '[' && file.back() == ']';
      const std::string& text = seen[i].text;
      Expect(named ? text.rfind(file, 0) == 0 && IsQuestion(text) == question : text == want,
             "box " + std::to_string(i) + ": expected {" + want + "}, saw" + saw);
    }
  }

  void CheckTargets() {
    Expect(dlg_->currentSaveRow() == saveRow_, "current save row " +
                                                   std::to_string(dlg_->currentSaveRow()) +
                                                   ", the model says " + std::to_string(saveRow_));
    if (saveRow_ >= 0) {
      Expect(dlg_->currentMemberRow() == member_,
             "current member row " + std::to_string(dlg_->currentMemberRow()) +
                 ", the model says " + std::to_string(member_));
    }
    const bool greyed =
        (GetMenuState(GetSystemMenu(window_, FALSE), IDM_UNDO, MF_BYCOMMAND) & MF_GRAYED) != 0;
    Expect(greyed == history_.empty(),
           greyed ? "undo is greyed with writes to undo" : "undo is offered with nothing to undo");
    // The rows the lists mark as current are the targets.
    Expect(SendDlgItemMessageA(window_, IDC_LIST_SAVE, LVM_GETHOTITEM, 0, 0) == saveRow_,
           "the save list marks another row as current");
    if (saveRow_ >= 0) {
      Expect(SendDlgItemMessageA(window_, IDC_LIST_MEMBER, LVM_GETHOTITEM, 0, 0) == member_,
             "the member list marks another row as current");
    } else {
      Expect(SendDlgItemMessageA(window_, IDC_LIST_SAVE, LVM_GETSELECTEDCOUNT, 0, 0) == 0,
             "a save row looks chosen while none is current");
    }
  }

  // Every value the panels show, for comparing before and after a step.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (int id : kBasicEdits) shown.push_back(GetText(window_, id));
    for (int id : kMemberEdits) shown.push_back(GetText(window_, id));
    for (int id : kCombos) shown.push_back(std::to_string(ComboSelection(window_, id)));
    for (int list : {IDC_LIST_SAVE, IDC_LIST_MEMBER}) {
      const int rows = static_cast<int>(SendDlgItemMessageA(window_, list, LVM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < rows; ++i) shown.push_back(ListText(window_, list, i));
    }
    return shown;
  }

  void ExpectNumber(int id, int value, const char* what) {
    Expect(GetText(window_, id) == std::to_string(value),
           std::string(what) + " shows '" + GetText(window_, id) + "', the file holds " +
               std::to_string(value));
  }
  void ExpectRow(int id, int row, const char* what) {
    Expect(ComboSelection(window_, id) == row, std::string(what) + " shows row " +
                                                   std::to_string(ComboSelection(window_, id)) +
                                                   ", the file holds row " + std::to_string(row));
  }

  void CheckPanel(const std::string& panel) {
    if (panel == "saves") return CheckSaveList();
    if (save_.empty()) return;  // no target: nothing to match
    const Decoded d = Decode(save_);
    if (panel == "basic") {
      ExpectNumber(IDC_EDIT_SEARCH, d.basic[0], "search");
      ExpectNumber(IDC_EDIT_MONEY, d.basic[1], "money");
      ExpectNumber(IDC_EDIT_LEVEL, d.basic[2], "level");
    } else if (panel == "stage") {
      ExpectRow(IDC_COMBO_STAGE, ref::StageRow(static_cast<std::uint8_t>(d.stage)), "stage");
    } else if (panel == "members") {
      const int rows =
          static_cast<int>(SendDlgItemMessageA(window_, IDC_LIST_MEMBER, LVM_GETITEMCOUNT, 0, 0));
      Expect(rows == static_cast<int>(d.roster.size()), "member list has " + std::to_string(rows) +
                                                            " rows, the file " +
                                                            std::to_string(d.roster.size()));
      for (int i = 0; i < rows && i < static_cast<int>(memberNames_.size()); ++i) {
        Expect(ListText(window_, IDC_LIST_MEMBER, i) == memberNames_[i],
               "member row " + std::to_string(i) + " names another character");
      }
    } else if (panel == "member" && member_ >= 0) {
      const MemberShown& m = d.members[member_];
      const auto row = [](int v, int (*f)(std::uint8_t)) {
        return f(static_cast<std::uint8_t>(v));
      };
      ExpectRow(IDC_COMBO_CHARACTER, row(m.character, ref::CharacterRow), "character");
      ExpectRow(IDC_COMBO_CLASS, row(m.classRow, ref::ClassRow), "class");
      ExpectRow(IDC_COMBO_ATTRIBUTE, row(m.attribute, ref::AttributeRow), "attribute");
      ExpectNumber(IDC_EDIT_MEMBER_LEVEL, m.level, "member level");
      ExpectNumber(IDC_EDIT_MOVE, m.movement, "movement");
      ExpectNumber(IDC_EDIT_JUMP, m.jump, "jump");
      for (int k = 0; k < 8; ++k)
        ExpectRow(kSkillCombos[k], row(m.skills[k], ref::SkillRow), "skill");
    }
  }

  void CheckSaveList() {
    const int rows =
        static_cast<int>(SendDlgItemMessageA(window_, IDC_LIST_SAVE, LVM_GETITEMCOUNT, 0, 0));
    Expect(rows == static_cast<int>(catalogue_.size()), "save list has " + std::to_string(rows) +
                                                            " rows, the folder " +
                                                            std::to_string(catalogue_.size()));
    for (int i = 0; i < rows && i < static_cast<int>(catalogue_.size()); ++i) {
      Expect(ListText(window_, IDC_LIST_SAVE, i) == catalogue_[i],
             "save row " + std::to_string(i) + " is " + ListText(window_, IDC_LIST_SAVE, i));
      const int stage =
          stageOf_[i] < 0 ? -1 : ref::StageRow(static_cast<std::uint8_t>(stageOf_[i]));
      Expect(ListText(window_, IDC_LIST_SAVE, i, 1) == ComboItem(window_, IDC_COMBO_STAGE, stage),
             "save row " + std::to_string(i) + " shows another stage");
    }
  }

  const Session& session_;
  SaveFolder& folder_;
  CSaveEditorDlg* dlg_ = nullptr;
  HWND window_ = nullptr;
  BoxAnswerer* boxes_ = nullptr;
  std::string question_;
  bool answerYes_ = true;

  Contents files_;
  std::set<std::string> held_;
  std::vector<std::string> catalogue_;
  std::vector<int> stageOf_;
  bool extended_ = false;
  std::string save_;
  int saveRow_ = -1;
  int member_ = -1;
  std::vector<int> shownBasic_{0, 0, 0};
  std::vector<std::string> memberNames_;
  MemberShown shownMember_{};

  std::vector<Written> history_;
  std::set<std::string> touched_;     // changed by a fault at some time
  std::set<std::string> overflowed_;  // a write to it fell out of the history

  std::string problem_;
  Failure failure_;
};

Failure RunSession(const Session& session) {
  std::unique_ptr<SaveFolder> folder;
  if (session.onDisk) {
    folder = std::make_unique<DiskFolder>();
  } else {
    folder = std::make_unique<MemoryFolder>();
  }
  return Runner(session, *folder).Run();
}

// Drops steps while the session still fails, largest chunks first.
Session Shrink(Session session, int budget) {
  std::size_t chunk = session.steps.size() / 2;
  while (chunk >= 1 && budget > 0) {
    bool removed = false;
    for (std::size_t at = 0; at + chunk <= session.steps.size() && budget > 0;) {
      Session smaller = session;
      smaller.steps.erase(smaller.steps.begin() + static_cast<std::ptrdiff_t>(at),
                          smaller.steps.begin() + static_cast<std::ptrdiff_t>(at + chunk));
      --budget;
      if (RunSession(smaller).failed()) {
        session = smaller;
        removed = true;
      } else {
        at += chunk;
      }
    }
    if (!removed) chunk /= 2;
  }
  return session;
}

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

TEST(WindowModel, EveryWriteGoesOnlyToTheTargetShown) {
  const int sessions = EnvNumber("YRRN_MODEL_SESSIONS", 40);
  const int steps = EnvNumber("YRRN_MODEL_STEPS", 60);
  const unsigned first = static_cast<unsigned>(EnvNumber("YRRN_MODEL_SEED", 1));
  const auto start = std::chrono::steady_clock::now();
  int faults = 0;
  for (int i = 0; i < sessions; ++i) {
    // One session in four on real files through the real CFile and search.
    const Session session = MakeSession(first + static_cast<unsigned>(i), i % 4 == 3, steps);
    for (const Step& s : session.steps) faults += s.kind >= Kind::kHold ? 1 : 0;
    const Failure failure = RunSession(session);
    if (!failure.failed()) continue;
    const Session shrunk = Shrink(session, 120);
    const Failure again = RunSession(shrunk);
    std::ostringstream out;
    out << "seed " << session.seed << (session.onDisk ? " (real files)" : " (in memory)")
        << " failed at step " << failure.step << ": " << failure.what << "\nshortened to "
        << shrunk.steps.size() << " steps, failing at step " << again.step << ": " << again.what
        << "\n  files:";
    for (const auto& entry : shrunk.initial) out << ' ' << entry.first;
    for (std::size_t s = 0; s < again.log.size(); ++s) out << "\n  " << s << ": " << again.log[s];
    ADD_FAILURE() << out.str();
    return;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("window model: %d sessions of %d steps (%d faults in all), seeds %u to %u, %.1f s\n",
              sessions, steps, faults, first, first + static_cast<unsigned>(sessions) - 1, seconds);
}

}  // namespace
