// Every read of a party file, on any contents and length and under faults of
// the file seam, and the names shown for what was read.
//
// Input: the 13-byte setup of memory_file.h (names, faults), one signed byte
// each for an extra member slot and an extra catalogue index, the names,
// and the rest is the party file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/memory_file.h"
#include "fuzz/read_checks.h"

namespace {

// Used when the listing yields nothing, so the reads still see the file.
constexpr char kUnlistedName[] = "party000.dat";
constexpr int kEntriesRead = 8;

void ReadEverything(MemoryFile& file, const char* name, int extraSlot, HeldState& held) {
  CheckedReadBasicData(file, name, held.basic);
  CheckedReadRoster(file, name, held.roster);
  for (int slot = 0; slot < 9; ++slot) CheckedReadMember(file, name, slot, held.roster);
  for (int slot : {-1, 9, INT_MIN, INT_MAX, extraSlot}) {
    CheckedReadMember(file, name, slot, held.roster);
  }
  CheckShownNames(held);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const FuzzSetup setup = ReadSetup(in);
  const int extraSlot = in.Signed();
  const int extraIndex = in.Signed();
  ListedNames lister(ReadNames(in, setup));
  MemoryFolder folder;
  MemoryFile file(folder, in.Rest(), setup.faults, /*writable=*/false);

  HeldState* const held = &FreshHeld();
  CheckedBuildCatalogue(file, lister, held->catalogue);
  SaveCatalogue& catalogue = held->catalogue;
  // A full catalogue proves its limit in the build; reading all 128 entries
  // again would only slow the fuzzer down.
  std::vector<int> entries;
  for (int i = 0; i < catalogue.count && i < kEntriesRead; ++i) entries.push_back(i);
  if (catalogue.count > kEntriesRead) entries.push_back(catalogue.count - 1);
  for (int i : entries) CheckedReadStage(file, catalogue, i);
  for (int index : {-1, catalogue.count, 128, INT_MIN, INT_MAX, extraIndex}) {
    CheckedReadStage(file, catalogue, index);
  }
  CheckShownNames(*held);

  if (catalogue.count == 0) ReadEverything(file, kUnlistedName, extraSlot, *held);
  for (int i : entries) ReadEverything(file, catalogue.fileNames[i], extraSlot, *held);
  return 0;
}
