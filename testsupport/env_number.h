// The counts and seeds of the random tests, which a longer run sets in the
// environment.
#pragma once

#include <cstdlib>

// The number in the environment variable, or fallback when it is unset or
// empty.
inline unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoul(text, nullptr, 10);
}
