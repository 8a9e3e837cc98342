// When the window reads the save folder again, on a clock driven by hand:
// each case plays the watch's reports and the player's busy spells, and
// records when the schedule had the folder read and the watch started.
#include "editor/follow_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Outcome = FollowSchedule::ReadOutcome;
using Times = std::vector<std::uint64_t>;

// Past this the schedule has failed to fall idle.
constexpr std::uint64_t kHorizon = 100000;

enum class Report { kChange, kReadWanted, kWatchEnded };

struct Case {
  explicit Case(const char* caseName) : name(caseName) {}
  Case& With(FollowSchedule::Periods p) {
    periods = p;
    return *this;
  }
  Case& At(std::uint64_t at, Report report) {
    reports.emplace_back(at, report);
    std::stable_sort(reports.begin(), reports.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return *this;
  }
  Case& Changes(std::initializer_list<std::uint64_t> times) {
    for (std::uint64_t at : times) At(at, Report::kChange);
    return *this;
  }
  // count changes, the first at from, then one every step.
  Case& ChangeEvery(std::uint64_t from, std::uint64_t step, int count) {
    for (int i = 0; i < count; ++i) At(from + step * i, Report::kChange);
    return *this;
  }
  Case& Busy(std::uint64_t from, std::uint64_t to) {
    busy.emplace_back(from, to);
    return *this;
  }
  Case& Outcomes(std::vector<Outcome> o) {
    outcomes = std::move(o);
    return *this;
  }
  Case& Starts(std::vector<bool> s) {
    startsOk = std::move(s);
    return *this;
  }
  Case& Reads(Times t) {
    reads = std::move(t);
    return *this;
  }
  Case& EagerReads(Times t) {
    eagerReads = std::move(t);
    return *this;
  }
  Case& WatchStarts(Times t) {
    watchStarts = std::move(t);
    return *this;
  }

  const char* name;
  FollowSchedule::Periods periods;
  std::vector<std::pair<std::uint64_t, Report>> reports;      // in time order
  std::vector<std::pair<std::uint64_t, std::uint64_t>> busy;  // [from, to)
  std::vector<Outcome> outcomes;  // of each read in turn; kDone after them
  std::vector<bool> startsOk;     // of each start of the watch in turn; success after them
  Times reads;                    // when the polls at the timer read
  Times eagerReads;               // when polls every millisecond read, where that differs
  Times watchStarts;              // when the watch was started, both ways
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Record {
  Times reads;
  Times watchStarts;
};

// The caller's side: answers what Poll asks from the case's script.
class Caller {
 public:
  explicit Caller(const Case& c) : c_(c), schedule_(c.periods) {}

  bool BusyAt(std::uint64_t now) const {
    return std::any_of(c_.busy.begin(), c_.busy.end(),
                       [now](const auto& span) { return span.first <= now && now < span.second; });
  }
  // The watch's and the player's reports at now, each once.
  void ReportUntil(std::uint64_t now) {
    for (; next_ < c_.reports.size() && c_.reports[next_].first <= now; ++next_) {
      switch (c_.reports[next_].second) {
        case Report::kChange:
          schedule_.Changed(now);
          break;
        case Report::kReadWanted:
          schedule_.ReadWanted(now);
          break;
        case Report::kWatchEnded:
          schedule_.WatchEnded(now);
          break;
      }
    }
  }
  bool ReportsLeft() const { return next_ < c_.reports.size(); }
  std::uint64_t NextReport() const { return c_.reports[next_].first; }
  // One Poll and what it asks; false when it asked nothing.
  bool Poll(std::uint64_t now) {
    const FollowSchedule::Due due = schedule_.Poll(now, BusyAt(now));
    if (due.startWatch) {
      record.watchStarts.push_back(now);
      const std::size_t n = record.watchStarts.size() - 1;
      schedule_.WatchStarted(now, n < c_.startsOk.size() ? c_.startsOk[n] : true);
    }
    if (due.read) {
      record.reads.push_back(now);
      const std::size_t n = record.reads.size() - 1;
      schedule_.Read(now, n < c_.outcomes.size() ? c_.outcomes[n] : Outcome::kDone);
    }
    return due.read || due.startWatch;
  }
  const FollowSchedule& schedule() const { return schedule_; }

  Record record;

 private:
  const Case& c_;
  FollowSchedule schedule_;
  std::size_t next_ = 0;
};

// As the window does it: one timer, set to NextWake after every report and
// every Poll, and no Poll but at the timer.
Record RunByTimer(const Case& c) {
  Caller caller(c);
  std::uint64_t now = 0;
  while (now < kHorizon) {
    caller.ReportUntil(now);
    // What Poll asks may be due at once (a started watch wants a read), but
    // a Poll must never leave the timer firing at once for ever.
    int polls = 0;
    while (caller.schedule().NextWake(now) == 0) {
      if (++polls > 3) {
        ADD_FAILURE() << "the timer fires without end at " << now;
        return caller.record;
      }
      caller.Poll(now);
    }
    const std::int64_t wake = caller.schedule().NextWake(now);
    if (wake < 0 && !caller.ReportsLeft()) return caller.record;  // idle: no timer set
    std::uint64_t at = wake < 0 ? kHorizon : now + static_cast<std::uint64_t>(wake);
    if (caller.ReportsLeft()) at = std::min(at, caller.NextReport());
    now = at;
  }
  ADD_FAILURE() << "never idle";
  return caller.record;
}

// Poll may be called at any time: here every millisecond, whatever NextWake says.
Record RunEveryMillisecond(const Case& c) {
  Caller caller(c);
  const std::uint64_t end = (c.reports.empty() ? 0 : c.reports.back().first) + 20000;
  for (std::uint64_t now = 0; now <= end; ++now) {
    caller.ReportUntil(now);
    for (int polls = 0; polls < 3 && caller.Poll(now); ++polls) {
    }
  }
  EXPECT_EQ(caller.schedule().NextWake(end), -1) << "still a timer at the end";
  return caller.record;
}

FollowSchedule::Periods LongRetry() {
  FollowSchedule::Periods periods;
  periods.retryMs = 5000;
  return periods;
}

// Default periods unless said: quiet 300, retry 700, cap 2000.
std::vector<Case> Cases() {
  return {
      Case("OneChangeIsReadQuietAfterIt").Changes({1000}).Reads({1300}),
      // 300 after the first change would be 300.
      Case("ABurstIsReadQuietAfterItsLastChange").Changes({0, 100, 200}).Reads({500}),
      Case("AChangeEvery100msFor10sIsReadAtLeastEvery2s")
          .ChangeEvery(0, 100, 100)
          .Reads({2000, 4100, 6200, 8300, 10200}),
      // Were the cap counted from the first stream's start, 2050 would read at once.
      Case("AChangeAfterTheReadStartsANewStream")
          .ChangeEvery(0, 100, 20)
          .Changes({2050})
          .Reads({2000, 2350}),
      Case("AHeldSaveIsReadAgainAtTheRetryPeriodUntilDone")
          .Changes({0})
          .Outcomes({Outcome::kRetry, Outcome::kRetry})
          .Reads({300, 1000, 1700}),
      Case("ARefusedReadComesAgainOnceQuiet")
          .Changes({0})
          .Outcomes({Outcome::kRefused})
          .Reads({300, 600}),
      // Busy ends at 450: the timer asks at 600, a Poll at any time reads at 450.
      Case("NothingIsReadWhileBusy").Changes({0}).Busy(250, 450).Reads({600}).EagerReads({450}),
      // The read stays due: the changes while busy do not put it off.
      Case("ChangesWhileBusyDoNotPutTheReadOff")
          .Changes({0, 400, 800})
          .Busy(250, 1000)
          .Reads({1200})
          .EagerReads({1000}),
      Case("AnEndedWatchIsStartedAgainAndAFailedStartTriedAgain")
          .At(0, Report::kWatchEnded)
          .Starts({false, true})
          .WatchStarts({700, 1400})
          .Reads({1400}),
      Case("StartingTheWatchIsNotHeldBackByBusy")
          .At(0, Report::kWatchEnded)
          .Busy(0, 2000)
          .WatchStarts({700})
          .Reads({2200})
          .EagerReads({2000}),
      // The read the start brings takes in the one asked for with it.
      Case("AReadDueWithTheStartIsOneReadAfterIt")
          .At(0, Report::kWatchEnded)
          .At(700, Report::kReadWanted)
          .WatchStarts({700})
          .Reads({700}),
      Case("AWantedReadSkipsTheQuietPeriod").At(50, Report::kReadWanted).Reads({50}),
      Case("AWantedReadWaitsOnlyForBusyToEnd")
          .At(50, Report::kReadWanted)
          .Busy(0, 120)
          .Reads({350})
          .EagerReads({120}),
      Case("AWantedReadTakesInTheChangesBeforeIt")
          .Changes({0})
          .At(100, Report::kReadWanted)
          .Reads({100}),
      // Retry due at 1000; the change at 400 is quiet at 700.
      Case("AChangeQuietBeforeThePendingRetryReadsFirst")
          .Changes({0, 400})
          .Outcomes({Outcome::kRetry})
          .Reads({300, 700}),
      // The change at 900 would be quiet at 1200; the retry at 1000 takes it in.
      Case("APendingRetryBeforeTheQuietReadsFirst")
          .Changes({0, 900})
          .Outcomes({Outcome::kRetry})
          .Reads({300, 1000}),
      // Retry due at 5300; the stream from 400 on is read by its cap.
      Case("AStreamDuringALongRetryIsReadByTheCap")
          .With(LongRetry())
          .Changes({0})
          .ChangeEvery(400, 100, 41)
          .Outcomes({Outcome::kRetry})
          .Reads({300, 2400, 4500}),
  };
}

class FollowScheduleCaseTest : public testing::TestWithParam<Case> {};

TEST_P(FollowScheduleCaseTest, ReadsAndStartsAtTheTimerAndAtAnyPoll) {
  const Case& c = GetParam();
  const Record byTimer = RunByTimer(c);
  EXPECT_EQ(byTimer.reads, c.reads) << "polled at the timer";
  EXPECT_EQ(byTimer.watchStarts, c.watchStarts) << "polled at the timer";
  const Record everyMs = RunEveryMillisecond(c);
  EXPECT_EQ(everyMs.reads, c.eagerReads.empty() ? c.reads : c.eagerReads)
      << "polled every millisecond";
  EXPECT_EQ(everyMs.watchStarts, c.watchStarts) << "polled every millisecond";
}

INSTANTIATE_TEST_SUITE_P(Follow, FollowScheduleCaseTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// An idle window sets no timer: not before the first change, not after a
// read that is done, however long it then waits.
TEST(FollowScheduleTest, NoTimerWhileNothingIsPending) {
  FollowSchedule schedule;
  EXPECT_EQ(schedule.NextWake(0), -1);
  schedule.Changed(10);
  EXPECT_EQ(schedule.NextWake(10), 300);
  EXPECT_EQ(schedule.NextWake(200), 110);
  ASSERT_TRUE(schedule.Poll(310, false).read);
  schedule.Read(310, Outcome::kRetry);
  EXPECT_EQ(schedule.NextWake(310), 700);
  ASSERT_TRUE(schedule.Poll(1010, false).read);
  schedule.Read(1010, Outcome::kDone);
  EXPECT_EQ(schedule.NextWake(1010), -1);
  EXPECT_EQ(schedule.NextWake(1000000), -1);
  const FollowSchedule::Due due = schedule.Poll(1000000, false);
  EXPECT_FALSE(due.read);
  EXPECT_FALSE(due.startWatch);
}

}  // namespace
