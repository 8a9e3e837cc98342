// The editor window's title, in code page 932 like every text of the
// program: the dialog sets it, and the tests find the window by it.
#pragma once

inline constexpr char kWindowTitle[] = "ゆらりん－Ver 1.00";
