// When the window reads the save folder again after its watch has told of
// changes: a game writes its save in several steps, so a stream of changes
// is read once it has gone quiet, but never so late that the window falls
// far behind. No window and no clock of its own: the caller tells the time,
// reads and starts the watch when Poll says so, and sets its one timer to
// NextWake.
#pragma once

#include <cstdint>

// Times are milliseconds on any monotonic clock the caller reads.
class FollowSchedule {
 public:
  struct Periods {
    std::uint32_t quietMs = 300;  // a stream of changes is read once quiet this long
    std::uint32_t retryMs = 700;  // a read to try again, a watch to start again
    std::uint32_t capMs = 2000;   // ...but read at most this long after a stream's first change
  };
  // The default periods. (A default argument Periods() cannot stand in for
  // this: the nested struct's initializers are not usable inside the class.)
  FollowSchedule() : FollowSchedule(Periods()) {}
  // Nothing pending: no timer until something happens.
  explicit FollowSchedule(Periods periods) : periods_(periods) {}
  // For what follows; a stream of changes already open is timed by the new ones too.
  void SetPeriods(Periods periods) { periods_ = periods; }

  // The watch told of a change.
  void Changed(std::uint64_t now);
  // Panels to read at the next quiet moment (no quiet period: as soon as the player is not busy).
  void ReadWanted(std::uint64_t now);
  // The watch stopped by itself: start it again after retryMs.
  void WatchEnded(std::uint64_t now);

  // What Poll asks the caller to do now.
  struct Due {
    bool read = false;
    bool startWatch = false;
  };
  // Called at the timer (and may be called at any time): what to do now. While busy nothing is
  // read (the read stays due and is asked again quietMs later); starting the watch is not held
  // back by busy. A read due with the start waits for WatchStarted, so that one read follows both.
  Due Poll(std::uint64_t now, bool busy);

  enum class ReadOutcome { kDone, kRetry, kRefused };
  // After a read that Poll asked for. kRetry: the current save was held by another program, too
  // short, changed while read, or the listing failed: read again retryMs later. kRefused: the
  // editor was in the middle of an event: read again once quiet (quietMs). kDone: nothing more
  // unless new changes come.
  void Read(std::uint64_t now, ReadOutcome outcome);
  // After Poll asked to start the watch: on success a read of the folder is due at once (changes
  // may have been missed while it was down); on failure start it again retryMs later.
  void WatchStarted(std::uint64_t now, bool ok);

  // Milliseconds from now until Poll should next be called; -1 when nothing is pending: then no
  // timer is set at all, so an idle window takes no processor time.
  std::int64_t NextWake(std::uint64_t now) const;

 private:
  static constexpr std::uint64_t kNever = UINT64_MAX;

  // When the read is due, from the stream and from what else asked; kNever when none is.
  std::uint64_t ReadDue() const;
  // A read due at `at`, or at the earlier time already asked.
  void Want(std::uint64_t at);

  Periods periods_;
  std::uint64_t streamStart_ = kNever;  // first change not yet read
  std::uint64_t lastChange_ = 0;        // the quiet period runs from here
  std::uint64_t wantedAt_ = kNever;     // a read asked for by a retry, a refusal, the player
  std::uint64_t heldUntil_ = 0;         // a due read held back while busy: ask again then
  std::uint64_t watchAt_ = kNever;      // when to start the watch again
};
