// file_bench: the catalogue build against the cheapest possible read of the
// same files, the bytes each write operation puts into a party file, and the
// bytes an undo of a write puts back. It times and counts; save_test checks
// that each write and undo touches exactly its fields. One check is its own:
// a member whose skills have no row, written with only a new level, keeps
// every other byte (it fails loudly otherwise).
//
//   file_bench [--runs N] [--target-ms T] [--quick]
//                                    both measurements: N runs (15) of
//                                    loops that last about T ms (50) each
//   file_bench --trace N             one catalogue build and one floor loop
//                                    over N files between getppid() marks,
//                                    for counting system calls with strace
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/counting_file.h"
#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/directory.h"
#include "save/file.h"
#include "save/history.h"
#include "save/layout.h"
#include "save/roster.h"
#include "save/stage.h"
#include "testsupport/party_bytes.h"
#include "vocab/vocabulary.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBenchFileSize = 2048;
constexpr int kSizes[] = {16, 64, 128};
constexpr double kGoalRatio = 1.2;

std::string PartyName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "party%03d.dat", i % 1000);
  return name;
}

// A party file whose stage differs from file to file.
std::vector<std::uint8_t> PartyFile(int i) {
  return PartyBytes(kBenchFileSize, static_cast<unsigned>(i))
      .Stage(static_cast<std::uint8_t>(i % kStageNames.count()))
      .bytes;
}

bool WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "file_bench: %s\n", what);
  std::exit(1);
}

// A folder of n party files, made current until the object goes.
class PartyFolder {
 public:
  PartyFolder(const fs::path& root, const std::string& leaf, int n)
      : previous_(fs::current_path()) {
    path_ = root / leaf;
    fs::create_directories(path_);
    fs::current_path(path_);
    for (int i = 1; i <= n; ++i) {
      if (!WriteBytes(PartyName(i), PartyFile(i))) {
        Fail("cannot write a party file");
      }
      names_.push_back(PartyName(i));
    }
  }
  ~PartyFolder() { fs::current_path(previous_); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  fs::path previous_;
  fs::path path_;
  std::vector<std::string> names_;
};

class CountingVisitor final : public DirectoryLister::Visitor {
 public:
  bool Visit(const char*, const EntryStamp&) override {
    ++count;
    return true;
  }
  int count = 0;
};

// The four measured loops over one folder; each returns a value that
// depends on the work, so that none is skipped.
struct Workload {
  const std::vector<std::string>& names;
  CFile file;
  PlatformDirectoryLister lister;
  SaveCatalogue catalogue;

  explicit Workload(const std::vector<std::string>& n) : names(n) {}

  long Catalogue() {
    if (BuildCatalogue(file, lister, catalogue) != ListResult::kListed) Fail("the listing failed");
    const int count = catalogue.count;
    if (count != static_cast<int>(names.size())) Fail("the catalogue missed files");
    return count + catalogue.currentStage;
  }
  long Floor() { return RawReadLoop(names, kStageOffset); }
  long Listing() {
    CountingVisitor visitor;
    lister.ForEachMatch(kPartyFilePattern, visitor);
    return visitor.count;
  }
  // The catalogue's per-file work alone: ReadStage on every entry.
  long Stages() {
    long sum = 0;
    for (int i = 0; i < catalogue.count; ++i) {
      if (ReadStage(file, catalogue, i) != Outcome::kDone) Fail("ReadStage failed");
      sum += catalogue.currentStage;
    }
    return sum;
  }
};

enum Loop { kCatalogue, kFloor, kListing, kStages, kLoopCount };
const char* const kLoopNames[kLoopCount] = {"catalogue", "floor", "listing", "ReadStage"};

long RunLoop(Workload& w, int loop) {
  switch (loop) {
    case kCatalogue:
      return w.Catalogue();
    case kFloor:
      return w.Floor();
    case kListing:
      return w.Listing();
    default:
      return w.Stages();
  }
}

// Seconds per call of one loop, over reps calls.
double TimeLoop(Workload& w, int loop, int reps, long& sink) {
  const double start = NowSeconds();
  for (int r = 0; r < reps; ++r) sink += RunLoop(w, loop);
  return (NowSeconds() - start) / reps;
}

struct SizeResult {
  int files;
  int reps;
  double median[kLoopCount];
  // The median of each run's catalogue/floor: the two loops of one run
  // follow each other, so a change of load between runs cancels out.
  double ratio;
};

SizeResult MeasureSize(const fs::path& root, int n, int runs, double target) {
  PartyFolder folder(root, "n" + std::to_string(n), n);
  Workload w(folder.names());
  long sink = 0;
  w.Catalogue();  // fills the catalogue ReadStage walks, warms the cache
  // Enough repetitions that one timed run of the floor lasts target seconds.
  int reps = 1;
  while (reps < (1 << 20) && TimeLoop(w, kFloor, reps, sink) * reps < target) reps *= 2;
  std::vector<double> samples[kLoopCount];
  for (int run = 0; run < runs; ++run) {
    // A different loop goes first in each run, so drifting load hits all.
    for (int k = 0; k < kLoopCount; ++k) {
      const int loop = (run + k) % kLoopCount;
      samples[loop].push_back(TimeLoop(w, loop, reps, sink));
    }
  }
  if (sink == 42) std::printf(" ");
  SizeResult result{n, reps, {}, 0};
  for (int k = 0; k < kLoopCount; ++k) result.median[k] = Median(samples[k]);
  std::vector<double> ratios;
  for (int run = 0; run < runs; ++run) {
    ratios.push_back(samples[kCatalogue][run] / samples[kFloor][run]);
  }
  result.ratio = Median(ratios);
  return result;
}

void CatalogueBench(const fs::path& root, int runs, double target) {
  std::printf("== catalogue build vs floor (%s)\n", kPlatformName);
  std::printf("catalogue: BuildCatalogue with CFile and PlatformDirectoryLister\n");
  std::printf("floor:     %s per file\n", kFloorCalls);
  std::printf("listing:   the directory search alone; ReadStage: the per-file work alone\n");
  std::printf("medians of %d runs of reps builds each; us per build (us per file);\n", runs);
  std::printf("ratio: median of the runs' catalogue/floor\n");
  std::printf("%5s %6s %20s %20s %20s %20s %8s\n", "files", "reps", kLoopNames[0], kLoopNames[1],
              kLoopNames[2], kLoopNames[3], "ratio");
  double lastRatio = 0;
  for (int n : kSizes) {
    const SizeResult r = MeasureSize(root, n, runs, target);
    std::printf("%5d %6d", r.files, r.reps);
    for (double m : r.median) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%.1f (%.2f)", m * 1e6, m * 1e6 / n);
      std::printf(" %20s", cell);
    }
    lastRatio = r.ratio;
    std::printf(" %8.3f\n", lastRatio);
  }
  std::printf("%s: ratio catalogue/floor at 128 files: %.3f (goal <= %.2f): %s\n", kPlatformName,
              lastRatio, kGoalRatio, lastRatio <= kGoalRatio ? "met" : "MISSED");
}

// ---------------------------------------------------------------------------
// Bytes written per operation.

struct Field {
  std::string name;
  std::int64_t offset;
  std::size_t width;
};

std::vector<Field> KnownFields(int slot) {
  std::vector<Field> fields = {
      {"search", kBasicDataOffsets[kBasicSearch], kBasicDataWidths[kBasicSearch]},
      {"money", kBasicDataOffsets[kBasicMoney], kBasicDataWidths[kBasicMoney]},
      {"party level", kBasicDataOffsets[kBasicLevel], kBasicDataWidths[kBasicLevel]},
      {"stage", kStageOffset, kStageWidth},
  };
  const std::int64_t base = kMemberSlotOffsets[slot];
  const char* const names[] = {"character", "name",     "class", "attribute",
                               "level",     "movement", "jump"};
  for (int f = 0; f < kFieldFirstSkill; ++f) {
    fields.push_back(
        {names[f], base + kMemberFieldOffsets[f], static_cast<std::size_t>(kMemberFieldWidths[f])});
  }
  for (int k = 0; k < kSkillCount; ++k) {
    fields.push_back({"skill " + std::to_string(k + 1),
                      base + kMemberFieldOffsets[kFieldFirstSkill] + kSkillFieldWidth * k,
                      kSkillFieldWidth});
  }
  return fields;
}

std::size_t TotalBytes(const CountingFile& counting) {
  std::size_t total = 0;
  for (const auto& w : counting.writes()) total += w.size;
  return total;
}

// Prints the writes of the last operation, each with the field it went to.
// Whether they are right is for save_test; this counts them.
std::size_t PrintWrites(const char* operation, const CountingFile& counting,
                        const std::vector<Field>& fields) {
  const std::size_t total = TotalBytes(counting);
  std::printf("%-40s %3zu bytes in %2zu writes, %d open\n", operation, total,
              counting.writes().size(), counting.opens());
  for (const auto& w : counting.writes()) {
    const Field* match = nullptr;
    for (const Field& f : fields) {
      if (f.offset == w.offset && f.width == w.size) match = &f;
    }
    std::printf("    %-12s %5lld %3zu\n", match != nullptr ? match->name.c_str() : "(no field)",
                static_cast<long long>(w.offset), w.size);
  }
  return total;
}

// The first character row after `after` that the slot may hold.
int AllowedCharacter(int slot, int after) {
  for (int row = after + 1; kCharacterNames.HasRow(row); ++row) {
    if (IsCharacterAllowed(row, slot)) return row;
  }
  Fail("no character row left for the slot");
}

// A member write with every combo selected and the given character; the
// rows shift with first, so that two writes differ.
MemberInput AllSelected(int first, int character) {
  MemberInput all;
  all.characterRow = character;
  all.classRow = first + 2;
  all.attributeRow = first + 1;
  all.levelText = first == 0 ? "50" : "70";
  all.movementText = first == 0 ? "5" : "7";
  all.jumpText = first == 0 ? "4" : "6";
  for (int k = 0; k < kSkillCount; ++k) all.skillRows[k] = first + k;
  return all;
}

std::int64_t SkillOffset(int slot, int k) {
  return kMemberSlotOffsets[slot] + kMemberFieldOffsets[kFieldFirstSkill] + kSkillFieldWidth * k;
}

// Skills whose stored bytes are no row of the skill table: a value past
// the rows, upper bytes beside a row, the no-skill row's own number, and
// the no-skill byte without its upper bytes.
constexpr std::uint8_t kRowlessSkills[][kSkillFieldWidth] = {
    {200, 0, 0, 0}, {5, 1, 0, 0}, {83, 0, 0, 0}, {0xFF, 0, 0, 0}};
constexpr int kRowlessCount = sizeof kRowlessSkills / sizeof kRowlessSkills[0];

// The file of the member benches: slots 0 and 1 held, slot 1's name field
// the filler's bytes, not the table's name; with rowless, slot 1's first
// skills are kRowlessSkills and the next one a row.
std::vector<std::uint8_t> MemberFile(int slot, bool rowless) {
  PartyBytes party(kBenchFileSize, 7);
  party.Stage(2).Member(0, static_cast<std::uint8_t>(AllowedCharacter(0, -1)));
  party.Member(slot, static_cast<std::uint8_t>(AllowedCharacter(slot, -1)), 1, 2, 10, 5, 4);
  if (rowless) {
    for (int k = 0; k < kRowlessCount; ++k) {
      for (int b = 0; b < kSkillFieldWidth; ++b) {
        party.bytes[SkillOffset(slot, k) + b] = kRowlessSkills[k][b];
      }
    }
    party.Skill(slot, kRowlessCount, 12);
  }
  return party.bytes;
}

std::vector<std::uint8_t> FileBytes(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) Fail("cannot read a party file back");
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
    bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(f);
  return bytes;
}

// The extended panel as the editor shows a held member: each combo on the
// row its stored bytes are, or on none; the numbers as stored.
struct ShownMember {
  explicit ShownMember(const MemberRecord& m) {
    input.characterRow = CharacterRowForValue(m.character);
    input.classRow = ClassRowForValue(m.classIndex);
    input.attributeRow = AttributeRowForValue(m.attribute);
    level = std::to_string(m.level);
    movement = std::to_string(m.movement);
    jump = std::to_string(m.jump);
    for (int k = 0; k < kSkillCount; ++k) input.skillRows[k] = SkillRowOf(m, k);
    input.levelText = level.c_str();
    input.movementText = movement.c_str();
    input.jumpText = jump.c_str();
  }
  ShownMember(const ShownMember&) = delete;
  ShownMember& operator=(const ShownMember&) = delete;

  MemberInput input;
  std::string level, movement, jump;
};

// One party file in a folder of its own, read and written through a
// counting file; the member writes go to slot 1.
struct CountedSave {
  CountedSave(const fs::path& root, const char* leaf, bool rowless = false)
      : folder(root, leaf, 1), name(folder.names()[0]) {
    if (!WriteBytes(name, MemberFile(kSlot, rowless))) Fail("cannot write the member file");
  }

  static constexpr int kSlot = 1;
  PartyFolder folder;
  std::string name;
  CFile real;
  CountingFile counting{real};
  PlatformDirectoryLister lister;
  std::vector<Field> fields = KnownFields(kSlot);
};

// The member held as the panel shows it, read through the real file.
void ReadHeld(CountedSave& save, Roster& roster) {
  if (ReadMember(save.real, save.name.c_str(), CountedSave::kSlot, roster) != Outcome::kDone) {
    Fail("the member could not be read");
  }
}

void WriteBench(const fs::path& root) {
  std::printf("== bytes written per operation, counted at the file seam (%s)\n", kPlatformName);
  CountedSave save(root, "writes");
  CountingFile& counting = save.counting;
  const std::string& name = save.name;
  const int slot = CountedSave::kSlot;

  auto run = [&](const char* operation, auto&& call) {
    counting.Reset();
    if (call() != Outcome::kDone) Fail("a write did not reach the file");
    return PrintWrites(operation, counting, save.fields);
  };

  SaveCatalogue catalogue;
  counting.Reset();
  if (BuildCatalogue(counting, save.lister, catalogue) != ListResult::kListed ||
      catalogue.count != 1) {
    Fail("the write folder has no save");
  }
  std::printf("%-40s %3zu bytes in %2zu writes, %d open, %lld byte read\n", "BuildCatalogue",
              TotalBytes(counting), counting.writes().size(), counting.opens(),
              static_cast<long long>(counting.bytesRead()));

  BasicData data;
  const std::size_t basic = run("WriteBasicData", [&] {
    return WriteBasicData(counting, name.c_str(), BasicTexts{"12", "3456", "42"}, data);
  });
  const std::size_t stage =
      run("WriteStage", [&] { return WriteStage(counting, catalogue, 0, 3); });

  Roster roster;
  ReadHeld(save, roster);
  // A new character brings its name field; the same one leaves it.
  int character = AllowedCharacter(slot, roster.members[slot].character);
  const MemberInput all = AllSelected(0, character);
  const std::size_t member = run("WriteMember, all selected", [&] {
    return WriteMember(counting, name.c_str(), slot, all, roster);
  });
  const std::size_t same = run("WriteMember, all selected, same character", [&] {
    return WriteMember(counting, name.c_str(), slot, AllSelected(1, character), roster);
  });
  character = AllowedCharacter(slot, character);
  MemberInput withStage = AllSelected(0, character);
  withStage.stageRow = 4;
  const std::size_t memberStage = run("WriteMember, all selected, with stage", [&] {
    return WriteMember(counting, name.c_str(), slot, withStage, roster);
  });
  const int memberStageOpens = counting.opens();
  MemberInput none;
  none.levelText = "60";
  none.movementText = "6";
  none.jumpText = "3";
  const std::size_t bare = run("WriteMember, no selections", [&] {
    return WriteMember(counting, name.c_str(), slot, none, roster);
  });
  std::printf(
      "%s: bytes per write: basic %zu, stage %zu, member %zu (same character %zu, no selections "
      "%zu), member+stage %zu in %d open\n",
      kPlatformName, basic, stage, member, same, bare, memberStage, memberStageOpens);
}

// A member whose first skills are no row, written as the panel shows it
// with only a new level typed: the write must leave those skills' bytes,
// and every byte but the level's, as they were.
void RowlessBench(const fs::path& root) {
  std::printf("== a member whose skills have no row, only the level typed (%s)\n", kPlatformName);
  CountedSave save(root, "rowless", true);
  const int slot = CountedSave::kSlot;
  Roster roster;
  ReadHeld(save, roster);
  ShownMember shown(roster.members[slot]);
  for (int k = 0; k < kRowlessCount; ++k) {
    if (shown.input.skillRows[k] != -1) Fail("a skill without a row shows a row");
  }
  if (shown.input.skillRows[kRowlessCount] == -1) Fail("a skill with a row shows none");
  shown.level = "60";
  shown.input.levelText = shown.level.c_str();

  const std::vector<std::uint8_t> before = FileBytes(save.name);
  save.counting.Reset();
  if (WriteMember(save.counting, save.name.c_str(), slot, shown.input, roster) != Outcome::kDone) {
    Fail("the member write did not reach the file");
  }
  char label[64];
  std::snprintf(label, sizeof label, "WriteMember, %d skills without a row", kRowlessCount);
  const std::size_t total = PrintWrites(label, save.counting, save.fields);

  std::size_t rowlessWritten = 0;
  for (const auto& w : save.counting.writes()) {
    for (int k = 0; k < kRowlessCount; ++k) {
      const std::int64_t at = SkillOffset(slot, k);
      const std::int64_t from = std::max<std::int64_t>(at, w.offset);
      const std::int64_t to = std::min<std::int64_t>(at + kSkillFieldWidth, w.offset + w.size);
      if (to > from) rowlessWritten += static_cast<std::size_t>(to - from);
    }
  }
  const std::vector<std::uint8_t> after = FileBytes(save.name);
  if (after.size() != before.size()) Fail("the member write changed the file's length");
  for (int k = 0; k < kRowlessCount; ++k) {
    if (std::memcmp(&after[SkillOffset(slot, k)], kRowlessSkills[k], kSkillFieldWidth) != 0) {
      Fail("the member write changed the bytes of a skill without a row");
    }
  }
  const std::int64_t levelAt = kMemberSlotOffsets[slot] + kMemberFieldOffsets[kFieldLevel];
  std::size_t changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    ++changed;
    if (static_cast<std::int64_t>(i) != levelAt) Fail("the member write changed a byte not typed");
  }
  if (after[levelAt] != 60) Fail("the member write did not store the level");
  std::printf(
      "%s: bytes per write: member with %d skills without a row %zu, of those skills' %d bytes "
      "%zu written, %zu byte of the file changed (the level); their bytes are unchanged\n",
      kPlatformName, kRowlessCount, total, kRowlessCount * kSkillFieldWidth, rowlessWritten,
      changed);
}

// One write as the window makes it, through a recording file, then its
// undo through the same file.
struct UndoCount {
  std::size_t write = 0;
  int writeOpens = 0;
  std::size_t undo = 0;
};

UndoCount UndoBench(const char* operation, WriteKind kind, int slot, CountedSave& save,
                    const std::function<Outcome(FileAccess&)>& write) {
  UndoCount count;
  CountingFile& counting = save.counting;
  const std::string& name = save.name;
  RecordingFile recorder(counting);
  Fingerprint shown;
  if (ReadFingerprint(counting, name.c_str(), shown) != Outcome::kDone) {
    Fail("the undo's file could not be read");
  }
  counting.Reset();
  recorder.Begin(name.c_str(), kind, slot, "", shown);
  const Outcome wrote = write(recorder);
  WriteRecord record;
  if (!recorder.Finish(record) || wrote != Outcome::kDone) Fail("a write did not reach the file");
  count.write = TotalBytes(counting);
  count.writeOpens = counting.opens();

  counting.Reset();
  if (UndoWrite(recorder, record) != Outcome::kDone) Fail("an undo did not reach the file");
  char label[64];
  std::snprintf(label, sizeof label, "undo of %s", operation);
  count.undo = PrintWrites(label, counting, save.fields);
  return count;
}

// The bytes an undo writes, beside the bytes of the write it takes back.
void UndoBenchAll(const fs::path& root) {
  std::printf("== bytes written per undo, counted at the file seam (%s)\n", kPlatformName);
  CountedSave save(root, "undo");
  const std::string& name = save.name;
  const int slot = CountedSave::kSlot;

  const UndoCount basic =
      UndoBench("WriteBasicData", WriteKind::kBasic, 0, save, [&](FileAccess& file) {
        BasicData data;
        return WriteBasicData(file, name.c_str(), BasicTexts{"7", "4321", "33"}, data);
      });

  Roster roster;
  ReadHeld(save, roster);
  MemberInput all = AllSelected(1, AllowedCharacter(slot, roster.members[slot].character));
  all.stageRow = 5;
  const UndoCount member = UndoBench(
      "WriteMember with stage", WriteKind::kMember, slot, save,
      [&](FileAccess& file) { return WriteMember(file, name.c_str(), slot, all, roster); });
  std::printf(
      "%s: bytes per undo: basic %zu (write %zu), member+stage %zu (write %zu in %d open)\n",
      kPlatformName, basic.undo, basic.write, member.undo, member.write, member.writeOpens);
}

fs::path MakeRoot() {
  const fs::path root = fs::temp_directory_path() / ("yrrn-bench-" + std::to_string(ProcessId()));
  fs::remove_all(root);
  fs::create_directories(root);
  return root;
}

int Trace(int n) {
  const fs::path root = MakeRoot();
  {
    PartyFolder folder(root, "trace", n);
    Workload w(folder.names());
    long sink = 0;
    TraceMark();
    sink += w.Catalogue();
    TraceMark();
    sink += w.Floor();
    TraceMark();
    std::printf("traced %d files (%ld)\n", n, sink);
  }
  fs::remove_all(root);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  double target = 0.05;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) return Trace(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--target-ms") == 0 && i + 1 < argc) {
      target = std::atof(argv[++i]) / 1000;
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      runs = 3;
      target = 0.002;
    } else {
      std::fprintf(stderr, "usage: file_bench [--runs N] [--target-ms T] [--quick] | --trace N\n");
      return 2;
    }
  }
  if (runs < 1) runs = 1;
  const fs::path root = MakeRoot();
  CatalogueBench(root, runs, target);
  WriteBench(root);
  RowlessBench(root);
  UndoBenchAll(root);
  fs::remove_all(root);
  std::fflush(stdout);
  return 0;
}
