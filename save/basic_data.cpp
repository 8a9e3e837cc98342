/*
 * Moves three values between a party file and BasicData at fixed offsets: search and level take
 * one byte each, money two. Both directions open the file through OpenPartyFile, stop at the first
 * step that fails and change the caller's data only after the last one succeeds. Writing converts
 * the edit texts before the file is opened.
 */
#include "save/basic_data.h"

#include "save/decimal.h"
#include "save/layout.h"
#include "save/party_io.h"

namespace {

std::int32_t ConvertAndLimit(const char* text, std::int32_t held, const ValueRange& range) {
  // Text without a digit leaves value at held, which is then limited too, so ParseDecimal's result
  // needs no check.
  std::int32_t value = held;
  ParseDecimal(text, value);
  return Limit(value, range.low, range.high);
}

std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

// Both bytes widen to int before the shift, so the high one keeps its bits: DC 05 gives 220 + 1280
// = 1500.
std::int32_t MoneyValue(const std::uint8_t bytes[2]) { return bytes[0] | bytes[1] << 8; }

Outcome ReadBasicData(FileAccess& file, const char* fileName, BasicData& data) {
  const Outcome opened = OpenPartyFile(file, fileName, OpenMode::kReadWrite);
  if (opened != Outcome::kDone) return opened;
  std::uint8_t search = 0;
  std::uint8_t money[2] = {};
  std::uint8_t level = 0;
  if (!ReadAt(file, kBasicDataOffsets[kBasicSearch], &search, 1) ||
      !ReadAt(file, kBasicDataOffsets[kBasicMoney], money, sizeof money) ||
      !ReadAt(file, kBasicDataOffsets[kBasicLevel], &level, 1)) {
    return CloseWith(file, Outcome::kIoFailed);
  }
  file.Close();
  data.search = search;
  data.money = MoneyValue(money);
  data.level = level;
  return Outcome::kDone;
}

Outcome WriteBasicData(FileAccess& file, const char* fileName, const BasicTexts& texts,
                       BasicData& data) {
  BasicData limited;
  limited.search = ConvertAndLimit(texts.search, data.search, kSearchRange);
  limited.money = ConvertAndLimit(texts.money, data.money, kMoneyRange);
  limited.level = ConvertAndLimit(texts.level, data.level, kLevelRange);

  const Outcome opened = OpenPartyFile(file, fileName, OpenMode::kReadWrite);
  if (opened != Outcome::kDone) return opened;
  const std::uint8_t search = LowByte(limited.search);
  // Low byte first, the order MoneyValue expects: 1500 becomes DC 05.
  const std::uint8_t money[2] = {LowByte(limited.money), LowByte(limited.money >> 8)};
  const std::uint8_t level = LowByte(limited.level);
  if (!WriteAt(file, kBasicDataOffsets[kBasicSearch], &search, 1) ||
      !WriteAt(file, kBasicDataOffsets[kBasicMoney], money, sizeof money) ||
      !WriteAt(file, kBasicDataOffsets[kBasicLevel], &level, 1)) {
    return CloseWith(file, Outcome::kIoFailed);
  }
  file.Close();
  // The caller gets the limited numbers, which can differ from those typed.
  data = limited;
  return Outcome::kDone;
}
