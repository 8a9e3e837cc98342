// Whole editing sessions at the core level: random party files in a temporary
// save folder, random operations with random inputs through the real CFile
// (now and then wrapped in a ProbeFile that records the accesses and injects
// a fault), and after every step a comparison with a small model of the bytes
// each file must hold and of the values the editor must hold. Of a skill the
// model keeps all four bytes as they are and decides no row for them; it
// knows only how a skill row picked for a write is stored.
//
// A second test, the round trip (further down), writes back what the panels
// show over random files of any bytes.
//
// The normal run uses the fixed seeds 1 to 20, 200 steps each (50 in the
// Windows build, where Wine makes every open slow). More:
//   YRRN_PROPERTY_SESSIONS=5000 YRRN_PROPERTY_SEED=1000 save_session_test
// runs the seeds 1000 to 5999; YRRN_PROPERTY_STEPS sets the steps per
// session. A failure prints the seed, the step and the operation; the
// printed YRRN_PROPERTY_SEED=<seed> YRRN_PROPERTY_SESSIONS=1 replays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/directory.h"
#include "save/file.h"
#include "save/roster.h"
#include "test_support.h"
#include "testsupport/env_number.h"
#include "testsupport/expected_names.h"
#include "testsupport/file_holder.h"
#include "testsupport/party_reader.h"
#include "testsupport/random_party.h"
#include "testsupport/random_sessions.h"
#include "testsupport/reference.h"
#include "testsupport/sjis.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

// The names the model expects, converted at run time.
std::vector<std::string> Converted932(const std::vector<const char*>& texts) {
  std::vector<std::string> rows;
  for (const char* text : texts) rows.push_back(Sjis(text));
  return rows;
}

// A value without a row has no name.
std::string StageName(int value) {
  static const std::vector<std::string> rows = Converted932(expected_names::kStageTexts);
  const int row = ref::StageRow(static_cast<std::uint8_t>(value));
  return row < 0 ? "" : rows[row];
}
std::string CharacterName(int value) {
  static const std::vector<std::string> rows = Converted932(expected_names::kCharacterTexts);
  const int row = ref::CharacterRow(static_cast<std::uint8_t>(value));
  return row < 0 ? "" : rows[row];
}

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return "kDone";
    case Outcome::kInUse:
      return "kInUse";
    case Outcome::kReadOnly:
      return "kReadOnly";
    case Outcome::kAccessDenied:
      return "kAccessDenied";
    case Outcome::kMissing:
      return "kMissing";
    case Outcome::kOpenFailed:
      return "kOpenFailed";
    case Outcome::kTooShort:
      return "kTooShort";
    case Outcome::kIoFailed:
      return "kIoFailed";
    case Outcome::kRefused:
      return "kRefused";
    case Outcome::kDeclined:
      return "kDeclined";
    case Outcome::kNoSelection:
      return "kNoSelection";
    case Outcome::kChanged:
      return "kChanged";
  }
  return "?";
}

std::string Hex(const char* bytes, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(bytes[i]));
    out += byte;
  }
  return out;
}

void SetRow(char* row, const std::string& text) {
  std::memset(row, 0, kVocabularyRowSize);
  std::memcpy(row, text.data(), text.size());
}

// One entry of the save folder as the model knows it.
struct Entry {
  std::string name;
  bool folder = false;
  bool listed = true;  // matches the party file pattern
  Bytes bytes;         // what the file must hold
};

// Which ProbeFile, if any, an operation goes through, and its fault.
struct Faults : ProbeFaults {
  bool wrapped = false;

  std::string Describe() const {
    if (!wrapped) return "CFile";
    std::string out = "ProbeFile";
    if (refuseWrite) out += " refusing write modes";
    if (failOpen) out += " failing every open";
    if (failLength) out += " failing Length";
    if (failSeekAt > 0) out += " failing seek #" + std::to_string(failSeekAt);
    if (failReadAt > 0) out += " failing read #" + std::to_string(failReadAt);
    if (failWriteAt > 0) out += " failing write #" + std::to_string(failWriteAt);
    return out;
  }
};

// One operation as the model runs it: the opens and accesses it must make,
// counted and faulted as ProbeFile counts and faults them, on the model's
// bytes. Every access is a seek to the field, then one read or write.
class ModelRun {
 public:
  ModelRun(std::vector<Entry>& entries, int heldEntry, const Faults& faults)
      : entries_(entries), held_(heldEntry), faults_(faults) {}

  std::vector<OpenMode> opens;
  std::vector<Access> accesses;
  bool openedEmptyName = false;

  Outcome Open(const std::string& name, OpenMode mode) {
    open_ = nullptr;
    if (name.empty()) {
      // Whether an empty name reaches the file object at all is not the model's concern.
      openedEmptyName = true;
      return Outcome::kOpenFailed;
    }
    opens.push_back(mode);
    if (faults_.failOpen || (faults_.refuseWrite && mode != OpenMode::kRead)) {
      return Outcome::kOpenFailed;
    }
    // A name in a folder that is not there: not known to be missing.
    if (name.find('/') != std::string::npos) return Outcome::kOpenFailed;
    int found = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].name == name) found = static_cast<int>(i);
    }
    // Not in the folder, or a folder in its place.
    if (found < 0 || entries_[found].folder) return Outcome::kMissing;
    if (found == held_) return Outcome::kInUse;
    if (faults_.failLength) return Outcome::kIoFailed;
    if (entries_[found].bytes.size() < kLayoutSize) return Outcome::kTooShort;
    open_ = &entries_[found];
    return Outcome::kDone;
  }

  bool Read(std::int64_t offset, std::size_t size, Bytes& out) {
    if (++seeks_ == faults_.failSeekAt) return false;
    accesses.push_back({'r', offset, size});
    if (++reads_ == faults_.failReadAt) return false;
    out.assign(open_->bytes.begin() + offset, open_->bytes.begin() + offset + size);
    return true;
  }

  bool Write(std::int64_t offset, const Bytes& values) {
    if (++seeks_ == faults_.failSeekAt) return false;
    accesses.push_back({'w', offset, values.size()});
    if (++writes_ == faults_.failWriteAt) return false;
    Put(open_->bytes, offset, values);
    return true;
  }

 private:
  std::vector<Entry>& entries_;
  int held_;
  Faults faults_;
  Entry* open_ = nullptr;
  int seeks_ = 0;
  int reads_ = 0;
  int writes_ = 0;
};

std::string DescribeAccesses(const std::vector<Access>& accesses) {
  std::ostringstream out;
  for (const Access& a : accesses) out << ' ' << a.kind << '@' << a.offset << '+' << a.size;
  return out.str();
}

std::string DescribeOpens(const std::vector<OpenMode>& opens) {
  std::string out;
  for (OpenMode mode : opens) {
    out += mode == OpenMode::kRead ? " r" : mode == OpenMode::kWrite ? " w" : " rw";
  }
  return out;
}

// Labels are built only for a difference: the check runs after every step.
void DiffRow(std::ostringstream& out, const char* what, int index, const char* actual,
             const char* expected) {
  if (std::memcmp(actual, expected, kVocabularyRowSize) == 0) return;
  out << "  " << what << '[' << index << "]: " << Hex(actual, 24) << "... expected "
      << Hex(expected, 24) << "...\n";
}

template <typename T>
void DiffValue(std::ostringstream& out, const char* what, int index, T actual, T expected) {
  if (actual == expected) return;
  out << "  " << what;
  if (index >= 0) out << '[' << index << ']';
  out << ": " << +actual << ", expected " << +expected << '\n';
}

std::string HeldDiff(const HeldState& actual, const HeldState& expected) {
  std::ostringstream out;
  const SaveCatalogue& ca = actual.catalogue;
  const SaveCatalogue& ce = expected.catalogue;
  DiffValue(out, "catalogue.count", -1, ca.count, ce.count);
  DiffValue(out, "catalogue.currentStage", -1, ca.currentStage, ce.currentStage);
  for (int i = 0; i < kMaxSaveEntries; ++i) {
    DiffRow(out, "fileNames", i, ca.fileNames[i], ce.fileNames[i]);
    DiffRow(out, "stageNames", i, ca.stageNames[i], ce.stageNames[i]);
  }
  DiffValue(out, "basic.search", -1, actual.basic.search, expected.basic.search);
  DiffValue(out, "basic.money", -1, actual.basic.money, expected.basic.money);
  DiffValue(out, "basic.level", -1, actual.basic.level, expected.basic.level);
  DiffValue(out, "roster.count", -1, actual.roster.count, expected.roster.count);
  for (int s = 0; s < 9; ++s) {
    const MemberRecord& a = actual.roster.members[s];
    const MemberRecord& e = expected.roster.members[s];
    DiffValue(out, "character", s, a.character, e.character);
    DiffRow(out, "name", s, a.name, e.name);
    DiffValue(out, "classIndex", s, a.classIndex, e.classIndex);
    DiffValue(out, "attribute", s, a.attribute, e.attribute);
    DiffValue(out, "level", s, a.level, e.level);
    DiffValue(out, "movement", s, a.movement, e.movement);
    DiffValue(out, "jump", s, a.jump, e.jump);
    for (int k = 0; k < 8; ++k) {
      if (a.skills[k] != e.skills[k]) {
        out << "  skills[" << s << "][" << k << "]: " << +a.skills[k] << ", expected "
            << +e.skills[k] << '\n';
      }
      for (int b = 0; b < 3; ++b) {
        if (a.skillUpper[k][b] != e.skillUpper[k][b]) {
          out << "  skillUpper[" << s << "][" << k << "][" << b << "]: " << +a.skillUpper[k][b]
              << ", expected " << +e.skillUpper[k][b] << '\n';
        }
      }
    }
  }
  return out.str();
}

enum class Op {
  kBuildCatalogue,
  kReadStage,
  kReadBasicData,
  kWriteBasicData,
  kWriteStage,
  kReadRoster,
  kReadMember,
  kWriteMember,
};
constexpr int kOpCount = 8;

const char* const kOpNames[kOpCount] = {"BuildCatalogue", "ReadStage",  "ReadBasicData",
                                        "WriteBasicData", "WriteStage", "ReadRoster",
                                        "ReadMember",     "WriteMember"};

// Which outcome each operation has shown in the sessions run so far.
using Seen = std::set<std::pair<Op, Outcome>>;

class Session {
 public:
  Session(std::uint32_t seed, Seen& seen) : seed_(seed), random_(seed), seen_(seen) {}

  // Returns an empty text, or what went wrong and how to replay it.
  std::string Run(int steps) {
    MakeFolder();
    listing_ = ExpectedListing();
    if (Listing() != listing_) return "seed " + std::to_string(seed_) + ": folder not made";
    InitHeld();
    for (int step = 0; step < steps; ++step) {
      problems_.str("");
      // The editor builds its catalogue first, as the dialog's constructor does.
      Step(step == 0 ? Op::kBuildCatalogue : RandomOp());
      const std::string problems = problems_.str();
      if (!problems.empty()) {
        std::ostringstream report;
        report << "seed " << seed_ << ", step " << step << ": " << trace_.back() << "\n"
               << problems << "earlier steps:\n"
               << PrintSteps(std::vector<std::string>(trace_.begin(), trace_.end() - 1),
                             [](const std::string& what) { return what; });
        return report.str();
      }
    }
    holder_.Release();
    held_ = -1;
    problems_.str("");
    CheckFolder(true);
    for (const Entry& entry : entries_) {
      if (entry.folder && !fs::is_empty(entry.name)) {
        problems_ << "  something was made in " << entry.name << '\n';
      }
    }
    const std::string problems = problems_.str();
    if (problems.empty()) return "";
    return "seed " + std::to_string(seed_) + ", at the end:\n" + problems;
  }

 private:
  std::string PartyName(int number) {
    const char* format = "party%03d.dat";
    if (random_.Chance(20)) format = "PARTY%03d.DAT";
    if (random_.Chance(10)) format = "Party%03d.Dat";
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
  }

  Bytes PartyFileBytes() {
    RandomPartyShape shape;
    const int kind = random_.Below(10);
    if (kind < 2) {
      // Short of the layout: past the stage (a catalogue still reads it), or not.
      constexpr int kStage = static_cast<int>(kAtStage);
      shape.size = random_.Chance(70)
                       ? random_.Between(kStage + 1, static_cast<int>(kLayoutSize) - 1)
                       : random_.Between(0, kStage);
    } else {
      shape.size = kind >= 5 ? kLayoutSize + random_.Between(1, 400) : kLayoutSize;
    }
    // The roster ends with 255 at a random slot, or holds nine members.
    shape.end = {100, 0, 9};
    shape.character = {70, 0, 31, 32, 254};
    shape.level = {};
    shape.skills = {6, 1, 1, 2, 0};
    // The bytes above: a skill's, no skill's, one wrong, or anything.
    shape.skills.stored = 0;
    shape.skills.zeros = 4;
    shape.skills.ones = 3;
    shape.skills.firstWrong = 1;
    shape.skills.anyUpper = 2;
    shape.stage = Odds{70, 0, 25, 26, 255};
    return RandomPartyBytes(random_, shape);
  }

  void MakeFolder() {
    std::set<int> numbers;
    const std::size_t partyFiles = static_cast<std::size_t>(random_.Between(2, 5));
    while (numbers.size() < partyFiles + 2) numbers.insert(random_.Below(1000));
    auto number = numbers.begin();
    for (std::size_t i = 0; i < partyFiles; ++i) {
      entries_.push_back({PartyName(*number++), false, true, PartyFileBytes()});
    }
    entries_.push_back({PartyName(*number++), true, true, {}});
    missing_ = PartyName(*number++);
    Bytes notes(static_cast<std::size_t>(random_.Between(0, 3000)));
    for (std::uint8_t& byte : notes) byte = random_.Byte();
    entries_.push_back({"notes.txt", false, false, notes});
    for (const Entry& entry : entries_) {
      if (entry.folder) {
        fs::create_directory(entry.name);
      } else {
        WriteFileBytes(entry.name.c_str(), entry.bytes);
      }
    }
  }

  // Held values apart from anything the files hold, so that a change shows.
  void InitHeld() {
    actual_ = std::make_unique<HeldState>();
    actual_->catalogue.currentStage = random_.Byte();
    actual_->basic = {random_.Between(-100000, 100000), random_.Between(-100000, 100000),
                      random_.Between(-300, 300)};
    actual_->roster.count = random_.Below(10);
    for (MemberRecord& member : actual_->roster.members) {
      member.character = random_.Byte();
      SetRow(member.name, random_.Chance(50) ? "" : "held");
      member.classIndex = random_.Byte();
      member.attribute = random_.Byte();
      member.level = random_.Byte();
      member.movement = random_.Byte();
      member.jump = random_.Byte();
      for (std::uint8_t& skill : member.skills) skill = random_.Byte();
      for (auto& upper : member.skillUpper) {
        for (std::uint8_t& byte : upper) byte = random_.Byte();
      }
    }
    expected_ = std::make_unique<HeldState>(*actual_);
  }

  using Listed = std::vector<std::pair<std::string, bool>>;

  static Listed Listing() {
    Listed names;
#ifdef _WIN32
    // One search that brings the attributes along; no status call per entry.
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA("*", &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        names.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
      } while (::FindNextFileA(search, &found));
      ::FindClose(search);
    }
#else
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
      names.emplace_back(entry.path().filename().string(), entry.is_directory());
    }
#endif
    std::sort(names.begin(), names.end());
    return names;
  }

  Listed ExpectedListing() const {
    Listed names;
    for (const Entry& entry : entries_) names.emplace_back(entry.name, entry.folder);
    std::sort(names.begin(), names.end());
    return names;
  }

  Op RandomOp() {
    static const int kWeights[kOpCount] = {6, 12, 12, 16, 12, 12, 12, 18};
    int roll = random_.Below(100);
    for (int op = 0; op < kOpCount; ++op) {
      if (roll < kWeights[op]) return static_cast<Op>(op);
      roll -= kWeights[op];
    }
    return Op::kWriteMember;
  }

  Faults RandomFaults() {
    Faults faults;
    if (random_.Chance(50)) return faults;
    faults.wrapped = true;
    switch (random_.Below(11)) {
      case 0:
        faults.refuseWrite = true;
        break;
      case 10:
        faults.failOpen = true;
        break;
      case 1:
        faults.failLength = true;
        break;
      case 2:
        faults.failSeekAt = random_.Between(1, 17);
        break;
      case 3:
        faults.failReadAt = random_.Between(1, 15);
        break;
      case 4:
        // Up to the stage, the 16th write of a member write.
        faults.failWriteAt = random_.Between(1, 17);
        break;
      default:
        break;
    }
    return faults;
  }

  std::string RandomText() {
    static const char* const kPrefixes[] = {"",  "",  "",   "",    " ",  "  ", "\t", "\n",
                                            "+", "-", " -", "\t+", "+-", "--", "0"};
    static const char* const kBounds[] = {
        "0",           "1",          "2",          "3",          "8",          "9",
        "10",          "19",         "20",         "21",         "98",         "99",
        "100",         "255",        "256",        "9999",       "10000",      "10001",
        "65535",       "65536",      "2147483647", "2147483648", "4294967296", "4294967297",
        "-2147483648", "-2147483649"};
    static const char* const kSuffixes[] = {"", "", "", "abc", " 7", ".5", "x1", "-", "9"};
    std::string core;
    switch (random_.Below(9)) {
      case 0:
        break;  // nothing to convert
      case 1:
      case 2:
        core = std::to_string(random_.Between(0, 120));
        break;
      case 3:
        core = random_.Pick(kBounds);
        break;
      case 4:
        for (int i = random_.Between(10, 30); i > 0; --i) {
          core += static_cast<char>('0' + random_.Below(10));
        }
        break;
      case 5:
        core = random_.Chance(50) ? "abc" : "Z";
        break;
      case 6:
        core = Sjis(random_.Chance(50) ? u8"１２" : u8"５");  // full-width digits
        break;
      case 7:
        core = Sjis(u8"テスト");
        break;
      default:
        core = std::string(static_cast<std::size_t>(random_.Between(1, 12)), '0');
        core += std::to_string(random_.Between(0, 300));
        break;
    }
    // One draw after the other, so that a seed replays on any compiler.
    std::string text = random_.Pick(kPrefixes);
    text += core;
    return text + random_.Pick(kSuffixes);
  }

  // Mostly an entry of the catalogue; now and then a name that no file has,
  // or none.
  std::string RandomFileName() {
    const int count = expected_->catalogue.count;
    const int roll = random_.Below(100);
    if (count > 0 && roll < 86) return expected_->catalogue.fileNames[random_.Below(count)];
    if (roll < 93) return missing_;
    // In a folder that is not there, as a disk taken out leaves it.
    if (roll < 97) return "gone/" + missing_;
    return "";
  }

  int RandomIndex() {
    const int count = expected_->catalogue.count;
    if (count > 0 && random_.Chance(90)) return random_.Below(count);
    // Outside: before the first entry, at count, behind it, at the table's end.
    static const int kOutside[] = {-1, -1000, 0, 1, 127, 128};
    const int outside = random_.Pick(kOutside);
    return outside == 0 || outside == 1 ? count + outside : outside;
  }

  int RandomSlot() {
    if (random_.Chance(92)) return random_.Below(9);
    return random_.Chance(50) ? -1 : 9;
  }

  // Now and then another program takes a file or lets it go.
  void MaybeToggleHolder(std::ostringstream& what) {
    if (!random_.Chance(10)) return;
    if (held_ >= 0) {
      holder_.Release();
      what << "[release " << entries_[held_].name << "] ";
      held_ = -1;
      return;
    }
    const int pick = random_.Below(static_cast<int>(entries_.size()));
    if (entries_[pick].folder) return;
    if (!holder_.Hold(entries_[pick].name.c_str())) {
      problems_ << "  cannot hold " << entries_[pick].name << '\n';
      return;
    }
    held_ = pick;
    what << "[hold " << entries_[pick].name << "] ";
  }

  void Step(Op op) {
    std::ostringstream what;
    MaybeToggleHolder(what);
    const Faults faults = RandomFaults();
    ProbeFile probe(cfile_);
    static_cast<ProbeFaults&>(probe) = faults;
    FileAccess& file = faults.wrapped ? static_cast<FileAccess&>(probe) : cfile_;
    ModelRun model(entries_, held_, faults);
    what << kOpNames[static_cast<int>(op)];

    Outcome actual = Outcome::kDone;
    Outcome expected = Outcome::kDone;
    switch (op) {
      case Op::kBuildCatalogue: {
        what << "() via " << faults.Describe();
        trace_.push_back(what.str());
        if (BuildCatalogue(file, lister_, actual_->catalogue) != ListResult::kListed) {
          problems_ << "  the listing failed\n";
          return;
        }
        if (!ModelBuild(model, actual_->catalogue.count)) return;
        break;
      }
      case Op::kReadStage: {
        const int index = RandomIndex();
        what << '(' << index << ") via " << faults.Describe();
        trace_.push_back(what.str());
        actual = ReadStage(file, actual_->catalogue, index);
        expected = ModelReadStage(model, index);
        break;
      }
      case Op::kReadBasicData: {
        const std::string name = RandomFileName();
        what << '(' << Quote(name) << ") via " << faults.Describe();
        trace_.push_back(what.str());
        actual = ReadBasicData(file, name.c_str(), actual_->basic);
        expected = ModelReadBasicData(model, name);
        break;
      }
      case Op::kWriteBasicData: {
        const std::string name = RandomFileName();
        const std::string search = RandomText();
        const std::string money = RandomText();
        const std::string level = RandomText();
        what << '(' << Quote(name) << ", search " << Quote(search) << ", money " << Quote(money)
             << ", level " << Quote(level) << ") via " << faults.Describe();
        trace_.push_back(what.str());
        actual = WriteBasicData(file, name.c_str(), {search.c_str(), money.c_str(), level.c_str()},
                                actual_->basic);
        expected = ModelWriteBasicData(model, name, search, money, level);
        break;
      }
      case Op::kWriteStage: {
        const int index = RandomIndex();
        const int row = random_.Between(-1, 26);
        what << '(' << index << ", row " << row << ") via " << faults.Describe();
        trace_.push_back(what.str());
        actual = WriteStage(file, actual_->catalogue, index, row);
        expected = ModelWriteStage(model, index, row);
        break;
      }
      case Op::kReadRoster: {
        const std::string name = RandomFileName();
        what << '(' << Quote(name) << ") via " << faults.Describe();
        trace_.push_back(what.str());
        actual = ReadRoster(file, name.c_str(), actual_->roster);
        expected = ModelReadRoster(model, name);
        break;
      }
      case Op::kReadMember: {
        const std::string name = RandomFileName();
        const int slot = RandomSlot();
        what << '(' << Quote(name) << ", slot " << slot << ") via " << faults.Describe();
        trace_.push_back(what.str());
        actual = ReadMember(file, name.c_str(), slot, actual_->roster);
        expected = ModelReadMember(model, name, slot);
        break;
      }
      case Op::kWriteMember:
        StepWriteMember(file, model, faults, what, actual, expected);
        break;
    }
    if (trace_.size() > 8) trace_.pop_front();

    if (op != Op::kBuildCatalogue) {
      seen_.insert({op, actual});
      if (actual != expected) {
        problems_ << "  outcome " << OutcomeName(actual) << ", expected " << OutcomeName(expected)
                  << '\n';
      }
    }
    CheckAfter(op, probe, model, faults);
  }

  void StepWriteMember(FileAccess& file, ModelRun& model, const Faults& faults,
                       std::ostringstream& what, Outcome& actual, Outcome& expected) {
    const std::string name = RandomFileName();
    const int slot = RandomSlot();
    MemberInput input;
    const int kind = random_.Below(100);
    if (kind < 15) {
      static const int kRefusable[] = {0, 2, 31};
      input.characterRow = random_.Pick(kRefusable);
    } else if (kind < 25) {
      static const int kNoRow[] = {-1, -1, 32, 40};
      input.characterRow = random_.Pick(kNoRow);
    } else {
      input.characterRow = random_.Between(1, 31);
    }
    input.classRow = random_.Between(-1, 7);
    input.attributeRow = random_.Between(-1, 6);
    const std::string level = RandomText();
    const std::string movement = RandomText();
    const std::string jump = RandomText();
    input.levelText = level.c_str();
    input.movementText = movement.c_str();
    input.jumpText = jump.c_str();
    for (int& row : input.skillRows) {
      const int roll = random_.Below(100);
      row = roll < 20   ? -1
            : roll < 30 ? 83
            : roll < 35 ? random_.Between(84, 100)
                        : random_.Below(83);
    }
    input.stageRow = random_.Chance(30) ? -1 : random_.Between(0, 26);

    what << '(' << Quote(name) << ", slot " << slot << ", character " << input.characterRow
         << ", class " << input.classRow << ", attribute " << input.attributeRow << ", level "
         << Quote(level) << ", movement " << Quote(movement) << ", jump " << Quote(jump)
         << ", skills";
    for (int row : input.skillRows) what << ' ' << row;
    what << ", stage " << input.stageRow << ") via " << faults.Describe();
    trace_.push_back(what.str());

    actual = WriteMember(file, name.c_str(), slot, input, actual_->roster);
    expected = ModelWriteMember(model, name, slot, input);
  }

  // After every step: the file object is closed, the accesses are the
  // model's, the held values are the model's, and the folder holds exactly
  // the entries it held at the start, each party file with the model's bytes.
  void CheckAfter(Op op, const ProbeFile& probe, const ModelRun& model, const Faults& faults) {
    if (cfile_.IsOpen()) problems_ << "  the file is still open\n";
    if (faults.wrapped) {
      const bool opensMatch =
          probe.opens == model.opens ||
          (model.openedEmptyName && model.opens.empty() && probe.opens.size() == 1);
      if (!opensMatch) {
        problems_ << "  opens" << DescribeOpens(probe.opens) << ", expected"
                  << DescribeOpens(model.opens) << '\n';
      }
      if (probe.accesses != model.accesses) {
        problems_ << "  accesses" << DescribeAccesses(probe.accesses) << "\n  expected"
                  << DescribeAccesses(model.accesses) << '\n';
      }
    }
    problems_ << HeldDiff(*actual_, *expected_);
    // Only a search can reach a file that no party file name leads to.
    CheckFolder(op == Op::kBuildCatalogue);
  }

  void CheckFolder(bool unlistedToo) {
    const Listed listing = Listing();
    if (listing != listing_) {
      problems_ << "  the folder holds";
      for (const auto& entry : listing) problems_ << ' ' << entry.first;
      problems_ << '\n';
      return;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (entry.folder || (!entry.listed && !unlistedToo)) continue;
      const Bytes bytes =
          static_cast<int>(i) == held_ ? holder_.Read(entry.name) : FileContent(entry.name);
      if (bytes == entry.bytes) continue;
      std::size_t at = 0;
      while (at < bytes.size() && at < entry.bytes.size() && bytes[at] == entry.bytes[at]) ++at;
      problems_ << "  " << entry.name << ": " << bytes.size() << " bytes, expected "
                << entry.bytes.size() << "; first difference at " << at << '\n';
    }
  }

  // The model of each operation, on expected_ and the model's bytes.

  bool ModelBuild(ModelRun& model, int count) {
    // The search order is the platform's: the model takes it from the result
    // and checks only that the entries are the folder's matching names.
    std::vector<std::string> found;
    for (int i = 0; i < std::min(std::max(count, 0), kMaxSaveEntries); ++i) {
      found.push_back(actual_->catalogue.fileNames[i]);
    }
    std::vector<std::string> matching;
    for (const Entry& entry : entries_) {
      if (entry.listed) matching.push_back(entry.name);
    }
    std::vector<std::string> sortedFound = found;
    std::sort(sortedFound.begin(), sortedFound.end());
    std::sort(matching.begin(), matching.end());
    if (count != actual_->catalogue.count || sortedFound != matching) {
      problems_ << "  catalogue of " << count << " entries:";
      for (const std::string& name : found) problems_ << ' ' << name;
      problems_ << '\n';
      return false;
    }
    SaveCatalogue& catalogue = expected_->catalogue;
    catalogue.count = 0;
    for (const std::string& name : found) {
      SetRow(catalogue.fileNames[catalogue.count], name);
      ModelReadStageOf(model, catalogue.count);
      ++catalogue.count;
    }
    return true;
  }

  Outcome ModelReadStageOf(ModelRun& model, int index) {
    SaveCatalogue& catalogue = expected_->catalogue;
    // A file that cannot be read gives an empty stage name and keeps currentStage.
    SetRow(catalogue.stageNames[index], "");
    const Outcome opened = model.Open(catalogue.fileNames[index], OpenMode::kRead);
    if (opened != Outcome::kDone) return opened;
    Bytes stage;
    if (!model.Read(kAtStage, 1, stage)) return Outcome::kIoFailed;
    catalogue.currentStage = stage[0];
    SetRow(catalogue.stageNames[index], StageName(stage[0]));
    return Outcome::kDone;
  }

  Outcome ModelReadStage(ModelRun& model, int index) {
    if (index < 0 || index >= expected_->catalogue.count) return Outcome::kNoSelection;
    return ModelReadStageOf(model, index);
  }

  Outcome ModelReadBasicData(ModelRun& model, const std::string& name) {
    const Outcome opened = model.Open(name, OpenMode::kReadWrite);
    if (opened != Outcome::kDone) return opened;
    Bytes search, money, level;
    if (!model.Read(kAtSearch, 1, search) || !model.Read(kAtMoney, 2, money) ||
        !model.Read(kAtPartyLevel, 1, level)) {
      return Outcome::kIoFailed;
    }
    // Money is 16 bits, little-endian.
    expected_->basic = {search[0], money[0] + 256 * money[1], level[0]};
    return Outcome::kDone;
  }

  Outcome ModelWriteBasicData(ModelRun& model, const std::string& name, const std::string& search,
                              const std::string& money, const std::string& level) {
    const BasicData& held = expected_->basic;
    const BasicData limited = {ref::Typed(search.c_str(), held.search, 0, 20),
                               ref::Typed(money.c_str(), held.money, 0, 10000),
                               ref::Typed(level.c_str(), held.level, 1, 99)};
    const Outcome opened = model.Open(name, OpenMode::kReadWrite);
    if (opened != Outcome::kDone) return opened;
    const auto low = [](std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    if (!model.Write(kAtSearch, {low(limited.search)}) ||
        !model.Write(kAtMoney, {low(limited.money), low(limited.money >> 8)}) ||
        !model.Write(kAtPartyLevel, {low(limited.level)})) {
      return Outcome::kIoFailed;
    }
    expected_->basic = limited;
    return Outcome::kDone;
  }

  Outcome ModelWriteStage(ModelRun& model, int index, int row) {
    SaveCatalogue& catalogue = expected_->catalogue;
    if (index < 0 || index >= catalogue.count || row < 0 || row > 25) return Outcome::kNoSelection;
    const Outcome opened = model.Open(catalogue.fileNames[index], OpenMode::kWrite);
    if (opened != Outcome::kDone) return opened;
    if (!model.Write(kAtStage, {static_cast<std::uint8_t>(row)})) return Outcome::kIoFailed;
    catalogue.currentStage = static_cast<std::uint8_t>(row);
    SetRow(catalogue.stageNames[index], StageName(row));
    return Outcome::kDone;
  }

  Outcome ModelReadRoster(ModelRun& model, const std::string& name) {
    const Outcome opened = model.Open(name, OpenMode::kReadWrite);
    if (opened != Outcome::kDone) return opened;
    Bytes characters;
    while (characters.size() < 9) {
      Bytes character;
      if (!model.Read(SlotAt(static_cast<int>(characters.size())) + kAtCharacter, 1, character)) {
        return Outcome::kIoFailed;
      }
      if (character[0] == 255) break;
      characters.push_back(character[0]);
    }
    Roster& roster = expected_->roster;
    roster.count = static_cast<std::int32_t>(characters.size());
    for (std::size_t s = 0; s < characters.size(); ++s) {
      roster.members[s].character = characters[s];
      SetRow(roster.members[s].name, CharacterName(characters[s]));
    }
    return Outcome::kDone;
  }

  Outcome ModelReadMember(ModelRun& model, const std::string& name, int slot) {
    if (slot < 0 || slot > 8) return Outcome::kNoSelection;
    const Outcome opened = model.Open(name, OpenMode::kRead);
    if (opened != Outcome::kDone) return opened;
    MemberRecord read = expected_->roster.members[slot];
    // The character as the file holds it now, whatever the roster read found.
    std::uint8_t* const fields[] = {&read.character, &read.classIndex, &read.attribute,
                                    &read.level,     &read.movement,   &read.jump};
    const int offsets[] = {kAtCharacter, kAtClass, kAtAttribute, kAtLevel, kAtMovement, kAtJump};
    Bytes byte;
    for (int f = 0; f < 6; ++f) {
      if (!model.Read(SlotAt(slot) + offsets[f], 1, byte)) return Outcome::kIoFailed;
      *fields[f] = byte[0];
    }
    // All four bytes of a skill, as they are: the model decides no row.
    for (int k = 0; k < 8; ++k) {
      if (!model.Read(SkillAt(slot, k), kSkillWidth, byte)) return Outcome::kIoFailed;
      read.skills[k] = byte[0];
      for (int b = 1; b < kSkillWidth; ++b) read.skillUpper[k][b - 1] = byte[b];
    }
    SetRow(read.name, CharacterName(read.character));
    expected_->roster.members[slot] = read;
    return Outcome::kDone;
  }

  // The four bytes a skill row is stored as, from the layout's own account:
  // a 32-bit little-endian value, the row for rows 0 to 82, and -1 for the
  // no-skill row 83, the last of the 84. Any other row is none, and the skill
  // keeps its bytes.
  static bool SkillRowBytes(int row, Bytes& bytes) {
    if (row < 0 || row > 83) return false;
    bytes = row == 83 ? Bytes{255, 255, 255, 255} : Bytes{static_cast<std::uint8_t>(row), 0, 0, 0};
    return true;
  }

  Outcome ModelWriteMember(ModelRun& model, const std::string& name, int slot,
                           const MemberInput& input) {
    if (slot < 0 || slot > 8) return Outcome::kNoSelection;
    const int character = input.characterRow;
    const bool hasCharacter = character >= 0 && character < 32;
    const bool hasClass = input.classRow >= 0 && input.classRow < 7;
    const bool hasAttribute = input.attributeRow >= 0 && input.attributeRow < 6;
    const bool hasStage = input.stageRow >= 0 && input.stageRow < 26;
    // Refused before anything is opened; the refusal's text is the session's.
    if (hasCharacter && !ref::CharacterAllowed(character, slot)) return Outcome::kRefused;
    const MemberRecord& held = expected_->roster.members[slot];
    // The name field goes only with a character other than the one held.
    const bool newName = hasCharacter && character != held.character;
    MemberRecord w = held;
    if (hasCharacter) {
      w.character = static_cast<std::uint8_t>(character);
      SetRow(w.name, CharacterName(character));
    }
    if (hasClass) w.classIndex = static_cast<std::uint8_t>(input.classRow);
    if (hasAttribute) w.attribute = static_cast<std::uint8_t>(input.attributeRow + 1);
    w.level = static_cast<std::uint8_t>(ref::Typed(input.levelText, w.level, 1, 99));
    w.movement = static_cast<std::uint8_t>(ref::Typed(input.movementText, w.movement, 3, 9));
    w.jump = static_cast<std::uint8_t>(ref::Typed(input.jumpText, w.jump, 2, 8));
    Bytes skills[8];
    bool hasSkill[8] = {};
    for (int k = 0; k < 8; ++k) {
      hasSkill[k] = SkillRowBytes(input.skillRows[k], skills[k]);
      if (!hasSkill[k]) continue;
      w.skills[k] = skills[k][0];
      for (int b = 1; b < kSkillWidth; ++b) w.skillUpper[k][b - 1] = skills[k][b];
    }

    // One open for the member and its stage.
    const Outcome opened = model.Open(name, OpenMode::kWrite);
    if (opened != Outcome::kDone) return opened;
    const std::int64_t o = SlotAt(slot);
    Bytes nameField(16, 0);
    const std::string text = CharacterName(w.character);
    std::copy(text.begin(), text.end(), nameField.begin());
    bool ok = (!hasCharacter || model.Write(o + kAtCharacter, {w.character})) &&
              (!newName || model.Write(o + kAtName, nameField)) &&
              (!hasClass || model.Write(o + kAtClass, {w.classIndex})) &&
              (!hasAttribute || model.Write(o + kAtAttribute, {w.attribute})) &&
              model.Write(o + kAtLevel, {w.level}) && model.Write(o + kAtMovement, {w.movement}) &&
              model.Write(o + kAtJump, {w.jump});
    for (int k = 0; ok && k < 8; ++k) {
      if (hasSkill[k]) ok = model.Write(SkillAt(slot, k), skills[k]);
    }
    if (ok && hasStage) ok = model.Write(kAtStage, {static_cast<std::uint8_t>(input.stageRow)});
    if (!ok) return Outcome::kIoFailed;
    // The stage is learnt from the reads after the write: the catalogue stays.
    expected_->roster.members[slot] = w;
    return Outcome::kDone;
  }

  // Declared first, destroyed last: the folder outlives every handle on it.
  TempWorkingFolder folder_{"yrrn-save"};
  std::uint32_t seed_;
  Random random_;
  Seen& seen_;
  std::vector<Entry> entries_;
  std::string missing_;
  Listed listing_;
  int held_ = -1;
  FileHolder holder_;
  CFile cfile_;
  PlatformDirectoryLister lister_;
  std::unique_ptr<HeldState> actual_;
  std::unique_ptr<HeldState> expected_;
  std::deque<std::string> trace_;
  std::ostringstream problems_;
};

constexpr unsigned long kDefaultSessions = 20;
#ifdef _WIN32
constexpr unsigned long kDefaultSteps = 50;
#else
constexpr unsigned long kDefaultSteps = 200;
#endif

TEST(SessionPropertyTest, FilesAndHeldValuesFollowTheModelThroughRandomSessions) {
  const RandomSessions run("YRRN_PROPERTY", kDefaultSessions, kDefaultSteps);
  Seen seen;
  for (unsigned long i = 0; i < run.sessions(); ++i) {
    Session session(run.Seed(i), seen);
    const std::string failure = session.Run(static_cast<int>(run.steps()));
    if (!failure.empty()) {
      ADD_FAILURE() << failure << run.Replay(run.Seed(i));
      return;
    }
  }
  // The fixed run must reach every outcome of every operation, or the
  // sessions would pass while testing less than they claim.
  if (!run.AsManyStepsAsFixed()) return;
  const Outcome fileOutcomes[] = {Outcome::kDone,       Outcome::kInUse,    Outcome::kMissing,
                                  Outcome::kOpenFailed, Outcome::kTooShort, Outcome::kIoFailed};
  for (int op = 1; op < kOpCount; ++op) {
    for (Outcome outcome : fileOutcomes) {
      EXPECT_TRUE(seen.count({static_cast<Op>(op), outcome}))
          << kOpNames[op] << " never gave " << OutcomeName(outcome);
    }
  }
  for (Op op : {Op::kReadStage, Op::kWriteStage, Op::kReadMember, Op::kWriteMember}) {
    EXPECT_TRUE(seen.count({op, Outcome::kNoSelection}))
        << kOpNames[static_cast<int>(op)] << " never gave kNoSelection";
  }
  EXPECT_TRUE(seen.count({Op::kWriteMember, Outcome::kRefused}));
}

// The round trip. Whatever a party file holds, reading a save and a member
// and writing both panels back as they show them changes no byte but the
// shown numbers that lie outside their limits, each to its limit; changing
// one field as well changes that field's bytes (the name field too when the
// character changes) and no other byte. The writes are given what the panels
// would show: the rows of the program's own row functions (SkillRowOf for a
// skill), -1 where there is none, and the numbers as read, as decimal text.
// What is expected comes only from the bytes this test wrote, at the offsets
// of testsupport/party_offsets.h, and the limits: no row of the program's
// decides it. A changed field's bytes come from this test's own account of
// how a row is stored (and the names of testsupport/expected_names.h).
//
// The normal run tries 1500 files (150 in the Windows build); more:
//   YRRN_ROUNDTRIP_FILES=100000 YRRN_PROPERTY_SEED=1000 save_session_test
// A failure prints the seed that replays it with YRRN_ROUNDTRIP_FILES=1.

struct Limit {
  int low;
  int high;
};
constexpr Limit kSearchLimit = {0, 20};
constexpr Limit kMoneyLimit = {0, 10000};
constexpr Limit kPartyLevelLimit = {1, 99};
constexpr Limit kLevelLimit = {1, 99};
constexpr Limit kMovementLimit = {3, 9};
constexpr Limit kJumpLimit = {2, 8};

int Clamp(int value, Limit limit) {
  return value < limit.low ? limit.low : value > limit.high ? limit.high : value;
}

// Slot 0's level is the party level: one byte.
static_assert(SlotAt(0) + kAtLevel == kAtPartyLevel, "the party level is slot 0's level");

enum class Change {
  kNone,
  kSearch,
  kMoney,
  kPartyLevel,
  kCharacter,
  kClass,
  kAttribute,
  kLevel,
  kMovement,
  kJump,
  kSkill,
  kStage,
};
constexpr int kChangeCount = 12;
const char* const kChangeNames[kChangeCount] = {"nothing",   "search", "money",     "party level",
                                                "character", "class",  "attribute", "level",
                                                "movement",  "jump",   "skill",     "stage"};

// A file of random bytes, with the fields now and then inside their tables
// and limits, so that both sides of every decision come up often.
Bytes RoundTripBytes(Random& random) {
  const auto within = [](Limit limit, int percent) { return Odds{percent, limit.low, limit.high}; };
  RandomPartyShape shape;
  shape.size = kLayoutSize + (random.Chance(50) ? 0 : random.Between(1, 300));
  // No end of its own: a 255 from the filler ends the roster where it falls.
  shape.end = {100, kSlots, kSlots};
  shape.character = {60, 0, 31};
  shape.classIndex = {50, 0, 6};
  shape.attribute = {50, 1, 6};
  shape.level = within(kLevelLimit, 50);
  shape.movement = within(kMovementLimit, 50);
  shape.jump = within(kJumpLimit, 50);
  // The name field: random, a name with anything behind it, or zeros.
  shape.names = {4, 0, 4, 2};
  shape.skills = {4, 1, 0, 1, 4};
  shape.skills.stored = 0;
  shape.skills.zeros = 4;
  shape.skills.ones = 3;
  shape.skills.topFlipped = 1;
  shape.skills.anyUpper = 2;
  shape.search = within(kSearchLimit, 50);
  shape.money = Odds{50, kMoneyLimit.low, kMoneyLimit.high, 0, 65535};
  shape.stage = Odds{60, 0, 25};
  return RandomPartyBytes(random, shape);
}

void PutByte(Bytes& bytes, std::int64_t at, int value) {
  bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
}

class RoundTrip {
 public:
  explicit RoundTrip(std::uint32_t seed) : seed_(seed), random_(seed) {}

  // Returns an empty text, or what went wrong.
  std::string Run() {
    const Bytes before = RoundTripBytes(random_);
    WriteFileBytes(kPartyName, before);
    const int slot = random_.Below(kSlots);
    const int roll = random_.Below(100);
    const Change change =
        roll < 25 ? Change::kNone : static_cast<Change>(1 + random_.Below(kChangeCount - 1));
    const int skill = random_.Below(kSkills);
    what_ << "slot " << slot << ", changing " << kChangeNames[static_cast<int>(change)];
    if (change == Change::kSkill) what_ << ' ' << skill;

    // What the panels show.
    catalogue_->count = 1;
    SetRow(catalogue_->fileNames[0], kPartyName);
    BasicData basic;
    Expect(ReadStage(probe_, *catalogue_, 0), Outcome::kDone, "ReadStage");
    Expect(ReadBasicData(probe_, kPartyName, basic), Outcome::kDone, "ReadBasicData");
    Expect(ReadMember(probe_, kPartyName, slot, *roster_), Outcome::kDone, "ReadMember");
    if (!problems_.str().empty()) return Report(before);
    CheckRead(before, basic, slot);

    // The basic panel written back, its one field changed if that is the change.
    Bytes expected = before;
    const int money = before[kAtMoney] | before[kAtMoney + 1] << 8;
    PutByte(expected, kAtSearch, Clamp(before[kAtSearch], kSearchLimit));
    const int limitedMoney = Clamp(money, kMoneyLimit);
    PutByte(expected, kAtMoney, limitedMoney & 0xFF);
    PutByte(expected, kAtMoney + 1, limitedMoney >> 8);
    PutByte(expected, kAtPartyLevel, Clamp(before[kAtPartyLevel], kPartyLevelLimit));
    std::string search = std::to_string(basic.search);
    std::string moneyText = std::to_string(basic.money);
    std::string level = std::to_string(basic.level);
    if (change == Change::kSearch) {
      const int value = random_.Between(kSearchLimit.low, kSearchLimit.high);
      search = std::to_string(value);
      PutByte(expected, kAtSearch, value);
    } else if (change == Change::kMoney) {
      const int value = random_.Between(kMoneyLimit.low, kMoneyLimit.high);
      moneyText = std::to_string(value);
      PutByte(expected, kAtMoney, value & 0xFF);
      PutByte(expected, kAtMoney + 1, value >> 8);
    } else if (change == Change::kPartyLevel) {
      const int value = random_.Between(kPartyLevelLimit.low, kPartyLevelLimit.high);
      level = std::to_string(value);
      PutByte(expected, kAtPartyLevel, value);
    }
    probe_.opens.clear();
    Expect(WriteBasicData(probe_, kPartyName, {search.c_str(), moneyText.c_str(), level.c_str()},
                          basic),
           Outcome::kDone, "WriteBasicData");
    ExpectOpens(std::vector<OpenMode>{OpenMode::kReadWrite}, "WriteBasicData");
    CheckBytes(before, expected, "after the basic write");

    // The member panel as it shows the file now (slot 0's level may be the
    // party level just written), written back with its stage.
    Expect(ReadMember(probe_, kPartyName, slot, *roster_), Outcome::kDone, "ReadMember again");
    const MemberRecord& m = roster_->members[slot];
    MemberInput input;
    input.characterRow = CharacterRowForValue(m.character);
    input.classRow = ClassRowForValue(m.classIndex);
    input.attributeRow = AttributeRowForValue(m.attribute);
    for (int k = 0; k < kSkillCount; ++k) input.skillRows[k] = SkillRowOf(m, k);
    input.stageRow = StageRowForValue(catalogue_->currentStage);
    std::string memberLevel = std::to_string(m.level);
    std::string movement = std::to_string(m.movement);
    std::string jump = std::to_string(m.jump);

    const Bytes now = expected;
    const std::int64_t o = SlotAt(slot);
    int character = now[o + kAtCharacter];
    PutByte(expected, o + kAtLevel, Clamp(now[o + kAtLevel], kLevelLimit));
    PutByte(expected, o + kAtMovement, Clamp(now[o + kAtMovement], kMovementLimit));
    PutByte(expected, o + kAtJump, Clamp(now[o + kAtJump], kJumpLimit));
    switch (change) {
      case Change::kCharacter: {
        const int row = random_.Below(32);
        input.characterRow = row;
        PutByte(expected, o + kAtCharacter, row);
        // The name field only with a character other than the file's.
        if (row != character) {
          const Bytes name = ref::NameField(row);
          std::copy(name.begin(), name.end(), expected.begin() + o + kAtName);
        }
        character = row;
        break;
      }
      case Change::kClass: {
        const int row = random_.Below(7);
        input.classRow = row;
        PutByte(expected, o + kAtClass, row);
        break;
      }
      case Change::kAttribute: {
        const int row = random_.Below(6);
        input.attributeRow = row;
        PutByte(expected, o + kAtAttribute, row + 1);  // stored as row + 1
        break;
      }
      case Change::kLevel: {
        const int value = random_.Between(kLevelLimit.low, kLevelLimit.high);
        memberLevel = std::to_string(value);
        PutByte(expected, o + kAtLevel, value);
        // Member 0's level is byte 48, the party level.
        if (slot == 0) PutByte(expected, kAtPartyLevel, value);
        break;
      }
      case Change::kMovement: {
        const int value = random_.Between(kMovementLimit.low, kMovementLimit.high);
        movement = std::to_string(value);
        PutByte(expected, o + kAtMovement, value);
        break;
      }
      case Change::kJump: {
        const int value = random_.Between(kJumpLimit.low, kJumpLimit.high);
        jump = std::to_string(value);
        PutByte(expected, o + kAtJump, value);
        break;
      }
      case Change::kSkill: {
        // A 32-bit little-endian value: the row, or -1 for the no-skill row
        // 83, the last of the 84.
        const int row = random_.Chance(20) ? 83 : random_.Below(83);
        input.skillRows[skill] = row;
        const Bytes stored =
            row == 83 ? Bytes{255, 255, 255, 255} : Bytes{static_cast<std::uint8_t>(row), 0, 0, 0};
        std::copy(stored.begin(), stored.end(), expected.begin() + SkillAt(slot, skill));
        break;
      }
      case Change::kStage: {
        const int row = random_.Below(26);
        input.stageRow = row;
        PutByte(expected, kAtStage, row);
        break;
      }
      default:
        break;
    }
    input.levelText = memberLevel.c_str();
    input.movementText = movement.c_str();
    input.jumpText = jump.c_str();
    what_ << ", character byte " << character;

    // The character rule, from the test's own copy: a refused write opens
    // nothing, and the file keeps what the basic write left.
    const bool refused = character < 32 && !ref::CharacterAllowed(character, slot);
    if (refused) expected = now;
    probe_.opens.clear();
    const MemberRecord heldBefore = roster_->members[slot];
    Expect(WriteMember(probe_, kPartyName, slot, input, *roster_),
           refused ? Outcome::kRefused : Outcome::kDone, "WriteMember");
    ExpectOpens(refused ? std::vector<OpenMode>{} : std::vector<OpenMode>{OpenMode::kWrite},
                "WriteMember");
    CheckBytes(before, expected, "after the member write");

    // The held record is what a read of the file now gives.
    if (!refused) {
      auto read = std::make_unique<Roster>(*roster_);
      Expect(ReadMember(probe_, kPartyName, slot, *read), Outcome::kDone, "ReadMember after");
      CheckHeld(roster_->members[slot], read->members[slot], "held after the write");
    } else {
      CheckHeld(roster_->members[slot], heldBefore, "held after the refusal");
    }
    if (!problems_.str().empty()) return Report(before);
    return "";
  }

 private:
  void Expect(Outcome actual, Outcome expected, const char* what) {
    if (actual != expected) {
      problems_ << "  " << what << ": " << OutcomeName(actual) << ", expected "
                << OutcomeName(expected) << '\n';
    }
  }

  void ExpectOpens(const std::vector<OpenMode>& expected, const char* what) {
    if (probe_.opens != expected) {
      problems_ << "  " << what << " opened" << DescribeOpens(probe_.opens) << ", expected"
                << DescribeOpens(expected) << '\n';
    }
  }

  // The reads give the bytes, at the offsets of party_offsets.h.
  void CheckRead(const Bytes& bytes, const BasicData& basic, int slot) {
    DiffValue(problems_, "read search", -1, basic.search, int{bytes[kAtSearch]});
    DiffValue(problems_, "read money", -1, basic.money, bytes[kAtMoney] | bytes[kAtMoney + 1] << 8);
    DiffValue(problems_, "read level", -1, basic.level, int{bytes[kAtPartyLevel]});
    DiffValue(problems_, "read stage", -1, int{catalogue_->currentStage}, int{bytes[kAtStage]});
    const MemberRecord& m = roster_->members[slot];
    const std::int64_t o = SlotAt(slot);
    DiffValue(problems_, "read character", slot, m.character, bytes[o + kAtCharacter]);
    DiffValue(problems_, "read class", slot, m.classIndex, bytes[o + kAtClass]);
    DiffValue(problems_, "read attribute", slot, m.attribute, bytes[o + kAtAttribute]);
    DiffValue(problems_, "read level", slot, m.level, bytes[o + kAtLevel]);
    DiffValue(problems_, "read movement", slot, m.movement, bytes[o + kAtMovement]);
    DiffValue(problems_, "read jump", slot, m.jump, bytes[o + kAtJump]);
    for (int k = 0; k < kSkills; ++k) {
      const std::int64_t at = SkillAt(slot, k);
      DiffValue(problems_, "read skill", k, m.skills[k], bytes[at]);
      for (int b = 1; b < kSkillWidth; ++b) {
        DiffValue(problems_, "read upper skill byte", k * 10 + b, m.skillUpper[k][b - 1],
                  bytes[at + b]);
      }
    }
  }

  void CheckBytes(const Bytes& before, const Bytes& expected, const char* when) {
    const Bytes actual = ReadFileBytes(kPartyName);
    if (actual == expected) return;
    problems_ << "  " << when << ": " << actual.size() << " bytes, expected " << expected.size()
              << '\n';
    int shown = 0;
    for (std::size_t i = 0; i < actual.size() && i < expected.size() && shown < 12; ++i) {
      if (actual[i] == expected[i]) continue;
      problems_ << "    byte " << i << ": " << +actual[i] << ", expected " << +expected[i]
                << " (was " << +before[i] << ")\n";
      ++shown;
    }
  }

  void CheckHeld(const MemberRecord& held, const MemberRecord& expected, const char* when) {
    if (SameRecord(held, expected) && SameUpperBytes(held, expected)) return;
    problems_ << "  " << when << " differs from what it should be\n";
  }

  std::string Report(const Bytes& before) {
    std::ostringstream report;
    report << "round trip, seed " << seed_ << ", " << what_.str() << ", a file of " << before.size()
           << " bytes:\n"
           << problems_.str() << "replay: YRRN_PROPERTY_SEED=" << seed_
           << " YRRN_ROUNDTRIP_FILES=1";
    return report.str();
  }

  std::uint32_t seed_;
  Random random_;
  CFile cfile_;
  ProbeFile probe_{cfile_};
  std::unique_ptr<SaveCatalogue> catalogue_ = std::make_unique<SaveCatalogue>();
  std::unique_ptr<Roster> roster_ = std::make_unique<Roster>();
  std::ostringstream what_;
  std::ostringstream problems_;
};

#ifdef _WIN32
constexpr unsigned long kDefaultRoundTrips = 150;
#else
constexpr unsigned long kDefaultRoundTrips = 1500;
#endif

TEST(SessionPropertyTest, ARoundTripChangesOnlyTheLimitedNumbersAndTheChangedField) {
  const unsigned long firstSeed = EnvNumber("YRRN_PROPERTY_SEED", 1);
  const unsigned long files = EnvNumber("YRRN_ROUNDTRIP_FILES", kDefaultRoundTrips);
  TempWorkingFolder folder("yrrn-roundtrip");
  for (unsigned long i = 0; i < files; ++i) {
    RoundTrip roundTrip(static_cast<std::uint32_t>(firstSeed + i));
    const std::string failure = roundTrip.Run();
    if (!failure.empty()) {
      ADD_FAILURE() << failure;
      return;
    }
  }
}

}  // namespace
