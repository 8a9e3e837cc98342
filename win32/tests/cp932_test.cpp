// Shift-JIS and UTF-16 at the seam. The narrow literals here are Shift-JIS
// and the wide ones UTF-16, both made by the compiler: the expected texts do
// not come from the system's conversion under test.
#include "win32/cp932.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vocab/vocabulary.h"

namespace {

std::string Sjis(const wchar_t* wide, std::size_t size, bool* exact = nullptr) {
  std::string out(size, 'x');
  const bool whole = ToSjis(wide, out.data(), size);
  if (exact != nullptr) *exact = whole;
  out.resize(std::strlen(out.c_str()));
  return out;
}

TEST(Cp932, TextsCrossTheSeamBothWays) {
  struct Case {
    const char* sjis;
    const wchar_t* wide;
  };
  const Case cases[] = {
      {"", L""},
      {"party001.dat", L"party001.dat"},
      {"ゆらりん－Ver 1.00", L"ゆらりん－Ver 1.00"},
      // Trail bytes 0x5C, the byte of '\': one character each.
      {"C:\\ソフト\\ゲーム表\\save", L"C:\\ソフト\\ゲーム表\\save"},
      {"殴る（グラップラー）", L"殴る（グラップラー）"},
      {"１２３４－～", L"１２３４－～"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::wstring(WideText(c.sjis).c_str()), c.wide) << c.sjis;
    bool exact = false;
    EXPECT_EQ(Sjis(c.wide, 64, &exact), c.sjis);
    EXPECT_TRUE(exact) << c.sjis;
  }
}

TEST(Cp932, EveryNameOfTheTablesComesBackByteForByte) {
  const VocabularyTable* const tables[] = {&kStageNames, &kCharacterNames, &kClassNames,
                                           &kAttributeNames, &kSkillNames};
  for (const VocabularyTable* table : tables) {
    for (int row = 0; row < table->count(); ++row) {
      bool exact = false;
      EXPECT_EQ(Sjis(WideText(table->Text(row)).c_str(), kVocabularyRowSize, &exact),
                table->Text(row));
      EXPECT_TRUE(exact) << table->Text(row);
    }
  }
}

// Never a look-alike: "é" as "e" could name another file.
TEST(Cp932, CharactersTheCodePageLacksBecomeQuestionMarks) {
  const struct {
    const wchar_t* wide;
    const char* sjis;
  } cases[] = {
      {L"party\u00e901.dat", "party?01.dat"},
      {L"V\u00e9rtica \uac8c\uc784", "V?rtica ??"},
      {L"\u00c5ngstr\u00f6m", "?ngstr?m"},
  };
  for (const auto& c : cases) {
    bool exact = true;
    EXPECT_EQ(Sjis(c.wide, 64, &exact), c.sjis);
    EXPECT_FALSE(exact) << c.sjis;
  }
}

TEST(Cp932, ATextTooLongIsCutBeforeACharacter) {
  const struct {
    std::size_t size;
    const char* sjis;
  } cases[] = {{1, ""}, {2, ""}, {3, "ゆ"}, {4, "ゆ"}, {5, "ゆら"}, {9, "ゆらりん"}};
  for (const auto& c : cases) {
    bool exact = true;
    EXPECT_EQ(Sjis(L"ゆらりん", c.size, &exact), c.sjis) << c.size;
    EXPECT_EQ(exact, c.size == 9) << c.size;
  }

  // Into UTF-16: as many whole characters as the buffer holds.
  std::string longText;
  for (int i = 0; i < 1100; ++i) longText += "あ";
  const std::wstring cut = WideText(longText.c_str()).c_str();
  EXPECT_EQ(cut, std::wstring((kWideTextSize - 1) / 2, L'あ'));
  const std::string ascii(kWideTextSize - 1, 'a');
  EXPECT_EQ(std::wstring(WideText(ascii.c_str()).c_str()), std::wstring(kWideTextSize - 1, L'a'));
}

}  // namespace
