// The program's own thin application and dialog layer over Win32: an
// application object, a modal dialog with data exchange and message maps, and
// control wrappers that are one message each. Every text is a narrow
// Shift-JIS string; only the "A" functions are used. Nothing here allocates.
// The one header the program includes; its parts stand in the headers below.
#pragma once

#ifdef UNICODE
#error "Yrrn uses the narrow (A) Win32 functions only; do not define UNICODE."
#endif

#include "framework/app.h"          // CWinApp and the Afx functions
#include "framework/controls.h"     // the control wrappers (commctrl.h)
#include "framework/gdi.h"          // CDC, CPaintDC, CFont
#include "framework/message_map.h"  // message maps, CCmdTarget
#include "framework/window.h"       // CMenu, CWnd, data exchange, CDialog
