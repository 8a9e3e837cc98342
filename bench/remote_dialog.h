// What the benchmarks that watch a program through its window share: the
// program started in a folder, its visible dialog, a control's text, the
// game folder's saves and the first of them made current.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A program started with CreateProcessA. Ended with TerminateProcess if it
// still runs when the object goes, so that a failed run leaves nothing
// behind in the prefix.
class StartedProgram {
 public:
  StartedProgram() = default;
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // False, with a message, when it cannot be started.
  bool Start(const std::string& path, const std::string& folder);
  // The first visible dialog window of the program's main thread, polled
  // every millisecond; nullptr, with a message, when the program ends
  // first or none shows within the time.
  HWND WaitForDialog(const std::string& label, double timeoutSeconds) const;
  // Posts IDCANCEL to the dialog and waits for the exit; true when the
  // program ended with status 0, otherwise a message.
  bool Close(const std::string& label, HWND dialog);

  HANDLE process() const { return process_.hProcess; }
  DWORD processId() const { return process_.dwProcessId; }

 private:
  PROCESS_INFORMATION process_ = {};
};

// The text of a window of another process (WM_GETTEXT, in UTF-16: an edit
// keeps its text to itself). Empty when the window does not answer within
// a second.
std::wstring ControlText(HWND window);

// SendMessageW that waits at most a second for a window of another
// process; unanswered when it does not answer.
LRESULT SendWaiting(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT unanswered);

// "label=path" or a path.
void ParseLabelled(const char* arg, std::string* label, std::string* path);

struct Save {
  std::string path;
  std::string name;
  int money = 0;
};

// The party files of <folder>\save with their money, read shared; false,
// with a message, when there are none, one cannot be read or two hold the
// same money (the money edit could not tell them apart).
bool ListSaves(const std::string& folder, std::vector<Save>* saves);

// Makes the first save of the list current as a player would with the keys
// (Home in the save list: the list reads a change by the keys at once) and
// waits until the money edit shows one of the saves; that save, or
// nullptr, with a message, when none shows within the time.
const Save* ChooseFirstSave(HWND dialog, const std::vector<Save>& saves, const std::string& label,
                            double timeoutSeconds);
