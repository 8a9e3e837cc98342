// The game saving while the editor runs, and the player closing the window:
// the test writes and deletes party files as the game does, pumps the
// window's messages until it shows the change (or a time limit passes), and
// reads what the controls show and what the files hold.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/expected_names.h"
#include "testsupport/party_offsets.h"
#include "testsupport/sjis.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

PartyBytes Party(unsigned seed, int money, int stage) {
  PartyBytes party(2048, seed);
  party.Stage(stage).Money(money).Search(5);
  party.Member(0, 1, 2, 3, 40, 6, 5).Member(1, 3, 6, 6, 12, 3, 2);
  return party;
}

std::string StageText(int stage) { return Sjis(expected_names::kStageTexts.at(stage)); }

int ListCount(HWND window) {
  return static_cast<int>(SendDlgItemMessageA(window, IDC_LIST_SAVE, LVM_GETITEMCOUNT, 0, 0));
}

int SelectedRow(HWND window, int listId = IDC_LIST_SAVE) {
  return static_cast<int>(
      SendDlgItemMessageA(window, listId, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string ChangedSinceShown(const char* file) {
  return Sjis(u8"[") + file +
         Sjis(
             u8"]は表示した後にセーブされているため書き込みませんでした."
             u8"入力した値はそのまま残し、入力していない欄には今のセーブの内容を表示しました."
             u8"もう一度書き込むと、入力した値がこのセーブに書き込まれます.");
}

// The edit the player is in when the game saves: the new number shows with
// no box, and the keys typed next never merge with it. Tab selects an edit's
// whole text, and the whole new text is selected then, so that typing
// replaces it; any other caret or selection goes to the new text's end.
TEST(GameSaves, TheNewValuesShowWithoutABoxAndTheNextKeysNeverMergeWithThem) {
  struct Case {
    const char* name;
    int before;  // the money shown
    int saved;   // the money the game saves
    bool tab;    // into the edit by Tab; else the selection below
    int selStart, selEnd;
    DWORD shownStart, shownEnd;  // the selection once the save shows
    const char* typed;
    const char* result;
  };
  const Case cases[] = {
      // Restored by its place, the selection would keep the new text's
      // last digit: "8001".
      {"Tab", 500, 5001, true, 0, 0, 0, 4, "800", "800"},
      {"caret in the middle", 1234, 8765, false, 2, 2, 4, 4, "5", "87655"},
      {"part selected", 1234, 8765, false, 1, 3, 4, 4, "5", "87655"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteSave("party001.dat", Party(1, c.before, 4).bytes);
    game.WriteSave("party002.dat", Party(2, 300, 5).bytes);
    BoxAnswerer boxes;
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      ClickListRow(window, IDC_LIST_SAVE, 0);
      ASSERT_EQ(GetText(window, IDC_EDIT_MONEY), std::to_string(c.before));
      HWND money = GetDlgItem(window, IDC_EDIT_MONEY);
      if (c.tab) {
        PressKey(GetDlgItem(window, IDC_EDIT_SEARCH), VK_TAB);
      } else {
        SetFocus(money);
        SendMessageA(money, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
      }
      ASSERT_EQ(GetFocus(), money);

      game.WriteSave("party001.dat", Party(1, c.saved, 7).bytes);
      ASSERT_TRUE(PumpUntil([&] { return GetText(money) == std::to_string(c.saved); }))
          << GetText(money);
      EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 0, 1), StageText(7));
      EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 1, 1), StageText(5));
      EXPECT_EQ(SelectedRow(window), 0);
      EXPECT_EQ(GetFocus(), money);
      DWORD start = 0;
      DWORD end = 0;
      SendMessageA(money, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(start, c.shownStart);
      EXPECT_EQ(end, c.shownEnd);
      TypeText(money, c.typed);
      EXPECT_EQ(GetText(money), c.result);
    });
    EXPECT_TRUE(boxes.Take().empty());
  }
}

// Typing holds both panels while the game saves; the write that follows is
// refused, keeps the typing and shows the new save in every field not
// typed; written again, the typing goes into the new save.
TEST(GameSaves, TypedTextStaysAndTheWriteIsRefusedThenGoesIntoTheNewSave) {
  GameFolder game;
  game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
  const Bytes saved = Party(1, 4321, 8).Search(7).bytes;
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    SetText(window, IDC_EDIT_MONEY, "999");
    game.WriteSave("party001.dat", saved);
    // The save list's stage tells that the folder was read again.
    ASSERT_TRUE(PumpUntil([&] { return ListText(window, IDC_LIST_SAVE, 0, 1) == StageText(8); }));
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "999");
    EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), "5");
    EXPECT_TRUE(boxes.Take().empty());

    boxes.AnswerCommand(IDOK);
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
    const std::vector<BoxSeen> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, ChangedSinceShown("party001.dat"));
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "999");
    EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), "7");
    EXPECT_EQ(SelectedRow(window), 0);
    EXPECT_EQ(game.ReadSave("party001.dat"), saved);

    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "999");
  });
  Bytes written = saved;
  written[expected_layout::kAtMoney] = 999 & 0xFF;
  written[expected_layout::kAtMoney + 1] = 999 >> 8;
  EXPECT_EQ(game.ReadSave("party001.dat"), written);
}

TEST(GameSaves, NewAndDeletedFilesComeAndGoAndTheCurrentRowFollowsItsFile) {
  GameFolder game;
  game.WriteSave("party002.dat", Party(2, 200, 1).bytes);
  game.WriteSave("party004.dat", Party(4, 400, 2).bytes);
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickListRow(window, IDC_LIST_SAVE, 1);
    ASSERT_EQ(GetText(window, IDC_EDIT_MONEY), "400");

    game.WriteSave("party001.dat", Party(1, 100, 3).bytes);
    ASSERT_TRUE(PumpUntil([&] { return ListCount(window) == 3; }));
    const char* const afterNew[] = {"party001.dat", "party002.dat", "party004.dat"};
    for (int row = 0; row < 3; ++row)
      EXPECT_EQ(ListText(window, IDC_LIST_SAVE, row), afterNew[row]);
    EXPECT_EQ(SelectedRow(window), 2);
    EXPECT_EQ(dlg.currentSaveRow(), 2);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "400");

    game.RemoveSave("party002.dat");
    ASSERT_TRUE(PumpUntil([&] { return ListCount(window) == 2; }));
    EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 0), "party001.dat");
    EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 1), "party004.dat");
    EXPECT_EQ(SelectedRow(window), 1);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "400");

    // The current save goes: no save is current, no numbers are shown.
    game.RemoveSave("party004.dat");
    ASSERT_TRUE(PumpUntil([&] { return ListCount(window) == 1; }));
    EXPECT_EQ(SelectedRow(window), -1);
    EXPECT_EQ(dlg.currentSaveRow(), -1);
    for (int id : {IDC_EDIT_SEARCH, IDC_EDIT_MONEY, IDC_EDIT_LEVEL}) {
      EXPECT_EQ(GetText(window, id), "") << id;
    }
  });
  EXPECT_TRUE(boxes.Take().empty());
  EXPECT_EQ(game.ReadSave("party001.dat"), Party(1, 100, 3).bytes);
}

// The game writes its save while it keeps the file open to everyone else:
// the save shows once the game lets it go, with no box meanwhile.
TEST(GameSaves, AFileTheGameHoldsShowsOnceItIsLetGo) {
  GameFolder game;
  game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
  const Bytes saved = Party(1, 6543, 2).bytes;
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    HANDLE held = CreateFileA(game.SavePath("party001.dat").c_str(), GENERIC_READ | GENERIC_WRITE,
                              0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(held, saved.data(), static_cast<DWORD>(saved.size()), &written, nullptr);
    FlushFileBuffers(held);
    PumpFor(1500);  // read and found held, perhaps more than once
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");
    CloseHandle(held);
    EXPECT_TRUE(PumpUntil([&] { return GetText(window, IDC_EDIT_MONEY) == "6543"; }));
    EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 0, 1), StageText(2));
  });
  EXPECT_TRUE(boxes.Take().empty());
}

// Rows deleted and inserted anew: the rows the player looked at stay in
// place, and the current row stays in view.
TEST(GameSaves, TheSaveListKeepsItsPlaceWhenItsRowsAreMadeAgain) {
  GameFolder game;
  constexpr int kFiles = 40;
  for (int i = 1; i <= kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "party%03d.dat", i * 2);
    game.WriteSave(name, Party(static_cast<unsigned>(i), i, i % 20).bytes);
  }
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    HWND list = GetDlgItem(window, IDC_LIST_SAVE);
    const int perPage = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 2);
    ASSERT_LT(perPage + 10, kFiles);
    SendMessageA(list, LVM_ENSUREVISIBLE, 10 + perPage - 1, FALSE);
    ASSERT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 10);
    ClickListRow(window, IDC_LIST_SAVE, 12);
    ASSERT_EQ(ListText(window, IDC_LIST_SAVE, 12), "party026.dat");

    // One more file after every row shown: the rows shown stay in place.
    game.WriteSave("party999.dat", Party(99, 9, 1).bytes);
    ASSERT_TRUE(PumpUntil([&] { return ListCount(window) == kFiles + 1; }));
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 10);
    EXPECT_EQ(SelectedRow(window), 12);

    // A file before them all: the current row moves down and stays in view.
    SendMessageA(list, LVM_ENSUREVISIBLE, 0, FALSE);
    SendMessageA(list, LVM_ENSUREVISIBLE, kFiles, FALSE);
    game.WriteSave("party001.dat", Party(98, 8, 1).bytes);
    ASSERT_TRUE(PumpUntil([&] { return ListCount(window) == kFiles + 2; }));
    EXPECT_EQ(SelectedRow(window), 13);
    EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 13), "party026.dat");
    const int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    EXPECT_LE(top, 13);
    EXPECT_GT(top + perPage, 13);
  });
}

// While the player has a combo's list open the folder is not read: the
// list's rows and the panels stay as the player sees them until it closes.
TEST(GameSaves, AnOpenComboListHoldsTheReadBack) {
  GameFolder game;
  game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    HWND stage = GetDlgItem(window, IDC_COMBO_STAGE);
    SetFocus(stage);
    SendMessageA(stage, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageA(stage, CB_GETDROPPEDSTATE, 0, 0));
    game.WriteSave("party001.dat", Party(1, 2222, 9).bytes);
    PumpFor(1500);
    // (The open list's own row follows the pointer: not looked at.)
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");
    EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 0, 1), StageText(4));
    SendMessageA(stage, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return GetText(window, IDC_EDIT_MONEY) == "2222"; }));
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 9);
  });
}

// While a box is up the folder is not read: the box's loop delivers the
// window's timers and posted messages, and the event that opened the box
// is not over. The game saves while the write question is up; the box is
// answered from a timer inside its own loop, long after the quiet period.
HWND questionOwner = nullptr;
std::string shownDuringBox;

BOOL CALLBACK AnswerNo(HWND window, LPARAM) {
  if (window != questionOwner && GetDlgItem(window, IDNO) != nullptr) {
    PostMessageA(window, WM_COMMAND, IDNO, 0);
  }
  return TRUE;
}

void CALLBACK AnswerLater(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  shownDuringBox = GetText(questionOwner, IDC_EDIT_MONEY);
  EnumThreadWindows(GetCurrentThreadId(), &AnswerNo, 0);
}

TEST(GameSaves, NothingIsReadWhileABoxIsUp) {
  GameFolder game;
  game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
  const Bytes saved = Party(1, 3333, 6).bytes;
  BoxAnswerer boxes;
  shownDuringBox.clear();
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    questionOwner = window;
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    boxes.SetPolicy([&](const BoxSeen&) {
      game.WriteSave("party001.dat", saved);
      SetTimer(nullptr, 0, 1500, &AnswerLater);
      return 0;  // no button has this id: the timer answers
    });
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    boxes.SetPolicy(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return GetText(window, IDC_EDIT_MONEY) == "3333"; }));
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 6);
  });
  EXPECT_EQ(shownDuringBox, "1234");
  const std::vector<BoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].yesNo);
  EXPECT_EQ(game.ReadSave("party001.dat"), saved);
}

// Our own writes change the folder too: read back, they show nothing new
// and leave the player's next typing alone.
TEST(GameSaves, TheEditorsOwnWriteIsNotShownAgain) {
  GameFolder game;
  game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    SetText(window, IDC_EDIT_MONEY, "555");
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
    SetText(window, IDC_EDIT_SEARCH, "9");
    PumpFor(1500);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "555");
    EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), "9");
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
  });
  EXPECT_TRUE(boxes.Take().empty());
  const Bytes bytes = game.ReadSave("party001.dat");
  EXPECT_EQ(bytes.at(expected_layout::kAtSearch), 9);
  EXPECT_EQ(bytes.at(expected_layout::kAtMoney) | bytes.at(expected_layout::kAtMoney + 1) << 8,
            555);
}

// The threads of this process, as the system lists them.
int ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

// The watch waits in a thread of its own while the window is open, and the
// thread is gone once the window has closed.
TEST(GameSaves, TheWatchsThreadLivesAsLongAsTheWindow) {
  int before = 0;
  int during = 0;
  // The first run starts whatever the system starts once.
  for (int run = 0; run < 2; ++run) {
    GameFolder game;  // each start enters the save folder
    before = ThreadCount();
    WithEditor([&](HWND, CSaveEditorDlg&) { during = ThreadCount(); });
  }
  ASSERT_GT(before, 0);
  EXPECT_EQ(during, before + 1);
  EXPECT_EQ(ThreadCount(), before);
}

// --- closing --------------------------------------------------------------------

constexpr char kCloseQuestionText[] =
    u8"書き込んでいない変更があります.書き込まずに終了して宜しいですか？";

struct CloseWay {
  const char* name;
  std::function<void(HWND)> close;
};

const CloseWay kCloseWays[] = {
    {"Esc", [](HWND window) { PressKey(GetDlgItem(window, IDC_LIST_SAVE), VK_ESCAPE); }},
    {"close box",
     [](HWND window) {
       SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
       Pump();
     }},
    {"WM_CLOSE",
     [](HWND window) {
       SendMessageA(window, WM_CLOSE, 0, 0);
       Pump();
     }},
};

TEST(Closing, WithNothingTypedTheWindowClosesAtOnce) {
  for (const CloseWay& way : kCloseWays) {
    SCOPED_TRACE(way.name);
    GameFolder game;
    game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
    BoxAnswerer boxes;
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      ClickListRow(window, IDC_LIST_SAVE, 0);
      way.close(window);
      EXPECT_FALSE(IsWindowVisible(window));  // an ended dialog goes from the screen
    });
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_EQ(game.ReadSave("party001.dat"), Party(1, 1234, 4).bytes);
  }
}

TEST(Closing, WithATypedValueItAsksAndNoKeepsTheWindowAndTheText) {
  for (const CloseWay& way : kCloseWays) {
    SCOPED_TRACE(way.name);
    GameFolder game;
    game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
    BoxAnswerer boxes;
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      ClickListRow(window, IDC_LIST_SAVE, 0);
      SetText(window, IDC_EDIT_MONEY, "999");
      boxes.AnswerCommand(IDNO);
      way.close(window);
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "999");
      // Enter, pressed out of habit, keeps the typing too.
      boxes.AnswerKey(VK_RETURN);
      way.close(window);
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "999");
      boxes.AnswerCommand(IDYES);
      way.close(window);
      EXPECT_FALSE(IsWindowVisible(window));
    });
    const std::vector<BoxSeen> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 3u);
    for (const BoxSeen& box : seen) {
      EXPECT_TRUE(box.yesNo);
      EXPECT_EQ(box.text, Sjis(kCloseQuestionText));
    }
    EXPECT_EQ(game.ReadSave("party001.dat"), Party(1, 1234, 4).bytes);
  }
}

// --- the system's end -----------------------------------------------------------

// A logoff or shutdown asks, sent to the window; its answer comes back as
// SendMessage's result (the dialog's DWLP_MSGRESULT). The system ends the
// window afterwards, with WM_ENDSESSION: the question itself never does.
LRESULT QueryEnd(HWND window, DWORD flags) {
  const LRESULT answer = SendMessageA(window, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(flags));
  Pump();
  return answer;
}

TEST(SystemEnd, ALogoffAsksAsClosingDoesUnlessItCannotBeRefused) {
  struct Case {
    const char* name;
    const char* money;  // typed, or nullptr
    DWORD flags;
    int answer;  // to the question, 0 for none asked
    LRESULT result;
  };
  const Case cases[] = {
      {"nothing typed", nullptr, ENDSESSION_LOGOFF, 0, TRUE},
      {"typed, No", "999", ENDSESSION_LOGOFF, IDNO, FALSE},
      {"typed, Yes", "999", ENDSESSION_LOGOFF, IDYES, TRUE},
      {"typed, a shutdown", "999", 0, IDNO, FALSE},
      {"typed, critical", "999", ENDSESSION_CRITICAL | ENDSESSION_LOGOFF, 0, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
    BoxAnswerer boxes;
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      ClickListRow(window, IDC_LIST_SAVE, 0);
      if (c.money != nullptr) SetText(window, IDC_EDIT_MONEY, c.money);
      if (c.answer != 0) boxes.AnswerCommand(c.answer);
      EXPECT_EQ(QueryEnd(window, c.flags), c.result);
      EXPECT_TRUE(boxes.AllAnswered());
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_TRUE(IsWindowEnabled(window));
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), c.money != nullptr ? c.money : "1234");
      EXPECT_EQ(SelectedRow(window), 0);
    });
    const std::vector<BoxSeen> seen = boxes.Take();
    if (c.answer == 0) {
      EXPECT_TRUE(seen.empty());
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_TRUE(seen[0].yesNo);
      EXPECT_EQ(seen[0].text, Sjis(kCloseQuestionText));
    }
    EXPECT_EQ(game.ReadSave("party001.dat"), Party(1, 1234, 4).bytes);
  }
}

// While a box of the window's is up, the player has not answered it yet: a
// logoff then is refused at once, without a second box over the first.
TEST(SystemEnd, WhileABoxIsUpALogoffIsRefusedWithoutASecondBox) {
  struct Case {
    const char* name;
    std::function<void(HWND)> open;
    int answer;
  };
  const Case cases[] = {
      {"the write question",
       [](HWND window) {
         ClickButton(window, IDC_BUTTON_EXTEND);
         SetText(window, IDC_EDIT_MEMBER_LEVEL, "50");
         ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
       },
       IDNO},
      {"the about box", [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); },
       IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
    BoxAnswerer boxes;
    CSaveEditorDlg dlg;
    // The main window, as in the program: the about box's owner.
    AfxGetApp()->m_pMainWnd = &dlg;
    LRESULT during = -1;
    RunModal(dlg, [&](HWND window) {
      ClickListRow(window, IDC_LIST_SAVE, 0);
      SetText(window, IDC_EDIT_MONEY, "999");  // a close would ask
      bool asked = false;
      boxes.SetPolicy([&](const BoxSeen&) {
        if (!asked) {
          asked = true;
          during =
              SendMessageA(window, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF));
        }
        return c.answer;
      });
      c.open(window);
      boxes.SetPolicy(nullptr);
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "999");
    });
    AfxGetApp()->m_pMainWnd = nullptr;
    EXPECT_EQ(during, FALSE);
    const std::vector<BoxSeen> seen = boxes.Take();
    EXPECT_EQ(seen.size(), 1u);
    for (const BoxSeen& box : seen) EXPECT_NE(box.text, Sjis(kCloseQuestionText));
    EXPECT_EQ(game.ReadSave("party001.dat"), Party(1, 1234, 4).bytes);
  }
}

// The session ends: the window goes without a box and writes nothing, its
// typing in both panels notwithstanding. An end called off changes nothing:
// the window stays, with its typing, and goes on following the folder.
TEST(SystemEnd, TheEndClosesTheWindowWithoutABoxAndAnEndCalledOffChangesNothing) {
  for (const bool ending : {true, false}) {
    SCOPED_TRACE(ending ? "ending" : "called off");
    GameFolder game;
    game.WriteSave("party001.dat", Party(1, 1234, 4).bytes);
    BoxAnswerer boxes;
    CSaveEditorDlg dlg;
    const INT_PTR result = RunModal(dlg, [&](HWND window) {
      ClickListRow(window, IDC_LIST_SAVE, 0);
      SetText(window, IDC_EDIT_MONEY, "999");
      ClickButton(window, IDC_BUTTON_EXTEND);
      SetText(window, IDC_EDIT_MEMBER_LEVEL, "50");
      SendMessageA(window, WM_ENDSESSION, ending ? TRUE : FALSE,
                   static_cast<LPARAM>(ENDSESSION_LOGOFF));
      Pump();
      EXPECT_EQ(IsWindowVisible(window) != FALSE, !ending);
      if (ending) return;
      EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "50");
      game.WriteSave("party002.dat", Party(2, 300, 5).bytes);
      EXPECT_TRUE(PumpUntil([&] { return ListCount(window) == 2; }));
      ClickButton(window, IDC_BUTTON_EXTEND);
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "999");
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_EQ(game.ReadSave("party001.dat"), Party(1, 1234, 4).bytes);
  }
}

}  // namespace
