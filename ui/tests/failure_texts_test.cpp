// What the window says when the system refuses a save: marked read-only, or
// not to be written by this program. Wine run as root writes through both, so
// the refusal is played by a FileAccess over the real CFile; the CFile itself
// is tested for them as an ordinary user (save_access_user).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "save/file.h"
#include "testsupport/party_offsets.h"
#include "testsupport/sjis.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

// Opens of one save in a mode that writes fail with the refusal, as they do
// for a read-only file or one under Program Files; reads go through.
class RefusingFile final : public ForwardingFile {
 public:
  RefusingFile() : ForwardingFile(file_) {}

  OpenStatus refusal = OpenStatus::kOk;  // kOk refuses nothing
  std::string refused;                   // the save's file name
  int refusals = 0;

  OpenStatus Open(const char* name, OpenMode mode) override {
    const std::size_t length = std::strlen(name);
    const bool match = length >= refused.size() &&
                       std::strcmp(name + length - refused.size(), refused.c_str()) == 0;
    if (refusal != OpenStatus::kOk && mode != OpenMode::kRead && match) {
      ++refusals;
      return refusal;
    }
    return ForwardingFile::Open(name, mode);
  }

 private:
  CFile file_;
};

// How the player meets the refusal: choosing the save (its reads open it for
// writing too), writing after the save was chosen, or taking a write back.
enum class Step { kChoose, kWriteBasic, kWriteExtended, kUndo };

const char kReadOnlyRead[] =
    u8"[party002.dat]は読み取り専用のため開けませんでした."
    u8"ファイルのプロパティで「読み取り専用」のチェックを外してから、もう一度選んで下さい.";
const char kReadOnlyWrite[] =
    u8"[party002.dat]は読み取り専用のため書き込めませんでした."
    u8"入力した値はそのまま残してあります."
    u8"ファイルのプロパティで「読み取り専用」のチェックを外してから、もう一度書き込んで下さい.";
const char kDeniedRead[] =
    u8"Windowsがゆらりんに[party002.dat]を開くことを許可しませんでした."
    u8"32ビット版のYrrn.exeを、管理者としてではなく普通に起動してから、もう一度選んで下さい."
    u8"詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい.";
const char kDeniedWrite[] =
    u8"Windowsがゆらりんに[party002.dat]への書き込みを許可しませんでした."
    u8"入力した値は残してありますが、ゆらりんを終了すると消えますので控えて下さい."
    u8"32ビット版のYrrn.exeを、管理者としてではなく普通に起動し直してから書き込んで下さい."
    u8"詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい.";
const char kReadOnlyUndo[] =
    u8"[party002.dat]は読み取り専用のため元に戻せませんでした."
    u8"ファイルのプロパティで「読み取り専用」のチェックを外してから、もう一度「元に戻す」を選んで"
    u8"下さい.";
const char kDeniedUndo[] =
    u8"Windowsがゆらりんに[party002.dat]への書き込みを許可しませんでした."
    u8"詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい.";

int SelectedRow(HWND window, int listId) {
  return static_cast<int>(
      SendDlgItemMessageA(window, listId, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// A refused read leaves no save chosen; a refused write keeps the save, the
// member and the typing, so that writing again once the cause is mended
// stores what was typed.
TEST(RefusedSave, EachRefusalSaysWhatToDoAndAWriteKeepsItsTyping) {
  struct Case {
    OpenStatus refusal;
    Step step;
    const char* message;
  };
  const Case cases[] = {
      {OpenStatus::kReadOnly, Step::kChoose, kReadOnlyRead},
      {OpenStatus::kReadOnly, Step::kWriteBasic, kReadOnlyWrite},
      {OpenStatus::kReadOnly, Step::kWriteExtended, kReadOnlyWrite},
      {OpenStatus::kAccessDenied, Step::kChoose, kDeniedRead},
      {OpenStatus::kAccessDenied, Step::kWriteBasic, kDeniedWrite},
      {OpenStatus::kAccessDenied, Step::kWriteExtended, kDeniedWrite},
      {OpenStatus::kReadOnly, Step::kUndo, kReadOnlyUndo},
      {OpenStatus::kAccessDenied, Step::kUndo, kDeniedUndo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "refusal " << static_cast<int>(c.refusal) << ", step "
                                    << static_cast<int>(c.step));
    GameFolder game;
    PartyBytes first(2048, 1), second(2048, 2);
    first.Money(100).Member(0, 1, 2, 3, 40, 6, 5);
    // Numbers a basic write stores as they are.
    second.Money(200).Search(3).Member(0, 3, 6, 6, 12, 3, 2);
    game.WriteSave("party001.dat", first.bytes);
    game.WriteSave("party002.dat", second.bytes);
    RefusingFile file;
    file.refused = "party002.dat";
    BoxAnswerer boxes;
    CSaveEditorDlg dlg(nullptr, nullptr, nullptr, &file);
    std::vector<std::uint8_t> expected = second.bytes;
    std::vector<BoxSeen> seen;
    RunModal(dlg, [&](HWND window) {
      if (c.step == Step::kWriteExtended) ClickButton(window, IDC_BUTTON_EXTEND);
      if (c.step != Step::kChoose) ClickListRow(window, IDC_LIST_SAVE, 1);
      if (c.step == Step::kUndo) {
        SetText(window, IDC_EDIT_MONEY, "5000");
        ClickButton(window, IDC_BUTTON_WRITE_BASIC);
        expected = game.ReadSave("party002.dat");
      }
      file.refusal = c.refusal;
      switch (c.step) {
        case Step::kChoose:
          boxes.AnswerCommand(IDOK);
          ClickListRow(window, IDC_LIST_SAVE, 1);
          break;
        case Step::kWriteBasic:
          SetText(window, IDC_EDIT_MONEY, "5000");
          boxes.AnswerCommand(IDOK);
          ClickButton(window, IDC_BUTTON_WRITE_BASIC);
          break;
        case Step::kWriteExtended:
          SetText(window, IDC_EDIT_MEMBER_LEVEL, "50");
          // The file is opened as the write opens it before the question,
          // which is never asked for a write that cannot go ahead.
          boxes.AnswerCommand(IDOK);
          ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
          break;
        case Step::kUndo:
          boxes.AnswerCommand(IDOK);
          SendMessageA(window, WM_SYSCOMMAND, IDM_UNDO, 0);
          // Kept, to be tried again once the player has mended the cause.
          EXPECT_TRUE(dlg.session().canUndo());
          break;
      }
      EXPECT_TRUE(boxes.AllAnswered());
      seen = boxes.Take();
      switch (c.step) {
        case Step::kChoose:
          EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), -1);
          EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "");
          break;
        case Step::kWriteBasic:
          EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), 1);
          EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "5000");
          // Mended: the next write stores what was typed.
          file.refusal = OpenStatus::kOk;
          ClickButton(window, IDC_BUTTON_WRITE_BASIC);
          expected[expected_layout::kAtMoney] = 5000 & 0xFF;
          expected[expected_layout::kAtMoney + 1] = 5000 >> 8;
          break;
        case Step::kWriteExtended:
          EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), 1);
          EXPECT_EQ(SelectedRow(window, IDC_LIST_MEMBER), 0);
          EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "50");
          file.refusal = OpenStatus::kOk;
          boxes.AnswerCommand(IDYES);
          ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
          EXPECT_TRUE(boxes.AllAnswered());
          // Slot 0's level is the party's.
          expected[expected_layout::SlotAt(0) + expected_layout::kAtLevel] = 50;
          break;
        case Step::kUndo:
          break;
      }
    });
    EXPECT_GT(file.refusals, 0);
    ASSERT_FALSE(seen.empty());
    // One message only, and no question: the reads that follow a failed
    // write do not repeat it.
    EXPECT_EQ(seen.back().text, Sjis(c.message));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(game.ReadSave("party002.dat"), expected);
    EXPECT_EQ(game.ReadSave("party001.dat"), first.bytes);
  }
}

}  // namespace
