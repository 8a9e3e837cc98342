// Tells a script where the editor's controls are on the screen and what
// they show, so that it can aim real mouse and keyboard input at them.
//
//   e2e_probe rect ID      screen rectangle of control ID (0: the window)
//   e2e_probe row ID N     screen rectangle of row N of list view ID
//   e2e_probe text ID      the control's text
//   e2e_probe sel ID       the selected row of combo box ID (-1: none)
//   e2e_probe box          the text of the editor's open message box
//   e2e_probe answer ID    presses button ID (6 Yes, 7 No) of that box
//   e2e_probe title        the editor's window title
//   e2e_probe question     the question before a member write
//   e2e_probe party FILE [--option value]...
//                          writes a party file (testsupport/party_file.h)
//
// Rectangles print as "left top right bottom"; texts, read in UTF-16, as
// UTF-8. Exit status 1 when the window, control, box or button is not
// there, 2 on bad usage.
// The last three give the script the program's title, the tests' copy of
// the question and the tests' party-file builder.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testsupport/party_file.h"
#include "testsupport/shown_texts.h"
#include "ui/tests/e2e/remote_app.h"
#include "ui/window_title.h"

namespace {

int PrintRect(RECT rect) {
  std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
  return 0;
}

int RowRect(HWND list, int row) {
  RECT rect = {};
  if (!ListRowRect(list, row, &rect)) return 1;
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return PrintRect(rect);
}

int Text(HWND control) {
  wchar_t text[1024] = {};
  DWORD_PTR length = 0;
  // WM_GETTEXT is carried across processes; GetWindowTextW would not ask
  // an edit of another process for its text.
  if (!SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) {
    return 1;
  }
  std::printf("%s\n", Utf8(text).c_str());
  return 0;
}

int Selection(HWND combo) {
  DWORD_PTR selection = 0;
  if (!SendMessageTimeoutW(combo, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &selection)) {
    return 1;
  }
  std::printf("%d\n", static_cast<int>(selection));
  return 0;
}

struct BoxSearch {
  DWORD processId;
  HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<BoxSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window) || !IsMessageBox(window)) {
    return TRUE;
  }
  search->box = window;
  return FALSE;
}

// The editor's open message box, or nullptr.
HWND OpenBox(HWND editor) {
  BoxSearch search{0, nullptr};
  GetWindowThreadProcessId(editor, &search.processId);
  EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
  return search.box;
}

int Box(HWND editor) {
  HWND box = OpenBox(editor);
  if (box == nullptr) return 1;
  std::printf("%s\n", Utf8(MessageBoxText(box)).c_str());
  return 0;
}

// As a click on the button: the box ends with its id.
int Answer(HWND editor, int button) {
  HWND box = OpenBox(editor);
  if (box == nullptr || GetDlgItem(box, button) == nullptr) return 1;
  return PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0) ? 0 : 1;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: e2e_probe rect|text|sel ID | row ID N | box | answer ID | title | question | party "
      "FILE ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "party") return PartyFileCommand(argc - 2, argv + 2);
  if (command == "title" || command == "question") {
    std::printf("%s\n", command == "title" ? Utf8(WideFrom932(kWindowTitle)).c_str()
                                           : shown::kWriteQuestion);
    return 0;
  }
  HWND editor = FindWindowW(nullptr, WideFrom932(kWindowTitle).c_str());
  if (editor == nullptr) return 1;
  if (command == "box") return Box(editor);
  if (argc < 3) return Usage();
  if (command == "answer") return Answer(editor, std::atoi(argv[2]));
  const int id = std::atoi(argv[2]);
  HWND control = id == 0 ? editor : GetDlgItem(editor, id);
  if (control == nullptr) return 1;
  if (command == "rect") {
    RECT rect;
    GetWindowRect(control, &rect);
    return PrintRect(rect);
  }
  if (command == "row" && argc == 4) return RowRect(control, std::atoi(argv[3]));
  if (command == "text") return Text(control);
  if (command == "sel") return Selection(control);
  return Usage();
}
