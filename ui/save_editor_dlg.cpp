#include "ui/save_editor_dlg.h"

#include <cstdio>
#include <cstring>

#include "save/stage.h"
#include "ui/about_dlg.h"
#include "ui/resource.h"
#include "vocab/vocabulary.h"

namespace {

const char kWindowTitle[] = "ゆらりん－Ver 1.00";
const char kCompactButtonText[] = "拡張";
const char kExpandedButtonText[] = "基本";
const char kChooseSave[] = "データを選んで下さい.";
const char kChooseMember[] = "メンバーを選んで下さい.";
// A failure the player can do something about says what. After any of them
// no save is current, so each ends with choosing the save again. A read
// fails on these too: choosing a save opens it for writing as well.
const FailureTexts kCannotWrite = {
    "[%s]に書き込めませんでした.",
    "[%s]は他のプログラムが使用中のため書き込めませんでした."
    "ヴェルティカを終了してから、もう一度選んで書き込んで下さい.",
    "[%s]は読み取り専用のため書き込めませんでした."
    "ファイルのプロパティで「読み取り専用」のチェックを外してから、もう一度選んで書き込んで下さい.",
    "Windowsがゆらりんに[%s]への書き込みを許可しませんでした."
    "32ビット版のYrrn.exeを、管理者としてではなく普通に起動してから、"
    "もう一度選んで書き込んで下さい."
    "詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい."};
const FailureTexts kCannotRead = {
    "[%s]を読み込めませんでした.",
    "[%s]は他のプログラムが使用中のため読み込めませんでした."
    "ヴェルティカを終了してから、もう一度選んで下さい.",
    "[%s]は読み取り専用のため開けませんでした."
    "ファイルのプロパティで「読み取り専用」のチェックを外してから、もう一度選んで下さい.",
    "Windowsがゆらりんに[%s]を開くことを許可しませんでした."
    "32ビット版のYrrn.exeを、管理者としてではなく普通に起動してから、もう一度選んで下さい."
    "詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい."};
// An undo that failed is kept, where the player can mend the cause, and is
// tried again from the menu; one refused because the file has changed since
// the write is not.
const FailureTexts kCannotUndo = {"[%s]を元に戻せませんでした.",
                                  "[%s]は他のプログラムが使用中のため元に戻せませんでした."
                                  "ヴェルティカを終了してから、もう一度「元に戻す」を選んで下さい.",
                                  "[%s]は読み取り専用のため元に戻せませんでした."
                                  "ファイルのプロパティで「読み取り専用」のチェックを外してから、も"
                                  "う一度「元に戻す」を選んで下さい.",
                                  "Windowsがゆらりんに[%s]への書き込みを許可しませんでした."
                                  "詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい."};
const char kChangedSince[] = "[%s]は書き込んだ後に変更されているため元に戻せません.";
const char kUndoItem[] = "元に戻す\tCtrl+Z";
const char kControlFontFace[] = "ＭＳ ゴシック";
constexpr int kControlFontSize = 110;  // tenths of a point

// Outcomes that are no failure of the file: success, a refusal already shown,
// the player's own No, and nothing selected to act on.
bool IsFileFailure(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
    case Outcome::kRefused:
    case Outcome::kDeclined:
    case Outcome::kNoSelection:
      return false;
    default:
      return true;
  }
}

const int kSkillComboIds[kSkillCount] = {IDC_COMBO_SKILL1, IDC_COMBO_SKILL2, IDC_COMBO_SKILL3,
                                         IDC_COMBO_SKILL4, IDC_COMBO_SKILL5, IDC_COMBO_SKILL6,
                                         IDC_COMBO_SKILL7, IDC_COMBO_SKILL8};

}  // namespace

// The window's part in a member write: the refusal, the limited numbers put
// back into their edits, and the question.
class CSaveEditorDlg::MemberWriteBinding final : public MemberWriteDialog {
 public:
  explicit MemberWriteBinding(CSaveEditorDlg& dlg) : dlg_(dlg) {}

  void ShowRefusal(const char* message) override { AfxMessageBox(message, MB_OK); }
  void ShowLimited(std::int32_t level, std::int32_t movement, std::int32_t jump) override {
    dlg_.SetEditNumber(dlg_.m_editMemberLevel, level);
    dlg_.SetEditNumber(dlg_.m_editMove, movement);
    dlg_.SetEditNumber(dlg_.m_editJump, jump);
  }
  bool Confirm(const char* question) override { return AfxMessageBox(question, MB_YESNO) == IDYES; }

 private:
  CSaveEditorDlg& dlg_;
};

BEGIN_MESSAGE_MAP(CSaveEditorDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_NOTIFY(NM_CLICK, IDC_LIST_SAVE, &CSaveEditorDlg::OnNMClickListSave)
ON_BN_CLICKED(IDC_BUTTON_WRITE_BASIC, &CSaveEditorDlg::OnBnClickedWriteBasic)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_MONEY, &CSaveEditorDlg::OnDeltaposSpinMoney)
ON_BN_CLICKED(IDC_BUTTON_EXTEND, &CSaveEditorDlg::OnBnClickedExtend)
ON_NOTIFY(NM_CLICK, IDC_LIST_MEMBER, &CSaveEditorDlg::OnNMClickListMember)
ON_BN_CLICKED(IDC_BUTTON_WRITE_EXTENDED, &CSaveEditorDlg::OnBnClickedWriteExtended)
END_MESSAGE_MAP()

CSaveEditorDlg::CSaveEditorDlg(CWnd* pParent, StartupPlatform* startup, DirectoryLister* directory,
                               FileAccess* file)
    : CDialog(IDD_YRRN_DIALOG, pParent),
      m_startup(startup != nullptr ? startup : &m_startupPlatform),
      m_directory(directory != nullptr ? directory : &m_directoryLister),
      m_fileAccess(file != nullptr ? file : &m_file),
      m_recorder(*m_fileAccess) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
  m_bExtended = 0;
  DiscoverGameFolder();
  BuildCatalogue();
}

CSaveEditorDlg::~CSaveEditorDlg() = default;

void CSaveEditorDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST_SAVE, m_listSave);
  DDX_Control(pDX, IDC_EDIT_SEARCH, m_editSearch);
  DDX_Control(pDX, IDC_EDIT_MONEY, m_editMoney);
  DDX_Control(pDX, IDC_EDIT_LEVEL, m_editLevel);
  DDX_Control(pDX, IDC_SPIN_SEARCH, m_spinSearch);
  DDX_Control(pDX, IDC_SPIN_MONEY, m_spinMoney);
  DDX_Control(pDX, IDC_SPIN_LEVEL, m_spinLevel);
  DDX_Control(pDX, IDC_LIST_MEMBER, m_listMember);
  DDX_Control(pDX, IDC_COMBO_CHARACTER, m_comboCharacter);
  DDX_Control(pDX, IDC_COMBO_CLASS, m_comboClass);
  DDX_Control(pDX, IDC_COMBO_ATTRIBUTE, m_comboAttribute);
  DDX_Control(pDX, IDC_EDIT_MOVE, m_editMove);
  DDX_Control(pDX, IDC_SPIN_MOVE, m_spinMove);
  DDX_Control(pDX, IDC_EDIT_JUMP, m_editJump);
  DDX_Control(pDX, IDC_SPIN_JUMP, m_spinJump);
  DDX_Control(pDX, IDC_EDIT_MEMBER_LEVEL, m_editMemberLevel);
  DDX_Control(pDX, IDC_SPIN_MEMBER_LEVEL, m_spinMemberLevel);
  for (int k = 0; k < kSkillCount; ++k) {
    DDX_Control(pDX, kSkillComboIds[k], m_comboSkill[k]);
  }
  DDX_Control(pDX, IDC_COMBO_STAGE, m_comboStage);
  DDX_Control(pDX, IDC_BUTTON_WRITE_BASIC, m_btnWriteBasic);
  DDX_Control(pDX, IDC_BUTTON_EXTEND, m_btnExtend);
}

void CSaveEditorDlg::DiscoverGameFolder() { ::DiscoverGameFolder(*m_startup, m_szSaveDir); }

BOOL CSaveEditorDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  AddAboutItem();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  InitListColumns();
  InitSpinRanges();
  FillCombos();
  InitControlFont();
  FillSaveList();

  SetWindowText(kWindowTitle);
  RECT rect;
  GetWindowRect(&rect);
  MoveWindow(rect.left, rect.top, kCompactWidth, rect.bottom - rect.top, TRUE);
  return TRUE;
}

void CSaveEditorDlg::AddAboutItem() {
  CMenu* menu = GetSystemMenu(FALSE);
  if (menu == nullptr) return;
  char text[kVocabularyRowSize] = {};
  if (!AfxLoadString(IDS_ABOUTBOX, text, sizeof text) || text[0] == '\0') return;
  menu->AppendMenu(MF_SEPARATOR);
  menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, text);
  // Greyed until a write is remembered.
  menu->AppendMenu(MF_STRING | MF_GRAYED, IDM_UNDO, kUndoItem);
}

void CSaveEditorDlg::InitListColumns() {
  constexpr DWORD kListStyles = LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT;
  m_listSave.SetExtendedStyle(m_listSave.GetExtendedStyle() | kListStyles);
  m_listMember.SetExtendedStyle(m_listMember.GetExtendedStyle() | kListStyles);

  RECT rect;
  m_listSave.GetClientRect(&rect);
  const int width = rect.right - rect.left;
  m_listSave.InsertColumn(0, "データ名", LVCFMT_CENTER, width / 2 - 8);
  m_listSave.InsertColumn(1, "ステージ", LVCFMT_LEFT, width / 2 - 7);

  m_listMember.GetClientRect(&rect);
  m_listMember.InsertColumn(0, "メンバー名", LVCFMT_LEFT, rect.right - rect.left);
}

void CSaveEditorDlg::InitSpinRanges() {
  struct SpinRange {
    CSpinButtonCtrl& spin;
    ValueRange range;
  };
  const SpinRange spins[] = {
      {m_spinSearch, kSearchRange},     {m_spinMoney, kMoneyRange},   {m_spinLevel, kLevelRange},
      {m_spinMemberLevel, kLevelRange}, {m_spinMove, kMovementRange}, {m_spinJump, kJumpRange},
  };
  for (const SpinRange& s : spins) {
    s.spin.SetRange(static_cast<short>(s.range.low), static_cast<short>(s.range.high));
  }
}

void CSaveEditorDlg::FillCombos() {
  struct TableCombo {
    const VocabularyTable& table;
    CComboBox& combo;
  };
  const TableCombo firstCombos[] = {{kCharacterNames, m_comboCharacter},
                                    {kClassNames, m_comboClass},
                                    {kAttributeNames, m_comboAttribute}};
  for (const TableCombo& tc : firstCombos) {
    for (int row = 0; row < tc.table.count(); ++row) tc.combo.AddString(tc.table.Text(row));
  }
  for (int row = 0; row < kSkillNames.count(); ++row) {
    for (CComboBox& combo : m_comboSkill) combo.AddString(kSkillNames.Text(row));
  }
  for (int row = 0; row < kStageNames.count(); ++row) m_comboStage.AddString(kStageNames.Text(row));
}

void CSaveEditorDlg::InitControlFont() {
  m_font.CreatePointFont(kControlFontSize, kControlFontFace);
  CWnd* const controls[] = {
      &m_listSave,       &m_editSearch,    &m_editMoney,      &m_editLevel,       &m_listMember,
      &m_comboCharacter, &m_comboClass,    &m_comboAttribute, &m_editMemberLevel, &m_editMove,
      &m_editJump,       &m_comboSkill[0], &m_comboSkill[1],  &m_comboSkill[2],   &m_comboSkill[3],
      &m_comboSkill[4],  &m_comboSkill[5], &m_comboSkill[6],  &m_comboSkill[7],   &m_comboStage};
  for (CWnd* control : controls) control->SetFont(&m_font, TRUE);
}

// Every catalogue entry gets a row, so row i always names entry i.
void CSaveEditorDlg::FillSaveList() {
  m_listSave.DeleteAllItems();
  for (int i = 0; i < m_catalogue.count; ++i) {
    m_listSave.InsertItem(i, m_catalogue.fileNames[i]);
    m_listSave.SetItemText(i, 1, m_catalogue.stageNames[i]);
  }
}

void CSaveEditorDlg::FillMemberList() {
  m_listMember.DeleteAllItems();
  for (int i = 0; i < m_roster.count; ++i) m_listMember.InsertItem(i, m_roster.members[i].name);
}

void CSaveEditorDlg::ShowBasicData() {
  SetEditNumber(m_editSearch, m_basicData.search);
  SetEditNumber(m_editMoney, m_basicData.money);
  SetEditNumber(m_editLevel, m_basicData.level);
}

void CSaveEditorDlg::ShowMember(int slot) {
  if (slot < 0 || slot >= kMemberSlotCount) return;
  const MemberRecord& member = m_roster.members[slot];
  m_comboCharacter.SetCurSel(CharacterRowForValue(member.character));
  m_comboClass.SetCurSel(ClassRowForValue(member.classIndex));
  m_comboAttribute.SetCurSel(AttributeRowForValue(member.attribute));
  SetEditNumber(m_editMemberLevel, member.level);
  SetEditNumber(m_editMove, member.movement);
  SetEditNumber(m_editJump, member.jump);
  for (int k = 0; k < kSkillCount; ++k) {
    m_comboSkill[k].SetCurSel(SkillRowForValue(member.skills[k]));
  }
}

// --- Handlers --------------------------------------------------------------

void CSaveEditorDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
  } else if ((nID & 0xFFF0) == IDM_UNDO) {
    OnUndo();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CSaveEditorDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int cxIcon = GetSystemMetrics(SM_CXICON);
  const int cyIcon = GetSystemMetrics(SM_CYICON);
  RECT rect;
  GetClientRect(&rect);
  const int x = (rect.right - rect.left - cxIcon + 1) / 2;
  const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CSaveEditorDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// Every handler below keeps one rule: each panel either shows exactly what
// the file holds for its current target, or it has no current target. So a
// target is set only once its read has succeeded, and a read that fails
// ends the target it was for.
//
//   event                 read that fails          afterwards
//   save click            any of its four reads    no current save, no current member
//   member click          the member               save kept, no current member
//   basic write           the read-back            no current save, no current member
//   extended write        any read of the refresh  no current save, no current member
//   extended write        file gone in the rebuild no current save, no current member
//
// Panels left without a target may still show what they showed before; no
// write can reach a file through them.
void CSaveEditorDlg::OnNMClickListSave(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
  const int sel = m_listSave.GetSelectionMark();
  if (sel < 0) return;

  // The extended panel follows the clicked file in both views: a roster
  // left from another file would put that file's characters into this one.
  if (!ReadBasicData(sel)) return DropTargets();
  ShowBasicData();
  if (!ReadRoster(sel)) return DropTargets();
  FillMemberList();
  if (!ReadStage(sel)) return DropTargets();
  m_comboStage.SetCurSel(StageRowForValue(m_catalogue.currentStage));
  if (!ReadMember(sel, 0)) return DropTargets();
  ShowMember(0);
  SetCurrentSaveRow(sel);
  SetCurrentMemberRow(0);
  *pResult = 0;
}

void CSaveEditorDlg::OnBnClickedWriteBasic() {
  const int cur = m_nCurrentSaveRow;
  if (cur < 0) return;
  m_recorder.Begin(m_catalogue.fileNames[cur], WriteKind::kBasic, 0, "");
  const Outcome written = WriteBasicData(cur);
  Report(kCannotWrite, cur, written);
  RememberWrite();
  // A failed write has already been reported once.
  const bool readBack = ReadBasicData(cur, Succeeded(written));
  ShowBasicData();
  if (!readBack) return DropTargets();
  m_listSave.SetFocus();
}

void CSaveEditorDlg::OnDeltaposSpinMoney(NMHDR* pNMHDR, LRESULT* pResult) {
  NMUPDOWN* updown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  updown->iDelta = updown->iDelta <= 0 ? -kMoneySpinStep : kMoneySpinStep;
  *pResult = 0;
}

void CSaveEditorDlg::OnBnClickedExtend() { SetCompactView(m_bExtended != 0); }

void CSaveEditorDlg::SetCompactView(bool compact) {
  RECT rect;
  GetWindowRect(&rect);
  m_bExtended = compact ? 0 : 1;
  MoveWindow(rect.left, rect.top, compact ? kCompactWidth : kExpandedWidth, rect.bottom - rect.top,
             TRUE);
  m_editSearch.EnableWindow(compact);
  m_editMoney.EnableWindow(compact);
  m_editLevel.EnableWindow(compact);
  m_btnWriteBasic.EnableWindow(compact);
  m_btnExtend.SetWindowText(compact ? kCompactButtonText : kExpandedButtonText);
}

void CSaveEditorDlg::OnNMClickListMember(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
  const int cur = m_nCurrentSaveRow;
  if (cur < 0) {
    AfxMessageBox(kChooseSave, MB_OK);
    return;
  }
  const int pos = m_listMember.GetSelectionMark();
  if (pos < 0) {
    AfxMessageBox(kChooseMember, MB_OK);
    return;
  }
  // Until the member is read, the panel still shows the one before it.
  if (!ReadMember(cur, pos)) return DropMember();
  SetCurrentMemberRow(pos);
  m_comboCharacter.EnableWindow(pos != 0);
  ShowMember(pos);
  *pResult = 0;
}

void CSaveEditorDlg::OnBnClickedWriteExtended() {
  const int cur = m_nCurrentSaveRow;
  if (cur < 0) {
    AfxMessageBox(kChooseSave, MB_OK);
    return;
  }
  const int pos = m_nCurrentMemberRow;
  if (pos < 0) {
    AfxMessageBox(kChooseMember, MB_OK);
    return;
  }

  // The question covers everything shown, the stage included: a refused or
  // declined member write stores nothing at all.
  m_recorder.Begin(m_catalogue.fileNames[cur], WriteKind::kMember, pos, m_roster.members[pos].name);
  const Outcome member = WriteMember(cur, pos);
  bool reported = Report(kCannotWrite, cur, member);
  // Without a stage shown there is nothing to store; that is no failure.
  if (Succeeded(member)) reported = Report(kCannotWrite, cur, WriteStage(cur));

  RememberWrite();
  Refresh(m_catalogue.fileNames[cur], pos, !reported);
}

// After an extended write or an undo: the folder listed again, and every
// panel read back for the save followed (by name: the rebuild may reorder
// the folder's files) and member pos (none when below 0). A read that fails
// reports once, if report, and ends the reads; the panels then show the
// values held, with no target.
void CSaveEditorDlg::Refresh(const char* followed, int pos, bool report) {
  char name[kVocabularyRowSize];
  std::memcpy(name, followed, sizeof name);
  BuildCatalogue();
  int now = -1;
  for (int i = 0; i < m_catalogue.count; ++i) {
    if (std::strcmp(m_catalogue.fileNames[i], name) == 0) {
      now = i;
      break;
    }
  }
  FillSaveList();

  // Everything shown is read back, the roster too: the game may have saved
  // since it was read.
  if (now < 0 && report) Report(kCannotRead, name, Outcome::kOpenFailed);
  if (now >= 0) SetCurrentSaveRow(now);
  const bool read = now >= 0 && ReadBasicData(now, report) && ReadRoster(now, report) &&
                    ReadStage(now, report) && (pos < 0 || ReadMember(now, pos, report));
  // Slot 0's level is the party level: the basic panel must not keep
  // showing the old one.
  ShowBasicData();
  FillMemberList();
  m_comboStage.SetCurSel(read ? StageRowForValue(m_catalogue.currentStage) : -1);
  ShowMember(pos);
  if (!read) return DropTargets();
  SetCurrentMemberRow(pos);  // the refill may have cleared the hot item
}

// Puts back what the newest remembered write replaced, once the player
// agrees and only if the file is as that write left it.
void CSaveEditorDlg::OnUndo() {
  if (m_history.Empty()) return;
  const WriteRecord& record = m_history.Newest();
  char question[kVocabularyRowSize * 3];
  DescribeUndo(record, question, sizeof question);
  if (AfxMessageBox(question, MB_YESNO) != IDYES) return;

  char name[kVocabularyRowSize];
  std::memcpy(name, record.fileName, sizeof name);
  const Outcome outcome = UndoWrite(m_recorder, record);
  switch (outcome) {
    case Outcome::kDone:
      m_history.DropNewest();
      break;
    case Outcome::kChanged: {
      // What the game or another program wrote since stays; so do older
      // writes of this file, which lie beneath it.
      const FailureTexts changed = {kChangedSince, kChangedSince, kChangedSince, kChangedSince};
      Report(changed, name, outcome);
      m_history.DropNewestFile();
      break;
    }
    case Outcome::kInUse:
    case Outcome::kReadOnly:
    case Outcome::kAccessDenied:
      Report(kCannotUndo, name, outcome);  // the player can mend these and try again
      break;
    default:
      Report(kCannotUndo, name, outcome);
      m_history.DropNewest();
  }
  UpdateUndoItem();

  // The current save and member stay as they were, if they still exist.
  if (m_nCurrentSaveRow < 0) {
    BuildCatalogue();
    FillSaveList();
    return;
  }
  char current[kVocabularyRowSize];
  std::memcpy(current, m_catalogue.fileNames[m_nCurrentSaveRow], sizeof current);
  Refresh(current, m_nCurrentMemberRow, outcome == Outcome::kDone);
}

void CSaveEditorDlg::RememberWrite() {
  WriteRecord record;
  if (!m_recorder.Finish(record)) return;
  m_history.Push(record);
  UpdateUndoItem();
}

void CSaveEditorDlg::UpdateUndoItem() {
  CMenu* menu = GetSystemMenu(FALSE);
  if (menu == nullptr) return;
  menu->EnableMenuItem(IDM_UNDO, MF_BYCOMMAND | (m_history.Empty() ? MF_GRAYED : MF_ENABLED));
}

// Ctrl+Z undoes a write, except in an edit, where it undoes the typing.
BOOL CSaveEditorDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == 'Z' &&
      (::GetKeyState(VK_CONTROL) & 0x8000) != 0 && (::GetKeyState(VK_MENU) & 0x8000) == 0) {
    char className[16] = {};
    ::GetClassNameA(msg->hwnd, className, sizeof className);
    if (::lstrcmpiA(className, "Edit") != 0) {
      OnUndo();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

void CSaveEditorDlg::SetCurrentSaveRow(int row) {
  m_nCurrentSaveRow = row;
  m_listSave.SetHotItem(row);
}

void CSaveEditorDlg::SetCurrentMemberRow(int row) {
  m_nCurrentMemberRow = row;
  m_listMember.SetHotItem(row);
}

// No row of the list looks chosen while nothing is current.
void CSaveEditorDlg::DropTargets() {
  SetCurrentSaveRow(-1);
  m_listSave.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  DropMember();
}

void CSaveEditorDlg::DropMember() {
  SetCurrentMemberRow(-1);
  m_listMember.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// --- File operations on catalogue entries ------------------------------------

int CSaveEditorDlg::BuildCatalogue() {
  return ::BuildCatalogue(*m_fileAccess, *m_directory, m_catalogue);
}

bool CSaveEditorDlg::ReadStage(int i, bool report) {
  const Outcome outcome = ::ReadStage(*m_fileAccess, m_catalogue, i);
  if (report) Report(kCannotRead, i, outcome);
  return Succeeded(outcome);
}

bool CSaveEditorDlg::ReadBasicData(int i, bool report) {
  if (i < 0 || i >= m_catalogue.count) return false;
  const Outcome outcome = ::ReadBasicData(*m_fileAccess, m_catalogue.fileNames[i], m_basicData);
  if (report) Report(kCannotRead, i, outcome);
  return Succeeded(outcome);
}

Outcome CSaveEditorDlg::WriteBasicData(int i) {
  if (i < 0 || i >= m_catalogue.count) return Outcome::kNoSelection;
  char search[kEditBufferSize], money[kEditBufferSize], level[kEditBufferSize];
  GetEditText(m_editSearch, search);
  GetEditText(m_editMoney, money);
  GetEditText(m_editLevel, level);
  return ::WriteBasicData(m_recorder, m_catalogue.fileNames[i], BasicTexts{search, money, level},
                          m_basicData);
}

Outcome CSaveEditorDlg::WriteStage(int i) {
  return ::WriteStage(m_recorder, m_catalogue, i, m_comboStage.GetCurSel());
}

bool CSaveEditorDlg::ReadRoster(int i, bool report) {
  if (i < 0 || i >= m_catalogue.count) return false;
  const Outcome outcome = ::ReadRoster(*m_fileAccess, m_catalogue.fileNames[i], m_roster);
  if (report) Report(kCannotRead, i, outcome);
  return Succeeded(outcome);
}

bool CSaveEditorDlg::ReadMember(int i, int slot, bool report) {
  if (i < 0 || i >= m_catalogue.count) return false;
  const Outcome outcome = ::ReadMember(*m_fileAccess, m_catalogue.fileNames[i], slot, m_roster);
  if (report) Report(kCannotRead, i, outcome);
  return Succeeded(outcome);
}

Outcome CSaveEditorDlg::WriteMember(int i, int slot) {
  if (i < 0 || i >= m_catalogue.count) return Outcome::kNoSelection;
  MemberInput input;
  input.characterRow = m_comboCharacter.GetCurSel();
  input.classRow = m_comboClass.GetCurSel();
  input.attributeRow = m_comboAttribute.GetCurSel();
  char level[kEditBufferSize], movement[kEditBufferSize], jump[kEditBufferSize];
  GetEditText(m_editMemberLevel, level);
  GetEditText(m_editMove, movement);
  GetEditText(m_editJump, jump);
  input.levelText = level;
  input.movementText = movement;
  input.jumpText = jump;
  for (int k = 0; k < kSkillCount; ++k) input.skillRows[k] = m_comboSkill[k].GetCurSel();

  MemberWriteBinding binding(*this);
  return ::WriteMember(m_recorder, m_catalogue.fileNames[i], slot, input, binding, m_roster);
}

bool CSaveEditorDlg::Report(const FailureTexts& texts, int i, Outcome outcome) {
  return Report(texts, (i >= 0 && i < m_catalogue.count) ? m_catalogue.fileNames[i] : "", outcome);
}

bool CSaveEditorDlg::Report(const FailureTexts& texts, const char* name, Outcome outcome) {
  if (!IsFileFailure(outcome)) return false;
  const char* text = texts.plain;
  switch (outcome) {
    case Outcome::kInUse:
      text = texts.inUse;
      break;
    case Outcome::kReadOnly:
      text = texts.readOnly;
      break;
    case Outcome::kAccessDenied:
      text = texts.accessDenied;
      break;
    default:
      break;
  }
  // Room for the longest text (about 210 bytes) around the longest name.
  char message[kVocabularyRowSize + 512];
  std::snprintf(message, sizeof message, text, name);
  AfxMessageBox(message, MB_OK);
  return true;
}

void CSaveEditorDlg::GetEditText(CEdit& edit, char (&text)[kEditBufferSize]) {
  text[0] = '\0';
  edit.GetWindowText(text, sizeof text);
}

void CSaveEditorDlg::SetEditNumber(CEdit& edit, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  edit.SetWindowText(text);
}
