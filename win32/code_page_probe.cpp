// Prints "<bits>-bit code page <ANSI code page>": the scripts that set a
// Wine prefix up check that a program of this width starts there and gets
// the code page of the prefix's locale, which the tests in it rely on.
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("%u-bit code page %u\n", static_cast<unsigned>(8 * sizeof(void*)),
              static_cast<unsigned>(GetACP()));
  return 0;
}
