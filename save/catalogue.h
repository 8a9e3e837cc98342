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

// Rebuilds the catalogue from the current directory, reading every file;
// keeps the first 128 matches (count). kFailed: the folder could not be
// listed, and the catalogue is exactly as it was before the call.
ListResult BuildCatalogue(FileAccess& file, DirectoryLister& directory, SaveCatalogue& catalogue);

struct CatalogueRefresh {
  // False: the listing failed; the catalogue is exactly as it was before the call.
  bool listed = true;
  // A row's name or stage name changed.
  bool changed = false;
  // Some file could not be read now (held by another program, or shorter
  // than a party file, as while the game writes it): it keeps the stage name
  // it had and is read again by the next refresh.
  bool held = false;
};

// Lists the folder again into catalogue, which holds the last listing. An
// entry whose name and stamp are as they were keeps its stage name and its
// file is not opened; every other file is read, and so is readAnyway (the
// file Yrrn has just written: a coarse file time may keep its stamp).
CatalogueRefresh RefreshCatalogue(FileAccess& file, DirectoryLister& directory,
                                  SaveCatalogue& catalogue, const char* readAnyway = nullptr);
