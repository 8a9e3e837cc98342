// Test helper: the code page 932 bytes of a UTF-8 text, converted at run
// time by the platform, independently of the compiler's character set.
#pragma once

#include <string>

std::string Sjis(const char* utf8);
