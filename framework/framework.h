// The program's own thin application and dialog layer over Win32: an
// application object, a modal dialog with data exchange and message maps, and
// control wrappers that are one message each. Every text the program passes
// is a narrow Shift-JIS string; the layer converts it with code page 932 and
// calls the UTF-16 ("W") functions, so that it reads right whatever the
// system's code page. Nothing here allocates. The one header the program
// includes; its parts stand in the headers below.
#pragma once

#ifdef UNICODE
#error "Texts are Shift-JIS and the layer names the W functions itself: do not define UNICODE."
#endif

#include "framework/app.h"          // CWinApp and the Afx functions
#include "framework/controls.h"     // the control wrappers (commctrl.h)
#include "framework/gdi.h"          // CDC, CPaintDC, CFont
#include "framework/message_map.h"  // message maps, CCmdTarget
#include "framework/window.h"       // CMenu, CWnd, data exchange, CDialog
