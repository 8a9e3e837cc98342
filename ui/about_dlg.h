#pragma once

#include "framework/framework.h"

// The about box: the icon, the version line and the rights notice.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override;

 protected:
  DECLARE_MESSAGE_MAP()
};
