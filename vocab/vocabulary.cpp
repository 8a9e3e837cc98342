// The game's names, written here in UTF-8; -fexec-charset=CP932 stores them
// as the Shift-JIS bytes the ANSI controls show unchanged.
#include "vocab/vocabulary.h"

#include <iterator>

namespace {

// Holds one fixed-size row per name and maps the bytes a party file stores to row numbers and
// back. A lookup goes from stored value to row through the RowForValue functions, then from row to
// text through the table objects, while -1 means that there is no row to show. A row's position is
// its identity, so inserting, removing or reordering rows changes what existing stored values
// mean. Characters, classes and stages store the row itself, attributes are shifted by one, and
// skills reserve a separate value for none.
const VocabularyRow kStageRows[] = {
    "レジッタ",      // 0
    "イルード",      // 1
    "クリエイラ",    // 2
    "ダラント",      // 3
    "トルス",        // 4
    "ルーベン",      // 5
    "テルア",        // 6
    "グランダ",      // 7
    "モンタン",      // 8
    "チッタバサ",    // 9
    "レブレント",    // 10
    "オルター",      // 11
    "ベルナード",    // 12
    "リヒター",      // 13
    "カルドナ",      // 14
    "ジュアレス",    // 15
    "スピリアーナ",  // 16
    "キニアン",      // 17
    "ガサイ",        // 18
    "ガーディア",    // 19
    "カーボ",        // 20
    "ドゥガール",    // 21
    "レンガルト",    // 22
    "ビスアドム",    // 23
    "闇の時空",      // 24
    "エピローグ",    // 25
};

// Rows 0 and 2 are placeholders that a member write never stores; the last
// row belongs to the first member slot only.
const VocabularyRow kCharacterRows[] = {
    "--------",      // 0
    "ミリアナ",      // 1
    "--------",      // 2
    "ラッセ",        // 3
    "キリノア",      // 4
    "アルディーヌ",  // 5
    "タニア",        // 6
    "アスティア",    // 7
    "アンバード",    // 8
    "パメラ",        // 9
    "カレラ",        // 10
    "モルン",        // 11
    "ファーナ",      // 12
    "ティキ",        // 13
    "ビュリ",        // 14
    "ジェリー",      // 15
    "メイ",          // 16
    "イノア",        // 17
    "リムリー",      // 18
    "バネッサ",      // 19
    "エリーナ",      // 20
    "ファニス",      // 21
    "シュフィー",    // 22
    "レイシア",      // 23
    "マレーナ",      // 24
    "アーネス",      // 25
    "ノリス",        // 26
    "アルシャ",      // 27
    "ナオ",          // 28
    "エレシス",      // 29
    "クレア",        // 30
    "ランディス",    // 31
};

// Row 6 is a class of its own, not another spelling of row 0.
const VocabularyRow kClassRows[] = {
    "ファイター",     // 0
    "ウィッチ",       // 1
    "クレリック",     // 2
    "アーチャー",     // 3
    "グラップラー",   // 4
    "シーフ",         // 5
    "ファイター(*)",  // 6
};

// Stored as row + 1.
const VocabularyRow kAttributeRows[] = {
    "火",  // 0
    "水",  // 1
    "風",  // 2
    "地",  // 3
    "光",  // 4
    "闇",  // 5
};

// Rows 43 and 44 share a text but are two skills. The last row stands for
// no skill.
const VocabularyRow kSkillRows[] = {
    "リカバ",                  // 0
    "射る",                    // 1
    "乱れ撃ち",                // 2
    "刺す",                    // 3
    "ナイフ投げ",              // 4
    "トラップ（火）",          // 5
    "トラップ（水）",          // 6
    "トラップ（風）",          // 7
    "トラップ（地）",          // 8
    "トラップ（光）",          // 9
    "トラップ（闇）",          // 10
    "盗む",                    // 11
    "殴る（クレリック）",      // 12
    "ヒーリング",              // 13
    "クリアサン",              // 14
    "リサレクション",          // 15
    "ファイヤー",              // 16
    "ウォーター",              // 17
    "ストーム",                // 18
    "ロック",                  // 19
    "ルミナス",                // 20
    "ダークネス",              // 21
    "ファイアストーム",        // 22
    "アイスピック",            // 23
    "サンダー",                // 24
    "グレートロック",          // 25
    "ホワイトレイン",          // 26
    "ダークアイ",              // 27
    "ディフレクト",            // 28
    "レジスト",                // 29
    "ウィーク",                // 30
    "ストロング",              // 31
    "スキルロック",            // 32
    "ポイズン",                // 33
    "ダーク",                  // 34
    "スリープ",                // 35
    "パラライズ",              // 36
    "コンフィ",                // 37
    "チャーム",                // 38
    "ストーン",                // 39
    "斬る（グラップラー）",    // 40
    "突く（グラップラー）",    // 41
    "蹴る（グラップラー）",    // 42
    "殴る（グラップラー）",    // 43
    "殴る（グラップラー）",    // 44
    "ソニックショット",        // 45
    "百歩脚",                  // 46
    "エアスラッシュ",          // 47
    "気弾",                    // 48
    "フラッシュパンチ",        // 49
    "トルネード",              // 50
    "ブラディーダンス",        // 51
    "飛燕連脚",                // 52
    "天魔砕星",                // 53
    "デンジェルブロー",        // 54
    "斬る（ファイター）",      // 55
    "スプラッシュ（風）",      // 56
    "ミラージュソード（光）",  // 57
    "エンジェルソード（闇）",  // 58
    "バルキリーハート（地）",  // 59
    "ロイヤルソード（火）",    // 60
    "ホーリーシャワー（水）",  // 61
    "ルミナスソード（光）",    // 62
    "コンフィソード",          // 63
    "ソウルクラッシュ",        // 64
    "ドラゴンバスター",        // 65
    "トリプルソード",          // 66
    "トリプルアタック",        // 67
    "ダークアタック-1",        // 68
    "ダークアタック-2",        // 69
    "暗闇の剣（？）",          // 70
    "封印の剣（？）",          // 71
    "麻痺の剣（？）",          // 72
    "混乱の剣（？）",          // 73
    "ブラディクロー",          // 74
    "ドレイン",                // 75
    "シャイニング",            // 76
    "ポイズンミスト",          // 77
    "拡散乱れ撃ち",            // 78
    "暗闇の矢",                // 79
    "封印の矢",                // 80
    "麻痺の矢",                // 81
    "毒の矢",                  // 82
    "--------",                // 83
};

// With 84 skill rows, 84 - 1 is 83. Adding a skill without moving kSkillNoneRow stops the build
// here, before the mappings can treat a real skill as no skill.
static_assert(std::size(kSkillRows) - 1 == kSkillNoneRow, "the no-skill row must be the last");
// The table has 32 rows, well below 255. Were it to grow to 256 rows, the value that ends a roster
// would also name a character.
static_assert(std::size(kCharacterRows) < kRosterEnd, "the roster end must not be a character row");

// Both read "--------"; they must never reach a party file.
constexpr int kCharacterPlaceholderRows[] = {0, 2};

// Takes an int so that a value already shifted below zero can be tested: attribute value 0 arrives
// as -1 and stays -1.
int RowOrNone(const VocabularyTable& table, int row) { return table.HasRow(row) ? row : -1; }

}  // namespace

// The table objects keep a pointer to these arrays and copy no text, so the arrays must live as
// long as the program. The constructor is constexpr and its arguments are constant, so the objects
// are ready before any dynamic initialization. The extern declarations in the header give these
// const objects external linkage.
const VocabularyTable kStageNames(kStageRows);
const VocabularyTable kCharacterNames(kCharacterRows);
const VocabularyTable kClassNames(kClassRows);
const VocabularyTable kAttributeNames(kAttributeRows);
const VocabularyTable kSkillNames(kSkillRows);

// The byte widens to int unchanged: 25 gives row 25, and 26 gives -1.
int StageRowForValue(std::uint8_t value) { return RowOrNone(kStageNames, value); }

// Placeholder rows 0 and 2 are still returned, because this answers what to show;
// IsCharacterAllowed decides what may be written.
int CharacterRowForValue(std::uint8_t value) { return RowOrNone(kCharacterNames, value); }

// Values 0 to 6 are rows, and 7 and above give -1.
int ClassRowForValue(std::uint8_t value) { return RowOrNone(kClassNames, value); }

// A stored 0 falls below row 0 and has no row.
int AttributeRowForValue(std::uint8_t value) { return RowOrNone(kAttributeNames, value - 1); }

// The no-skill row stands for the stored kSkillNone alone: a stored 83 is no
// value the editor writes, and would be rewritten as 255.
int SkillRowForValue(std::uint8_t value) {
  // This test comes first because 255 would otherwise fail the range check below and read as -1.
  if (value == kSkillNone) return kSkillNoneRow;
  // The strict comparison keeps 83 out, although the table does have that row. Values 0 to 82
  // pass, and 83 to 254 give -1.
  return value < kSkillNoneRow ? RowOrNone(kSkillNames, value) : -1;
}

// The inverse of AttributeRowForValue: row 5 stores 6. The row is not checked, and -1 would store
// 0, which reads back as no row.
std::uint8_t AttributeValueForRow(int row) { return static_cast<std::uint8_t>(row + 1); }

// The inverse of SkillRowForValue for rows 0 to 83. The caller must pass a row of the table, since
// other ints are simply cut down to a byte.
std::uint8_t SkillValueForRow(int row) {
  // Row 83 stores 255 and not 83, which the reading side would refuse.
  return row == kSkillNoneRow ? kSkillNone : static_cast<std::uint8_t>(row);
}

// Applies three tests in turn: the row exists, it is no placeholder, and the last row is asked for
// in slot 0 only. The slot is compared with 0 and not otherwise checked, so its range is up to the
// caller.
bool IsCharacterAllowed(int row, int slot) {
  if (!kCharacterNames.HasRow(row)) return false;
  for (int placeholder : kCharacterPlaceholderRows) {
    if (row == placeholder) return false;
  }
  // The last row is derived from the count, now 31. Appending a character would move this
  // restriction to the new row and free row 31 for all slots.
  return row != kCharacterNames.count() - 1 || slot == 0;
}
