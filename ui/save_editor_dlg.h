// The editor window: owns every piece of editor state by value.
#pragma once

#include "app/discovery.h"
#include "framework/framework.h"
#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/file.h"
#include "save/history.h"
#include "save/roster.h"
#include "ui/startup_win32.h"

inline constexpr int kCompactWidth = 295;
inline constexpr int kExpandedWidth = 680;
inline constexpr int kMoneySpinStep = 100;
// The bytes read from a number edit for a write, its NUL included; typing
// beyond that is cut off.
inline constexpr int kEditBufferSize = 511;

// The message for a file that could not be read or written, each with a %s
// for the file's name: plain, or one that says what to do about a file
// another program holds open, a file marked read-only, or a file that the
// system does not let this program write.
struct FailureTexts {
  const char* plain;
  const char* inUse;
  const char* readOnly;
  const char* accessDenied;
};

class CSaveEditorDlg : public CDialog {
 public:
  // The platform services of start-up; the real ones unless a test passes its own.
  explicit CSaveEditorDlg(CWnd* pParent = nullptr, StartupPlatform* startup = nullptr,
                          DirectoryLister* directory = nullptr, FileAccess* file = nullptr);
  ~CSaveEditorDlg() override;

  // What tests and the handlers look at.
  const SaveCatalogue& catalogue() const { return m_catalogue; }
  const BasicData& basicData() const { return m_basicData; }
  const Roster& roster() const { return m_roster; }
  const char* saveDir() const { return m_szSaveDir; }
  int currentSaveRow() const { return m_nCurrentSaveRow; }
  int currentMemberRow() const { return m_nCurrentMemberRow; }
  bool extended() const { return m_bExtended != 0; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnNMClickListSave(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBnClickedWriteBasic();
  void OnDeltaposSpinMoney(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBnClickedExtend();
  void OnNMClickListMember(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBnClickedWriteExtended();
  void OnUndo();
  BOOL PreTranslateMessage(MSG* msg) override;

  DECLARE_MESSAGE_MAP()

 private:
  class MemberWriteBinding;

  void DiscoverGameFolder();
  void AddAboutItem();
  void InitListColumns();
  void InitSpinRanges();
  void FillCombos();
  void InitControlFont();
  void FillSaveList();
  void FillMemberList();
  void ShowBasicData();
  void ShowMember(int slot);
  void SetCompactView(bool compact);
  void SetCurrentSaveRow(int row);
  void SetCurrentMemberRow(int row);
  void DropTargets();
  void DropMember();
  void Refresh(const char* followed, int pos, bool report);
  void RememberWrite();
  void UpdateUndoItem();

  // The file operations, each on catalogue entry i. A read returns false
  // when the file was not read, and tells the player unless report is false;
  // a write takes what the panel shows and tells nobody: its caller reports.
  int BuildCatalogue();
  bool ReadStage(int i, bool report = true);
  bool ReadBasicData(int i, bool report = true);
  Outcome WriteBasicData(int i);
  Outcome WriteStage(int i);
  bool ReadRoster(int i, bool report = true);
  bool ReadMember(int i, int slot, bool report = true);
  Outcome WriteMember(int i, int slot);

  // The one way the player hears of an outcome: a failure of the file (of
  // entry i, or of this name) gets its message, anything else none. Returns
  // whether a message was shown.
  bool Report(const FailureTexts& texts, int i, Outcome outcome);
  bool Report(const FailureTexts& texts, const char* name, Outcome outcome);
  void GetEditText(CEdit& edit, char (&text)[kEditBufferSize]);
  void SetEditNumber(CEdit& edit, int value);

  HICON m_hIcon;
  char m_szSaveDir[kPathBufferSize] = {};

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
  CFont m_font;

  CFile m_file;
  SaveCatalogue m_catalogue;
  BasicData m_basicData;
  int m_bExtended = 0;
  Roster m_roster;

  // The current rows, set only by the list clicks and dropped by a read that
  // fails; -1 while there is none. The lists' hot items follow them.
  int m_nCurrentSaveRow = -1;
  int m_nCurrentMemberRow = -1;

  // Seams for tests; they point at the real services otherwise.
  Win32StartupPlatform m_startupPlatform;
  PlatformDirectoryLister m_directoryLister;
  StartupPlatform* m_startup;
  DirectoryLister* m_directory;
  FileAccess* m_fileAccess;

  // Every write of this run, so that it can be taken back; writes go
  // through the recorder.
  RecordingFile m_recorder;
  WriteHistory m_history;
};
