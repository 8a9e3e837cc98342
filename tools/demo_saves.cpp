// demo_saves <folder>: writes a demo game folder, the game's marker file and
// a few party files with plausible contents, the same bytes on every run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "save/layout.h"
#include "testsupport/party_bytes.h"
#include "vocab/vocabulary.h"

namespace {

constexpr int kPartyFiles = 4;
constexpr std::size_t kPartyFileSize = 2048;
constexpr std::uint32_t kFirstSeed = 0x5952524e;

// mt19937's output is fixed by the standard, a distribution's is not: map
// the raw numbers ourselves so every platform writes the same files.
class Picker {
 public:
  explicit Picker(std::uint32_t seed) : engine_(seed) {}
  int Between(int low, int high) {
    return low + static_cast<int>(engine_() % static_cast<std::uint32_t>(high - low + 1));
  }

 private:
  std::mt19937 engine_;
};

std::uint8_t U8(int value) { return static_cast<std::uint8_t>(value); }

std::vector<std::uint8_t> MakeParty(std::uint32_t seed) {
  // Bytes the editor does not know keep the builder's filler through every
  // write.
  PartyBytes party(kPartyFileSize, seed);
  Picker rng(~seed);

  // Characters any slot may hold, each at most once in a party.
  std::vector<int> characters;
  for (int row = 0; row < kCharacterNames.count(); ++row) {
    if (IsCharacterAllowed(row, 1)) characters.push_back(row);
  }
  const int members = rng.Between(3, 6);
  for (int s = 0; s < members; ++s) {
    const int pick = rng.Between(0, static_cast<int>(characters.size()) - 1);
    const int character = characters[pick];
    characters.erase(characters.begin() + pick);
    // The party level is slot 0's level.
    party
        .Member(s, U8(character), U8(rng.Between(0, kClassNames.count() - 1)),
                AttributeValueForRow(rng.Between(0, kAttributeNames.count() - 1)),
                U8(rng.Between(kLevelRange.low, kLevelRange.high)),
                U8(rng.Between(kMovementRange.low, kMovementRange.high)),
                U8(rng.Between(kJumpRange.low, kJumpRange.high)))
        .Name(s);
    for (int k = 0; k < kSkillCount; ++k) {
      const bool none = rng.Between(0, 3) == 0;
      party.Skill(s, k, none ? kSkillNone : SkillValueForRow(rng.Between(0, kSkillNoneRow - 1)));
    }
  }
  party.Stage(U8(rng.Between(0, kStageNames.count() - 1)))
      .Money(static_cast<std::uint16_t>(rng.Between(kMoneyRange.low, kMoneyRange.high)))
      .Search(U8(rng.Between(kSearchRange.low, kSearchRange.high)));
  return party.bytes;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "demo_saves: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_saves <folder>\n");
    return 2;
  }
  const std::filesystem::path game(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(game / "save", error);
  if (error) {
    std::fprintf(stderr, "demo_saves: cannot create %s: %s\n", (game / "save").string().c_str(),
                 error.message().c_str());
    return 1;
  }
  bool ok = WriteFile(game / "vERtKA.exe", {});
  for (int i = 1; i <= kPartyFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "party%03d.dat", i);
    ok = WriteFile(game / "save" / name, MakeParty(kFirstSeed + static_cast<std::uint32_t>(i))) &&
         ok;
  }
  return ok ? 0 : 1;
}
