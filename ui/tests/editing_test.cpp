// Editing through the real window: clicks, typed texts, buttons and answered
// boxes, checked in the controls and in the bytes of the party files.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/party_offsets.h"
#include "testsupport/shown_texts.h"
#include "testsupport/sjis.h"
#include "ui/resource.h"
#include "ui/save_editor_dlg.h"
#include "ui/tests/dialog_harness.h"

namespace {

using namespace expected_layout;

// Three members: ミリアナ (1), ラッセ (3), タニア (6).
PartyBytes ThreeMembers(unsigned seed) {
  // The fixture's arguments show in ExtendedPanel below: slot, character, class, attribute, level,
  // movement, jump. The attribute is stored one above its combo row, so member 0's 3 is row 2 and
  // member 2's 1 is row 0. The seed goes to PartyBytes, and tests with two files give each its
  // own.
  PartyBytes party(2048, seed);
  party.Stage(4).Money(1234).Search(5);
  party.Member(0, 1, 2, 3, 40, 6, 5).Member(1, 3, 6, 6, 12, 3, 2).Member(2, 6, 0, 1, 99, 9, 8);
  // Arguments are slot, skill index and value. Member 1's eighth skill gets 83 on purpose: row 83
  // of the combo is the no-skill row and is stored as 255, so a stored 83 matches no row.
  party.Skill(0, 0, 5).Skill(0, 1, 44).Skill(1, 7, 83);
  return party;
}

// The editor's controls and boxes hold code page 932 bytes, so a text written here in UTF-8 must
// be converted before it is compared with one read from them.
std::string MessageOf(const char* utf8) { return Sjis(utf8); }

// The file's bytes, and what the test expects of them after a step.
struct Watched {
  // A reference: the folder must outlive this object, since each comparison reads the save from it
  // again.
  const GameFolder& game;
  std::string name;
  std::vector<std::uint8_t> expected;
  // The expected bytes are read here, so the object must be built after the fixture is written,
  // before the editor changes the file and while nobody holds it open.
  Watched(const GameFolder& g, const std::string& n) : game(g), name(n), expected(g.ReadSave(n)) {}
  // Records a change the test expects and leaves the file itself alone. at() throws for an offset
  // past the end of the save, so a wrong offset fails the test instead of writing outside the
  // vector.
  void Set(std::size_t offset, std::uint8_t value) { expected.at(offset) = value; }
  // Compares the whole file with the expected bytes, so a write that touches a byte no Set call
  // announced fails as surely as one that misses a byte.
  void ExpectUnchangedElsewhere() const {
    const std::vector<std::uint8_t> actual = game.ReadSave(name);
    std::string differences;
    // The loop stops at the shorter of the two and only gathers text for the failure message. A
    // difference in length is caught by comparing the vectors below, and the length is printed
    // with it.
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
      if (actual[i] == expected[i]) continue;
      differences += " @" + std::to_string(i) + ": " + std::to_string(actual[i]) + ", expected " +
                     std::to_string(expected[i]) + ";";
    }
    EXPECT_TRUE(actual == expected) << name << ", length " << actual.size() << differences;
  }
};

// The panel brings numbers into range instead of refusing them: the search value to 20 at most,
// money to 0 to 10000, the level to 1 to 99. After a write the edits must show the stored numbers,
// not the typed ones.
TEST(BasicPanel, WritesLimitedValuesAndShowsWhatWasStored) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  game.WriteSave("party002.dat", ThreeMembers(2).Money(300).bytes);
  Watched file(game, "party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    EXPECT_EQ(dlg.currentSaveRow(), 0);
    // A save click makes the first member current even in the compact view, where the member list
    // has not been opened.
    EXPECT_EQ(dlg.currentMemberRow(), 0);
    EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), "5");
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");
    EXPECT_EQ(GetText(window, IDC_EDIT_LEVEL), "40");

    // The three texts typed, then the three numbers expected both in the edits and in the file
    // after the write.
    struct Step {
      const char* search;
      const char* money;
      const char* level;
      std::uint8_t storedSearch;
      int storedMoney;
      std::uint8_t storedLevel;
    };
    // The steps run in order on one file and build on each other: the row without numbers expects
    // 7, 9999 and 99 because the row before it stored them. Reading skips a leading blank and a
    // plus sign and stops at the first other character, so "15x" gives 15. Numbers too large for
    // 32 bits still end at the nearest limit: 99999999999 becomes 20 and -99999999999 becomes 0.
    const Step steps[] = {
        {"250", "12345", "100", 20, 10000, 99},
        {"20", "-50", "0", 20, 0, 1},
        {"7", "9999", "99", 7, 9999, 99},
        {"abc", "-", "", 7, 9999, 99},  // no number: the held values stay
        {" +3", "15x", "2", 3, 15, 2},
        {"99999999999", "-99999999999", "1", 20, 0, 1},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message() << s.search << " / " << s.money << " / " << s.level);
      SetText(window, IDC_EDIT_SEARCH, s.search);
      SetText(window, IDC_EDIT_MONEY, s.money);
      SetText(window, IDC_EDIT_LEVEL, s.level);
      ClickButton(window, IDC_BUTTON_WRITE_BASIC);
      EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), std::to_string(s.storedSearch));
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), std::to_string(s.storedMoney));
      EXPECT_EQ(GetText(window, IDC_EDIT_LEVEL), std::to_string(s.storedLevel));
      file.Set(kAtSearch, s.storedSearch);
      // Money takes two bytes, low byte first: 9999 is 0x270F, so 15 goes to kAtMoney and 39 to
      // the byte after it.
      file.Set(kAtMoney, static_cast<std::uint8_t>(s.storedMoney & 0xFF));
      file.Set(kAtMoney + 1, static_cast<std::uint8_t>(s.storedMoney >> 8));
      file.Set(kAtPartyLevel, s.storedLevel);
      file.ExpectUnchangedElsewhere();
      // The write hands the focus back to the save list, so the arrow keys move between saves
      // again.
      EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_LIST_SAVE));
    }
  });
  // Limiting a number and keeping a held value both happen silently: a basic write that succeeds
  // brings up no box.
  EXPECT_TRUE(boxes.Take().empty());
}

// Without a chosen save the basic write does nothing and says nothing. The extended write differs:
// it asks for a selection, as MissingSelectionsAreReported checks.
TEST(BasicPanel, WriteBeforeAnyClickStoresNothing) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  Watched file(game, "party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListEmpty(window, IDC_LIST_SAVE);  // a click beside the rows picks nothing
    SetText(window, IDC_EDIT_MONEY, "10");
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
  });
  file.ExpectUnchangedElsewhere();
  EXPECT_TRUE(boxes.Take().empty());
}

// However the row was chosen, the row highlighted is the row written.
TEST(BasicPanel, TheKeysChooseTheTargetAsAClickDoes) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  game.WriteSave("party002.dat", ThreeMembers(2).Money(300).bytes);
  Watched first(game, "party001.dat");
  Watched second(game, "party002.dat");
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    // The second save is chosen first, so the keyboard step has a target to move away from. If the
    // keys moved only the highlight, the edit would still show 300 and the 777 would land in
    // party002.dat.
    ClickListRow(window, IDC_LIST_SAVE, 1);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "300");
    SelectListRowByKeyboard(window, IDC_LIST_SAVE, 0);
    EXPECT_TRUE(SendDlgItemMessageA(window, IDC_LIST_SAVE, LVM_GETITEMSTATE, 0, LVIS_SELECTED));
    EXPECT_EQ(dlg.currentSaveRow(), 0);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");
    SetText(window, IDC_EDIT_MONEY, "777");
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "777");
  });
  // 777 is 0x0309: 9 in the low byte and 3 in the high byte.
  first.Set(kAtMoney, 777 & 0xFF);
  first.Set(kAtMoney + 1, 777 >> 8);
  first.ExpectUnchangedElsewhere();
  second.ExpectUnchangedElsewhere();
}

// Sums as players paste them: digit group marks, a yen sign in front,
// full-width or not, and U+00A5, which code page 932 has no place for.
TEST(BasicPanel, SumsWithGroupMarksOrAYenSignAreWrittenWhole) {
  // In order: a comma, full-width digits with a full-width comma, U+00A5, the full-width yen sign,
  // and a backslash, whose byte Japanese systems draw as a yen sign. Each must be read as 1500;
  // stopping at the mark would give 1 for the first.
  const wchar_t* const typed[] = {L"1,500", L"\uFF11\uFF0C\uFF15\uFF10\uFF10", L"\u00A51500",
                                  L"\uFFE51,500", L"\\1,500"};
  for (const wchar_t* text : typed) {
    GameFolder game;
    // The write stores all three basic fields, so search and level get values within their limits
    // and their bytes stay as they are. Money starts at 7, so a text taken for no number would
    // show as 7 and not pass for 1500.
    game.WriteSave("party001.dat", PartyBytes().Money(7).Search(3).Level(20).bytes);
    Watched file(game, "party001.dat");
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      ClickListRow(window, IDC_LIST_SAVE, 0);
      // The wide call is needed because SetText takes code page 932 bytes, which cannot carry
      // U+00A5.
      SetWindowTextW(GetDlgItem(window, IDC_EDIT_MONEY), text);
      ClickButton(window, IDC_BUTTON_WRITE_BASIC);
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1500");
    });
    // 1500 is 0x05DC: 220 in the low byte and 5 in the high byte.
    file.Set(kAtMoney, 1500 & 0xFF);
    file.Set(kAtMoney + 1, 1500 >> 8);
    file.ExpectUnchangedElsewhere();
  }
}

// No save is clicked here: the spin works on the text of its edit alone and needs no target.
TEST(BasicPanel, MoneySpinStepsByOneHundredWithinItsRange) {
  GameFolder game;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    HWND spin = GetDlgItem(window, IDC_SPIN_MONEY);
    struct Step {
      const char* start;
      int key;
      int presses;
      const char* shown;
    };
    // The last two rows meet the ends of the range: 9950 + 100 would be 10050 and stops at 10000,
    // and 50 - 100 would be negative and stops at 0.
    const Step steps[] = {{"500", VK_UP, 1, "600"},
                          {"500", VK_DOWN, 1, "400"},
                          {"500", VK_UP, 3, "800"},
                          {"9950", VK_UP, 1, "10000"},
                          {"50", VK_DOWN, 1, "0"}};
    for (const Step& s : steps) {
      SetText(window, IDC_EDIT_MONEY, s.start);
      // Each press is a key down and a key up, so three presses count as three separate steps: 500
      // to 800.
      for (int i = 0; i < s.presses; ++i) {
        SendMessageA(spin, WM_KEYDOWN, static_cast<WPARAM>(s.key), 0);
        SendMessageA(spin, WM_KEYUP, static_cast<WPARAM>(s.key), 0);
      }
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), s.shown) << s.start;
    }
    // The search spin keeps the platform's own step of one.
    SetText(window, IDC_EDIT_SEARCH, "5");
    SendDlgItemMessageA(window, IDC_SPIN_SEARCH, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), "6");
  });
}

TEST(ViewToggle, WidensAndNarrowsKeepingPlacement) {
  GameFolder game;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    const int basicIds[] = {IDC_EDIT_SEARCH, IDC_EDIT_MONEY, IDC_EDIT_LEVEL,
                            IDC_BUTTON_WRITE_BASIC};
    // The second round starts from the window the first one left. A toggle that did not fully undo
    // itself, by drifting in place or leaving a control disabled, would show there.
    for (int round = 0; round < 2; ++round) {
      const RECT before = WindowRect(window);
      ClickButton(window, IDC_BUTTON_EXTEND);
      RECT rect = WindowRect(window);
      // Only the width changes. 680 and 295 are widths of the whole window, frame included, since
      // WindowRect is compared from edge to edge.
      EXPECT_EQ(rect.right - rect.left, 680);
      EXPECT_EQ(rect.left, before.left);
      EXPECT_EQ(rect.top, before.top);
      EXPECT_EQ(rect.bottom - rect.top, before.bottom - before.top);
      EXPECT_TRUE(dlg.extended());
      // The button's caption names the view a click leads to, not the one on screen: "basic" while
      // extended, "extended" while compact.
      EXPECT_EQ(GetText(window, IDC_BUTTON_EXTEND), Sjis(u8"基本"));
      // The basic edits and their write button are disabled in the extended view, but the money
      // spin beside them stays enabled.
      for (int id : basicIds) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id))) << id;
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_SPIN_MONEY)));

      ClickButton(window, IDC_BUTTON_EXTEND);
      rect = WindowRect(window);
      EXPECT_EQ(rect.right - rect.left, 295);
      EXPECT_EQ(rect.bottom - rect.top, before.bottom - before.top);
      EXPECT_FALSE(dlg.extended());
      EXPECT_EQ(GetText(window, IDC_BUTTON_EXTEND), Sjis(u8"拡張"));
      for (int id : basicIds) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, id))) << id;
    }
  });
}

TEST(ExtendedPanel, SaveClickShowsRosterStageAndFirstMember) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    HWND members = GetDlgItem(window, IDC_LIST_MEMBER);
    // ASSERT_EQ returns from the lambda, not from the test. It skips the checks below, which would
    // read rows that do not exist, and the code after WithEditor still runs.
    ASSERT_EQ(SendMessageA(members, LVM_GETITEMCOUNT, 0, 0), 3);
    const char* names[] = {u8"ミリアナ", u8"ラッセ", u8"タニア"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ListText(window, IDC_LIST_MEMBER, i), Sjis(names[i]));
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 4);
    // The character and class rows equal the stored numbers, while the attribute row is one less
    // than the stored 3. These are the values ThreeMembers gave slot 0, which shows that the save
    // click loaded it without a member click.
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_CHARACTER), 1);
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_CLASS), 2);
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_ATTRIBUTE), 2);
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "40");
    EXPECT_EQ(GetText(window, IDC_EDIT_MOVE), "6");
    EXPECT_EQ(GetText(window, IDC_EDIT_JUMP), "5");
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL1), 5);
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL2), 44);
    // ThreeMembers sets no third skill for this member, so the combo stands on the no-skill row,
    // 83.
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL3), 83);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "1234");  // the basic panel follows too
    EXPECT_EQ(dlg.currentMemberRow(), 0);
  });
}

TEST(ExtendedPanel, MemberClicksShowSlotsAndGuardTheCharacterCombo) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    // The first member is current after a save click, and its character
    // is the leader's: greyed however it became current.
    HWND character = GetDlgItem(window, IDC_COMBO_CHARACTER);
    EXPECT_EQ(dlg.currentMemberRow(), 0);
    EXPECT_FALSE(IsWindowEnabled(character));
    // Moving to another member enables the combo, so the next save click has to grey it again by
    // itself and cannot pass on a state left from before.
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    EXPECT_TRUE(IsWindowEnabled(character));
    ClickListRow(window, IDC_LIST_SAVE, 0);
    EXPECT_EQ(dlg.currentMemberRow(), 0);
    EXPECT_FALSE(IsWindowEnabled(character));
    ClickListRow(window, IDC_LIST_MEMBER, 0);
    EXPECT_FALSE(IsWindowEnabled(character));
    ClickListRow(window, IDC_LIST_MEMBER, 2);
    EXPECT_TRUE(IsWindowEnabled(character));
    EXPECT_EQ(dlg.currentMemberRow(), 2);
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_CHARACTER), 6);
    // Attribute 1 in the file is row 0 here.
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_ATTRIBUTE), 0);
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "99");
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_CLASS), 6);
    // A stored 83 is no row's value: no row, not the no-skill row.
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL8), -1);
  });
}

TEST(ExtendedPanel, MissingSelectionsAreReported) {
  GameFolder game;
  // Without members a save can be chosen but no member can, which leads to the third message.
  game.WriteSave("party001.dat", PartyBytes().Stage(2).bytes);  // no members
  Watched file(game, "party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    // The answer is queued before the click: a box is modal, so the click that opens it does not
    // return until the box has been answered.
    boxes.AnswerCommand(IDOK);
    ClickListEmpty(window, IDC_LIST_MEMBER);
    boxes.AnswerCommand(IDOK);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    boxes.AnswerCommand(IDOK);
    ClickListEmpty(window, IDC_LIST_MEMBER);
  });
  // Take hands over the boxes seen so far and starts the list afresh. The first two come while no
  // save is chosen, from the list and from the write button, and the third after a save without
  // members was clicked.
  const std::vector<BoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, MessageOf(u8"データを選んで下さい."));
  EXPECT_EQ(seen[1].text, MessageOf(u8"データを選んで下さい."));
  EXPECT_EQ(seen[2].text, MessageOf(u8"メンバーを選んで下さい."));
  for (const BoxSeen& box : seen) EXPECT_TRUE(box.isMessageBox);
  file.ExpectUnchangedElsewhere();
}

// Another program (the game) holding the file open.
class HeldOpen {
 public:
  // Share mode 0 makes any other attempt to open the file fail with a sharing violation until the
  // handle is closed, even from this same process, where the editor runs. OPEN_EXISTING never
  // creates a file, so an empty path simply yields an object that holds nothing; the tests use
  // that for their cases without a hold.
  explicit HeldOpen(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { Release(); }
  // Marking the handle invalid after closing lets Release run twice, as when the destructor
  // follows an earlier call, without closing the handle again.
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  // False when the file could not be opened; a test that depends on the hold should check it
  // first, or it would pass without having tested a refusal.
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Sets the panel to a member the file does not hold yet.
void EditMember(HWND window, int character) {
  SelectCombo(window, IDC_COMBO_CHARACTER, character);
  SelectCombo(window, IDC_COMBO_CLASS, 4);
  SelectCombo(window, IDC_COMBO_ATTRIBUTE, 5);
  SetText(window, IDC_EDIT_MEMBER_LEVEL, "150");
  SetText(window, IDC_EDIT_MOVE, "1");
  SetText(window, IDC_EDIT_JUMP, "9");
  // Row 83 clears the first skill, row 0 is a real skill with the number 0, and the eighth skill
  // gets 44. The five between them stay as loaded.
  SelectCombo(window, IDC_COMBO_SKILL1, 83);
  SelectCombo(window, IDC_COMBO_SKILL2, 0);
  SelectCombo(window, IDC_COMBO_SKILL8, 44);
  // The stage belongs to the save, not to the member, but the extended write stores it together
  // with the member.
  SelectCombo(window, IDC_COMBO_STAGE, 25);
}

// The rows a player sees highlighted are the rows the next write goes to.
int SelectedRow(HWND window, int listId) {
  // Starting after index -1 makes the search include row 0. The result is -1 when no row is
  // selected.
  return static_cast<int>(
      SendDlgItemMessageA(window, listId, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The panel shows what EditMember typed, on the member's row.
void ExpectMemberTyping(HWND window, int character, int slot) {
  // Pairs with EditMember and expects the raw 150, 1 and 9, so limiting the numbers in the edits
  // before the write goes through fails here too. The save is taken to be in row 0.
  EXPECT_EQ(ComboSelection(window, IDC_COMBO_CHARACTER), character);
  EXPECT_EQ(ComboSelection(window, IDC_COMBO_CLASS), 4);
  EXPECT_EQ(ComboSelection(window, IDC_COMBO_ATTRIBUTE), 5);
  EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "150");
  EXPECT_EQ(GetText(window, IDC_EDIT_MOVE), "1");
  EXPECT_EQ(GetText(window, IDC_EDIT_JUMP), "9");
  EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL1), 83);
  EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL2), 0);
  EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL8), 44);
  EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 25);
  EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), 0);
  EXPECT_EQ(SelectedRow(window, IDC_LIST_MEMBER), slot);
}

// What a slot accepts depends on the slot: character 31 is refused in slot 1 here but accepted in
// slot 0 by SlotZeroSharesItsLevelWithTheParty. Rows 0 and 2 are placeholders without a character.
TEST(ExtendedWrite, RefusedCharactersStoreNothingAndKeepTheTyping) {
  struct Case {
    int slot;
    int character;
    const char* name;
  };
  const Case cases[] = {{0, 0, u8"--------"}, {2, 2, u8"--------"}, {1, 31, u8"ランディス"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " row " << c.character);
    GameFolder game;
    game.WriteSave("party001.dat", ThreeMembers(1).bytes);
    Watched file(game, "party001.dat");
    BoxAnswerer boxes;
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      ClickButton(window, IDC_BUTTON_EXTEND);
      ClickListRow(window, IDC_LIST_SAVE, 0);
      ClickListRow(window, IDC_LIST_MEMBER, c.slot);
      // For slot 0 the combo is greyed, yet its row is set all the same, so the refusal must come
      // from the write itself and not from the disabled control.
      EditMember(window, c.character);
      boxes.AnswerCommand(IDOK);
      ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
      // Nothing is read over the typing: the player changes the character.
      ExpectMemberTyping(window, c.character, c.slot);
    });
    const std::vector<BoxSeen> seen = boxes.Take();
    // One box means the refusal came in place of the write question, not after it.
    ASSERT_EQ(seen.size(), 1u);
    // The message puts the chosen row's name in brackets; kNotACharacter begins right after the
    // name.
    EXPECT_EQ(seen[0].text, Sjis((std::string(u8"[") + c.name + shown::kNotACharacter).c_str()));
    file.ExpectUnchangedElsewhere();
  }
}

// Both answers are given in one session, so the Yes works on whatever the No left behind: the
// typing is not entered a second time.
TEST(ExtendedWrite, NoStoresNothingAndYesStoresMemberAndStage) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  Watched file(game, "party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    EditMember(window, 30);  // クレア

    boxes.AnswerCommand(IDNO);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    file.ExpectUnchangedElsewhere();
    // A No to writing, not to the typing: the level typed, not the 99 the
    // question showed, and every other field as typed.
    ExpectMemberTyping(window, 30, 1);

    // Yes, to the typing kept.
    boxes.AnswerCommand(IDYES);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    // After the write the panel shows what was stored: 150 has become 99, 1 has become 3 and 9 has
    // become 8.
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "99");
    EXPECT_EQ(GetText(window, IDC_EDIT_MOVE), "3");
    EXPECT_EQ(GetText(window, IDC_EDIT_JUMP), "8");
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 25);
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL1), 83);
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_SKILL8), 44);
    EXPECT_EQ(dlg.currentSaveRow(), 0);
    EXPECT_EQ(dlg.currentMemberRow(), 1);
    // The lists are filled again: the new name, the new stage, and the
    // current rows highlighted.
    EXPECT_EQ(ListText(window, IDC_LIST_MEMBER, 1), Sjis(u8"クレア"));
    EXPECT_EQ(ListText(window, IDC_LIST_SAVE, 0, 1), Sjis(u8"エピローグ"));
    // Filling the list again must replace its rows; appending them would leave two here.
    EXPECT_EQ(SendDlgItemMessageA(window, IDC_LIST_SAVE, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(window, IDC_LIST_SAVE, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 0);
    EXPECT_EQ(SendDlgItemMessageA(window, IDC_LIST_MEMBER, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 1);
  });
  const std::vector<BoxSeen> seen = boxes.Take();
  // Two questions, one for each press of the write button. The limited numbers bring up no box of
  // their own.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, Sjis(shown::kWriteQuestion));

  const std::int64_t o = SlotAt(1);
  file.Set(o + kAtCharacter, 30);
  const std::string name = Sjis(u8"クレア");
  // The name field has a fixed width: the three characters take six bytes in code page 932, and
  // the rest is zeroed so that nothing of the old name remains behind a shorter one.
  for (std::size_t i = 0; i < static_cast<std::size_t>(kNameWidth); ++i) {
    file.Set(o + kAtName + i, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  }
  file.Set(o + kAtClass, 4);
  // Row 5 of the attribute combo is stored as 6.
  file.Set(o + kAtAttribute, 6);
  file.Set(o + kAtLevel, 99);
  file.Set(o + kAtMovement, 3);
  file.Set(o + kAtJump, 8);
  // The expected skills by index: row 83 is stored as 255, row 0 as 0, the five untouched ones
  // stay 255, and the eighth changes from 83 to 44.
  const std::uint8_t skills[kSkills] = {255, 0, 255, 255, 255, 255, 255, 44};
  for (int k = 0; k < kSkills; ++k) {
    for (int b = 0; b < kSkillWidth; ++b) {
      // A skill fills kSkillWidth bytes: a number goes into the first with zeros after it, while
      // no skill sets every byte to 255. So 44 is 44 followed by zeros, and 255 is repeated.
      file.Set(SkillAt(1, k) + b, b == 0 || skills[k] == 255 ? skills[k] : 0);
    }
  }
  file.Set(kAtStage, 25);
  file.ExpectUnchangedElsewhere();
}

// Whatever stops a member write before it goes in keeps everything typed:
// the member panel's fields, the basic panel's typed before, and the rows
// the next write goes to.
TEST(ExtendedWrite, ANoOrARefusalKeepsBothPanelsTypingAndTheRows) {
  // Each case stops the write at a different point. question says whether the one box seen is the
  // yes/no question or a plain message.
  struct Case {
    const char* name;
    int character;  // a row picked, or -1
    bool held;      // the game holds the file
    int answer;
    bool question;
  };
  const Case cases[] = {
      {"No to the question", -1, false, IDNO, true},
      {"a character the slot refuses", 31, false, IDOK, false},
      {"the file held by the game", -1, true, IDOK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteSave("party001.dat", ThreeMembers(1).bytes);
    Watched file(game, "party001.dat");
    BoxAnswerer boxes;
    WithEditor([&](HWND window, CSaveEditorDlg&) {
      // The sum is typed in the compact view before the panel is widened, so it also has to
      // survive the toggle and the member click.
      ClickListRow(window, IDC_LIST_SAVE, 0);
      SetText(window, IDC_EDIT_MONEY, "4000");
      ClickButton(window, IDC_BUTTON_EXTEND);
      ClickListRow(window, IDC_LIST_MEMBER, 1);
      SetText(window, IDC_EDIT_MEMBER_LEVEL, "50");
      SetText(window, IDC_EDIT_MOVE, "8");
      SelectCombo(window, IDC_COMBO_CLASS, 5);
      if (c.character >= 0) SelectCombo(window, IDC_COMBO_CHARACTER, c.character);
      {
        // With an empty path the holder opens nothing, so one block serves the cases with and
        // without a hold. The block ends before the file is read for the comparison, which the
        // hold would prevent.
        HeldOpen holder(c.held ? game.SavePath("party001.dat") : std::string());
        boxes.AnswerCommand(c.answer);
        ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
      }
      EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "50");
      EXPECT_EQ(GetText(window, IDC_EDIT_MOVE), "8");
      // Jump and stage were not typed: 2 and 4 are the file's values and must stand beside the
      // typed ones.
      EXPECT_EQ(GetText(window, IDC_EDIT_JUMP), "2");
      EXPECT_EQ(ComboSelection(window, IDC_COMBO_CLASS), 5);
      EXPECT_EQ(ComboSelection(window, IDC_COMBO_CHARACTER), c.character >= 0 ? c.character : 3);
      EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 4);
      EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), 0);
      EXPECT_EQ(SelectedRow(window, IDC_LIST_MEMBER), 1);
      // Back to the compact view: the member write that was stopped must not have reloaded the
      // basic edits, or 1234 would be shown.
      ClickButton(window, IDC_BUTTON_EXTEND);
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "4000");
      EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), "5");
    });
    const std::vector<BoxSeen> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    // Tells the three cases apart: a refused character or a held file must be reported instead of
    // the question.
    EXPECT_EQ(seen[0].yesNo, c.question);
    file.ExpectUnchangedElsewhere();
  }
}

// The party level is the level of the member in slot 0, 40 in ThreeMembers. A member write to that
// slot must therefore reach the party level in the file and the edit of the basic panel, which is
// out of sight at that moment.
TEST(ExtendedWrite, SlotZeroSharesItsLevelWithTheParty) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);  // slot 0 without a member click
    SetText(window, IDC_EDIT_MEMBER_LEVEL, "77");
    SelectCombo(window, IDC_COMBO_CHARACTER, 31);  // allowed in slot 0 only
    boxes.AnswerCommand(IDYES);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    EXPECT_EQ(GetText(window, IDC_EDIT_LEVEL), "77");  // no stale party level to write back
  });
  EXPECT_EQ(game.ReadSave("party001.dat")[kAtPartyLevel], 77);
  // Also shows that the write goes through although the character combo is greyed for this slot.
  EXPECT_EQ(game.ReadSave("party001.dat")[SlotAt(0) + kAtCharacter], 31);
}

// The member list is out of sight when the second save is clicked but must be loaded all the same.
// Otherwise the widened window would offer the first save's three members while the write goes to
// the second save.
TEST(ExtendedWrite, ACompactClickLoadsThePanelForTheClickedFile) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  PartyBytes other(2048, 2);
  other.Member(0, 20).Member(1, 21, 1, 2, 30, 4, 3);  // エリーナ, ファニス
  game.WriteSave("party002.dat", other.bytes);
  Watched first(game, "party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 1);  // in the compact view
    ClickButton(window, IDC_BUTTON_EXTEND);
    ASSERT_EQ(SendDlgItemMessageA(window, IDC_LIST_MEMBER, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ListText(window, IDC_LIST_MEMBER, 1), Sjis(u8"ファニス"));
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    // Slot 1 holds 21 in this file and 3 in the other, so the number tells which file the panel
    // was read from.
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_CHARACTER), 21);
    SetText(window, IDC_EDIT_JUMP, "7");
    boxes.AnswerCommand(IDYES);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
  });
  const std::vector<std::uint8_t> written = game.ReadSave("party002.dat");
  EXPECT_EQ(written[SlotAt(1) + kAtCharacter], 21);
  EXPECT_EQ(written[SlotAt(1) + kAtJump], 7);
  // The first save was the target before the switch; nothing of the write may reach it.
  first.ExpectUnchangedElsewhere();
}

// A write the game's hold refuses keeps the save, the member and every typed
// field: once the game lets the file go, writing again stores the typing.
TEST(FileInUse, AWriteRefusedKeepsTheTypingForTheNextWrite) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  Watched file(game, "party001.dat");
  BoxAnswerer boxes;
  // Declared outside the lambda because the boxes are collected halfway through it and checked
  // after the window has gone.
  std::vector<BoxSeen> seen;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickListRow(window, IDC_LIST_SAVE, 0);
    {
      HeldOpen holder(file.game.SavePath("party001.dat"));
      // Without the hold the write would succeed and the test would prove nothing, so this is
      // checked first.
      ASSERT_TRUE(holder.held());
      SetText(window, IDC_EDIT_SEARCH, "7");
      SetText(window, IDC_EDIT_MONEY, "9000");
      boxes.AnswerCommand(IDOK);
      ClickButton(window, IDC_BUTTON_WRITE_BASIC);
      EXPECT_EQ(GetText(window, IDC_EDIT_SEARCH), "7");
      EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "9000");
      EXPECT_EQ(GetText(window, IDC_EDIT_LEVEL), "40");
      EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), 0);
    }
    // Reads the file, so it has to come after the block that holds it open.
    file.ExpectUnchangedElsewhere();
    // Nothing is typed or clicked in between: the kept typing and the kept target alone must be
    // enough.
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "9000");
    file.Set(kAtSearch, 7);
    // 9000 is 0x2328: 40 in the low byte and 35 in the high byte.
    file.Set(kAtMoney, 9000 & 0xFF);
    file.Set(kAtMoney + 1, 9000 >> 8);
    file.ExpectUnchangedElsewhere();

    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    {
      HeldOpen again(file.game.SavePath("party001.dat"));
      EditMember(window, 5);
      // The file is checked before the question, which is never asked.
      boxes.AnswerCommand(IDOK);
      ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
      ExpectMemberTyping(window, 5, 1);
      // The member list is neither emptied nor filled again by the refusal.
      EXPECT_EQ(SendDlgItemMessageA(window, IDC_LIST_MEMBER, LVM_GETITEMCOUNT, 0, 0), 3);
    }
    file.ExpectUnchangedElsewhere();
    // Taken before the last write, so seen holds the two refusals and not the question that
    // follows.
    seen = boxes.Take();
    boxes.AnswerCommand(IDYES);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    // True only if the queued Yes was used, which means that the question did come up once the
    // file was free.
    EXPECT_TRUE(boxes.AllAnswered());
  });
  ASSERT_EQ(seen.size(), 2u);
  const std::string inUse = Sjis(
      u8"[party001.dat]は他のプログラムが使用中のため書き込めませんでした."
      u8"入力した値はそのまま残してあります."
      u8"ヴェルティカを終了してから、もう一度書き込んで下さい.");
  EXPECT_EQ(seen[0].text, inUse);
  EXPECT_EQ(seen[1].text, inUse);
  const std::vector<std::uint8_t> bytes = game.ReadSave("party001.dat");
  EXPECT_EQ(bytes[SlotAt(1) + kAtCharacter], 5);
  EXPECT_EQ(bytes[SlotAt(1) + kAtClass], 4);
  EXPECT_EQ(bytes[SlotAt(1) + kAtLevel], 99);
  EXPECT_EQ(bytes[SlotAt(1) + kAtMovement], 3);
  EXPECT_EQ(bytes[SlotAt(1) + kAtJump], 8);
  EXPECT_EQ(bytes[kAtStage], 25);
}

// A save can fail to load in two ways, each with its own message: it is held by another program,
// or it is one byte shorter than the layout needs. Both must leave the editor without a target.
TEST(FileInUse, AnUnreadableSaveDoesNotBecomeTheTarget) {
  struct Case {
    bool heldOpen;
    std::size_t length;
    const char* message;
  };
  const Case cases[] = {
      {true, 2048,
       u8"[party002.dat]は他のプログラムが使用中のため読み込めませんでした."
       u8"ヴェルティカを終了してから、もう一度選んで下さい."},
      {false, kLayoutSize - 1, u8"[party002.dat]を読み込めませんでした."},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.WriteSave("party001.dat", ThreeMembers(1).bytes);
    game.WriteSave("party002.dat", PartyBytes(c.length).bytes);
    // Both files are read before the hold begins; afterwards party002.dat could not be opened.
    Watched first(game, "party001.dat");
    Watched second(game, "party002.dat");
    BoxAnswerer boxes;
    WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
      // The first save is loaded so that there is a target to lose. If the failed click kept it,
      // the 5 typed below would be written to party001.dat.
      ClickListRow(window, IDC_LIST_SAVE, 0);
      // Held until the lambda ends, so the write below runs under the hold too, and released
      // before the files are compared.
      HeldOpen held(c.heldOpen ? game.SavePath("party002.dat") : std::string());
      boxes.AnswerCommand(IDOK);
      ClickListRow(window, IDC_LIST_SAVE, 1);
      EXPECT_EQ(dlg.currentSaveRow(), -1);
      SetText(window, IDC_EDIT_MONEY, "5");
      ClickButton(window, IDC_BUTTON_WRITE_BASIC);  // goes nowhere
    });
    const std::vector<BoxSeen> seen = boxes.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, Sjis(c.message));
    first.ExpectUnchangedElsewhere();
    second.ExpectUnchangedElsewhere();
  }
}

// A member click while the game holds the file: the member clicked must not
// become the target while the panel still shows the one before.
TEST(FileInUse, AMemberThatCannotBeReadNeverBecomesTheTarget) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  Watched file(game, "party001.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    {
      HeldOpen held(game.SavePath("party001.dat"));
      boxes.AnswerCommand(IDOK);
      ClickListRow(window, IDC_LIST_MEMBER, 2);
    }
    // Only the member is given up. The save stays chosen, so clicking a member again is enough to
    // go on.
    EXPECT_EQ(dlg.currentSaveRow(), 0);
    EXPECT_EQ(dlg.currentMemberRow(), -1);
    EXPECT_EQ(SendDlgItemMessageA(window, IDC_LIST_MEMBER, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    // Member 1 is no target either: the panel shows none of its numbers.
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "");
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_CLASS), -1);
    // Member 1 was the target before the failed click. If it still were, this write would ask its
    // yes/no question; instead the box asks for a member.
    boxes.AnswerCommand(IDOK);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    // Read again, the member becomes the target.
    ClickListRow(window, IDC_LIST_MEMBER, 2);
    EXPECT_EQ(dlg.currentMemberRow(), 2);
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "99");
  });
  const std::vector<BoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, Sjis(u8"[party001.dat]は他のプログラムが使用中のため読み込めませんでした."
                               u8"ヴェルティカを終了してから、もう一度選んで下さい."));
  EXPECT_EQ(seen[1].text, Sjis(u8"メンバーを選んで下さい."));
  file.ExpectUnchangedElsewhere();
}

// The box about a save that cannot be read comes over a window that keeps
// the rule already: no row highlighted, no panel showing numbers, neither
// the save's before nor the one tried.
TEST(FileInUse, TheBoxAboutAFailedReadComesOverAWindowWithoutATarget) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  game.WriteSave("party002.dat", ThreeMembers(2).bytes);
  BoxAnswerer boxes;
  // The starting values, -2 and "?", are none the window should show. If the box never came they
  // would remain, and the checks at the end could not pass by accident.
  struct Shown {
    int saveRow = -2;
    int memberRow = -2;
    std::string money = "?";
    std::string memberLevel = "?";
    int character = -2;
  } shown;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    // Makes sure the panel shows numbers before the failed read; otherwise finding it empty later
    // would mean nothing.
    ASSERT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "40");
    HeldOpen held(game.SavePath("party002.dat"));
    // The policy runs while the box is open, the one moment when the window behind it can be
    // inspected. Reading after the click would miss a window that is cleared only once the box has
    // closed. The value returned is the answer to the box.
    boxes.SetPolicy([&](const BoxSeen&) {
      shown.saveRow = static_cast<int>(SendDlgItemMessageA(window, IDC_LIST_SAVE, LVM_GETNEXTITEM,
                                                           static_cast<WPARAM>(-1), LVNI_SELECTED));
      shown.memberRow = static_cast<int>(SendDlgItemMessageA(
          window, IDC_LIST_MEMBER, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
      shown.money = GetText(window, IDC_EDIT_MONEY);
      shown.memberLevel = GetText(window, IDC_EDIT_MEMBER_LEVEL);
      shown.character = ComboSelection(window, IDC_COMBO_CHARACTER);
      return IDOK;
    });
    ClickListRow(window, IDC_LIST_SAVE, 1);
  });
  ASSERT_EQ(boxes.Take().size(), 1u);
  EXPECT_EQ(shown.saveRow, -1);
  EXPECT_EQ(shown.memberRow, -1);
  EXPECT_EQ(shown.money, "");
  EXPECT_EQ(shown.memberLevel, "");
  EXPECT_EQ(shown.character, -1);
}

// The write fills the save list again from the folder, and a file added meanwhile shifts the rows.
// The target must be found again by its file: party003.dat moves from row 1 to row 2, and keeping
// the row number would aim the next write at party002.dat.
TEST(ExtendedWrite, TheTargetFollowsItsFileAcrossTheRebuild) {
  GameFolder game;
  game.WriteSave("party002.dat", ThreeMembers(1).bytes);
  game.WriteSave("party003.dat", ThreeMembers(2).bytes);
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 1);
    // The game saves a new party while the editor runs.
    game.WriteSave("party001.dat", ThreeMembers(3).bytes);
    SetText(window, IDC_EDIT_MEMBER_LEVEL, "61");
    boxes.AnswerCommand(IDYES);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    EXPECT_EQ(dlg.catalogue().count, 3);
    EXPECT_EQ(dlg.currentSaveRow(), 2);
    // No row is clicked before this second write, so the 62 goes wherever the first write left the
    // target.
    SetText(window, IDC_EDIT_MEMBER_LEVEL, "62");
    boxes.AnswerCommand(IDYES);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);

    EXPECT_EQ(game.ReadSave("party003.dat").at(SlotAt(0) + kAtLevel), 62);
    game.RemoveSave("party003.dat");
    // Gone before the question: only told.
    boxes.AnswerCommand(IDOK);
    ClickButton(window, IDC_BUTTON_WRITE_EXTENDED);
    // With its file gone the save cannot be found again, so the target, the highlight and the
    // panel's numbers are all dropped.
    EXPECT_EQ(dlg.currentSaveRow(), -1);
    EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), -1);
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "");
  });
  // Equal arguments must build equal bytes for this to hold. It shows that neither neighbour was
  // touched by the writes to party003.dat.
  EXPECT_EQ(game.ReadSave("party002.dat"), ThreeMembers(1).bytes);
  EXPECT_EQ(game.ReadSave("party001.dat"), ThreeMembers(3).bytes);
  const std::vector<BoxSeen> seen = boxes.Take();
  ASSERT_EQ(seen.size(), 3u);
  // rfind with position 0 tests for a prefix: the message may go on after this sentence.
  EXPECT_EQ(seen[2].text.rfind(Sjis(u8"[party003.dat]に書き込めませんでした."), 0), 0u)
      << seen[2].text;
}

TEST(Lists, AClickOnNoRowReadsNothingAndKeepsTheTarget) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  game.WriteSave("party002.dat", ThreeMembers(2).Money(300).bytes);
  Watched first(game, "party001.dat");
  Watched second(game, "party002.dat");
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg& dlg) {
    {
      HeldOpen holder(game.SavePath("party002.dat"));
      boxes.AnswerCommand(IDOK);
      ClickListRow(window, IDC_LIST_SAVE, 1);
      // Taking the box here empties the list, so the check at the end proves that none of the
      // later clicks brought up another.
      EXPECT_EQ(boxes.Take().size(), 1u);
    }
    // Below the rows after the failed read: that file is not tried again.
    ClickListEmpty(window, IDC_LIST_SAVE);
    EXPECT_EQ(dlg.currentSaveRow(), -1);
    EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), -1);
    // There is no target after the failed read, so this 10 must reach neither file.
    SetText(window, IDC_EDIT_MONEY, "10");
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);

    ClickListRow(window, IDC_LIST_SAVE, 0);
    SetText(window, IDC_EDIT_MONEY, "777");
    // This time a save is chosen, and the click beside the rows must leave both the choice and the
    // unsaved 777 alone.
    ClickListEmpty(window, IDC_LIST_SAVE);
    EXPECT_EQ(dlg.currentSaveRow(), 0);
    EXPECT_EQ(SelectedRow(window, IDC_LIST_SAVE), 0);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "777");  // nothing was read over it
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
  });
  EXPECT_TRUE(boxes.Take().empty());
  first.Set(kAtMoney, 777 & 0xFF);
  first.Set(kAtMoney + 1, 777 >> 8);
  first.ExpectUnchangedElsewhere();
  second.ExpectUnchangedElsewhere();
}

// Enter follows the view: in the compact one it writes the basic panel at once, in the extended
// one the member panel after a question. Typing in the panel out of sight must be neither stored
// nor lost.
TEST(Keys, EnterWritesOnlyThePanelOnScreen) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  BoxAnswerer boxes;
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    ClickButton(window, IDC_BUTTON_EXTEND);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    ClickListRow(window, IDC_LIST_MEMBER, 2);
    SetText(window, IDC_EDIT_MEMBER_LEVEL, "66");
    SelectCombo(window, IDC_COMBO_STAGE, 20);
    ClickButton(window, IDC_BUTTON_EXTEND);
    SetText(window, IDC_EDIT_MONEY, "777");
    PressKey(GetDlgItem(window, IDC_EDIT_MONEY), VK_RETURN);
    EXPECT_EQ(GetText(window, IDC_EDIT_MONEY), "777");
    // The stage combo already stands on 20, but the basic write must not take it along.
    EXPECT_EQ(game.ReadSave("party001.dat")[kAtStage], 4);
    // In the expanded view Enter writes the member panel, after its question.
    // The panel out of sight kept its typing through the basic write.
    ClickButton(window, IDC_BUTTON_EXTEND);
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "66");
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 20);
    // Another member: its typing goes with the choice, the save's stage stays.
    ClickListRow(window, IDC_LIST_MEMBER, 1);
    // 12 is what the file holds for member 1. The 66 typed for member 2 is dropped with the change
    // of member, while the stage belongs to the save and stays typed.
    EXPECT_EQ(GetText(window, IDC_EDIT_MEMBER_LEVEL), "12");
    EXPECT_EQ(ComboSelection(window, IDC_COMBO_STAGE), 20);
    SetText(window, IDC_EDIT_MEMBER_LEVEL, "55");
    boxes.AnswerCommand(IDYES);
    PressKey(GetDlgItem(window, IDC_EDIT_MEMBER_LEVEL), VK_RETURN);
  });
  const std::vector<BoxSeen> seen = boxes.Take();
  // One box for two presses of Enter: the basic write asked nothing.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, Sjis(shown::kWriteQuestion));
  const std::vector<std::uint8_t> bytes = game.ReadSave("party001.dat");
  EXPECT_EQ(bytes[kAtMoney] + 256 * bytes[kAtMoney + 1], 777);
  EXPECT_EQ(bytes[SlotAt(1) + kAtLevel], 55);
  // Member 2 as the file held it: its typing was never written. The stage
  // typed goes with the member write.
  EXPECT_EQ(bytes[SlotAt(2) + kAtLevel], 99);
  EXPECT_EQ(bytes[kAtStage], 20);
}

// An arrow must step from the text in the edit, even when it was just typed, and not from a
// position the spin remembers. The text is first brought into range and then stepped, and the
// result is kept in range as well.
TEST(Spins, EachArrowStepsFromTheNumberTheEditShows) {
  GameFolder game;
  game.WriteSave("party001.dat", ThreeMembers(1).bytes);
  game.WriteSave("party002.dat", ThreeMembers(2).Money(900).bytes);
  Watched second(game, "party002.dat");
  WithEditor([&](HWND window, CSaveEditorDlg&) {
    HWND money = GetDlgItem(window, IDC_EDIT_MONEY);
    HWND level = GetDlgItem(window, IDC_EDIT_LEVEL);
    ClickListRow(window, IDC_LIST_SAVE, 0);
    SetText(window, IDC_EDIT_MONEY, "3000");
    PressKey(money, VK_UP);
    EXPECT_EQ(GetText(money), "3100");
    SetText(window, IDC_EDIT_LEVEL, "20");
    PressKey(level, VK_UP);
    EXPECT_EQ(GetText(level), "21");
    // What a Japanese input method types is read as the write reads it.
    SetText(window, IDC_EDIT_MONEY, Sjis(u8"１２３４"));
    PressKey(money, VK_UP);
    EXPECT_EQ(GetText(money), "1334");

    // Choosing the other save replaces the typed sum, so what follows works on party002.dat.
    ClickListRow(window, IDC_LIST_SAVE, 1);
    SetText(window, IDC_EDIT_MONEY, "20000");
    PressKey(money, VK_DOWN);  // 10000 at most, then one step
    EXPECT_EQ(GetText(money), "9900");
    // 0 is raised to 1 first, and the step down cannot go below that.
    SetText(window, IDC_EDIT_LEVEL, "0");
    PressKey(level, VK_DOWN);
    EXPECT_EQ(GetText(level), "1");
    // A click on the spin's upper half steps as the key does.
    HWND spin = GetDlgItem(window, IDC_SPIN_MONEY);
    RECT rect;
    GetClientRect(spin, &rect);
    // A quarter of the way down lies well inside the upper arrow.
    const LPARAM upper = MAKELPARAM(rect.right / 2, rect.bottom / 4);
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, upper);
    SendMessageA(spin, WM_LBUTTONUP, 0, upper);
    // One step up from the 9900 left by the key: the spin goes on from the same text whether it is
    // worked by key or by mouse.
    EXPECT_EQ(GetText(money), "10000");
    ClickButton(window, IDC_BUTTON_WRITE_BASIC);
  });
  // 10000 is 0x2710: 16 in the low byte and 39 in the high byte. The level was stepped to 1 and
  // goes into the file with the same write.
  second.Set(kAtMoney, 10000 & 0xFF);
  second.Set(kAtMoney + 1, 10000 >> 8);
  second.Set(kAtPartyLevel, 1);
  second.ExpectUnchangedElsewhere();
}

}  // namespace
