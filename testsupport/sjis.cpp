/*
 * Converts a NUL-terminated UTF-8 text to code page 932 bytes, through UTF-16 on Windows and iconv
 * elsewhere, and throws when the text cannot be converted.
 */
#include "testsupport/sjis.h"

#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

std::string Sjis(const char* utf8) {
#ifdef _WIN32
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (wide <= 0) throw std::runtime_error("not UTF-8");
  std::wstring buffer(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer.data(), wide);
  BOOL lossy = FALSE;
  // Without the lossy flag, a character that the code page lacks would silently become a
  // substitute.
  const int narrow = WideCharToMultiByte(932, 0, buffer.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (narrow <= 0 || lossy) throw std::runtime_error("not representable in code page 932");
  std::string result(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(932, 0, buffer.c_str(), -1, result.data(), narrow, nullptr, nullptr);
  // Given -1 as length, the call counts the closing NUL too; the string must not keep it.
  result.resize(static_cast<std::size_t>(narrow) - 1);
  return result;
#else
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string input(utf8);
  std::string result(input.size() * 2 + 4, '\0');
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = result.data();
  std::size_t outLeft = result.size();
  const std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("not representable");
  // What iconv left unused at the end is cut off, so only converted bytes remain.
  result.resize(result.size() - outLeft);
  return result;
#endif
}
