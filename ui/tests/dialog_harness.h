// Runs the real editor window under test: a prepared game folder, the modal
// loop with the test's steps inside it, and boxes answered from a CBT hook.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/party_bytes.h"
#include "testsupport/temp_folder.h"

// A game folder with vERtKA.exe and a save folder, removed afterwards. The
// current directory is the game folder while the object lives.
class GameFolder {
 public:
  explicit GameFolder(bool withGame = true);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::string& path() const { return folder_.path(); }
  std::string SavePath(const std::string& name) const;
  // The name in UTF-8, which may hold any character.
  void WriteSave(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::vector<std::uint8_t> ReadSave(const std::string& name) const;
  void MakeSaveFolder(const std::string& name) const;
  // The file or empty folder of that name.
  void RemoveSave(const std::string& name) const;

 private:
  TempWorkingFolder folder_;
};

// One message box or dialog seen while the test ran.
struct BoxSeen {
  std::string caption;
  std::string text;  // the message box's text; empty for other dialogs
  bool isMessageBox = false;
  bool yesNo = false;  // it has a Yes button: a question
  bool ownerEnabled = true;
  int answer = 0;
};

// Answers the boxes that open, in order, with a WM_COMMAND of the given id
// (IDOK, IDYES, IDNO, IDCANCEL) or with a key (VK_ESCAPE, VK_RETURN) posted
// to the box. A box with no answer queued is answered by the policy, if one
// is set, else IDCANCEL; every box is recorded.
class BoxAnswerer {
 public:
  BoxAnswerer();
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  void AnswerCommand(int id) { pending_.push_back({false, id}); }
  void AnswerKey(int key) { pending_.push_back({true, key}); }
  // The command id for a box seen while nothing is queued.
  void SetPolicy(std::function<int(const BoxSeen&)> policy) { policy_ = std::move(policy); }
  void SetMainWindow(HWND main) { main_ = main; }
  // The boxes seen since the last call.
  std::vector<BoxSeen> Take();
  bool AllAnswered() const { return pending_.empty(); }

 private:
  struct Answer {
    bool key;
    int value;
  };
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  void OnActivate(HWND window);

  HHOOK hook_ = nullptr;
  HWND main_ = nullptr;
  std::deque<Answer> pending_;
  std::function<int(const BoxSeen&)> policy_;
  std::vector<HWND> answered_;
  std::vector<BoxSeen> seen_;
};

// Runs body inside the dialog's modal loop once the window is up, then ends
// the dialog with IDCANCEL through EndDialog, which asks nothing (the
// player's Esc may). Returns DoModal's result.
template <class Dialog>
INT_PTR RunModal(Dialog& dialog, const std::function<void(HWND)>& body);

// Handles what the input so far has posted, as the modal loop would.
void Pump();
// Far beyond the follow's periods, for the slowest emulated 32-bit runs.
inline constexpr DWORD kPatienceMs = 15000;
// Handles the window's messages as they come until done() holds or the
// time is up; false when it is.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = kPatienceMs);
// Handles the window's messages as they come for a while.
void PumpFor(DWORD ms);

// Drives controls the way a player does, through their own messages; each
// handles what it posted before it returns.
void ClickListRow(HWND dialog, int listId, int row);
void ClickListEmpty(HWND dialog, int listId);
void SelectListRowByKeyboard(HWND dialog, int listId, int row);
// A key pressed while target has the focus, through the dialog's loop.
void PressKey(HWND target, int key);
// Characters typed into target, which has the focus: each as the keyboard's
// WM_CHAR, through the dialog's loop.
void TypeText(HWND target, const std::string& text);
void ClickButton(HWND dialog, int buttonId);
void SetText(HWND dialog, int id, const std::string& text);
std::string GetText(HWND window);
std::string GetText(HWND dialog, int id);
// The text of a list row's column.
std::string ListText(HWND dialog, int listId, int row, int column = 0);
int ComboSelection(HWND dialog, int id);
void SelectCombo(HWND dialog, int id, int row);
int WindowWidth(HWND window);
RECT WindowRect(HWND window);

class CSaveEditorDlg;
// Runs the editor in the current directory and hands its window to check.
void WithEditor(const std::function<void(HWND, CSaveEditorDlg&)>& check);

// --- implementation of the template ----------------------------------------

namespace harness_detail {
void StartBody(HWND* dialogWindow, const std::function<void(HWND)>* body);
}

template <class Dialog>
INT_PTR RunModal(Dialog& dialog, const std::function<void(HWND)>& body) {
  harness_detail::StartBody(&dialog.m_hWnd, &body);
  return dialog.DoModal();
}
