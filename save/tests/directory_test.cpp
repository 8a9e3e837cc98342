// The one matcher of both listers, on the long name as the system gives it.
#include "save/directory.h"

#include <gtest/gtest.h>

#include "save/catalogue.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(MatchesPattern, QuestionMarksTakeOneCharacterEachAndCaseIsIgnored) {
  const char* const kParty = kPartyFilePattern;
  // Shift-JIS bytes are written out where the byte values are the point.
  const MatchCase cases[] = {
      {kParty, "party001.dat", true},
      {kParty, "PARTY001.DAT", true},
      {kParty, "Party01a.Dat", true},
      {"PARTY???.DAT", "party001.dat", true},
      // Explorer's copy: the search finds it by its short name, which
      // matches; the long name does not.
      {kParty, "party001 - コピー.dat", false},
      {kParty, "PARTY0~1.DAT", true},
      {kParty, "party1.dat", false},
      {kParty, "party01.dat", false},
      {kParty, "party0001.dat", false},
      {kParty, "party004.dat.bak", false},
      {kParty, "party001.txt", false},
      {kParty, "xparty001.dat", false},
      {kParty, "party001.da", false},
      {kParty, "", false},
      // Japanese characters in the '?' places: one character each, however
      // many bytes.
      {kParty, "partyあいう.dat", true},
      {kParty, "partyあ1.dat", false},               // 3 bytes, 2 characters
      {kParty, "party0\x83\x5C\x95\x5C.dat", true},  // 0ソ表: trail bytes 0x5C
      {kParty, "party0\x83\x5C.dat", false},         // 0ソ: 3 bytes, 2 characters
      {kParty, "party\x83\x5C\x83\x5C\x83\x5C\x83\x5C.dat", false},
      // A trail byte is neither matched on its own nor folded: ア is 83 41
      // ('A' as trail), ヂ is 83 61 ('a' as trail).
      {"*A*", "\x83\x41", false},
      {"*a*", "x\x83\x41", false},
      {"\x83\x41", "\x83\x61", false},
      {"\x83\x41*", "\x83\x41\x83\x61", true},
      // A 0x5C trail in the pattern is no escape.
      {"\x83\x5C*", "\x83\x5C\x83\x74\x83\x67", true},  // ソ*, ソフト
      {"\x95\x5C?", "\x95\x5Cx", true},
      {"\x95\x5C?", "\x95\x5C", false},
      // Only ASCII letters fold: full-width Ａ (82 60) and ａ (82 81) differ.
      {"\x82\x60", "\x82\x81", false},
      {"*", "", true},
      {"*.dat", "party001.dat", true},
      {"*.dat", "party001.dat.bak", false},
      {"p*1*.dat", "party0101.dat", true},
      {"p*1?.dat", "party1.dat", false},
      {"*?", "\x82\xA0", true},
      {"*??", "\x82\xA0", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches)
        << '"' << c.pattern << "\" / \"" << c.name << '"';
  }
}

}  // namespace
