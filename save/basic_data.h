// Search count, money and party level.
#pragma once

#include <cstdint>

#include "save/file.h"
#include "save/outcome.h"

struct BasicData {
  std::int32_t search = 0;
  std::int32_t money = 0;
  std::int32_t level = 0;
};

// The three edit texts as typed.
struct BasicTexts {
  const char* search;
  const char* money;
  const char* level;
};

// The money its two stored bytes hold: 16 bits, little-endian.
std::int32_t MoneyValue(const std::uint8_t bytes[2]);

// Replaces data with the file's values when the file can be read.
Outcome ReadBasicData(FileAccess& file, const char* fileName, BasicData& data);

// Converts and limits the texts, then writes them. data takes the written
// values only when the write reached the file.
Outcome WriteBasicData(FileAccess& file, const char* fileName, const BasicTexts& texts,
                       BasicData& data);
