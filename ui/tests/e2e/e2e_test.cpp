// The real Yrrn.exe, started in prepared folders: its start-up question,
// the folder browser and the editor window, answered from outside its
// process as a player would answer them. Every text is read in UTF-16 and
// every path made through the W functions, so that the tests run, and
// mean the same, under any code page: the build runs them under Japanese,
// English and Chinese ones.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <iterator>
#include <memory>
#include <string>

#include "testsupport/party_bytes.h"
#include "testsupport/party_offsets.h"
#include "testsupport/shown_texts.h"
#include "testsupport/sjis.h"
#include "testsupport/temp_folder.h"
#include "ui/resource.h"
#include "ui/tests/e2e/remote_app.h"
#include "ui/window_title.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 20000;
constexpr DWORD kExitTimeoutMs = 10000;

// YRRN_E2E_EXE names the program to start (a Windows path, or a Unix one
// on Wine's drive Z:); by default Yrrn.exe one folder above this program,
// where the build puts it. UTF-8, as every path here.
std::string YrrnExePath() {
  wchar_t chosen[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"YRRN_E2E_EXE", chosen, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    std::wstring path = chosen;
    if (path[0] == L'/') {
      for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
      path = L"Z:" + path;
    }
    return Utf8(path);
  }
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  path.erase(path.find_last_of(L'\\') + 1);
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW((path + L"..\\" + Wide(YRRN_EXE_NAME)).c_str(), MAX_PATH, full, nullptr);
  return Utf8(full);
}

// Message boxes are captioned with the program's file name.
const wchar_t kCaption[] = L"Yrrn";

const std::wstring& Question() {
  static const std::wstring text = Wide(shown::kAskToSearch);
  return text;
}
const std::wstring& BrowserTitle() {
  static const std::wstring text = Wide(shown::kBrowseTitle);
  return text;
}
const std::wstring& EditorTitle() {
  static const std::wstring text = WideFrom932(kWindowTitle);
  return text;
}

std::string Bytes(const PartyBytes& party) {
  return std::string(party.bytes.begin(), party.bytes.end());
}

// A party file of 2048 bytes with the given stage and an empty roster.
std::string PartyFile(unsigned char stage) {
  return Bytes(PartyBytes(2048, stage).Stage(stage).EndRoster(0));
}

// A game folder below root (UTF-8, its parents made already): vERtKA.exe,
// and a save folder with three party files.
std::string MakeGameFolder(const TempFolder& root, const std::string& name) {
  const std::string game = root.MakeFolder(name);
  root.WriteFile(name + "\\vERtKA.exe", std::string(1, '\0'));
  root.MakeFolder(name + "\\save");
  root.WriteFile(name + "\\save\\party001.dat", PartyFile(3));
  root.WriteFile(name + "\\save\\party002.dat", PartyFile(25));
  root.WriteFile(name + "\\save\\party003.dat", PartyFile(7));
  return game;
}

namespace layout = expected_layout;

// A party file of 2048 bytes with filler that differs from file to file,
// so that a write to a wrong place shows: stage 4, money 1234, search 5;
// ミリアナ (1) at level 40 with one skill in slot 0, ラッセ (3) at level 12 in
// slot 1, and the roster ends at slot 2.
std::string RosterPartyFile(unsigned seed) {
  return Bytes(PartyBytes(2048, seed)
                   .Stage(4)
                   .Money(1234)
                   .Search(5)
                   .Member(0, 1, 2, 3, 40, 6, 5)
                   .Skill(0, 0, 5)
                   .Member(1, 3, 0, 1, 12, 4, 3));
}

// Where two files differ, for failure messages.
std::string Differences(const std::string& expected, const std::string& actual) {
  if (expected.size() != actual.size()) {
    return "length " + std::to_string(actual.size()) + ", expected " +
           std::to_string(expected.size());
  }
  std::string out;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    out += " offset " + std::to_string(i) + ": expected " +
           std::to_string(static_cast<unsigned char>(expected[i])) + ", found " +
           std::to_string(static_cast<unsigned char>(actual[i])) + ";";
  }
  return out;
}

// The money field as it is stored: two bytes, little-endian.
void PutMoney(std::string& file, int money) {
  file[layout::kAtMoney] = static_cast<char>(money & 0xFF);
  file[layout::kAtMoney + 1] = static_cast<char>(money >> 8);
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
    EXPECT_EQ(WindowText(box), kCaption);
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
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
    const std::wstring path = Wide(folder);
    const std::size_t size = (path.size() + 1) * sizeof(wchar_t);
    RemoteBuffer remote(app_->process(), size);
    ASSERT_TRUE(remote.Write(path.c_str(), size)) << "no memory in Yrrn.exe";
    const std::wstring leaf = LeafOf(path);
    const DWORD start = GetTickCount();
    bool selected = false;
    while (!selected && GetTickCount() - start < kWindowTimeoutMs) {
      SendWaiting(browser, BFFM_SETSELECTIONW, TRUE, remote.lparam());
      selected = SelectionIs(browser, leaf);
      if (!selected) Sleep(100);
    }
    ASSERT_TRUE(selected) << "the browser does not select " << folder << "\n" << Describe(*app_);
    PostMessageW(browser, WM_COMMAND, IDOK, 0);
    WaitGone(browser);
  }

  // The browser's tree shows the item it has selected; its label is the
  // folder's name.
  bool SelectionIs(HWND browser, const std::wstring& leaf) {
    HWND tree = FindDescendant(browser, WC_TREEVIEWA);
    if (tree == nullptr) return false;
    const LPARAM item = SendWaiting(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (item == 0) return false;
    return app_->TreeText(tree, item) == leaf;
  }

  // Yes to the question, then folder in the browser: the editor opens.
  void LookForTheGameIn(const std::string& folder, HWND* editor) {
    ASSERT_NO_FATAL_FAILURE(AnswerQuestion(IDYES));
    HWND browser = WaitForBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseFolder(browser, folder));
    *editor = WaitForEditor();
    ASSERT_NE(*editor, nullptr);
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
      const wchar_t* name;
      const char* stage;
    };
    const Row rows[] = {{L"party001.dat", u8"ダラント"},
                        {L"party002.dat", u8"エピローグ"},
                        {L"party003.dat", u8"グランダ"}};
    ASSERT_EQ(SendWaiting(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(std::size(rows)));
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
      EXPECT_EQ(app_->ListText(list, i, 0), rows[i].name) << i;
      EXPECT_EQ(app_->ListText(list, i, 1), Wide(rows[i].stage)) << i;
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

  // A click on a list row, as the list view gets it from the mouse.
  void ClickRow(HWND editor, int listId, int row) {
    HWND list = GetDlgItem(editor, listId);
    RECT rect = {};
    ASSERT_TRUE(ListRowRect(list, row, &rect)) << "no row " << row << " in list " << listId;
    const LPARAM at = MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2);
    SendWaiting(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendWaiting(list, WM_LBUTTONUP, 0, at);
  }

  static void SetText(HWND editor, int id, const std::wstring& text) {
    SendWaiting(GetDlgItem(editor, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // A combo row picked as the player picks it: the dialog hears of it.
  static void PickRow(HWND editor, int id, int row) {
    HWND combo = GetDlgItem(editor, id);
    SendWaiting(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendWaiting(editor, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
  static std::wstring Text(HWND editor, int id) { return WindowText(GetDlgItem(editor, id)); }
  // A row of a combo's list, which the system carries across processes.
  static std::wstring ComboRow(HWND editor, int id, int row) {
    wchar_t text[256] = {};
    HWND combo = GetDlgItem(editor, id);
    if (SendWaiting(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0) >= 256) return L"(long)";
    SendWaiting(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
  }
  static void Click(HWND editor, int id) { SendWaiting(GetDlgItem(editor, id), BM_CLICK, 0, 0); }

  // The file below root_ holds exactly the expected bytes.
  void ExpectBytes(const std::string& relative, const std::string& expected,
                   const char* after) const {
    const std::string actual = root_.ReadFile(relative);
    EXPECT_TRUE(actual == expected)
        << relative << " after " << after << ":" << Differences(expected, actual);
  }

  TempFolder root_{"yrrn-e2e"};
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
  HWND editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(LookForTheGameIn(game, &editor));
  ExpectGameSaves(editor);
  PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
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
  PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0);
  ExpectExit(0);
}

TEST_F(Startup, CancelInTheBrowserAsksAgain) {
  Start(root_.path());
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(IDYES));
  HWND browser = WaitForBrowser();
  ASSERT_NE(browser, nullptr);
  PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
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
  PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
  ExpectExit(0);
}

// Every kind of text the program shows, read back in UTF-16 from outside
// it and compared with the text meant: the title, labels, the save list's
// stage names, member names, combo rows, a message box and its caption,
// the about box. The game folder lies below a Japanese-named folder. The
// windows are found by what they hold, not by their texts, so that each
// wrong text is reported; the texts compare in UTF-8 to read in a failure.
TEST_F(Startup, EveryTextReadsBackAsItIsMeant) {
  root_.MakeFolder(u8"ゲーム");
  const std::string gameName = u8"ゲーム\\ヴェルティカ";
  const std::string game = root_.MakeFolder(gameName);
  root_.WriteFile(gameName + "\\vERtKA.exe", std::string(1, '\0'));
  root_.MakeFolder(gameName + "\\save");
  root_.WriteFile(gameName + "\\save\\party001.dat", RosterPartyFile(1));
  Start(game);
  HWND editor = app_->WaitForWindow([](HWND w) { return GetDlgItem(w, IDC_LIST_SAVE) != nullptr; },
                                    kWindowTimeoutMs);
  ASSERT_NE(editor, nullptr) << "no editor window\n" << Describe(*app_);
  EXPECT_EQ(WindowText(editor), WideFrom932(kWindowTitle));
  for (const char* label : {u8"セーブデータ選択", u8"所持金", u8"基本データ", u8"拡張データ",
                            u8"ジャンプ", u8"ゆらりん Version 1.00"}) {
    EXPECT_TRUE(HasTextInside(editor, Wide(label))) << label << "\n" << Describe(*app_);
  }
  EXPECT_EQ(Utf8(Text(editor, IDC_BUTTON_EXTEND)), u8"拡張");
  HWND saves = GetDlgItem(editor, IDC_LIST_SAVE);
  EXPECT_EQ(SendWaiting(saves, LVM_GETITEMCOUNT, 0, 0), 1) << "the save folder was not entered";
  EXPECT_EQ(Utf8(app_->ListText(saves, 0, 0)), "party001.dat");
  EXPECT_EQ(Utf8(app_->ListText(saves, 0, 1)), u8"トルス");

  Click(editor, IDC_BUTTON_EXTEND);
  EXPECT_EQ(Utf8(Text(editor, IDC_BUTTON_EXTEND)), u8"基本");
  // With no save chosen, the member write says so in a box.
  PostMessageW(GetDlgItem(editor, IDC_BUTTON_WRITE_EXTENDED), BM_CLICK, 0, 0);
  HWND box = app_->WaitForWindow(IsMessageBox, kWindowTimeoutMs);
  ASSERT_NE(box, nullptr) << "no message box\n" << Describe(*app_);
  EXPECT_EQ(WindowText(box), kCaption);
  EXPECT_EQ(Utf8(MessageBoxText(box)), u8"データを選んで下さい.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitGone(box);

  if (SendWaiting(saves, LVM_GETITEMCOUNT, 0, 0) > 0) {
    ASSERT_NO_FATAL_FAILURE(ClickRow(editor, IDC_LIST_SAVE, 0));
    HWND members = GetDlgItem(editor, IDC_LIST_MEMBER);
    EXPECT_EQ(SendWaiting(members, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Utf8(app_->ListText(members, 0, 0)), u8"ミリアナ");
    EXPECT_EQ(Utf8(app_->ListText(members, 1, 0)), u8"ラッセ");
    // The rows shown.
    EXPECT_EQ(Utf8(Text(editor, IDC_COMBO_STAGE)), u8"トルス");
    EXPECT_EQ(Utf8(Text(editor, IDC_COMBO_CHARACTER)), u8"ミリアナ");
  }
  // The rows of the lists.
  EXPECT_EQ(Utf8(ComboRow(editor, IDC_COMBO_CHARACTER, 31)), u8"ランディス");
  EXPECT_EQ(Utf8(ComboRow(editor, IDC_COMBO_CLASS, 6)), u8"ファイター(*)");
  EXPECT_EQ(Utf8(ComboRow(editor, IDC_COMBO_SKILL4, 44)), u8"殴る（グラップラー）");
  EXPECT_EQ(Utf8(ComboRow(editor, IDC_COMBO_STAGE, 25)), u8"エピローグ");

  PostMessageW(editor, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND about = app_->WaitForWindow(
      [&](HWND w) { return w != editor && ClassOf(w) == "#32770" && !IsMessageBox(w); },
      kWindowTimeoutMs);
  ASSERT_NE(about, nullptr) << "no about box\n" << Describe(*app_);
  EXPECT_EQ(Utf8(WindowText(about)), u8"バージョン情報 Yrrn");
  EXPECT_TRUE(HasTextInside(about, L"Yrrn Version 1.0")) << Describe(*app_);
  PostMessageW(about, WM_COMMAND, IDCANCEL, 0);
  WaitGone(about);

  PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
  ExpectExit(0);
}

// A game folder whose path has Japanese names, as players' folders often
// do, with characters whose second Shift-JIS byte is 0x5C, the byte of the
// path separator (ソ 83 5C, 表 95 5C): found through the browser from a
// folder outside it, then a basic write and a member write.
TEST_F(Startup, AJapaneseGameFolderIsFoundAndEdited) {
  const std::string soft = u8"ソフト";
  const std::string gameName = soft + "\\" + u8"ゲーム表";
  root_.MakeFolder(soft);
  const std::string game = root_.MakeFolder(gameName);
  root_.WriteFile(gameName + "\\vERtKA.exe", std::string(1, '\0'));
  root_.MakeFolder(gameName + "\\save");
  const std::string party[] = {gameName + "\\save\\party001.dat",
                               gameName + "\\save\\party002.dat"};
  std::string expected[] = {RosterPartyFile(1), RosterPartyFile(2)};
  root_.WriteFile(party[0], expected[0]);
  root_.WriteFile(party[1], expected[1]);
  ASSERT_EQ(root_.ReadFile(party[1]), expected[1]) << "the folder was not made as named";

  Start(root_.MakeFolder(u8"予定表"));
  HWND editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(LookForTheGameIn(game, &editor));
  HWND saves = GetDlgItem(editor, IDC_LIST_SAVE);
  ASSERT_EQ(SendWaiting(saves, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(app_->ListText(saves, 0, 0), L"party001.dat");
  EXPECT_EQ(app_->ListText(saves, 0, 1), L"トルス");

  // The money of party001.dat.
  ASSERT_NO_FATAL_FAILURE(ClickRow(editor, IDC_LIST_SAVE, 0));
  ASSERT_EQ(Text(editor, IDC_EDIT_MONEY), L"1234") << "party001.dat was not read";
  SetText(editor, IDC_EDIT_MONEY, L"4321");
  Click(editor, IDC_BUTTON_WRITE_BASIC);
  PutMoney(expected[0], 4321);
  ExpectBytes(party[0], expected[0], "the basic write");
  EXPECT_EQ(Text(editor, IDC_EDIT_MONEY), L"4321");

  // ラッセ in slot 1 gets class 2 and level 77, the party stage 5.
  Click(editor, IDC_BUTTON_EXTEND);
  ASSERT_NO_FATAL_FAILURE(ClickRow(editor, IDC_LIST_SAVE, 0));
  ASSERT_NO_FATAL_FAILURE(ClickRow(editor, IDC_LIST_MEMBER, 1));
  ASSERT_EQ(Text(editor, IDC_EDIT_MEMBER_LEVEL), L"12") << "member 1 was not shown";
  PickRow(editor, IDC_COMBO_CLASS, 2);
  SetText(editor, IDC_EDIT_MEMBER_LEVEL, L"77");
  PickRow(editor, IDC_COMBO_STAGE, 5);
  // The write asks first: posted, so that the test can answer.
  PostMessageW(GetDlgItem(editor, IDC_BUTTON_WRITE_EXTENDED), BM_CLICK, 0, 0);
  const std::wstring question = Wide(shown::kWriteQuestion);
  HWND box =
      app_->WaitForWindow([&](HWND w) { return MessageBoxText(w) == question; }, kWindowTimeoutMs);
  ASSERT_NE(box, nullptr) << "no confirmation\n" << Describe(*app_);
  EXPECT_EQ(WindowText(box), kCaption);
  PostMessageW(box, WM_COMMAND, IDYES, 0);
  WaitGone(box);
  // Answered once the editor handles messages again, after the write.
  SendWaiting(editor, WM_NULL, 0, 0);
  // The character stays, and so does its name field with whatever lies
  // behind the name.
  const std::int64_t at = layout::SlotAt(1);
  expected[0][at + layout::kAtClass] = 2;
  expected[0][at + layout::kAtLevel] = 77;
  expected[0][layout::kAtStage] = 5;
  ExpectBytes(party[0], expected[0], "the member write");
  ExpectBytes(party[1], expected[1], "both writes to party001.dat");

  PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
  ExpectExit(0);
}

// Letters that code page 932 has no bytes for (accented Latin, Korean, an
// emoji) in the game folder's path: on a system of any code page it is
// found through the browser, and a write reaches its file. The money is
// typed in full-width digits, which the edit's text read back in another
// code page would have lost.
TEST_F(Startup, AGameFolderNamedInAnyLanguageIsFoundAndWritten) {
  const std::string parent = u8"Jeux vidéo 게임 🎮";
  root_.MakeFolder(parent);
  const std::string gameName = parent + "\\" + u8"Vértica ヴェルティカ";
  const std::string game = root_.MakeFolder(gameName);
  root_.WriteFile(gameName + "\\vERtKA.exe", std::string(1, '\0'));
  root_.MakeFolder(gameName + "\\save");
  const std::string party = gameName + "\\save\\party001.dat";
  std::string expected = RosterPartyFile(3);
  root_.WriteFile(party, expected);
  ASSERT_EQ(root_.ReadFile(party), expected) << "the folder was not made as named";

  Start(root_.path());
  HWND editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(LookForTheGameIn(game, &editor));
  HWND saves = GetDlgItem(editor, IDC_LIST_SAVE);
  ASSERT_EQ(SendWaiting(saves, LVM_GETITEMCOUNT, 0, 0), 1) << "the save folder was not entered";
  EXPECT_EQ(app_->ListText(saves, 0, 1), L"トルス");
  ASSERT_NO_FATAL_FAILURE(ClickRow(editor, IDC_LIST_SAVE, 0));
  ASSERT_EQ(Text(editor, IDC_EDIT_MONEY), L"1234") << "party001.dat was not read";
  SetText(editor, IDC_EDIT_MONEY, L"５６７");
  Click(editor, IDC_BUTTON_WRITE_BASIC);
  PutMoney(expected, 567);
  ExpectBytes(party, expected, "the basic write");

  PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
  ExpectExit(0);
}

}  // namespace
