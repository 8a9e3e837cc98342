/*
 * Keeps the read and the watch restart as deadlines that the event methods set or bring forward.
 * Poll hands out what has come due and clears it, so a failed read or start comes back only
 * through Read or WatchStarted.
 */
#include "editor/follow_schedule.h"

#include <algorithm>

void FollowSchedule::Changed(std::uint64_t now) {
  if (streamStart_ == kNever) streamStart_ = now;
  lastChange_ = now;  // each change starts the quiet period again
}

void FollowSchedule::ReadWanted(std::uint64_t now) { Want(now); }

void FollowSchedule::WatchEnded(std::uint64_t now) { watchAt_ = now + periods_.retryMs; }

FollowSchedule::Due FollowSchedule::Poll(std::uint64_t now, bool busy) {
  Due due;
  if (watchAt_ <= now) {
    due.startWatch = true;
    watchAt_ = kNever;
  }
  const std::uint64_t readDue = ReadDue();
  if (readDue > now || due.startWatch) return due;
  if (busy) {
    // Still due, whatever changes come meanwhile: they must not put it off again.
    wantedAt_ = readDue;
    streamStart_ = kNever;
    // Delays only NextWake: a Poll before then with busy false still reads.
    heldUntil_ = now + periods_.quietMs;
    return due;
  }
  // One read takes in every change so far and whatever else asked.
  due.read = true;
  streamStart_ = kNever;
  wantedAt_ = kNever;
  heldUntil_ = 0;
  return due;
}

void FollowSchedule::Read(std::uint64_t now, ReadOutcome outcome) {
  if (outcome == ReadOutcome::kRetry) Want(now + periods_.retryMs);
  if (outcome == ReadOutcome::kRefused) Want(now + periods_.quietMs);
}

void FollowSchedule::WatchStarted(std::uint64_t now, bool ok) {
  if (ok) {
    Want(now);
  } else {
    watchAt_ = now + periods_.retryMs;
  }
}

std::int64_t FollowSchedule::NextWake(std::uint64_t now) const {
  std::uint64_t at = watchAt_;
  const std::uint64_t readDue = ReadDue();
  // A read held while busy is already overdue; without heldUntil_ the wait would be 0 and the
  // timer would fire without pause.
  if (readDue != kNever) at = std::min(at, std::max(readDue, heldUntil_));
  if (at == kNever) return -1;
  return at > now ? static_cast<std::int64_t>(at - now) : 0;
}

std::uint64_t FollowSchedule::ReadDue() const {
  // With no stream open, kNever plus capMs would wrap round to a time long past.
  if (streamStart_ == kNever) return wantedAt_;
  // With the default periods, changes from 0 to 1900 give min(2200, 2000), so the read is due at
  // 2000.
  return std::min({wantedAt_, lastChange_ + periods_.quietMs, streamStart_ + periods_.capMs});
}

void FollowSchedule::Want(std::uint64_t at) { wantedAt_ = std::min(wantedAt_, at); }
