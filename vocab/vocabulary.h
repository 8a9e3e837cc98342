// The game's names for stages, characters, classes, attributes and skills,
// compiled in as Shift-JIS (code page 932) rows, and the mappings between
// table rows and the values a party file stores.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kVocabularyRowSize = 512;

using VocabularyRow = char[kVocabularyRowSize];

// A read-only table of 512-byte rows, each a NUL-terminated Shift-JIS name
// with zero fill. The row count comes from the array the table is made from.
class VocabularyTable {
 public:
  template <std::size_t N>
  constexpr explicit VocabularyTable(const VocabularyRow (&rows)[N])
      : rows_(rows), count_(static_cast<int>(N)) {}

  constexpr int count() const { return count_; }
  constexpr bool HasRow(int row) const { return row >= 0 && row < count_; }
  // The row's text, or "" for a row the table does not have: no lookup
  // ever reads outside the table.
  const char* Text(int row) const { return HasRow(row) ? rows_[row] : ""; }

 private:
  const VocabularyRow* rows_;
  int count_;
};

extern const VocabularyTable kStageNames;
extern const VocabularyTable kCharacterNames;
extern const VocabularyTable kClassNames;
extern const VocabularyTable kAttributeNames;
extern const VocabularyTable kSkillNames;

// The last skill row, "--------", stands for no skill.
inline constexpr int kSkillNoneRow = 83;
// The stored skill value for no skill (the low byte of -1).
inline constexpr std::uint8_t kSkillNone = 255;
// The character value that ends a roster; not a row of kCharacterNames.
inline constexpr std::uint8_t kRosterEnd = 255;

// Row shown for a stored value, or -1 when the value has no row.
int StageRowForValue(std::uint8_t value);
int CharacterRowForValue(std::uint8_t value);
int ClassRowForValue(std::uint8_t value);
int AttributeRowForValue(std::uint8_t value);  // stored as row + 1
int SkillRowForValue(std::uint8_t value);      // kSkillNone alone shows as kSkillNoneRow

// Stored value for a selected row; the row must be one of the table's.
std::uint8_t AttributeValueForRow(int row);
std::uint8_t SkillValueForRow(int row);  // kSkillNoneRow stores kSkillNone

// The character rule of a member write: the two placeholder rows are never
// stored, and the last row only in the first slot.
bool IsCharacterAllowed(int row, int slot);
