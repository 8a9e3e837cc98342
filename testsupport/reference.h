// What the core must compute from a party file and a typed text, written
// down a second time without its code: the fuzzers and the session models
// compare the core with these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "testsupport/party_offsets.h"

namespace ref {

using namespace expected_layout;
inline constexpr int kMaxEntries = 128;
inline constexpr std::size_t kTextField = 512;

// How an IME spells the digits 0 to 9, the minus and the comma in
// Shift-JIS, and the two yen signs: 5C, which a Japanese system draws as
// the yen sign, and the full-width one.
inline constexpr const char* kWideDigits[10] = {"\x82\x4F", "\x82\x50", "\x82\x51", "\x82\x52",
                                                "\x82\x53", "\x82\x54", "\x82\x55", "\x82\x56",
                                                "\x82\x57", "\x82\x58"};
inline constexpr const char kWideMinus[] = "\x81\x7C";
inline constexpr const char kWideComma[] = "\x81\x43";
inline constexpr const char* kYenSigns[2] = {"\x5C", "\x81\x8F"};

// The token of a number's digit run at i in its ASCII spelling, a digit or
// ',' for either comma, with its width in bytes; '\0' for anything else.
inline char RunToken(const std::string& all, std::size_t i, std::size_t& width) {
  width = 1;
  if (i >= all.size()) return '\0';
  if ((all[i] >= '0' && all[i] <= '9') || all[i] == ',') return all[i];
  width = 2;
  if (all.compare(i, 2, kWideComma) == 0) return ',';
  for (int d = 0; d < 10; ++d) {
    if (all.compare(i, 2, kWideDigits[d]) == 0) return static_cast<char>('0' + d);
  }
  return '\0';
}

// ParseDecimal worked out another way: the digit run rewritten in ASCII
// spellings, commas and all, then cut where a comma stops standing between
// two digits; its digits are kept as a string and compared with the bound's
// by length and then lexically.
inline bool Decimal(const char* text, std::int32_t& target) {
  const std::string all(text);
  std::size_t i = all.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return false;
  for (const char* yen : kYenSigns) {
    const std::string sign(yen);
    if (all.compare(i, sign.size(), sign) == 0) {
      i += sign.size();
      break;
    }
  }
  bool negative = false;
  if (i < all.size() && (all[i] == '+' || all[i] == '-')) {
    negative = all[i++] == '-';
  } else if (all.compare(i, 2, kWideMinus) == 0) {
    negative = true;
    i += 2;
  }
  std::string run;
  std::size_t width = 0;
  for (char token = RunToken(all, i, width); token != '\0'; token = RunToken(all, i, width)) {
    run += token;
    i += width;
  }
  // A comma at the end, or next to another, ends the number.
  const std::size_t loose = run.find(",,");
  if (loose != std::string::npos) run.erase(loose);
  while (!run.empty() && run.back() == ',') run.pop_back();
  if (run.empty() || run.front() == ',') return false;
  std::string digits;
  for (char c : run) {
    if (c != ',') digits += c;
  }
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

// Rows shown for stored values; -1 for none. The tables' lengths are those
// of expected_names.h.
inline int StageRow(std::uint8_t v) { return v < 26 ? v : -1; }
inline int CharacterRow(std::uint8_t v) { return v < 32 ? v : -1; }
inline int ClassRow(std::uint8_t v) { return v < 7 ? v : -1; }
inline int AttributeRow(std::uint8_t v) { return v >= 1 && v <= 6 ? v - 1 : -1; }

// A skill's four bytes, lowest first, as the file holds them.
using SkillField = std::array<std::uint8_t, kSkillWidth>;
inline constexpr int kNoSkillRow = 83;

// A skill is a signed 32-bit number: 0 to 82 is that row of the skill
// table, -1 the no-skill row; any other number has no row.
inline int SkillRow(const SkillField& bytes) {
  std::uint32_t value = 0;
  for (int b = kSkillWidth - 1; b >= 0; --b) value = value << 8 | bytes[b];
  if (value == 0xFFFFFFFFu) return kNoSkillRow;
  return value < static_cast<std::uint32_t>(kNoSkillRow) ? static_cast<int>(value) : -1;
}

// The four bytes a write of a skill row stores; none for a combo without a
// row, which leaves the skill's bytes as they are.
inline std::optional<SkillField> SkillBytes(int row) {
  if (row < 0 || row > kNoSkillRow) return std::nullopt;
  const std::uint32_t value = row == kNoSkillRow ? 0xFFFFFFFFu : static_cast<std::uint32_t>(row);
  SkillField bytes{};
  for (int b = 0; b < kSkillWidth; ++b) bytes[b] = static_cast<std::uint8_t>(value >> (8 * b));
  return bytes;
}

inline bool CharacterAllowed(int row, int slot) {
  return row == 1 || (row >= 3 && row <= 30) || (row == 31 && slot == 0);
}

}  // namespace ref
