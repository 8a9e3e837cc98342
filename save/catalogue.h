// The party files of the save folder, each with the name of its stage.
#pragma once

#include <cstdint>

#include "save/directory.h"
#include "save/file.h"
#include "save/outcome.h"
#include "vocab/vocabulary.h"

inline constexpr int kMaxSaveEntries = 128;
inline constexpr char kPartyFilePattern[] = "party???.dat";

struct SaveCatalogue {
  std::int32_t count = 0;
  VocabularyRow fileNames[kMaxSaveEntries] = {};
  // The one stage value last read from or written to any party file.
  std::uint8_t currentStage = 0;
  VocabularyRow stageNames[kMaxSaveEntries] = {};
};

// Rebuilds the catalogue from the current directory; keeps the first 128
// matches. Returns count.
int BuildCatalogue(FileAccess& file, DirectoryLister& directory, SaveCatalogue& catalogue);
