// Random editing sessions of EditorSession, checked against the files
// themselves. The test keeps its own copy of every file's bytes, applies each
// fault to it as it applies it to the folder, and after every event decodes
// with the reference reader (testsupport/party_reader.h) what the panels must
// show. It knows the rules and nothing of the session's choices:
//   - each panel with a current target shows its file as it was at the last
//     event that loaded that target, apart from the fields the player set
//     since, which show what was set;
//   - a write changes only its target's fields, to the values shown after
//     limits, and only while the file is as the panels were loaded from it;
//     else it changes nothing and says so once;
//   - an undo takes back the newest write of the file it names: it leaves the
//     file as it was before that write, or unchanged; one that stopped
//     part-way is finished by the next;
//   - nothing else changes a byte, makes a file or changes a length, and
//     every failure shows exactly one message (a refused character tells of
//     the pick, on top).
//
// Three sessions in four run on a MemoryFolder, which also fails reads and
// writes; the fourth on real files in a temporary folder through CFile and
// PlatformDirectoryLister, with a handle held without sharing standing in for
// the game.
//
// The normal run plays the seeds 1 to kDefaultSessions. More:
//   YRRN_SESSION_SESSIONS=20000 YRRN_SESSION_SEED=5000 editor_session_test
// plays the seeds 5000 to 24999; YRRN_SESSION_STEPS sets the steps (events
// and the faults between them) per session. A failure prints the seed, what
// went wrong and a shortened sequence of steps that still fails;
// YRRN_SESSION_SEED=<seed> YRRN_SESSION_SESSIONS=1 replays the whole session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/session.h"
#include "save/directory.h"
#include "save/file.h"
#include "testsupport/env_number.h"
#include "testsupport/file_holder.h"
#include "testsupport/memory_folder.h"
#include "testsupport/party_offsets.h"
#include "testsupport/party_reader.h"
#include "testsupport/reference.h"
#include "testsupport/sjis.h"
#include "testsupport/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace expected_layout;
using Bytes = std::vector<std::uint8_t>;
using Lock = MemoryFolder::Lock;

// mt19937's output is fixed by the standard (its distributions are not), so a
// seed replays the same session with either standard library.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(engine_() & 0xFF); }
  std::uint32_t Word() { return engine_(); }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  std::mt19937 engine_;
};

// A text as C source would spell it, so that Shift-JIS and blanks survive a log.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  std::size_t shown = 0;
  for (unsigned char c : text) {
    if (++shown > 48) return out + "...\" (" + std::to_string(text.size()) + " bytes)";
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out + "\"";
}

const char* MessageName(MessageId id) {
  static const char* const kNames[] = {"kChooseSave",          "kChooseMember",
                                       "kRefusedCharacter",    "kWriteQuestion",
                                       "kCannotRead",          "kCannotReadInUse",
                                       "kCannotReadReadOnly",  "kCannotReadDenied",
                                       "kCannotWrite",         "kCannotWriteInUse",
                                       "kCannotWriteReadOnly", "kCannotWriteDenied",
                                       "kChangedSinceShown",   "kCannotUndo",
                                       "kCannotUndoInUse",     "kCannotUndoReadOnly",
                                       "kCannotUndoDenied",    "kChangedSinceWritten",
                                       "kUndoQuestion",        "kUndoBasicQuestion",
                                       "kUndoMemberQuestion",  "kUndoMemberStageQuestion"};
  const int i = static_cast<int>(id);
  return i >= 0 && i < static_cast<int>(sizeof kNames / sizeof kNames[0]) ? kNames[i] : "?";
}

// The message a failed open shows: plain for a file that is gone or a
// folder, else the one that tells the player what to do.
struct FailureIds {
  MessageId plain, inUse, readOnly, denied;
};
constexpr FailureIds kReadFailure = {MessageId::kCannotRead, MessageId::kCannotReadInUse,
                                     MessageId::kCannotReadReadOnly, MessageId::kCannotReadDenied};
constexpr FailureIds kWriteFailure = {MessageId::kCannotWrite, MessageId::kCannotWriteInUse,
                                      MessageId::kCannotWriteReadOnly,
                                      MessageId::kCannotWriteDenied};
constexpr FailureIds kUndoFailure = {MessageId::kCannotUndo, MessageId::kCannotUndoInUse,
                                     MessageId::kCannotUndoReadOnly, MessageId::kCannotUndoDenied};

using Ids = std::vector<MessageId>;

bool IsUndoQuestion(MessageId id) {
  return id == MessageId::kUndoQuestion || id == MessageId::kUndoBasicQuestion ||
         id == MessageId::kUndoMemberQuestion || id == MessageId::kUndoMemberStageQuestion;
}

// --- the folder ------------------------------------------------------------------

struct Node {
  bool folder = false;
  Bytes bytes;
  Lock lock = Lock::kNone;  // the test's own knowledge; a folder's contents do not tell it
};
using Tree = std::map<std::string, Node>;

// What a session runs on: the seams, and the faults the test applies between
// events.
class Folder {
 public:
  virtual ~Folder() = default;
  virtual FileAccess& file() = 0;
  virtual DirectoryLister& lister() = 0;
  virtual void PutFile(const std::string& name, const Bytes& bytes) = 0;
  virtual void PutFolder(const std::string& name) = 0;
  virtual void Remove(const std::string& name) = 0;
  // False when this folder cannot give the lock (root writes any file).
  virtual bool SetLock(const std::string& name, Lock from, Lock to) = 0;
  // Whether reads and writes fail on request.
  virtual bool failsOnRequest() const { return false; }
  virtual void FailRead(int) {}
  virtual void FailWrite(int, std::size_t) {}
  virtual void BeginEvent() {}
  virtual void EndEvent() {}
  // During the event: an armed fault fired outside a listing (where the
  // catalogue lists a file it cannot read all the same, with no stage).
  virtual bool fired() const { return false; }
  // The fault that fired was a write's.
  virtual bool writeFired() const { return false; }
  // -1 where they are not counted.
  virtual int opens() const { return -1; }
  virtual int writes() const { return -1; }
  virtual int misuses() const { return 0; }
  // Every entry as it is now; locks are not read back.
  virtual Tree Contents() = 0;
};

class InMemory final : public Folder {
 public:
  FileAccess& file() override { return folder_; }
  DirectoryLister& lister() override { return folder_; }
  void PutFile(const std::string& name, const Bytes& bytes) override {
    folder_.PutFile(name, bytes);
  }
  void PutFolder(const std::string& name) override { folder_.PutFolder(name); }
  void Remove(const std::string& name) override { folder_.Remove(name); }
  bool SetLock(const std::string& name, Lock, Lock to) override {
    folder_.SetLock(name, to);
    return true;
  }
  bool failsOnRequest() const override { return true; }
  void FailRead(int n) override { folder_.FailRead(n); }
  void FailWrite(int n, std::size_t part) override { folder_.FailWrite(n, part); }
  void BeginEvent() override { folder_.ResetCounts(); }
  void EndEvent() override { folder_.Disarm(); }
  bool fired() const override { return folder_.fired(); }
  bool writeFired() const override { return folder_.writeFired(); }
  int opens() const override { return folder_.opens(); }
  int writes() const override { return folder_.writes(); }
  int misuses() const override { return folder_.misuses(); }
  Tree Contents() override {
    Tree tree;
    for (const std::string& name : folder_.Names()) {
      Node& node = tree[name];
      node.folder = folder_.IsFolder(name);
      if (const Bytes* bytes = folder_.File(name)) node.bytes = *bytes;
    }
    return tree;
  }

 private:
  MemoryFolder folder_;
};

class OnDisk final : public Folder {
 public:
  FileAccess& file() override { return file_; }
  DirectoryLister& lister() override { return lister_; }

  void PutFile(const std::string& name, const Bytes& bytes) override {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void PutFolder(const std::string& name) override {
    Remove(name);
    fs::create_directory(name);
  }
  void Remove(const std::string& name) override {
    std::error_code ignored;
    fs::remove(name, ignored);
  }

  bool SetLock(const std::string& name, Lock from, Lock to) override {
    if (from == Lock::kInUse) {
      holder_.Release();
      held_.clear();
    }
    if (from == Lock::kReadOnly) MarkReadOnly(name, false);
    switch (to) {
      case Lock::kNone:
        return true;
      case Lock::kInUse:
        if (!holder_.Hold(name.c_str())) return false;
        held_ = name;
        return true;
      case Lock::kReadOnly:
        MarkReadOnly(name, true);
        if (!Writable(name)) return true;
        MarkReadOnly(name, false);
        return false;
      case Lock::kAccessDenied:
        return false;  // would take an access list on Windows, and root passes any
    }
    return false;
  }

  Tree Contents() override {
    Tree tree;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      Node& node = tree[name];
      node.folder = entry.is_directory();
      if (!node.folder) node.bytes = name == held_ ? holder_.Read(name) : FileContent(name);
    }
    return tree;
  }

 private:
  static void MarkReadOnly(const std::string& name, bool readOnly) {
#ifdef _WIN32
    ::SetFileAttributesA(name.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#else
    ::chmod(name.c_str(), readOnly ? 0444 : 0644);
#endif
  }
  // Root, and Wine run as root, write a file marked read-only all the same.
  static bool Writable(const std::string& name) {
#ifdef _WIN32
    HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(handle);
    return true;
#else
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#endif
  }

  // Declared first, destroyed last: the folder outlives every handle on it.
  TempWorkingFolder folder_{"yrrn-editor"};
  CFile file_;
  PlatformDirectoryLister lister_;
  FileHolder holder_;
  std::string held_;
};

// The listing the save list must show: the names that match the pattern, in
// the listers' order (case folded, then byte by byte), the first 128.
bool Matches(const std::string& name) {
  static const char kPattern[] = "party???.dat";
  if (name.size() != sizeof kPattern - 1) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char want = kPattern[i];
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    if (want != '?' && want != c) return false;
  }
  return true;
}

std::vector<std::string> Listing(const Tree& tree) {
  std::vector<std::string> names;
  for (const auto& entry : tree) {
    if (Matches(entry.first)) names.push_back(entry.first);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string fa = a, fb = b;
    for (char& c : fa) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : fb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return fa != fb ? fa < fb : a < b;
  });
  if (names.size() > static_cast<std::size_t>(ref::kMaxEntries)) names.resize(ref::kMaxEntries);
  return names;
}

void SetByte(Bytes& bytes, std::int64_t at, std::uint8_t value) {
  if (at < static_cast<std::int64_t>(bytes.size())) bytes[static_cast<std::size_t>(at)] = value;
}

// A party file of about any kind: rosters of none to nine, values with and
// without a row.
Bytes RandomPartyBytes(Random& random, std::size_t size) {
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = random.Byte();
  const int end = random.Chance(15) ? 0 : random.Between(1, 9);
  for (int s = 0; s < kSlots; ++s) {
    std::uint8_t character = random.Chance(75) ? random.Below(32) : random.Between(32, 254);
    if (s == end) character = 255;
    SetByte(bytes, SlotAt(s) + kAtCharacter, character);
    SetByte(bytes, SlotAt(s) + kAtClass, random.Chance(80) ? random.Below(7) : random.Byte());
    SetByte(bytes, SlotAt(s) + kAtAttribute,
            random.Chance(80) ? random.Between(1, 6) : random.Byte());
    SetByte(bytes, SlotAt(s) + kAtLevel, random.Chance(80) ? random.Between(1, 99) : random.Byte());
    for (int k = 0; k < kSkills; ++k) {
      const int roll = random.Below(10);
      const std::uint8_t skill = roll < 6   ? random.Below(83)
                                 : roll < 8 ? 255
                                 : roll < 9 ? 83
                                            : random.Between(84, 254);
      SetByte(bytes, SkillAt(s, k), skill);
    }
  }
  SetByte(bytes, kAtStage, random.Chance(70) ? random.Below(26) : random.Byte());
  SetByte(bytes, kAtSearch, random.Chance(70) ? random.Below(21) : random.Byte());
  return bytes;
}

std::size_t RandomPartySize(Random& random) {
  const int kind = random.Below(10);
  if (kind == 0)
    return static_cast<std::size_t>(random.Between(0, static_cast<int>(kLayoutSize) - 1));
  if (kind < 3) return kLayoutSize;
  return kLayoutSize + static_cast<std::size_t>(random.Between(1, 600));
}

// --- the steps ---------------------------------------------------------------------

enum class Kind {
  // Events.
  kChooseSave,     // a: row
  kChooseMember,   // a: row
  kSetText,        // a: field; text
  kPick,           // a: field, b: row
  kStep,           // a: field, b: direction
  kToggle,         //
  kWriteBasic,     //
  kWriteExtended,  // b: the answer to the question
  kUndo,           // b: the answer
  // Faults between them. A file is chosen by a: see Trial::Choose.
  kHold,       // another program holds the file (and lets go of any other)
  kRelease,    // it lets go
  kLock,       // b: 0 read-only, 1 access denied
  kUnlock,     //
  kDelete,     //
  kResize,     // b: 0 below the layout, 1 shorter but not below it, 2 longer; seed
  kToFolder,   //
  kGameSave,   // b: 1 keeps the bytes of the last write's fields; seed: the new bytes
  kFailRead,   // a: the n-th read of the next event
  kFailWrite,  // a: the n-th write, b: the bytes it writes first
  kNewFile,    // seed
};

struct Act {
  Kind kind = Kind::kToggle;
  int a = 0;
  int b = 0;
  std::uint32_t seed = 0;
  std::string text;
};

bool IsEvent(Kind kind) { return kind <= Kind::kUndo; }

const char* const kFieldNames[kNumberFieldCount] = {"search",      "money",    "level",
                                                    "memberLevel", "movement", "jump"};
const char* const kPickNames[kPickFieldCount] = {"character", "class",  "attribute", "skill0",
                                                 "skill1",    "skill2", "skill3",    "skill4",
                                                 "skill5",    "skill6", "skill7",    "stage"};

std::string FileChoice(int a) {
  if (a == 0) return "the current save";
  if (a == 1) return "the file last written";
  return "file #" + std::to_string(a - 2);
}

std::string Describe(const Act& act) {
  std::ostringstream out;
  const char* answer = act.b ? "Yes" : "No";
  switch (act.kind) {
    case Kind::kChooseSave:
      out << "ChooseSave(" << act.a << ')';
      break;
    case Kind::kChooseMember:
      out << "ChooseMember(" << act.a << ')';
      break;
    case Kind::kSetText:
      out << "SetText(" << kFieldNames[act.a] << ", " << Quote(act.text) << ')';
      break;
    case Kind::kPick:
      out << "Pick(" << kPickNames[act.a] << ", " << act.b << ')';
      break;
    case Kind::kStep:
      out << "Step(" << kFieldNames[act.a] << ", " << (act.b > 0 ? "up" : "down") << ')';
      break;
    case Kind::kToggle:
      out << "Toggle()";
      break;
    case Kind::kWriteBasic:
      out << "WriteBasic()";
      break;
    case Kind::kWriteExtended:
      out << "WriteExtended(), answered " << answer;
      break;
    case Kind::kUndo:
      out << "Undo(), answered " << answer;
      break;
    case Kind::kHold:
      out << "[another program holds " << FileChoice(act.a) << ']';
      break;
    case Kind::kRelease:
      out << "[it lets go]";
      break;
    case Kind::kLock:
      out << '[' << FileChoice(act.a) << (act.b ? " refuses access" : " is marked read-only")
          << ']';
      break;
    case Kind::kUnlock:
      out << '[' << FileChoice(act.a) << " is writable again]";
      break;
    case Kind::kDelete:
      out << '[' << FileChoice(act.a) << " is deleted]";
      break;
    case Kind::kResize: {
      static const char* const kHow[] = {"below the layout", "shorter", "longer"};
      out << '[' << FileChoice(act.a) << " becomes " << kHow[act.b] << ", seed " << act.seed << ']';
      break;
    }
    case Kind::kToFolder:
      out << '[' << FileChoice(act.a) << " becomes a folder]";
      break;
    case Kind::kGameSave:
      out << "[the game saves over " << FileChoice(act.a)
          << (act.b ? ", same values at the fields last written" : "") << ", seed " << act.seed
          << ']';
      break;
    case Kind::kFailRead:
      out << "[read #" << act.a << " of the next event fails]";
      break;
    case Kind::kFailWrite:
      out << "[write #" << act.a << " of the next event fails after " << act.b << " bytes]";
      break;
    case Kind::kNewFile:
      out << "[a new party file appears, seed " << act.seed << ']';
      break;
  }
  return out.str();
}

// Answers every question with the answer of the event, and keeps all.
class RecordingPrompter final : public Prompter {
 public:
  void Tell(const Message& message) override { tells.push_back(message); }
  bool Ask(const Message& message) override {
    asks.push_back(message);
    return answer;
  }
  void Clear() {
    tells.clear();
    asks.clear();
    answer = false;
  }

  std::vector<Message> tells;
  std::vector<Message> asks;
  bool answer = false;
};

// A write that reached a file, as the test saw it.
struct WriteEntry {
  std::string file;
  Bytes before;
  Bytes after;
  bool member = false;
  int slot = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> fields;  // [begin, end) of each
  // A write, or an undo of it, stopped part-way: each byte of its fields
  // may now hold its old value or its new one.
  bool partial = false;
};

struct Verdict {
  std::string problem;  // empty: no fault found
  std::size_t at = 0;   // the step that showed it
};

const ValueRange kRanges[kNumberFieldCount] = {{0, 20}, {0, 10000}, {1, 99},
                                               {1, 99}, {3, 9},     {2, 8}};

bool IsMemberField(int field) { return field >= static_cast<int>(NumberField::kMemberLevel); }

// --- one session -------------------------------------------------------------------

// What the sessions have reached: each message, and the cases the rules
// are about.
using Reached = std::set<std::string>;

class Trial {
 public:
  // reached, when not null, gathers what the session reaches.
  Trial(std::uint32_t seed, Reached* reached)
      : random_(seed), real_(seed % 4 == 0), reached_(reached) {}

  bool real() const { return real_; }

  // Plays acts, or when generate, count steps made up on the way into acts.
  Verdict Play(std::vector<Act>& acts, bool generate, int count) {
    if (real_) {
      folder_ = std::make_unique<OnDisk>();
    } else {
      folder_ = std::make_unique<InMemory>();
    }
    MakeFolder();
    session_ = std::make_unique<EditorSession>(folder_->file(), folder_->lister(), prompter_);
    session_->Start();
    if (!prompter_.tells.empty() || !prompter_.asks.empty()) return {"a message at the start", 0};
    if (Names(session_->catalogue()) != Listing(tree_)) {
      return {"the save list at the start is not the folder's listing", 0};
    }
    const std::size_t total = generate ? static_cast<std::size_t>(count) : acts.size();
    for (std::size_t i = 0; i < total; ++i) {
      if (generate) acts.push_back(Generate());
      problems_.str("");
      Apply(acts[i]);
      const std::string problems = problems_.str();
      if (!problems.empty()) return {problems, i};
    }
    return {};
  }

 private:
  // --- the folder at the start ---------------------------------------------------

  std::string PartyName(Random& random, int number) {
    const char* format = "party%03d.dat";
    if (random.Chance(20)) format = "PARTY%03d.DAT";
    if (random.Chance(10)) format = "Party%03d.Dat";
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    numbers_.insert(number);
    return name;
  }

  void Put(const std::string& name, const Bytes& bytes) {
    folder_->PutFile(name, bytes);
    Node& node = tree_[name];
    node = Node();
    node.bytes = bytes;
  }

  void MakeFolder() {
    const int files = random_.Between(2, 5);
    while (static_cast<int>(numbers_.size()) < files + 1) numbers_.insert(random_.Below(1000));
    std::vector<int> numbers(numbers_.begin(), numbers_.end());
    numbers_.clear();
    for (int i = 0; i < files; ++i) {
      const std::size_t size = RandomPartySize(random_);
      Put(PartyName(random_, numbers[i]), RandomPartyBytes(random_, size));
    }
    if (random_.Chance(30)) {
      const std::string name = PartyName(random_, numbers[files]);
      folder_->PutFolder(name);
      tree_[name].folder = true;
    }
    Bytes notes(static_cast<std::size_t>(random_.Between(0, 3000)));
    for (std::uint8_t& byte : notes) byte = random_.Byte();
    Put("notes.txt", notes);
    if (!real_) {
      // Near the pattern but outside it (Windows' own search would take the
      // first two: the real folders leave them out).
      Put("party01.dat", RandomPartyBytes(random_, kLayoutSize));
      Put("party0001.dat", RandomPartyBytes(random_, kLayoutSize));
      Put("xparty001.dat", RandomPartyBytes(random_, kLayoutSize));
    }
  }

  // --- making up steps -----------------------------------------------------------

  std::string RandomText() {
    static const char* const kPrefixes[] = {"", "", "", "", " ", "\t", "+", "-", " -", "0"};
    static const char* const kBounds[] = {
        "0",    "1",     "2",     "3",     "8",     "9",          "10",         "19",
        "20",   "21",    "98",    "99",    "100",   "255",        "256",        "300",
        "9999", "10000", "10001", "65535", "65536", "2147483647", "2147483648", "-2147483649"};
    static const char* const kSuffixes[] = {"", "", "", "", "abc", " 7", ".5", "-"};
    static const char* const kWide[] = {u8"１２３４", u8"５", u8"－５", u8"９９", u8"１２a"};
    std::string core;
    switch (random_.Below(10)) {
      case 0:
        break;  // empty, or only a sign
      case 1:
      case 2:
      case 3:
        core = std::to_string(random_.Between(0, 120));
        break;
      case 4:
        core = random_.Pick(kBounds);
        break;
      case 5:
        core = random_.Chance(50) ? "abc" : "x9";
        break;
      case 6:
        core = Sjis(random_.Pick(kWide));
        break;
      case 7:
        core = std::to_string(random_.Between(-300, 12000));
        break;
      case 8:
        core = std::to_string(random_.Between(0, 30000));
        break;
      default:
        // Longer than an edit keeps.
        core = std::string(static_cast<std::size_t>(random_.Between(500, 600)), '7');
        break;
    }
    std::string text = random_.Pick(kPrefixes);
    text += core;
    return text + random_.Pick(kSuffixes);
  }

  int RandomRow(int rows, int past) {
    if (rows > 0 && random_.Chance(85)) return random_.Below(rows);
    const int outside[] = {-1, rows, rows + 1, past};
    return random_.Pick(outside);
  }

  int RandomPickRow(int field) {
    switch (static_cast<PickField>(field)) {
      case PickField::kCharacter: {
        // The rows the rule refuses, on any slot or on all but the first.
        static const int kRefused[] = {0, 2, 31};
        return random_.Chance(35) ? random_.Pick(kRefused) : random_.Between(-1, 33);
      }
      case PickField::kClass:
        return random_.Between(-1, 7);
      case PickField::kAttribute:
        return random_.Between(-1, 6);
      case PickField::kStage:
        return random_.Between(-1, 27);
      default:
        return random_.Between(-1, 85);  // a skill: 83 is none, 84 and on no row
    }
  }

  // Mostly the save shown or the file written last; now and then any file.
  int RandomFile() {
    const int roll = random_.Below(100);
    if (roll < 50) return 0;
    if (roll < 70) return 1;
    return 2 + random_.Below(64);
  }

  Act RandomEvent() {
    Act act;
    static const int kWeights[] = {14, 12, 16, 12, 7, 6, 11, 11, 11};
    int roll = random_.Below(100);
    int kind = 0;
    while (roll >= kWeights[kind]) roll -= kWeights[kind++];
    act.kind = static_cast<Kind>(kind);
    // Without a save shown most events have nothing to act on.
    if (target_.empty() && random_.Chance(40)) act.kind = Kind::kChooseSave;
    switch (act.kind) {
      case Kind::kChooseSave:
        act.a = RandomRow(session_->catalogue().count, kMaxSaveEntries);
        break;
      case Kind::kChooseMember:
        act.a = RandomRow(session_->rosterRows(), kMemberSlotCount);
        break;
      case Kind::kSetText:
        act.a = random_.Below(kNumberFieldCount);
        act.text = RandomText();
        break;
      case Kind::kPick:
        act.a = random_.Below(kPickFieldCount);
        act.b = RandomPickRow(act.a);
        break;
      case Kind::kStep:
        act.a = random_.Below(kNumberFieldCount);
        act.b = random_.Chance(50) ? 1 : -1;
        break;
      case Kind::kWriteExtended:
      case Kind::kUndo:
        act.b = random_.Chance(80) ? 1 : 0;
        break;
      default:
        break;
    }
    return act;
  }

  Act RandomFault(const Act& next) {
    Act fault;
    fault.seed = random_.Word();
    const bool writing = next.kind == Kind::kWriteBasic || next.kind == Kind::kWriteExtended;
    const bool undoing = next.kind == Kind::kUndo;
    const bool io = folder_->failsOnRequest();
    // Aimed at the event that follows: the file it writes changed, or its
    // I/O failing part-way.
    if ((writing || undoing) && random_.Chance(55)) {
      const int roll = random_.Below(100);
      if (io && roll < 45) {
        // Mostly within the three fields of a basic undo, past its first.
        fault.kind = Kind::kFailWrite;
        fault.a = undoing && random_.Chance(70) ? random_.Between(2, 3) : random_.Between(1, 16);
        fault.b = random_.Below(3);
      } else if (io && roll < 60) {
        fault.kind = Kind::kFailRead;
        fault.a = random_.Between(1, 40);
      } else {
        fault.kind = Kind::kGameSave;
        fault.a = undoing ? 1 : 0;
        fault.b = random_.Chance(50) ? 1 : 0;
      }
      return fault;
    }
    static const int kWeights[] = {12, 12, 8, 8, 4, 10, 3, 20, 8, 8, 7};
    int roll = random_.Below(100);
    int kind = 0;
    while (roll >= kWeights[kind]) roll -= kWeights[kind++];
    fault.kind = static_cast<Kind>(static_cast<int>(Kind::kHold) + kind);
    if (!io && (fault.kind == Kind::kFailRead || fault.kind == Kind::kFailWrite)) {
      fault.kind = Kind::kGameSave;
    }
    fault.a = RandomFile();
    switch (fault.kind) {
      case Kind::kLock:
        fault.b = random_.Chance(50) ? 1 : 0;
        break;
      case Kind::kResize:
        fault.b = random_.Below(3);
        break;
      case Kind::kGameSave:
        fault.b = random_.Chance(50) ? 1 : 0;
        break;
      case Kind::kFailRead:
        fault.a = random_.Between(1, 40);
        break;
      case Kind::kFailWrite:
        fault.a = random_.Between(1, 16);
        fault.b = random_.Below(3);
        break;
      default:
        break;
    }
    return fault;
  }

  // The next step: a fault now and then, each right before the event it
  // comes ahead of.
  Act Generate() {
    if (!queued_) {
      queued_ = true;
      next_ = RandomEvent();
      if (random_.Chance(35)) return RandomFault(next_);
    }
    queued_ = false;
    return next_;
  }

  // --- faults --------------------------------------------------------------------

  // The file a fault acts on, or "" when there is none.
  std::string Choose(int a) const {
    if (a == 0) return target_;
    if (a == 1) return log_.empty() ? "" : log_.back().file;
    std::vector<std::string> files;
    for (const auto& entry : tree_) {
      if (!entry.second.folder) files.push_back(entry.first);
    }
    if (files.empty()) return "";
    return files[static_cast<std::size_t>(a - 2) % files.size()];
  }

  Node* FileNode(const std::string& name) {
    const auto it = tree_.find(name);
    return it == tree_.end() || it->second.folder ? nullptr : &it->second;
  }

  const WriteEntry* NewestWrite(const std::string& name) const {
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
      if (it->file == name) return &*it;
    }
    return nullptr;
  }

  // Whatever changed the file's bytes: a later undo must leave it alone.
  void Changed(const std::string& name) {
    if (pending_ == name) pending_.clear();
  }

  void ApplyFault(const Act& act) {
    if (act.kind == Kind::kRelease) {
      for (auto& entry : tree_) {
        if (entry.second.lock == Lock::kInUse &&
            folder_->SetLock(entry.first, Lock::kInUse, Lock::kNone)) {
          entry.second.lock = Lock::kNone;
        }
      }
      return;
    }
    if (act.kind == Kind::kFailRead) return folder_->FailRead(act.a);
    if (act.kind == Kind::kFailWrite) return folder_->FailWrite(act.a, act.b);
    Random random(act.seed);
    if (act.kind == Kind::kNewFile) {
      if (numbers_.size() >= 1000) return;
      int number = static_cast<int>(act.seed % 1000);
      while (numbers_.count(number)) number = (number + 1) % 1000;
      const std::string name = PartyName(random, number);
      return Put(name, RandomPartyBytes(random, RandomPartySize(random)));
    }

    const std::string name = Choose(act.a);
    Node* node = FileNode(name);
    if (node == nullptr) return;
    if (act.kind == Kind::kHold || act.kind == Kind::kLock) {
      if (node->lock != Lock::kNone) return;
      // One program holds one file at a time.
      if (act.kind == Kind::kHold) {
        Act release;
        release.kind = Kind::kRelease;
        ApplyFault(release);
      }
      const Lock lock = act.kind == Kind::kHold ? Lock::kInUse
                        : act.b                 ? Lock::kAccessDenied
                                                : Lock::kReadOnly;
      if (folder_->SetLock(name, Lock::kNone, lock)) node->lock = lock;
      return;
    }
    if (act.kind == Kind::kUnlock) {
      if (node->lock != Lock::kReadOnly && node->lock != Lock::kAccessDenied) return;
      if (folder_->SetLock(name, node->lock, Lock::kNone)) node->lock = Lock::kNone;
      return;
    }
    // The rest changes what the file holds: only one nobody holds or guards.
    if (node->lock != Lock::kNone) return;
    Changed(name);
    switch (act.kind) {
      case Kind::kDelete:
        folder_->Remove(name);
        tree_.erase(name);
        return;
      case Kind::kToFolder:
        folder_->PutFolder(name);
        *node = Node();
        node->folder = true;
        return;
      case Kind::kResize: {
        Bytes bytes = node->bytes;
        if (act.b == 0) {
          bytes.resize(
              static_cast<std::size_t>(random.Between(0, static_cast<int>(kLayoutSize) - 1)));
        } else if (act.b == 1) {
          if (bytes.size() <= kLayoutSize) return;
          bytes.resize(static_cast<std::size_t>(
              random.Between(static_cast<int>(kLayoutSize), static_cast<int>(bytes.size()) - 1)));
        } else {
          for (int i = random.Between(1, 400); i > 0; --i) bytes.push_back(random.Byte());
        }
        return Put(name, bytes);
      }
      case Kind::kGameSave:
        return Put(name, GameSave(name, node->bytes, act.b != 0, random));
      default:
        return;
    }
  }

  // The bytes the game saves: another save's, or a new party; with same,
  // of the file's length and with the file's bytes at the fields its last
  // write wrote, so that only the rest differs.
  Bytes GameSave(const std::string& name, const Bytes& now, bool same, Random& random) const {
    std::vector<const Bytes*> others;
    for (const auto& entry : tree_) {
      if (!entry.second.folder && entry.first != name && Matches(entry.first) &&
          entry.second.bytes.size() >= kLayoutSize) {
        others.push_back(&entry.second.bytes);
      }
    }
    Bytes bytes =
        !others.empty() && random.Chance(50)
            ? *others[static_cast<std::size_t>(random.Below(static_cast<int>(others.size())))]
            : RandomPartyBytes(random, RandomPartySize(random));
    if (same) {
      while (bytes.size() < now.size()) bytes.push_back(random.Byte());
      bytes.resize(now.size());
      const WriteEntry* last = NewestWrite(name);
      if (last != nullptr) {
        for (const auto& field : last->fields) {
          for (std::int64_t at = field.first; at < field.second; ++at) {
            if (at < static_cast<std::int64_t>(now.size())) bytes[at] = now[at];
          }
        }
      }
    }
    if (bytes == now && !bytes.empty()) bytes[0] ^= 1;  // no field lies at 0
    return bytes;
  }

  // --- what the panels must show ---------------------------------------------------

  int SeenValue(int field) const {
    const ref::PartyFields party = ref::ReadParty(saveSeen_);
    switch (static_cast<NumberField>(field)) {
      case NumberField::kSearch:
        return party.search;
      case NumberField::kMoney:
        return party.money;
      case NumberField::kLevel:
        return party.partyLevel;
      default:
        break;
    }
    const ref::MemberFields m = ref::ReadMemberFields(memberSeen_, member_);
    if (field == static_cast<int>(NumberField::kMemberLevel)) return m.level;
    if (field == static_cast<int>(NumberField::kMovement)) return m.movement;
    return m.jump;
  }

  std::string ExpectedText(int field) const {
    return texts_[field] ? *texts_[field] : std::to_string(SeenValue(field));
  }

  int ExpectedPick(int field) const {
    if (picks_[field]) return *picks_[field];
    if (field == static_cast<int>(PickField::kStage)) return ref::StageRow(saveSeen_[kAtStage]);
    return ref::ShownRows(ref::ReadMemberFields(memberSeen_, member_)).rows[field];
  }

  static std::vector<std::string> Names(const SaveCatalogue& catalogue) {
    std::vector<std::string> names;
    for (int i = 0; i < catalogue.count; ++i) names.push_back(catalogue.fileNames[i]);
    return names;
  }

  std::string CurrentName() const {
    const int save = session_->currentSave();
    if (save < 0 || save >= session_->catalogue().count) return "";
    return session_->catalogue().fileNames[save];
  }

  // A load: every panel of the save shows the file as it is now.
  void LoadSave(const std::string& name) {
    target_ = name;
    saveSeen_ = tree_[name].bytes;
    for (auto& names : rowNames_) names.clear();
    for (auto& text : texts_) text.reset();
    for (auto& pick : picks_) pick.reset();
    LoadMember(session_->currentMember());
  }

  void LoadMember(int member) {
    member_ = member;
    memberSeen_ = tree_[target_].bytes;
    if (member >= 0) rowNames_[member].insert(ref::CharacterName(memberSeen_[SlotAt(member)]));
    for (int f = static_cast<int>(NumberField::kMemberLevel); f < kNumberFieldCount; ++f) {
      texts_[f].reset();
    }
    for (int f = 0; f < static_cast<int>(PickField::kStage); ++f) picks_[f].reset();
  }

  void DropSave() {
    target_.clear();
    member_ = -1;
  }

  void CheckPanels() {
    const int save = session_->currentSave();
    if (save >= session_->catalogue().count)
      problems_ << "  current save " << save << " past the list\n";
    const std::string name = CurrentName();
    if (name != target_) {
      problems_ << "  current save " << save << " (" << Quote(name) << "), expected "
                << (target_.empty() ? "none" : Quote(target_)) << '\n';
      return;
    }
    if (session_->currentMember() != member_) {
      problems_ << "  current member " << session_->currentMember() << ", expected " << member_
                << '\n';
      return;
    }
    if (target_.empty()) return;

    for (int f = 0; f < 3; ++f) CheckText(f);
    const int stage = static_cast<int>(PickField::kStage);
    if (session_->Picked(PickField::kStage) != ExpectedPick(stage)) {
      problems_ << "  stage row " << session_->Picked(PickField::kStage) << ", expected "
                << ExpectedPick(stage) << '\n';
    }
    const ref::PartyFields party = ref::ReadParty(saveSeen_);
    if (session_->rosterRows() != party.members) {
      problems_ << "  " << session_->rosterRows() << " member rows, expected " << party.members
                << '\n';
      return;
    }
    for (int s = 0; s < party.members; ++s) {
      const std::string shown = session_->roster().members[s].name;
      // A member read since may have found another character there.
      if (shown != ref::CharacterName(party.characters[s]) && !rowNames_[s].count(shown)) {
        problems_ << "  member row " << s << " names " << Quote(shown) << ", expected "
                  << Quote(ref::CharacterName(party.characters[s])) << '\n';
      }
    }
    if (member_ < 0) return;
    if (member_ >= party.members) {
      problems_ << "  member " << member_ << " current, with " << party.members << " rows\n";
      return;
    }
    for (int f = 3; f < kNumberFieldCount; ++f) CheckText(f);
    for (int f = 0; f < stage; ++f) {
      const int shown = session_->Picked(static_cast<PickField>(f));
      if (shown != ExpectedPick(f)) {
        problems_ << "  " << kPickNames[f] << " row " << shown << ", expected " << ExpectedPick(f)
                  << '\n';
      }
    }
  }

  void CheckText(int field) {
    const std::string shown = session_->Text(static_cast<NumberField>(field));
    if (shown != ExpectedText(field)) {
      problems_ << "  " << kFieldNames[field] << " shows " << Quote(shown) << ", expected "
                << Quote(ExpectedText(field)) << '\n';
    }
  }

  // --- the rules -------------------------------------------------------------------

  // Why an open of name in a mode fails, or nothing.
  std::optional<MessageId> Refusal(const std::string& name, const FailureIds& ids,
                                   bool writes) const {
    const auto it = tree_.find(name);
    if (it == tree_.end() || it->second.folder) return ids.plain;
    switch (it->second.lock) {
      case Lock::kInUse:
        return ids.inUse;
      case Lock::kReadOnly:
        if (writes) return ids.readOnly;
        break;
      case Lock::kAccessDenied:
        return ids.denied;
      case Lock::kNone:
        break;
    }
    return std::nullopt;
  }

  // The messages a load of name may show, none when it succeeds. Every load
  // opens for reading and writing; a read-only file that is also short may
  // be found short first.
  Ids LoadFailure(const std::string& name) const {
    const std::optional<MessageId> refused = Refusal(name, kReadFailure, true);
    const auto it = tree_.find(name);
    const bool isShort = it != tree_.end() && it->second.bytes.size() < kLayoutSize;
    if (refused == MessageId::kCannotReadReadOnly && isShort) return {*refused, kReadFailure.plain};
    if (refused) return {*refused};
    if (isShort) return {kReadFailure.plain};
    return {};
  }

  // count messages; when ids is not empty, the one message is one of them
  // and names file.
  void ExpectTells(std::size_t count, const Ids& ids, const std::string& file) {
    const std::vector<Message>& tells = prompter_.tells;
    if (tells.size() != count) {
      problems_ << "  " << tells.size() << " messages, expected " << count;
      for (MessageId id : ids) problems_ << ' ' << MessageName(id);
      problems_ << ':';
      for (const Message& m : tells) problems_ << ' ' << MessageName(m.id);
      problems_ << '\n';
      return;
    }
    if (count != 1 || ids.empty()) return;
    if (std::find(ids.begin(), ids.end(), tells[0].id) == ids.end()) {
      problems_ << "  message " << MessageName(tells[0].id) << ", expected " << MessageName(ids[0])
                << '\n';
    }
    if (!file.empty() && file != tells[0].file) {
      problems_ << "  message names " << Quote(tells[0].file) << ", expected " << Quote(file)
                << '\n';
    }
  }

  void ExpectNoAsk() {
    for (const Message& m : prompter_.asks) {
      problems_ << "  unexpected question " << MessageName(m.id) << '\n';
    }
  }

  void ExpectNoAccess() {
    if (folder_->opens() > 0) problems_ << "  " << folder_->opens() << " opens, expected none\n";
  }

  // The file after a write or an undo that may have stopped part-way: each
  // byte as it was or as the operation would have left it.
  static bool Between(const Bytes& now, const Bytes& before, const Bytes& whole) {
    if (now.size() != before.size() || whole.size() != before.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] != before[i] && now[i] != whole[i]) return false;
    }
    return true;
  }

  static std::string FirstDifference(const Bytes& now, const Bytes& want) {
    std::size_t at = 0;
    while (at < now.size() && at < want.size() && now[at] == want[at]) ++at;
    std::ostringstream out;
    out << now.size() << " bytes, expected " << want.size() << "; first difference at " << at;
    if (at < now.size() && at < want.size()) out << ": " << +now[at] << ", expected " << +want[at];
    return out.str();
  }

  // The bytes of a basic write over seen, and the fields it writes.
  Bytes BasicWrite(const Bytes& seen, WriteEntry& entry) const {
    const ref::PartyFields party = ref::ReadParty(seen);
    const int search = ref::Typed(ExpectedText(0).c_str(), party.search, 0, 20);
    const int money = ref::Typed(ExpectedText(1).c_str(), party.money, 0, 10000);
    const int level = ref::Typed(ExpectedText(2).c_str(), party.partyLevel, 1, 99);
    Bytes bytes = seen;
    bytes[kAtSearch] = static_cast<std::uint8_t>(search);
    bytes[kAtMoney] = static_cast<std::uint8_t>(money & 0xFF);
    bytes[kAtMoney + 1] = static_cast<std::uint8_t>(money >> 8);
    bytes[kAtPartyLevel] = static_cast<std::uint8_t>(level);
    entry.fields = {
        {kAtSearch, kAtSearch + 1}, {kAtMoney, kAtMoney + 2}, {kAtPartyLevel, kAtPartyLevel + 1}};
    return bytes;
  }

  // The bytes of a member write of slot, with the stage shown, over seen.
  Bytes MemberWrite(const Bytes& seen, int slot, WriteEntry& entry) const {
    Bytes bytes = seen;
    const std::int64_t o = SlotAt(slot);
    const auto put = [&](std::int64_t at, const Bytes& values) {
      std::copy(values.begin(), values.end(), bytes.begin() + at);
      entry.fields.push_back({at, at + static_cast<std::int64_t>(values.size())});
    };
    const ref::MemberFields held = ref::ReadMemberFields(memberSeen_, slot);
    const int character = ExpectedPick(static_cast<int>(PickField::kCharacter));
    const int classRow = ExpectedPick(static_cast<int>(PickField::kClass));
    const int attribute = ExpectedPick(static_cast<int>(PickField::kAttribute));
    if (character >= 0 && character < 32) {
      put(o + kAtCharacter, {static_cast<std::uint8_t>(character)});
      put(o + kAtName, ref::NameField(character));
    }
    if (classRow >= 0 && classRow < 7) put(o + kAtClass, {static_cast<std::uint8_t>(classRow)});
    if (attribute >= 0 && attribute < 6) {
      put(o + kAtAttribute, {static_cast<std::uint8_t>(attribute + 1)});
    }
    // A text without a number keeps what the slot held.
    const auto typed = [&](NumberField field, int kept) {
      const ValueRange& range = kRanges[static_cast<int>(field)];
      return static_cast<std::uint8_t>(
          ref::Typed(ExpectedText(static_cast<int>(field)).c_str(), kept, range.low, range.high));
    };
    put(o + kAtLevel, {typed(NumberField::kMemberLevel, held.level)});
    put(o + kAtMovement, {typed(NumberField::kMovement, held.movement)});
    put(o + kAtJump, {typed(NumberField::kJump, held.jump)});
    for (int k = 0; k < kSkills; ++k) {
      const std::uint8_t value = ref::SkillValue(ExpectedPick(3 + k));
      const std::uint8_t fill = value == 255 ? 255 : 0;
      put(SkillAt(slot, k), {value, fill, fill, fill});
    }
    const int stage = ExpectedPick(static_cast<int>(PickField::kStage));
    if (stage >= 0 && stage < 26) put(kAtStage, {static_cast<std::uint8_t>(stage)});
    return bytes;
  }

  // After a write or an undo the panels are read back: the save followed by
  // name, its member too while the file still has it.
  void CheckReload(const std::string& name, int memberBefore) {
    const int save = session_->currentSave();
    const bool sure = !folder_->fired();
    const bool fails = name.empty() || !LoadFailure(name).empty();
    if (save < 0) {
      if (!fails && sure) problems_ << "  the read after it failed\n";
      return DropSave();
    }
    if (name.empty()) return;  // CheckPanels tells
    if (CurrentName() != name) {
      problems_ << "  the save followed is " << Quote(CurrentName()) << ", expected " << Quote(name)
                << '\n';
      target_ = CurrentName();
      return;
    }
    if (fails) {
      problems_ << "  " << Quote(name) << " cannot be read, yet it is current\n";
      return;
    }
    LoadSave(name);
    const int members = ref::ReadParty(saveSeen_).members;
    const int member = session_->currentMember();
    const int want = memberBefore < members ? memberBefore : -1;
    if (member != want && !(member == -1 && !sure)) {
      problems_ << "  member " << member << " current after the read, expected " << want << '\n';
    }
  }

  void Record(const std::string& file, const Bytes& before, WriteEntry entry, bool wrote) {
    if (!wrote) return;
    entry.file = file;
    entry.before = before;
    entry.after = tree_[file].bytes;
    log_.push_back(std::move(entry));
    // A newer write lies on top of any half-done undo.
    pending_.clear();
  }

  void Write(bool member, bool answer) {
    const std::string name = target_;
    const int memberBefore = member_;
    const Bytes seen = saveSeen_;
    const auto it = tree_.find(name);
    const bool exists = it != tree_.end() && !it->second.folder;
    const Bytes before = exists ? it->second.bytes : Bytes();
    WriteEntry entry;
    entry.member = member;
    entry.slot = memberBefore;
    entry.partial = folder_->writeFired();
    const Bytes whole = member ? MemberWrite(seen, memberBefore, entry) : BasicWrite(seen, entry);

    bool refused = false;
    bool goes = true;
    if (member) {
      const int character = ExpectedPick(static_cast<int>(PickField::kCharacter));
      refused = character >= 0 && character < 32 && !ref::CharacterAllowed(character, memberBefore);
      if (refused) {
        ExpectNoAsk();
      } else if (prompter_.asks.size() != 1 || prompter_.asks[0].id != MessageId::kWriteQuestion) {
        problems_ << "  " << prompter_.asks.size() << " questions, expected the write question\n";
      }
      goes = !refused && answer;
    }
    std::optional<MessageId> cause;
    if (goes) {
      cause = Refusal(name, kWriteFailure, true);
      if (!cause && before != seen) cause = MessageId::kChangedSinceShown;
    }
    const bool writes = goes && !cause;

    const Tree now = folder_->Contents();
    const auto found = now.find(name);
    const Bytes after = found == now.end() ? Bytes() : found->second.bytes;
    const bool fired = folder_->fired();
    if (exists) {
      if (!writes && after != before) {
        problems_ << "  " << Quote(name) << " written: " << FirstDifference(after, before) << '\n';
      } else if (writes && !fired && after != whole) {
        problems_ << "  " << Quote(name) << " after the write: " << FirstDifference(after, whole)
                  << '\n';
      } else if (writes && fired && !Between(after, before, whole)) {
        problems_ << "  " << Quote(name)
                  << " after a failed write holds bytes it neither had nor was to get\n";
      }
      tree_[name].bytes = after;
    }
    const bool wrote = folder_->writes() >= 0 ? folder_->writes() > 0 : writes;
    if (writes)
      Reach(fired ? "a write that failed part-way" : member ? "a member write" : "a basic write");
    Record(name, before, std::move(entry), wrote);

    const bool readBack = LoadFailure(name).empty();
    const bool failed = cause || fired || !readBack;
    if (refused) {
      // The refusal tells of the pick; a file that cannot be read back after
      // it is a failure of its own, and tells too.
      if (prompter_.tells.empty() || prompter_.tells[0].id != MessageId::kRefusedCharacter) {
        problems_ << "  no refusal first\n";
      } else {
        Reach(MessageName(MessageId::kRefusedCharacter));
        prompter_.tells.erase(prompter_.tells.begin());
        ExpectTells(failed ? 1 : 0, LoadFailure(name), name);
      }
    } else if (cause && !fired) {
      ExpectTells(1, {*cause}, name);
    } else {
      ExpectTells(failed ? 1 : 0, {}, "");
    }
    CheckReload(name, memberBefore);
  }

  // An undo takes back the newest write of the file it names, and only
  // while the file is as that write (or an undo of it that stopped
  // part-way) left it.
  void Undo(bool answer) {
    if (prompter_.asks.size() != 1 || !IsUndoQuestion(prompter_.asks[0].id)) {
      problems_ << "  " << prompter_.asks.size() << " questions, expected an undo question\n";
      return;
    }
    const Message question = prompter_.asks[0];
    const std::string name = question.file;
    if (!pending_.empty() && name != pending_) {
      problems_ << "  the undo names " << Quote(name) << ", while the undo of " << Quote(pending_)
                << " that stopped part-way is not finished\n";
    }
    if (!answer) {
      ExpectTells(0, {}, "");
      ExpectNoAccess();
      return;
    }
    const WriteEntry* newest = NewestWrite(name);
    if (newest == nullptr) {
      problems_ << "  the undo names " << Quote(name) << ", which was never written\n";
      return;
    }
    const std::size_t index = static_cast<std::size_t>(newest - log_.data());
    const WriteEntry write = *newest;
    const std::string current = target_;
    const int memberBefore = member_;
    const auto it = tree_.find(name);
    const bool exists = it != tree_.end() && !it->second.folder;
    const Bytes before = exists ? it->second.bytes : Bytes();

    std::optional<MessageId> cause = Refusal(name, kUndoFailure, true);
    const bool asLeft =
        write.partial ? Between(before, write.before, write.after) : before == write.after;
    if (!cause && !asLeft) cause = MessageId::kChangedSinceWritten;

    const bool offered =
        question.id == MessageId::kUndoQuestion ||
        (question.id == MessageId::kUndoBasicQuestion
             ? !write.member && question.numbers[0] == ref::ReadParty(write.before).search &&
                   question.numbers[1] == ref::ReadParty(write.before).money &&
                   question.numbers[2] == ref::ReadParty(write.before).partyLevel
             : write.member && question.numbers[0] == write.slot + 1);
    // Of a file that is gone nothing is left to take back; whether the
    // session forgets its writes at once is its own affair.
    if (!offered && exists) {
      problems_ << "  the question " << MessageName(question.id) << " offers "
                << question.numbers[0] << '/' << question.numbers[1] << '/' << question.numbers[2]
                << ", not what the newest write of the file replaced\n";
    }

    const Tree now = folder_->Contents();
    const auto found = now.find(name);
    const Bytes after = found == now.end() ? Bytes() : found->second.bytes;
    const bool fired = folder_->fired();
    if (exists) {
      if (cause) {
        if (after != before) {
          problems_ << "  " << Quote(name) << " changed by an undo that may not go ahead: "
                    << FirstDifference(after, before) << '\n';
        }
      } else if (!fired && after != write.before) {
        problems_ << "  " << Quote(name) << " after the undo, against the file before the write: "
                  << FirstDifference(after, write.before) << '\n';
      } else if (fired && !Between(after, before, write.before)) {
        problems_ << "  " << Quote(name)
                  << " after an undo that failed holds bytes it had neither before nor after\n";
      }
      tree_[name].bytes = after;
    }

    // Where a fault fired, the message tells whether the undo itself failed
    // (then its write stays, to be finished) or only the read after it.
    const auto said = [&](MessageId id) {
      return !prompter_.tells.empty() && prompter_.tells[0].id == id;
    };
    const bool undoFailed = fired && (said(kUndoFailure.plain) || said(kUndoFailure.inUse) ||
                                      said(kUndoFailure.readOnly) || said(kUndoFailure.denied));
    if (!cause && !undoFailed && after == write.before) {
      Reach(pending_ == name ? "an undo finished that had stopped part-way" : "an undo");
      log_.erase(log_.begin() + static_cast<std::ptrdiff_t>(index));
      if (pending_ == name) pending_.clear();
    } else if (!cause && fired) {
      if (folder_->writeFired()) log_[index].partial = true;
      if (after != before) Reach("an undo that stopped part-way");
      pending_ = name;
    } else if (cause == MessageId::kChangedSinceWritten &&
               (!fired || said(MessageId::kChangedSinceWritten))) {
      // The file is not the one written any more: its writes are gone.
      log_.erase(std::remove_if(log_.begin(), log_.end(),
                                [&](const WriteEntry& entry) { return entry.file == name; }),
                 log_.end());
      if (pending_ == name) pending_.clear();
    }

    // The undo's own failure tells; a read after it that fails then tells
    // nothing more.
    const bool readBack = current.empty() || LoadFailure(current).empty();
    if (cause && !fired) {
      ExpectTells(1, {*cause}, name);
    } else {
      ExpectTells(cause || fired || !readBack ? 1 : 0, {}, "");
    }
    if (current.empty()) {
      if (session_->currentSave() >= 0) problems_ << "  a save is current after the undo\n";
      return;
    }
    CheckReload(current, memberBefore);
  }

  // --- one step ----------------------------------------------------------------------

  void Apply(const Act& act) {
    if (!IsEvent(act.kind)) {
      ApplyFault(act);
      CheckFolder();
      return;
    }
    const std::vector<std::string> listBefore = Names(session_->catalogue());
    const bool couldUndo = session_->canUndo();
    prompter_.Clear();
    prompter_.answer = act.b != 0;
    folder_->BeginEvent();
    Event(act, couldUndo);
    folder_->EndEvent();
    for (const Message& m : prompter_.tells) Reach(MessageName(m.id));
    for (const Message& m : prompter_.asks) Reach(MessageName(m.id));

    if (session_->extended() != extended_) problems_ << "  the view is not the one toggled\n";
    if (folder_->file().IsOpen()) problems_ << "  a file is left open\n";
    if (folder_->misuses() != misuses_) {
      problems_ << "  " << folder_->misuses() - misuses_ << " calls against the seams' contracts\n";
      misuses_ = folder_->misuses();
    }
    const std::vector<std::string> list = Names(session_->catalogue());
    if (list != listBefore && list != Listing(tree_)) {
      problems_ << "  the save list is neither as it was nor the folder's listing\n";
    }
    if (!pending_.empty() && !session_->canUndo()) {
      problems_ << "  nothing to undo, while the undo of " << Quote(pending_)
                << " stopped part-way\n";
    }
    CheckFolder();
    CheckPanels();
  }

  void Event(const Act& act, bool couldUndo) {
    switch (act.kind) {
      case Kind::kChooseSave:
        return ChooseSave(act.a);
      case Kind::kChooseMember:
        return ChooseMember(act.a);
      case Kind::kSetText:
        session_->SetText(static_cast<NumberField>(act.a), act.text.c_str());
        texts_[act.a] = act.text.substr(0, kNumberTextSize - 1);
        return NothingElse();
      case Kind::kPick:
        session_->Pick(static_cast<PickField>(act.a), act.b);
        picks_[act.a] = act.b;
        return NothingElse();
      case Kind::kStep: {
        const bool member = IsMemberField(act.a);
        const bool shown = member ? member_ >= 0 : !target_.empty();
        std::int32_t value = 0;
        if (shown) {
          const ValueRange& range = kRanges[act.a];
          const int step = act.a == static_cast<int>(NumberField::kMoney) ? 100 : 1;
          value = ref::Typed(ExpectedText(act.a).c_str(), SeenValue(act.a), range.low, range.high);
          value = value + (act.b > 0 ? step : -step);
          value = value < range.low ? range.low : value > range.high ? range.high : value;
        }
        session_->Step(static_cast<NumberField>(act.a), act.b);
        // Without a target nothing says what the edit held; it is not checked then.
        texts_[act.a] = shown ? std::to_string(value)
                              : std::string(session_->Text(static_cast<NumberField>(act.a)));
        return NothingElse();
      }
      case Kind::kToggle:
        session_->Toggle();
        extended_ = !extended_;
        return NothingElse();
      case Kind::kWriteBasic:
        session_->WriteBasic();
        if (extended_ || target_.empty()) {
          // Not on screen, or nothing to write to.
          ExpectNoAccess();
          ExpectNoAsk();
          if (prompter_.tells.size() > 1 ||
              (prompter_.tells.size() == 1 && prompter_.tells[0].id != MessageId::kChooseSave)) {
            ExpectTells(0, {}, "");
          }
          return;
        }
        return Write(false, false);
      case Kind::kWriteExtended:
        session_->WriteExtended();
        if (!extended_) return NothingElse();
        if (target_.empty() || member_ < 0) {
          ExpectNoAccess();
          ExpectNoAsk();
          ExpectTells(1, {target_.empty() ? MessageId::kChooseSave : MessageId::kChooseMember}, "");
          return;
        }
        return Write(true, act.b != 0);
      case Kind::kUndo:
        session_->Undo();
        if (!couldUndo) return NothingElse();
        return Undo(act.b != 0);
      default:
        return;
    }
  }

  void NothingElse() {
    ExpectNoAccess();
    ExpectNoAsk();
    ExpectTells(0, {}, "");
  }

  void ChooseSave(int row) {
    const SaveCatalogue& catalogue = session_->catalogue();
    if (row < 0 || row >= catalogue.count) {
      session_->ChooseSave(row);
      return NothingElse();
    }
    const std::string name = catalogue.fileNames[row];
    session_->ChooseSave(row);
    ExpectNoAsk();
    const Ids fails = LoadFailure(name);
    if (!fails.empty() || folder_->fired()) {
      ExpectTells(1, folder_->fired() ? Ids() : fails, name);
      if (session_->currentSave() >= 0 || session_->currentMember() >= 0) {
        problems_ << "  a target is current after a read that failed\n";
      }
      return DropSave();
    }
    ExpectTells(0, {}, "");
    if (session_->currentSave() != row) {
      problems_ << "  current save " << session_->currentSave() << ", expected " << row << '\n';
      return;
    }
    LoadSave(name);
  }

  void ChooseMember(int row) {
    const int rows = session_->rosterRows();
    session_->ChooseMember(row);
    ExpectNoAsk();
    if (target_.empty()) {
      ExpectNoAccess();
      return ExpectTells(1, {MessageId::kChooseSave}, "");
    }
    if (row < 0 || row >= rows) {
      // A click on no row: nothing read, nothing changed; at most a reminder.
      ExpectNoAccess();
      if (!prompter_.tells.empty()) ExpectTells(1, {MessageId::kChooseMember}, "");
      return;
    }
    const std::optional<MessageId> refused = Refusal(target_, kReadFailure, false);
    const bool readOnly = tree_.count(target_) && tree_[target_].lock == Lock::kReadOnly;
    const bool fails = refused || tree_[target_].bytes.size() < kLayoutSize || folder_->fired();
    const bool read = session_->currentMember() == row;
    if (fails || (readOnly && !read)) {
      ExpectTells(1, folder_->fired() || !refused ? Ids() : Ids{*refused}, target_);
      if (session_->currentMember() >= 0)
        problems_ << "  a member is current after a read that failed\n";
      member_ = -1;
      return;
    }
    ExpectTells(0, {}, "");
    if (!read) {
      problems_ << "  current member " << session_->currentMember() << ", expected " << row << '\n';
      return;
    }
    if (session_->characterEnabled() != (row != 0)) {
      problems_ << "  the character combo is " << (session_->characterEnabled() ? "on" : "off")
                << " for member " << row << '\n';
    }
    LoadMember(row);
  }

  // The folder holds what the test says: no entry made or lost, no length
  // changed, no byte changed that the step did not allow.
  void CheckFolder() {
    const Tree now = folder_->Contents();
    for (const auto& entry : now) {
      const auto it = tree_.find(entry.first);
      if (it == tree_.end()) {
        problems_ << "  " << Quote(entry.first) << " was made\n";
      } else if (it->second.folder != entry.second.folder) {
        problems_ << "  " << Quote(entry.first) << " changed kind\n";
      } else if (it->second.bytes != entry.second.bytes) {
        problems_ << "  " << Quote(entry.first) << ": "
                  << FirstDifference(entry.second.bytes, it->second.bytes) << '\n';
      }
    }
    for (const auto& entry : tree_) {
      if (!now.count(entry.first)) problems_ << "  " << Quote(entry.first) << " is gone\n";
    }
  }

  void Reach(const std::string& what) {
    if (reached_ != nullptr) reached_->insert(what);
  }

  Random random_;
  bool real_;
  Reached* reached_;
  std::unique_ptr<Folder> folder_;
  RecordingPrompter prompter_;
  std::unique_ptr<EditorSession> session_;
  std::ostringstream problems_;
  bool queued_ = false;
  Act next_;

  // The test's own view.
  Tree tree_;
  std::set<int> numbers_;  // of the party files made so far
  std::vector<WriteEntry> log_;
  std::string pending_;  // a file whose undo stopped part-way
  std::string target_;   // the save whose panels were loaded last
  int member_ = -1;
  Bytes saveSeen_;                          // its bytes when the save's panels were loaded
  Bytes memberSeen_;                        // and when the member panel was
  std::set<std::string> rowNames_[kSlots];  // names member reads found since
  std::optional<std::string> texts_[kNumberFieldCount];
  std::optional<int> picks_[kPickFieldCount];
  bool extended_ = false;
  int misuses_ = 0;
};

// Drops runs of steps while the session still fails, halving the runs, for
// at most budget replays.
std::vector<Act> Shrink(std::uint32_t seed, std::vector<Act> acts, Verdict& verdict, int budget) {
  for (std::size_t run = acts.size() / 2; run > 0 && budget > 0; run /= 2) {
    for (std::size_t start = 0; start + run <= acts.size() && budget > 0;) {
      std::vector<Act> fewer(acts.begin(), acts.begin() + static_cast<std::ptrdiff_t>(start));
      fewer.insert(fewer.end(), acts.begin() + static_cast<std::ptrdiff_t>(start + run),
                   acts.end());
      --budget;
      Trial trial(seed, nullptr);
      const Verdict again = trial.Play(fewer, false, 0);
      if (again.problem.empty()) {
        start += run;
        continue;
      }
      fewer.resize(again.at + 1);
      acts = std::move(fewer);
      verdict = again;
    }
  }
  return acts;
}

#ifdef _WIN32
// Wine makes every real open slow; the sessions in memory run as fast.
constexpr unsigned long kDefaultSessions = 120;
#else
constexpr unsigned long kDefaultSessions = 600;
#endif
constexpr unsigned long kDefaultSteps = 120;

TEST(EditorSessionProperty, EveryPanelShowsItsFileAndEveryWriteKeepsToTheRules) {
  const unsigned long firstSeed = EnvNumber("YRRN_SESSION_SEED", 1);
  const unsigned long sessions = EnvNumber("YRRN_SESSION_SESSIONS", kDefaultSessions);
  const unsigned long steps = EnvNumber("YRRN_SESSION_STEPS", kDefaultSteps);
  Reached reached;
  for (unsigned long i = 0; i < sessions; ++i) {
    const std::uint32_t seed = static_cast<std::uint32_t>(firstSeed + i);
    std::vector<Act> acts;
    Verdict verdict;
    bool real = false;
    {
      // Gone before the replays, with its folder and its holder.
      Trial trial(seed, &reached);
      verdict = trial.Play(acts, true, static_cast<int>(steps));
      real = trial.real();
    }
    if (verdict.problem.empty()) continue;
    std::ostringstream report;
    report << "seed " << seed << " (" << (real ? "real files" : "in memory") << "), step "
           << verdict.at << ": " << Describe(acts[verdict.at]) << '\n'
           << verdict.problem;
    acts.resize(verdict.at + 1);
    const std::vector<Act> shrunk = Shrink(seed, acts, verdict, 400);
    report << "shortened to " << shrunk.size() << " steps, which fail at the last with:\n"
           << verdict.problem;
    for (const Act& act : shrunk) report << "  " << Describe(act) << '\n';
    report << "replay: YRRN_SESSION_SEED=" << seed << " YRRN_SESSION_SESSIONS=1";
    ADD_FAILURE() << report.str();
    return;
  }
  // The fixed run must reach every message and every case the rules are
  // about, or it would pass while checking less than it claims.
  if (firstSeed != 1 || sessions < kDefaultSessions || steps < kDefaultSteps) return;
  static const MessageId kMessages[] = {MessageId::kChooseSave,
                                        MessageId::kChooseMember,
                                        MessageId::kRefusedCharacter,
                                        MessageId::kWriteQuestion,
                                        MessageId::kCannotRead,
                                        MessageId::kCannotReadInUse,
                                        MessageId::kCannotReadReadOnly,
                                        MessageId::kCannotReadDenied,
                                        MessageId::kCannotWrite,
                                        MessageId::kCannotWriteInUse,
                                        MessageId::kCannotWriteReadOnly,
                                        MessageId::kCannotWriteDenied,
                                        MessageId::kChangedSinceShown,
                                        MessageId::kCannotUndo,
                                        MessageId::kCannotUndoInUse,
                                        MessageId::kCannotUndoReadOnly,
                                        MessageId::kCannotUndoDenied,
                                        MessageId::kChangedSinceWritten,
                                        MessageId::kUndoBasicQuestion,
                                        MessageId::kUndoMemberQuestion,
                                        MessageId::kUndoMemberStageQuestion};
  for (MessageId id : kMessages) {
    EXPECT_TRUE(reached.count(MessageName(id))) << "no session showed " << MessageName(id);
  }
  for (const char* what :
       {"a basic write", "a member write", "a write that failed part-way", "an undo",
        "an undo that stopped part-way", "an undo finished that had stopped part-way"}) {
    EXPECT_TRUE(reached.count(what)) << "no session had " << what;
  }
}

}  // namespace
