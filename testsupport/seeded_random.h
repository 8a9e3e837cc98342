// The random source of the random tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

// mt19937's output is fixed by the standard (its distributions are not), so a
// seed replays the same session with either standard library.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(engine_() & 0xFF); }
  std::uint32_t Word() { return engine_(); }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  std::mt19937 engine_;
};
