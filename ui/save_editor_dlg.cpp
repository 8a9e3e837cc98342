#include "ui/save_editor_dlg.h"

#include <imm.h>

#include <cstdio>
#include <cstring>

#include "ui/about_dlg.h"
#include "ui/messages.h"
#include "ui/resource.h"
#include "ui/shutdown_reason.h"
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

// Posted by the start: the member panel, out of sight until the toggle, is
// filled once the window is on screen. A posted message comes before any
// input, so no player meets an empty combo.
constexpr UINT kFillPanelMessage = WM_APP + 2;

const int kSkillComboIds[kSkillCount] = {IDC_COMBO_SKILL1, IDC_COMBO_SKILL2, IDC_COMBO_SKILL3,
                                         IDC_COMBO_SKILL4, IDC_COMBO_SKILL5, IDC_COMBO_SKILL6,
                                         IDC_COMBO_SKILL7, IDC_COMBO_SKILL8};

constexpr ValueRange kSpinRanges[kNumberFieldCount] = {kSearchRange, kMoneyRange,    kLevelRange,
                                                       kLevelRange,  kMovementRange, kJumpRange};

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
ON_MESSAGE(WM_ENTERMENULOOP, &CSaveEditorDlg::OnEnterMenuLoop)
ON_MESSAGE(WM_EXITMENULOOP, &CSaveEditorDlg::OnExitMenuLoop)
ON_MESSAGE(WM_QUERYENDSESSION, &CSaveEditorDlg::OnQueryEndSession)
ON_MESSAGE(WM_ENDSESSION, &CSaveEditorDlg::OnEndSession)
ON_MESSAGE(WM_DESTROY, &CSaveEditorDlg::OnDestroyWindow)
END_MESSAGE_MAP()

CSaveEditorDlg::CSaveEditorDlg(CWnd* pParent, StartupPlatform* startup, DirectoryLister* directory,
                               FileAccess* file)
    : CDialog(IDD_YRRN_DIALOG, pParent),
      m_startup(startup != nullptr ? startup : &m_startupPlatform),
      m_session(file != nullptr ? *file : m_file,
                directory != nullptr ? *directory : m_directoryLister, *this),
      m_follow(m_session, *this) {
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
  HookLists();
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

// The save folder is the current directory once the start has run. Where it
// cannot be watched the window reads it only when the player acts, as ever.
void CSaveEditorDlg::StartFolderWatch() {
  // Without the watch the follow still has the window: its timer, the
  // messages a test posts as the watch would, the reads the session wants.
  m_follow.Start(m_hWnd, m_bWatchFolder);
}

LRESULT CSaveEditorDlg::OnFolderChanged(WPARAM wParam, LPARAM) {
  m_follow.OnFolderMessage(wParam);
  return 0;
}

LRESULT CSaveEditorDlg::OnTimer(WPARAM id, LPARAM) {
  if (id == kFollowTimer) m_follow.OnTimer();
  return 0;
}

LRESULT CSaveEditorDlg::OnEnterMenuLoop(WPARAM, LPARAM) {
  m_follow.OnMenuLoop(true);
  return 0;
}

LRESULT CSaveEditorDlg::OnExitMenuLoop(WPARAM, LPARAM) {
  m_follow.OnMenuLoop(false);
  return 0;
}

LRESULT CSaveEditorDlg::OnDestroyWindow(WPARAM, LPARAM) {
  m_follow.Stop();
  return Default();
}

// A logoff or shutdown: with typing not written the player is asked, as on
// closing; never over a box already up, never when the end is forced.
LRESULT CSaveEditorDlg::OnQueryEndSession(WPARAM, LPARAM flags) {
  if ((flags & ENDSESSION_CRITICAL) != 0) return TRUE;
  if (!::IsWindowEnabled(m_hWnd) || m_session.busy()) return FALSE;
  if (!m_session.HasUnwrittenChanges()) return TRUE;
  Message question;
  question.id = MessageId::kCloseQuestion;
  char text[kMessageTextSize];
  MessageText(question, text, sizeof text);
  const ShutdownReason reason(m_hWnd, text);
  const bool end = m_session.QueryEnd(false);
  ShowSession();
  return end ? TRUE : FALSE;
}

// Nothing is written on the way out.
LRESULT CSaveEditorDlg::OnEndSession(WPARAM ending, LPARAM) {
  if (ending == 0) return 0;
  m_follow.Stop();
  EndDialog(IDCANCEL);
  return 0;
}

// Esc, the close box and the system menu's Close: with typed values not
// written the session asks first. Closing never writes.
void CSaveEditorDlg::OnCancel() {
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

void CSaveEditorDlg::OnBnClickedWriteBasic() {
  m_session.WriteBasic();
  ShowSession();
  m_listSave.SetFocus();
}

template <NumberField F>
void CSaveEditorDlg::OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult) {
  m_session.Step(F, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta > 0 ? 1 : -1);
  ShowSession();
  *pResult = 1;  // the step is made: the spin leaves its edit alone
}

template <NumberField F>
void CSaveEditorDlg::OnEnChangeNumber() {
  if (m_bShowing) return;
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
  m_follow.AfterEvent();
}

template <PickField F>
void CSaveEditorDlg::OnCbnSelchangePick() {
  m_session.Pick(F, PickCombo(F).GetCurSel());
  m_follow.AfterEvent();
}

void CSaveEditorDlg::OnBnClickedExtend() {
  m_session.Toggle();
  ShowSession();
}

void CSaveEditorDlg::OnBnClickedWriteExtended() {
  m_session.WriteExtended();
  ShowSession();
}

void CSaveEditorDlg::OnUndo() {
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
  m_follow.AfterEvent();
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
    // Only a change is set. The player's next keys never merge with the new
    // text: a whole selection selects the whole new one, any other caret
    // goes to its end.
    if (std::strcmp(text, m_session.Text(field)) == 0) continue;
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    const int before = static_cast<int>(edit.SendMessage(WM_GETTEXTLENGTH));
    const bool whole = start == 0 && end >= before && end > start;
    edit.SetWindowText(m_session.Text(field));
    const int length = static_cast<int>(edit.SendMessage(WM_GETTEXTLENGTH));
    edit.SetSel(whole ? 0 : length, length);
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
