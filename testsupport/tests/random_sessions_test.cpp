/*
 * Checks the tools that the random tests rest on: shrinking a failing list of steps, printing
 * steps and bytes, reading run settings from the environment, and drawing party files from given
 * odds. The shrink tests share one made-up failure rule. The party tests use fixed seeds, so each
 * run draws the same bytes.
 */
#include "testsupport/random_sessions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/party_offsets.h"
#include "testsupport/random_party.h"

namespace {

using namespace expected_layout;

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  // An empty value removes the variable here, as _putenv_s does by itself on Windows.
  if (*value == '\0') {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
#endif
}

// Fails when both 3 and 7 are there, at the later of the two.
std::optional<std::size_t> NeedsThreeAndSeven(const std::vector<int>& steps) {
  std::optional<std::size_t> three, seven;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // A later match overwrites an earlier one, so the last 3 and the last 7 count: steps 3, 7, 3
    // fail at index 2.
    if (steps[i] == 3) three = i;
    if (steps[i] == 7) seven = i;
  }
  if (!three || !seven) return std::nullopt;
  return *three > *seven ? *three : *seven;
}

TEST(Shrink, KeepsOnlyTheStepsTheFailureNeeds) {
  std::vector<int> steps;
  // The digits 0 to 9 come four times over, so shrinking has to drop the spare 3s and 7s as well
  // as the other steps.
  for (int i = 0; i < 40; ++i) steps.push_back(i % 10);
  EXPECT_EQ(Shrink(steps, NeedsThreeAndSeven, 1000), (std::vector<int>{3, 7}));
}

TEST(Shrink, StopsAtItsBudget) {
  int replays = 0;
  const auto fails = [&replays](const std::vector<int>& steps) {
    ++replays;
    return NeedsThreeAndSeven(steps);
  };
  std::vector<int> steps;
  for (int i = 0; i < 40; ++i) steps.push_back(i % 10);
  Shrink(steps, fails, 5);
  // The budget counts calls of the failure check, and this list is long enough to use up all five.
  EXPECT_EQ(replays, 5);
}

TEST(PrintSteps, NumbersEachStepFromZero) {
  const std::vector<int> steps = {4, 9};
  EXPECT_EQ(PrintSteps(steps, [](int s) { return "step " + std::to_string(s); }),
            "  0: step 4\n  1: step 9\n");
}

TEST(Quote, SpellsTheBytesAsCSourceAndCutsALongText) {
  EXPECT_EQ(Quote("a\"\\ \x82\xA0"), "\"a\\x22\\x5C \\x82\\xA0\"");
  // The limit counts the bytes shown, while the note in brackets gives the full length.
  EXPECT_EQ(Quote("abcdef", 3), "\"abc...\" (6 bytes)");
}

TEST(RandomSessions, ReadsTheSeedAndCountsUnderItsPrefix) {
  SetEnv("YRRN_RS_TEST_SEED", "5");
  SetEnv("YRRN_RS_TEST_SESSIONS", "2");
  // Empty reads as unset.
  SetEnv("YRRN_RS_TEST_STEPS", "");
  const RandomSessions run("YRRN_RS_TEST", 10, 30);
  EXPECT_EQ(run.firstSeed(), 5u);
  EXPECT_EQ(run.sessions(), 2u);
  EXPECT_EQ(run.steps(), 30u);
  EXPECT_EQ(run.Seed(1), 6u);
  EXPECT_FALSE(run.FixedOrLonger());
  EXPECT_EQ(run.Replay(6), "replay: YRRN_RS_TEST_SEED=6 YRRN_RS_TEST_SESSIONS=1");
}

TEST(RandomPartyBytes, EndsTheRosterWhereItsOddsSay) {
  Random random(1);
  RandomPartyShape shape;
  shape.size = kLayoutSize;
  // These odds put the end at slot 3 every time: slots 0 to 2 hold characters from 0 to 31, and
  // slot 3 holds the 255 that ends the roster.
  shape.end = {100, 3, 3};
  shape.character = {100, 0, 31};
  for (int i = 0; i < 50; ++i) {
    const auto bytes = RandomPartyBytes(random, shape);
    ASSERT_EQ(bytes.size(), kLayoutSize);
    for (int s = 0; s < 3; ++s) EXPECT_LT(bytes[SlotAt(s) + kAtCharacter], 32);
    EXPECT_EQ(bytes[SlotAt(3) + kAtCharacter], 255);
  }
}

TEST(RandomPartyBytes, DrawsTheCharactersPastTheEndFromTheirOwnOdds) {
  Random random(3);
  RandomPartyShape shape;
  shape.size = kLayoutSize;
  shape.end = {100, 2, 2};
  shape.pastEndCharacter = Odds{100, 255, 255};
  const auto bytes = RandomPartyBytes(random, shape);
  EXPECT_LT(bytes[SlotAt(1) + kAtCharacter], 255);
  // Slot 2 is the end mark itself; the slots behind it are 255 because of their own odds.
  for (int s = 2; s < kSlots; ++s) EXPECT_EQ(bytes[SlotAt(s) + kAtCharacter], 255);
}

TEST(RandomPartyBytes, GivesEveryValueOfAFieldWhoseOddsAllowIt) {
  Random random(2);
  RandomPartyShape shape;
  shape.size = kLayoutSize;
  shape.level = {};
  bool seen[256] = {};
  // With 4000 even draws, a given one of the 256 values is missed with a chance of roughly one in
  // six million.
  for (int i = 0; i < 4000; ++i) {
    const auto bytes = RandomPartyBytes(random, shape);
    seen[bytes[SlotAt(0) + kAtLevel]] = true;
  }
  for (int v = 0; v < 256; ++v) EXPECT_TRUE(seen[v]) << v;
}

}  // namespace
