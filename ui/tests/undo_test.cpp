// Taking writes back through the real window: the system menu item, Ctrl+Z,
// the question, and the refusal when the file has changed since.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/party_offsets.h"
#include "testsupport/sjis.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

using namespace expected_layout;

// Later checks count on these values: stage 4, money 1234, search 5, level 40 for the first
// member, and character 3 at level 12 for the second. The same seed must give the same bytes, as
// one test builds the party again to compare it with the file.
PartyBytes TwoMembers(unsigned seed) {
  PartyBytes party(2048, seed);
  party.Stage(4).Money(1234).Search(5);
  party.Member(0, 1, 2, 3, 40, 6, 5).Member(1, 3, 6, 6, 12, 3, 2);
  return party;
}

// Starting from -1 searches from the first row; the result is -1 when no row is selected.
int SelectedRow(HWND window) {
  return static_cast<int>(SendDlgItemMessageA(window, IDC_LIST_SAVE, LVM_GETNEXTITEM,
                                              static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// FALSE fetches the window's current menu, where TRUE would reset it. A missing item gives a state
// of -1, which has the grey bit set and so also counts as greyed.
bool UndoGreyed(HWND window) {
  return (GetMenuState(GetSystemMenu(window, FALSE), IDM_UNDO, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Writes to the save whose row was clicked last. This write asks no question, so the boxes the
// tests count come from undoing.
void WriteMoney(HWND window, const char* money) {
  SetText(window, IDC_EDIT_MONEY, money);
  ClickButton(window, IDC_BUTTON_WRITE_BASIC);
}

// Ctrl+Z as the dialog's loop hands it on: through the message filter.
bool PressCtrlZ(HWND target) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  const BYTE control = keys[VK_CONTROL];
  // The high bit marks the key as down in this thread's keyboard state, which is where GetKeyState
  // looks.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  MSG msg = {};
  msg.hwnd = target;
  msg.message = WM_KEYDOWN;
  msg.wParam = 'Z';
  // Runs the message filter hooks without dispatching the message, so a false result means that no
  // hook took the key, and the target window receives nothing.
  const bool handled = CallMsgFilterA(&msg, MSGF_DIALOGBOX) != FALSE;
  // Puts Ctrl back as it was, or later input in the same thread would still see it held.
  keys[VK_CONTROL] = control;
  SetKeyboardState(keys);
  return handled;
}

TEST(Undo, TheMenuItemTakesWritesBackNewestFirst) {
  GameFolder game;
  game.WriteSave("party001.dat", TwoMembers(1).bytes);
  const std::vector<std::uint8_t> original = game.ReadSave("party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    EXPECT_TRUE(UndoGreyed(window));
    // Sending the command directly bypasses the menu, so this checks that the window itself
    // ignores it with nothing to undo.
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);  // greyed: nothing happens
    EXPECT_TRUE(boxes.Take().empty());

    ClickListRow(window, IDC_LIST_SAVE, 0);
    WriteMoney(window, "500");
    WriteMoney(window, "700");
    EXPECT_FALSE(UndoGreyed(window));

    // The answer is arranged first because SendMessageA returns only after the box has been
    // closed.
    boxes.AnswerCommand(IDNO);
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
    // Answering No leaves the file alone. The offset is the low byte of the amount: 700 is 0x2BC,
    // so 0xBC is expected.
    EXPECT_EQ(game.ReadSave("party001.dat")[kAtMoney], 700 & 0xFF);

    boxes.AnswerCommand(IDYES);
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "500");  // read back
    boxes.AnswerCommand(IDYES);
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");
    EXPECT_TRUE(UndoGreyed(window));
  });
  EXPECT_EQ(game.ReadSave("party001.dat"), original);
  const std::vector<BoxSeen> seen = boxes.Take();
  // The answers were No, Yes, Yes. The first two boxes ask about the same write, the refusal
  // having kept it in the history, so the texts compared are the first (back to 500) and the third
  // (back to 1234).
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, Sjis(u8"[party001.dat]の探索・所持金・レベルを書き込み前の 5・500・40 "
                               u8"に戻して宜しいですか？"));
  EXPECT_EQ(seen[2].text, Sjis(u8"[party001.dat]の探索・所持金・レベルを書き込み前の 5・1234・40 "
                               u8"に戻して宜しいですか？"));
}

TEST(Undo, AMemberWriteComesBackWithItsStage) {
  GameFolder game;
  game.WriteSave("party001.dat", TwoMembers(1).bytes);
  const std::vector<std::uint8_t> original = game.ReadSave("party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    SelectCombo(window, IDC_COMBO_CHARACTER, 30);
    SetText(window, IDC_EDIT_MEMBER_LEVEL, "88");
    SelectCombo(window, IDC_COMBO_STAGE, 20);
    // The extended write asks a question of its own, unlike the basic one, so this test sees two
    // boxes and the undo question is seen[1].
    boxes.AnswerCommand(IDYES);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    boxes.AnswerCommand(IDYES);
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
    // The panels show what the file holds again; the targets stay.
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "12");
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_CHARACTER), 3);
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 4);
    EXPECT_EQ(ListText(window, IDC_LIST_MEMBER, 1), Sjis(u8"ラッセ"));
    EXPECT_EQ(dlg.currentSaveRow(), 0);
    EXPECT_EQ(dlg.currentMemberRow(), 1);
  });
  EXPECT_EQ(game.ReadSave("party001.dat"), original);
  const std::vector<BoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 2u);
  // Searching backwards from position 0 tests for a prefix. Row 1 is named as member 2, with the
  // character the undo brings back rather than the one written.
  EXPECT_EQ(seen[1].text.rfind(Sjis(u8"[party001.dat]のメンバー2(ラッセ)とステージ("), 0), 0u)
      << seen[1].text;
}

TEST(Undo, CtrlZUndoesExceptInAnEdit) {
  GameFolder game;
  game.WriteSave("party001.dat", TwoMembers(1).bytes);
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    WriteMoney(window, "900");
    // In an edit, Ctrl+Z is the edit's own.
    EXPECT_FALSE(PressCtrlZ(GetDlgItem(window, IDC_EDIT_MONEY)));
    EXPECT_TRUE(boxes.Take().empty());
    boxes.AnswerCommand(IDYES);
    // With the list as target the same key is taken, and the question appears before PressCtrlZ
    // returns.
    EXPECT_TRUE(PressCtrlZ(GetDlgItem(window, IDC_LIST_SAVE)));
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");
  });
  EXPECT_EQ(boxes.Take().size(), 1u);
  EXPECT_EQ(game.ReadSave("party001.dat")[kAtMoney], 1234 & 0xFF);
}

// The history holds 100 for the first save, 200 for the second and 300 for the first again. The
// failed undo of 300 must also drop 100, which leaves 200 for the next undo and an empty history
// after it.
TEST(Undo, AFileChangedSinceIsRefusedWithItsOlderWrites) {
  GameFolder game;
  game.WriteSave("party001.dat", TwoMembers(1).bytes);
  game.WriteSave("party002.dat", TwoMembers(2).bytes);
  const std::vector<std::uint8_t> second = game.ReadSave("party002.dat");
  BoxAnswerer boxes;
  std::vector<std::uint8_t> changed;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    WriteMoney(window, "100");
    ClickListRow(window, IDC_LIST_SAVE, 1);
    WriteMoney(window, "200");
    ClickListRow(window, IDC_LIST_SAVE, 0);
    WriteMoney(window, "300");
    // The game saves party001.dat: one byte of the money differs.
    changed = game.ReadSave("party001.dat");
    // Flipping the lowest bit is certain to change the byte: 300 is 0x012C, so 0x2C becomes 0x2D
    // and the amount 301.
    changed[kAtMoney] ^= 0x01;
    game.WriteSave("party001.dat", changed);

    // Found out before the question, which is never asked.
    boxes.AnswerCommand(IDOK);
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
    // Both writes to party001.dat are gone; the one to party002.dat is next.
    boxes.AnswerCommand(IDYES);
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
    EXPECT_TRUE(UndoGreyed(window));
    // The first save is still the selected one, so the panel shows its changed amount, 45 + 256 *
    // 1 = 301, although the undo was for the second save.
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY),
              std::to_string(changed[kAtMoney] + 256 * changed[kAtMoney + 1]));
  });
  EXPECT_EQ(game.ReadSave("party001.dat"), changed);
  EXPECT_EQ(game.ReadSave("party002.dat"), second);
  const std::vector<BoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text,
            Sjis(u8"[party001.dat]は書き込んだ後に変更されているため元に戻せません."));
  EXPECT_EQ(seen[1].text.rfind(Sjis(u8"[party002.dat]の"), 0), 0u);
}

TEST(Undo, AFileInUseKeepsItsWriteForLater) {
  GameFolder game;
  game.WriteSave("party001.dat", TwoMembers(1).bytes);
  const std::vector<std::uint8_t> original = game.ReadSave("party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    WriteMoney(window, "600");
    {
      // Share mode 0 makes other attempts to open the file fail until the handle is closed.
      HANDLE held = CreateFileA(game.SavePath("party001.dat").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      // Found out before the question, which is never asked.
      boxes.AnswerCommand(IDOK);
      SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
      // Has to come before the second attempt below, which is expected to succeed.
      CloseHandle(held);
    }
    // A file in use is a passing condition, so the write stays in the history, whereas a changed
    // file loses its writes.
    EXPECT_FALSE(UndoGreyed(window));
    // The save stays the target and shows what the file still holds: the
    // value written.
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "600");
    EXPECT_EQ(SelectedRow(window), 0);
    boxes.AnswerCommand(IDYES);
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
    EXPECT_TRUE(UndoGreyed(window));
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");
    EXPECT_EQ(SelectedRow(window), 0);
  });
  EXPECT_EQ(game.ReadSave("party001.dat"), original);
  const std::vector<BoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text,
            Sjis(u8"[party001.dat]は他のプログラムが使用中のため元に戻せませんでした."
                 u8"ヴェルティカを終了してから、もう一度「元に戻す」を選んで下さい."));
}

TEST(Undo, TheHistoryKeepsTheLast32Writes) {
  GameFolder game;
  game.WriteSave("party001.dat", TwoMembers(1).bytes);
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    // Of the writes 1 to 34 the history keeps 3 to 34. Undoing the write of 3 brings back 2, and
    // the party's original 1234 is out of reach.
    for (int i = 1; i <= 34; ++i) WriteMoney(window, std::to_string(i).c_str());
    int undone = 0;
    // The limit of 40 ends the loop if the item were never greyed, so the test fails on the count
    // instead of hanging.
    while (!UndoGreyed(window) && undone < 40) {
      boxes.AnswerCommand(IDYES);
      SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
      ++undone;
    }
    EXPECT_EQ(undone, 32);
    // Back to the value before the 33rd newest write: the 2nd.
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "2");
  });
  EXPECT_EQ(game.ReadSave("party001.dat")[kAtMoney], 2);
  EXPECT_EQ(game.ReadSave("party001.dat")[kAtPartyLevel], 40);
  EXPECT_EQ(game.ReadSave("party001.dat")[kAtStage], 4);
}

TEST(Undo, TheCurrentRowsStayHighlightedAfterAnUndoOfAnotherSave) {
  GameFolder game;
  game.WriteSave("party001.dat", TwoMembers(1).bytes);
  // An amount of 300 instead of 1234 tells this save from the other one after its undo, which
  // brings 1234 back there.
  game.WriteSave("party002.dat", TwoMembers(2).Money(300).bytes);
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    WriteMoney(window, "900");
    ClickListRow(window, IDC_LIST_SAVE, 1);
    boxes.AnswerCommand(IDYES);
    SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
    EXPECT_EQ(dlg.currentSaveRow(), 1);
    EXPECT_EQ(SelectedRow(window), 1);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "300");
    // Shows that the write target stayed on the second save too, not just the highlight; the first
    // file is then compared whole.
    WriteMoney(window, "555");
  });
  EXPECT_EQ(game.ReadSave("party001.dat"), TwoMembers(1).bytes);
  // 555 is 0x22B, so the low byte is 0x2B.
  EXPECT_EQ(game.ReadSave("party002.dat")[kAtMoney], 555 & 0xFF);
}

}  // namespace
