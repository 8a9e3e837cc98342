// Random editing sessions of EditorSession, checked against the files
// themselves. The test keeps its own copy of every file's bytes, applies each
// fault to it as it applies it to the folder, and after every event decodes
// with the reference reader (testsupport/party_reader.h) what the panels must
// show. It knows the rules and nothing of the session's choices:
//   - each panel with a current target shows its file as it was when that
//     panel last took it, apart from the fields the player set since, which
//     show what was set; a panel without a target shows only what the
//     player typed or picked since. The basic panel is search, money and
//     level; the member panel the member's fields and the stage, which its
//     write writes;
//   - nothing typed is lost: only choosing a save (or a member, for the
//     member's fields), the save's end (gone or unreadable), a write of
//     that panel that went in (in part: both panels) or an undo of its
//     write takes a typed field's text or row away;
//   - a write changes only its target's fields, to the values shown after
//     limits, and only while the file is as the panels were last taken from
//     it; a file that changed while a load read it is not as it was loaded;
//   - a member write and an undo are checked before their question: one that
//     cannot go ahead asks nothing; a No, a refused character and a write
//     the file refuses (held, read-only, denied) read nothing afterwards
//     and keep every field;
//   - after a write that the file did not refuse, and after every undo, the
//     save is read back: the panel written shows the file, the other keeps
//     its typed fields over the file (a write refused as changed keeps
//     both panels' typing; one that went in part-way none), and the member
//     panel keeps its typing against the file only while its slot holds
//     the character typed for: else its writes are refused until a member
//     is chosen. A read-back that finds the file held keeps the panels, the
//     panel written showing what went in, and wants a read;
//   - after a write the message tells what the file then holds: nothing but
//     the read after it when every byte went in; why, when none did;
//     written in part, with an undo that takes back every byte that moved,
//     when some did;
//   - an undo takes back the newest write: it leaves the file as it was
//     before that write, or unchanged; one that stopped part-way is
//     finished by the next; a write is forgotten only when its file changed
//     since (with the older writes of that file) or is gone;
//   - a folder change is a load of what changed: the list is the folder's
//     listing, each file that could be read all through it at its stage; a
//     current save with no typing shows its file as it is now (the member
//     by its slot) or, its file gone, has no target; with typing, every
//     field and what the next write is checked against stay, and the file
//     is read once the typing has gone (readWanted); a read that failed
//     leaves the panels, and the next member chosen reads the whole file
//     unless the basic panel or the stage holds typing. It reads shared,
//     asks and tells nothing, says to call again exactly when the current
//     save could not be read steadily, and is refused while a box of the
//     session's is up;
//   - after every event a panel that holds no typing shows its file as it
//     is now, unless the session wants a read or has not heard of the
//     change yet;
//   - every open but those of the file the player reads or writes in the
//     event is shared, and the game's own opens (fopen: every sharing mode)
//     are never refused beside them;
//   - a field is changed when its text holds no number or another one than
//     the file's when its panel was read, or its combo another row; closing
//     and the system's end ask exactly then (never over a box, never when
//     the end cannot be refused);
//   - nothing else changes a byte, makes a file or changes a length; an
//     event tells at most one message, and only once the window shows what
//     it will show after the event.
//
// Faults come between events (another program holds a file, the game saves
// over it or only moves its bytes, the file goes, the disk or the network
// fails every open) and inside them, through FaultFile: right before any
// open of a load, while a question is up, right after the open that wrote,
// and as I/O errors at any read or write. At every read the game opens the
// file read as its own saves do.
//
// Three sessions in four run on a MemoryFolder; the fourth on real files in
// a temporary folder through CFile and PlatformDirectoryLister, with a
// handle held without sharing standing in for the game, whose saves move a
// file's last write on by a second each, as a listing needs to see them.
//
// The normal run plays the seeds 1 to kDefaultSessions. More:
//   YRRN_SESSION_SESSIONS=20000 YRRN_SESSION_SEED=5000 editor_session_test
// plays the seeds 5000 to 24999; YRRN_SESSION_STEPS sets the steps (events
// and the faults between them) per session. A failure prints the seed, what
// went wrong and a shortened sequence of steps that still fails;
// YRRN_SESSION_SEED=<seed> YRRN_SESSION_SESSIONS=1 replays the whole session.
//
// A second test, the round trip, writes both panels of random files back
// unchanged and then with one field changed, and checks each file's bytes
// against the offsets and limits alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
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
#include "editor/tests/shown.h"
#include "save/directory.h"
#include "save/file.h"
#include "testsupport/env_number.h"
#include "testsupport/expected_names.h"
#include "testsupport/fault_file.h"
#include "testsupport/file_holder.h"
#include "testsupport/memory_folder.h"
#include "testsupport/party_offsets.h"
#include "testsupport/party_reader.h"
#include "testsupport/random_party.h"
#include "testsupport/random_sessions.h"
#include "testsupport/reference.h"
#include "testsupport/search_pattern.h"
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

const char* MessageName(MessageId id) {
  static const char* const kNames[] = {"kChooseSave",
                                       "kChooseMember",
                                       "kRefusedCharacter",
                                       "kWriteQuestion",
                                       "kCannotRead",
                                       "kCannotReadInUse",
                                       "kCannotReadReadOnly",
                                       "kCannotReadDenied",
                                       "kCannotWrite",
                                       "kCannotWriteInUse",
                                       "kCannotWriteReadOnly",
                                       "kCannotWriteDenied",
                                       "kChangedSinceShown",
                                       "kMemberChangedSinceShown",
                                       "kWrittenInPart",
                                       "kUndoFileMissing",
                                       "kCannotUndo",
                                       "kCannotUndoInUse",
                                       "kCannotUndoReadOnly",
                                       "kCannotUndoDenied",
                                       "kChangedSinceWritten",
                                       "kUndoQuestion",
                                       "kUndoBasicQuestion",
                                       "kUndoMemberQuestion",
                                       "kUndoMemberStageQuestion",
                                       "kCloseQuestion"};
  const int i = static_cast<int>(id);
  return i >= 0 && i < static_cast<int>(sizeof kNames / sizeof kNames[0]) ? kNames[i] : "?";
}

// The message a failed open shows: plain for a file that is gone, a folder
// or a disk that fails, else the one that tells the player what to do.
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

bool IsReadFailure(MessageId id) {
  return id == kReadFailure.plain || id == kReadFailure.inUse || id == kReadFailure.readOnly ||
         id == kReadFailure.denied;
}

// Every byte some field of the layout holds: what lies outside them no
// panel shows.
bool IsFieldByte(std::int64_t at) {
  const auto in = [at](std::int64_t begin, std::int64_t width) {
    return at >= begin && at < begin + width;
  };
  if (in(kAtSearch, 1) || in(kAtMoney, 2) || in(kAtPartyLevel, 1) || in(kAtStage, 1)) return true;
  for (int s = 0; s < kSlots; ++s) {
    const std::int64_t o = SlotAt(s);
    if (in(o + kAtCharacter, 1) || in(o + kAtName, kNameWidth) || in(o + kAtClass, 1) ||
        in(o + kAtAttribute, 1) || in(o + kAtLevel, 1) || in(o + kAtMovement, 1) ||
        in(o + kAtJump, 1) || in(SkillAt(s, 0), kSkills * kSkillWidth)) {
      return true;
    }
  }
  return false;
}

// The same bytes in another order: a few pairs of unequal bytes swapped,
// outside the fields only when outside; unchanged when no pair is found.
Bytes Permuted(const Bytes& bytes, bool outside, Random& random) {
  Bytes moved = bytes;
  if (bytes.size() < 2) return moved;
  const int n = static_cast<int>(bytes.size());
  for (int pairs = random.Between(1, 3), tries = 0; pairs > 0 && tries < 200; ++tries) {
    const int i = random.Below(n);
    const int j = random.Below(n);
    if (moved[i] == moved[j] || (outside && (IsFieldByte(i) || IsFieldByte(j)))) continue;
    std::swap(moved[i], moved[j]);
    --pairs;
  }
  return moved;
}

// --- the folder ------------------------------------------------------------------

struct Node {
  bool folder = false;
  Bytes bytes;
  Lock lock = Lock::kNone;  // the test's own knowledge; a folder's contents do not tell it
};
using Tree = std::map<std::string, Node>;

// Notes which opens of the fault log a listing made: a read that fails there
// names no file the player chose, and tells nothing.
class WatchedLister final : public DirectoryLister {
 public:
  WatchedLister(DirectoryLister& inner, const FaultFile& file) : inner_(inner), file_(file) {}
  ListResult ForEachMatch(const char* pattern, Visitor& visitor) override {
    const std::size_t begin = file_.log().size();
    const ListResult result = inner_.ForEachMatch(pattern, visitor);
    ranges_.emplace_back(begin, file_.log().size());
    return result;
  }
  bool InListing(int index) const {
    for (const auto& range : ranges_) {
      if (index >= static_cast<int>(range.first) && index < static_cast<int>(range.second)) {
        return true;
      }
    }
    return false;
  }
  void Clear() { ranges_.clear(); }
  bool listed() const { return !ranges_.empty(); }

 private:
  DirectoryLister& inner_;
  const FaultFile& file_;
  std::vector<std::pair<std::size_t, std::size_t>> ranges_;
};

// What a session runs on: the seams, the faults the test applies between
// events, and the fault seam over the files for the faults inside them.
class Folder {
 public:
  virtual ~Folder() = default;
  virtual FaultFile& fault() = 0;
  virtual WatchedLister& watch() = 0;
  FileAccess& file() { return fault(); }
  DirectoryLister& lister() { return watch(); }
  virtual void PutFile(const std::string& name, const Bytes& bytes) = 0;
  virtual void PutFolder(const std::string& name) = 0;
  virtual void Remove(const std::string& name) = 0;
  // False when this folder cannot give the lock (root writes any file).
  virtual bool SetLock(const std::string& name, Lock from, Lock to) = 0;
  // The file's bytes now; none for a folder or a name without a file.
  virtual std::optional<Bytes> FileBytes(const std::string& name) = 0;
  virtual int misuses() const { return 0; }
  // Every entry as it is now; locks are not read back.
  virtual Tree Contents() = 0;
  // The game opens the file as its saves do (every sharing mode): false when
  // an open without sharing refuses it.
  virtual bool GameOpens(const std::string& name) = 0;

  void BeginEvent() {
    fault().ClearLog();
    watch().Clear();
  }
  void EndEvent() { fault().Disarm(); }
  // During the event: where a read or write failed on request outside a
  // listing, or -1; whether it was a write.
  int faultAt() {
    const int at = fault().faultAt();
    return at >= 0 && !watch().InListing(at) ? at : -1;
  }
  bool fired() { return faultAt() >= 0; }
  bool writeFired() {
    const int at = faultAt();
    return at >= 0 && fault().log()[at].writeFault;
  }
  int opens() { return static_cast<int>(fault().log().size()); }
  int writes() {
    int writes = 0;
    for (const auto& entry : fault().log()) writes += entry.writes;
    return writes;
  }
};

class InMemory final : public Folder {
 public:
  FaultFile& fault() override { return fault_; }
  WatchedLister& watch() override { return watch_; }
  void PutFile(const std::string& name, const Bytes& bytes) override {
    folder_.PutFile(name, bytes);
  }
  void PutFolder(const std::string& name) override { folder_.PutFolder(name); }
  void Remove(const std::string& name) override { folder_.Remove(name); }
  bool SetLock(const std::string& name, Lock, Lock to) override {
    folder_.SetLock(name, to);
    return true;
  }
  std::optional<Bytes> FileBytes(const std::string& name) override {
    const Bytes* bytes = folder_.File(name);
    if (bytes == nullptr) return std::nullopt;
    return *bytes;
  }
  int misuses() const override { return folder_.misuses(); }
  // The folder knows no sharing: the editor's open without it, as the log
  // has it, is what refuses the game.
  bool GameOpens(const std::string& name) override {
    const FaultFile::OpenEntry* open = fault_.openEntry();
    return open == nullptr || open->name != name || open->shared;
  }
  Tree Contents() override {
    Tree tree;
    for (const auto& entry : folder_.Entries()) {
      tree[entry.first].folder = entry.second.folder;
      tree[entry.first].bytes = entry.second.bytes;
    }
    return tree;
  }

 private:
  MemoryFolder folder_;
  FaultFile fault_{folder_};
  WatchedLister watch_{folder_, fault_};
};

class OnDisk final : public Folder {
 public:
  FaultFile& fault() override { return fault_; }
  WatchedLister& watch() override { return watch_; }

  void PutFile(const std::string& name, const Bytes& bytes) override {
    {
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    // A second per save: the disk's clock may not have moved since the last
    // one, and a listing then takes the file for unchanged.
    saved_ += std::chrono::seconds(1);
    std::error_code error;
    fs::last_write_time(name, saved_, error);
  }
  void PutFolder(const std::string& name) override {
    Remove(name);
    folder_.MakeFolder(name);
  }
  void Remove(const std::string& name) override { folder_.Remove(name); }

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

  std::optional<Bytes> FileBytes(const std::string& name) override {
    std::error_code error;
    if (!fs::is_regular_file(name, error)) return std::nullopt;
    return name == held_ ? holder_.Read(name) : FileContent(name);
  }

  bool GameOpens(const std::string& name) override { return GameCanOpen(name); }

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
  FaultFile fault_{file_};
  PlatformDirectoryLister lister_;
  WatchedLister watch_{lister_, fault_};
  FileHolder holder_;
  std::string held_;
  fs::file_time_type saved_ = fs::file_time_type::clock::now();
};

// The listing the save list must show: the names that match the pattern, in
// the listers' order (case folded, then byte by byte), the first 128.
bool Matches(const std::string& name) { return SearchMatches("party???.dat", name); }

std::vector<std::string> Listing(const Tree& tree) {
  std::vector<std::string> names;
  for (const auto& entry : tree) {
    if (Matches(entry.first)) names.push_back(entry.first);
  }
  std::sort(names.begin(), names.end(), SearchListedBefore);
  if (names.size() > static_cast<std::size_t>(ref::kMaxEntries)) names.resize(ref::kMaxEntries);
  return names;
}

// The name the list shows for a stored stage, none without a row.
std::string StageName(std::uint8_t stage) {
  const int row = ref::StageRow(stage);
  return row < 0 ? "" : Sjis(expected_names::kStageTexts[static_cast<std::size_t>(row)]);
}

// A party file of about any kind: rosters of none to nine, values with and
// without a row, name fields and filler of any bytes.
Bytes AnyKindOfParty(Random& random, std::size_t size) {
  RandomPartyShape shape;
  shape.size = size;
  shape.end = {15, 0, 0, 1, 9};
  shape.character = {75, 0, 31, 32, 254};
  shape.skills = {11, 1, 1, 4, 3};
  shape.skills.stored = 17;
  shape.skills.anyUpper = 3;
  shape.stage = Odds{70, 0, 25};
  shape.search = Odds{70, 0, 20};
  return RandomPartyBytes(random, shape);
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
  kFolderChanged,  // the window hears that the save folder changed
  kClose,          // b: the answer
  kQueryEnd,       // the system ends the session: a: 1 when it cannot be refused; b: the answer
  // Faults between them. A file is chosen by a: see Trial::Choose.
  kHold,       // another program holds the file (and lets go of any other)
  kRelease,    // it lets go
  kLock,       // b: 0 read-only, 1 access denied
  kUnlock,     //
  kDelete,     //
  kResize,     // b: 0 below the layout, 1 shorter but not below it, 2 longer; seed
  kToFolder,   //
  kGameSave,   // b: how (GameSaveKind); seed: the new bytes
  kFailRead,   // a: the n-th read of the next event
  kFailWrite,  // a: the n-th write, b: the bytes it writes first
  kNewFile,    // b: 1 for as many as fill the save list past its cap; seed
  kPermute,    // the game saves the same bytes in another order; seed
  kUnplug,     // every open fails: the disk or the network is gone
  kReplug,     // it is back
  kInEvent,    // inside the next event, on the file it acts on: a: Moment, b: Change; seed
};

// How the game saves over a file: a new party, one that keeps the bytes of
// the fields last written, or one that changes only those fields (the
// party earned gold since); or the file with another character in the
// member's slot, the roster ending at it, or no roster at all.
enum class GameSaveKind {
  kNew,
  kSameFields,
  kOnlyFields,
  kOtherCharacter,
  kShorterRoster,
  kNoRoster
};

// When a change inside an event comes.
enum class Moment {
  kBeforeOpen,  // right before the n-th open of the event (n from the seed)
  kInQuestion,  // while the event's question is up
  kAfterWrite,  // right before the first open after the one that wrote
};
enum class Change { kHold, kGameSave, kPermute, kDelete, kOutside };

struct Act {
  Kind kind = Kind::kToggle;
  int a = 0;
  int b = 0;
  std::uint32_t seed = 0;
  std::string text;
};

bool IsEvent(Kind kind) { return kind <= Kind::kQueryEnd; }

// The open an action before an open comes at: 1 to 8.
int OpenOf(const Act& act) { return 1 + static_cast<int>(act.seed % 8); }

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
    case Kind::kFolderChanged:
      out << "FolderChanged()";
      break;
    case Kind::kClose:
      out << "Close(), answered " << answer;
      break;
    case Kind::kQueryEnd:
      out << "QueryEnd(" << (act.a ? "critical" : "not critical") << "), answered " << answer;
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
    case Kind::kGameSave: {
      static const char* const kHow[] = {"",
                                         ", same values at the fields last written",
                                         ", other values at the fields last written only",
                                         ", another character in the member's slot",
                                         ", the roster ending at the member's slot",
                                         ", no roster"};
      out << "[the game saves over " << FileChoice(act.a) << kHow[act.b] << ", seed " << act.seed
          << ']';
      break;
    }
    case Kind::kFailRead:
      out << "[read #" << act.a << " of the next event fails]";
      break;
    case Kind::kFailWrite:
      out << "[write #" << act.a << " of the next event fails after " << act.b << " bytes]";
      break;
    case Kind::kNewFile:
      out << (act.b ? "[new party files appear until more than the list holds match"
                    : "[a new party file appears")
          << ", seed " << act.seed << ']';
      break;
    case Kind::kPermute:
      out << "[the game saves " << FileChoice(act.a) << " with its bytes moved, seed " << act.seed
          << ']';
      break;
    case Kind::kUnplug:
      out << "[the disk is gone: every open fails]";
      break;
    case Kind::kReplug:
      out << "[the disk is back]";
      break;
    case Kind::kInEvent: {
      static const char* const kWhat[] = {"another program takes", "the game saves over",
                                          "the game moves the bytes of", "someone deletes",
                                          "the game changes bytes outside the fields of"};
      out << "[in the next event " << kWhat[act.b] << " its file ";
      switch (static_cast<Moment>(act.a)) {
        case Moment::kBeforeOpen:
          out << "right before open #" << OpenOf(act);
          break;
        case Moment::kInQuestion:
          out << "while the question is up";
          break;
        case Moment::kAfterWrite:
          out << "right after the open that wrote";
          break;
      }
      out << ", seed " << act.seed << ']';
      break;
    }
  }
  return out.str();
}

// Answers every question with the answer of the event, and keeps all, with
// what the window showed at each message and where in the event's opens
// each question came. A change armed for the question runs while it is up.
// While each box is up the window hears of the folder and the system asks
// to end: both must be refused without a box, a read or a change.
class RecordingPrompter final : public Prompter {
 public:
  void Tell(const Message& message) override {
    tells.push_back(message);
    if (session != nullptr) shownAtTell.push_back(ShownBy(*session));
    UnderTheBox();
  }
  bool Ask(const Message& message) override {
    asks.push_back(message);
    askedAt.push_back(fault != nullptr ? static_cast<int>(fault->log().size()) : 0);
    UnderTheBox();
    if (inQuestion) {
      const auto action = std::move(inQuestion);
      inQuestion = nullptr;
      action();
    }
    return answer;
  }
  void Clear() {
    tells.clear();
    asks.clear();
    askedAt.clear();
    shownAtTell.clear();
    underTheBox.clear();
    inQuestion = nullptr;
    answer = false;
  }

  EditorSession* session = nullptr;
  const FaultFile* fault = nullptr;
  FaultFile::Action inQuestion;
  std::vector<Message> tells;
  std::vector<Message> asks;
  std::vector<int> askedAt;
  std::vector<Shown> shownAtTell;
  std::string underTheBox;  // what went wrong there
  bool answer = false;

 private:
  void UnderTheBox() {
    // A box asked for under the box is not looked under again.
    if (session == nullptr || looking_) return;
    looking_ = true;
    const Shown before = ShownBy(*session);
    const std::size_t opens = fault != nullptr ? fault->log().size() : 0;
    const std::size_t asked = asks.size();
    const std::size_t told = tells.size();
    if (session->FolderChanged() != FollowOutcome::kBusy) {
      underTheBox += "  the folder was read while a box was up\n";
    }
    if (session->QueryEnd(false)) underTheBox += "  the session ended while a box was up\n";
    if (!session->QueryEnd(true))
      underTheBox += "  a critical end was refused while a box was up\n";
    if (asks.size() != asked || tells.size() != told) {
      underTheBox += "  a box came over a box\n";
      asks.resize(asked);
      tells.resize(told);
    }
    if (fault != nullptr && fault->log().size() != opens) {
      underTheBox += "  a file was opened under a box\n";
    }
    if (!(ShownBy(*session) == before)) underTheBox += "  the panels changed under a box\n";
    looking_ = false;
  }
  bool looking_ = false;
};

// A write that reached a file, as the test saw it.
struct WriteEntry {
  std::string file;
  Bytes before;
  Bytes after;  // the whole write's bytes, also when it stopped part-way
  bool member = false;
  int slot = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> fields;  // [begin, end) of each
  // A write, or an undo of it, stopped part-way: each byte of its fields
  // may now hold its old value or its new one.
  bool partial = false;
  bool writtenInPart = false;  // the write itself
  // What a write that stopped part-way left, seen right after it, until an
  // undo of it stops part-way too: it is then known byte for byte.
  std::optional<Bytes> left;
};

struct Verdict {
  std::string problem;  // empty: no fault found
  std::size_t at = 0;   // the step that showed it
};

const ValueRange kRanges[kNumberFieldCount] = {{0, 20}, {0, 10000}, {1, 99},
                                               {1, 99}, {3, 9},     {2, 8}};

bool IsMemberField(int field) { return field >= static_cast<int>(NumberField::kMemberLevel); }

// The history the editor keeps.
constexpr std::size_t kDepth = 32;

// --- one session -------------------------------------------------------------------

// What the sessions have reached: each message, and the cases the rules
// are about.
using Reached = std::map<std::string, unsigned long>;

// A change inside an event, armed for it, and what it did.
struct InEvent {
  Act act;
  Moment moment = Moment::kBeforeOpen;
  Change change = Change::kHold;
  std::string file;
  bool ran = false;  // it ran and changed the file or took it
  bool inQuestion = false;
  int logAt = -1;  // the event's opens before it
  Bytes snapshot;  // the file right before it
};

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
    prompter_.session = session_.get();
    prompter_.fault = &folder_->fault();
    folder_->fault().DuringReads([this] { GameLooks(); });
    session_->Start();
    // A fault at the start shows at the first step, which the report names.
    const auto atStart = [&](const std::string& problem) {
      if (acts.empty()) acts.push_back(Generate());
      return Verdict{problem, 0};
    };
    if (!prompter_.tells.empty() || !prompter_.asks.empty())
      return atStart("a message at the start");
    if (Names(session_->catalogue()) != Listing(tree_)) {
      return atStart("the save list at the start is not the folder's listing");
    }
    // The start reads what the player did not ask for: all of it shared.
    problems_.str("");
    playerFile_.clear();
    CheckOpens();
    if (!problems_.str().empty()) return atStart("at the start:\n" + problems_.str());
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
      Put(PartyName(random_, numbers[i]), AnyKindOfParty(random_, size));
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
      Put("party01.dat", AnyKindOfParty(random_, kLayoutSize));
      Put("party0001.dat", AnyKindOfParty(random_, kLayoutSize));
      Put("xparty001.dat", AnyKindOfParty(random_, kLayoutSize));
    }
  }

  // --- making up steps -----------------------------------------------------------

  std::string RandomText() {
    static const char* const kPrefixes[] = {"", "", "", "", " ", "\t", "+", "-", " -", "0"};
    static const char* const kBounds[] = {
        "0",    "1",     "2",     "3",     "8",     "9",          "10",         "19",
        "20",   "21",    "98",    "99",    "100",   "255",        "256",        "300",
        "9999", "10000", "10001", "65535", "65536", "2147483647", "2147483648", "-2147483649"};
    static const char* const kSuffixes[] = {"", "", "", "", "abc", " 7", ".5", "-", ",", ",5"};
    static const char* const kWide[] = {u8"１２３４", u8"５", u8"－５", u8"９９", u8"１２a"};
    // How sums are pasted: digit group marks and a leading yen sign.
    static const char* const kSums[] = {"1,500",   "9,999",        "1,0,0",      "1,,5",
                                        "\\2,500", u8"１，５００", u8"￥３００", u8"￥1,2"};
    std::string core;
    switch (random_.Below(11)) {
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
      case 9:
        core = Sjis(random_.Pick(kSums));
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
    static const int kWeights[] = {14, 12, 16, 12, 7, 6, 11, 11, 11, 6, 3, 3};
    int roll = random_.Below(112);
    int kind = 0;
    while (roll >= kWeights[kind]) roll -= kWeights[kind++];
    act.kind = static_cast<Kind>(kind);
    // Without a save shown most events have nothing to act on.
    if (target_.empty() && random_.Chance(40)) act.kind = Kind::kChooseSave;
    // A write that went in part-way is mostly taken back at once, now and
    // then after the game changed one of its fields.
    followsPartial_ = lastPartial_ && random_.Chance(60);
    if (followsPartial_) act.kind = Kind::kUndo;
    lastPartial_ = false;
    switch (act.kind) {
      case Kind::kChooseSave:
        act.a = RandomRow(session_->catalogue().count, kMaxSaveEntries);
        break;
      case Kind::kChooseMember:
        act.a = RandomRow(session_->rosterRows(), kMemberSlotCount);
        break;
      case Kind::kSetText:
        act.a = random_.Below(kNumberFieldCount);
        // Now and then the player types back what the field showed.
        act.text =
            HasTarget(act.a) && random_.Chance(8) ? std::to_string(SeenValue(act.a)) : RandomText();
        break;
      case Kind::kPick:
        act.a = random_.Below(kPickFieldCount);
        act.b = random_.Chance(8) ? ReadPick(act.a) : RandomPickRow(act.a);
        break;
      case Kind::kStep:
        act.a = random_.Below(kNumberFieldCount);
        act.b = random_.Chance(50) ? 1 : -1;
        break;
      case Kind::kWriteExtended:
      case Kind::kUndo:
        act.b = random_.Chance(80) ? 1 : 0;
        break;
      case Kind::kClose:
        act.b = random_.Chance(50) ? 1 : 0;
        break;
      case Kind::kQueryEnd:
        act.a = random_.Chance(25) ? 1 : 0;
        act.b = random_.Chance(50) ? 1 : 0;
        break;
      default:
        break;
    }
    return act;
  }

  // Mostly a save over the whole file; now and then one that changes the
  // roster at the member's slot.
  static int RandomGameSave(Random& random) {
    return random.Chance(12) ? 3 + random.Below(3) : random.Below(3);
  }

  Act TypingIn(int field) {
    Act act;
    act.kind = Kind::kSetText;
    act.a = field;
    act.text = RandomText();
    return act;
  }

  // Steps that set up the event next, with small shares: typing in the
  // panel it does not write, a character the rule refuses, or typing for a
  // member whose slot the game then fills with another character or none.
  void Prelude(const Act& next) {
    if (target_.empty()) return;
    // The player takes back by hand the typing for a member the game moved.
    if (moved_ && random_.Chance(20)) {
      for (int f = static_cast<int>(NumberField::kMemberLevel); f < kNumberFieldCount; ++f) {
        if (!NumberChanged(f)) continue;
        Act back = TypingIn(f);
        back.text = std::to_string(SeenValue(f));
        script_.push_back(back);
      }
      for (int f = 0; f < static_cast<int>(PickField::kStage); ++f) {
        if (!PickChanged(f)) continue;
        Act back;
        back.kind = Kind::kPick;
        back.a = f;
        back.b = ReadPick(f);
        script_.push_back(back);
      }
    }
    const int basicField = random_.Below(3);
    const int memberField = 3 + random_.Below(3);
    const bool member = member_ >= 0;
    if (next.kind == Kind::kWriteBasic && !extended_ && random_.Chance(10)) {
      if (member && random_.Chance(70)) {
        script_.push_back(TypingIn(memberField));
      } else {
        Act pick;
        pick.kind = Kind::kPick;
        pick.a = static_cast<int>(PickField::kStage);
        pick.b = random_.Between(0, 25);
        script_.push_back(pick);
      }
    } else if (next.kind == Kind::kWriteExtended && extended_ && member && random_.Chance(12)) {
      if (random_.Chance(40)) {
        Act pick;
        pick.kind = Kind::kPick;
        pick.a = static_cast<int>(PickField::kCharacter);
        static const int kRefused[] = {0, 2, 31};
        pick.b = member_ == 0 ? random_.Chance(50) ? 0 : 2 : random_.Pick(kRefused);
        if (random_.Chance(50)) script_.push_back(TypingIn(basicField));
        script_.push_back(pick);
      } else {
        script_.push_back(TypingIn(basicField));
      }
    } else if (next.kind == Kind::kUndo && !log_.empty() && log_.back().file == target_ &&
               random_.Chance(15)) {
      if (!log_.back().member) {
        if (member) script_.push_back(TypingIn(memberField));
      } else {
        script_.push_back(TypingIn(basicField));
      }
    }
    if ((next.kind == Kind::kWriteExtended || next.kind == Kind::kFolderChanged) && member &&
        random_.Chance(6)) {
      script_.push_back(TypingIn(memberField));
      Act save;
      save.kind = Kind::kGameSave;
      save.b = 3 + random_.Below(3);
      save.seed = random_.Word();
      script_.push_back(save);
    }
    // Last, so that it is armed for the event: a write or an undo that
    // stops part-way, or the file held or deleted between the check before
    // the question and the write.
    const bool writes = next.kind == Kind::kWriteBasic      ? !extended_
                        : next.kind == Kind::kWriteExtended ? extended_ && member
                                                            : false;
    if ((writes || (next.kind == Kind::kUndo && followsPartial_)) && random_.Chance(5)) {
      Act fail;
      fail.kind = Kind::kFailWrite;
      fail.a = random_.Between(2, 3);
      fail.b = random_.Between(1, 2);
      script_.push_back(fail);
      decided_ = true;  // no other fault comes between
    } else if (next.kind == Kind::kWriteExtended && extended_ && member && random_.Chance(12)) {
      Act change;
      change.kind = Kind::kInEvent;
      change.a = static_cast<int>(Moment::kBeforeOpen);
      change.b = static_cast<int>(random_.Chance(50) ? Change::kHold : Change::kDelete);
      change.seed = random_.Word();
      change.seed = change.seed - change.seed % 8 + 1;
      script_.push_back(change);
      decided_ = true;  // no other fault comes between
    }
  }

  // A change inside the event next: for a load, before one of its opens;
  // for a write or an undo, before its first open, while its question is
  // up or after the open that wrote.
  Act RandomInEvent(const Act& next, std::uint32_t seed) {
    Act fault;
    fault.kind = Kind::kInEvent;
    fault.seed = seed;
    const bool loading = next.kind == Kind::kChooseSave || next.kind == Kind::kChooseMember;
    const bool asking = next.kind == Kind::kWriteExtended || next.kind == Kind::kUndo;
    fault.b = random_.Below(5);
    if (next.kind == Kind::kFolderChanged) {
      // Its listing's reads, its look at the current save and the reads
      // after it come in its first few opens.
      fault.a = static_cast<int>(Moment::kBeforeOpen);
      fault.seed = fault.seed - fault.seed % 8 + static_cast<std::uint32_t>(random_.Below(7));
      return fault;
    }
    const int roll = random_.Below(100);
    if (!loading && roll >= 30) {
      fault.a = static_cast<int>(roll < 60 && asking ? Moment::kInQuestion : Moment::kAfterWrite);
      return fault;
    }
    fault.a = static_cast<int>(Moment::kBeforeOpen);
    // A member read has one open; a write's check, its write and the read
    // after it come in its first few.
    const std::uint32_t opens = next.kind == Kind::kChooseMember ? 1 : loading ? 5 : 3;
    fault.seed = fault.seed - fault.seed % 8 + static_cast<std::uint32_t>(random_.Below(opens));
    // Past the first open, only the changes whose outcome the test can tell
    // (see ArmInEvent).
    if (OpenOf(fault) > 1) {
      static const Change kLater[] = {Change::kHold, Change::kDelete, Change::kOutside};
      fault.b = static_cast<int>(loading ? random_.Pick(kLater) : kLater[random_.Below(2)]);
    }
    return fault;
  }

  Act RandomFault(const Act& next) {
    Act fault;
    fault.seed = random_.Word();
    if (unplugged_ && random_.Chance(60)) {
      fault.kind = Kind::kReplug;
      return fault;
    }
    const bool writing = next.kind == Kind::kWriteBasic || next.kind == Kind::kWriteExtended;
    const bool undoing = next.kind == Kind::kUndo;
    const bool loading = next.kind == Kind::kChooseSave || next.kind == Kind::kChooseMember;
    // Aimed at the event that follows: the file it writes changed before
    // or during it, or its I/O failing part-way.
    if ((writing || undoing) && random_.Chance(60)) {
      const int roll = random_.Below(100);
      if (roll < 30) {
        // Mostly within the three fields of a basic undo, past its first.
        fault.kind = Kind::kFailWrite;
        fault.a = undoing && random_.Chance(70) ? random_.Between(2, 3) : random_.Between(1, 16);
        fault.b = random_.Below(3);
      } else if (roll < 40) {
        fault.kind = Kind::kFailRead;
        fault.a = random_.Between(1, 40);
      } else if (roll < 55) {
        fault.kind = random_.Chance(60) ? Kind::kGameSave : Kind::kPermute;
        fault.a = undoing ? 1 : 0;
        fault.b = random_.Below(3);
      } else {
        fault = RandomInEvent(next, fault.seed);
      }
      return fault;
    }
    if (loading && random_.Chance(20)) return RandomInEvent(next, fault.seed);
    static const int kWeights[] = {10, 12, 8, 8, 4, 10, 3, 14, 8, 8, 7, 6, 2};
    int roll = random_.Below(100);
    int kind = 0;
    while (roll >= kWeights[kind]) roll -= kWeights[kind++];
    fault.kind = static_cast<Kind>(static_cast<int>(Kind::kHold) + kind);
    fault.a = RandomFile();
    switch (fault.kind) {
      case Kind::kLock:
        fault.b = random_.Chance(50) ? 1 : 0;
        break;
      case Kind::kResize:
        fault.b = random_.Below(3);
        break;
      case Kind::kGameSave:
        fault.b = RandomGameSave(random_);
        break;
      case Kind::kFailRead:
        fault.a = random_.Between(1, 40);
        break;
      case Kind::kFailWrite:
        fault.a = random_.Between(1, 16);
        fault.b = random_.Below(3);
        break;
      case Kind::kNewFile:
        fault.b = !real_ && random_.Chance(2) ? 1 : 0;
        break;
      default:
        break;
    }
    return fault;
  }

  // What makes the window hear of the folder: the game saves (over the save
  // shown, mostly), makes or deletes a save, holds one while it writes.
  Act FolderFault() {
    Act fault;
    fault.seed = random_.Word();
    const int roll = random_.Below(100);
    if (roll < 15) {
      // Mostly over a save the game saved: then the change may come while
      // it is read again.
      ahead_ = RandomInEvent(next_, fault.seed);
      if (random_.Chance(30)) {
        const Act change = *ahead_;
        ahead_.reset();
        return change;
      }
      fault.kind = Kind::kGameSave;
      fault.b = RandomGameSave(random_);
      return fault;
    }
    if (roll < 45) {
      fault.kind = random_.Chance(75) ? Kind::kGameSave : Kind::kPermute;
      fault.a = random_.Chance(75) ? 0 : RandomFile();
      fault.b = fault.kind == Kind::kGameSave ? RandomGameSave(random_) : random_.Below(3);
    } else if (roll < 60) {
      fault.kind = Kind::kNewFile;
      fault.b = !real_ && random_.Chance(5) ? 1 : 0;
    } else if (roll < 72) {
      fault.kind = Kind::kDelete;
      fault.a = RandomFile();
    } else if (roll < 82) {
      fault.kind = Kind::kHold;
      fault.a = RandomFile();
    } else if (roll < 88) {
      fault.kind = Kind::kResize;
      fault.a = RandomFile();
      fault.b = random_.Below(3);
    } else if (roll < 92) {
      fault.kind = Kind::kToFolder;
      fault.a = RandomFile();
    } else {
      fault.kind = Kind::kFailRead;
      fault.a = random_.Between(1, 12);
    }
    return fault;
  }

  static bool ChangesTheFolder(Kind kind) {
    switch (kind) {
      case Kind::kHold:
      case Kind::kDelete:
      case Kind::kResize:
      case Kind::kToFolder:
      case Kind::kGameSave:
      case Kind::kNewFile:
      case Kind::kPermute:
        return true;
      default:
        return false;
    }
  }

  // The next step: a fault now and then, each right before the event it
  // comes ahead of.
  Act Generate() {
    if (!script_.empty()) {
      const Act step = script_.front();
      script_.pop_front();
      return step;
    }
    if (ahead_) {
      const Act step = *ahead_;
      ahead_.reset();
      return step;
    }
    if (!queued_) {
      queued_ = true;
      decided_ = false;
      next_ = RandomEvent();
      Prelude(next_);
      if (!script_.empty()) return Generate();
    }
    if (!decided_) {
      decided_ = true;
      if (followsPartial_ && random_.Chance(40)) {
        Act fault;
        fault.kind = Kind::kGameSave;
        fault.a = 1;
        fault.b = static_cast<int>(GameSaveKind::kOnlyFields);
        fault.seed = random_.Word();
        return fault;
      }
      if (next_.kind == Kind::kFolderChanged && random_.Chance(60)) return FolderFault();
      if (random_.Chance(35)) {
        const Act fault = RandomFault(next_);
        // The window mostly hears of it at once, before the event it came
        // ahead of.
        if (ChangesTheFolder(fault.kind) && random_.Chance(35)) {
          ahead_ = Act();
          ahead_->kind = Kind::kFolderChanged;
        }
        return fault;
      }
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

  static const Node* FileNodeIn(const Tree& tree, const std::string& name) {
    const auto it = tree.find(name);
    return it == tree.end() || it->second.folder ? nullptr : &it->second;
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
    // The panels may now be behind it, until the window hears of it.
    if (name == target_) unheard_ = true;
  }

  void ReleaseAll() {
    for (auto& entry : tree_) {
      if (entry.second.lock == Lock::kInUse &&
          folder_->SetLock(entry.first, Lock::kInUse, Lock::kNone)) {
        entry.second.lock = Lock::kNone;
      }
    }
  }

  void ApplyFault(const Act& act) {
    switch (act.kind) {
      case Kind::kRelease:
        return ReleaseAll();
      case Kind::kFailRead:
        return folder_->fault().FailRead(act.a);
      case Kind::kFailWrite:
        return folder_->fault().FailWrite(act.a, static_cast<std::size_t>(act.b));
      case Kind::kUnplug:
        unplugged_ = true;
        return folder_->fault().FailOpens(OpenStatus::kFailed);
      case Kind::kReplug:
        unplugged_ = false;
        return folder_->fault().FailOpens(OpenStatus::kOk);
      case Kind::kInEvent:
        armed_ = act;
        return;
      default:
        break;
    }
    Random random(act.seed);
    if (act.kind == Kind::kNewFile && act.b == 1) {
      // The lowest numbers free, which come first in the listing: what was
      // listed from about the 128th row on falls out of the list. Most are
      // short, which every step's look at the folder copies fast.
      int matching = static_cast<int>(std::count_if(
          tree_.begin(), tree_.end(), [](const auto& entry) { return Matches(entry.first); }));
      for (int number = 0; number < 1000 && matching <= ref::kMaxEntries + 2; ++number) {
        if (numbers_.count(number)) continue;
        const std::string name = PartyName(random, number);
        const std::size_t size = random.Chance(25) ? kLayoutSize : random.Below(64);
        Put(name, AnyKindOfParty(random, size));
        ++matching;
      }
      return;
    }
    if (act.kind == Kind::kNewFile) {
      if (numbers_.size() >= 1000) return;
      int number = static_cast<int>(act.seed % 1000);
      while (numbers_.count(number)) number = (number + 1) % 1000;
      const std::string name = PartyName(random, number);
      return Put(name, AnyKindOfParty(random, RandomPartySize(random)));
    }

    const std::string name = Choose(act.a);
    Node* node = FileNode(name);
    if (node == nullptr) return;
    if (act.kind == Kind::kHold || act.kind == Kind::kLock) {
      if (node->lock != Lock::kNone) return;
      // One program holds one file at a time.
      if (act.kind == Kind::kHold) ReleaseAll();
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
    switch (act.kind) {
      case Kind::kDelete:
        Changed(name);
        folder_->Remove(name);
        tree_.erase(name);
        return;
      case Kind::kToFolder:
        Changed(name);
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
        Changed(name);
        return Put(name, bytes);
      }
      case Kind::kGameSave:
        Changed(name);
        return Put(name, GameSave(name, node->bytes, static_cast<GameSaveKind>(act.b), random));
      case Kind::kPermute: {
        const Bytes moved = Permuted(node->bytes, false, random);
        if (moved == node->bytes) return;
        Changed(name);
        return Put(name, moved);
      }
      default:
        return;
    }
  }

  // The bytes the game saves: another save's, or a new party; with
  // kSameFields, of the file's length and with the file's bytes at the
  // fields its last write wrote, so that only the rest differs; with
  // kOnlyFields, the file with other values in some of those fields.
  Bytes GameSave(const std::string& name, const Bytes& now, GameSaveKind kind,
                 Random& random) const {
    const int members = now.size() >= kLayoutSize ? ref::ReadParty(now).members : 0;
    if (kind >= GameSaveKind::kOtherCharacter && members > 0) {
      // The member shown, while this is its save; else any.
      const int slot =
          name == target_ && member_ >= 0 && member_ < members ? member_ : random.Below(members);
      Bytes bytes = now;
      const std::int64_t o = SlotAt(slot);
      if (kind == GameSaveKind::kOtherCharacter) {
        std::uint8_t character = now[o + kAtCharacter];
        while (character == now[o + kAtCharacter] || character == 255) {
          character =
              static_cast<std::uint8_t>(random.Chance(85) ? random.Below(32) : random.Byte());
        }
        bytes[o + kAtCharacter] = character;
        if (ref::CharacterRow(character) >= 0) {
          const Bytes field = ref::NameField(character);
          std::copy(field.begin(), field.end(), bytes.begin() + o + kAtName);
        }
      } else {
        bytes[static_cast<std::size_t>(kind == GameSaveKind::kNoRoster ? SlotAt(0) : o)] = 255;
      }
      if (bytes == now) bytes[0] ^= 1;
      return bytes;
    }
    if (kind >= GameSaveKind::kOtherCharacter) kind = GameSaveKind::kNew;
    const WriteEntry* last = NewestWrite(name);
    if (kind == GameSaveKind::kOnlyFields && last != nullptr && !last->fields.empty()) {
      Bytes bytes = now;
      const int n = static_cast<int>(last->fields.size());
      for (int changes = random.Between(1, 2); changes > 0; --changes) {
        const auto& field = last->fields[static_cast<std::size_t>(random.Below(n))];
        for (std::int64_t at = field.first; at < field.second; ++at) {
          if (at < static_cast<std::int64_t>(bytes.size())) bytes[at] = random.Byte();
        }
      }
      const std::int64_t at = last->fields[0].first;
      if (bytes == now && at < static_cast<std::int64_t>(bytes.size())) bytes[at] ^= 0x5A;
      return bytes;
    }
    const bool same = kind != GameSaveKind::kNew;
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
            : AnyKindOfParty(random, RandomPartySize(random));
    if (same) {
      while (bytes.size() < now.size()) bytes.push_back(random.Byte());
      bytes.resize(now.size());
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

  // The file a change inside event act works on: the save a load reads, the
  // save a write writes, the file the undo takes back.
  std::string EventFile(const Act& act) const {
    switch (act.kind) {
      case Kind::kChooseSave: {
        const SaveCatalogue& catalogue = session_->catalogue();
        return act.a >= 0 && act.a < catalogue.count ? catalogue.fileNames[act.a] : "";
      }
      case Kind::kUndo:
        return log_.empty() ? "" : log_.back().file;
      default:
        return target_;
    }
  }

  // Arms the change that came ahead of act, where it is one the test can
  // tell the outcome of: in the middle of a load, one that leaves every
  // field as it was, holds the file or takes it away; in the middle of a
  // write or an undo (where the reads after it may have begun), one that
  // holds it or takes it away.
  void ArmInEvent(const Act& act) {
    inEvent_ = InEvent();
    if (!armed_) return;
    const Act fault = *armed_;
    armed_.reset();
    InEvent& e = inEvent_;
    e.act = fault;
    e.moment = static_cast<Moment>(fault.a);
    e.change = static_cast<Change>(fault.b);
    e.file = EventFile(act);
    if (e.file.empty()) return;
    const bool keepsTheFile = e.change == Change::kHold || e.change == Change::kDelete;
    if (e.moment == Moment::kBeforeOpen && OpenOf(fault) > 1) {
      // A folder change tells any of them from the order of its opens.
      const bool fits = act.kind == Kind::kChooseSave ? keepsTheFile || e.change == Change::kOutside
                        : act.kind == Kind::kFolderChanged ? true
                                                           : keepsTheFile;
      if (!fits) return;
    }
    const auto run = [this] { RunInEvent(); };
    switch (e.moment) {
      case Moment::kBeforeOpen:
        folder_->fault().BeforeOpen(OpenOf(fault), run);
        break;
      case Moment::kInQuestion:
        prompter_.inQuestion = [this] {
          inEvent_.inQuestion = true;
          RunInEvent();
        };
        break;
      case Moment::kAfterWrite:
        folder_->fault().AfterWritingOpen(run);
        break;
    }
  }

  void RunInEvent() {
    InEvent& e = inEvent_;
    e.logAt = static_cast<int>(folder_->fault().log().size());
    Node* node = FileNode(e.file);
    if (node == nullptr || node->lock != Lock::kNone) return;
    const std::optional<Bytes> now = folder_->FileBytes(e.file);
    if (!now) return;
    // What the file holds now, a write of this event included.
    e.snapshot = *now;
    node->bytes = *now;
    listingBefore_ = Listing(tree_);
    Random random(e.act.seed);
    switch (e.change) {
      case Change::kHold:
        ReleaseAll();
        if (!folder_->SetLock(e.file, Lock::kNone, Lock::kInUse)) return;
        FileNode(e.file)->lock = Lock::kInUse;
        break;
      case Change::kGameSave:
        Put(e.file,
            GameSave(e.file, *now, static_cast<GameSaveKind>(RandomGameSave(random)), random));
        break;
      case Change::kPermute:
      case Change::kOutside: {
        const Bytes moved = Permuted(*now, e.change == Change::kOutside, random);
        if (moved == *now) return;
        Put(e.file, moved);
        break;
      }
      case Change::kDelete:
        folder_->Remove(e.file);
        tree_.erase(e.file);
        break;
    }
    if (e.change != Change::kHold) Changed(e.file);
    e.ran = true;
  }

  // Where the change came in the event: before the question (or with none
  // asked), and before the open that wrote (or with none).
  bool ChangeBeforeQuestion() const {
    const InEvent& e = inEvent_;
    if (!e.ran || e.inQuestion) return false;
    return prompter_.askedAt.empty() || e.logAt < prompter_.askedAt[0];
  }
  bool ChangeBeforeWrite() {
    const InEvent& e = inEvent_;
    const int wrote = folder_->fault().lastWritingOpen();
    return e.ran && (wrote < 0 || e.logAt <= wrote);
  }

  // --- what the panels must show ---------------------------------------------------

  int SeenValue(int field) const {
    const ref::PartyFields party = ref::ReadParty(basicSeen_);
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

  // Whether the panel of a field has a target, which its numbers show.
  bool HasTarget(int field) const { return IsMemberField(field) ? member_ >= 0 : !target_.empty(); }

  std::string ExpectedText(int field) const {
    if (texts_[field]) return *texts_[field];
    return HasTarget(field) ? std::to_string(SeenValue(field)) : "";
  }

  int ExpectedPick(int field) const { return picks_[field] ? *picks_[field] : ReadPick(field); }

  // The row a combo showed when its panel was read.
  int ReadPick(int field) const {
    if (field == static_cast<int>(PickField::kStage)) return target_.empty() ? -1 : stageSeen_;
    if (member_ < 0) return -1;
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

  // The save's part of the panels read from bytes: the basic numbers, the
  // stage, the rows and what the next write is checked against.
  void SeeSave(const std::string& name, const Bytes& bytes) {
    target_ = name;
    saveSeen_ = bytes;
    basicSeen_ = bytes;
    stageSeen_ = ref::StageRow(bytes[kAtStage]);
    stale_ = false;
    keptChanges_ = false;
    for (auto& names : rowNames_) names.clear();
  }

  // A load: every panel of the save shows the file as the load read it.
  void LoadSave(const std::string& name, const Bytes& read) {
    SeeSave(name, read);
    moved_ = false;
    for (auto& text : texts_) text.reset();
    for (auto& pick : picks_) pick.reset();
    LoadMember(session_->currentMember(), read);
    unheard_ = false;
  }

  void LoadMember(int member, const Bytes& read) {
    member_ = member;
    memberSeen_ = read;
    moved_ = false;
    if (member >= 0) rowNames_[member].insert(ref::CharacterName(memberSeen_[SlotAt(member)]));
    ClearMember();
  }

  // What the member panel shows without a target: nothing until typed.
  void ClearMember() {
    for (int f = static_cast<int>(NumberField::kMemberLevel); f < kNumberFieldCount; ++f) {
      texts_[f].reset();
    }
    for (int f = 0; f < static_cast<int>(PickField::kStage); ++f) picks_[f].reset();
  }

  void DropMember() {
    member_ = -1;
    moved_ = false;
    ClearMember();
  }

  // The save's end: whatever was typed for it goes with it.
  void DropSave() {
    target_.clear();
    stale_ = false;
    keptChanges_ = false;
    for (auto& text : texts_) text.reset();
    for (auto& pick : picks_) pick.reset();
    DropMember();
    loses_ = kAllFields;
  }

  // Every panel read from bytes, the member of slot while the roster has it.
  void ShowFile(const std::string& name, const Bytes& bytes, int slot) {
    SeeSave(name, bytes);
    moved_ = false;
    for (auto& text : texts_) text.reset();
    for (auto& pick : picks_) pick.reset();
    LoadMember(slot >= 0 && slot < ref::ReadParty(bytes).members ? slot : -1, bytes);
    unheard_ = false;
  }

  // The panels take the file's bytes: each field of a panel named, and each
  // field without typing, shows the file; a typed field of another panel
  // keeps its typing, now against the file. The member panel's typing is
  // kept against the file only while the slot holds the character it was
  // typed for: else it stays over the member as it was shown, refused until
  // a member is chosen.
  void TakeFile(const std::string& name, const Bytes& bytes, bool basic, bool member) {
    bool keep[kNumberFieldCount] = {};
    bool keepPick[kPickFieldCount] = {};
    bool memberTyped = false;
    for (int f = 0; f < kNumberFieldCount; ++f) {
      keep[f] = !(IsMemberField(f) ? member : basic) && HasTarget(f) && NumberChanged(f);
      memberTyped = memberTyped || (IsMemberField(f) && keep[f]);
    }
    const int stage = static_cast<int>(PickField::kStage);
    for (int f = 0; f < kPickFieldCount; ++f) {
      const bool targeted = f == stage ? !target_.empty() : member_ >= 0;
      keepPick[f] = !member && targeted && PickChanged(f);
      memberTyped = memberTyped || (f != stage && keepPick[f]);
    }
    for (int f = 0; f < kNumberFieldCount; ++f) {
      if (!keep[f]) texts_[f].reset();
    }
    for (int f = 0; f < kPickFieldCount; ++f) {
      if (!keepPick[f]) picks_[f].reset();
    }
    const int members = ref::ReadParty(bytes).members;
    if (memberTyped) {
      const bool same =
          member_ < members && bytes[static_cast<std::size_t>(SlotAt(member_))] ==
                                   memberSeen_[static_cast<std::size_t>(SlotAt(member_))];
      if (!same && !moved_) {
        moved_ = true;
        movedName_ = ref::CharacterName(memberSeen_[static_cast<std::size_t>(SlotAt(member_))]);
        Reach(member_ < members ? "typing over a slot the game gave another character"
                                : "typing over a slot the game's roster no longer reaches");
      }
    } else {
      moved_ = false;
    }
    SeeSave(name, bytes);
    unheard_ = false;
    // Typing over a member the slot no longer holds stays as it was shown.
    if (moved_) return;
    if (member_ >= 0 && member_ < members) {
      memberSeen_ = bytes;
      rowNames_[member_].insert(
          ref::CharacterName(bytes[static_cast<std::size_t>(SlotAt(member_))]));
    } else {
      DropMember();
    }
  }

  // A field the player changed: its text holds no number or another one
  // than the file's when it was read, or its combo another row. Only a
  // panel with a target has any.
  bool NumberChanged(int field) const {
    if (!texts_[field]) return false;
    std::int32_t typed = 0;
    return !ref::Decimal(texts_[field]->c_str(), typed) || typed != SeenValue(field);
  }
  bool PickChanged(int field) const { return picks_[field] && *picks_[field] != ReadPick(field); }
  bool BasicChanged() const {
    if (target_.empty()) return false;
    return NumberChanged(0) || NumberChanged(1) || NumberChanged(2);
  }
  bool StageChanged() const {
    return !target_.empty() && PickChanged(static_cast<int>(PickField::kStage));
  }
  bool MemberChanged() const {
    if (member_ < 0) return false;
    for (int f = static_cast<int>(NumberField::kMemberLevel); f < kNumberFieldCount; ++f) {
      if (NumberChanged(f)) return true;
    }
    for (int f = 0; f < static_cast<int>(PickField::kStage); ++f) {
      if (PickChanged(f)) return true;
    }
    return false;
  }
  // What a member write writes: the member and the stage.
  bool MemberPanelChanged() const { return MemberChanged() || StageChanged(); }
  bool AnyChanged() const { return BasicChanged() || MemberPanelChanged(); }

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
    // The first member's character is the party's leader.
    if (member_ >= 0 && session_->characterEnabled() != (member_ != 0)) {
      problems_ << "  the character combo is " << (session_->characterEnabled() ? "on" : "off")
                << " for member " << member_ << '\n';
    }
    for (int f = 0; f < kNumberFieldCount; ++f) CheckText(f);
    for (int f = 0; f < kPickFieldCount; ++f) {
      const int shown = session_->Picked(static_cast<PickField>(f));
      if (shown != ExpectedPick(f)) {
        problems_ << "  " << kPickNames[f] << " row " << shown << ", expected " << ExpectedPick(f)
                  << '\n';
      }
    }
    if (target_.empty()) {
      if (session_->rosterRows() != 0) {
        problems_ << "  " << session_->rosterRows() << " member rows without a save\n";
      }
      return;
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
    // Typing for a member the game moved may stay past the rows.
    if (member_ >= party.members && !moved_) {
      problems_ << "  member " << member_ << " current, with " << party.members << " rows\n";
    }
  }

  void CheckText(int field) {
    const std::string shown = session_->Text(static_cast<NumberField>(field));
    if (shown != ExpectedText(field)) {
      problems_ << "  " << kFieldNames[field] << " shows " << Quote(shown) << ", expected "
                << Quote(ExpectedText(field)) << '\n';
    }
  }

  // A panel without typing shows its file as it is now, unless the session
  // has not heard of its change yet, or it is behind the file and holds
  // back: then with nothing typed it wants a read, with typing elsewhere it
  // waits for the typing to go.
  void CheckFollowsTheFile() {
    if (target_.empty() || unheard_) return;
    const bool basicTyped = BasicChanged();
    const bool memberTyped = MemberPanelChanged();
    if (basicTyped && memberTyped) return;
    // A member the game moved is behind its file too, once its typing went.
    if (!basicTyped && !memberTyped ? session_->readWanted() : stale_ || moved_) return;
    const Node* node = FileNode(target_);
    if (node == nullptr || node->bytes.size() < kLayoutSize) return;  // the target's own check
    const ref::PartyFields party = ref::ReadParty(node->bytes);
    // A text shows its number, however it is spelt.
    const auto differs = [this](int field, int value) {
      std::int32_t shown = 0;
      return !ref::Decimal(session_->Text(static_cast<NumberField>(field)), shown) ||
             shown != value;
    };
    std::vector<std::string> behind;
    if (!basicTyped) {
      const int basic[3] = {party.search, party.money, party.partyLevel};
      for (int f = 0; f < 3; ++f) {
        if (differs(f, basic[f])) behind.push_back(kFieldNames[f]);
      }
    }
    const int m = session_->currentMember();
    if (!memberTyped) {
      if (session_->Picked(PickField::kStage) != ref::StageRow(node->bytes[kAtStage])) {
        behind.push_back("stage");
      }
      if (m >= party.members) behind.push_back("member " + std::to_string(m));
      if (m >= 0 && m < party.members) {
        const ref::MemberFields fields = ref::ReadMemberFields(node->bytes, m);
        const int numbers[3] = {fields.level, fields.movement, fields.jump};
        for (int f = 0; f < 3; ++f) {
          if (differs(3 + f, numbers[f])) behind.push_back(kFieldNames[3 + f]);
        }
        const ref::MemberRows rows = ref::ShownRows(fields);
        for (int f = 0; f < static_cast<int>(PickField::kStage); ++f) {
          if (session_->Picked(static_cast<PickField>(f)) != rows.rows[f]) {
            behind.push_back(kPickNames[f]);
          }
        }
      }
    }
    if (!behind.empty()) {
      problems_ << "  without typing, shows other than " << Quote(target_) << " holds:";
      for (const std::string& field : behind) problems_ << ' ' << field;
      problems_ << (basicTyped || memberTyped ? ", while it is not behind the file\n"
                                              : ", while no read is wanted\n");
    }
  }

  // --- the rules -------------------------------------------------------------------

  // Why an open of name in a mode fails in tree, or nothing.
  std::optional<MessageId> Refusal(const Tree& tree, const std::string& name, const FailureIds& ids,
                                   bool writes) const {
    if (unplugged_) return ids.plain;
    const auto it = tree.find(name);
    if (it == tree.end() || it->second.folder) return ids.plain;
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
  Ids LoadFailure(const Tree& tree, const std::string& name) const {
    const std::optional<MessageId> refused = Refusal(tree, name, kReadFailure, true);
    const auto it = tree.find(name);
    const bool isShort = it != tree.end() && it->second.bytes.size() < kLayoutSize;
    if (refused == MessageId::kCannotReadReadOnly && isShort) return {*refused, kReadFailure.plain};
    if (refused) return {*refused};
    if (isShort) return {kReadFailure.plain};
    return {};
  }

  // Why a write of panels read from seen cannot go ahead on tree.
  std::optional<MessageId> WriteCause(const Tree& tree, const std::string& name,
                                      const Bytes& seen) const {
    if (const auto refused = Refusal(tree, name, kWriteFailure, true)) return refused;
    if (FileNodeIn(tree, name)->bytes != seen) return MessageId::kChangedSinceShown;
    return std::nullopt;
  }

  // The messages of an operation its checks refuse: the cause at the start,
  // or the one a change inside the event brought (either, when the change
  // came after an open that may have been the check); and the plain one
  // when a read failed on request, where the cause is one a read finds.
  // The cause at the start, unless a change came before the event's first
  // open, where no check can have seen the file as it was.
  std::optional<MessageId> SeenAtCheck(const std::optional<MessageId>& start, bool changed) const {
    return changed && inEvent_.logAt == 0 ? std::nullopt : start;
  }

  static Ids Causes(const std::optional<MessageId>& start, const std::optional<MessageId>& post,
                    bool changed, bool readFailed, const FailureIds& ids) {
    Ids causes;
    if (start) causes.push_back(*start);
    if (changed && post && post != start) causes.push_back(*post);
    const bool found =
        start == MessageId::kChangedSinceShown || start == MessageId::kChangedSinceWritten;
    if (readFailed && (found || changed)) causes.push_back(ids.plain);
    return causes;
  }

  // The file as the write, or an undo of it that stopped part-way, left it.
  static bool AsLeft(const Bytes& now, const WriteEntry& write) {
    if (write.left) return now == *write.left;
    return write.partial ? Between(now, write.before, write.after) : now == write.after;
  }

  // The file differs from what the write left only inside its fields.
  static bool OnlyFieldsDiffer(const Bytes& now, const WriteEntry& write) {
    if (now.size() != write.after.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
      const std::int64_t at = static_cast<std::int64_t>(i);
      const bool inField =
          std::any_of(write.fields.begin(), write.fields.end(),
                      [at](const auto& field) { return at >= field.first && at < field.second; });
      if (!inField && now[i] != write.after[i]) return false;
    }
    return true;
  }

  // Why the undo of write cannot go ahead on tree.
  std::optional<MessageId> UndoCause(const Tree& tree, const WriteEntry& write) const {
    if (unplugged_) return kUndoFailure.plain;
    const Node* node = FileNodeIn(tree, write.file);
    if (node == nullptr) return MessageId::kUndoFileMissing;
    if (const auto refused = Refusal(tree, write.file, kUndoFailure, true)) return refused;
    if (!AsLeft(node->bytes, write)) return MessageId::kChangedSinceWritten;
    return std::nullopt;
  }

  // An undo that cannot go ahead forgets the newest write only when its
  // file is gone, and every write of a file that changed since.
  void Forget(MessageId cause) {
    if (log_.empty()) return;
    const std::string name = log_.back().file;
    if (cause == MessageId::kUndoFileMissing) {
      log_.pop_back();
    } else if (cause == MessageId::kChangedSinceWritten) {
      log_.erase(std::remove_if(log_.begin(), log_.end(),
                                [&](const WriteEntry& entry) { return entry.file == name; }),
                 log_.end());
    } else {
      return;
    }
    if (!NewestWrite(pending_)) pending_.clear();
  }

  // The message of the event: count of them; when ids is not empty, the one
  // message is one of them and names file.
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
      problems_ << "  message " << MessageName(tells[0].id) << ", expected " << MessageName(ids[0]);
      for (std::size_t i = 1; i < ids.size(); ++i) problems_ << " or " << MessageName(ids[i]);
      problems_ << '\n';
    }
    if (!file.empty() && file != tells[0].file) {
      problems_ << "  message names " << Quote(tells[0].file) << ", expected " << Quote(file)
                << '\n';
    }
  }
  // One message of ids, or none when ids is empty.
  void ExpectTold(const Ids& ids, const std::string& file) {
    ExpectTells(ids.empty() ? 0 : 1, ids, file);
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
    // A text without a number keeps what the panel showed.
    const ref::PartyFields party = ref::ReadParty(basicSeen_);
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

  // The bytes of a member write of slot, with the stage shown, over seen: a
  // combo without a row leaves its field, the name field goes only with
  // another character.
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
      if (character != held.character) put(o + kAtName, ref::NameField(character));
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
      const std::optional<ref::SkillField> skill = ref::SkillBytes(ExpectedPick(3 + k));
      if (skill) put(SkillAt(slot, k), Bytes(skill->begin(), skill->end()));
    }
    const int stage = ExpectedPick(static_cast<int>(PickField::kStage));
    if (stage >= 0 && stage < 26) put(kAtStage, {static_cast<std::uint8_t>(stage)});
    return bytes;
  }

  // The panel a whole write wrote, while its file was held at the read
  // after it: what went in.
  void ShowWritten(const Bytes& written, bool member) {
    if (!member) {
      basicSeen_ = written;
      for (int f = 0; f < 3; ++f) texts_[f].reset();
      return;
    }
    if (member_ < 0) return;
    memberSeen_ = written;
    ClearMember();
    rowNames_[member_].insert(
        ref::CharacterName(written[static_cast<std::size_t>(SlotAt(member_))]));
    const int stage = static_cast<int>(PickField::kStage);
    const int row = ExpectedPick(stage);
    if (row >= 0 && row < 26) {
      stageSeen_ = row;
      picks_[stage].reset();
    }
  }

  // After a write or an undo the save followed by name is read back: the
  // panels named show the file, the others keep their typing over it.
  // Held at that moment, every panel stays, the one a whole write wrote
  // showing what went in (written), and a read is wanted.
  void FollowAfter(const std::string& name, bool basic, bool member, const Bytes* written,
                   bool shared = false) {
    const int save = session_->currentSave();
    const bool sure = !folder_->fired();
    const Ids fails = FollowFailure(name, shared);
    // Cut short as the game writes it, it counts as held.
    const bool refused = fails == Ids{kReadFailure.inUse} || fails == Ids{kReadFailure.readOnly} ||
                         fails == Ids{kReadFailure.denied};
    if (refused || (CutShort(name) && fails == Ids{kReadFailure.plain})) {
      if (save < 0) {
        problems_ << "  the targets ended, while " << Quote(name)
                  << " was only held at the read after it\n";
        return DropSave();
      }
      stale_ = true;
      if (written != nullptr) ShowWritten(*written, member);
      Reach("a read after it that found the file held");
      return;
    }
    if (save < 0) {
      if (fails.empty() && sure) problems_ << "  the read after it failed\n";
      return DropSave();
    }
    if (CurrentName() != name) {
      problems_ << "  the save followed is " << Quote(CurrentName()) << ", expected " << Quote(name)
                << '\n';
      target_ = CurrentName();
      return;
    }
    if (!fails.empty()) {
      problems_ << "  " << Quote(name) << " cannot be read, yet it is current\n";
      return;
    }
    TakeFile(name, tree_[name].bytes, basic, member);
  }

  // The messages the read after an operation may show for the save
  // followed: after its listing one past the list's cap cannot be found.
  // The player's own file is read as a load reads it; another, shared.
  // Listed and there, but shorter than a party file.
  bool CutShort(const std::string& name) const {
    if (unplugged_) return false;  // no open gets as far as its length
    const std::vector<std::string> listing = Listing(tree_);
    if (std::find(listing.begin(), listing.end(), name) == listing.end()) return false;
    const Node* node = FileNodeIn(tree_, name);
    return node != nullptr && node->bytes.size() < kLayoutSize;
  }

  Ids FollowFailure(const std::string& name, bool shared) const {
    if (relisted_) {
      const std::vector<std::string> listing = Listing(tree_);
      if (std::find(listing.begin(), listing.end(), name) == listing.end()) {
        return {kReadFailure.plain};
      }
    }
    if (!shared) return LoadFailure(tree_, name);
    if (const auto refused = Refusal(tree_, name, kReadFailure, false)) return {*refused};
    if (FileNodeIn(tree_, name)->bytes.size() < kLayoutSize) return {kReadFailure.plain};
    return {};
  }

  // What the reads after an operation on name may tell: a failure of the
  // file as it is now (a file held tells nothing), or of a read that failed
  // on request after the open that wrote.
  Ids ReloadIds(const std::string& name, bool shared = false) {
    if (name.empty()) return {};
    Ids ids = FollowFailure(name, shared);
    for (const MessageId quiet : {kReadFailure.inUse, kReadFailure.readOnly, kReadFailure.denied}) {
      ids.erase(std::remove(ids.begin(), ids.end(), quiet), ids.end());
    }
    if (CutShort(name) && ids == Ids{kReadFailure.plain}) ids.clear();
    const int at = folder_->faultAt();
    if (at >= 0 && at > folder_->fault().lastWritingOpen()) ids.push_back(kReadFailure.plain);
    return ids;
  }

  // The one message among ids: the one told, when it is one of them.
  MessageId Came(const Ids& ids) const {
    const std::vector<Message>& tells = prompter_.tells;
    if (tells.size() == 1 && std::find(ids.begin(), ids.end(), tells[0].id) != ids.end()) {
      return tells[0].id;
    }
    return ids[0];
  }

  static bool RefusedByTheFile(MessageId id) {
    return id == kWriteFailure.inUse || id == kWriteFailure.readOnly || id == kWriteFailure.denied;
  }

  void Record(WriteEntry entry) {
    log_.push_back(std::move(entry));
    if (log_.size() > kDepth) log_.erase(log_.begin());
    // A newer write lies on top of any half-done undo.
    pending_.clear();
  }

  // The file's bytes after the operation, checked against the state the
  // test knows for it (tree_, which a change inside the event updated);
  // returns them.
  std::optional<Bytes> Now(const std::string& name) {
    const Tree now = folder_->Contents();
    const auto found = now.find(name);
    if (found == now.end() || found->second.folder) return std::nullopt;
    return found->second.bytes;
  }

  void Write(bool member, bool answer) {
    const std::string name = target_;
    const int slot = member_;
    const Bytes seen = saveSeen_;
    const Node* atStart = FileNodeIn(start_, name);
    const Bytes before = atStart != nullptr ? atStart->bytes : Bytes();
    WriteEntry entry;
    entry.member = member;
    entry.slot = slot;
    const Bytes whole = member ? MemberWrite(seen, slot, entry) : BasicWrite(seen, entry);
    const InEvent& change = inEvent_;
    const int fault = folder_->faultAt();
    const int wrote = folder_->fault().lastWritingOpen();
    const bool asked = !prompter_.asks.empty();
    const int askedAt = asked ? prompter_.askedAt[0] : 1 << 30;
    const bool typed = AnyChanged();
    // Typing in the panel this write does not write, which it must keep.
    const bool otherTyped = member ? BasicChanged() : MemberPanelChanged();

    // What happened, as the rules have it: told holds the message (or any of
    // several where the order of the opens decides), goes whether the write
    // began, reads whether the save is read back after it.
    Ids told;
    bool goes = false;
    bool reads = true;
    const std::optional<MessageId> startCause = WriteCause(start_, name, seen);
    const std::optional<MessageId> postCause = WriteCause(tree_, name, seen);
    const bool changeBeforeQuestion = ChangeBeforeQuestion();
    const bool changeBeforeWrite = ChangeBeforeWrite();
    if (member) {
      const int character = ExpectedPick(static_cast<int>(PickField::kCharacter));
      const bool refused =
          character >= 0 && character < 32 && !ref::CharacterAllowed(character, slot);
      // The checks come before the question: one that fails asks nothing.
      if (moved_) {
        // Typed for a member the game has taken out of the slot since.
        ExpectNoAccess();
        ExpectNoAsk();
        told = {MessageId::kMemberChangedSinceShown};
        reads = false;
        const std::vector<Message>& tells = prompter_.tells;
        if (tells.size() == 1 && tells[0].id == told[0] &&
            (tells[0].numbers[0] != slot + 1 || tells[0].name != movedName_)) {
          problems_ << "  the refusal names member " << tells[0].numbers[0] << ' '
                    << Quote(tells[0].name) << ", expected " << slot + 1 << ' ' << Quote(movedName_)
                    << '\n';
        }
      } else if (refused) {
        ExpectNoAccess();
        ExpectNoAsk();
        told = {MessageId::kRefusedCharacter};
        reads = false;
        if (typed) Reach("a refused character that kept the typing");
      } else if (startCause || changeBeforeQuestion) {
        ExpectNoAsk();
        told = Causes(SeenAtCheck(startCause, changeBeforeQuestion), postCause,
                      changeBeforeQuestion, fault >= 0, kWriteFailure);
        if (changeBeforeQuestion) Reach("a member write that a change before its check refused");
      } else if (fault >= 0 && fault < askedAt) {
        ExpectNoAsk();
        told = {kWriteFailure.plain};
      } else {
        if (prompter_.asks.size() != 1 || prompter_.asks[0].id != MessageId::kWriteQuestion) {
          problems_ << "  " << prompter_.asks.size() << " questions, expected the write question\n";
        }
        goes = answer;
        if (!answer) {
          // A No to writing, not to the typing: nothing is read again.
          reads = false;
          if (folder_->opens() > askedAt) {
            problems_ << "  " << folder_->opens() - askedAt << " opens after a No\n";
          }
          if (typed) Reach("a member write answered No that kept the typing");
        }
      }
    } else {
      ExpectNoAsk();
      if (startCause || changeBeforeWrite) {
        told = Causes(SeenAtCheck(startCause, changeBeforeWrite), postCause, changeBeforeWrite,
                      fault >= 0, kWriteFailure);
      } else {
        goes = true;
      }
    }

    const std::optional<Bytes> after = Now(name);
    bool recorded = false;
    if (goes && member && changeBeforeWrite) {
      // Between the question and the write.
      told = postCause ? Ids{*postCause} : Ids();
      goes = false;
      Reach(change.inQuestion ? "a change while the write question is up"
                              : "a change between the check and the write");
    }
    // A file that refuses the write is not read again: everything stays.
    if (!goes && !told.empty() && RefusedByTheFile(Came(told))) {
      reads = false;
      if (typed) Reach("a write the file refused that kept the typing");
    }
    bool overwriteBasic = false;
    bool overwriteMember = false;
    bool wentIn = false;
    if (goes) {
      // The file as the write left it, before any change after it.
      const std::optional<Bytes> left = change.ran ? std::optional<Bytes>(change.snapshot) : after;
      const bool stopped = fault >= 0 && (wrote < 0 || fault <= wrote);
      if (!left) {
        problems_ << "  " << Quote(name) << " is gone after a write\n";
      } else if (stopped) {
        if (!Between(*left, before, whole)) {
          problems_ << "  " << Quote(name)
                    << " after a failed write holds bytes it neither had nor was to get\n";
        }
        const bool moved = *left != before;
        told = {moved ? MessageId::kWrittenInPart : kWriteFailure.plain};
        recorded = moved;
        entry.partial = true;
        entry.writtenInPart = true;
        entry.left = *left;
        lastPartial_ = moved;
        // Written in part: both panels show the file.
        overwriteBasic = overwriteMember = moved;
        if (moved) {
          Reach("a write that failed part-way");
          loses_ = kAllFields;
        }
      } else {
        if (*left != whole) {
          problems_ << "  " << Quote(name) << " after the write: " << FirstDifference(*left, whole)
                    << '\n';
        }
        told = ReloadIds(name);
        recorded = true;
        wentIn = true;
        overwriteBasic = !member;
        overwriteMember = member;
        loses_ |= member ? kMemberFields | kStageField : kBasicFields;
        Reach(member ? "a member write" : "a basic write");
        if (otherTyped) Reach("a write that kept the other panel's typing");
        if (change.ran) Reach("a change right after the write");
      }
    }
    // Nothing but the write (and the change inside the event) changed the file.
    if (!(goes && !change.ran)) {
      const Node* known = FileNode(name);
      if (known == nullptr ? after.has_value() : (!after || *after != known->bytes)) {
        problems_ << "  " << Quote(name) << " written: "
                  << FirstDifference(after ? *after : Bytes(),
                                     known != nullptr ? known->bytes : Bytes())
                  << '\n';
      }
    }
    if (after && FileNode(name) != nullptr) tree_[name].bytes = *after;
    if (recorded) {
      entry.file = name;
      entry.before = before;
      entry.after = whole;
      Record(std::move(entry));
    }
    // Refused as changed, then unreadable at the read after it: the targets
    // end, and the read's word replaces the one that the typing was kept.
    if (reads && std::find(told.begin(), told.end(), MessageId::kChangedSinceShown) != told.end() &&
        !CutShort(name)) {
      Ids follow = FollowFailure(name, false);
      if (folder_->faultAt() >= 0) follow.push_back(kReadFailure.plain);
      if (!follow.empty() && follow != Ids{kReadFailure.inUse}) {
        told.insert(told.end(), follow.begin(), follow.end());
      }
    }
    if (told == Ids{MessageId::kRefusedCharacter}) {
      // It names the character picked.
      ExpectTold(told, "");
      const int character = ExpectedPick(static_cast<int>(PickField::kCharacter));
      if (prompter_.tells.size() == 1 &&
          prompter_.tells[0].name != ref::CharacterName(static_cast<std::uint8_t>(character))) {
        problems_ << "  the refusal names " << Quote(prompter_.tells[0].name) << '\n';
      }
    } else {
      ExpectTold(told, name);
    }
    if (keptChanges_ && told == Ids{MessageId::kChangedSinceShown}) {
      Reach("a write refused after a folder change kept changed fields");
    }
    if (!told.empty() && Came(told) == MessageId::kChangedSinceShown && typed) {
      Reach("a write refused as changed that kept the typing");
    }
    if (reads) FollowAfter(name, overwriteBasic, overwriteMember, wentIn ? &whole : nullptr);
    if (moved_) Reach("typing kept for a member the game took out of the slot");
  }

  // An undo takes back the newest write, and only while the file is as
  // that write (or an undo of it that stopped part-way) left it.
  void Undo(bool answer) {
    if (log_.empty()) {
      problems_ << "  an undo, while the test knows no write to take back\n";
      return;
    }
    const WriteEntry write = log_.back();
    const std::string name = write.file;
    const std::string current = target_;
    const Node* atStart = FileNodeIn(start_, name);
    const Bytes before = atStart != nullptr ? atStart->bytes : Bytes();
    const InEvent& change = inEvent_;
    const int fault = folder_->faultAt();
    const int wrote = folder_->fault().lastWritingOpen();
    const bool asked = !prompter_.asks.empty();
    const int askedAt = asked ? prompter_.askedAt[0] : 1 << 30;
    const std::optional<MessageId> startCause = UndoCause(start_, write);
    const std::optional<MessageId> postCause = UndoCause(tree_, write);
    const bool changeBeforeQuestion = ChangeBeforeQuestion();
    // Typing in the panel the undone write did not write, which it must keep.
    const bool otherTyped = write.member ? BasicChanged() : MemberPanelChanged();

    Ids told;
    bool goes = false;
    bool wroteHere = false;  // it went in whole, into the current save
    if (startCause || changeBeforeQuestion) {
      ExpectNoAsk();
      told = Causes(SeenAtCheck(startCause, changeBeforeQuestion), postCause, changeBeforeQuestion,
                    fault >= 0, kUndoFailure);
    } else if (fault >= 0 && fault < askedAt) {
      ExpectNoAsk();
      told = {kUndoFailure.plain};
    } else if (prompter_.asks.size() != 1 || !IsUndoQuestion(prompter_.asks[0].id)) {
      problems_ << "  " << prompter_.asks.size() << " questions, expected an undo question\n";
      return;
    } else {
      CheckUndoQuestion(prompter_.asks[0], write);
      goes = answer;
      if (!answer) {
        // Nothing is written, nor read again.
        ExpectTells(0, {}, "");
        if (folder_->opens() > askedAt) {
          problems_ << "  " << folder_->opens() - askedAt << " opens after a No\n";
        }
        const std::optional<Bytes> after = Now(name);
        const Node* known = FileNode(name);
        if (known != nullptr && after && *after != known->bytes) {
          problems_ << "  " << Quote(name) << " written by an undo answered No\n";
        }
        return;
      }
    }
    if (goes && ChangeBeforeWrite()) {
      told = postCause ? Ids{*postCause} : Ids();
      goes = false;
      Reach("a change while the undo question is up");
    }
    // What a refused undo says tells what it forgets; where the order of the
    // opens decides between two causes, the message says which came.
    const std::vector<Message>& tells = prompter_.tells;
    if (!goes && !told.empty()) {
      MessageId cause = told[0];
      if (tells.size() == 1 && std::find(told.begin(), told.end(), tells[0].id) != told.end()) {
        cause = tells[0].id;
      }
      Forget(cause);
      Reach(MessageName(cause));
      if (cause == MessageId::kChangedSinceWritten && write.partial &&
          OnlyFieldsDiffer(before, write)) {
        Reach("a half-done write refused for a field changed since");
      }
    }

    const std::optional<Bytes> after = Now(name);
    if (goes) {
      const std::optional<Bytes> left = change.ran ? std::optional<Bytes>(change.snapshot) : after;
      const bool stopped = fault >= 0 && (wrote < 0 || fault <= wrote);
      if (!left) {
        problems_ << "  " << Quote(name) << " is gone after an undo\n";
      } else if (stopped) {
        if (!Between(*left, before, write.before)) {
          problems_ << "  " << Quote(name)
                    << " after an undo that failed holds bytes it had neither before nor after\n";
        }
        told = {kUndoFailure.plain};
        if (folder_->writeFired()) {
          log_.back().partial = true;
          log_.back().left.reset();
        }
        if (*left != before) Reach("an undo that stopped part-way");
        lastPartial_ = *left != before;
        pending_ = name;
      } else {
        if (*left != write.before) {
          problems_ << "  " << Quote(name) << " after the undo, against the file before the write: "
                    << FirstDifference(*left, write.before) << '\n';
        }
        Reach(pending_ == name ? "an undo finished that had stopped part-way" : "an undo");
        if (write.writtenInPart) Reach("an undo of a write that went in part-way");
        if (change.ran) Reach("a change right after the undo");
        log_.pop_back();
        if (pending_ == name) pending_.clear();
        told = ReloadIds(current, current != name);
        wroteHere = name == current;
        if (wroteHere) {
          // Its panel shows the file; the other keeps its typing.
          loses_ |= write.member ? kMemberFields | kStageField : kBasicFields;
          if (otherTyped) Reach("an undo that kept the other panel's typing");
        }
      }
    }
    if (!(goes && !change.ran)) {
      const Node* known = FileNode(name);
      if (known != nullptr && (!after || *after != known->bytes)) {
        problems_ << "  " << Quote(name) << " changed by an undo that may not go ahead: "
                  << FirstDifference(after ? *after : Bytes(), known->bytes) << '\n';
      }
    }
    if (after && FileNode(name) != nullptr) tree_[name].bytes = *after;
    ExpectTold(told, name == current || told.empty() || !IsReadFailure(told[0]) ? name : current);
    if (current.empty()) {
      if (session_->currentSave() >= 0) problems_ << "  a save is current after the undo\n";
      return;
    }
    FollowAfter(current, wroteHere && !write.member, wroteHere && write.member, nullptr,
                current != name);
  }

  // The question offers what the newest write replaced.
  void CheckUndoQuestion(const Message& question, const WriteEntry& write) {
    if (question.file != write.file) {
      problems_ << "  the undo names " << Quote(question.file) << ", while the newest write is of "
                << Quote(write.file) << '\n';
    }
    if (!pending_.empty() && question.file != pending_) {
      problems_ << "  the undo names " << Quote(question.file) << ", while the undo of "
                << Quote(pending_) << " that stopped part-way is not finished\n";
    }
    const ref::PartyFields old = ref::ReadParty(write.before);
    const bool offered =
        question.id == MessageId::kUndoQuestion ||
        (question.id == MessageId::kUndoBasicQuestion
             ? !write.member && question.numbers[0] == old.search &&
                   question.numbers[1] == old.money && question.numbers[2] == old.partyLevel
             : write.member && question.numbers[0] == write.slot + 1);
    if (!offered) {
      problems_ << "  the question " << MessageName(question.id) << " offers "
                << question.numbers[0] << '/' << question.numbers[1] << '/' << question.numbers[2]
                << ", not what the newest write replaced\n";
    }
  }

  // --- one step ----------------------------------------------------------------------

  void Apply(const Act& act) {
    if (!IsEvent(act.kind)) {
      ApplyFault(act);
      CheckFolder();
      return;
    }
    const std::vector<std::string> listBefore = Names(session_->catalogue());
    const std::map<std::string, std::string> stagesBefore = StageNames();
    const bool couldUndo = session_->canUndo();
    const Typing typing = TypedNow();
    loses_ = 0;
    ownText_ = ownPick_ = -1;
    playerFile_ = PlayerFile(act);
    prompter_.Clear();
    prompter_.answer = act.b != 0;
    start_ = tree_;
    listingBefore_.clear();
    folder_->BeginEvent();
    ArmInEvent(act);
    Event(act, couldUndo);
    folder_->EndEvent();
    prompter_.inQuestion = nullptr;
    problems_ << prompter_.underTheBox;
    if (!prompter_.asks.empty() || !prompter_.tells.empty()) Reach("a box looked under");
    for (const Message& m : prompter_.tells) Reach(MessageName(m.id));
    for (const Message& m : prompter_.asks) Reach(MessageName(m.id));
    if (inEvent_.ran) Reach("a change inside an event");

    if (session_->extended() != extended_) problems_ << "  the view is not the one toggled\n";
    if (folder_->file().IsOpen()) problems_ << "  a file is left open\n";
    if (folder_->misuses() != misuses_) {
      problems_ << "  " << folder_->misuses() - misuses_ << " calls against the seams' contracts\n";
      misuses_ = folder_->misuses();
    }
    const std::vector<std::string> list = Names(session_->catalogue());
    // A listing taken before a change inside the event may still name what
    // the change took away.
    if (list != listBefore && list != Listing(tree_) &&
        (listingBefore_.empty() || list != listingBefore_)) {
      problems_ << "  the save list is neither as it was nor the folder's listing\n";
    }
    if (session_->canUndo() != !log_.empty()) {
      problems_ << "  " << (session_->canUndo() ? "something" : "nothing")
                << " to undo, while the test knows " << log_.size() << " writes to take back\n";
    }
    if (!pending_.empty() && !session_->canUndo()) {
      problems_ << "  nothing to undo, while the undo of " << Quote(pending_)
                << " stopped part-way\n";
    }
    // Every box comes over the window as it stays after the event.
    const Shown shown = ShownBy(*session_);
    for (const Shown& atTell : prompter_.shownAtTell) {
      if (!(atTell == shown)) {
        problems_ << "  a message came while the window showed other than it shows after the "
                     "event (current save "
                  << atTell.save << ", then " << shown.save << ")\n";
        break;
      }
    }
    if (prompter_.tells.size() > 1) problems_ << "  " << prompter_.tells.size() << " messages\n";
    CheckFolder();
    CheckOpens();
    // A write or an undo lists the folder again, the file it wrote too.
    if (folder_->watch().listed() && act.kind != Kind::kFolderChanged) {
      CheckStageNames(stagesBefore);
    }
    CheckPanels();
    if (session_->HasUnwrittenChanges() != AnyChanged()) {
      problems_ << "  " << (AnyChanged() ? "no" : "some") << " unwritten changes, expected "
                << (AnyChanged() ? "some" : "none") << '\n';
    }
    CheckTyping(typing);
    // The file may be ahead of the fields without typing, and nothing is
    // typed: the next quiet moment reads it.
    const bool wanted = stale_ && !target_.empty() && !AnyChanged();
    // Past typing for a member the game moved, the rules say no more than
    // that the panels then follow the file (below).
    if (session_->readWanted() != wanted && !(moved_ && !AnyChanged())) {
      problems_ << "  " << (wanted ? "no" : "a") << " read wanted, expected "
                << (wanted ? "one" : "none") << '\n';
    }
    if (wanted) Reach("a read wanted once the typing had gone");
    if (moved_ && !MemberChanged()) Reach("typing for a member the game moved taken back");
    CheckFollowsTheFile();
  }

  // The typed fields, and what was typed in each.
  struct Typing {
    std::optional<std::string> texts[kNumberFieldCount];
    std::optional<int> picks[kPickFieldCount];
  };
  Typing TypedNow() const {
    Typing typing;
    for (int f = 0; f < kNumberFieldCount; ++f) {
      if (HasTarget(f) && NumberChanged(f)) typing.texts[f] = *texts_[f];
    }
    const int stage = static_cast<int>(PickField::kStage);
    for (int f = 0; f < kPickFieldCount; ++f) {
      const bool targeted = f == stage ? !target_.empty() : member_ >= 0;
      if (targeted && PickChanged(f)) typing.picks[f] = *picks_[f];
    }
    return typing;
  }
  static unsigned FieldOf(int field) { return IsMemberField(field) ? kMemberFields : kBasicFields; }
  static unsigned PickOf(int field) {
    return field == static_cast<int>(PickField::kStage) ? kStageField : kMemberFields;
  }

  // Nothing typed is lost but by what the event may take (loses_).
  void CheckTyping(const Typing& typing) {
    for (int f = 0; f < kNumberFieldCount; ++f) {
      if (!typing.texts[f] || (loses_ & FieldOf(f)) != 0 || f == ownText_) continue;
      const std::string shown = session_->Text(static_cast<NumberField>(f));
      if (shown != *typing.texts[f]) {
        problems_ << "  the typing " << Quote(*typing.texts[f]) << " in " << kFieldNames[f]
                  << " is lost: it shows " << Quote(shown) << '\n';
      }
    }
    for (int f = 0; f < kPickFieldCount; ++f) {
      if (!typing.picks[f] || (loses_ & PickOf(f)) != 0 || f == ownPick_) continue;
      const int shown = session_->Picked(static_cast<PickField>(f));
      if (shown != *typing.picks[f]) {
        problems_ << "  the row " << *typing.picks[f] << " picked in " << kPickNames[f]
                  << " is lost: it shows " << shown << '\n';
      }
    }
  }

  // The file the player reads or writes in the event: the only one it may
  // open without sharing.
  std::string PlayerFile(const Act& act) const {
    switch (act.kind) {
      case Kind::kChooseSave: {
        const SaveCatalogue& catalogue = session_->catalogue();
        return act.a >= 0 && act.a < catalogue.count ? catalogue.fileNames[act.a] : "";
      }
      case Kind::kChooseMember:
      case Kind::kWriteBasic:
      case Kind::kWriteExtended:
        return target_;
      case Kind::kUndo:
        return log_.empty() ? "" : log_.back().file;
      default:
        return "";
    }
  }

  // Every other file is opened shared, and only read; beside those opens
  // the game's own never fail.
  void CheckOpens() {
    std::set<std::string> alone, written;
    for (const FaultFile::OpenEntry& entry : folder_->fault().log()) {
      if (entry.name == playerFile_) continue;
      if (!entry.shared) alone.insert(entry.name);
      if (entry.writes > 0) written.insert(entry.name);
    }
    const std::string player = playerFile_.empty() ? "none" : Quote(playerFile_);
    for (const std::string& name : alone) {
      problems_ << "  " << Quote(name) << " opened without sharing; the player's file is " << player
                << '\n';
    }
    for (const std::string& name : written) {
      problems_ << "  " << Quote(name) << " written; the player's file is " << player << '\n';
    }
    for (const std::string& name : gameRefused_) {
      if (name != playerFile_) {
        problems_ << "  the game could not open " << Quote(name) << "; the player's file is "
                  << player << '\n';
      } else {
        Reach("the game refused beside the player's own open");
      }
    }
    gameRefused_.clear();
  }

  // At a read of the editor's: the game opens the file read, as it does to
  // save. The test's own holder refuses it anyway.
  void GameLooks() {
    const FaultFile::OpenEntry* open = folder_->fault().openEntry();
    if (open == nullptr) return;
    const Node* node = FileNode(open->name);
    if (node == nullptr || node->lock == Lock::kInUse) return;
    if (!folder_->GameOpens(open->name)) {
      gameRefused_.insert(open->name);
    } else if (open->shared) {
      Reach("the game opened a file the editor was reading");
    }
  }

  void Event(const Act& act, bool couldUndo) {
    relisted_ = act.kind == Kind::kWriteBasic || act.kind == Kind::kWriteExtended ||
                act.kind == Kind::kUndo;
    switch (act.kind) {
      case Kind::kChooseSave:
        return ChooseSave(act.a);
      case Kind::kChooseMember:
        return ChooseMember(act.a);
      case Kind::kSetText:
        session_->SetText(static_cast<NumberField>(act.a), act.text.c_str());
        texts_[act.a] = act.text.substr(0, kNumberTextSize - 1);
        ownText_ = act.a;
        return NothingElse();
      case Kind::kPick:
        session_->Pick(static_cast<PickField>(act.a), act.b);
        picks_[act.a] = act.b;
        ownPick_ = act.a;
        return NothingElse();
      case Kind::kStep: {
        // Without a target only a number the player typed is stepped: no
        // value read before may show in a panel that has none.
        std::int32_t typed = 0;
        if (HasTarget(act.a) || ref::Decimal(ExpectedText(act.a).c_str(), typed)) {
          const ValueRange& range = kRanges[act.a];
          const int step = act.a == static_cast<int>(NumberField::kMoney) ? 100 : 1;
          std::int32_t value =
              HasTarget(act.a)
                  ? ref::Typed(ExpectedText(act.a).c_str(), SeenValue(act.a), range.low, range.high)
                  : ref::Typed(ExpectedText(act.a).c_str(), 0, range.low, range.high);
          value = value + (act.b > 0 ? step : -step);
          value = value < range.low ? range.low : value > range.high ? range.high : value;
          texts_[act.a] = std::to_string(value);
        }
        session_->Step(static_cast<NumberField>(act.a), act.b);
        ownText_ = act.a;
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
          ExpectTells(0, {}, "");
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
      case Kind::kFolderChanged:
        return FolderChanged();
      case Kind::kClose:
        return Close(act.b != 0, 0);
      case Kind::kQueryEnd:
        return Close(act.b != 0, act.a ? 2 : 1);
      default:
        return;
    }
  }

  // Closing, and the system's end (how 1; 2 when it cannot be refused), ask
  // exactly when a field was changed, and touch no file.
  void Close(bool answer, int how) {
    const Shown before = ShownBy(*session_);
    const bool changed = AnyChanged();
    const bool closes = how == 0 ? session_->Close() : session_->QueryEnd(how == 2);
    ExpectNoAccess();
    ExpectTells(0, {}, "");
    const char* what = how == 0 ? "a close" : "a logoff question";
    if (how == 2) {
      ExpectNoAsk();
      if (!closes) problems_ << "  an end that cannot be refused was refused\n";
      Reach(changed ? "a critical end with changes" : "a critical end");
    } else if (changed) {
      if (prompter_.asks.size() != 1 || prompter_.asks[0].id != MessageId::kCloseQuestion) {
        problems_ << "  " << prompter_.asks.size() << " questions on " << what
                  << " with changed fields, expected kCloseQuestion\n";
      }
      Reach(std::string(what) +
            (answer ? " with changes answered Yes" : " with changes answered No"));
    } else {
      ExpectNoAsk();
    }
    if (how != 2 && closes != (!changed || answer)) {
      problems_ << "  the window " << (closes ? "closes" : "stays") << '\n';
    }
    if (!(ShownBy(*session_) == before)) problems_ << "  closing changed what is shown\n";
  }

  std::map<std::string, std::string> StageNames() const {
    std::map<std::string, std::string> names;
    const SaveCatalogue& catalogue = session_->catalogue();
    for (int i = 0; i < catalogue.count; ++i)
      names[catalogue.fileNames[i]] = catalogue.stageNames[i];
    return names;
  }

  // The list's stage names after a listing: the stage of what the file
  // holds, where it could be read as it was all through the event; else
  // none, the one shown before (a file held or not read again) or that of
  // what it held in the event.
  void CheckStageNames(const std::map<std::string, std::string>& before) {
    const SaveCatalogue& catalogue = session_->catalogue();
    const auto readable = [](const Node* node) {
      return node != nullptr && (node->lock == Lock::kNone || node->lock == Lock::kReadOnly) &&
             node->bytes.size() >= kLayoutSize;
    };
    const auto stageOf = [](const Bytes& bytes) {
      return bytes.size() >= kLayoutSize ? StageName(bytes[kAtStage]) : "";
    };
    for (int i = 0; i < catalogue.count; ++i) {
      const std::string name = catalogue.fileNames[i];
      const std::string shown = catalogue.stageNames[i];
      const Node* atStart = FileNodeIn(start_, name);
      const Node* now = FileNode(name);
      bool faulted = inEvent_.ran && inEvent_.file == name;
      for (const auto& entry : folder_->fault().log())
        faulted |= entry.faulted && entry.name == name;
      const std::string stage = now != nullptr ? stageOf(now->bytes) : "";
      if (!unplugged_ && !faulted && readable(atStart) && readable(now)) {
        if (shown != stage) {
          problems_ << "  " << Quote(name) << " listed at stage " << Quote(shown) << ", expected "
                    << Quote(stage) << '\n';
        }
        continue;
      }
      const auto was = before.find(name);
      const bool seen =
          (was != before.end() && was->second == shown) ||
          (atStart != nullptr && stageOf(atStart->bytes) == shown) ||
          (inEvent_.ran && inEvent_.file == name && stageOf(inEvent_.snapshot) == shown);
      if (!shown.empty() && shown != stage && !seen) {
        problems_ << "  " << Quote(name) << ", which cannot be read, listed at stage "
                  << Quote(shown) << '\n';
      }
    }
  }

  // The folder changed: it is listed again, and the current save is
  // followed by its name. Nothing is written, asked or told.
  void FolderChanged() {
    const std::string current = target_;
    const int memberBefore = member_;
    const bool changed = AnyChanged();
    const Shown shownBefore = ShownBy(*session_);
    const std::map<std::string, std::string> stagesBefore = StageNames();
    const FollowOutcome outcome = session_->FolderChanged();
    if (outcome == FollowOutcome::kBusy) problems_ << "  busy, while no event of its runs\n";
    const bool again = outcome == FollowOutcome::kRetry;
    unheard_ = false;
    ExpectNoAsk();
    ExpectTells(0, {}, "");
    const auto& opened = folder_->fault().log();
    for (std::size_t i = 0; i < opened.size(); ++i) {
      // Past the listing's reads, only the save followed is looked at.
      if (!folder_->watch().InListing(static_cast<int>(i)) && opened[i].name != current) {
        problems_ << "  " << Quote(opened[i].name) << " opened outside the listing\n";
      }
    }
    const InEvent& e = inEvent_;
    const std::vector<std::string> list = Names(session_->catalogue());
    if (list != Listing(tree_) && !(e.ran && list == listingBefore_)) {
      problems_ << "  the save list is not the folder's listing\n";
    }
    if (list.size() == static_cast<std::size_t>(ref::kMaxEntries)) Reach("a save list at its cap");
    CheckStageNames(stagesBefore);
    // Only the current save is read again: only it is tried again.
    if (current.empty()) {
      if (again) problems_ << "  call again, without a current save\n";
      return;
    }

    // Where the change inside the event came against the first look at the
    // current save (outside the listing): after it, the reads began.
    int look = -1;
    for (std::size_t i = 0; i < opened.size() && look < 0; ++i) {
      if (!folder_->watch().InListing(static_cast<int>(i)) && opened[i].name == current) {
        look = static_cast<int>(i);
      }
    }
    const bool afterLook = e.ran && look >= 0 && e.logAt > look;
    const int fault = folder_->fault().faultAt();
    const Node* file = FileNode(current);
    const bool listed = std::find(list.begin(), list.end(), current) != list.end();
    bool stays = true;
    bool callAgain = false;
    if (!listed || (!unplugged_ && file == nullptr && !afterLook)) {
      stays = false;
      DropSave();
      Reach("a folder change that ended the current save");
    } else if (afterLook) {
      // The look found the file changed and no field changed, and the reads
      // after it did not all see the file as the look did.
      if (changed || e.snapshot == saveSeen_) {
        problems_ << "  the save was read again, with "
                  << (changed ? "changed fields" : "no change") << '\n';
      }
      Reach("a folder change the save changed in the middle of");
      if (e.change == Change::kDelete) {
        // Gone in the middle of its reads.
        stays = false;
        DropSave();
      } else if (e.logAt == look + 1 && e.change != Change::kHold && fault < 0 && file != nullptr &&
                 file->bytes.size() >= kLayoutSize) {
        // Before the first of them: all read the new file.
        stays = false;
        ShowFile(current, file->bytes, memberBefore);
      } else {
        stale_ = true;
        callAgain = true;
      }
    } else if (unplugged_ || file->lock == Lock::kInUse || file->lock == Lock::kAccessDenied ||
               file->bytes.size() < kLayoutSize || (fault >= 0 && fault == look)) {
      stale_ = true;
      callAgain = true;
      Reach("a folder change that could not read the save");
    } else if (file->bytes == saveSeen_ && !(moved_ && !changed)) {
      // As shown, unless the panel still shows a member the game moved.
      stale_ = false;
    } else if (changed) {
      // What the next write is checked against stays too: saveSeen_. The
      // file is read once the typing has gone.
      Reach("a folder change that kept changed fields");
      keptChanges_ = true;
      stale_ = true;
    } else if (fault > look) {
      stale_ = true;
      callAgain = true;
    } else {
      stays = false;
      ShowFile(current, file->bytes, memberBefore);
      Reach("a folder change that showed the game's save");
    }
    // The save is followed by name: its row may have moved.
    Shown shown = ShownBy(*session_);
    shown.save = CurrentName() == current ? shownBefore.save : -1;
    if (stays && !(shown == shownBefore)) {
      problems_ << "  the panels changed, while they were to stay as they were\n";
    }
    if (callAgain != again) {
      problems_ << "  " << (again ? "call again" : "no call again") << ", while the save was "
                << (callAgain ? "held, unread or changing" : "read or gone") << '\n';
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
    loses_ = kAllFields;
    const std::string name = catalogue.fileNames[row];
    session_->ChooseSave(row);
    ExpectNoAsk();
    const Ids fails = LoadFailure(tree_, name);
    if (!fails.empty() || folder_->fired()) {
      Ids ids = fails;
      if (folder_->fired()) ids.push_back(kReadFailure.plain);
      ExpectTells(1, ids, name);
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
    // A change while the load read the file: the panels were read, some or
    // all of them, from the file as it was before it.
    const bool across = inEvent_.ran && inEvent_.logAt > 0;
    if (across) Reach("a load the file changed in the middle of");
    LoadSave(name, across ? FileNodeIn(start_, name)->bytes : tree_[name].bytes);
  }

  void ChooseMember(int row) {
    const int rows = session_->rosterRows();
    session_->ChooseMember(row);
    ExpectNoAsk();
    if (target_.empty()) {
      ExpectNoAccess();
      return ExpectTells(1, {MessageId::kChooseSave}, "");
    }
    if (row >= 0 && row < rows) {
      // The typing of the member goes with the choice.
      loses_ |= kMemberFields;
      moved_ = false;
    }
    if (stale_ && row >= 0 && row < rows && !BasicChanged() && !StageChanged()) {
      // The file may be ahead of the panels: the whole file.
      Reach("a member chosen after a folder change could not read the save");
      const Ids fails = LoadFailure(tree_, target_);
      if (!fails.empty() || folder_->fired()) {
        Ids ids = fails;
        if (folder_->fired()) ids.push_back(kReadFailure.plain);
        ExpectTells(1, ids, target_);
        if (session_->currentSave() >= 0)
          problems_ << "  a save is current after a read that failed\n";
        return DropSave();
      }
      ExpectTells(0, {}, "");
      return ShowFile(target_, tree_[target_].bytes, row);
    }
    if (row < 0 || row >= rows) {
      // A click on no row: nothing read, nothing changed; at most a reminder.
      ExpectNoAccess();
      if (!prompter_.tells.empty()) ExpectTells(1, {MessageId::kChooseMember}, "");
      return;
    }
    const std::optional<MessageId> refused = Refusal(tree_, target_, kReadFailure, false);
    const Node* node = FileNode(target_);
    const bool fails = refused || node->bytes.size() < kLayoutSize || folder_->fired();
    if (fails) {
      Ids ids;
      if (refused) ids.push_back(*refused);
      if (!refused || folder_->fired()) ids.push_back(kReadFailure.plain);
      ExpectTells(1, ids, target_);
      if (session_->currentMember() >= 0) {
        problems_ << "  a member is current after a read that failed\n";
      }
      return DropMember();
    }
    ExpectTells(0, {}, "");
    if (session_->currentMember() != row) {
      problems_ << "  current member " << session_->currentMember() << ", expected " << row << '\n';
      return;
    }
    LoadMember(row, node->bytes);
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
    if (reached_ != nullptr) ++(*reached_)[what];
  }

  Random random_;
  bool real_;
  Reached* reached_;
  std::unique_ptr<Folder> folder_;
  RecordingPrompter prompter_;
  std::unique_ptr<EditorSession> session_;
  std::ostringstream problems_;
  bool queued_ = false;
  bool decided_ = false;  // whether a fault comes before next_ is decided
  Act next_;
  std::deque<Act> script_;    // steps that set up next_
  std::optional<Act> ahead_;  // a step to come before next_
  // For making up steps only: the last write or undo stopped part-way after
  // bytes moved, and the event next takes it back.
  bool lastPartial_ = false;
  bool followsPartial_ = false;

  // The test's own view.
  Tree tree_;
  Tree start_;                              // as it was when the event began
  std::vector<std::string> listingBefore_;  // the listing right before a change inside it
  std::optional<Act> armed_;                // a change for the next event
  InEvent inEvent_;
  bool unplugged_ = false;
  std::set<int> numbers_;  // of the party files made so far
  std::vector<WriteEntry> log_;
  std::string pending_;  // a file whose undo stopped part-way
  std::string target_;   // the save whose panels were loaded last
  int member_ = -1;
  Bytes saveSeen_;      // its bytes when the save was last taken: the rows, and what the next
                        // write is checked against
  Bytes basicSeen_;     // what the basic numbers were read from
  int stageSeen_ = -1;  // the stage's row as read
  Bytes memberSeen_;    // and the member panel
  // The member panel's typing is for a member the game has taken out of its
  // slot since: its writes are refused until a member is chosen.
  bool moved_ = false;
  std::string movedName_;
  std::set<std::string> rowNames_[kSlots];  // names member reads found since
  std::optional<std::string> texts_[kNumberFieldCount];
  std::optional<int> picks_[kPickFieldCount];
  // A read of the folder's changes could not read the current save: the
  // panels may show a past state, and the next member chosen reads it all.
  bool stale_ = false;
  bool relisted_ = false;  // the event lists the folder again before its read
  // The current save changed since the session last read it or heard of
  // the folder's change.
  bool unheard_ = false;
  // Which typing the event may take away, and the field the player typed
  // into in it.
  enum : unsigned { kBasicFields = 1, kMemberFields = 2, kStageField = 4, kAllFields = 7 };
  unsigned loses_ = 0;
  int ownText_ = -1;
  int ownPick_ = -1;
  std::string playerFile_;             // the file the player reads or writes in the event
  std::set<std::string> gameRefused_;  // what the game could not open in it
  bool keptChanges_ = false;           // a folder change kept changed fields over another file
  bool extended_ = false;
  int misuses_ = 0;
};

#ifdef _WIN32
// Wine makes every real open slow; the sessions in memory run as fast.
constexpr unsigned long kDefaultSessions = 120;
#else
constexpr unsigned long kDefaultSessions = 600;
#endif
constexpr unsigned long kDefaultSteps = 120;

TEST(EditorSessionProperty, EveryPanelShowsItsFileAndEveryWriteKeepsToTheRules) {
  const RandomSessions run("YRRN_SESSION", kDefaultSessions, kDefaultSteps);
  Reached reached;
  for (unsigned long i = 0; i < run.sessions(); ++i) {
    const std::uint32_t seed = run.Seed(i);
    std::vector<Act> acts;
    Verdict verdict;
    bool real = false;
    {
      // Gone before the replays, with its folder and its holder.
      Trial trial(seed, &reached);
      verdict = trial.Play(acts, true, static_cast<int>(run.steps()));
      real = trial.real();
    }
    if (verdict.problem.empty()) continue;
    std::ostringstream report;
    report << "seed " << seed << " (" << (real ? "real files" : "in memory") << "), step "
           << verdict.at << ": " << Describe(acts[verdict.at]) << '\n'
           << verdict.problem;
    acts.resize(verdict.at + 1);
    const auto fails = [seed, &verdict](const std::vector<Act>& fewer) {
      Trial trial(seed, nullptr);
      std::vector<Act> replayed = fewer;
      const Verdict again = trial.Play(replayed, false, 0);
      if (again.problem.empty()) return std::optional<std::size_t>();
      verdict = again;
      return std::optional<std::size_t>(again.at);
    };
    const std::vector<Act> shrunk = Shrink(acts, fails, 400);
    report << "shortened to " << shrunk.size() << " steps, which fail at the last with:\n"
           << verdict.problem << PrintSteps(shrunk, Describe) << run.Replay(seed);
    ADD_FAILURE() << report.str();
    return;
  }
  // The fixed run must reach every message and every case the rules are
  // about, or it would pass while checking less than it claims.
  if (!run.FixedOrLonger()) return;
  static const MessageId kMessages[] = {
      MessageId::kChooseSave,          MessageId::kChooseMember,
      MessageId::kRefusedCharacter,    MessageId::kWriteQuestion,
      MessageId::kCannotRead,          MessageId::kCannotReadInUse,
      MessageId::kCannotReadReadOnly,  MessageId::kCannotReadDenied,
      MessageId::kCannotWrite,         MessageId::kCannotWriteInUse,
      MessageId::kCannotWriteReadOnly, MessageId::kCannotWriteDenied,
      MessageId::kChangedSinceShown,   MessageId::kMemberChangedSinceShown,
      MessageId::kWrittenInPart,       MessageId::kUndoFileMissing,
      MessageId::kCannotUndo,          MessageId::kCannotUndoInUse,
      MessageId::kCannotUndoReadOnly,  MessageId::kCannotUndoDenied,
      MessageId::kChangedSinceWritten, MessageId::kUndoBasicQuestion,
      MessageId::kUndoMemberQuestion,  MessageId::kUndoMemberStageQuestion,
      MessageId::kCloseQuestion};
  for (MessageId id : kMessages) {
    EXPECT_TRUE(reached.count(MessageName(id))) << "no session showed " << MessageName(id);
  }
  // How often each case came, for whoever changes the draws.
  for (const auto& entry : reached) std::printf("%8lu  %s\n", entry.second, entry.first.c_str());
  for (const char* what : {"a basic write",
                           "a member write",
                           "a write that failed part-way",
                           "an undo",
                           "an undo that stopped part-way",
                           "an undo finished that had stopped part-way",
                           "a half-done write refused for a field changed since",
                           "an undo of a write that went in part-way",
                           "a change inside an event",
                           "a load the file changed in the middle of",
                           "a member write that a change before its check refused",
                           "a change while the write question is up",
                           "a change while the undo question is up",
                           "a change between the check and the write",
                           "a change right after the write",
                           "a change right after the undo",
                           "a close with changes answered Yes",
                           "a close with changes answered No",
                           "a logoff question with changes answered Yes",
                           "a logoff question with changes answered No",
                           "a critical end with changes",
                           "a box looked under",
                           "a member write answered No that kept the typing",
                           "a refused character that kept the typing",
                           "a write the file refused that kept the typing",
                           "a write refused as changed that kept the typing",
                           "a write that kept the other panel's typing",
                           "an undo that kept the other panel's typing",
                           "a read after it that found the file held",
                           "a read wanted once the typing had gone",
                           "typing over a slot the game gave another character",
                           "typing over a slot the game's roster no longer reaches",
                           "typing kept for a member the game took out of the slot",
                           "typing for a member the game moved taken back",
                           "the game opened a file the editor was reading",
                           "the game refused beside the player's own open",
                           "a folder change that ended the current save",
                           "a folder change the save changed in the middle of",
                           "a folder change that could not read the save",
                           "a folder change that kept changed fields",
                           "a folder change that showed the game's save",
                           "a save list at its cap",
                           "a write refused after a folder change kept changed fields",
                           "a member chosen after a folder change could not read the save"}) {
    EXPECT_TRUE(reached.count(what)) << "no session had " << what;
  }
}

// --- the round trip ------------------------------------------------------------------

// Answers Yes and keeps every message.
class YesPrompter final : public Prompter {
 public:
  void Tell(const Message& message) override { tells.push_back(message.id); }
  bool Ask(const Message& message) override {
    asks.push_back(message.id);
    return true;
  }
  void Clear() {
    tells.clear();
    asks.clear();
  }
  Ids tells;
  Ids asks;
};

// Brings the byte at into [low, high].
void Clamp(Bytes& bytes, std::int64_t at, int low, int high) {
  std::uint8_t& b = bytes[static_cast<std::size_t>(at)];
  b = static_cast<std::uint8_t>(b < low ? low : b > high ? high : b);
}

// The basic panel's numbers and one member's, each brought to its limit:
// all a write of them unchanged may change.
void ClampBasic(Bytes& bytes) {
  Clamp(bytes, kAtSearch, 0, 20);
  const int money = bytes[kAtMoney] | bytes[kAtMoney + 1] << 8;
  if (money > 10000) {
    bytes[kAtMoney] = 10000 & 0xFF;
    bytes[kAtMoney + 1] = 10000 >> 8;
  }
  Clamp(bytes, kAtPartyLevel, 1, 99);
}
void ClampMember(Bytes& bytes, int slot) {
  Clamp(bytes, SlotAt(slot) + kAtLevel, 1, 99);
  Clamp(bytes, SlotAt(slot) + kAtMovement, 3, 9);
  Clamp(bytes, SlotAt(slot) + kAtJump, 2, 8);
}

// One field the player changes, and the bytes that change with it.
struct Edit {
  std::string what;
  bool member = false;
  std::optional<NumberField> number;
  std::string text;
  std::optional<PickField> pick;
  int row = -1;
};

std::string NumberText(Random& random) {
  static const char* const kTexts[] = {"0",   "1",     "7",    "20",      "21",  "99",
                                       "100", "255",   "9999", "10001",   "-5",  "abc",
                                       "",    "1,500", "3,0",  "\\2,000", " 4x", "65535"};
  if (random.Chance(30)) return std::to_string(random.Between(0, 300));
  return random.Pick(kTexts);
}

Edit RandomEdit(Random& random, int slot) {
  Edit edit;
  const int kind = random.Below(11);
  if (kind < 3) {
    edit.number = static_cast<NumberField>(kind);
    edit.text = NumberText(random);
    edit.what = std::string(kFieldNames[kind]) + " typed " + Quote(edit.text);
    return edit;
  }
  edit.member = true;
  if (kind < 6) {
    edit.number = static_cast<NumberField>(kind);
    edit.text = NumberText(random);
    edit.what = std::string(kFieldNames[kind]) + " typed " + Quote(edit.text);
    return edit;
  }
  switch (kind) {
    case 6: {
      edit.pick = PickField::kCharacter;
      std::vector<int> allowed;
      for (int row = 0; row < 32; ++row) {
        if (ref::CharacterAllowed(row, slot)) allowed.push_back(row);
      }
      edit.row = allowed[static_cast<std::size_t>(random.Below(static_cast<int>(allowed.size())))];
      break;
    }
    case 7:
      edit.pick = PickField::kClass;
      edit.row = random.Below(7);
      break;
    case 8:
      edit.pick = PickField::kAttribute;
      edit.row = random.Below(6);
      break;
    case 9:
      edit.pick = SkillPick(random.Below(kSkills));
      edit.row = random.Chance(25) ? ref::kNoSkillRow : random.Below(ref::kNoSkillRow);
      break;
    default:
      edit.pick = PickField::kStage;
      edit.row = random.Below(26);
      break;
  }
  edit.what = std::string(kPickNames[static_cast<int>(*edit.pick)]) + " picked row " +
              std::to_string(edit.row);
  return edit;
}

// The file after edit goes in over bytes, its panel's numbers limited:
// the offsets and the limits, and the rows as the layout stores them.
Bytes Edited(const Bytes& bytes, int slot, const Edit& edit) {
  Bytes want = bytes;
  if (!edit.member) {
    ClampBasic(want);
  } else {
    ClampMember(want, slot);
  }
  const std::int64_t o = SlotAt(slot);
  if (edit.number) {
    const int f = static_cast<int>(*edit.number);
    const ValueRange& range = kRanges[f];
    const std::int64_t at[kNumberFieldCount] = {kAtSearch,    kAtMoney,        kAtPartyLevel,
                                                o + kAtLevel, o + kAtMovement, o + kAtJump};
    const int held = *edit.number == NumberField::kMoney
                         ? bytes[kAtMoney] | bytes[kAtMoney + 1] << 8
                         : bytes[static_cast<std::size_t>(at[f])];
    const int value = ref::Typed(edit.text.c_str(), held, range.low, range.high);
    want[static_cast<std::size_t>(at[f])] = static_cast<std::uint8_t>(value & 0xFF);
    if (*edit.number == NumberField::kMoney)
      want[kAtMoney + 1] = static_cast<std::uint8_t>(value >> 8);
    return want;
  }
  const PickField pick = *edit.pick;
  const std::uint8_t row = static_cast<std::uint8_t>(edit.row);
  if (pick == PickField::kCharacter) {
    if (bytes[o + kAtCharacter] != row) {
      const Bytes name = ref::NameField(edit.row);
      std::copy(name.begin(), name.end(), want.begin() + o + kAtName);
    }
    want[o + kAtCharacter] = row;
  } else if (pick == PickField::kClass) {
    want[o + kAtClass] = row;
  } else if (pick == PickField::kAttribute) {
    want[o + kAtAttribute] = static_cast<std::uint8_t>(row + 1);
  } else if (pick == PickField::kStage) {
    want[kAtStage] = row;
  } else {
    const int k = static_cast<int>(pick) - static_cast<int>(PickField::kFirstSkill);
    const ref::SkillField skill = *ref::SkillBytes(edit.row);
    std::copy(skill.begin(), skill.end(), want.begin() + SkillAt(slot, k));
  }
  return want;
}

// A shown character the rule refuses for the slot stops every member write.
bool Refused(const Bytes& bytes, int slot) {
  const int row = ref::CharacterRow(bytes[SlotAt(slot) + kAtCharacter]);
  return row >= 0 && !ref::CharacterAllowed(row, slot);
}

// A party file whatever bytes it holds: the roster's members is the only
// shape it is given, with a character of any value but 255 in each.
Bytes AnyPartyBytes(Random& random, int members) {
  RandomPartyShape shape;
  shape.size = kLayoutSize + static_cast<std::size_t>(random.Below(300));
  shape.end = {100, members, members};
  // Half the values have rows, so that the combos show them too.
  shape.character = {50, 0, 31, 0, 254};
  shape.pastEndCharacter = Odds{};
  shape.classIndex = {50, 0, 6};
  shape.attribute = {50, 1, 6};
  shape.level = {};
  // Half the skills of about any kind, the other half any bytes.
  shape.skills = {11, 1, 1, 4, 23};
  shape.skills.stored = 17;
  shape.skills.anyUpper = 23;
  shape.stage = Odds{50, 0, 25};
  return RandomPartyBytes(random, shape);
}

constexpr unsigned long kDefaultRoundTrips = 1500;

TEST(EditorSessionRoundTrip, AWriteChangesTheShownNumbersOutsideTheirLimitsAndWhatWasChanged) {
  const unsigned long firstSeed = EnvNumber("YRRN_SESSION_SEED", 1);
  const unsigned long trips = EnvNumber("YRRN_ROUND_TRIPS", kDefaultRoundTrips);
  int refusals = 0, clamped = 0, edits = 0;
  for (unsigned long i = 0; i < trips; ++i) {
    const std::uint32_t seed = static_cast<std::uint32_t>(firstSeed + i);
    Random random(seed);
    const int members = random.Between(1, kSlots);
    const int slot = random.Below(members);
    Bytes bytes = AnyPartyBytes(random, members);
    const Edit edit = RandomEdit(random, slot);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", member " + std::to_string(slot) + ", " +
                 edit.what);
    MemoryFolder folder;
    folder.PutFile("party001.dat", bytes);
    const auto file = [&] { return *folder.File("party001.dat"); };
    YesPrompter prompter;
    EditorSession session(folder, folder, prompter);
    session.Start();
    session.ChooseSave(0);
    ASSERT_EQ(session.currentSave(), 0);

    // Both panels written as they were shown.
    session.WriteBasic();
    Bytes want = bytes;
    ClampBasic(want);
    ASSERT_EQ(file(), want) << "the basic panel written back";
    clamped += want != bytes;
    session.Toggle();
    session.ChooseMember(slot);
    ASSERT_EQ(session.currentMember(), slot);
    prompter.Clear();
    session.WriteExtended();
    const bool refused = Refused(want, slot);
    if (refused) {
      ++refusals;
      EXPECT_EQ(prompter.tells, Ids{MessageId::kRefusedCharacter});
      EXPECT_TRUE(prompter.asks.empty());
    } else {
      EXPECT_TRUE(prompter.tells.empty());
      EXPECT_EQ(prompter.asks, Ids{MessageId::kWriteQuestion});
      ClampMember(want, slot);
    }
    ASSERT_EQ(file(), want) << "the member panel written back";

    // Then one field changed.
    if (!edit.member) session.Toggle();
    if (edit.number) session.SetText(*edit.number, edit.text.c_str());
    if (edit.pick) session.Pick(*edit.pick, edit.row);
    prompter.Clear();
    if (edit.member) {
      session.WriteExtended();
    } else {
      session.WriteBasic();
    }
    const bool goes = !edit.member || edit.pick == PickField::kCharacter || !refused;
    if (goes) want = Edited(want, slot, edit);
    ASSERT_EQ(file(), want) << "the write of the changed field";
    EXPECT_EQ(prompter.tells, goes ? Ids() : Ids{MessageId::kRefusedCharacter});
    edits += goes;
    // Member 0's level is the party level: the basic panel shows it again.
    if (goes && slot == 0 && edit.number == NumberField::kMemberLevel) {
      EXPECT_EQ(session.Text(NumberField::kLevel), std::to_string(want[kAtPartyLevel]));
    }
  }
  // The default run has files of every kind.
  if (firstSeed == 1 && trips >= kDefaultRoundTrips) {
    EXPECT_GT(refusals, 0);
    EXPECT_GT(clamped, 0);
    EXPECT_GT(edits, 0);
  }
}

}  // namespace
