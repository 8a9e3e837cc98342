// Follows the save folder for the window: the watch's messages and the
// window's timer go to the schedule, which says when to read; the read is
// the session's. Nothing is read while the player is in the middle of
// something: a box, a menu, a move, a drag, an open list, a composition.
#pragma once

#include <windows.h>

#include <cstdint>

#include "editor/follow_schedule.h"
#include "editor/session.h"
#include "ui/folder_watch.h"

// Posted by the folder watch's thread after each change of the save folder.
inline constexpr UINT kFolderChangedMessage = WM_APP + 3;
// The one timer of the follow.
inline constexpr UINT_PTR kFollowTimer = 1;

class FolderFollow {
 public:
  // What the window does once the session has read the folder.
  class View {
   public:
    virtual ~View() = default;
    virtual void ShowFollowed() = 0;
  };

  FolderFollow(EditorSession& session, View& view) : session_(session), view_(view) {}

  // Follows for window, whose timer and messages come here. watch: watches
  // the current directory, posting to window; false where it cannot be
  // watched (then it is read only when the player acts or a message comes).
  bool Start(HWND window, bool watch = true);
  void Stop();
  void SetPeriods(const FollowSchedule::Periods& periods) { schedule_.SetPeriods(periods); }

  // The window's messages, forwarded.
  void OnFolderMessage(WPARAM wParam);
  void OnTimer();
  void OnMenuLoop(bool entered) { inMenuLoop_ = entered; }
  // After each event of the player's: the session may want its panels read.
  void AfterEvent();

  bool watching() const { return watch_.watching(); }

 private:
  std::uint64_t Now();
  bool PlayerIsBusy() const;
  void WatchEnded();
  void Arm();

  EditorSession& session_;
  View& view_;
  FolderWatch watch_;
  FollowSchedule schedule_;
  HWND window_ = nullptr;
  bool inMenuLoop_ = false;
  bool wanted_ = false;  // the session wanted its panels read when last asked
  // GetTickCount wraps after 49 days; the schedule wants a clock that does not.
  DWORD lastTick_ = 0;
  std::uint64_t wraps_ = 0;
};
