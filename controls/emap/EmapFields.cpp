/*
 * Converts between attribute text and field values. The two integer readers share one digit
 * scanner and differ in their limit and in how they apply the sign; the real reader and the
 * printers rely on the standard conversions that ignore the locale.
 */
#include "controls/emap/EmapFields.h"

#include <cctype>
#include <charconv>
#include <system_error>

#include "ui/base/TextConvert.h"

namespace tavix::emap {

std::string CutText(std::string_view text, size_t maxChars) {
  // The NUL cut comes first, so characters behind a NUL never count towards maxChars.
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  return Utf8TruncateChars(text, maxChars);
}

namespace {

// Sign and magnitude of the leading decimal; the magnitude saturates at limit + 1.
void ReadDecimal(std::string_view text, uint64_t limit, bool& negative, uint64_t& magnitude, bool& overflow) {
  // The cast to unsigned char is needed because isspace is undefined for negative char values.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  magnitude = 0;
  overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (overflow) continue;
    // Tested before multiplying, so the product cannot wrap even with the 64-bit limit. With limit
    // 4294967295 and magnitude 429496729, digit 5 still fits (4294967290 / 10 = 429496729), while
    // digit 6 overflows (4294967289 / 10 = 429496728). On overflow the magnitude keeps its last
    // value, so callers must check the flag first.
    if (magnitude > (limit - digit) / 10) {
      overflow = true;
      continue;
    }
    magnitude = magnitude * 10 + digit;
  }
}

}  // namespace

uint32_t ReadUnsigned32(std::string_view text) {
  bool negative = false, overflow = false;
  uint64_t magnitude = 0;
  ReadDecimal(text, UINT32_MAX, negative, magnitude, overflow);
  // Overflow wins over the sign: "-5000000000" gives 4294967295, just as "5000000000" does.
  if (overflow) return UINT32_MAX;
  const uint32_t value = static_cast<uint32_t>(magnitude);
  return negative ? static_cast<uint32_t>(0u - value) : value;
}

uint64_t ReadUnsigned64(std::string_view text) {
  bool negative = false, overflow = false;
  uint64_t magnitude = 0;
  ReadDecimal(text, UINT64_MAX, negative, magnitude, overflow);
  if (overflow) return UINT64_MAX;
  return negative ? 0u - magnitude : magnitude;
}

double ReadReal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // from_chars accepts neither leading white space nor a plus sign, so both are skipped by hand.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  // A number outside the range of double, such as "1e999", also gives 0.
  return result.ec == std::errc() ? value : 0.0;
}

std::string FormatSigned(int32_t value) { return std::to_string(value); }
std::string FormatUnsigned(uint32_t value) { return std::to_string(value); }
std::string FormatUnsigned64(uint64_t value) { return std::to_string(value); }

std::string FormatReal(double value) {
  // Independent of the process locale: always a decimal point.
  char buffer[400];
  // The buffer always suffices: the longest double takes a sign, 309 digits, the point and six
  // decimals, 317 characters.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace tavix::emap
