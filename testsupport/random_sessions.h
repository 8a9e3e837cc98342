// The runner of the random-session tests: the seed and counts from the
// environment, the shrinker and the printer of a failing sequence. Each test
// brings its own steps, its own events and its own oracle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/env_number.h"

// A text as C source would spell it, so that Shift-JIS and blanks survive a
// log; a long one is cut after most bytes.
inline std::string Quote(const std::string& text, std::size_t most = 48) {
  std::string out = "\"";
  std::size_t shown = 0;
  for (unsigned char c : text) {
    if (++shown > most) return out + "...\" (" + std::to_string(text.size()) + " bytes)";
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out + "\"";
}

// The seeds and counts of a run: PREFIX_SEED, PREFIX_SESSIONS and
// PREFIX_STEPS, or the defaults, which a longer run raises.
class RandomSessions {
 public:
  RandomSessions(std::string prefix, unsigned long defaultSessions, unsigned long defaultSteps)
      : prefix_(std::move(prefix)),
        defaultSessions_(defaultSessions),
        defaultSteps_(defaultSteps),
        firstSeed_(EnvNumber((prefix_ + "_SEED").c_str(), 1)),
        sessions_(EnvNumber((prefix_ + "_SESSIONS").c_str(), defaultSessions)),
        steps_(EnvNumber((prefix_ + "_STEPS").c_str(), defaultSteps)) {}

  unsigned long firstSeed() const { return firstSeed_; }
  unsigned long sessions() const { return sessions_; }
  unsigned long steps() const { return steps_; }
  std::uint32_t Seed(unsigned long session) const {
    return static_cast<std::uint32_t>(firstSeed_ + session);
  }
  // The fixed run, or a longer one from its first seed: what it must reach
  // is then known.
  bool FixedOrLonger() const {
    return firstSeed_ == 1 && sessions_ >= defaultSessions_ && steps_ >= defaultSteps_;
  }
  // As many steps in all as the fixed run, from any seed.
  bool AsManyStepsAsFixed() const { return sessions_ * steps_ >= defaultSessions_ * defaultSteps_; }
  // The command line that replays one session alone.
  std::string Replay(std::uint32_t seed) const {
    return "replay: " + prefix_ + "_SEED=" + std::to_string(seed) + " " + prefix_ + "_SESSIONS=1";
  }

 private:
  std::string prefix_;
  unsigned long defaultSessions_;
  unsigned long defaultSteps_;
  unsigned long firstSeed_;
  unsigned long sessions_;
  unsigned long steps_;
};

// Drops runs of steps while the sequence still fails, the longest runs
// first, for at most budget replays. fails(steps) replays them and gives the
// step that failed (one past the last for a failure after them all), or
// nothing when they pass; the steps after a failing one are cut off.
template <typename Step, typename Fails>
std::vector<Step> Shrink(std::vector<Step> steps, Fails&& fails, int budget) {
  std::size_t run = steps.size() / 2;
  while (run >= 1 && budget > 0) {
    bool removed = false;
    for (std::size_t at = 0; at + run <= steps.size() && budget > 0;) {
      std::vector<Step> fewer = steps;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(at),
                  fewer.begin() + static_cast<std::ptrdiff_t>(at + run));
      --budget;
      const std::optional<std::size_t> failed = fails(fewer);
      if (!failed) {
        at += run;
        continue;
      }
      if (*failed < fewer.size()) {
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(*failed + 1), fewer.end());
      }
      steps = std::move(fewer);
      removed = true;
    }
    if (!removed) run /= 2;
  }
  return steps;
}

// A sequence one line a step, numbered from 0, as describe tells each.
template <typename Step, typename Describe>
std::string PrintSteps(const std::vector<Step>& steps, Describe&& describe) {
  std::string out;
  for (std::size_t s = 0; s < steps.size(); ++s) {
    out += "  " + std::to_string(s) + ": " + describe(steps[s]) + "\n";
  }
  return out;
}
