#include "save/catalogue.h"

#include "save/layout.h"
#include "save/party_io.h"

namespace {

// ReadStage proper; index is checked by the callers, since during a build
// the entry being added lies at count.
Outcome ReadStageOf(FileAccess& file, SaveCatalogue& catalogue, int index) {
  char* stageName = catalogue.stageNames[index];
  const Outcome opened = OpenPartyFile(file, catalogue.fileNames[index], OpenMode::kRead);
  if (opened != Outcome::kDone) {
    // Not the previous file's stage: an entry names only what its own file holds.
    CopyText(stageName, kVocabularyRowSize, "");
    return opened;
  }
  std::uint8_t stage = 0;
  if (!ReadAt(file, kStageOffset, &stage, 1)) {
    CopyText(stageName, kVocabularyRowSize, "");
    return CloseWith(file, Outcome::kIoFailed);
  }
  file.Close();
  catalogue.currentStage = stage;
  CopyText(stageName, kVocabularyRowSize, kStageNames.Text(stage));
  return Outcome::kDone;
}

class CatalogueBuilder final : public DirectoryLister::Visitor {
 public:
  CatalogueBuilder(FileAccess& file, SaveCatalogue& catalogue)
      : file_(file), catalogue_(catalogue) {}

  bool Visit(const char* name) override {
    if (catalogue_.count >= kMaxSaveEntries) return false;
    const int index = catalogue_.count;
    CopyText(catalogue_.fileNames[index], kVocabularyRowSize, name);
    ReadStageOf(file_, catalogue_, index);
    ++catalogue_.count;
    return catalogue_.count < kMaxSaveEntries;
  }

 private:
  FileAccess& file_;
  SaveCatalogue& catalogue_;
};

}  // namespace

int BuildCatalogue(FileAccess& file, DirectoryLister& directory, SaveCatalogue& catalogue) {
  catalogue.count = 0;
  CatalogueBuilder builder(file, catalogue);
  directory.ForEachMatch(kPartyFilePattern, builder);
  return catalogue.count;
}

Outcome ReadStage(FileAccess& file, SaveCatalogue& catalogue, int index) {
  if (index < 0 || index >= catalogue.count || index >= kMaxSaveEntries) {
    return Outcome::kNoSelection;
  }
  return ReadStageOf(file, catalogue, index);
}
