#include "save/stage.h"

#include <cstdint>

#include "save/layout.h"
#include "save/party_io.h"

namespace {

bool HoldsEntry(const SaveCatalogue& catalogue, int index) {
  return index >= 0 && index < catalogue.count && index < kMaxSaveEntries;
}

}  // namespace

Outcome ReadStage(FileAccess& file, SaveCatalogue& catalogue, int index) {
  if (!HoldsEntry(catalogue, index)) return Outcome::kNoSelection;
  char* stageName = catalogue.stageNames[index];
  const Outcome opened = OpenPartyFile(file, catalogue.fileNames[index], OpenMode::kRead);
  // Not the previous file's stage: an entry names only what its own file
  // holds. Its stamp is forgotten, so that the next refresh reads it even
  // when the listing finds it unchanged.
  if (opened != Outcome::kDone) {
    CopyText(stageName, kVocabularyRowSize, "");
    catalogue.stamps[index] = EntryStamp();
    return opened;
  }
  std::uint8_t stage = 0;
  if (!ReadAt(file, kStageOffset, &stage, 1)) {
    CopyText(stageName, kVocabularyRowSize, "");
    catalogue.stamps[index] = EntryStamp();
    return CloseWith(file, Outcome::kIoFailed);
  }
  file.Close();
  catalogue.currentStage = stage;
  CopyText(stageName, kVocabularyRowSize, kStageNames.Text(stage));
  return Outcome::kDone;
}

Outcome ReadStageByte(FileAccess& file, const char* name, std::uint8_t& stage) {
  const Outcome opened = OpenPartyFile(file, name, OpenMode::kRead);
  if (opened != Outcome::kDone) return opened;
  if (!ReadAt(file, kStageOffset, &stage, 1)) return CloseWith(file, Outcome::kIoFailed);
  file.Close();
  return Outcome::kDone;
}

Outcome WriteStage(FileAccess& file, SaveCatalogue& catalogue, int index, int stageRow) {
  if (!HoldsEntry(catalogue, index)) return Outcome::kNoSelection;
  // Without a row there is no stage that is known to be valid.
  if (!kStageNames.HasRow(stageRow)) return Outcome::kNoSelection;

  const Outcome opened = OpenPartyFile(file, catalogue.fileNames[index], OpenMode::kWrite);
  if (opened != Outcome::kDone) return opened;
  const std::uint8_t stage = static_cast<std::uint8_t>(stageRow);
  if (!WriteAt(file, kStageOffset, &stage, 1)) return CloseWith(file, Outcome::kIoFailed);
  file.Close();
  catalogue.currentStage = stage;
  CopyText(catalogue.stageNames[index], kVocabularyRowSize, kStageNames.Text(stageRow));
  return Outcome::kDone;
}
