/*
 * Matches file names against '?' patterns and orders them as a listing would, on raw Shift-JIS
 * bytes. Matching cuts the name into characters first, then compares these one to one with the
 * pattern's bytes; ordering compares folded bytes and needs no such cut. Neither keeps state.
 */
#include "testsupport/search_pattern.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name's characters: a Shift-JIS lead byte and its trail are one.
std::vector<std::string> Characters(const std::string& name) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // A lead byte that ends the name has no trail to take and counts as one character.
    const std::size_t width = lead && i + 1 < name.size() ? 2 : 1;
    characters.push_back(name.substr(i, width));
    i += width - 1;
  }
  return characters;
}

}  // namespace

bool SearchMatches(const std::string& pattern, const std::string& name) {
  const std::vector<std::string> characters = Characters(name);
  if (pattern.size() != characters.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '?') continue;
    // A two-byte character fits only '?'; its trail may look like ASCII, as 0x5C does.
    if (characters[i].size() != 1 || Folded(pattern[i]) != Folded(characters[i][0])) return false;
  }
  return true;
}

bool SearchListedBefore(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(Folded(a[i]));
    const unsigned char y = static_cast<unsigned char>(Folded(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Names that differ only in case still get a fixed order: "PARTY" before "party".
  return a < b;
}
