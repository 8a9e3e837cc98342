// demo_saves <folder>: writes a demo game folder, the game's marker file and
// a few party files with plausible contents, the same bytes on every run.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "save/layout.h"
#include "vocab/vocabulary.h"

namespace {

constexpr int kPartyFiles = 4;
constexpr std::size_t kPartyFileSize = 2048;
constexpr std::uint32_t kFirstSeed = 0x5952524e;

// mt19937's output is fixed by the standard, a distribution's is not: map
// the raw numbers ourselves so every platform writes the same files.
class Filler {
 public:
  explicit Filler(std::uint32_t seed) : engine_(seed) {}
  int Between(int low, int high) {
    return low + static_cast<int>(engine_() % static_cast<std::uint32_t>(high - low + 1));
  }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

std::uint8_t U8(int value) { return static_cast<std::uint8_t>(value); }

void PutName(std::uint8_t* field, const char* name) {
  std::size_t length = std::strlen(name);
  if (length > kNameFieldWidth - 1) length = kNameFieldWidth - 1;
  std::memset(field, 0, kNameFieldWidth);
  std::memcpy(field, name, length);
}

std::vector<std::uint8_t> MakeParty(std::uint32_t seed) {
  Filler rng(seed);
  // Bytes the editor does not know keep this filler through every write.
  std::vector<std::uint8_t> file(kPartyFileSize);
  for (auto& byte : file) byte = rng.Byte();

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

    std::uint8_t* slot = &file[kMemberSlotOffsets[s]];
    slot[kMemberFieldOffsets[kFieldCharacter]] = U8(character);
    PutName(slot + kMemberFieldOffsets[kFieldName], kCharacterNames.Text(character));
    slot[kMemberFieldOffsets[kFieldClass]] = U8(rng.Between(0, kClassNames.count() - 1));
    slot[kMemberFieldOffsets[kFieldAttribute]] =
        AttributeValueForRow(rng.Between(0, kAttributeNames.count() - 1));
    slot[kMemberFieldOffsets[kFieldLevel]] = U8(rng.Between(kLevelRange.low, kLevelRange.high));
    slot[kMemberFieldOffsets[kFieldMovement]] =
        U8(rng.Between(kMovementRange.low, kMovementRange.high));
    slot[kMemberFieldOffsets[kFieldJump]] = U8(rng.Between(kJumpRange.low, kJumpRange.high));
    for (int k = 0; k < kSkillCount; ++k) {
      std::uint8_t* skill = slot + kMemberFieldOffsets[kFieldFirstSkill] + kSkillFieldWidth * k;
      const bool none = rng.Between(0, 3) == 0;
      const int value = none ? -1 : rng.Between(0, kSkillNoneRow - 1);
      for (int i = 0; i < kSkillFieldWidth; ++i) skill[i] = U8(value >> (8 * i));
    }
  }
  file[kMemberSlotOffsets[members]] = kRosterEnd;

  file[kStageOffset] = U8(rng.Between(0, kStageNames.count() - 1));
  const int money = rng.Between(kMoneyRange.low, kMoneyRange.high);
  file[kBasicDataOffsets[kBasicMoney]] = U8(money);
  file[kBasicDataOffsets[kBasicMoney] + 1] = U8(money >> 8);
  file[kBasicDataOffsets[kBasicSearch]] = U8(rng.Between(kSearchRange.low, kSearchRange.high));
  // The party level is slot 0's level byte: nothing more to write.
  return file;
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
