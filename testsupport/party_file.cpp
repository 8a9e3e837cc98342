/*
 * Turns a command line into one party file: a file name, then pairs of option and value.
 * PartyFileCommand reads the pairs twice, first for the length and seed that the PartyBytes
 * constructor needs, then through Apply, which makes one PartyBytes call per option. Numbers
 * parses the values, and its range check comes before the narrowing casts. Bad input at any depth
 * is thrown as BadUsage and becomes a message and status 2.
 */
#include "testsupport/party_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "testsupport/party_bytes.h"

namespace {

struct BadUsage {
  std::string what;
};

// Comma-separated whole numbers, each within 0 to high.
std::vector<long> Numbers(const std::string& option, const char* text, long high) {
  std::vector<long> values;
  const char* at = text;
  for (;;) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(at, &end, 10);
    // An empty item, as in "3,,4" or "3,", leaves end at its start. The errno test matters where
    // long has 32 bits: there a --seed of 3000000000 comes back as 2147483647, which is within
    // high.
    if (end == at || errno != 0 || value < 0 || value > high) {
      throw BadUsage{option + ": '" + text + "' is not a list of numbers from 0 to " +
                     std::to_string(high)};
    }
    values.push_back(value);
    if (*end == '\0') return values;
    if (*end != ',') throw BadUsage{option + ": '" + text + "' is not a list of numbers"};
    at = end + 1;
  }
}

long One(const std::string& option, const char* text, long high) {
  const std::vector<long> values = Numbers(option, text, high);
  if (values.size() != 1) throw BadUsage{option + " takes one number"};
  return values[0];
}

std::uint8_t U8(long value) { return static_cast<std::uint8_t>(value); }

int Slot(const std::string& option, long value) {
  // --member and --skill parse their whole list with a limit of 255, so the slot needs this
  // narrower check of its own.
  if (value > 8) throw BadUsage{option + ": slots are 0 to 8"};
  return static_cast<int>(value);
}

void Apply(PartyBytes& party, const std::string& option, const char* value) {
  if (option == "--stage") {
    party.Stage(U8(One(option, value, 255)));
  } else if (option == "--money") {
    party.Money(static_cast<std::uint16_t>(One(option, value, 65535)));
  } else if (option == "--search") {
    party.Search(U8(One(option, value, 255)));
  } else if (option == "--level") {
    party.Level(U8(One(option, value, 255)));
  } else if (option == "--member") {
    const std::vector<long> v = Numbers(option, value, 255);
    // The short form takes the remaining fields from Member's default arguments; "0,255" ends the
    // roster at slot 0.
    if (v.size() == 2) {
      party.Member(Slot(option, v[0]), U8(v[1]));
    } else if (v.size() == 7) {
      party.Member(Slot(option, v[0]), U8(v[1]), U8(v[2]), U8(v[3]), U8(v[4]), U8(v[5]), U8(v[6]));
    } else {
      throw BadUsage{"--member takes SLOT,CHARACTER or all seven fields"};
    }
  } else if (option == "--skill") {
    const std::vector<long> v = Numbers(option, value, 255);
    if (v.size() != 3 || v[1] > 7) throw BadUsage{"--skill takes SLOT,K,VALUE with K 0 to 7"};
    party.Skill(Slot(option, v[0]), static_cast<int>(v[1]), U8(v[2]));
  } else if (option == "--name") {
    party.Name(Slot(option, One(option, value, 8)));
  } else if (option == "--end") {
    party.EndRoster(Slot(option, One(option, value, 8)));
  } else {
    throw BadUsage{"unknown option " + option};
  }
}

}  // namespace

int PartyFileCommand(int count, const char* const* args) {
  try {
    // The file name plus whole pairs makes count odd, which keeps args[i + 1] within range in both
    // loops.
    if (count < 1 || (count - 1) % 2 != 0) throw BadUsage{"FILE [--option value]..."};
    // The file's length and filler come first, wherever they are given.
    std::size_t length = 2048;
    unsigned seed = 1;
    for (int i = 1; i < count; i += 2) {
      const std::string option = args[i];
      if (option == "--length")
        length = static_cast<std::size_t>(One(option, args[i + 1], 1 << 20));
      if (option == "--seed") seed = static_cast<unsigned>(One(option, args[i + 1], 0x7FFFFFFF));
    }
    PartyBytes party(length, seed);
    for (int i = 1; i < count; i += 2) {
      const std::string option = args[i];
      // Order matters here: --skill 0,2,5 before --member 0,3 is lost, since Member resets the
      // slot's skills.
      if (option != "--length" && option != "--seed") Apply(party, option, args[i + 1]);
    }
    // Opening with "wb" empties an existing file, so it waits until every option has been applied;
    // bad usage leaves the old file as it was.
    std::FILE* out = std::fopen(args[0], "wb");
    bool written = out != nullptr && std::fwrite(party.bytes.data(), 1, party.bytes.size(), out) ==
                                         party.bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors from flushing buffered bytes.
    if (out != nullptr) written = std::fclose(out) == 0 && written;
    if (!written) {
      std::fprintf(stderr, "party_file: cannot write %s\n", args[0]);
      return 1;
    }
    return 0;
  } catch (const BadUsage& bad) {
    std::fprintf(stderr, "party_file: %s\n", bad.what.c_str());
    return 2;
  } catch (const std::exception& failed) {
    std::fprintf(stderr, "party_file: %s\n", failed.what());
    return 2;
  }
}
