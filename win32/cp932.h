// Texts at the Windows seam. Every text inside the program and in its files
// is Shift-JIS; the system's W functions take UTF-16. The conversion names
// code page 932, so that it is the same whatever the system's code page.
#pragma once

#include <cstddef>

// Room for the longest text the program hands to the system: a message of
// the window (ui/messages.h) and its names.
inline constexpr std::size_t kWideTextSize = 2048;

// A Shift-JIS text as UTF-16, in a buffer of its own (nothing allocated). A
// longer text is cut before the character that does not fit; bytes that are
// not Shift-JIS become U+30FB, as the system's own conversion makes them.
class WideText {
 public:
  explicit WideText(const char* sjis);
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;

  const wchar_t* c_str() const { return text_; }

 private:
  wchar_t text_[kWideTextSize];
};

// The first length UTF-16 units of wide (all of them when length is -1) as
// Shift-JIS in out, NUL-terminated and cut before the character that does
// not fit into size bytes. A character that code page 932 lacks becomes '?',
// never a look-alike: a name with "é" must not become the name of another
// file with "e". Returns false when a character became '?' or the text was
// cut.
bool ToSjis(const wchar_t* wide, int length, char* out, std::size_t size);
inline bool ToSjis(const wchar_t* wide, char* out, std::size_t size) {
  return ToSjis(wide, -1, out, size);
}
