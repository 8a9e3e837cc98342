#include "ui/save_editor_dlg.h"

#include <imm.h>

#include <cstdio>
#include <cstring>

#include "ui/about_dlg.h"
#include "ui/messages.h"
#include "ui/resource.h"
#include "vocab/vocabulary.h"
#include "win32/cp932.h"

namespace {

const char kCompactButtonText[] = "拡張";
const char kExpandedButtonText[] = "基本";
const char kUndoItem[] = "元に戻す\tCtrl+Z";
// The English name, which every Windows knows; where the face is missing,
// the character set takes another with Japanese glyphs.
const char kControlFontFace[] = "MS Gothic";
constexpr BYTE kControlFontCharSet = SHIFTJIS_CHARSET;
constexpr int kControlFontSize = 110;  // tenths of a point

// Posted when a list's selection has changed to a row: the row is read once
// the list has finished with the input that chose it.
constexpr UINT kRowChosenMessage = WM_APP + 1;
// Posted by the start: the member panel, out of sight until the toggle, is
// filled once the window is on screen. A posted message comes before any
// input, so no player meets an empty combo.
constexpr UINT kFillPanelMessage = WM_APP + 2;

// The list view's own window procedure, the same for both lists.
WNDPROC listViewProc = nullptr;

const int kSkillComboIds[kSkillCount] = {IDC_COMBO_SKILL1, IDC_COMBO_SKILL2, IDC_COMBO_SKILL3,
                                         IDC_COMBO_SKILL4, IDC_COMBO_SKILL5, IDC_COMBO_SKILL6,
                                         IDC_COMBO_SKILL7, IDC_COMBO_SKILL8};

constexpr ValueRange kSpinRanges[kNumberFieldCount] = {kSearchRange, kMoneyRange,    kLevelRange,
                                                       kLevelRange,  kMovementRange, kJumpRange};

// The newly selected row of a list's change, or -1 for any other change.
int SelectedByChange(const NMHDR* header) {
  const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if ((change->uChanged & LVIF_STATE) == 0) return -1;
  const bool now = (change->uNewState & LVIS_SELECTED) != 0;
  const bool before = (change->uOldState & LVIS_SELECTED) != 0;
  return now && !before ? change->iItem : -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSaveEditorDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_NOTIFY(NM_CLICK, IDC_LIST_SAVE, &CSaveEditorDlg::OnNMClickListSave)
ON_NOTIFY(NM_RCLICK, IDC_LIST_SAVE, &CSaveEditorDlg::OnNMClickListSave)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_SAVE, &CSaveEditorDlg::OnLvnItemchangedListSave)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_LIST_SAVE, &CSaveEditorDlg::OnNMCustomdrawList)
ON_BN_CLICKED(IDC_BUTTON_WRITE_BASIC, &CSaveEditorDlg::OnBnClickedWriteBasic)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_SEARCH, &CSaveEditorDlg::OnDeltaposSpin<NumberField::kSearch>)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_MONEY, &CSaveEditorDlg::OnDeltaposSpin<NumberField::kMoney>)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_LEVEL, &CSaveEditorDlg::OnDeltaposSpin<NumberField::kLevel>)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_MEMBER_LEVEL,
          &CSaveEditorDlg::OnDeltaposSpin<NumberField::kMemberLevel>)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_MOVE, &CSaveEditorDlg::OnDeltaposSpin<NumberField::kMovement>)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN_JUMP, &CSaveEditorDlg::OnDeltaposSpin<NumberField::kJump>)
ON_EN_CHANGE(IDC_EDIT_SEARCH, &CSaveEditorDlg::OnEnChangeNumber<NumberField::kSearch>)
ON_EN_CHANGE(IDC_EDIT_MONEY, &CSaveEditorDlg::OnEnChangeNumber<NumberField::kMoney>)
ON_EN_CHANGE(IDC_EDIT_LEVEL, &CSaveEditorDlg::OnEnChangeNumber<NumberField::kLevel>)
ON_EN_CHANGE(IDC_EDIT_MEMBER_LEVEL, &CSaveEditorDlg::OnEnChangeNumber<NumberField::kMemberLevel>)
ON_EN_CHANGE(IDC_EDIT_MOVE, &CSaveEditorDlg::OnEnChangeNumber<NumberField::kMovement>)
ON_EN_CHANGE(IDC_EDIT_JUMP, &CSaveEditorDlg::OnEnChangeNumber<NumberField::kJump>)
ON_CBN_SELCHANGE(IDC_COMBO_CHARACTER, &CSaveEditorDlg::OnCbnSelchangePick<PickField::kCharacter>)
ON_CBN_SELCHANGE(IDC_COMBO_CLASS, &CSaveEditorDlg::OnCbnSelchangePick<PickField::kClass>)
ON_CBN_SELCHANGE(IDC_COMBO_ATTRIBUTE, &CSaveEditorDlg::OnCbnSelchangePick<PickField::kAttribute>)
ON_CBN_SELCHANGE(IDC_COMBO_SKILL1, &CSaveEditorDlg::OnCbnSelchangePick<SkillPick(0)>)
ON_CBN_SELCHANGE(IDC_COMBO_SKILL2, &CSaveEditorDlg::OnCbnSelchangePick<SkillPick(1)>)
ON_CBN_SELCHANGE(IDC_COMBO_SKILL3, &CSaveEditorDlg::OnCbnSelchangePick<SkillPick(2)>)
ON_CBN_SELCHANGE(IDC_COMBO_SKILL4, &CSaveEditorDlg::OnCbnSelchangePick<SkillPick(3)>)
ON_CBN_SELCHANGE(IDC_COMBO_SKILL5, &CSaveEditorDlg::OnCbnSelchangePick<SkillPick(4)>)
ON_CBN_SELCHANGE(IDC_COMBO_SKILL6, &CSaveEditorDlg::OnCbnSelchangePick<SkillPick(5)>)
ON_CBN_SELCHANGE(IDC_COMBO_SKILL7, &CSaveEditorDlg::OnCbnSelchangePick<SkillPick(6)>)
ON_CBN_SELCHANGE(IDC_COMBO_SKILL8, &CSaveEditorDlg::OnCbnSelchangePick<SkillPick(7)>)
ON_CBN_SELCHANGE(IDC_COMBO_STAGE, &CSaveEditorDlg::OnCbnSelchangePick<PickField::kStage>)
ON_BN_CLICKED(IDC_BUTTON_EXTEND, &CSaveEditorDlg::OnBnClickedExtend)
ON_NOTIFY(NM_CLICK, IDC_LIST_MEMBER, &CSaveEditorDlg::OnNMClickListMember)
ON_NOTIFY(NM_RCLICK, IDC_LIST_MEMBER, &CSaveEditorDlg::OnNMClickListMember)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_MEMBER, &CSaveEditorDlg::OnLvnItemchangedListMember)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_LIST_MEMBER, &CSaveEditorDlg::OnNMCustomdrawList)
ON_BN_CLICKED(IDC_BUTTON_WRITE_EXTENDED, &CSaveEditorDlg::OnBnClickedWriteExtended)
ON_MESSAGE(kRowChosenMessage, &CSaveEditorDlg::OnRowChosen)
ON_MESSAGE(kFillPanelMessage, &CSaveEditorDlg::OnFillPanel)
ON_MESSAGE(kFolderChangedMessage, &CSaveEditorDlg::OnFolderChanged)
ON_MESSAGE(WM_TIMER, &CSaveEditorDlg::OnTimer)
ON_MESSAGE(WM_DESTROY, &CSaveEditorDlg::OnDestroyWindow)
END_MESSAGE_MAP()

CSaveEditorDlg::CSaveEditorDlg(CWnd* pParent, StartupPlatform* startup, DirectoryLister* directory,
                               FileAccess* file)
    : CDialog(IDD_YRRN_DIALOG, pParent),
      m_startup(startup != nullptr ? startup : &m_startupPlatform),
      m_session(file != nullptr ? *file : m_file,
                directory != nullptr ? *directory : m_directoryLister, *this) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
  DiscoverGameFolder(*m_startup);
  m_session.Start();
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
  DDX_Control(pDX, IDC_BUTTON_WRITE_EXTENDED, m_btnWriteExtended);
}

BOOL CSaveEditorDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The template has no minimise box and keeps its bytes; the window gets it.
  ModifyStyle(0, WS_MINIMIZEBOX);
  AddAboutItem();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  InitListColumns(false);
  CListCtrl* const lists[] = {&m_listSave, &m_listMember};
  for (CListCtrl* list : lists) {
    // The current rows stay highlighted while the player types into an edit.
    list->ModifyStyle(0, LVS_SHOWSELALWAYS);
    ::SetWindowLongPtrW(list->m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    listViewProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        list->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSaveEditorDlg::ListProc)));
  }
  InitSpinRanges();
  InitControlFont(false);
  SetWindowText(kWindowTitle);
  ShowSession();
  ::PostMessageA(m_hWnd, kFillPanelMessage, 0, 0);
  return TRUE;
}

LRESULT CSaveEditorDlg::OnFillPanel(WPARAM, LPARAM) {
  // The window on screen is drawn before the hidden panel is filled: its
  // paint would otherwise wait behind this message, and the player would see
  // an empty frame while the combos fill.
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  InitListColumns(true);
  InitControlFont(true);
  FillCombos();
  m_bPanelFilled = true;
  ShowSession();
  // Once the window is on screen: the start does not wait for it.
  StartFolderWatch();
  return 0;
}

// --- The save folder changing under the window ------------------------------

CSaveEditorDlg::EventScope::EventScope(CSaveEditorDlg& dlg) : m_dlg(dlg) { ++m_dlg.m_nEventDepth; }

CSaveEditorDlg::EventScope::~EventScope() {
  if (--m_dlg.m_nEventDepth > 0 || !m_dlg.m_bReloadPending) return;
  m_dlg.m_bReloadPending = false;
  m_dlg.ScheduleReload(m_dlg.m_nQuietMs);
}

// The save folder is the current directory once the start has run. Where it
// cannot be watched the window reads it only when the player acts, as ever.
void CSaveEditorDlg::StartFolderWatch() {
  if (!m_bWatchFolder) return;
  // A current directory is never longer: SetCurrentDirectory refuses it.
  // (No std::wstring: it would bring the C++ library's string code, and
  // imports with it, into the released program.)
  wchar_t folder[MAX_PATH];
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return;
  m_watch.Start(folder, m_hWnd, kFolderChangedMessage);
}

void CSaveEditorDlg::ScheduleReload(UINT delay) {
  if (m_hWnd != nullptr) ::SetTimer(m_hWnd, kReloadTimer, delay, nullptr);
}

LRESULT CSaveEditorDlg::OnFolderChanged(WPARAM, LPARAM) {
  if (m_nEventDepth > 0) {
    m_bReloadPending = true;
  } else {
    ScheduleReload(m_nQuietMs);  // each change starts the quiet period again
  }
  return 0;
}

LRESULT CSaveEditorDlg::OnTimer(WPARAM id, LPARAM) {
  if (id != kReloadTimer) return 0;
  ::KillTimer(m_hWnd, kReloadTimer);
  if (m_nEventDepth > 0) {
    m_bReloadPending = true;
  } else if (PlayerIsBusy()) {
    ScheduleReload(m_nQuietMs);
  } else {
    ReloadFolder();
  }
  return 0;
}

void CSaveEditorDlg::ReloadFolder() {
  EventScope event(*this);
  const bool held = m_session.FolderChanged();
  ShowSession();
  // A file the game still holds is read again shortly; a quiet folder never.
  if (held) ScheduleReload(m_nRetryMs);
}

bool CSaveEditorDlg::PlayerIsBusy() {
  for (int f = 0; f < kPickFieldCount; ++f) {
    if (PickCombo(static_cast<PickField>(f)).GetDroppedState()) return true;
  }
  const HWND focus = ::GetFocus();
  if (focus == nullptr || !::IsChild(m_hWnd, focus)) return false;
  const HIMC context = ::ImmGetContext(focus);
  if (context == nullptr) return false;
  const LONG composing = ::ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
  ::ImmReleaseContext(focus, context);
  return composing > 0;
}

LRESULT CSaveEditorDlg::OnDestroyWindow(WPARAM, LPARAM) {
  m_watch.Stop();
  ::KillTimer(m_hWnd, kReloadTimer);
  return Default();
}

// Esc, the close box and the system menu's Close: with typed values not
// written the session asks first. Closing never writes.
void CSaveEditorDlg::OnCancel() {
  EventScope event(*this);
  if (!m_session.Close()) {
    ShowSession();
    return;
  }
  EndDialog(IDCANCEL);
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
  // The menu was made for the template's style, without the minimise box.
  menu->EnableMenuItem(SC_MINIMIZE, MF_BYCOMMAND | MF_ENABLED);
}

// The save list before the window shows; the member list, out of sight,
// when the member panel is filled.
void CSaveEditorDlg::InitListColumns(bool memberPanel) {
  constexpr DWORD kListStyles = LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT;
  CListCtrl& list = memberPanel ? m_listMember : m_listSave;
  list.SetExtendedStyle(list.GetExtendedStyle() | kListStyles);
  RECT rect;
  list.GetClientRect(&rect);
  const int width = rect.right - rect.left;
  if (memberPanel) {
    list.InsertColumn(0, "メンバー名", LVCFMT_LEFT, width);
    return;
  }
  list.InsertColumn(0, "データ名", LVCFMT_CENTER, width / 2 - 8);
  list.InsertColumn(1, "ステージ", LVCFMT_LEFT, width / 2 - 7);
}

// The ranges bound the spins' own positions; the steps themselves are the
// session's (OnDeltaposSpin).
void CSaveEditorDlg::InitSpinRanges() {
  CSpinButtonCtrl* const spins[kNumberFieldCount] = {&m_spinSearch,      &m_spinMoney, &m_spinLevel,
                                                     &m_spinMemberLevel, &m_spinMove,  &m_spinJump};
  for (int f = 0; f < kNumberFieldCount; ++f) {
    spins[f]->SetRange(static_cast<short>(kSpinRanges[f].low),
                       static_cast<short>(kSpinRanges[f].high));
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

// The basic panel's controls get the font before the window shows; the
// member panel's, out of sight, when it is filled.
void CSaveEditorDlg::InitControlFont(bool memberPanel) {
  if (!memberPanel) {
    m_font.CreatePointFont(kControlFontSize, kControlFontFace, nullptr, kControlFontCharSet);
    CWnd* const basic[] = {&m_listSave, &m_editSearch, &m_editMoney, &m_editLevel};
    for (CWnd* control : basic) control->SetFont(&m_font, TRUE);
    return;
  }
  CWnd* const member[] = {
      &m_listMember,      &m_comboCharacter, &m_comboClass,    &m_comboAttribute,
      &m_editMemberLevel, &m_editMove,       &m_editJump,      &m_comboSkill[0],
      &m_comboSkill[1],   &m_comboSkill[2],  &m_comboSkill[3], &m_comboSkill[4],
      &m_comboSkill[5],   &m_comboSkill[6],  &m_comboSkill[7], &m_comboStage};
  for (CWnd* control : member) control->SetFont(&m_font, TRUE);
}

// --- Handlers: each forwards, then shows -------------------------------------

void CSaveEditorDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  EventScope event(*this);  // the about box, and moving the window, loop on their own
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

// A row is chosen however the player chose it: a click, the keys, a right
// click. A selection change by the keys is read at once. One by the mouse is
// read once the list has finished with the button, by the click's own
// notification or, should none come, by the message posted for it. A click
// on a row already selected makes no change and is read itself; a click on
// no row chooses nothing.
void CSaveEditorDlg::OnNMClickListSave(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListClick(IDC_LIST_SAVE, pNMHDR);
  *pResult = 0;
}

void CSaveEditorDlg::OnNMClickListMember(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListClick(IDC_LIST_MEMBER, pNMHDR);
  *pResult = 0;
}

void CSaveEditorDlg::OnLvnItemchangedListSave(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListChange(IDC_LIST_SAVE, pNMHDR);
  *pResult = 0;
}

void CSaveEditorDlg::OnLvnItemchangedListMember(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListChange(IDC_LIST_MEMBER, pNMHDR);
  *pResult = 0;
}

// The current row in the highlight colours, with the focus or without it:
// without it the list would draw it in a grey that can hardly be told from
// the other rows. The list draws a row it takes for selected in its own
// colours, so the row is handed to it as unselected.
void CSaveEditorDlg::OnNMCustomdrawList(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVCUSTOMDRAW* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
  // The selection as the list holds it, not as the drawing reports it.
  const int row = static_cast<int>(draw->nmcd.dwItemSpec);
  const UINT state = static_cast<UINT>(
      ::SendMessageW(pNMHDR->hwndFrom, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED));
  if ((state & LVIS_SELECTED) == 0) return;
  draw->nmcd.uItemState &= ~CDIS_SELECTED;
  draw->clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
  draw->clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
}

LRESULT CALLBACK CSaveEditorDlg::ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    auto* dlg = reinterpret_cast<CSaveEditorDlg*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (dlg != nullptr) {
      (hwnd == dlg->m_listSave.m_hWnd ? dlg->m_saveChoice : dlg->m_memberChoice) = RowChoice();
      // The list follows the mouse in a loop of its own, which chooses the row.
      EventScope event(*dlg);
      return ::CallWindowProcW(listViewProc, hwnd, message, wParam, lParam);
    }
  }
  return ::CallWindowProcW(listViewProc, hwnd, message, wParam, lParam);
}

void CSaveEditorDlg::OnListClick(int listId, NMHDR* pNMHDR) {
  const int row = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR)->iItem;
  RowChoice& choice = listId == IDC_LIST_SAVE ? m_saveChoice : m_memberChoice;
  const bool alreadyRead = row >= 0 && row == choice.read;
  choice = RowChoice();
  if (!alreadyRead) Choose(listId, row);
}

void CSaveEditorDlg::OnListChange(int listId, NMHDR* pNMHDR) {
  const int row = SelectedByChange(pNMHDR);
  if (m_bShowing || row < 0) return;
  RowChoice& choice = listId == IDC_LIST_SAVE ? m_saveChoice : m_memberChoice;
  const bool mouse =
      (::GetKeyState(VK_LBUTTON) & 0x8000) != 0 || (::GetKeyState(VK_RBUTTON) & 0x8000) != 0;
  if (mouse) {
    choice.read = -1;
    choice.pending = row;
    ::PostMessageA(m_hWnd, kRowChosenMessage, static_cast<WPARAM>(listId), row);
    return;
  }
  choice.read = row;
  Choose(listId, row);
}

LRESULT CSaveEditorDlg::OnRowChosen(WPARAM listId, LPARAM row) {
  RowChoice& choice = listId == IDC_LIST_SAVE ? m_saveChoice : m_memberChoice;
  // Read already by its click, or chosen again since.
  if (choice.pending != static_cast<int>(row)) return 0;
  choice.pending = -1;
  choice.read = static_cast<int>(row);
  Choose(static_cast<int>(listId), static_cast<int>(row));
  return 0;
}

void CSaveEditorDlg::Choose(int listId, int row) {
  EventScope event(*this);
  if (listId == IDC_LIST_SAVE) {
    m_session.ChooseSave(row);
  } else {
    m_session.ChooseMember(row);
  }
  ShowSession();
}

void CSaveEditorDlg::OnBnClickedWriteBasic() {
  EventScope event(*this);
  m_session.WriteBasic();
  ShowSession();
  m_listSave.SetFocus();
}

template <NumberField F>
void CSaveEditorDlg::OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult) {
  EventScope event(*this);
  m_session.Step(F, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta > 0 ? 1 : -1);
  ShowSession();
  *pResult = 1;  // the step is made: the spin leaves its edit alone
}

template <NumberField F>
void CSaveEditorDlg::OnEnChangeNumber() {
  if (m_bShowing) return;
  EventScope event(*this);
  wchar_t wide[kNumberTextSize] = {};
  const int length = ::GetWindowTextW(NumberEdit(F).m_hWnd, wide, kNumberTextSize);
  // A yen sign pasted as U+00A5 has no place in code page 932 and would
  // become '?': the full-width one stands in for it, which a sum may begin with.
  for (int i = 0; i < length; ++i) {
    if (wide[i] == L'\u00A5') wide[i] = L'\uFFE5';
  }
  char text[kNumberTextSize] = {};
  ToSjis(wide, length > 0 ? length : 0, text, sizeof text);
  m_session.SetText(F, text);
}

template <PickField F>
void CSaveEditorDlg::OnCbnSelchangePick() {
  EventScope event(*this);
  m_session.Pick(F, PickCombo(F).GetCurSel());
}

void CSaveEditorDlg::OnBnClickedExtend() {
  EventScope event(*this);
  m_session.Toggle();
  ShowSession();
}

void CSaveEditorDlg::OnBnClickedWriteExtended() {
  EventScope event(*this);
  m_session.WriteExtended();
  ShowSession();
}

void CSaveEditorDlg::OnUndo() {
  EventScope event(*this);
  m_session.Undo();
  ShowSession();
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

void CSaveEditorDlg::Tell(const Message& message) {
  ShowSession();
  char text[kMessageTextSize];
  MessageText(message, text, sizeof text);
  AfxMessageBox(text, MB_OK);
}

bool CSaveEditorDlg::Ask(const Message& message) {
  ShowSession();  // the numbers as they will be written, limits applied
  char text[kMessageTextSize];
  MessageText(message, text, sizeof text);
  // Closing without writing loses the typing: Enter keeps it.
  const UINT keep = message.id == MessageId::kCloseQuestion ? MB_DEFBUTTON2 : 0;
  return AfxMessageBox(text, MB_YESNO | keep) == IDYES;
}

// --- Showing the session -------------------------------------------------------

void CSaveEditorDlg::ShowSession() {
  if (m_hWnd == nullptr) return;
  m_bShowing = true;
  ShowView();
  ShowSaveList();
  ShowNumbers(NumberField::kSearch, NumberField::kLevel);
  // The rows highlighted are the rows current.
  ShowRow(m_listSave, m_session.currentSave());
  // Before the fill the panel is out of sight, and the fill comes before any
  // input; so the window shows sooner.
  if (m_bPanelFilled) ShowMemberPanel();
  UpdateUndoItem();
  m_bShowing = false;
}

void CSaveEditorDlg::ShowMemberPanel() {
  ShowMemberList();
  ShowNumbers(NumberField::kMemberLevel, NumberField::kJump);
  for (int f = 0; f < kPickFieldCount; ++f) {
    const PickField field = static_cast<PickField>(f);
    CComboBox& combo = PickCombo(field);
    if (combo.GetCurSel() != m_session.Picked(field)) combo.SetCurSel(m_session.Picked(field));
  }
  m_comboCharacter.EnableWindow(m_session.characterEnabled());
  ShowRow(m_listMember, m_session.currentMember());
}

void CSaveEditorDlg::ShowNumbers(NumberField first, NumberField last) {
  char text[kNumberTextSize];
  for (int f = static_cast<int>(first); f <= static_cast<int>(last); ++f) {
    const NumberField field = static_cast<NumberField>(f);
    CEdit& edit = NumberEdit(field);
    text[0] = '\0';
    edit.GetWindowText(text, sizeof text);
    // Only a change is set, and the caret or selection stays where it was.
    if (std::strcmp(text, m_session.Text(field)) == 0) continue;
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    edit.SetWindowText(m_session.Text(field));
    const int length = static_cast<int>(edit.SendMessage(WM_GETTEXTLENGTH));
    edit.SetSel(start < length ? start : length, end < length ? end : length);
  }
}

void CSaveEditorDlg::ShowView() {
  const int extended = m_session.extended() ? 1 : 0;
  if (extended == m_bExtended) return;
  m_bExtended = extended;
  const BOOL compact = extended == 0;
  RECT view = {0, 0, compact ? kCompactWidthUnits : kExpandedWidthUnits, 0};
  MapDialogRect(&view);
  RECT window;
  RECT client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // The frame keeps its width; the client area takes the view's.
  const int frame = (window.right - window.left) - (client.right - client.left);
  // Shown before the window widens, hidden once it has narrowed: the panel
  // is never seen appearing or going.
  if (!compact) ShowExtendedPanel(true);
  MoveWindow(window.left, window.top, view.right + frame, window.bottom - window.top, TRUE);
  if (compact) ShowExtendedPanel(false);
  m_editSearch.EnableWindow(compact);
  m_editMoney.EnableWindow(compact);
  m_editLevel.EnableWindow(compact);
  m_btnWriteBasic.EnableWindow(compact);
  m_btnExtend.SetWindowText(compact ? kCompactButtonText : kExpandedButtonText);
  // Enter presses the write button of the panel on screen.
  SendMessage(DM_SETDEFID, compact ? IDC_BUTTON_WRITE_BASIC : IDC_BUTTON_WRITE_EXTENDED, 0);
}

// Out of the compact window the extended panel's controls are hidden: the
// dialog manager gives a hidden control neither Tab nor the arrow keys. Not
// disabled, since the character combo's enabling is the session's.
void CSaveEditorDlg::ShowExtendedPanel(bool show) {
  CWnd* const panel[] = {
      &m_listMember,      &m_comboCharacter,  &m_comboClass,    &m_comboAttribute,
      &m_editMemberLevel, &m_spinMemberLevel, &m_editMove,      &m_spinMove,
      &m_editJump,        &m_spinJump,        &m_comboSkill[0], &m_comboSkill[1],
      &m_comboSkill[2],   &m_comboSkill[3],   &m_comboSkill[4], &m_comboSkill[5],
      &m_comboSkill[6],   &m_comboSkill[7],   &m_comboStage,    &m_btnWriteExtended};
  for (CWnd* control : panel) control->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

// Every catalogue entry gets a row, so row i always names entry i.
void CSaveEditorDlg::ShowSaveList() {
  if (m_nSaveListShown == m_session.saveListVersion()) return;
  m_nSaveListShown = m_session.saveListVersion();
  // A row posted before names, after, whichever file now has its place. The
  // row read stays: a choice by the mouse reads its row in the button's own
  // loop, where the folder is never read, and a load of that row comes here.
  m_saveChoice.pending = -1;
  const SaveCatalogue& catalogue = m_session.catalogue();
  // Drawn once, when all rows are in.
  m_listSave.SetRedraw(FALSE);
  const bool inserted = m_listSave.GetItemCount() != catalogue.count;
  const int top = m_listSave.GetTopIndex();
  if (inserted) {
    m_listSave.DeleteAllItems();
    for (int i = 0; i < catalogue.count; ++i) m_listSave.InsertItem(i, catalogue.fileNames[i]);
  }
  for (int i = 0; i < catalogue.count; ++i) {
    // A row just inserted has its name already.
    if (!inserted) m_listSave.SetItemText(i, 0, catalogue.fileNames[i]);
    m_listSave.SetItemText(i, 1, catalogue.stageNames[i]);
  }
  m_listSave.SetRedraw(TRUE);
  if (inserted && catalogue.count > 0) {
    // The player's place in the list stays, and the current row in view:
    // the row that was at the bottom goes back there, then the current one
    // is brought in if it is out.
    const int perPage = m_listSave.GetCountPerPage();
    const int bottom = top + (perPage > 0 ? perPage : 1) - 1;
    m_listSave.EnsureVisible(bottom < catalogue.count ? bottom : catalogue.count - 1, FALSE);
    if (m_session.currentSave() >= 0) m_listSave.EnsureVisible(m_session.currentSave(), FALSE);
  }
  m_listSave.Invalidate();
}

void CSaveEditorDlg::ShowMemberList() {
  if (m_nMemberListShown == m_session.memberListVersion()) return;
  m_nMemberListShown = m_session.memberListVersion();
  m_memberChoice.pending = -1;
  const Roster& roster = m_session.roster();
  m_listMember.DeleteAllItems();
  for (int i = 0; i < m_session.rosterRows(); ++i) {
    m_listMember.InsertItem(i, roster.members[i].name);
  }
}

void CSaveEditorDlg::ShowRow(CListCtrl& list, int row) {
  const int selected = list.GetNextItem(-1, LVNI_SELECTED);
  if (selected != row) {
    if (selected >= 0) list.SetItemState(selected, 0, LVIS_SELECTED);
    if (row >= 0)
      list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  list.SetHotItem(row);
}

void CSaveEditorDlg::UpdateUndoItem() {
  CMenu* menu = GetSystemMenu(FALSE);
  if (menu == nullptr) return;
  menu->EnableMenuItem(IDM_UNDO, MF_BYCOMMAND | (m_session.canUndo() ? MF_ENABLED : MF_GRAYED));
}

CEdit& CSaveEditorDlg::NumberEdit(NumberField field) {
  CEdit* const edits[kNumberFieldCount] = {&m_editSearch,      &m_editMoney, &m_editLevel,
                                           &m_editMemberLevel, &m_editMove,  &m_editJump};
  return *edits[static_cast<int>(field)];
}

CComboBox& CSaveEditorDlg::PickCombo(PickField field) {
  if (field == PickField::kCharacter) return m_comboCharacter;
  if (field == PickField::kClass) return m_comboClass;
  if (field == PickField::kAttribute) return m_comboAttribute;
  if (field == PickField::kStage) return m_comboStage;
  return m_comboSkill[static_cast<int>(field) - static_cast<int>(PickField::kFirstSkill)];
}
