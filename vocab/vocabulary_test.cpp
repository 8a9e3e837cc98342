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

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// UTF-8 to code page 932; false when the text has no exact code page 932 form.
bool ToCodePage932(const char* utf8, std::string* out) {
#ifdef _WIN32
  // A length of -1 makes the call count the terminating NUL too, so even an empty text needs a
  // size of 1. With MB_ERR_INVALID_CHARS, malformed UTF-8 yields 0 and is rejected on the next
  // line.
  const int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (wide_size <= 0) return false;
  std::wstring wide(wide_size, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], wide_size);
  BOOL used_default = FALSE;
  // Best fit is turned off so that a character without an exact form sets used_default and is not
  // quietly swapped for a lookalike, which would make the expected text wrong.
  const int size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                       nullptr, &used_default);
  if (size <= 0 || used_default) return false;
  std::string narrow(size, '\0');
  // The flag pointer is null here because the sizing call has already been checked for replaced
  // characters.
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &narrow[0], size, nullptr,
                      nullptr);
  narrow.resize(size - 1);  // the converted NUL
  *out = narrow;
  return true;
#else
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv wants a pointer to non-const input, so it works on a copy. The size excludes the NUL, so
  // no NUL is converted on this path.
  std::string input(utf8);
  // As large as a table row. A text that does not fit makes iconv return (size_t)-1, which the
  // nonzero test below turns into false.
  char buffer[kVocabularyRowSize];
  char* in = &input[0];
  std::size_t in_left = input.size();
  char* next = buffer;
  std::size_t out_left = sizeof buffer;
  // Advances in and next and lowers both counts as it goes, so afterwards next points one past the
  // last byte written.
  const std::size_t result = iconv(cd, &in, &in_left, &next, &out_left);
  iconv_close(cd);
  // A nonzero count means some character was replaced rather than converted.
  if (result != 0 || in_left != 0) return false;
  // The end pointer sets the length, since the buffer holds no terminator.
  out->assign(buffer, next);
  return true;
#endif
}

// The expected texts in UTF-8, row by row.
const std::vector<const char*> kStageTexts = {
    u8"レジッタ",   u8"イルード",     u8"クリエイラ", u8"ダラント",   u8"トルス",
    u8"ルーベン",   u8"テルア",       u8"グランダ",   u8"モンタン",   u8"チッタバサ",
    u8"レブレント", u8"オルター",     u8"ベルナード", u8"リヒター",   u8"カルドナ",
    u8"ジュアレス", u8"スピリアーナ", u8"キニアン",   u8"ガサイ",     u8"ガーディア",
    u8"カーボ",     u8"ドゥガール",   u8"レンガルト", u8"ビスアドム", u8"闇の時空",
    u8"エピローグ"};
// Rows 0 and 2 keep their dashes here, because dropping a placeholder would shift every later
// character against its row.
const std::vector<const char*> kCharacterTexts = {
    u8"--------", u8"ミリアナ",   u8"--------",   u8"ラッセ",   u8"キリノア",   u8"アルディーヌ",
    u8"タニア",   u8"アスティア", u8"アンバード", u8"パメラ",   u8"カレラ",     u8"モルン",
    u8"ファーナ", u8"ティキ",     u8"ビュリ",     u8"ジェリー", u8"メイ",       u8"イノア",
    u8"リムリー", u8"バネッサ",   u8"エリーナ",   u8"ファニス", u8"シュフィー", u8"レイシア",
    u8"マレーナ", u8"アーネス",   u8"ノリス",     u8"アルシャ", u8"ナオ",       u8"エレシス",
    u8"クレア",   u8"ランディス"};
// The last text ends in half-width (*), which is one byte per character in code page 932, unlike
// the full-width brackets in the skill texts.
const std::vector<const char*> kClassTexts = {u8"ファイター",   u8"ウィッチ",     u8"クレリック",
                                              u8"アーチャー",   u8"グラップラー", u8"シーフ",
                                              u8"ファイター(*)"};
// Listed by row and not by stored value: the first text is row 0, which a party file stores as 1.
const std::vector<const char*> kAttributeTexts = {u8"火", u8"水", u8"風", u8"地", u8"光", u8"闇"};
// Entries 43 and 44 are equal on purpose and both are needed: with one left out, all later skills
// would be compared with the wrong row.
const std::vector<const char*> kSkillTexts = {u8"リカバ",
                                              u8"射る",
                                              u8"乱れ撃ち",
                                              u8"刺す",
                                              u8"ナイフ投げ",
                                              u8"トラップ（火）",
                                              u8"トラップ（水）",
                                              u8"トラップ（風）",
                                              u8"トラップ（地）",
                                              u8"トラップ（光）",
                                              u8"トラップ（闇）",
                                              u8"盗む",
                                              u8"殴る（クレリック）",
                                              u8"ヒーリング",
                                              u8"クリアサン",
                                              u8"リサレクション",
                                              u8"ファイヤー",
                                              u8"ウォーター",
                                              u8"ストーム",
                                              u8"ロック",
                                              u8"ルミナス",
                                              u8"ダークネス",
                                              u8"ファイアストーム",
                                              u8"アイスピック",
                                              u8"サンダー",
                                              u8"グレートロック",
                                              u8"ホワイトレイン",
                                              u8"ダークアイ",
                                              u8"ディフレクト",
                                              u8"レジスト",
                                              u8"ウィーク",
                                              u8"ストロング",
                                              u8"スキルロック",
                                              u8"ポイズン",
                                              u8"ダーク",
                                              u8"スリープ",
                                              u8"パラライズ",
                                              u8"コンフィ",
                                              u8"チャーム",
                                              u8"ストーン",
                                              u8"斬る（グラップラー）",
                                              u8"突く（グラップラー）",
                                              u8"蹴る（グラップラー）",
                                              u8"殴る（グラップラー）",
                                              u8"殴る（グラップラー）",
                                              u8"ソニックショット",
                                              u8"百歩脚",
                                              u8"エアスラッシュ",
                                              u8"気弾",
                                              u8"フラッシュパンチ",
                                              u8"トルネード",
                                              u8"ブラディーダンス",
                                              u8"飛燕連脚",
                                              u8"天魔砕星",
                                              u8"デンジェルブロー",
                                              u8"斬る（ファイター）",
                                              u8"スプラッシュ（風）",
                                              u8"ミラージュソード（光）",
                                              u8"エンジェルソード（闇）",
                                              u8"バルキリーハート（地）",
                                              u8"ロイヤルソード（火）",
                                              u8"ホーリーシャワー（水）",
                                              u8"ルミナスソード（光）",
                                              u8"コンフィソード",
                                              u8"ソウルクラッシュ",
                                              u8"ドラゴンバスター",
                                              u8"トリプルソード",
                                              u8"トリプルアタック",
                                              u8"ダークアタック-1",
                                              u8"ダークアタック-2",
                                              u8"暗闇の剣（？）",
                                              u8"封印の剣（？）",
                                              u8"麻痺の剣（？）",
                                              u8"混乱の剣（？）",
                                              u8"ブラディクロー",
                                              u8"ドレイン",
                                              u8"シャイニング",
                                              u8"ポイズンミスト",
                                              u8"拡散乱れ撃ち",
                                              u8"暗闇の矢",
                                              u8"封印の矢",
                                              u8"麻痺の矢",
                                              u8"毒の矢",
                                              u8"--------"};

// One table with what is expected of it. The counts and lengths are written out by hand and not
// taken from the tables, so a row added to both the table and the text list still fails until the
// number here is changed.
struct TableCase {
  // Used for failure messages and as the suffix of the generated test name, so it must be unique
  // and made of letters, digits or underscores.
  const char* name;
  // Points at the global table, so copying a case copies no rows.
  const VocabularyTable* table;
  const std::vector<const char*>* texts;
  int count;
  std::size_t longest;  // bytes, without the NUL
};

// The lengths follow from the texts: class row 6 has five two-byte characters and three
// single-byte ones, 5 * 2 + 3 = 13, and the longest skills have eleven two-byte characters, 22
// bytes.
const TableCase kTableCases[] = {
    {"Stage", &kStageNames, &kStageTexts, 26, 12},
    {"Character", &kCharacterNames, &kCharacterTexts, 32, 12},
    {"Class", &kClassNames, &kClassTexts, 7, 13},
    {"Attribute", &kAttributeNames, &kAttributeTexts, 6, 2},
    {"Skill", &kSkillNames, &kSkillTexts, 84, 22},
};

// Failure messages name the table rather than dumping the struct's bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// Carries no state of its own; each TEST_P below runs once per entry of kTableCases.
class VocabularyTableTest : public testing::TestWithParam<TableCase> {};

// Converts each UTF-8 text at run time and compares it with the compiled row, first the text up to
// its NUL and then the rest of the 512 bytes.
TEST_P(VocabularyTableTest, EveryRowHoldsItsTextInCodePage932WithZeroFill) {
  const TableCase& c = GetParam();
  // Both sizes are asserted before the loop, since a failed ASSERT leaves the test and the loop
  // then cannot index past the end of the text list.
  ASSERT_EQ(c.texts->size(), static_cast<std::size_t>(c.count));
  ASSERT_EQ(c.table->count(), c.count);
  for (int row = 0; row < c.count; ++row) {
    // Adds the row number to any failure in this pass, including those from the ASSERT lines.
    SCOPED_TRACE(testing::Message() << "row " << row);
    std::string expected;
    ASSERT_TRUE(ToCodePage932((*c.texts)[row], &expected));
    // Strictly less, so that at least one byte is left for the NUL and the fill check below has
    // something to look at.
    ASSERT_LT(expected.size(), kVocabularyRowSize);
    const char* text = c.table->Text(row);
    // Building a string from the pointer stops at the first NUL, so bytes after it are left to the
    // next check.
    EXPECT_EQ(std::string(text), expected);
    // Starts at the place of the NUL: a 2-byte attribute text has bytes 2 to 511 checked. Reading
    // the full 512 bytes is valid only because the row is inside the table; the empty text for
    // other rows is far shorter.
    EXPECT_TRUE(std::all_of(text + expected.size(), text + kVocabularyRowSize,
                            [](char byte) { return byte == '\0'; }));
  }
}

// Pins the length itself, in bytes and not in characters, so that a change to the longest name is
// noticed even when the row and its expected text were changed together.
TEST_P(VocabularyTableTest, LongestRowHasTheExpectedLength) {
  const TableCase& c = GetParam();
  std::size_t longest = 0;
  for (int row = 0; row < c.table->count(); ++row) {
    longest = std::max(longest, std::strlen(c.table->Text(row)));
  }
  // Equality catches both a longer name and the loss of the longest one.
  EXPECT_EQ(longest, c.longest);
}

TEST_P(VocabularyTableTest, RowsOutsideTheTableReadEmpty) {
  const VocabularyTable& table = *GetParam().table;
  // Covers the rows just outside both ends and the extremes of int. For the attribute table these
  // are -1, 6, 7, INT_MAX and INT_MIN.
  for (int row : {-1, table.count(), table.count() + 1, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    EXPECT_FALSE(table.HasRow(row));
    // Compares the content, so the result must be a readable empty string and not a null pointer.
    EXPECT_STREQ(table.Text(row), "");
  }
  // The same borders from the inside, so a HasRow that refused everything would not pass.
  EXPECT_TRUE(table.HasRow(0));
  EXPECT_TRUE(table.HasRow(table.count() - 1));
}

// Without this the parameterized tests above would have no cases to run. The lambda names them by
// table in place of a bare index, as in
// AllTables/VocabularyTableTest.RowsOutsideTheTableReadEmpty/Skill.
INSTANTIATE_TEST_SUITE_P(AllTables, VocabularyTableTest, testing::ValuesIn(kTableCases),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.name);
                         });

// Takes the maximum over all five tables, so anything sized for the longest name has one number to
// rely on.
TEST(VocabularyTest, LongestTextOfAllTablesIs22Bytes) {
  std::size_t longest = 0;
  for (const TableCase& c : kTableCases) {
    for (int row = 0; row < c.table->count(); ++row) {
      longest = std::max(longest, std::strlen(c.table->Text(row)));
    }
  }
  // Equals the skill entry in kTableCases, the largest there; a longer name needs both numbers
  // changed.
  EXPECT_EQ(longest, 22u);
}

TEST(VocabularyTest, CharacterNamesFitTheSixteenByteNameField) {
  for (int row = 0; row < kCharacterNames.count(); ++row) {
    // The 1 is the terminating NUL. The longest character name has 12 bytes, so it needs 13 of the
    // 16.
    EXPECT_LE(std::strlen(kCharacterNames.Text(row)) + 1, 16u) << "row " << row;
  }
}

// Rows whose exact bytes are easy to get wrong: a second byte 0x5C (a
// backslash in ASCII), and half-width against full-width punctuation.
TEST(VocabularyTest, SelectedRowsHoldTheseExactBytes) {
  // Names one row and the bytes it must hold.
  struct Case {
    const VocabularyTable* table;
    int row;
    // Written as hex escapes, so the expectation does not depend on the source or execution
    // character set. It must contain no zero byte, because the comparison stops there.
    const char* bytes;
  };
  // Skill rows 45 and 64 begin with the pair 83 5C, and rows 57 and 66 have it further in. Skill
  // row 68 ends in the single bytes 2D 31, while row 70 has two-byte brackets and question mark
  // and class row 6 has one-byte brackets.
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
    // Comparing strings and not pointers makes a failure print both texts.
    EXPECT_EQ(std::string(c.table->Text(c.row)), std::string(c.bytes)) << "row " << c.row;
  }
}

// Checks single values against each mapping, chosen mainly at the borders where a row turns into
// -1.
TEST(VocabularyMappingTest, RowForStoredValue) {
  struct Case {
    const char* what;
    // The five mappings share this signature, which lets one loop run them all.
    int (*row_for_value)(std::uint8_t);
    std::uint8_t value;
    int row;
  };
  // For a table that stores the row itself, the pair to watch is the last row and the value after
  // it, such as stage 25 and 26. Attributes are shifted, so both ends matter: 0 gives -1, 1 gives
  // row 0, 6 gives row 5 and 7 gives -1.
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
      {"skill", SkillRowForValue, 83, kSkillNoneRow},
      {"skill", SkillRowForValue, 84, -1},
      {"skill", SkillRowForValue, 254, -1},
      {"skill", SkillRowForValue, kSkillNone, kSkillNoneRow},
  };
  for (const Case& c : cases) {
    // The value is widened to int for the message, because a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(c.row_for_value(c.value), c.row) << c.what << " value " << int{c.value};
  }
}

// Covers attributes and skills only, the two kinds whose stored value can differ from the row.
TEST(VocabularyMappingTest, StoredValueForRow) {
  struct Case {
    const char* what;
    std::uint8_t (*value_for_row)(int);
    int row;
    std::uint8_t value;
  };
  // Attribute row 5 must store 6, and skill row 83 must store 255; the other skill rows store
  // their own number.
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
    // Both sides are widened to int so that a failure shows numbers and not characters.
    EXPECT_EQ(int{c.value_for_row(c.row)}, int{c.value}) << c.what << " row " << c.row;
  }
}

// Writing a row and reading the stored value back must select the same row.
TEST(VocabularyMappingTest, EveryRowSurvivesAWriteAndARead) {
  // Runs through every row, where the two tests above only sample: row 0 is written as 1 and read
  // back as 0.
  for (int row = 0; row < kAttributeNames.count(); ++row) {
    EXPECT_EQ(AttributeRowForValue(AttributeValueForRow(row)), row) << "attribute row " << row;
  }
  // Also proves that no two skills share a stored value, since one of them would then come back as
  // the other. Rows 43 and 44 look the same on screen, but stay apart here.
  for (int row = 0; row < kSkillNames.count(); ++row) {
    EXPECT_EQ(SkillRowForValue(SkillValueForRow(row)), row) << "skill row " << row;
  }
}

// Tries all 256 byte values on each mapping, so that whatever a file holds, the result is either
// -1 or a row that has a text.
TEST(VocabularyMappingTest, NoStoredValueShowsARowOutsideItsTable) {
  struct Case {
    const char* what;
    // Must be the table that belongs to the mapping in the same case, since the row is checked
    // against its count.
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
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int value = 0; value <= 255; ++value) {
      const int row = c.row_for_value(static_cast<std::uint8_t>(value));
      // Attribute value 200, for instance, becomes 199, which is outside the 6 rows, and so must
      // come back as -1.
      EXPECT_TRUE(row == -1 || c.table->HasRow(row)) << c.what << " value " << value;
    }
  }
}

// Checks the rule over slots 0 to 8, with each case covering a run of slots that share one answer.
TEST(VocabularyMappingTest, CharacterRule) {
  struct Case {
    int row;
    int first_slot;
    // Inclusive, so a case for one slot has the same first and last slot.
    int last_slot;
    bool allowed;
  };
  // Row 31 takes two cases because its answer changes after slot 0. Rows 1, 3 and 30 are
  // neighbours of the restricted rows and show that the rule does not spill over to them.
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
      // The message names both row and slot, since one case can fail for part of its range.
      EXPECT_EQ(IsCharacterAllowed(c.row, slot), c.allowed) << "row " << c.row << " slot " << slot;
    }
  }
}

}  // namespace
