// The game saving while the player is in the middle of something the window
// cannot see as an event: a menu, a move, a drag, an open list, a box. The
// folder is not read while it lasts, and the save shows once it is over. An
// edit with the focus, a window behind another and a minimised window are
// not busy: the save shows at once.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <imm.h>

#include <cstdio>
#include <functional>
#include <string>

#include "testsupport/expected_names.h"
#include "testsupport/sjis.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

// The follow's periods for these tests.
constexpr UINT kQuietMs = 20;
constexpr UINT kRetryMs = 50;
// How long a save is watched not being read while the player is busy. Not
// held back, it would be read one quiet period after the watch's message;
// this is twenty-five of them, and as many chances for the timer to read.
constexpr DWORD kHeldMs = 25 * kQuietMs;

PartyBytes Party(int money, int stage) {
  PartyBytes party(2048, 1);
  party.Stage(stage).Money(money).Search(5);
  party.Member(0, 1, 2, 3, 40, 6, 5).Member(1, 3, 6, 6, 12, 3, 2);
  return party;
}

std::string StageText(int stage) { return Sjis(expected_names::kStageTexts.at(stage)); }

// What a thread timer sees of the window while the state lasts, from
// whichever loop handles the thread's messages then: the state's own (a
// menu's, a move's, a scroll bar's, a box's) or the test's. Once the state
// holds it posts the watch's message, as the watch's thread does after the
// game has saved; a busy state it ends kHeldMs later.
struct Ticker {
  HWND window = nullptr;
  bool busy = false;
  std::function<bool(HWND)> holds;
  std::function<void(HWND)> end;
  UINT_PTR timer = 0;
  DWORD started = 0;
  DWORD posted = 0;  // 0 until the message is posted
  bool ended = false;
  bool stateLost = false;      // it ended before the test ended it
  bool readWhileBusy = false;  // a control showed the new save meanwhile
};
Ticker* ticker = nullptr;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  Ticker& t = *ticker;
  if (t.ended) return;
  const DWORD now = GetTickCount();
  if (t.posted == 0) {
    if (t.holds(t.window)) {
      PostMessageA(t.window, kFolderChangedMessage, 0, 0);
      t.posted = now == 0 ? 1 : now;
    } else if (now - t.started > kPatienceMs) {
      t.ended = true;  // the state never came
      t.end(t.window);
    }
    return;
  }
  if (!t.busy) return;
  // A read shows the save's stage in its row whatever is typed (a
  // composition shows in the edit, and holds the panels as typing does).
  if (GetText(t.window, IDC_EDIT_MONEY) == "2222" ||
      ListText(t.window, IDC_LIST_SAVE, 0, 1) != StageText(4)) {
    t.readWhileBusy = true;
  }
  if (!t.holds(t.window)) t.stateLost = true;
  if (now - t.posted >= kHeldMs) {
    t.ended = true;
    t.end(t.window);
  }
}

struct State {
  const char* name;
  bool busy;
  bool box;  // a box of its own, answered by end()
  // Brings the state about; where it has a loop of its own, returns only
  // once end() has been called from within it.
  std::function<void(HWND)> enter;
  std::function<bool(HWND)> holds;
  std::function<void(HWND)> end;
};

// A point of the window's caption, in screen coordinates.
POINT CaptionPoint(HWND window) {
  const RECT rect = WindowRect(window);
  POINT point = {(rect.left + rect.right) / 2, rect.top};
  for (; point.y < rect.bottom; ++point.y) {
    if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)) == HTCAPTION) break;
  }
  return point;
}

bool MenuShown() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu);
}

bool MovingOrSizing() {
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof gui;
  return GetGUIThreadInfo(GetCurrentThreadId(), &gui) && (gui.flags & GUI_INMOVESIZE) != 0;
}

// The save list's vertical scroll bar's thumb, in screen coordinates.
POINT ThumbPoint(HWND list) {
  SCROLLBARINFO info = {};
  info.cbSize = sizeof info;
  GetScrollBarInfo(list, OBJID_VSCROLL, &info);
  return {(info.rcScrollBar.left + info.rcScrollBar.right) / 2,
          info.rcScrollBar.top + (info.xyThumbTop + info.xyThumbBottom) / 2};
}

// A dialog of this thread's other than the window: the about box.
HWND found = nullptr;
BOOL CALLBACK FindOther(HWND w, LPARAM main) {
  char name[16] = {};
  GetClassNameA(w, name, sizeof name);
  if (w != reinterpret_cast<HWND>(main) && IsWindowVisible(w) && std::string(name) == "#32770") {
    found = w;
    return FALSE;
  }
  return TRUE;
}
HWND OtherDialog(HWND window) {
  found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindOther, reinterpret_cast<LPARAM>(window));
  return found;
}

HWND otherWindow = nullptr;

const State kStates[] = {
    {"the system menu, by a right click on the caption", true, false,
     [](HWND window) {
       const POINT at = CaptionPoint(window);
       SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                    MAKELPARAM(at.x, at.y));
     },
     [](HWND) { return MenuShown(); }, [](HWND) { EndMenu(); }},
    {"a move by the system menu's command", true, false,
     [](HWND window) {
       // The move by the keys puts the pointer on the caption; it goes back,
       // or windows opened later under it see it move.
       POINT pointer = {};
       GetCursorPos(&pointer);
       SendMessageA(window, WM_SYSCOMMAND, SC_MOVE, 0);
       SetCursorPos(pointer.x, pointer.y);
     },
     [](HWND) { return MovingOrSizing(); },
     [](HWND window) { PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0); }},
    {"the save list's scroll bar dragged", true, false,
     [](HWND window) {
       HWND list = GetDlgItem(window, IDC_LIST_SAVE);
       const POINT at = ThumbPoint(list);
       SendMessageA(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(at.x, at.y));
     },
     [](HWND window) { return GetCapture() == GetDlgItem(window, IDC_LIST_SAVE); },
     [](HWND window) {
       HWND list = GetDlgItem(window, IDC_LIST_SAVE);
       POINT at = ThumbPoint(list);
       ScreenToClient(list, &at);
       PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
     }},
    {"the stage's list open", true, false,
     [](HWND window) {
       ClickButton(window, IDC_BUTTON_EXTEND);
       HWND stage = GetDlgItem(window, IDC_COMBO_STAGE);
       SetFocus(stage);
       SendMessageA(stage, CB_SHOWDROPDOWN, TRUE, 0);
     },
     [](HWND window) {
       return SendDlgItemMessageA(window, IDC_COMBO_STAGE, CB_GETDROPPEDSTATE, 0, 0) != 0;
     },
     [](HWND window) { SendDlgItemMessageA(window, IDC_COMBO_STAGE, CB_SHOWDROPDOWN, FALSE, 0); }},
    {"the about box", true, true,
     [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); },
     [](HWND window) { return !IsWindowEnabled(window) && OtherDialog(window) != nullptr; },
     [](HWND window) { PostMessageA(OtherDialog(window), WM_COMMAND, IDOK, 0); }},
    {"an input method composing", true, false,
     [](HWND window) {
       HWND money = GetDlgItem(window, IDC_EDIT_MONEY);
       SetFocus(money);
       HIMC context = ImmGetContext(money);
       ImmSetOpenStatus(context, TRUE);
       wchar_t text[] = L"\u3042";
       ImmSetCompositionStringW(context, SCS_SETSTR, text, sizeof text - sizeof(wchar_t), nullptr,
                                0);
       ImmReleaseContext(money, context);
     },
     [](HWND window) {
       HWND money = GetDlgItem(window, IDC_EDIT_MONEY);
       HIMC context = ImmGetContext(money);
       const LONG length = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
       ImmReleaseContext(money, context);
       return length > 0;
     },
     [](HWND window) {
       HWND money = GetDlgItem(window, IDC_EDIT_MONEY);
       HIMC context = ImmGetContext(money);
       ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
       ImmReleaseContext(money, context);
     }},
    {"an edit with the focus", false, false,
     [](HWND window) { SetFocus(GetDlgItem(window, IDC_EDIT_MONEY)); },
     [](HWND window) { return GetFocus() == GetDlgItem(window, IDC_EDIT_MONEY); }, [](HWND) {}},
    {"another window in front", false, false,
     [](HWND) {
       otherWindow = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0,
                                     200, 100, nullptr, nullptr, nullptr, nullptr);
       SetActiveWindow(otherWindow);
     },
     [](HWND window) { return GetActiveWindow() == otherWindow && otherWindow != window; },
     [](HWND) { DestroyWindow(otherWindow); }},
    {"minimised", false, false,
     [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); },
     [](HWND window) { return IsIconic(window) != FALSE; },
     [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0); }},
};

TEST(Busy, ASaveIsReadOnlyOnceThePlayerIsNoLongerBusy) {
  for (const State& state : kStates) {
    SCOPED_TRACE(state.name);
    GameFolder game;
    game.WriteSave("party001.dat", Party(1234, 4).bytes);
    // Rows enough for a scroll bar.
    for (int i = 2; i <= 40; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "party%03d.dat", i);
      game.WriteSave(name, Party(i, 1).bytes);
    }
    BoxAnswerer boxes;
    // The about box is answered by the state's end.
    boxes.SetPolicy([](const BoxSeen&) { return 0; });
    CSaveEditorDlg dlg;
    // The main window, as in the program: the about box's owner.
    AfxGetApp()->m_pMainWnd = &dlg;
    dlg.SetFolderWatch(false);
    dlg.SetReloadPeriods(kQuietMs, kRetryMs);
    Ticker t;
    RunModal(dlg, [&](HWND window) {
      ClickListRow(window, IDC_LIST_SAVE, 0);
      ASSERT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");
      game.WriteSave("party001.dat", Party(2222, 9).bytes);
      t.window = window;
      t.busy = state.busy;
      t.holds = state.holds;
      t.end = state.end;
      t.started = GetTickCount();
      ticker = &t;
      t.timer = SetTimer(nullptr, 0, 10, &Tick);
      state.enter(window);
      if (state.busy) {
        // A state without a loop of its own is ended by the ticker here.
        EXPECT_TRUE(PumpUntil([&] { return t.ended; }));
        EXPECT_NE(t.posted, 0u) << "the state never came";
        EXPECT_FALSE(t.stateLost);
        EXPECT_FALSE(t.readWhileBusy);
      }
      EXPECT_TRUE(PumpUntil([&] { return GetText(window, IDC_EDIT_MONEY) == "2222"; }))
          << GetText(window, IDC_EDIT_MONEY);
      EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 0, 1), StageText(9));
      EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 9);
      if (!state.busy) {
        EXPECT_NE(t.posted, 0u) << "the state never came";
        EXPECT_TRUE(state.holds(window));
        state.end(window);
      }
      KillTimer(nullptr, t.timer);
      ticker = nullptr;
    });
    AfxGetApp()->m_pMainWnd = nullptr;
    EXPECT_EQ(boxes.Take().size(), state.box ? 1u : 0u);
  }
}

}  // namespace
