#include "save/decimal.h"

namespace {

// The C locale's white space, decided on the byte value so that Shift-JIS
// lead bytes (negative as char) never reach isspace.
bool IsAsciiSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseDecimal(const char* text, std::int32_t& target) {
  if (text == nullptr) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (IsAsciiSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (!IsAsciiDigit(*p)) return false;

  // The magnitude stops growing one past the 32-bit range, so it never
  // overflows however many digits follow.
  constexpr std::int64_t kCap = std::int64_t{INT32_MAX} + 1;
  std::int64_t magnitude = 0;
  for (; IsAsciiDigit(*p); ++p) {
    if (magnitude < kCap) magnitude = magnitude * 10 + (*p - '0');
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
