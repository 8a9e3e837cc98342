/*
 * Drives a real dialog from inside its own modal loop. StartBody sets a thread timer just before
 * DoModal; its tick runs the test's steps on the same thread and then ends the dialog. Meanwhile
 * BoxAnswerer's CBT hook notices other dialogs as they are activated, records them and posts an
 * answer for the box's own loop to pick up. The steps act on controls by sent or posted messages,
 * and Pump handles what is queued. The timer and hook callbacks take no user data, so file-scope
 * pointers lead them to the current run and answerer: one of each at a time.
 */
#include "ui/tests/dialog_harness.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ui/save_editor_dlg.h"

namespace {

// The test program's application object: message box captions and the
// resources come from it as they do in Yrrn.exe.
class TestApp : public CWinApp {};
// MFC's application object registers itself when constructed, so it has to exist before SetUp
// calls AfxWinInit.
TestApp testApp;

class AppEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    AfxWinInit(GetModuleHandleA(nullptr));
    InitCommonControls();
  }
};
// Registered during static initialisation, so SetUp runs before the first test. GoogleTest owns
// the environment and deletes it.
[[maybe_unused]] testing::Environment* const appEnvironment =
    testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace

GameFolder::GameFolder(bool withGame) : folder_("yrrn-ui") {
  if (withGame) {
    folder_.WriteFile("vERtKA.exe", std::string(1, '\0'));
    folder_.MakeFolder("save");
  }
}

GameFolder::~GameFolder() = default;

std::string GameFolder::SavePath(const std::string& name) const {
  return path() + "\\save\\" + name;
}

void GameFolder::WriteSave(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  // Built from a range, the string keeps zero bytes, where a C string would stop at the first.
  folder_.WriteFile("save\\" + name, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::uint8_t> GameFolder::ReadSave(const std::string& name) const {
  const std::string bytes = folder_.ReadFile("save\\" + name);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void GameFolder::MakeSaveFolder(const std::string& name) const {
  folder_.MakeFolder("save\\" + name);
}

void GameFolder::RemoveSave(const std::string& name) const { folder_.Remove("save\\" + name); }

// --- boxes -----------------------------------------------------------------

namespace {
BoxAnswerer* activeAnswerer = nullptr;
}

BoxAnswerer::BoxAnswerer() {
  activeAnswerer = this;
  hook_ = SetWindowsHookExA(WH_CBT, &BoxAnswerer::Hook, nullptr, GetCurrentThreadId());
}

BoxAnswerer::~BoxAnswerer() {
  UnhookWindowsHookEx(hook_);
  activeAnswerer = nullptr;
}

std::vector<BoxSeen> BoxAnswerer::Take() {
  std::vector<BoxSeen> seen;
  // The swap leaves seen_ empty, so the next call returns only boxes that opened after this one.
  seen.swap(seen_);
  return seen;
}

LRESULT CALLBACK BoxAnswerer::Hook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && activeAnswerer != nullptr) {
    activeAnswerer->OnActivate(reinterpret_cast<HWND>(wParam));
  }
  // Passed on in every case: a non-zero result from a CBT hook would stop the window from being
  // activated.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

namespace {
// Points at the dialog's m_hWnd rather than holding a copy, because the window does not exist yet
// when StartBody is called.
HWND* bodyWindow = nullptr;
const std::function<void(HWND)>* bodySteps = nullptr;
}  // namespace

void BoxAnswerer::OnActivate(HWND window) {
  // The window under test is activated before the test's steps start.
  if (window == nullptr || window == main_) return;
  if (bodyWindow != nullptr && window == *bodyWindow) return;
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  // The system's dialog class, which message boxes share; activations of other windows are neither
  // answered nor recorded.
  if (std::strcmp(className, "#32770") != 0) return;
  for (HWND done : answered_) {
    if (done == window && IsWindow(window)) return;  // activated again
  }
  answered_.push_back(window);

  BoxSeen box;
  box.caption = GetText(window);
  // A message box keeps its text in a static control of id 0xFFFF. Finding that control is what
  // tells a message box from other dialogs here.
  HWND textControl = GetDlgItem(window, 0xFFFF);
  box.isMessageBox = textControl != nullptr;
  if (textControl != nullptr) box.text = GetText(textControl);
  box.yesNo = GetDlgItem(window, IDYES) != nullptr;
  HWND owner = GetWindow(window, GW_OWNER);
  box.ownerEnabled = owner != nullptr && IsWindowEnabled(owner);

  // The queue goes first, then the policy, then IDCANCEL. The policy replaces only the value, so
  // its answer is a command, not a key.
  Answer answer{false, IDCANCEL};
  if (!pending_.empty()) {
    answer = pending_.front();
    pending_.pop_front();
  } else if (policy_) {
    answer.value = policy_(box);
  }
  box.answer = answer.value;
  seen_.push_back(box);
  // Posted, not sent: the box is still being activated, and the message waits until its own loop
  // runs.
  if (answer.key) {
    PostMessageA(window, WM_KEYDOWN, static_cast<WPARAM>(answer.value), 0);
    PostMessageA(window, WM_KEYUP, static_cast<WPARAM>(answer.value), 0);
  } else {
    PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(answer.value), 0);
  }
}

// --- the modal run -----------------------------------------------------------

namespace {
void CALLBACK RunBody(HWND, UINT, UINT_PTR id, DWORD) {
  // Stopped before the steps run, since they pump messages and a further tick would start them a
  // second time.
  KillTimer(nullptr, id);
  HWND window = *bodyWindow;
  if (window == nullptr) return;
  if (activeAnswerer != nullptr) activeAnswerer->SetMainWindow(window);
  (*bodySteps)(window);
  // The test's end, not the player's: nothing is asked. A dialog that the
  // body closed has ended already.
  if (IsWindow(window)) EndDialog(window, IDCANCEL);
}
}  // namespace

void harness_detail::StartBody(HWND* dialogWindow, const std::function<void(HWND)>* body) {
  bodyWindow = dialogWindow;
  bodySteps = body;
  SetTimer(nullptr, 0, 10, &RunBody);
}

// --- controls ------------------------------------------------------------------

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageA has taken the quit message off the queue; it is posted again so that the
      // enclosing modal loop still sees it and ends.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // As the dialog's own loop: the message filter, then the dialog manager.
    if (CallMsgFilterA(&msg, MSGF_DIALOGBOX)) continue;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (root != nullptr && IsDialogMessageA(root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms.
    if (GetTickCount() - start > limitMs) return false;
    // Waits at most 20 ms at a time, so done() is tested again even when no message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump();
  }
  return true;
}

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump();
  }
}

void PressKey(HWND target, int key) {
  SetFocus(target);
  // Posted so that the key passes through IsDialogMessageA in Pump, where the dialog manager acts
  // on keys such as Tab and Esc; a sent key would bypass it.
  PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
  PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(key), 0);
  Pump();
}

void TypeText(HWND target, const std::string& text) {
  for (const char c : text) {
    // The cast to unsigned char prevents sign extension: a Shift-JIS byte 0x82 goes out as 0x82,
    // not 0xFFFFFF82. The 1 is the repeat count.
    PostMessageA(target, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
  }
  Pump();
}

namespace {
void SendClick(HWND control, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(control, WM_LBUTTONUP, 0, at);
  Pump();
}
}  // namespace

void ClickListRow(HWND dialog, int listId, int row) {
  HWND list = GetDlgItem(dialog, listId);
  RECT rect = {};
  // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites the rectangle
  // with that part's bounds.
  rect.left = LVIR_LABEL;
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
  SendClick(list, rect.left + 4, (rect.top + rect.bottom) / 2);
}

void ClickListEmpty(HWND dialog, int listId) {
  HWND list = GetDlgItem(dialog, listId);
  RECT client;
  GetClientRect(list, &client);
  // Four pixels above the bottom edge, so the list must have few enough rows to leave that spot
  // free.
  SendClick(list, client.right / 2, client.bottom - 4);
}

void SelectListRowByKeyboard(HWND dialog, int listId, int row) {
  HWND list = GetDlgItem(dialog, listId);
  SetFocus(list);
  const int from =
      static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  const int key = row < from ? VK_UP : VK_DOWN;
  // One key press per row between the focused row and the target: from 1 to 3 sends two downs,
  // from 3 to 1 two ups, and nothing if the row already has the focus.
  for (int i = from; i != row; i += (row < from ? -1 : 1)) {
    SendMessageA(list, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    SendMessageA(list, WM_KEYUP, static_cast<WPARAM>(key), 0);
  }
  Pump();
}

void ClickButton(HWND dialog, int buttonId) {
  // Sent, so the button's handler, including any modal box it opens, has finished when this
  // returns.
  SendMessageA(GetDlgItem(dialog, buttonId), BM_CLICK, 0, 0);
}

void SetText(HWND dialog, int id, const std::string& text) {
  SetWindowTextA(GetDlgItem(dialog, id), text.c_str());
}

std::string GetText(HWND window) {
  // Text beyond 1023 bytes is cut, the last byte being the terminator.
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string GetText(HWND dialog, int id) { return GetText(GetDlgItem(dialog, id)); }

std::string ListText(HWND dialog, int listId, int row, int column) {
  char text[1024] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text - 1;  // the list view may leave a cut text unterminated
  SendDlgItemMessageA(dialog, listId, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&item));
  return text;
}

int ComboSelection(HWND dialog, int id) {
  // CB_ERR, which is -1, when no row is selected.
  return static_cast<int>(SendMessageA(GetDlgItem(dialog, id), CB_GETCURSEL, 0, 0));
}

void SelectCombo(HWND dialog, int id, int row) {
  HWND combo = GetDlgItem(dialog, id);
  // CB_SETCURSEL does not notify the parent by itself, so without the message below the dialog
  // would not learn of the change.
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  // As a pick of the player's tells the dialog.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

RECT WindowRect(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return rect;
}

int WindowWidth(HWND window) {
  const RECT rect = WindowRect(window);
  return rect.right - rect.left;
}

void WithEditor(const std::function<void(HWND, CSaveEditorDlg&)>& check) {
  CSaveEditorDlg dlg;
  RunModal(dlg, [&](HWND window) { check(window, dlg); });
}
