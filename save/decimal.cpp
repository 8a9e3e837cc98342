#include "save/decimal.h"

namespace {

// The C locale's white space, decided on the byte value so that Shift-JIS
// lead bytes (negative as char) never reach isspace.
bool IsAsciiSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of the digit at p, ASCII or full-width, and its bytes in
// width; -1 when p holds no digit.
int DigitAt(const unsigned char* p, int& width) {
  if (p[0] >= '0' && p[0] <= '9') {
    width = 1;
    return p[0] - '0';
  }
  if (p[0] == 0x82 && p[1] >= 0x4F && p[1] <= 0x58) {
    width = 2;
    return p[1] - 0x4F;
  }
  return -1;
}

// The bytes of the sign at p: '+', '-' or the full-width minus; 0 for none.
int SignWidth(const unsigned char* p, bool& negative) {
  if (p[0] == '+' || p[0] == '-') {
    negative = p[0] == '-';
    return 1;
  }
  if (p[0] == 0x81 && p[1] == 0x7C) {
    negative = true;
    return 2;
  }
  return 0;
}

// The bytes of a digit group mark at p, a comma or the full-width comma
// (81 43); 0 for none.
int GroupMarkWidth(const unsigned char* p) {
  if (p[0] == ',') return 1;
  if (p[0] == 0x81 && p[1] == 0x43) return 2;
  return 0;
}

// The bytes of a yen sign at p: 5C, which a Japanese system shows as the
// yen sign, or the full-width one (81 8F); 0 for none.
int YenWidth(const unsigned char* p) {
  if (p[0] == 0x5C) return 1;
  if (p[0] == 0x81 && p[1] == 0x8F) return 2;
  return 0;
}

}  // namespace

bool ParseDecimal(const char* text, std::int32_t& target) {
  if (text == nullptr) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (IsAsciiSpace(*p)) ++p;
  // Sums are pasted as the player sees them: ¥1,500.
  p += YenWidth(p);
  bool negative = false;
  p += SignWidth(p, negative);
  int width = 0;
  int digit = DigitAt(p, width);
  if (digit < 0) return false;

  // The magnitude stops growing one past the 32-bit range, so it never
  // overflows however many digits follow.
  constexpr std::int64_t kCap = std::int64_t{INT32_MAX} + 1;
  std::int64_t magnitude = 0;
  for (; digit >= 0; digit = DigitAt(p, width)) {
    if (magnitude < kCap) magnitude = magnitude * 10 + digit;
    p += width;
    // A group mark counts only between two digits.
    const int mark = GroupMarkWidth(p);
    int next = 0;
    if (mark > 0 && DigitAt(p + mark, next) >= 0) p += mark;
  }
  if (negative) {
    target = magnitude >= kCap ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
  } else {
    target = magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
  }
  return true;
}

std::int32_t Limit(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (value > high) return high;
  if (value < low) return low;
  return value;
}
