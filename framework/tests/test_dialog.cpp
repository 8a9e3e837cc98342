/*
 * Counts what reaches a modal test dialog and its application object, and keeps the last
 * arguments, for tests to compare. CDialog::DialogProc enters at OnInitDialog, whose base call
 * binds the controls through DoDataExchange before the body uses them; later messages arrive
 * through the message maps. A command missing from the dialog's map goes on to the application's.
 */
#include "framework/tests/test_dialog.h"

#include <gtest/gtest.h>

TestApp theTestApp;

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(kCmdApp, &TestApp::OnAppCommand)
END_MESSAGE_MAP()

namespace {

// What the program's entry point does before InitInstance.
class FrameworkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ::InitCommonControls();
    AfxWinInit(::GetModuleHandleA(nullptr));
  }
};

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

void CALLBACK EndByTimer(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(dialog, timer);
  ::EndDialog(dialog, kFallbackResult);
}

}  // namespace

HCURSOR TestDragIcon() { return ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32649) /* IDC_HAND */); }

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BUTTON, &TestDialog::OnBnClickedButton)
ON_NOTIFY(NM_CLICK, IDC_LIST, &TestDialog::OnNMClickList)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN, &TestDialog::OnDeltaposSpin)
ON_COMMAND(kCmdDialog, &TestDialog::OnDialogCommand)
END_MESSAGE_MAP()

BOOL TestDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_body != nullptr) m_body(*this);
  // DialogProc clears m_hWnd at WM_NCDESTROY, so it is null if the body destroyed the window.
  // SetTimer on a null window would still start a timer, one tied to no dialog.
  if (m_hWnd != nullptr) ::SetTimer(m_hWnd, 1, USER_TIMER_MINIMUM, &EndByTimer);
  return TRUE;
}

void TestDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  ++(dx->m_bSaveAndValidate ? saves : loads);
  DDX_Control(dx, IDC_LIST, m_list);
  DDX_Control(dx, IDC_EDIT, m_edit);
  DDX_Control(dx, IDC_SPIN, m_spin);
  DDX_Control(dx, IDC_COMBO, m_combo);
  DDX_Control(dx, IDC_BUTTON, m_button);
}

void TestDialog::OnOK() {
  ++okCalls;
  CDialog::OnOK();
}

void TestDialog::OnSysCommand(UINT nID, LPARAM lParam) {
  ++sysCommands;
  sysCommand = nID;
  sysParam = lParam;
  // A command of our own (like the program's about item) stops here.
  if ((nID & 0xFFF0) == 0x0010) return;
  // The low four bits are masked off above, so 0x0012 stops there too, while SC_CLOSE (0xF060)
  // gets here. The base resends the message being dispatched, not these arguments.
  CDialog::OnSysCommand(nID, lParam);
}

void TestDialog::OnPaint() {
  ++paints;
  if (paintWithDC) {
    CPaintDC dc(this);
    paintDrewIcon = dc.DrawIcon(0, 0, ::LoadIconA(nullptr, IDI_APPLICATION));
  } else {
    CDialog::OnPaint();
  }
}

HCURSOR TestDialog::OnQueryDragIcon() { return TestDragIcon(); }

void TestDialog::OnBnClickedButton() { ++buttonClicks; }

void TestDialog::OnNMClickList(NMHDR* header, LRESULT* result) {
  ++listClicks;
  listClickItem = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
  listClickMark = m_list.GetSelectionMark();
  *result = 0;
}

void TestDialog::OnDeltaposSpin(NMHDR* header, LRESULT* result) {
  NMUPDOWN* updown = reinterpret_cast<NMUPDOWN*>(header);
  ++deltaCalls;
  deltaAsked = updown->iDelta;
  // Only the sign of the request survives: with deltaStep 5, an iDelta of -1 becomes -5. The
  // up-down control reads the changed field back.
  if (deltaStep != 0) updown->iDelta = updown->iDelta > 0 ? deltaStep : -deltaStep;
  *result = deltaResult;
}

void TestDialog::OnDialogCommand() { ++dialogCommands; }
