// The program's one window, run as the application's main window.
#pragma once

#include "framework/framework.h"

// The exit status when the window could not be opened.
inline constexpr int kNoWindowStatus = 1;

// Runs window modally as app's main window and returns the exit status: 0
// once it has closed, or kNoWindowStatus when it could not be created (no
// display, a missing template), after telling the player so.
int RunMainWindow(CWinApp& app, CDialog& window);
