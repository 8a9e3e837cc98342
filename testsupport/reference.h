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

// How an IME spells the digits 0 to 9 and the minus in Shift-JIS.
inline constexpr const char* kWideDigits[10] = {"\x82\x4F", "\x82\x50", "\x82\x51", "\x82\x52",
                                                "\x82\x53", "\x82\x54", "\x82\x55", "\x82\x56",
                                                "\x82\x57", "\x82\x58"};
inline constexpr const char kWideMinus[] = "\x81\x7C";

// ParseDecimal worked out another way: the text rewritten in ASCII spellings
// one token at a time, the digit run kept as a string and compared with the
// bound's digits by length and then lexically.
inline bool Decimal(const char* text, std::int32_t& target) {
  const std::string all(text);
  std::size_t i = all.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return false;
  bool negative = false;
  if (all[i] == '+' || all[i] == '-') {
    negative = all[i++] == '-';
  } else if (all.compare(i, 2, kWideMinus) == 0) {
    negative = true;
    i += 2;
  }
  std::string digits;
  for (;;) {
    if (i < all.size() && all[i] >= '0' && all[i] <= '9') {
      digits += all[i++];
      continue;
    }
    int wide = 0;
    while (wide < 10 && all.compare(i, 2, kWideDigits[wide]) != 0) ++wide;
    if (wide == 10) break;
    digits += static_cast<char>('0' + wide);
    i += 2;
  }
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
