// The fakes' file-name search, written apart from save/directory.cpp: a fake
// stands in for the system and must not ask the code under test.
#pragma once

#include <string>

// Whether name matches pattern as the Windows search (FindFirstFile) matches a
// long name: each '?' is one character, a Shift-JIS lead byte and its trail
// together; ASCII letters match either case; the lengths in characters agree
// ("party???.dat" takes neither party01.dat nor party0001.dat). Patterns are
// ASCII.
bool SearchMatches(const std::string& pattern, const std::string& name);

// The order the POSIX lister gives: case folded (C locale), then byte by byte.
bool SearchListedBefore(const std::string& a, const std::string& b);
