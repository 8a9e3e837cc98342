#include "win32/cp932.h"

#include <windows.h>

#include <cwchar>

namespace {

constexpr UINT kShiftJis = 932;

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

WideText::WideText(const char* sjis) {
  text_[0] = L'\0';
  if (sjis == nullptr) return;
  // A character takes one UTF-16 unit and one or two bytes, so the bytes
  // that fit the buffer give at most as many units.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(sjis);
  int length = 0;
  while (bytes[length] != '\0') {
    const int width = IsLeadByte(bytes[length]) && bytes[length + 1] != '\0' ? 2 : 1;
    if (length + width > static_cast<int>(kWideTextSize) - 1) break;
    length += width;
  }
  const int units = length == 0 ? 0
                                : ::MultiByteToWideChar(kShiftJis, 0, sjis, length, text_,
                                                        static_cast<int>(kWideTextSize) - 1);
  text_[units] = L'\0';
}

bool ToSjis(const wchar_t* wide, int length, char* out, std::size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  if (wide == nullptr) return true;
  const int whole = length < 0 ? static_cast<int>(std::wcslen(wide)) : length;
  // Every unit takes a byte at least: more than size - 1 never fit.
  const int room = static_cast<int>(size - 1);
  int units = whole < room ? whole : room;
  BOOL defaulted = FALSE;
  int written = 0;
  while (units > 0) {
    defaulted = FALSE;
    written = ::WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, units, out, room, "?",
                                    &defaulted);
    if (written > 0 || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    // One character fewer; a surrogate pair goes as one.
    --units;
    if (units > 0 && IS_LOW_SURROGATE(wide[units]) && IS_HIGH_SURROGATE(wide[units - 1])) --units;
  }
  if (written < 0) written = 0;
  out[written] = '\0';
  return !defaulted && units == whole && (whole == 0 || written > 0);
}
