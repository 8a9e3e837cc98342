// UTF-8 and UTF-16 in the Windows tests: the tests write their paths and
// expected texts in UTF-8, the system takes and gives UTF-16.
#pragma once

#ifdef _WIN32
#include <string>

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
#endif
