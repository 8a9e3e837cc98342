// The real Yrrn.exe, started in prepared folders: its start-up question,
// the folder browser and the editor window, answered from outside its
// process as a player would answer them.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <iterator>
#include <memory>
#include <string>

#include "testsupport/sjis.h"
#include "ui/resource.h"
#include "ui/tests/e2e/remote_app.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 20000;
constexpr DWORD kExitTimeoutMs = 10000;

// Yrrn.exe lies one folder above this program (the build puts it there).
std::string YrrnExePath() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path = self;
  path.erase(path.find_last_of('\\') + 1);
  char full[MAX_PATH] = {};
  GetFullPathNameA((path + "..\\" YRRN_EXE_NAME).c_str(), sizeof full, full, nullptr);
  return full;
}

const std::string& Question() {
  static const std::string text = Sjis(u8"vERtKA.exe が見つかりません．ヴェルティカを探しますか？");
  return text;
}
const std::string& BrowserTitle() {
  static const std::string text =
      Sjis(u8"ヴェルティカをインストールしたフォルダを選択して下さい．");
  return text;
}
const std::string& EditorTitle() {
  static const std::string text = Sjis(u8"ゆらりん－Ver 1.00");
  return text;
}

// A party file of 2048 bytes with the given stage and an empty roster.
std::string PartyFile(unsigned char stage) {
  std::string bytes(2048, '\x11');
  bytes[4] = '\xFF';
  bytes[1764] = static_cast<char>(stage);
  return bytes;
}

// A game folder below root: vERtKA.exe, and a save folder with three party
// files.
std::string MakeGameFolder(const TempFolder& root, const std::string& name) {
  const std::string game = root.MakeFolder(name);
  root.WriteFile(name + "\\vERtKA.exe", std::string(1, '\0'));
  root.MakeFolder(name + "\\save");
  root.WriteFile(name + "\\save\\party001.dat", PartyFile(3));
  root.WriteFile(name + "\\save\\party002.dat", PartyFile(25));
  root.WriteFile(name + "\\save\\party003.dat", PartyFile(7));
  return game;
}

bool IsQuestion(HWND window) { return MessageBoxText(window) == Question(); }
bool IsBrowser(HWND window) { return HasTextInside(window, BrowserTitle()); }
bool IsEditor(HWND window) { return !IsMessageBox(window) && WindowText(window) == EditorTitle(); }

class Startup : public testing::Test {
 protected:
  void Start(const std::string& folder) {
    app_ = std::make_unique<RemoteApp>(YrrnExePath(), folder);
    ASSERT_TRUE(app_->started()) << YrrnExePath() << " did not start, error " << app_->startError();
  }

  // Waits for the question, checks it and answers it with button.
  void AnswerQuestion(int button) {
    bool editorSeen = false;
    HWND box = app_->WaitForWindow(IsQuestion, kWindowTimeoutMs,
                                   [&](HWND w) { editorSeen = editorSeen || IsEditor(w); });
    ASSERT_NE(box, nullptr) << "no question\n" << Describe(*app_);
    EXPECT_FALSE(editorSeen) << "the editor window is up before the game folder was found";
    EXPECT_EQ(WindowText(box), "Yrrn");
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    WaitGone(box);
  }

  HWND WaitForBrowser() {
    HWND browser = app_->WaitForWindow(IsBrowser, kWindowTimeoutMs);
    EXPECT_NE(browser, nullptr) << "no folder browser\n" << Describe(*app_);
    return browser;
  }

  // Puts folder into the browser's selection and presses OK. The browser
  // may drop a selection made while it still fills its tree, so it is made
  // again until the folder shows as selected.
  void ChooseFolder(HWND browser, const std::string& folder) {
    RemoteBuffer path(app_->process(), folder.size() + 1);
    ASSERT_TRUE(path.Write(folder.c_str(), folder.size() + 1)) << "no memory in Yrrn.exe";
    const std::string leaf = folder.substr(folder.find_last_of('\\') + 1);
    const DWORD start = GetTickCount();
    bool selected = false;
    while (!selected && GetTickCount() - start < kWindowTimeoutMs) {
      DWORD_PTR ignored = 0;
      SendMessageTimeoutA(browser, BFFM_SETSELECTIONA, TRUE, path.lparam(), SMTO_ABORTIFHUNG, 5000,
                          &ignored);
      selected = SelectionIs(browser, leaf);
      if (!selected) Sleep(100);
    }
    ASSERT_TRUE(selected) << "the browser does not select " << folder << "\n" << Describe(*app_);
    PostMessageA(browser, WM_COMMAND, IDOK, 0);
    WaitGone(browser);
  }

  // The browser's tree shows the item it has selected; its label is the
  // folder's name.
  bool SelectionIs(HWND browser, const std::string& leaf) {
    HWND tree = FindDescendant(browser, WC_TREEVIEWA);
    if (tree == nullptr) return false;
    const LPARAM item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (item == 0) return false;
    return app_->TreeText(tree, item) == leaf;
  }

  HWND WaitForEditor() {
    bool boxSeen = false;
    HWND editor = app_->WaitForWindow(IsEditor, kWindowTimeoutMs,
                                      [&](HWND w) { boxSeen = boxSeen || IsMessageBox(w); });
    EXPECT_NE(editor, nullptr) << "no editor window\n" << Describe(*app_);
    EXPECT_FALSE(boxSeen) << "a message box before the editor window";
    return editor;
  }

  // The save list of a game folder made by MakeGameFolder: every party
  // file with the name of its stage.
  void ExpectGameSaves(HWND editor) {
    HWND list = GetDlgItem(editor, IDC_LIST_SAVE);
    struct Row {
      const char* name;
      const char* stage;
    };
    const Row rows[] = {{"party001.dat", u8"ダラント"},
                        {"party002.dat", u8"エピローグ"},
                        {"party003.dat", u8"グランダ"}};
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(std::size(rows)));
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
      EXPECT_EQ(app_->ListText(list, i, 0), rows[i].name) << i;
      EXPECT_EQ(app_->ListText(list, i, 1), Sjis(rows[i].stage)) << i;
    }
  }

  void WaitGone(HWND window) {
    const DWORD start = GetTickCount();
    while (IsWindow(window) && GetTickCount() - start < kWindowTimeoutMs) Sleep(10);
    EXPECT_FALSE(IsWindow(window)) << "a window stays after its answer\n" << Describe(*app_);
  }

  void ExpectExit(long status) { EXPECT_EQ(app_->WaitForExit(kExitTimeoutMs), status); }

  // After No: the program ends without ever showing the editor.
  void ExpectEndWithoutEditor() {
    EXPECT_EQ(app_->WaitForWindow(IsEditor, kExitTimeoutMs), nullptr) << "the editor opened";
    ExpectExit(3);
  }

  TempFolder root_;
  std::unique_ptr<RemoteApp> app_;
};

TEST_F(Startup, DecliningToLookForTheGameEndsWithStatusThree) {
  Start(root_.path());
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(IDNO));
  ExpectEndWithoutEditor();
}

TEST_F(Startup, ChosenGameFolderOpensTheEditorOnItsSaves) {
  const std::string game = MakeGameFolder(root_, "game");
  Start(root_.MakeFolder("elsewhere"));
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(IDYES));
  HWND browser = WaitForBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_NO_FATAL_FAILURE(ChooseFolder(browser, game));
  HWND editor = WaitForEditor();
  ASSERT_NE(editor, nullptr);
  ExpectGameSaves(editor);
  PostMessageA(editor, WM_COMMAND, IDCANCEL, 0);
  ExpectExit(0);
}

TEST_F(Startup, InAGameFolderTheEditorOpensAtOnceAndEscCloses) {
  Start(MakeGameFolder(root_, "game"));
  HWND editor = WaitForEditor();
  ASSERT_NE(editor, nullptr);
  ExpectGameSaves(editor);
  HWND focus = app_->FocusedWindow();
  EXPECT_EQ(focus, GetDlgItem(editor, IDC_LIST_SAVE));
  ASSERT_NE(focus, nullptr);
  PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(focus, WM_KEYUP, VK_ESCAPE, 0);
  ExpectExit(0);
}

TEST_F(Startup, CancelInTheBrowserAsksAgain) {
  Start(root_.path());
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(IDYES));
  HWND browser = WaitForBrowser();
  ASSERT_NE(browser, nullptr);
  PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
  WaitGone(browser);
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(IDNO));
  ExpectEndWithoutEditor();
}

TEST_F(Startup, AFolderWithoutTheGameAsksAgain) {
  const std::string game = MakeGameFolder(root_, "game");
  const std::string empty = root_.MakeFolder("empty");
  Start(root_.path());
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(IDYES));
  HWND browser = WaitForBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_NO_FATAL_FAILURE(ChooseFolder(browser, empty));
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(IDYES));
  browser = WaitForBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_NO_FATAL_FAILURE(ChooseFolder(browser, game));
  HWND editor = WaitForEditor();
  ASSERT_NE(editor, nullptr);
  ExpectGameSaves(editor);
  PostMessageA(editor, WM_COMMAND, IDCANCEL, 0);
  ExpectExit(0);
}

}  // namespace
