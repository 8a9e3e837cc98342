// The framework test program's application object and test dialog. A test
// gives the dialog a body that runs inside OnInitDialog, with the window and
// its controls live. Once the messages that the body posted have been handled
// (a timer comes after every posted message), the dialog ends itself with
// kFallbackResult, unless they have ended it some other way.
#pragma once

#include "framework/framework.h"
#include "framework/tests/test_resource.h"

constexpr INT_PTR kFallbackResult = 77;
constexpr UINT kCmdDialog = 40002;  // in TestDialog's map
constexpr UINT kCmdApp = 40003;     // in the application's map only

class TestApp : public CWinApp {
 public:
  int appCommands = 0;

  afx_msg void OnAppCommand() { ++appCommands; }

  DECLARE_MESSAGE_MAP()
};

extern TestApp theTestApp;

class TestDialog : public CDialog {
 public:
  using Body = void (*)(TestDialog& dialog);

  explicit TestDialog(Body body, CWnd* parent = nullptr)
      : CDialog(IDD_TEST, parent), m_body(body) {}

  CListCtrl m_list;
  CEdit m_edit;
  CSpinButtonCtrl m_spin;
  CComboBox m_combo;
  CButton m_button;

  // What the overrides and handlers saw.
  int loads = 0;  // data exchanges with m_bSaveAndValidate FALSE
  int saves = 0;  // and TRUE
  int okCalls = 0;
  int buttonClicks = 0;
  int listClicks = 0;
  int listClickItem = -2;  // NMITEMACTIVATE::iItem of the last click
  int listClickMark = -2;  // the selection mark during the last click
  int deltaCalls = 0;
  int deltaAsked = 0;  // iDelta as the up-down sent it
  int deltaStep = 0;   // when not 0, iDelta becomes +deltaStep or -deltaStep
  LRESULT deltaResult = 0;
  int sysCommands = 0;
  UINT sysCommand = 0;
  LPARAM sysParam = 0;
  int paints = 0;
  bool paintWithDC = false;  // CPaintDC and DrawIcon, else CDialog::OnPaint
  BOOL paintDrewIcon = FALSE;
  int dialogCommands = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnBnClickedButton();
  afx_msg void OnNMClickList(NMHDR* header, LRESULT* result);
  afx_msg void OnDeltaposSpin(NMHDR* header, LRESULT* result);
  afx_msg void OnDialogCommand();

  DECLARE_MESSAGE_MAP()

 private:
  Body m_body;
};

// A cursor that no default processing would return.
HCURSOR TestDragIcon();
