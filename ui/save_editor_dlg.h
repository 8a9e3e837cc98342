// The editor window: a view of the editor session it owns by value. Each
// handler forwards what the player did and then shows what the session holds.
#pragma once

#include "app/discovery.h"
#include "editor/session.h"
#include "framework/framework.h"
#include "save/catalogue.h"
#include "save/file.h"
#include "ui/folder_follow.h"
#include "ui/startup_win32.h"
#include "ui/window_title.h"

// The views' client widths in the template's own dialog units, so that they
// grow with its font and the display's scale: the compact view ends at the
// left edge of the extended group box, the expanded one is the template's
// whole width. At 96 DPI under the tests' fonts the windows are 295 and 680
// pixels wide.
inline constexpr int kCompactWidthUnits = 165;
inline constexpr int kExpandedWidthUnits = 385;

class CSaveEditorDlg : public CDialog, private Prompter, private FolderFollow::View {
 public:
  // Posted when a list's selection has changed to a row: the row is read
  // once the list has finished with the input that chose it.
  static constexpr UINT kRowChosenMessage = WM_APP + 1;

  // The platform services of start-up; the real ones unless a test passes its own.
  explicit CSaveEditorDlg(CWnd* pParent = nullptr, StartupPlatform* startup = nullptr,
                          DirectoryLister* directory = nullptr, FileAccess* file = nullptr);
  ~CSaveEditorDlg() override;

  // What tests look at.
  const EditorSession& session() const { return m_session; }
  const SaveCatalogue& catalogue() const { return m_session.catalogue(); }
  const BasicData& basicData() const { return m_session.basicData(); }
  const Roster& roster() const { return m_session.roster(); }
  int currentSaveRow() const { return m_session.currentSave(); }
  int currentMemberRow() const { return m_session.currentMember(); }
  bool extended() const { return m_session.extended(); }
  // Off before DoModal: the window then watches nothing, for tests that
  // bring the folder's changes themselves; it still reads the folder when
  // the session wants its panels read, or a change is posted to it.
  void SetFolderWatch(bool watch) { m_bWatchFolder = watch; }
  // Shorter periods, for tests that bring the folder's changes themselves
  // many times over.
  void SetReloadPeriods(UINT quietMs, UINT retryMs) {
    FollowSchedule::Periods periods;
    periods.quietMs = quietMs;
    periods.retryMs = retryMs;
    m_follow.SetPeriods(periods);
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnNMClickListSave(NMHDR* pNMHDR, LRESULT* pResult);
  void OnLvnItemchangedListSave(NMHDR* pNMHDR, LRESULT* pResult);
  void OnNMCustomdrawList(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBnClickedWriteBasic();
  template <NumberField F>
  void OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult);
  template <NumberField F>
  void OnEnChangeNumber();
  template <PickField F>
  void OnCbnSelchangePick();
  void OnBnClickedExtend();
  void OnNMClickListMember(NMHDR* pNMHDR, LRESULT* pResult);
  void OnLvnItemchangedListMember(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBnClickedWriteExtended();
  LRESULT OnRowChosen(WPARAM listId, LPARAM row);
  LRESULT OnFillPanel(WPARAM, LPARAM);
  LRESULT OnFolderChanged(WPARAM, LPARAM);
  LRESULT OnTimer(WPARAM id, LPARAM);
  LRESULT OnEnterMenuLoop(WPARAM, LPARAM);
  LRESULT OnExitMenuLoop(WPARAM, LPARAM);
  LRESULT OnQueryEndSession(WPARAM, LPARAM flags);
  LRESULT OnEndSession(WPARAM ending, LPARAM);
  LRESULT OnDestroyWindow(WPARAM, LPARAM);
  void OnUndo();
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  DECLARE_MESSAGE_MAP()

 private:
  // Prompter: the boxes, over the window as the session now holds it.
  void Tell(const Message& message) override;
  bool Ask(const Message& message) override;

  void StartFolderWatch();
  // FolderFollow::View: the folder was read.
  void ShowFollowed() override { ShowSession(); }

  void AddAboutItem();
  void InitListColumns(bool memberPanel);
  void InitSpinRanges();
  void FillCombos();
  void InitControlFont(bool memberPanel);
  void HookLists();
  // A mouse button going down on a list starts a new choice there.
  static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnListClick(int listId, NMHDR* pNMHDR);
  void OnListChange(int listId, NMHDR* pNMHDR);
  void Choose(int listId, int row);

  // Brings every control to what the session holds, touching only those
  // that differ.
  void ShowSession();
  void ShowSaveList();
  void ShowMemberPanel();
  void ShowMemberList();
  void ShowNumbers(NumberField first, NumberField last);
  void ShowView();
  void ShowExtendedPanel(bool show);
  void ShowRow(CListCtrl& list, int row);
  void UpdateUndoItem();
  CEdit& NumberEdit(NumberField field);
  CComboBox& PickCombo(PickField field);

  HICON m_hIcon;

  CListCtrl m_listSave;
  CEdit m_editSearch;
  CSpinButtonCtrl m_spinSearch;
  CEdit m_editMoney;
  CSpinButtonCtrl m_spinMoney;
  CEdit m_editLevel;
  CSpinButtonCtrl m_spinLevel;
  CListCtrl m_listMember;
  CComboBox m_comboCharacter;
  CComboBox m_comboClass;
  CComboBox m_comboAttribute;
  CComboBox m_comboSkill[kSkillCount];
  CComboBox m_comboStage;
  CEdit m_editMemberLevel;
  CSpinButtonCtrl m_spinMemberLevel;
  CEdit m_editMove;
  CSpinButtonCtrl m_spinMove;
  CEdit m_editJump;
  CSpinButtonCtrl m_spinJump;
  CButton m_btnWriteBasic;
  CButton m_btnExtend;
  CButton m_btnWriteExtended;
  CFont m_font;

  CFile m_file;

  // Seams for tests; they point at the real services otherwise.
  Win32StartupPlatform m_startupPlatform;
  PlatformDirectoryLister m_directoryLister;
  StartupPlatform* m_startup;

  EditorSession m_session;

  // What the controls show of the session, so that only changes are drawn.
  bool m_bShowing = false;      // the controls' own notifications are not the player's
  bool m_bPanelFilled = false;  // the member panel shows the session once filled
  int m_bExtended = -1;         // the view shown; -1 before the first
  unsigned m_nSaveListShown = ~0u;
  unsigned m_nMemberListShown = ~0u;
  // Per list, the row its last selection change chose: read already, or
  // waiting for the mouse button's click to end.
  struct RowChoice {
    int read = -1;
    int pending = -1;
  };
  RowChoice m_saveChoice;
  RowChoice m_memberChoice;

  // The save folder's changes, read once it has been quiet a while.
  FolderFollow m_follow;
  bool m_bWatchFolder = true;
};
