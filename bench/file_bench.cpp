// file_bench: the catalogue build against the cheapest possible read of the
// same files, the bytes each write operation puts into a party file, and the
// bytes an undo of a write puts back. It times and counts; save_test checks
// that each write and undo touches exactly its fields.
//
//   file_bench [--runs N] [--target-ms T] [--quick]
//                                    both measurements: N runs (15) of
//                                    loops that last about T ms (50) each
//   file_bench --trace N             one catalogue build and one floor loop
//                                    over N files between getppid() marks,
//                                    for counting system calls with strace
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
  bool Visit(const char*) override {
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
    const int count = BuildCatalogue(file, lister, catalogue);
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

class YesDialog final : public MemberWriteDialog {
 public:
  void ShowRefusal(const char*) override {}
  void ShowLimited(std::int32_t, std::int32_t, std::int32_t) override {}
  bool Confirm(const char*) override { return true; }
};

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
  std::printf("%-32s %3zu bytes in %2zu writes, %d open\n", operation, total,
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

// A member write of the slot with every combo selected; the rows shift
// with first, so that two writes differ.
MemberInput AllSelected(int slot, int first) {
  MemberInput all;
  all.characterRow = 0;
  while (!IsCharacterAllowed(all.characterRow, slot)) ++all.characterRow;
  all.classRow = first + 2;
  all.attributeRow = first + 1;
  all.levelText = first == 0 ? "50" : "70";
  all.movementText = first == 0 ? "5" : "7";
  all.jumpText = first == 0 ? "4" : "6";
  for (int k = 0; k < kSkillCount; ++k) all.skillRows[k] = first + k;
  return all;
}

// One party file in a folder of its own, read and written through a
// counting file; the member writes go to slot 1.
struct CountedSave {
  CountedSave(const fs::path& root, const char* leaf)
      : folder(root, leaf, 1), name(folder.names()[0]) {}

  static constexpr int kSlot = 1;
  PartyFolder folder;
  std::string name;
  CFile real;
  CountingFile counting{real};
  PlatformDirectoryLister lister;
  std::vector<Field> fields = KnownFields(kSlot);
};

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
  if (BuildCatalogue(counting, save.lister, catalogue) != 1) Fail("the write folder has no save");
  std::printf("%-32s %3zu bytes in %2zu writes, %d open, %lld byte read\n", "BuildCatalogue",
              TotalBytes(counting), counting.writes().size(), counting.opens(),
              static_cast<long long>(counting.bytesRead()));

  BasicData data;
  const std::size_t basic = run("WriteBasicData", [&] {
    return WriteBasicData(counting, name.c_str(), BasicTexts{"12", "3456", "42"}, data);
  });
  const std::size_t stage =
      run("WriteStage", [&] { return WriteStage(counting, catalogue, 0, 3); });

  YesDialog dialog;
  Roster roster;
  const MemberInput all = AllSelected(slot, 0);
  const std::size_t member = run("WriteMember, all selected", [&] {
    return WriteMember(counting, name.c_str(), slot, all, dialog, roster);
  });
  MemberInput none;
  none.levelText = "60";
  none.movementText = "6";
  none.jumpText = "3";
  const std::size_t bare = run("WriteMember, no selections", [&] {
    return WriteMember(counting, name.c_str(), slot, none, dialog, roster);
  });
  std::printf("%s: bytes per write: basic %zu, stage %zu, member %zu (no selections %zu)\n",
              kPlatformName, basic, stage, member, bare);
}

// One write as the window makes it, through a recording file, then its
// undo through the same file.
struct UndoCount {
  std::size_t write = 0;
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

  SaveCatalogue catalogue;
  if (BuildCatalogue(save.counting, save.lister, catalogue) != 1) {
    Fail("the undo folder has no save");
  }
  const MemberInput all = AllSelected(slot, 1);
  YesDialog dialog;
  Roster roster;
  const UndoCount member =
      UndoBench("WriteMember+WriteStage", WriteKind::kMember, slot, save, [&](FileAccess& file) {
        const Outcome wrote = WriteMember(file, name.c_str(), slot, all, dialog, roster);
        return wrote == Outcome::kDone ? WriteStage(file, catalogue, 0, 5) : wrote;
      });
  std::printf("%s: bytes per undo: basic %zu (write %zu), member+stage %zu (write %zu)\n",
              kPlatformName, basic.undo, basic.write, member.undo, member.write);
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
  UndoBenchAll(root);
  fs::remove_all(root);
  std::fflush(stdout);
  return 0;
}
