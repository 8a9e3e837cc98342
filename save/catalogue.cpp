#include "save/catalogue.h"

#include "save/party_io.h"
#include "save/stage.h"

namespace {

class CatalogueBuilder final : public DirectoryLister::Visitor {
 public:
  CatalogueBuilder(FileAccess& file, SaveCatalogue& catalogue)
      : file_(file), catalogue_(catalogue) {}

  bool Visit(const char* name) override {
    if (catalogue_.count >= kMaxSaveEntries) return false;
    const int index = catalogue_.count;
    CopyText(catalogue_.fileNames[index], kVocabularyRowSize, name);
    ++catalogue_.count;
    // A file that cannot be read is listed all the same, with no stage name.
    ReadStage(file_, catalogue_, index);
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
