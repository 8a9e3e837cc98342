#include "save/directory.h"

#include <cstddef>

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The bytes of the character at p.
std::size_t Width(const unsigned char* p) { return IsLeadByte(p[0]) && IsTrailByte(p[1]) ? 2 : 1; }

unsigned char FoldAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool SameCharacter(const unsigned char* a, const unsigned char* b) {
  const std::size_t width = Width(a);
  if (width != Width(b)) return false;
  if (width == 2) return a[0] == b[0] && a[1] == b[1];
  return FoldAscii(a[0]) == FoldAscii(b[0]);
}

}  // namespace

bool MatchesPattern(const char* pattern, const char* name) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  const unsigned char* n = reinterpret_cast<const unsigned char*>(name);
  // After a '*': where the pattern goes on, and the first name character
  // that the '*' has not taken yet.
  const unsigned char* resumePattern = nullptr;
  const unsigned char* resumeName = nullptr;
  while (*n != '\0') {
    if (*p == '*') {
      resumePattern = ++p;
      resumeName = n;
    } else if (*p == '?') {
      ++p;
      n += Width(n);
    } else if (*p != '\0' && SameCharacter(p, n)) {
      p += Width(p);
      n += Width(n);
    } else if (resumePattern != nullptr) {
      // The last '*' takes one character more.
      resumeName += Width(resumeName);
      n = resumeName;
      p = resumePattern;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}
