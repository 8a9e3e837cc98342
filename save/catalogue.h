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
  // Each entry as the listing told it when its stage was read; unknown when
  // it could not be read.
  EntryStamp stamps[kMaxSaveEntries] = {};
};

// Rebuilds the catalogue from the current directory; keeps the first 128
// matches. Returns count.
int BuildCatalogue(FileAccess& file, DirectoryLister& directory, SaveCatalogue& catalogue);

// Lists the folder again into catalogue, which holds the last listing. An
// entry whose name and stamp are as they were keeps its stage name and its
// file is not opened; every other file is read. held tells whether a file
// was held by another program: such an entry keeps the stage name it had
// and is read again by the next refresh. Returns whether any row's name or
// stage name changed.
bool RefreshCatalogue(FileAccess& file, DirectoryLister& directory, SaveCatalogue& catalogue,
                      bool& held);
