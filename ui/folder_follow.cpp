#include "ui/folder_follow.h"

#include <imm.h>

bool FolderFollow::Start(HWND window, bool watch) {
  window_ = window;
  lastTick_ = ::GetTickCount();
  return watch && watch_.Start(window, kFolderChangedMessage);
}

void FolderFollow::Stop() {
  watch_.Stop();
  if (window_ != nullptr) ::KillTimer(window_, kFollowTimer);
}

std::uint64_t FolderFollow::Now() {
  const DWORD tick = ::GetTickCount();
  if (tick < lastTick_) wraps_ += std::uint64_t{1} << 32;
  lastTick_ = tick;
  return wraps_ + tick;
}

void FolderFollow::OnFolderMessage(WPARAM wParam) {
  // An end told by a watch replaced since is stale.
  if (wParam == FolderWatch::kEnded && !watch_.Alive()) WatchEnded();
  schedule_.Changed(Now());
  Arm();
}

// The folder went, or another stands at its path: watched again once it is
// back, and listed then.
void FolderFollow::WatchEnded() {
  watch_.Stop();
  schedule_.WatchEnded(Now());
}

void FolderFollow::OnTimer() {
  ::KillTimer(window_, kFollowTimer);
  const std::uint64_t now = Now();
  const FollowSchedule::Due due = schedule_.Poll(now, PlayerIsBusy());
  if (due.startWatch) schedule_.WatchStarted(now, watch_.Start(window_, kFolderChangedMessage));
  if (due.read) {
    const FollowOutcome outcome = session_.FolderChanged();
    // No notification tells of a folder above renamed: a listing that failed
    // asks the watch.
    if (outcome == FollowOutcome::kRetry && watch_.watching() && !watch_.Alive()) WatchEnded();
    schedule_.Read(Now(), outcome == FollowOutcome::kDone ? FollowSchedule::ReadOutcome::kDone
                          : outcome == FollowOutcome::kRetry
                              ? FollowSchedule::ReadOutcome::kRetry
                              : FollowSchedule::ReadOutcome::kRefused);
    // A read that must be tried again is the schedule's retry, not a wish.
    wanted_ = session_.readWanted();
    view_.ShowFollowed();
  }
  Arm();
}

// Heard once each time the session comes to want its panels read.
void FolderFollow::AfterEvent() {
  if (window_ == nullptr) return;
  const bool wanted = session_.readWanted();
  if (wanted && !wanted_) schedule_.ReadWanted(Now());
  wanted_ = wanted;
  Arm();
}

// One timer, set only while something is pending: an idle window sleeps.
void FolderFollow::Arm() {
  const std::int64_t wake = schedule_.NextWake(Now());
  if (wake < 0) {
    ::KillTimer(window_, kFollowTimer);
    return;
  }
  ::SetTimer(window_, kFollowTimer, static_cast<UINT>(wake > 0 ? wake : 1), nullptr);
}

// The player is in the middle of something the window cannot see as an
// event: the folder waits until it is over.
bool FolderFollow::PlayerIsBusy() const {
  // A box of the session's, or any modal box over the window.
  if (session_.busy() || !::IsWindowEnabled(window_)) return true;
  // A menu (the caption's, by a right click too), a move or a size. Wine
  // sets only these two flags, so the menu's own loop is heard as well.
  if (inMenuLoop_) return true;
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof gui;
  if (::GetGUIThreadInfo(::GetCurrentThreadId(), &gui) &&
      (gui.flags & (GUI_INMENUMODE | GUI_INMOVESIZE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) !=
          0) {
    return true;
  }
  // A scroll bar or a list followed by the mouse holds the capture.
  if (::GetCapture() != nullptr) return true;
  // A combo's list open.
  for (HWND child = ::GetWindow(window_, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    ::GetClassNameW(child, name, 16);
    if (::lstrcmpiW(name, L"ComboBox") == 0 && ::SendMessageW(child, CB_GETDROPPEDSTATE, 0, 0)) {
      return true;
    }
  }
  // An input method composing in the focused control. A focused edit alone
  // is not busy: a reload never merges keys with the file's text.
  const HWND focus = ::GetFocus();
  if (focus == nullptr || !::IsChild(window_, focus)) return false;
  const HIMC context = ::ImmGetContext(focus);
  if (context == nullptr) return false;
  const LONG composing = ::ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
  ::ImmReleaseContext(focus, context);
  return composing > 0;
}
