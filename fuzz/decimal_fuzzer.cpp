// ParseDecimal on any bytes, compared with the reference conversion, and the
// limits of every write range applied to what it gives.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "save/decimal.h"
#include "save/layout.h"
#include "testsupport/reference.h"

namespace {

constexpr std::int32_t kUntouched = -1234567;

void CheckLimit(std::int32_t value, const ValueRange& range) {
  const std::int32_t limited = Limit(value, range.low, range.high);
  FUZZ_CHECK(limited >= range.low && limited <= range.high);
  FUZZ_CHECK(limited == ref::Typed("", value, range.low, range.high));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text ends at its first NUL, as an edit's text would.
  std::vector<char> text(data, data + size);
  text.push_back('\0');

  std::int32_t got = kUntouched;
  const bool converted = ParseDecimal(text.data(), got);
  std::int32_t want = kUntouched;
  const bool expected = ref::Decimal(text.data(), want);
  FUZZ_CHECK(converted == expected);
  FUZZ_CHECK(got == want);

  // A text without a number leaves the target as it was, whatever it held.
  std::int32_t other = INT32_MIN;
  FUZZ_CHECK(ParseDecimal(text.data(), other) == converted);
  FUZZ_CHECK(other == (converted ? want : INT32_MIN));

  for (const ValueRange& range :
       {kSearchRange, kMoneyRange, kLevelRange, kMovementRange, kJumpRange}) {
    CheckLimit(got, range);
  }
  return 0;
}
