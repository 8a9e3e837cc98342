// The application object, the message box and string loading. Texts are
// read back in UTF-16 and compared with the compiler's own UTF-16 of the
// expected text: whatever the system's code page, what shows is right.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "framework/app_name.h"
#include "framework/tests/test_dialog.h"

namespace {

TEST(AppTest, EntryPointWorkSetsInstanceAndName) {
  EXPECT_EQ(AfxGetApp(), &theTestApp);
  EXPECT_EQ(AfxGetInstanceHandle(), ::GetModuleHandleA(nullptr));
  EXPECT_EQ(theTestApp.m_hInstance, ::GetModuleHandleA(nullptr));
  // The test program is framework_test.exe.
  EXPECT_STREQ(theTestApp.m_pszAppName, L"framework_test");
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(AppTest, NameIsTheFileNameWithoutExtension) {
  // Names that code page 932 cannot hold stay whole too.
  struct {
    const wchar_t* path;
    const wchar_t* name;
  } const cases[] = {
      {L"C:\\Games\\Yrrn.exe", L"Yrrn"},
      {L"Yrrn.exe", L"Yrrn"},
      {L"Z:\\build\\a.b\\Yrrn", L"Yrrn"},
      {L"C:\\x\\Yrrn.old.exe", L"Yrrn.old"},
      {L"C:/mixed\\dir/Yrrn.exe", L"Yrrn"},
      {L"C:\\ソフト\\ソ表.exe", L"ソ表"},
      {L"C:\\表\\ゆらりん.EXE", L"ゆらりん"},
      {L"D:\\게임\\V\u00e9rtica \u00e9dit\u00e9.exe", L"V\u00e9rtica \u00e9dit\u00e9"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    wchar_t name[MAX_PATH];
    std::wmemset(name, L'x', MAX_PATH);
    AppNameFromModulePath(c.path, name, MAX_PATH);
    EXPECT_STREQ(name, c.name);
  }
  wchar_t shortName[3];
  AppNameFromModulePath(L"C:\\Games\\Yrrn.exe", shortName, 3);
  EXPECT_STREQ(shortName, L"Yr");
}

// A WH_CBT hook on this thread answers each message box as it is activated,
// after reading what it shows.
struct Box {
  int seen = 0;
  wchar_t caption[128] = {};
  wchar_t text[256] = {};
  HICON icon = nullptr;
  HWND owner = nullptr;
  HWND window = nullptr;
};

Box g_box;
int g_answer = 0;

LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam) {
  HWND window = reinterpret_cast<HWND>(wParam);
  // Activation comes also with no window, and when the owner is activated
  // again; a message box is the window with the 0xFFFF text child.
  if (code == HCBT_ACTIVATE && window != nullptr && window != g_box.window &&
      ::GetDlgItem(window, 0xFFFF) != nullptr) {
    ++g_box.seen;
    g_box.window = window;
    ::GetWindowTextW(window, g_box.caption, 128);
    ::GetDlgItemTextW(window, 0xFFFF, g_box.text, 256);
    g_box.icon = reinterpret_cast<HICON>(::SendDlgItemMessageA(window, 1088, STM_GETICON, 0, 0));
    g_box.owner = ::GetWindow(window, GW_OWNER);
    ::PostMessageA(window, WM_COMMAND, g_answer, 0);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_box = Box();
    hook_ = ::SetWindowsHookExW(WH_CBT, AnswerBoxes, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook_, nullptr);
  }
  void TearDown() override {
    ::UnhookWindowsHookEx(hook_);
    theTestApp.m_pMainWnd = nullptr;
  }

  HHOOK hook_ = nullptr;
};

struct BoxCase {
  UINT type;
  int answer;
  LPCSTR icon;  // the system icon the box shows
};

const BoxCase kBoxCases[] = {
    {MB_OK, IDOK, IDI_EXCLAMATION},
    {MB_YESNO, IDYES, IDI_EXCLAMATION},
    {MB_YESNO, IDNO, IDI_EXCLAMATION},
    {MB_YESNO | MB_ICONQUESTION, IDYES, IDI_QUESTION},
    {MB_OK | MB_ICONINFORMATION, IDOK, IDI_INFORMATION},
};

TEST_F(MessageBoxTest, CaptionIsTheAppNameAndExclamationIsTheDefaultIcon) {
  const char* question = "vERtKA.exe が見つかりません．ヴェルティカを探しますか？";
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " answer " << c.answer);
    g_box = Box();
    g_answer = c.answer;
    EXPECT_EQ(AfxMessageBox(question, c.type), c.answer);
    EXPECT_EQ(g_box.seen, 1);
    EXPECT_STREQ(g_box.caption, theTestApp.m_pszAppName);
    EXPECT_STREQ(g_box.text, L"vERtKA.exe が見つかりません．ヴェルティカを探しますか？");
    EXPECT_EQ(g_box.icon, ::LoadIconA(nullptr, c.icon));
    EXPECT_EQ(g_box.owner, nullptr);
  }
}

TEST_F(MessageBoxTest, OwnedByTheMainWindowOnlyWhileItHasAWindow) {
  g_answer = IDOK;
  TestDialog notRunning(nullptr);
  theTestApp.m_pMainWnd = &notRunning;
  EXPECT_EQ(AfxMessageBox("before the window"), IDOK);
  EXPECT_EQ(g_box.seen, 1);
  EXPECT_EQ(g_box.owner, nullptr);

  static HWND s_main;
  TestDialog running([](TestDialog& d) {
    s_main = d.m_hWnd;
    g_box = Box();
    theTestApp.m_pMainWnd = &d;
    EXPECT_EQ(AfxMessageBox("with the window"), IDOK);
    EXPECT_EQ(g_box.seen, 1);
    EXPECT_EQ(g_box.owner, d.m_hWnd);
  });
  EXPECT_EQ(running.DoModal(), kFallbackResult);
  EXPECT_NE(s_main, nullptr);

  // The same object once its window is gone.
  g_box = Box();
  EXPECT_EQ(AfxMessageBox("after the window"), IDOK);
  EXPECT_EQ(g_box.seen, 1);
  EXPECT_EQ(g_box.owner, nullptr);
}

TEST(LoadStringTest, LoadsShiftJisTextOrReportsItMissing) {
  char text[64];
  ASSERT_TRUE(AfxLoadString(IDS_MENU_TEXT, text, sizeof text));
  EXPECT_STREQ(text, "バージョン情報 Yrrn(&A)...");

  std::memset(text, 'x', sizeof text);
  EXPECT_FALSE(AfxLoadString(IDS_MENU_TEXT + 1, text, sizeof text));
  EXPECT_STREQ(text, "");
}

}  // namespace
