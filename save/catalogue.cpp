#include "save/catalogue.h"

#include <cstring>
#include <memory>

#include "save/party_io.h"
#include "save/stage.h"

namespace {

class CatalogueBuilder final : public DirectoryLister::Visitor {
 public:
  // before: the last listing, whose unchanged entries are not read again
  // (but readAnyway, when not null); null to read every file.
  CatalogueBuilder(FileAccess& file, SaveCatalogue& catalogue, const SaveCatalogue* before,
                   const char* readAnyway)
      : file_(file), catalogue_(catalogue), before_(before), readAnyway_(readAnyway) {}

  bool Visit(const char* name, const EntryStamp& stamp) override {
    if (catalogue_.count >= kMaxSaveEntries) return false;
    const int index = catalogue_.count;
    CopyText(catalogue_.fileNames[index], kVocabularyRowSize, name);
    ++catalogue_.count;
    const int was = Before(name);
    const bool forced = readAnyway_ != nullptr && std::strcmp(readAnyway_, name) == 0;
    if (was >= 0 && !forced && stamp.known() && before_->stamps[was] == stamp) {
      CopyText(catalogue_.stageNames[index], kVocabularyRowSize, before_->stageNames[was]);
      catalogue_.stamps[index] = stamp;
    } else {
      // A file that cannot be read is listed all the same, with no stage name.
      const Outcome outcome = ReadStage(file_, catalogue_, index);
      catalogue_.stamps[index] = Succeeded(outcome) ? stamp : EntryStamp();
      // Held, or cut short as while the game writes it anew: what it held
      // until then.
      if (outcome == Outcome::kInUse || outcome == Outcome::kTooShort) {
        held_ = true;
        if (was >= 0) {
          CopyText(catalogue_.stageNames[index], kVocabularyRowSize, before_->stageNames[was]);
        }
      }
    }
    return catalogue_.count < kMaxSaveEntries;
  }

  bool held() const { return held_; }

 private:
  int Before(const char* name) const {
    if (before_ == nullptr) return -1;
    for (int i = 0; i < before_->count; ++i) {
      if (std::strcmp(before_->fileNames[i], name) == 0) return i;
    }
    return -1;
  }

  FileAccess& file_;
  SaveCatalogue& catalogue_;
  const SaveCatalogue* before_;
  const char* readAnyway_;
  bool held_ = false;
};

}  // namespace

ListResult BuildCatalogue(FileAccess& file, DirectoryLister& directory, SaveCatalogue& catalogue) {
  // On the heap: a catalogue is large, and the window's thread holds one already.
  const std::unique_ptr<SaveCatalogue> before(new SaveCatalogue(catalogue));
  catalogue.count = 0;
  CatalogueBuilder builder(file, catalogue, nullptr, nullptr);
  if (directory.ForEachMatch(kPartyFilePattern, builder) == ListResult::kListed) {
    return ListResult::kListed;
  }
  catalogue = *before;
  return ListResult::kFailed;
}

CatalogueRefresh RefreshCatalogue(FileAccess& file, DirectoryLister& directory,
                                  SaveCatalogue& catalogue, const char* readAnyway) {
  const std::unique_ptr<SaveCatalogue> before(new SaveCatalogue(catalogue));
  catalogue.count = 0;
  CatalogueBuilder builder(file, catalogue, before.get(), readAnyway);
  CatalogueRefresh refresh;
  if (directory.ForEachMatch(kPartyFilePattern, builder) != ListResult::kListed) {
    catalogue = *before;
    refresh.listed = false;
    return refresh;
  }
  refresh.held = builder.held();
  refresh.changed = catalogue.count != before->count;
  for (int i = 0; i < catalogue.count && !refresh.changed; ++i) {
    refresh.changed = std::strcmp(catalogue.fileNames[i], before->fileNames[i]) != 0 ||
                      std::strcmp(catalogue.stageNames[i], before->stageNames[i]) != 0;
  }
  return refresh;
}
