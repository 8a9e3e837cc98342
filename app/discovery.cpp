#include "app/discovery.h"

#include <cstdio>

namespace {

const char kAskToSearch[] = "vERtKA.exe が見つかりません．ヴェルティカを探しますか？";
const char kBrowseTitle[] = "ヴェルティカをインストールしたフォルダを選択して下さい．";
constexpr int kDeclinedStatus = 3;

}  // namespace

void DiscoverGameFolder(StartupPlatform& platform, char (&saveDir)[kPathBufferSize]) {
  char path[kPathBufferSize] = {};
  while (!platform.EntryExists(kGameExecutable)) {
    if (!platform.AskYesNo(kAskToSearch)) {
      platform.Exit(kDeclinedStatus);
      return;
    }
    // A chosen folder stays current even without the game; the next test is made there.
    if (platform.BrowseForFolder(kBrowseTitle, path, sizeof path)) {
      platform.SetCurrentDir(path);
    }
  }

  saveDir[0] = '\0';
  if (!platform.GetCurrentDir(path, sizeof path)) {
    return;  // too long for the buffers: stay in the game folder
  }
  const int length = std::snprintf(saveDir, sizeof saveDir, "%s\\save\\", path);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof saveDir) {
    saveDir[0] = '\0';
    return;
  }
  // Without a save folder the game folder stays current.
  platform.SetCurrentDir(saveDir);
}
