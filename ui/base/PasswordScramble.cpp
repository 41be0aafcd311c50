/*
 * Writes each password byte as four decimal characters after adding an offset that depends on its
 * position, and reads it back by subtracting the same offset. Both directions share the group
 * width and the offset formula, so changing either makes existing texts decode differently.
 */
#include "ui/base/PasswordScramble.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "ui/base/ParseText.h"

namespace tavix {
namespace {
constexpr size_t kGroup = 4;
}  // namespace

// Ranges from 0 to 40 and repeats every 41 positions; positions 0, 1 and 6 give 3, 10 and 4.
int PasswordScrambleOffset(size_t position) { return static_cast<int>((position * 7 + 3) % 41); }

std::string ScramblePassword(const std::string& password, int mode) {
  if (mode != 0) return {};
  std::string out;
  out.reserve(password.size() * kGroup);
  for (size_t i = 0; i < password.size(); ++i) {
    const int value = static_cast<int8_t>(password[i]) + PasswordScrambleOffset(i);
    // -128 <= value <= 167: always exactly four characters ("-005", "0167").
    char group[8];
    std::snprintf(group, sizeof group, "%04d", value);
    out += group;
  }
  return out;
}

std::string UnscramblePassword(const std::string& digits, int mode) {
  if (mode != 0) return {};
  std::string out;
  out.reserve(digits.size() / kGroup + 1);
  const std::string_view text(digits);
  for (size_t start = 0, i = 0; start < text.size(); start += kGroup, ++i) {
    const int32_t value = ParseDecimal(text.substr(start, kGroup));
    // The mask undoes the signed reading: byte 233 at position 0 is stored as -23 + 3, "-020", and
    // -20 - 3 = -23 masks back to 233.
    const auto byte = static_cast<uint32_t>(value - PasswordScrambleOffset(i)) & 0xFFu;
    out.push_back(static_cast<char>(static_cast<uint8_t>(byte)));
  }
  return out;
}

}  // namespace tavix
