// What the core must compute from a party file and a typed text, written
// down a second time without its code: the fuzzers and the session models
// compare the core with these.
#pragma once

#include <cstdint>
#include <string>

#include "testsupport/party_offsets.h"

namespace ref {

using namespace expected_layout;
inline constexpr int kMaxEntries = 128;
inline constexpr std::size_t kTextField = 512;

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// ParseDecimal worked out another way: the digit run as a string, compared
// with the bound's digits by length and then lexically.
inline bool Decimal(const char* text, std::int32_t& target) {
  std::size_t i = 0;
  while (IsSpace(text[i])) ++i;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string digits;
  for (; text[i] >= '0' && text[i] <= '9'; ++i) digits += text[i];
  if (digits.empty()) return false;
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  const std::string bound = negative ? "2147483648" : "2147483647";
  if (digits.size() > bound.size() || (digits.size() == bound.size() && digits > bound)) {
    target = negative ? INT32_MIN : INT32_MAX;
    return true;
  }
  const long long magnitude = std::stoll(digits);
  target = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// A typed number as a write stores it: the held value when the text holds
// none, then moved into [low, high].
inline std::int32_t Typed(const char* text, std::int32_t held, std::int32_t low,
                          std::int32_t high) {
  std::int32_t value = held;
  Decimal(text, value);
  return value < low ? low : value > high ? high : value;
}

// Rows shown for stored values; -1 for none.
inline int StageRow(std::uint8_t v) { return v < 26 ? v : -1; }
inline int CharacterRow(std::uint8_t v) { return v < 32 ? v : -1; }
inline int ClassRow(std::uint8_t v) { return v < 7 ? v : -1; }
inline int AttributeRow(std::uint8_t v) { return v >= 1 && v <= 6 ? v - 1 : -1; }
inline int SkillRow(std::uint8_t v) { return v == 255 ? 83 : v < 84 ? v : -1; }

inline bool CharacterAllowed(int row, int slot) {
  return row == 1 || (row >= 3 && row <= 30) || (row == 31 && slot == 0);
}
// The stored skill byte for a combo row; no row stores no skill.
inline std::uint8_t SkillValue(int row) {
  return row >= 0 && row < 83 ? static_cast<std::uint8_t>(row) : 255;
}

}  // namespace ref
