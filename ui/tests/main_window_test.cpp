// The program's window run as the main window: the status it ends with, and
// what the player is told when the window cannot be created.
#include "ui/main_window.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "testsupport/sjis.h"
#include "ui/about_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

// No template of the test program has this id: DoModal fails as it does
// without a display.
constexpr UINT kNoSuchTemplate = 4711;

TEST(MainWindow, AWindowThatCannotBeCreatedIsReportedWithAFailureStatus) {
  CWinApp& app = *AfxGetApp();
  BoxAnswerer boxes;
  boxes.AnswerCommand(IDOK);
  CDialog missing(kNoSuchTemplate);
  EXPECT_EQ(RunMainWindow(app, missing), kNoWindowStatus);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  const std::vector<BoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].isMessageBox);
  EXPECT_EQ(seen[0].text, Sjis(u8"ゆらりんのウィンドウを開けませんでした."));
}

TEST(MainWindow, AWindowThatOpenedAndClosedEndsWithStatusZero) {
  CWinApp& app = *AfxGetApp();
  BoxAnswerer boxes;
  CAboutDlg about;
  bool wasMain = false;
  const std::function<void(HWND)> body = [&](HWND) { wasMain = AfxGetMainWnd() == &about; };
  harness_detail::StartBody(&about.m_hWnd, &body);
  EXPECT_EQ(RunMainWindow(app, about), 0);
  EXPECT_TRUE(wasMain);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_TRUE(boxes.Take().empty());
}

}  // namespace
