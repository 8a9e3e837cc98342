// Reads and writes of party files that open: what each operation takes from
// and leaves in the file, and the limits and checks in front of a write.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/file.h"
#include "save/roster.h"
#include "test_support.h"
#include "testsupport/shown_texts.h"
#include "testsupport/sjis.h"

namespace {

// Most tests here write a party file of generated bytes, set known values at the offsets under
// test, run an operation through the recording wrapper and compare the file's bytes, the held
// state and the logged accesses with what was expected. The generated filler makes a stray write
// or a read from a wrong offset likely to show. File, held state and logs outlive a single
// operation, so the loops write a fresh file and rebuild or clear what the previous case left
// before they run the next one. Write expectations are ordered lists of offset and bytes, which
// serve both as the file's new content and as the expected write log.
class PartyFileTest : public ::testing::Test {
 protected:
  // The order of these members matters. They are destroyed in reverse, so the wrapper goes before
  // the CFile it was built on, and both go before the folder that holds the file.
  TempWorkingFolder folder_{"yrrn-save"};
  CFile cfile_;
  ProbeFile file_{cfile_};
  std::unique_ptr<HeldState> held_ = MakeHeldState();
};

TEST_F(PartyFileTest, ReadBasicDataTakesTheStoredValues) {
  struct Case {
    std::uint8_t search;
    Bytes money;
    std::uint8_t level;
    BasicData read;
  };
  // Money is two bytes, low byte first: 16 + 39 * 256 = 10000 and 44 + 1 * 256 = 300. A read does
  // not limit what it finds: a search of 200 or a money of 65535 comes back as stored, though a
  // write would bring them down to 20 and 10000.
  const Case cases[] = {
      {200, {16, 39}, 42, {200, 10000, 42}},
      {0, {255, 255}, 255, {0, 65535, 255}},
      {20, {44, 1}, 1, {20, 300, 1}},
  };
  for (const Case& c : cases) {
    Bytes bytes = RandomBytes(kLayoutSize, 11);
    bytes[kAtSearch] = c.search;
    Put(bytes, kAtMoney, c.money);
    bytes[kAtPartyLevel] = c.level;
    WriteFileBytes(kPartyName, bytes);
    file_.accesses.clear();

    // No stored byte or pair of bytes can read as -1, so a field the read left out would fail the
    // comparisons below.
    BasicData data{-1, -1, -1};
    ASSERT_EQ(ReadBasicData(file_, kPartyName, data), Outcome::kDone);
    EXPECT_EQ(data.search, c.read.search);
    EXPECT_EQ(data.money, c.read.money);
    EXPECT_EQ(data.level, c.read.level);
    EXPECT_FALSE(file_.IsOpen());
    // One seek and one read of the field's width per field.
    const std::vector<Access> reads = {
        {'r', kAtSearch, 1}, {'r', kAtMoney, 2}, {'r', kAtPartyLevel, 1}};
    EXPECT_EQ(file_.accesses, reads);
  }
}

// Of each skill all four bytes: whether they are a row's bytes decides what
// the panel shows, and so what a write may store.
TEST_F(PartyFileTest, ReadMemberTakesEachFieldAndAllFourBytesOfASkill) {
  // The low byte comes first and the three upper bytes decide whether it counts. {82, 0, 0, 0} is
  // row 82 and four times 255 is row 83, but {5, 1, 0, 0} is no row because of the 1, and {1, 255,
  // 255, 255} none because those upper bytes belong to 255.
  const Bytes storedSkills[kSkillCount] = {{255, 255, 255, 255}, {5, 1, 0, 0},      {0, 0, 0, 0},
                                           {82, 0, 0, 0},        {83, 0, 0, 0},     {44, 0, 0, 0},
                                           {255, 0, 0, 0},       {1, 255, 255, 255}};
  const std::uint8_t readSkills[kSkillCount] = {255, 5, 0, 82, 83, 44, 255, 1};
  // The rows these four bytes are: -1 where they are no row's (83 is the
  // no-skill row's place in the table, not its stored value).
  const int skillRows[kSkillCount] = {83, -1, 0, 82, -1, 44, -1, -1};
  struct Case {
    const char* label;
    int slot;
    int rosterCharacter;  // the slot's byte when the roster is read; -1: no roster read
    std::uint8_t character;
    const char* name;
  };
  // The held character and the file's differ in the first three cases, with 255 on either side, so
  // a read that relied on the roster would fail. Row 31 is the last with a name: 32, 40 and 255
  // give an empty one, while row 0 has dashes for its name.
  const Case cases[] = {
      {"changed since the roster", 0, 3, 1, "ミリアナ"},
      {"at the roster's end", 4, 255, 31, "ランディス"},
      {"roster ended here since", 2, 5, 255, ""},
      {"no roster, no row", 8, -1, 40, ""},
      {"no roster, first row", 6, -1, 0, "--------"},
      {"one behind the last row", 3, -1, 32, ""},
  };
  for (const Case& c : cases) {
    Bytes bytes = RandomBytes(kLayoutSize, 12);
    const std::int64_t o = SlotAt(c.slot);
    held_ = MakeHeldState();
    // The slots in front get character 1, since a 255 among the generated bytes would end the
    // roster before it reached the slot under test.
    if (c.rosterCharacter >= 0) {
      // The roster reaches the slot, and there holds another character.
      for (int s = 0; s < c.slot; ++s) bytes[SlotAt(s) + kAtCharacter] = 1;
      bytes[o + kAtCharacter] = static_cast<std::uint8_t>(c.rosterCharacter);
      WriteFileBytes(kPartyName, bytes);
      ASSERT_EQ(ReadRoster(file_, kPartyName, held_->roster), Outcome::kDone) << c.label;
    }
    // From here the bytes differ from what the roster was read from. The second write of the file
    // plays the part of a change made behind the held state's back.
    bytes[o + kAtCharacter] = c.character;
    bytes[o + kAtClass] = 6;
    bytes[o + kAtAttribute] = 3;
    bytes[o + kAtLevel] = 99;
    bytes[o + kAtMovement] = 7;
    bytes[o + kAtJump] = 200;
    for (int k = 0; k < kSkillCount; ++k) Put(bytes, SkillAt(c.slot, k), storedSkills[k]);
    WriteFileBytes(kPartyName, bytes);
    file_.accesses.clear();

    // The whole record comes from this read; the other slots and the count stay.
    auto expected = std::make_unique<HeldState>(*held_);
    // The expected state starts as a copy of the held one and only this slot's record is edited,
    // so the one comparison below also catches a change to another slot, the count or the basic
    // data.
    MemberRecord& member = expected->roster.members[c.slot];
    member.character = c.character;
    // Cleared first, so that nothing of a longer name held before stays behind the NUL of a
    // shorter one.
    std::memset(member.name, 0, sizeof member.name);
    std::strcpy(member.name, c.name);
    member.classIndex = 6;
    member.attribute = 3;
    member.level = 99;
    member.movement = 7;
    member.jump = 200;
    std::memcpy(member.skills, readSkills, sizeof readSkills);
    for (int k = 0; k < kSkillCount; ++k) {
      // The low byte lives in skills, so byte b of the file goes to index b - 1 here: {5, 1, 0, 0}
      // becomes a skill of 5 with the upper bytes 1, 0, 0.
      for (int b = 1; b < kSkillWidth; ++b) member.skillUpper[k][b - 1] = storedSkills[k][b];
    }

    ASSERT_EQ(ReadMember(file_, kPartyName, c.slot, held_->roster), Outcome::kDone) << c.label;
    // The unary plus turns the bytes into ints, so a failure prints numbers and not characters.
    EXPECT_EQ(+held_->roster.members[c.slot].character, +c.character) << c.label;
    EXPECT_STREQ(held_->roster.members[c.slot].name, c.name) << c.label;
    EXPECT_TRUE(SameHeldAll(*held_, *expected)) << c.label;
    for (int k = 0; k < kSkillCount; ++k) {
      EXPECT_EQ(SkillRowOf(held_->roster.members[c.slot], k), skillRows[k])
          << c.label << ", skill " << k;
    }
    // The name field is missing from this list on purpose: the name follows from the character's
    // number, and the random bytes in the file's name field are not looked at. The order counts
    // too, as the two lists are compared element by element.
    std::vector<Access> reads = {{'r', o + kAtCharacter, 1}, {'r', o + kAtClass, 1},
                                 {'r', o + kAtAttribute, 1}, {'r', o + kAtLevel, 1},
                                 {'r', o + kAtMovement, 1},  {'r', o + kAtJump, 1}};
    for (int k = 0; k < kSkillCount; ++k) {
      reads.push_back({'r', SkillAt(c.slot, k), static_cast<std::size_t>(kSkillWidth)});
    }
    EXPECT_EQ(file_.accesses, reads) << c.label;
  }
}

TEST_F(PartyFileTest, RosterEndsAtTheFirstRosterEnd) {
  struct Case {
    const char* label;
    std::array<int, kMemberSlotCount> characters;
    int count;
    std::vector<const char*> names;
  };
  // Only 255 ends a roster. In "three" the 255 in slot 3 hides the 7 behind it, and in "without
  // rows" 0, 32 and 254 still count as members, two of them nameless. Row 31 in slot 1 is read
  // like any other, though a write would refuse it there.
  const Case cases[] = {
      {"empty", {255, 1, 3, 4, 5, 6, 7, 8, 9}, 0, {}},
      {"three", {1, 31, 5, 255, 7, 255, 9, 10, 11}, 3, {"ミリアナ", "ランディス", "アルディーヌ"}},
      {"full",
       {1, 3, 4, 5, 6, 7, 8, 9, 10},
       9,
       {"ミリアナ", "ラッセ", "キリノア", "アルディーヌ", "タニア", "アスティア", "アンバード",
        "パメラ", "カレラ"}},
      {"without rows", {0, 32, 254, 255, 1, 1, 1, 1, 1}, 3, {"--------", "", ""}},
  };
  for (const Case& c : cases) {
    Bytes bytes = RandomBytes(kLayoutSize, 13);
    for (int s = 0; s < kMemberSlotCount; ++s) {
      bytes[SlotAt(s) + kAtCharacter] = static_cast<std::uint8_t>(c.characters[s]);
    }
    bytes[SlotAt(kMemberSlotCount)] = 255;  // right behind slot 8: never read
    WriteFileBytes(kPartyName, bytes);
    held_ = MakeHeldState();
    const auto before = std::make_unique<HeldState>(*held_);
    file_.accesses.clear();

    ASSERT_EQ(ReadRoster(file_, kPartyName, held_->roster), Outcome::kDone) << c.label;
    EXPECT_EQ(held_->roster.count, c.count) << c.label;
    for (int s = 0; s < kMemberSlotCount; ++s) {
      const MemberRecord& member = held_->roster.members[s];
      // Starts as the record held before the read, so slots from the count on must come through
      // untouched, and a listed slot must keep its class, numbers and skills.
      MemberRecord expected = before->roster.members[s];
      if (s < c.count) {
        // Only character and name change.
        expected.character = static_cast<std::uint8_t>(c.characters[s]);
        std::memset(expected.name, 0, sizeof expected.name);
        std::strcpy(expected.name, c.names[s]);
      }
      EXPECT_TRUE(SameRecord(member, expected)) << c.label << " slot " << s << " " << member.name;
    }
    std::vector<Access> reads;
    // The read that finds the 255 is part of the list, hence s <= c.count: a count of 3 takes four
    // reads, a count of 0 takes one. A full roster stops after nine, without looking for an end
    // behind slot 8.
    for (int s = 0; s < kMemberSlotCount && s <= c.count; ++s) reads.push_back({'r', SlotAt(s), 1});
    EXPECT_EQ(file_.accesses, reads) << c.label;
  }
}

// The fields a write must leave, in the order written.
using Fields = std::vector<std::pair<std::int64_t, Bytes>>;

// -1 (or nullptr) for a field that must not be written; a skill of 255 is
// written as no skill, FF FF FF FF.
Fields MemberFields(int slot, int character, const char* name, int classIndex, int attribute,
                    int level, int movement, int jump, const std::array<int, kSkillCount>& skills,
                    int stage = -1) {
  // The order of the pushes below is part of the expectation, because the caller compares the
  // write log in this order: character, name, class, attribute, the three numbers, the skills,
  // then the stage.
  const std::int64_t o = SlotAt(slot);
  auto byte = [](int value) { return Bytes{static_cast<std::uint8_t>(value)}; };
  Fields fields;
  if (character >= 0) fields.push_back({o + kAtCharacter, byte(character)});
  if (name != nullptr) fields.push_back({o + kAtName, NameField(name)});
  if (classIndex >= 0) fields.push_back({o + kAtClass, byte(classIndex)});
  if (attribute >= 0) fields.push_back({o + kAtAttribute, byte(attribute)});
  // Level, movement and jump have no way to be left out: a member write stores all three even when
  // nothing was typed, and then takes the held values.
  fields.push_back({o + kAtLevel, byte(level)});
  fields.push_back({o + kAtMovement, byte(movement)});
  fields.push_back({o + kAtJump, byte(jump)});
  for (int k = 0; k < kSkillCount; ++k) {
    if (skills[k] >= 0) fields.push_back({SkillAt(slot, k), SkillBytes(skills[k])});
  }
  // The stage belongs to the file and not to a slot, so its offset is not added to the slot's.
  if (stage >= 0) fields.push_back({kAtStage, byte(stage)});
  return fields;
}

// What a skill row of 83 is stored as. A row of 83 in the input therefore appears as 255 in the
// expected fields, while a -1 stays -1 and means no write.
constexpr std::array<int, kSkillCount> kNoSkills = {255, 255, 255, 255, 255, 255, 255, 255};
constexpr std::array<int, kSkillCount> kSkillsKept = {-1, -1, -1, -1, -1, -1, -1, -1};

// The operation is a plain function pointer, so the lambdas in the table must not capture:
// whatever they use comes in as arguments. An empty field list means that the file stays as it was
// and no write is logged.
struct WriteCase {
  const char* label;
  Outcome (*write)(FileAccess&, HeldState&);
  Outcome outcome;
  Fields fields;
};

// The held characters (200 and up) are none of the rows written: each
// character written here is a new one, and its name field goes with it.
TEST_F(PartyFileTest, WritesChangeOnlyTheirFields) {
  const WriteCase cases[] = {
      {"basic data",
       [](FileAccess& f, HeldState& h) {
         // The three texts are stored in the order search, money, level, and 300 goes out as 44
         // and 1, since 44 + 1 * 256 = 300.
         return WriteBasicData(f, kPartyName, {"7", "300", "42"}, h.basic);
       },
       Outcome::kDone,
       {{kAtSearch, {7}}, {kAtMoney, {44, 1}}, {kAtPartyLevel, {42}}}},
      {"stage row 25",
       [](FileAccess& f, HeldState& h) { return WriteStage(f, h.catalogue, 0, 25); },
       Outcome::kDone,
       {{kAtStage, {25}}}},
      {"stage without a row",
       [](FileAccess& f, HeldState& h) { return WriteStage(f, h.catalogue, 0, -1); },
       Outcome::kNoSelection,
       {}},
      {"slot 0, every combo selected",
       [](FileAccess& f, HeldState& h) {
         // Character and class are stored as their row number, but the attribute as its row plus
         // one, so row 5 becomes 6. Skill row 83 becomes 255 and the -1 behind it leaves that
         // skill's four bytes alone.
         const MemberInput input{5, 6, 5, "50", "5", "4", {0, 5, 83, -1, 82, 43, 44, 1}};
         return WriteMember(f, kPartyName, 0, input, h.roster);
       },
       Outcome::kDone,
       MemberFields(0, 5, "アルディーヌ", 6, 6, 50, 5, 4, {0, 5, 255, -1, 82, 43, 44, 1})},
      {"slot 8, every combo selected",
       [](FileAccess& f, HeldState& h) {
         const MemberInput input{16, 0, 0, "99", "9", "8", {83, 83, 83, 83, 83, 83, 83, 83}};
         return WriteMember(f, kPartyName, 8, input, h.roster);
       },
       Outcome::kDone, MemberFields(8, 16, "メイ", 0, 1, 99, 9, 8, kNoSkills)},
      {"slot 3, no character, class, attribute or skill selected",
       [](FileAccess& f, HeldState& h) {
         // The skill rows are not given here, and the expected result shows what that means: an
         // input starts with no skill selected, so their bytes are kept.
         const MemberInput input{-1, -1, -1, "7", "3", "2"};
         return WriteMember(f, kPartyName, 3, input, h.roster);
       },
       Outcome::kDone, MemberFields(3, -1, nullptr, -1, -1, 7, 3, 2, kSkillsKept)},
      {"slot 0, row 31 and no attribute",
       [](FileAccess& f, HeldState& h) {
         const MemberInput input{31, 2, -1, "1", "3", "2", {0, 1, 2, 3, 4, 5, 6, 7}};
         return WriteMember(f, kPartyName, 0, input, h.roster);
       },
       Outcome::kDone, MemberFields(0, 31, "ランディス", 2, -1, 1, 3, 2, {0, 1, 2, 3, 4, 5, 6, 7})},
      {"slot 4, rows outside their tables",
       [](FileAccess& f, HeldState& h) {
         // Each of these is just past the end of its table or further out: character 32, class 7,
         // attribute 6, skills 84 and 200, stage 26. A row like that counts as nothing selected,
         // not as a reason to refuse, so the numbers and skill 10 still go out.
         const MemberInput input{32, 7, 6, "20", "4", "3", {84, 10, -1, -1, -1, -1, -1, 200}, 26};
         return WriteMember(f, kPartyName, 4, input, h.roster);
       },
       Outcome::kDone,
       MemberFields(4, -1, nullptr, -1, -1, 20, 4, 3, {-1, 10, -1, -1, -1, -1, -1, -1})},
      {"slot 2 and the stage, in the same open",
       [](FileAccess& f, HeldState& h) {
         const MemberInput input{4, 1, 2, "30", "6", "5", {-1, -1, 83, -1, -1, -1, -1, 9}, 25};
         return WriteMember(f, kPartyName, 2, input, h.roster);
       },
       Outcome::kDone,
       MemberFields(2, 4, "キリノア", 1, 3, 30, 6, 5, {-1, -1, 255, -1, -1, -1, -1, 9}, 25)},
      {"slot 1, the first stage row",
       [](FileAccess& f, HeldState& h) {
         // Stage row 0 is a real choice and must be written; it is -1 that means none. The empty
         // texts fall back to the held numbers, which are limited just as typed ones are.
         const MemberInput input{-1, -1, -1, "", "", "", {-1, -1, -1, -1, -1, -1, -1, -1}, 0};
         return WriteMember(f, kPartyName, 1, input, h.roster);
       },
       // The held numbers (113, 114, 115), limited.
       Outcome::kDone, MemberFields(1, -1, nullptr, -1, -1, 99, 9, 8, kSkillsKept, 0)},
      {"slot 3, row 31 refused",
       [](FileAccess& f, HeldState& h) {
         // Row 31 is accepted in slot 0 only. Its refusal covers the whole input: the numbers, the
         // skills and stage 3, valid in themselves, must not reach the file either.
         const MemberInput input{31, 2, 2, "50", "5", "4", {1, 2, 3, 4, 5, 6, 7, 8}, 3};
         return WriteMember(f, kPartyName, 3, input, h.roster);
       },
       Outcome::kRefused,
       {}},
  };
  // The cases run on two file sizes, because a write must leave the length of the file as it found
  // it.
  for (std::size_t size : {kLayoutSize, std::size_t{2600}}) {
    for (const WriteCase& c : cases) {
      const Bytes original = RandomBytes(size, static_cast<std::uint32_t>(size));
      WriteFileBytes(kPartyName, original);
      held_ = MakeHeldState();
      file_.accesses.clear();
      file_.opens.clear();

      EXPECT_EQ(c.write(file_, *held_), c.outcome) << c.label;
      EXPECT_FALSE(file_.IsOpen()) << c.label;
      // One open at most, whatever the write covers.
      EXPECT_LE(file_.opens.size(), 1u) << c.label;
      Bytes expected = original;
      std::vector<Access> writes;
      for (const auto& [offset, bytes] : c.fields) {
        // One list feeds both the expected bytes and the expected log, so the two cannot drift
        // apart when a case is changed.
        Put(expected, offset, bytes);
        writes.push_back({'w', offset, bytes.size()});
      }
      const Bytes after = ReadFileBytes(kPartyName);
      // Must come before the loop, which indexes the new content up to the old size. Comparing
      // byte by byte then names the first offset that differs.
      ASSERT_EQ(after.size(), size) << c.label;
      for (std::size_t i = 0; i < size; ++i) {
        ASSERT_EQ(after[i], expected[i]) << c.label << ", size " << size << ", offset " << i;
      }
      // Each field is written once, right after a seek to it, even where the
      // random content already held the new byte.
      EXPECT_EQ(file_.Writes(), writes) << c.label;
    }
  }
}

enum class Field { kSearch, kMoney, kPartyLevel, kMemberLevel, kMovement, kJump };

// The text is what was typed, and stored is expected in two places after the write: in the file
// and in the held state.
struct LimitCase {
  Field field;
  const char* text;
  std::int32_t held;  // the value before the write
  std::int32_t stored;
};

TEST_F(PartyFileTest, TypedNumbersAreLimitedNotRefused) {
  // Leading blanks and a sign are accepted and reading stops at the first character that is no
  // digit, so "15abc" is 15. Without a digit the held value is taken. The limits are 0 to 20 for
  // search, 0 to 10000 for money, 1 to 99 for both levels, 3 to 9 for movement and 2 to 8 for
  // jump. They apply before the value is narrowed: 4294967297 cut to 32 bits would be 1, and 300
  // cut to a byte 44, yet both store 99.
  const LimitCase cases[] = {
      {Field::kSearch, "25", 1, 20},
      {Field::kSearch, "-1", 1, 0},
      {Field::kSearch, "20", 1, 20},
      {Field::kSearch, "15abc", 1, 15},
      {Field::kSearch, " +7", 1, 7},
      {Field::kSearch, "", 9, 9},
      {Field::kSearch, "abc", 200, 20},  // a held value is limited too
      {Field::kSearch, "-", 3, 3},
      {Field::kSearch, "１５", 4, 15},  // full-width, as an IME types it
      {Field::kMoney, "1２３4", 1, 1234},
      {Field::kMemberLevel, "－５", 10, 1},
      {Field::kSearch, "99999999999", 1, 20},
      {Field::kMoney, "12345", 1, 10000},
      {Field::kMoney, "10000", 1, 10000},
      {Field::kMoney, "9999", 1, 9999},
      {Field::kMoney, "-50", 1, 0},
      {Field::kMoney, "300", 1, 300},
      {Field::kMoney, "", 50000, 10000},
      {Field::kMoney, "-99999999999", 1, 0},
      {Field::kPartyLevel, "100", 1, 99},
      {Field::kPartyLevel, "99", 1, 99},
      {Field::kPartyLevel, "0", 50, 1},
      {Field::kPartyLevel, "abc", 0, 1},
      {Field::kMemberLevel, "150", 10, 99},
      {Field::kMemberLevel, "0", 10, 1},
      {Field::kMemberLevel, "-3", 10, 1},
      {Field::kMemberLevel, "300", 10, 99},
      {Field::kMemberLevel, "", 42, 42},
      {Field::kMemberLevel, "4294967297", 10, 99},
      {Field::kMovement, "12", 5, 9},
      {Field::kMovement, "1", 5, 3},
      {Field::kMovement, "abc", 200, 9},
      {Field::kJump, "9", 4, 8},
      {Field::kJump, "0", 4, 2},
      {Field::kJump, "\t5x", 4, 5},
  };
  constexpr int kSlot = 2;
  for (const LimitCase& c : cases) {
    const std::string label = std::string("text \"") + c.text + "\" held " + std::to_string(c.held);
    WriteFileBytes(kPartyName, RandomBytes(kLayoutSize, 14));
    held_ = MakeHeldState();
    std::int32_t storedValue = -1;
    std::int32_t heldValue = -1;
    if (c.field == Field::kSearch || c.field == Field::kMoney || c.field == Field::kPartyLevel) {
      BasicData& basic = held_->basic;
      // The two fields not under test get ordinary values and empty texts, so they are written
      // back as held and do not disturb the case.
      basic = {5, 500, 10};
      BasicTexts texts = {"", "", ""};
      // Points into the held state, so the same pointer sets the value before the write and reads
      // it afterwards. It stays valid because held_ is not replaced until the next case.
      std::int32_t* field = nullptr;
      switch (c.field) {
        case Field::kSearch:
          texts.search = c.text;
          field = &basic.search;
          break;
        case Field::kMoney:
          texts.money = c.text;
          field = &basic.money;
          break;
        default:
          texts.level = c.text;
          field = &basic.level;
          break;
      }
      *field = c.held;
      ASSERT_EQ(WriteBasicData(file_, kPartyName, texts, basic), Outcome::kDone) << label;
      const Bytes after = ReadFileBytes(kPartyName);
      switch (c.field) {
        case Field::kSearch:
          storedValue = after[kAtSearch];
          break;
        case Field::kMoney:
          // Put together by hand from the low and the high byte: 1234 is stored as 210 and 4, and
          // 210 + 256 * 4 = 1234.
          storedValue = after[kAtMoney] + 256 * after[kAtMoney + 1];
          break;
        default:
          storedValue = after[kAtPartyLevel];
          break;
      }
      heldValue = *field;
    } else {
      MemberRecord& member = held_->roster.members[kSlot];
      member.level = 10;
      member.movement = 5;
      member.jump = 4;
      MemberInput input;
      std::uint8_t* field = nullptr;
      // A pointer to the member, not to a value, because the same field must be picked from the
      // planned record, which is a separate object from the held one.
      std::uint8_t MemberRecord::*planned = nullptr;
      std::int64_t offset = SlotAt(kSlot);
      switch (c.field) {
        case Field::kMemberLevel:
          input.levelText = c.text;
          field = &member.level;
          planned = &MemberRecord::level;
          offset += kAtLevel;
          break;
        case Field::kMovement:
          input.movementText = c.text;
          field = &member.movement;
          planned = &MemberRecord::movement;
          offset += kAtMovement;
          break;
        default:
          input.jumpText = c.text;
          field = &member.jump;
          planned = &MemberRecord::jump;
          offset += kAtJump;
          break;
      }
      *field = static_cast<std::uint8_t>(c.held);
      // What the session shows before its question is what the write stores.
      EXPECT_EQ(PlannedMember(input, member).*planned, c.stored) << label;
      // Comes after the plan was checked, because the write changes the held record that the plan
      // starts from when a text has no number.
      ASSERT_EQ(WriteMember(file_, kPartyName, kSlot, input, held_->roster), Outcome::kDone)
          << label;
      storedValue = ReadFileBytes(kPartyName)[offset];
      heldValue = *field;
    }
    EXPECT_EQ(storedValue, c.stored) << label;
    EXPECT_EQ(heldValue, c.stored) << label;
  }
}

// One byte of the file serves as both levels: 42 written as the party's comes back as slot 0's,
// and 77 written for slot 0 comes back as the party's. Each write is handed just its own part of
// the held state, so the other part is out of date until it is read again.
TEST_F(PartyFileTest, PartyLevelIsTheLevelOfSlotZero) {
  WriteFileBytes(kPartyName, RandomBytes(kLayoutSize, 15));
  ASSERT_EQ(WriteBasicData(file_, kPartyName, {"3", "100", "42"}, held_->basic), Outcome::kDone);
  ASSERT_EQ(ReadMember(file_, kPartyName, 0, held_->roster), Outcome::kDone);
  EXPECT_EQ(held_->roster.members[0].level, 42);

  const MemberInput input{-1, -1, -1, "77", "5", "4"};
  ASSERT_EQ(WriteMember(file_, kPartyName, 0, input, held_->roster), Outcome::kDone);
  ASSERT_EQ(ReadBasicData(file_, kPartyName, held_->basic), Outcome::kDone);
  EXPECT_EQ(held_->basic.level, 77);
}

// The refusal's text is the session's (editor/); the core refuses before
// it opens anything.
TEST_F(PartyFileTest, CharacterRuleRefusesBeforeAnythingChanges) {
  struct Case {
    int row;
    int slot;
    bool refused;
  };
  std::vector<Case> cases = {{31, 0, false}, {1, 8, false}, {3, 0, false}, {30, 5, false}};
  // Rows 0 and 2 are refused in each of the nine slots, row 31 in slots 1 to 8. With the four
  // accepted cases above, the table has 30 entries.
  for (int slot = 0; slot < kMemberSlotCount; ++slot) {
    cases.push_back({0, slot, true});
    cases.push_back({2, slot, true});
    if (slot > 0) cases.push_back({31, slot, true});
  }
  for (const Case& c : cases) {
    const std::string label = "row " + std::to_string(c.row) + " slot " + std::to_string(c.slot);
    const Bytes original = RandomBytes(kLayoutSize, 16);
    WriteFileBytes(kPartyName, original);
    held_ = MakeHeldState();
    const auto before = std::make_unique<HeldState>(*held_);
    file_.opens.clear();

    // The rest of the input would change a lot if it got through: numbers outside their limits,
    // eight skills and a stage. A refusal that came after the planning or partway into the write
    // would show in the held state or the file.
    const MemberInput input{c.row, 1, 1, "150", "12", "0", {1, 2, 3, 4, 5, 6, 7, 83}, 4};
    const Outcome outcome = WriteMember(file_, kPartyName, c.slot, input, held_->roster);
    if (c.refused) {
      EXPECT_EQ(outcome, Outcome::kRefused) << label;
      EXPECT_TRUE(file_.opens.empty()) << label;
      EXPECT_EQ(ReadFileBytes(kPartyName), original) << label;
      EXPECT_TRUE(SameHeldAll(*held_, *before)) << label;
    } else {
      EXPECT_EQ(outcome, Outcome::kDone) << label;
      // Exactly one open, and for writing only: an accepted write does not open the file a second
      // time to look at it first.
      EXPECT_EQ(file_.opens, std::vector<OpenMode>{OpenMode::kWrite}) << label;
      EXPECT_EQ(ReadFileBytes(kPartyName)[SlotAt(c.slot) + kAtCharacter], c.row) << label;
      EXPECT_EQ(held_->roster.members[c.slot].character, c.row) << label;
    }
  }
}

// The numbers the session shows before its question, and the held record
// once the file holds the write.
TEST_F(PartyFileTest, PlannedMemberIsWhatTheWriteStores) {
  constexpr int kSlot = 4;
  const Bytes original = RandomBytes(kLayoutSize, 17);
  WriteFileBytes(kPartyName, original);
  MemberInput input{5, 3, 1, "150", "12", "0", {5, 83, -1, 0, 0, 0, 0, 82}};

  // Planning touches neither the file nor the held record.
  const auto before = std::make_unique<HeldState>(*held_);
  // Works on the held record as it stands, with no read of the file, so the caller can show these
  // numbers before deciding whether to write: 150 becomes 99, 12 becomes 9 and 0 becomes 2.
  const MemberRecord planned = PlannedMember(input, held_->roster.members[kSlot]);
  EXPECT_EQ(planned.level, 99);
  EXPECT_EQ(planned.movement, 9);
  EXPECT_EQ(planned.jump, 2);
  EXPECT_TRUE(file_.opens.empty());
  EXPECT_EQ(ReadFileBytes(kPartyName), original);
  EXPECT_TRUE(SameHeldAll(*held_, *before));

  // The slot's held record becomes what was written; a skill without a row
  // keeps its held bytes, as the file keeps its own.
  ASSERT_EQ(WriteMember(file_, kPartyName, kSlot, input, held_->roster), Outcome::kDone);
  const auto expected = std::make_unique<HeldState>(*before);
  MemberRecord& member = expected->roster.members[kSlot];
  member.character = 5;
  std::memset(member.name, 0, sizeof member.name);
  std::strcpy(member.name, "アルディーヌ");
  member.classIndex = 3;
  member.attribute = 2;
  member.level = 99;
  member.movement = 9;
  member.jump = 2;
  // Skill 2 was given no row, so it keeps the held 116 and, in the loop below, the held upper
  // bytes of 117. Row 83 in skill 1 turns into 255 with FF above it, and the real skills get zeros
  // above.
  const std::uint8_t skills[kSkillCount] = {5, 255, 116, 0, 0, 0, 0, 82};
  std::memcpy(member.skills, skills, sizeof skills);
  for (int k = 0; k < kSkillCount; ++k) {
    const std::uint8_t fill = k == 1 ? 0xFF : k == 2 ? 117 : 0;
    for (std::uint8_t& upper : member.skillUpper[k]) upper = fill;
  }
  EXPECT_TRUE(SameHeldAll(*held_, *expected));
  // The plan made before the write must match the record held after it, not just in the three
  // numbers but also in the name, the character and, checked separately, the skills' upper bytes.
  EXPECT_TRUE(SameRecord(planned, member));
  EXPECT_TRUE(SameUpperBytes(planned, member));

  // A 4-byte name over the 12-byte one leaves zeros behind it.
  input.characterRow = 16;
  ASSERT_EQ(WriteMember(file_, kPartyName, kSlot, input, held_->roster), Outcome::kDone);
  const Bytes after = ReadFileBytes(kPartyName);
  // Cuts out the first 16 bytes of the name field: two characters of two bytes each in Shift JIS,
  // then 12 bytes that must be zero, eight of which held the rest of the longer name.
  const Bytes name(after.begin() + SlotAt(kSlot) + kAtName,
                   after.begin() + SlotAt(kSlot) + kAtName + 16);
  EXPECT_EQ(Bytes(name.begin(), name.begin() + 4), Bytes({0x83, 0x81, 0x83, 0x43}));  // メイ
  EXPECT_EQ(Bytes(name.begin() + 4, name.end()), Bytes(12, 0));
  EXPECT_STREQ(held_->roster.members[kSlot].name, "メイ");
}

// Four bytes that are no row's bytes show no row, and a write that is given
// no row for them leaves them as they are: a low byte of 83 to 254, or upper
// bytes other than 0, 0, 0 beside a skill and FF, FF, FF beside no skill.
// A row picked for them is written as that row.
TEST_F(PartyFileTest, ASkillWithoutARowKeepsItsFourBytesUntilARowIsPicked) {
  struct Skill {
    Bytes stored;
    int row;  // given to the write
    Bytes written;
  };
  // The first five skills are left without a row and must come through unchanged, the last three
  // have one picked. The loops further down rely on this split at index 5, so the order of the
  // entries matters.
  const Skill skills[kSkillCount] = {
      {{5, 1, 0, 0}, -1, {5, 1, 0, 0}},
      {{200, 0, 0, 0}, -1, {200, 0, 0, 0}},
      {{83, 0, 0, 0}, -1, {83, 0, 0, 0}},
      {{255, 0, 0, 0}, -1, {255, 0, 0, 0}},
      {{5, 0xFF, 0xFF, 0xFF}, -1, {5, 0xFF, 0xFF, 0xFF}},
      // Picked: the no-skill row, and row 5.
      {{5, 1, 0, 0}, 83, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{83, 0, 0, 0}, 5, {5, 0, 0, 0}},
      {{200, 0, 0xAB, 0}, 83, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (int slot : {0, 6}) {
    SCOPED_TRACE(slot);
    Bytes original = RandomBytes(kLayoutSize + 40, 18);
    const std::int64_t o = SlotAt(slot);
    // Matches the character row given to the write below, so the character is not a new one and
    // its name field stays out of the expected writes. The three numbers likewise equal the texts,
    // so they are written but change nothing.
    original[o + kAtCharacter] = 3;
    original[o + kAtLevel] = 40;
    original[o + kAtMovement] = 6;
    original[o + kAtJump] = 5;
    for (int k = 0; k < kSkillCount; ++k) Put(original, SkillAt(slot, k), skills[k].stored);
    WriteFileBytes(kPartyName, original);
    held_ = MakeHeldState();
    // Has to come before the write: it brings the stored character and the odd skill bytes into
    // the held record, which the write then keeps for skills without a row.
    ASSERT_EQ(ReadMember(file_, kPartyName, slot, held_->roster), Outcome::kDone);
    // None of the stored skills is a row's bytes.
    for (int k = 0; k < kSkillCount; ++k) {
      EXPECT_EQ(SkillRowOf(held_->roster.members[slot], k), -1) << "skill " << k;
    }

    MemberInput input{3, -1, -1, "40", "6", "5"};
    for (int k = 0; k < kSkillCount; ++k) input.skillRows[k] = skills[k].row;
    file_.accesses.clear();
    ASSERT_EQ(WriteMember(file_, kPartyName, slot, input, held_->roster), Outcome::kDone);

    Bytes expected = original;
    for (int k = 0; k < kSkillCount; ++k) Put(expected, SkillAt(slot, k), skills[k].written);
    EXPECT_EQ(ReadFileBytes(kPartyName), expected);
    // The kept skills are not even written over with their own bytes.
    std::vector<Access> writes = {{'w', o + kAtCharacter, 1},
                                  {'w', o + kAtLevel, 1},
                                  {'w', o + kAtMovement, 1},
                                  {'w', o + kAtJump, 1}};
    // Starts at the first skill with a picked row. A picked skill goes out as one write of four
    // bytes, so its low byte and its upper bytes change together.
    for (int k = 5; k < kSkillCount; ++k) {
      writes.push_back({'w', SkillAt(slot, k), static_cast<std::size_t>(kSkillWidth)});
    }
    EXPECT_EQ(file_.Writes(), writes);
    // The held record follows the file: a read gives the same record back.
    const MemberRecord written = held_->roster.members[slot];
    // Reads over the held record in place, which is why the written one was copied first.
    ASSERT_EQ(ReadMember(file_, kPartyName, slot, held_->roster), Outcome::kDone);
    EXPECT_TRUE(SameRecord(written, held_->roster.members[slot]));
    EXPECT_TRUE(SameUpperBytes(written, held_->roster.members[slot]));
    EXPECT_EQ(SkillRowOf(written, 5), 83);
    EXPECT_EQ(SkillRowOf(written, 6), 5);
  }
}

// The name field may hold bytes behind the name's NUL. They are the
// character's and go only with it: a write of the same character leaves the
// field alone, a new character writes its name, a NUL and zeros.
TEST_F(PartyFileTest, TheNameFieldIsWrittenOnlyWithANewCharacter) {
  constexpr int kSlot = 2;
  const std::int64_t o = SlotAt(kSlot);
  Bytes original = RandomBytes(kLayoutSize, 19);
  original[o + kAtCharacter] = 3;  // ラッセ
  Bytes field = NameField("ラッセ");
  // Starts at 7, behind the three two-byte characters and their NUL at index 6. The values are
  // nonzero, so zeros written over them would be noticed.
  for (std::size_t i = 7; i < field.size(); ++i) field[i] = static_cast<std::uint8_t>(0xAB + i);
  // Guards the 7 above: with a name of another length the filler would land in the name or leave a
  // gap behind its NUL.
  ASSERT_EQ(field[6], 0);
  Put(original, o + kAtName, field);
  WriteFileBytes(kPartyName, original);
  // Without this read the slot would hold the character it was set up with, and the write below
  // would take 3 for a new one and rewrite the name.
  ASSERT_EQ(ReadMember(file_, kPartyName, kSlot, held_->roster), Outcome::kDone);

  file_.accesses.clear();
  const MemberInput same{3, 2, 3, "12", "4", "3"};
  ASSERT_EQ(WriteMember(file_, kPartyName, kSlot, same, held_->roster), Outcome::kDone);
  Bytes expected = original;
  Put(expected, o + kAtClass, {2});
  Put(expected, o + kAtAttribute, {4});
  Put(expected, o + kAtLevel, {12});
  Put(expected, o + kAtMovement, {4});
  Put(expected, o + kAtJump, {3});
  EXPECT_EQ(ReadFileBytes(kPartyName), expected);
  // The comparison of the bytes alone would miss a write that put the same bytes back, so the log
  // is searched for writes that start inside the name field.
  for (const Access& write : file_.Writes()) {
    EXPECT_FALSE(write.offset >= o + kAtName && write.offset < o + kAtName + kNameWidth)
        << write.offset;
  }
  EXPECT_STREQ(held_->roster.members[kSlot].name, "ラッセ");

  // A new character: its name, then zeros over the old bytes.
  const MemberInput other{4, 2, 3, "12", "4", "3"};
  ASSERT_EQ(WriteMember(file_, kPartyName, kSlot, other, held_->roster), Outcome::kDone);
  Put(expected, o + kAtCharacter, {4});
  Put(expected, o + kAtName, NameField("キリノア"));
  EXPECT_EQ(ReadFileBytes(kPartyName), expected);
  EXPECT_STREQ(held_->roster.members[kSlot].name, "キリノア");

  // And back: the old character is new again after the write.
  ASSERT_EQ(WriteMember(file_, kPartyName, kSlot, same, held_->roster), Outcome::kDone);
  Put(expected, o + kAtCharacter, {3});
  // The bytes once stored behind this name are gone for good: the field now holds the name and
  // zeros, not what the file began with.
  Put(expected, o + kAtName, NameField("ラッセ"));
  EXPECT_EQ(ReadFileBytes(kPartyName), expected);
}

}  // namespace
