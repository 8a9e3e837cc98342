/*
 * Runs the start-up search for the game folder against an in-memory platform, so no dialog opens
 * and the process's own directory stays put. A test scripts the folders that exist, the answers
 * and the picks, calls DiscoverGameFolder, then checks the folder it ended in and the calls
 * recorded on the way. Answers and picks are taken from the front of their queues, one per
 * question or browser, so their order is the order of the dialogue.
 */
#include "app/discovery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "testsupport/shown_texts.h"
#include "testsupport/sjis.h"

namespace {

// Thrown by the fake's Exit, so that declining leaves DiscoverGameFolder without ending the test
// process and the test can read the status.
struct ProcessExit {
  int status;
};

// A scripted file system and player: folders that exist, folders that hold
// the game, the answers to the question and the folders picked in the browser.
class FakePlatform : public StartupPlatform {
 public:
  std::string current = "C:\\somewhere";
  std::set<std::string> folders = {"C:\\somewhere"};
  std::set<std::string> gameFolders;
  std::deque<bool> answers;       // true = Yes
  std::deque<std::string> picks;  // "" = cancelled
  // tested holds the folder that was current at each EntryExists call, not the name asked for, so
  // it traces the search.
  std::vector<std::string> questions, titles, tested;

  bool EntryExists(const char* name) override {
    tested.push_back(current);
    return std::strcmp(name, "vERtKA.exe") == 0 && gameFolders.count(current) > 0;
  }
  bool AskYesNo(const char* question) override {
    questions.push_back(question);
    // EXPECT_FALSE records the failure but does not stop the call; the No that follows makes
    // discovery exit instead of looping on.
    EXPECT_FALSE(answers.empty()) << "unexpected question";
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  bool ChooseFolder(const char* title) override {
    titles.push_back(title);
    EXPECT_FALSE(picks.empty()) << "unexpected browser";
    std::string pick = picks.empty() ? "" : picks.front();
    if (!picks.empty()) picks.pop_front();
    if (pick.empty()) return false;
    // An unknown pick still returns true but leaves current alone, as the interface allows for a
    // folder that cannot be entered.
    if (folders.count(pick)) current = pick;
    return true;
  }
  bool EnterFolder(const char* name) override {
    const std::string folder = current + "\\" + name;
    if (!folders.count(folder)) return false;
    current = folder;
    return true;
  }
  void Exit(int status) override { throw ProcessExit{status}; }

  void AddGame(const std::string& folder, bool withSaveFolder = true) {
    folders.insert(folder);
    gameFolders.insert(folder);
    // Must be spelled as EnterFolder joins it: "C:\\Game" gives "C:\\Game\\save".
    if (withSaveFolder) folders.insert(folder + "\\save");
  }
};

TEST(DiscoverGameFolder, StartedInGameFolderEntersSaveFolderWithoutAsking) {
  FakePlatform platform;
  platform.current = "C:\\Game";
  platform.AddGame("C:\\Game");
  DiscoverGameFolder(platform);
  EXPECT_EQ(platform.current, "C:\\Game\\save");
  EXPECT_TRUE(platform.questions.empty());
}

TEST(DiscoverGameFolder, NoAtFirstQuestionEndsWithStatus3) {
  FakePlatform platform;
  platform.answers = {false};
  try {
    DiscoverGameFolder(platform);
    FAIL() << "discovery returned";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.status, 3);
  }
  EXPECT_TRUE(platform.titles.empty());
  EXPECT_EQ(platform.current, "C:\\somewhere");
  ASSERT_EQ(platform.questions.size(), 1u);
}

TEST(DiscoverGameFolder, CancelledBrowserAsksAgainThenNoExits) {
  FakePlatform platform;
  // Yes, cancel, Yes, cancel, No: three questions but only two browsers.
  platform.answers = {true, true, false};
  platform.picks = {"", ""};
  EXPECT_THROW(DiscoverGameFolder(platform), ProcessExit);
  EXPECT_EQ(platform.titles.size(), 2u);
  EXPECT_EQ(platform.questions.size(), 3u);
  EXPECT_EQ(platform.current, "C:\\somewhere");
}

TEST(DiscoverGameFolder, FolderWithoutGameStaysCurrentUntilTheGameIsPicked) {
  FakePlatform platform;
  platform.folders.insert("D:\\Other");
  platform.AddGame("D:\\Games\\Vertica");
  platform.answers = {true, true};
  platform.picks = {"D:\\Other", "D:\\Games\\Vertica"};
  DiscoverGameFolder(platform);
  EXPECT_EQ(platform.tested,
            (std::vector<std::string>{"C:\\somewhere", "D:\\Other", "D:\\Games\\Vertica"}));
  EXPECT_EQ(platform.current, "D:\\Games\\Vertica\\save");
  // ASSERT, because the indexing below needs the entries to exist.
  ASSERT_EQ(platform.questions.size(), 2u);
  EXPECT_EQ(platform.questions[0], Sjis(shown::kAskToSearch));
  EXPECT_EQ(platform.titles[0], Sjis(shown::kBrowseTitle));
}

TEST(DiscoverGameFolder, GameFolderWithoutSaveFolderStaysCurrent) {
  FakePlatform platform;
  platform.current = "C:\\Game";
  platform.AddGame("C:\\Game", /*withSaveFolder=*/false);
  DiscoverGameFolder(platform);
  EXPECT_EQ(platform.current, "C:\\Game");
}

}  // namespace
