#include "app/discovery.h"

namespace {

const char kAskToSearch[] = "vERtKA.exe が見つかりません．ヴェルティカを探しますか？";
const char kBrowseTitle[] = "ヴェルティカをインストールしたフォルダを選択して下さい．";
constexpr int kDeclinedStatus = 3;

}  // namespace

void DiscoverGameFolder(StartupPlatform& platform) {
  while (!platform.EntryExists(kGameExecutable)) {
    if (!platform.AskYesNo(kAskToSearch)) {
      platform.Exit(kDeclinedStatus);
      return;
    }
    // A chosen folder stays current even without the game; the next test is made there.
    platform.ChooseFolder(kBrowseTitle);
  }
  // Without a save folder the game folder stays current.
  platform.EnterFolder(kSaveFolder);
}
