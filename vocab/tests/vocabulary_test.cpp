// The compiled rows are checked against the expected texts converted to code
// page 932 at run time by the platform, not by the compiler, so a mangled
// trail byte 0x5C or a wrong execution character set shows up here.
#include "vocab/vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/expected_names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

using namespace expected_names;

// UTF-8 to code page 932; false when the text has no exact code page 932 form.
bool ToCodePage932(const char* utf8, std::string* out) {
#ifdef _WIN32
  const int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (wide_size <= 0) return false;
  std::wstring wide(wide_size, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], wide_size);
  BOOL used_default = FALSE;
  const int size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                       nullptr, &used_default);
  if (size <= 0 || used_default) return false;
  std::string narrow(size, '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &narrow[0], size, nullptr,
                      nullptr);
  narrow.resize(size - 1);  // the converted NUL
  *out = narrow;
  return true;
#else
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(utf8);
  char buffer[kVocabularyRowSize];
  char* in = &input[0];
  std::size_t in_left = input.size();
  char* next = buffer;
  std::size_t out_left = sizeof buffer;
  const std::size_t result = iconv(cd, &in, &in_left, &next, &out_left);
  iconv_close(cd);
  // A nonzero count means some character was replaced rather than converted.
  if (result != 0 || in_left != 0) return false;
  out->assign(buffer, next);
  return true;
#endif
}

struct TableCase {
  const char* name;
  const VocabularyTable* table;
  const std::vector<const char*>* texts;
  int count;
};

const TableCase kTableCases[] = {
    {"Stage", &kStageNames, &kStageTexts, 26},
    {"Character", &kCharacterNames, &kCharacterTexts, 32},
    {"Class", &kClassNames, &kClassTexts, 7},
    {"Attribute", &kAttributeNames, &kAttributeTexts, 6},
    {"Skill", &kSkillNames, &kSkillTexts, 84},
};

// Failure messages name the table rather than dumping the struct's bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class VocabularyTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(VocabularyTableTest, EveryRowHoldsItsTextInCodePage932WithZeroFill) {
  const TableCase& c = GetParam();
  ASSERT_EQ(c.texts->size(), static_cast<std::size_t>(c.count));
  ASSERT_EQ(c.table->count(), c.count);
  for (int row = 0; row < c.count; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    std::string expected;
    ASSERT_TRUE(ToCodePage932((*c.texts)[row], &expected));
    ASSERT_LT(expected.size(), kVocabularyRowSize);
    const char* text = c.table->Text(row);
    EXPECT_EQ(std::string(text), expected);
    EXPECT_TRUE(std::all_of(text + expected.size(), text + kVocabularyRowSize,
                            [](char byte) { return byte == '\0'; }));
  }
}

TEST_P(VocabularyTableTest, RowsOutsideTheTableReadEmpty) {
  const VocabularyTable& table = *GetParam().table;
  for (int row : {-1, table.count(), table.count() + 1, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    EXPECT_FALSE(table.HasRow(row));
    EXPECT_STREQ(table.Text(row), "");
  }
  EXPECT_TRUE(table.HasRow(0));
  EXPECT_TRUE(table.HasRow(table.count() - 1));
}

INSTANTIATE_TEST_SUITE_P(AllTables, VocabularyTableTest, testing::ValuesIn(kTableCases),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(VocabularyTest, CharacterNamesFitTheSixteenByteNameField) {
  for (int row = 0; row < kCharacterNames.count(); ++row) {
    EXPECT_LE(std::strlen(kCharacterNames.Text(row)) + 1, 16u) << "row " << row;
  }
}

// Rows whose exact bytes are easy to get wrong: a second byte 0x5C (a
// backslash in ASCII), and half-width against full-width punctuation.
TEST(VocabularyTest, SelectedRowsHoldTheseExactBytes) {
  struct Case {
    const VocabularyTable* table;
    int row;
    const char* bytes;
  };
  const Case cases[] = {
      {&kSkillNames, 45, "\x83\x5C\x83\x6A\x83\x62\x83\x4E\x83\x56\x83\x87\x83\x62\x83\x67"},
      {&kSkillNames, 64, "\x83\x5C\x83\x45\x83\x8B\x83\x4E\x83\x89\x83\x62\x83\x56\x83\x85"},
      {&kSkillNames, 57,
       "\x83\x7E\x83\x89\x81\x5B\x83\x57\x83\x85\x83\x5C\x81\x5B\x83\x68\x81\x69\x8C\xF5\x81\x6A"},
      {&kSkillNames, 66, "\x83\x67\x83\x8A\x83\x76\x83\x8B\x83\x5C\x81\x5B\x83\x68"},
      {&kSkillNames, 68, "\x83\x5F\x81\x5B\x83\x4E\x83\x41\x83\x5E\x83\x62\x83\x4E\x2D\x31"},
      {&kSkillNames, 70, "\x88\xC3\x88\xC5\x82\xCC\x8C\x95\x81\x69\x81\x48\x81\x6A"},
      {&kSkillNames, kSkillNoneRow, "\x2D\x2D\x2D\x2D\x2D\x2D\x2D\x2D"},
      {&kClassNames, 6, "\x83\x74\x83\x40\x83\x43\x83\x5E\x81\x5B\x28\x2A\x29"},
      {&kCharacterNames, 0, "\x2D\x2D\x2D\x2D\x2D\x2D\x2D\x2D"},
      {&kCharacterNames, 2, "\x2D\x2D\x2D\x2D\x2D\x2D\x2D\x2D"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(c.table->Text(c.row)), std::string(c.bytes)) << "row " << c.row;
  }
}

TEST(VocabularyMappingTest, RowForStoredValue) {
  struct Case {
    const char* what;
    int (*row_for_value)(std::uint8_t);
    std::uint8_t value;
    int row;
  };
  const Case cases[] = {
      {"stage", StageRowForValue, 0, 0},
      {"stage", StageRowForValue, 25, 25},
      {"stage", StageRowForValue, 26, -1},
      {"stage", StageRowForValue, 255, -1},
      {"character", CharacterRowForValue, 0, 0},
      {"character", CharacterRowForValue, 2, 2},
      {"character", CharacterRowForValue, 31, 31},
      {"character", CharacterRowForValue, 32, -1},
      {"character", CharacterRowForValue, 254, -1},
      {"character", CharacterRowForValue, kRosterEnd, -1},
      {"class", ClassRowForValue, 0, 0},
      {"class", ClassRowForValue, 6, 6},
      {"class", ClassRowForValue, 7, -1},
      {"class", ClassRowForValue, 255, -1},
      {"attribute", AttributeRowForValue, 0, -1},
      {"attribute", AttributeRowForValue, 1, 0},
      {"attribute", AttributeRowForValue, 6, 5},
      {"attribute", AttributeRowForValue, 7, -1},
      {"attribute", AttributeRowForValue, 255, -1},
      {"skill", SkillRowForValue, 0, 0},
      {"skill", SkillRowForValue, 43, 43},
      {"skill", SkillRowForValue, 44, 44},
      {"skill", SkillRowForValue, 82, 82},
      // The no-skill row is the table's row 83, yet a stored 83 is no value
      // the editor writes: shown as that row, it would be rewritten as 255.
      {"skill", SkillRowForValue, 83, -1},
      {"skill", SkillRowForValue, 84, -1},
      {"skill", SkillRowForValue, 200, -1},
      {"skill", SkillRowForValue, 254, -1},
      {"skill", SkillRowForValue, kSkillNone, kSkillNoneRow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.row_for_value(c.value), c.row) << c.what << " value " << int{c.value};
  }
}

TEST(VocabularyMappingTest, StoredValueForRow) {
  struct Case {
    const char* what;
    std::uint8_t (*value_for_row)(int);
    int row;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"attribute", AttributeValueForRow, 0, 1},
      {"attribute", AttributeValueForRow, 5, 6},
      {"skill", SkillValueForRow, 0, 0},
      {"skill", SkillValueForRow, 43, 43},
      {"skill", SkillValueForRow, 44, 44},
      {"skill", SkillValueForRow, 82, 82},
      {"skill", SkillValueForRow, kSkillNoneRow, kSkillNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(int{c.value_for_row(c.row)}, int{c.value}) << c.what << " row " << c.row;
  }
}

// Writing a row and reading the stored value back must select the same row.
TEST(VocabularyMappingTest, EveryRowSurvivesAWriteAndARead) {
  for (int row = 0; row < kAttributeNames.count(); ++row) {
    EXPECT_EQ(AttributeRowForValue(AttributeValueForRow(row)), row) << "attribute row " << row;
  }
  for (int row = 0; row < kSkillNames.count(); ++row) {
    EXPECT_EQ(SkillRowForValue(SkillValueForRow(row)), row) << "skill row " << row;
  }
}

// And the other way: a stored value shown as a row is the value that row
// stores, so that a write of what is shown changes nothing.
TEST(VocabularyMappingTest, EveryValueShownAsARowIsThatRowsValue) {
  for (int value = 0; value <= 255; ++value) {
    const std::uint8_t stored = static_cast<std::uint8_t>(value);
    const int skill = SkillRowForValue(stored);
    if (skill >= 0) {
      EXPECT_EQ(int{SkillValueForRow(skill)}, value) << "skill value " << value;
    }
    const int attribute = AttributeRowForValue(stored);
    if (attribute >= 0) {
      EXPECT_EQ(int{AttributeValueForRow(attribute)}, value) << "attribute value " << value;
    }
    // The other tables store the row itself.
    for (const int row :
         {CharacterRowForValue(stored), ClassRowForValue(stored), StageRowForValue(stored)}) {
      EXPECT_TRUE(row == -1 || row == value) << "value " << value << ", row " << row;
    }
  }
}

TEST(VocabularyMappingTest, NoStoredValueShowsARowOutsideItsTable) {
  struct Case {
    const char* what;
    const VocabularyTable* table;
    int (*row_for_value)(std::uint8_t);
  };
  const Case cases[] = {
      {"stage", &kStageNames, StageRowForValue},
      {"character", &kCharacterNames, CharacterRowForValue},
      {"class", &kClassNames, ClassRowForValue},
      {"attribute", &kAttributeNames, AttributeRowForValue},
      {"skill", &kSkillNames, SkillRowForValue},
  };
  for (const Case& c : cases) {
    for (int value = 0; value <= 255; ++value) {
      const int row = c.row_for_value(static_cast<std::uint8_t>(value));
      EXPECT_TRUE(row == -1 || c.table->HasRow(row)) << c.what << " value " << value;
    }
  }
}

TEST(VocabularyMappingTest, CharacterRule) {
  struct Case {
    int row;
    int first_slot;
    int last_slot;
    bool allowed;
  };
  const Case cases[] = {
      {0, 0, 8, false},           // placeholder, every slot
      {2, 0, 8, false},           // placeholder, every slot
      {31, 0, 0, true},           // the last row: first slot only
      {31, 1, 8, false},          // the last row elsewhere
      {1, 0, 8, true},            // any slot
      {3, 0, 8, true},            // any slot
      {30, 0, 8, true},           // any slot
      {-1, 0, 8, false},          // not a row
      {32, 0, 8, false},          // not a row
      {kRosterEnd, 0, 8, false},  // not a row
  };
  for (const Case& c : cases) {
    for (int slot = c.first_slot; slot <= c.last_slot; ++slot) {
      EXPECT_EQ(IsCharacterAllowed(c.row, slot), c.allowed) << "row " << c.row << " slot " << slot;
    }
  }
}

}  // namespace
