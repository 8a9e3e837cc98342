#include "save/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "testsupport/reference.h"

namespace {

constexpr std::int32_t kUntouched = 4242;

struct ParseCase {
  const char* text;
  bool converts;
  std::int32_t value;  // the target afterwards
};

// The core, and the reference conversion that the fuzzers trust.
void Check(const ParseCase& c) {
  std::int32_t target = kUntouched;
  EXPECT_EQ(ParseDecimal(c.text, target), c.converts) << '"' << c.text << '"';
  EXPECT_EQ(target, c.value) << '"' << c.text << '"';
  std::int32_t reference = kUntouched;
  EXPECT_EQ(ref::Decimal(c.text, reference), c.converts) << "reference, \"" << c.text << '"';
  EXPECT_EQ(reference, c.value) << "reference, \"" << c.text << '"';
}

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
      {"\x81\x40"
       "5",
       false, kUntouched},  // a full-width blank is no white space
      {"\xA0"
       "5",
       false, kUntouched},  // nor is a byte above ASCII
  };
  for (const ParseCase& c : cases) Check(c);
}

// What a Japanese IME types: the texts of this file are Shift-JIS bytes, ０
// 82 4F to ９ 82 58 and － 81 7C.
TEST(ParseDecimalTest, ReadsFullWidthDigitsAndMinus) {
  const ParseCase cases[] = {
      {"１２３４", true, 1234},
      {"\x82\x4F\x82\x58", true, 9},  // ０９: the first and the last digit
      {"1２3４", true, 1234},
      {"１2３4", true, 1234},
      {"－５０", true, -50},
      {"－50", true, -50},
      {"-５", true, -5},
      {"+７", true, 7},
      {" \t１５", true, 15},
      {"１５abc", true, 15},
      {"１５円", true, 15},
      {"１ ２", true, 1},
      {"００７", true, 7},
      {"２１４７４８３６４７", true, INT32_MAX},
      {"２１４７４８３６４８", true, INT32_MAX},
      {"－２１４７４８３６４８", true, INT32_MIN},
      {"－９９９９９９９９９９９９", true, INT32_MIN},
      {"１\x82", true, 1},  // a lead byte without its trail ends the number
      // One sign at most, right before the first digit.
      {"－", false, kUntouched},
      {"－－５", false, kUntouched},
      {"-－5", false, kUntouched},
      {"－-5", false, kUntouched},
      {"－ ５", false, kUntouched},
      {"５－", true, 5},
      // The bytes beside the digits' and the minus's are none of them; only
      // the minus is read as a sign (81 7B is ＋, 81 7D ±).
      {"\x82\x4E", false, kUntouched},
      {"\x82\x59", false, kUntouched},
      {"\x81\x7B５", false, kUntouched},
      {"\x81\x7D５", false, kUntouched},
      {"\x83\x4F", false, kUntouched},
      {"Ａ", false, kUntouched},
  };
  for (const ParseCase& c : cases) Check(c);
}

// Sums as players paste them: a comma or a full-width comma (81 43) between
// two digits is a digit group mark, and one leading yen sign, 5C (shown as ¥
// on a Japanese system) or the full-width ￥ (81 8F), is passed over. Any
// other character after the digits still ends the number. The reference
// conversion (testsupport/reference.h) does not know these yet: only the
// core is checked here.
TEST(ParseDecimalTest, PassesOverDigitGroupMarksAndALeadingYenSign) {
  const ParseCase cases[] = {
      {"1,500", true, 1500},
      {"\x82\x50\x81\x43\x82\x54\x82\x4F\x82\x4F", true, 1500},  // １，５００
      {"\x5C"
       "1500",
       true, 1500},  // ¥1500
      {"\x81\x8F"
       "1,500",
       true, 1500},                                                      // ￥1,500
      {"\x81\x8F\x82\x50\x81\x43\x82\x54\x82\x4F\x82\x4F", true, 1500},  // ￥１，５００
      {"1\x81\x43"
       "500",
       true, 1500},  // a full-width comma between ASCII digits
      {"１,５００", true, 1500},
      {"1,5,0,0", true, 1500},
      {"12,34", true, 1234},  // no rule on the group's width
      {"2,147,483,648", true, INT32_MAX},
      {"-1,500", true, -1500},
      {"\x5C"
       "-1,500",
       true, -1500},
      {"  \x5C"
       "7",
       true, 7},
      // A mark that has no digit on both sides ends the number.
      {"1,,500", true, 1},
      {"1,", true, 1},
      {"1\x81\x43", true, 1},
      {"1, 500", true, 1},
      {",500", false, kUntouched},
      {"\x81\x43"
       "500",
       false, kUntouched},
      {"-,5", false, kUntouched},
      // Other marks are no group marks.
      {"1.500", true, 1},
      {"1 500", true, 1},
      {"1\x81\x44"
       "500",
       true, 1},  // ．
      // One yen sign, before the sign and the digits only.
      {"\x5C", false, kUntouched},
      {"\x5C\x5C"
       "1",
       false, kUntouched},
      {"\x5C\x81\x8F"
       "1",
       false, kUntouched},
      {"1\x5C", true, 1},
      {"-\x5C"
       "1",
       false, kUntouched},
      {"\x81\x8E"
       "1",
       false, kUntouched},  // the byte beside ￥'s is no yen sign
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
