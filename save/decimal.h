#pragma once

#include <cstdint>

// Converts an edit's text like a "%d" conversion: leading white space, one
// optional sign, then digits up to the first other character. A Japanese IME
// types full-width characters, so the Shift-JIS digits ０-９ (82 4F-82 58)
// count as digits, mixed with ASCII ones or not, and the full-width minus
// － (81 7C) as a minus. A comma or full-width comma (81 43) between two
// digits is a digit group mark, and a leading yen sign (5C or ￥ 81 8F) is
// passed over, so that "¥1,500" is 1500. Returns false and leaves target alone when no digit
// follows. Numbers beyond the 32-bit range saturate to the nearer bound.
bool ParseDecimal(const char* text, std::int32_t& target);

// Moves value to the nearer bound of [low, high], the upper bound tested first.
std::int32_t Limit(std::int32_t value, std::int32_t low, std::int32_t high);
