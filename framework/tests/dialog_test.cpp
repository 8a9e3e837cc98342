// CDialog's modal run, data exchange, message maps and default OK/Cancel
// handling, driven through the real dialog manager.
#include <gtest/gtest.h>

#include "framework/tests/test_dialog.h"

namespace {

class DialogTest : public ::testing::Test {
 protected:
  // Some tests point the application's main window at a dialog on their own stack. Without this
  // reset the next test would start with a pointer to a destroyed object.
  void TearDown() override { theTestApp.m_pMainWnd = nullptr; }
};

TEST_F(DialogTest, DoModalRunsOnInitDialogWithBoundControls) {
  TestDialog dialog([](TestDialog& d) {
    ASSERT_NE(d.m_hWnd, nullptr);
    // The window keeps the address of its C++ object in DWLP_USER, so the object can be found from
    // the window handle alone.
    EXPECT_EQ(::GetWindowLongPtrA(d.m_hWnd, DWLP_USER), reinterpret_cast<LONG_PTR>(&d));
    // The one load comes before the body runs, and the run adds no more, since the count is still
    // 1 after DoModal.
    EXPECT_EQ(d.loads, 1);
    EXPECT_EQ(d.saves, 0);
    struct {
      const CWnd& wrapper;
      int id;
      const char* windowClass;
    } const bindings[] = {
        {d.m_list, IDC_LIST, "SysListView32"},   {d.m_edit, IDC_EDIT, "Edit"},
        {d.m_spin, IDC_SPIN, "msctls_updown32"}, {d.m_combo, IDC_COMBO, "ComboBox"},
        {d.m_button, IDC_BUTTON, "Button"},
    };
    for (const auto& binding : bindings) {
      SCOPED_TRACE(binding.windowClass);
      ASSERT_NE(binding.wrapper.m_hWnd, nullptr);
      EXPECT_EQ(binding.wrapper.m_hWnd, ::GetDlgItem(d.m_hWnd, binding.id));
      char name[64] = {};
      ::GetClassNameA(binding.wrapper.m_hWnd, name, sizeof name);
      EXPECT_STREQ(name, binding.windowClass);
    }
    // The up-down's buddy is the edit before it in the template.
    EXPECT_EQ(reinterpret_cast<HWND>(d.m_spin.SendMessage(UDM_GETBUDDY)), d.m_edit.m_hWnd);
  });
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
  // The handle is cleared once the window is gone, so the object can be told apart from one that
  // is running.
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_EQ(dialog.loads, 1);
}

// Runs one C++ object twice. Each run creates a new window, so the members have to be bound again;
// handles kept from the first run would name destroyed controls. One load for each run gives 2.
TEST_F(DialogTest, SecondModalRunBindsTheNewWindowsControls) {
  TestDialog dialog([](TestDialog& d) {
    EXPECT_EQ(d.m_edit.m_hWnd, ::GetDlgItem(d.m_hWnd, IDC_EDIT));
    EXPECT_TRUE(::IsWindow(d.m_edit.m_hWnd));
  });
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
  EXPECT_EQ(dialog.loads, 2);
}

// One way of closing the dialog, with the result and the handler calls it should lead to.
struct CloseCase {
  const char* name;
  TestDialog::Body post;  // posts what closes the dialog
  INT_PTR result;
  int okCalls;  // the OnOK override, which runs UpdateData(TRUE)
  UINT sysCommand;
};

// The messages are posted, so the modal loop takes them up after the body has returned. The key
// cases depend on this: it is the dialog manager's handling in the loop that turns Esc into
// IDCANCEL and Enter into the default button's command, and a sent key would go straight to the
// edit.
const CloseCase kCloseCases[] = {
    {"command IDOK", [](TestDialog& d) { ::PostMessageA(d.m_hWnd, WM_COMMAND, IDOK, 0); }, IDOK, 1,
     0},
    {"command IDCANCEL", [](TestDialog& d) { ::PostMessageA(d.m_hWnd, WM_COMMAND, IDCANCEL, 0); },
     IDCANCEL, 0, 0},
    {"close box (WM_CLOSE)", [](TestDialog& d) { ::PostMessageA(d.m_hWnd, WM_CLOSE, 0, 0); },
     IDCANCEL, 0, 0},
    // Reaches OnSysCommand, which hands it to CDialog's default processing.
    {"Close in the system menu",
     [](TestDialog& d) { ::PostMessageA(d.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL, 0,
     SC_CLOSE},
    {"Esc key", [](TestDialog& d) { ::PostMessageA(d.m_edit.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0); },
     IDCANCEL, 0, 0},
    {"Enter key", [](TestDialog& d) { ::PostMessageA(d.m_edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0); },
     IDOK, 1, 0},
};

TEST_F(DialogTest, ClosingEndsTheModalRunWithOkOrCancel) {
  for (const CloseCase& c : kCloseCases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, so the counters start afresh.
    TestDialog dialog(c.post);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.okCalls, c.okCalls);
    // Data is saved once for each OnOK and not at all on a cancel, so the same expected number
    // serves both counters.
    EXPECT_EQ(dialog.saves, c.okCalls);
    EXPECT_EQ(dialog.sysCommand, c.sysCommand);
  }
}

// A derived map searched before its base's: the derived handler shadows the
// base's entry for the same control; the rest still comes from the chain.
class ShadowDialog : public TestDialog {
 public:
  using TestDialog::TestDialog;
  // Raised only by this class's own handler. With buttonClicks still 0, it shows which of the two
  // entries was chosen.
  int ownClicks = 0;

 protected:
  afx_msg void OnOwnClick() { ++ownClicks; }
  DECLARE_MESSAGE_MAP()
};

// The second argument names the class whose map is searched next. It has to be the direct base, or
// the entries of a class in between would be passed over.
BEGIN_MESSAGE_MAP(ShadowDialog, TestDialog)
ON_BN_CLICKED(IDC_BUTTON, &ShadowDialog::OnOwnClick)
END_MESSAGE_MAP()

TEST_F(DialogTest, MessageMapsChainToTheBaseClass) {
  // Tries the chain at different depths: the button is found in ShadowDialog's own map, while the
  // drag icon and IDCANCEL come from the maps of its bases.
  ShadowDialog dialog([](TestDialog& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUTTON, BN_CLICKED),
                  reinterpret_cast<LPARAM>(d.m_button.m_hWnd));
    // The body is given a TestDialog&, but this test passes it only a ShadowDialog, so the
    // downcast holds.
    EXPECT_EQ(static_cast<ShadowDialog&>(d).ownClicks, 1);
    EXPECT_EQ(d.buttonClicks, 0);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(d.SendMessage(WM_QUERYDRAGICON)), TestDragIcon());
    // CDialog's IDCANCEL entry, two maps up.
    ::PostMessageA(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, ButtonClickReachesItsHandler) {
  TestDialog dialog([](TestDialog& d) {
    ::ShowWindow(d.m_hWnd, SW_SHOW);
    // BM_CLICK makes the button act as if pressed and released, and the button itself then sends
    // BN_CLICKED to the dialog.
    d.m_button.SendMessage(BM_CLICK);
    EXPECT_EQ(d.buttonClicks, 1);
    // Another notification of the same button is not a click.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUTTON, BN_SETFOCUS),
                  reinterpret_cast<LPARAM>(d.m_button.m_hWnd));
    EXPECT_EQ(d.buttonClicks, 1);
  });
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
}

TEST_F(DialogTest, CommandsTheDialogDoesNotHandleGoToTheApplication) {
  TestDialog dialog([](TestDialog& d) {
    // The application object outlives the single tests, so its counter is compared with its value
    // here and not with 0.
    int before = theTestApp.appCommands;
    d.SendMessage(WM_COMMAND, kCmdDialog);
    EXPECT_EQ(d.dialogCommands, 1);
    EXPECT_EQ(theTestApp.appCommands, before);
    d.SendMessage(WM_COMMAND, kCmdApp);
    EXPECT_EQ(theTestApp.appCommands, before + 1);
    EXPECT_EQ(d.dialogCommands, 1);
  });
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
}

TEST_F(DialogTest, ListClickNotifiesWithTheClickedRow) {
  TestDialog dialog([](TestDialog& d) {
    ::ShowWindow(d.m_hWnd, SW_SHOW);
    d.m_list.InsertColumn(0, "name", LVCFMT_LEFT, 100);
    for (const char* text : {"party001.dat", "party002.dat", "party003.dat"}) {
      // The current item count is the index just past the last row, so each text is appended: 0,
      // 1, 2.
      d.m_list.InsertItem(static_cast<int>(d.m_list.SendMessage(LVM_GETITEMCOUNT)), text);
    }
    RECT row = {};
    // On input, the left field tells LVM_GETITEMRECT which part of the row is wanted; the message
    // then overwrites it with a coordinate.
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(d.m_list.SendMessage(LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
    // A point ten pixels into row 1 and halfway down it. The middle one of three rows shows an
    // index that is off by one in either direction.
    LPARAM point = MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2);
    d.m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    d.m_list.SendMessage(WM_LBUTTONUP, 0, point);
    EXPECT_EQ(d.listClicks, 1);
    EXPECT_EQ(d.listClickItem, 1);
    EXPECT_EQ(d.listClickMark, 1);
  });
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
}

// Each case starts at position 500. The key sets the direction, asked is the step the up-down
// proposed (1 or -1), and step is the size the handler puts in its place: down by 100 gives 400,
// and up by 10000 would give 10500 but stops at the upper bound, 10000.
struct DeltaCase {
  const char* name;
  WPARAM key;
  int step;  // the handler's rewrite of iDelta; 0 keeps the up-down's own
  LRESULT result;
  int asked;
  int position;
  const char* text;  // the buddy edit, written by UDS_SETBUDDYINT
};

const DeltaCase kDeltaCases[] = {
    {"up, own step", VK_UP, 0, 0, 1, 501, "501"},
    {"up by 100", VK_UP, 100, 0, 1, 600, "600"},
    {"down by 100", VK_DOWN, 100, 0, -1, 400, "400"},
    {"up by 10000, clamped", VK_UP, 10000, 0, 1, 10000, "10000"},
    // A non-zero result through DWLP_MSGRESULT refuses the step.
    {"refused", VK_UP, 100, 1, 1, 500, nullptr},
};

// The case being run, kept here because the dialog body captures nothing.
const DeltaCase* g_delta = nullptr;

TEST_F(DialogTest, DeltaposHandlerRewritesTheStep) {
  for (const DeltaCase& c : kDeltaCases) {
    SCOPED_TRACE(c.name);
    g_delta = &c;
    TestDialog dialog([](TestDialog& d) {
      d.deltaStep = g_delta->step;
      d.deltaResult = g_delta->result;
      // The range comes before the position, because an up-down holds its position within its
      // range and would not accept 500 under a smaller one.
      d.m_spin.SetRange(0, 10000);
      d.m_spin.SendMessage(UDM_SETPOS32, 0, 500);
      EXPECT_EQ(d.deltaCalls, 0);  // UDM_SETPOS32 does not notify
      d.m_spin.SendMessage(WM_KEYDOWN, g_delta->key);
      // Releasing the key makes no further step, so one press gives exactly one call of the
      // handler.
      d.m_spin.SendMessage(WM_KEYUP, g_delta->key);
      EXPECT_EQ(d.deltaCalls, 1);
      EXPECT_EQ(d.deltaAsked, g_delta->asked);
      EXPECT_EQ(d.m_spin.SendMessage(UDM_GETPOS32), g_delta->position);
      // A null text means that the buddy edit is not compared in this case.
      if (g_delta->text != nullptr) {
        char text[32] = {};
        d.m_edit.GetWindowText(text, sizeof text);
        EXPECT_STREQ(text, g_delta->text);
      }
    });
    EXPECT_EQ(dialog.DoModal(), kFallbackResult);
  }
}

TEST_F(DialogTest, SysCommandReachesTheHandlerWithItsParameters) {
  TestDialog dialog([](TestDialog& d) {
    // The low four bits of 0x0013 reach the handler unmasked. A handler that compares the id with
    // a menu item has to clear them first: 0x0013 & 0xFFF0 is 0x0010.
    d.SendMessage(WM_SYSCOMMAND, 0x0013, MAKELPARAM(5, 7));
    EXPECT_EQ(d.sysCommands, 1);
    EXPECT_EQ(d.sysCommand, 0x0013u);
    EXPECT_EQ(d.sysParam, MAKELPARAM(5, 7));
    EXPECT_TRUE(::IsWindow(d.m_hWnd));
  });
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
}

TEST_F(DialogTest, QueryDragIconReturnsTheHandlersCursor) {
  TestDialog dialog([](TestDialog& d) {
    // Without this check, a null icon would equal the null answer of a dialog that did not handle
    // the message, and the test would pass.
    ASSERT_NE(TestDragIcon(), nullptr);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(d.SendMessage(WM_QUERYDRAGICON)), TestDragIcon());
  });
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
}

// Either way of painting validates the window: no WM_PAINT is left pending.
TEST_F(DialogTest, PaintHandlerPaintsThroughCPaintDCOrTheDefault) {
  for (bool withDC : {false, true}) {
    SCOPED_TRACE(withDC ? "CPaintDC" : "CDialog::OnPaint");
    // Static, so that the body can read it without capturing anything.
    static bool s_withDC;
    s_withDC = withDC;
    TestDialog dialog([](TestDialog& d) {
      d.paintWithDC = s_withDC;
      ::ShowWindow(d.m_hWnd, SW_SHOW);
      ::UpdateWindow(d.m_hWnd);
      // The first UpdateWindow has already dealt with the paint due from showing the window, so
      // one invalidation must add exactly one.
      int before = d.paints;
      ::InvalidateRect(d.m_hWnd, nullptr, TRUE);
      ::UpdateWindow(d.m_hWnd);
      EXPECT_EQ(d.paints, before + 1);
      // GetUpdateRect returns zero when nothing is left to repaint. A handler that did not
      // validate the window would keep getting WM_PAINT.
      EXPECT_FALSE(::GetUpdateRect(d.m_hWnd, nullptr, FALSE));
      if (s_withDC) {
        EXPECT_TRUE(d.paintDrewIcon);
      }
    });
    EXPECT_EQ(dialog.DoModal(), kFallbackResult);
  }
}

// The outer dialog's window, put here for the inner dialog's body, which captures nothing.
HWND g_outer = nullptr;

// How the inner dialog is given its outer one, as main window, as parent or not at all, and
// whether it should then be owned by it.
struct OwnerCase {
  const char* name;
  bool outerIsMain;
  bool outerIsParent;
  bool ownedByOuter;
};

const OwnerCase kOwnerCases[] = {
    {"main window", true, false, true},
    {"given parent", false, true, true},
    {"neither", false, false, false},
};

const OwnerCase* g_owner = nullptr;

TEST_F(DialogTest, ModalDialogDisablesItsOwnerWhileItRuns) {
  for (const OwnerCase& c : kOwnerCases) {
    SCOPED_TRACE(c.name);
    g_owner = &c;
    TestDialog outer([](TestDialog& o) {
      g_outer = o.m_hWnd;
      if (g_owner->outerIsMain) theTestApp.m_pMainWnd = &o;
      TestDialog inner(
          [](TestDialog& i) {
            HWND owner = ::GetWindow(i.m_hWnd, GW_OWNER);
            EXPECT_EQ(owner == g_outer, g_owner->ownedByOuter);
            // The outer window is disabled exactly when it is the owner. In the "neither" case it
            // must stay enabled.
            EXPECT_EQ(::IsWindowEnabled(g_outer) == FALSE, g_owner->ownedByOuter);
          },
          g_owner->outerIsParent ? &o : nullptr);
      EXPECT_EQ(inner.DoModal(), kFallbackResult);
      // By the time DoModal returns, the owner has to accept input again.
      EXPECT_TRUE(::IsWindowEnabled(g_outer));
    });
    EXPECT_EQ(outer.DoModal(), kFallbackResult);
    // Cleared in every round, since the next one destroys nothing of this pointer's target but
    // must not see it: the later cases need a run with no main window.
    theTestApp.m_pMainWnd = nullptr;
  }
}

// While this dialog is being created, the main window is the dialog itself and has no window yet,
// so there is nothing that could own it.
TEST_F(DialogTest, TheMainWindowItselfRunsWithoutOwner) {
  TestDialog dialog([](TestDialog& d) { EXPECT_EQ(::GetWindow(d.m_hWnd, GW_OWNER), nullptr); });
  theTestApp.m_pMainWnd = &dialog;
  EXPECT_EQ(dialog.DoModal(), kFallbackResult);
}

}  // namespace
