#include "save/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int32_t kUntouched = 4242;

struct ParseCase {
  const char* text;
  bool converts;
  std::int32_t value;  // the target afterwards
};

TEST(ParseDecimalTest, ConvertsLikeAPercentDConversion) {
  const ParseCase cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-50", true, -50},
      {"+7", true, 7},
      {" +7", true, 7},
      {"\t\n\v\f\r 12", true, 12},
      {"15abc", true, 15},
      {"007", true, 7},
      {"12 34", true, 12},
      {"0x10", true, 0},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      // Beyond 32 bits the number saturates, however long it is.
      {"2147483648", true, INT32_MAX},
      {"-2147483649", true, INT32_MIN},
      {"99999999999999999999999999999999", true, INT32_MAX},
      {"-99999999999999999999999999999999", true, INT32_MIN},
      {"", false, kUntouched},
      {"   ", false, kUntouched},
      {"abc", false, kUntouched},
      {"-", false, kUntouched},
      {"+", false, kUntouched},
      {"+-5", false, kUntouched},
      {"- 5", false, kUntouched},
      {"１５", false, kUntouched},  // full-width digits
      {"\x81\x40"
       "5",
       false, kUntouched},  // a full-width blank is no white space
      {"\xA0"
       "5",
       false, kUntouched},  // nor is a byte above ASCII
  };
  for (const ParseCase& c : cases) {
    std::int32_t target = kUntouched;
    EXPECT_EQ(ParseDecimal(c.text, target), c.converts) << '"' << c.text << '"';
    EXPECT_EQ(target, c.value) << '"' << c.text << '"';
  }
}

TEST(ParseDecimalTest, StopsAtTheTerminatingZero) {
  const char text[] = {'1', '2', '\0', '3', '4'};
  std::int32_t target = kUntouched;
  ASSERT_TRUE(ParseDecimal(text, target));
  EXPECT_EQ(target, 12);
}

}  // namespace
