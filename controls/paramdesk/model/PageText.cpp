/*
 * Stateless conversions between what a page shows or the user types and plain values. Dates and
 * addresses are formatted through fixed stack buffers, while typed text is read leniently: bad
 * characters are dropped and numbers are wrapped or clamped instead of being refused. The
 * functions that walk UTF-8 share SequenceLength, which tells them how far to step and reports a
 * malformed byte as 0.
 */
#include "controls/paramdesk/model/PageText.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/base/TextConvert.h"

namespace tavix::paramdesk::pagetext {

namespace {

// Length of the well-formed sequence at text[at], or 0 when it is malformed or cut.
size_t SequenceLength(std::string_view text, size_t at) {
  // Lead bytes 0x80..0xC1 and those above 0xF4 cannot start a sequence and give 0. The lead only
  // sets the expected length; IsValidUtf8 then judges the whole sequence.
  const auto lead = static_cast<uint8_t>(text[at]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  return IsValidUtf8(text.substr(at, length)) ? length : 0;
}

// The leading decimal number of a text as the standard conversion reads it, saturated.
long long LeadingNumber(std::string_view text) {
  // strtoll needs a terminating NUL, which a view into a longer text does not have. A part without
  // a leading number gives 0.
  const std::string copy(text);
  return std::strtoll(copy.c_str(), nullptr, 10);
}

}  // namespace

std::string FormatDate(int order, int year, int month, int day) {
  char text[48];
  if (order == kDayMonthYear) {
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", day, month, year);
  } else if (order == kYearMonthDay) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  } else {
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  }
  return text;
}

std::optional<int> DateOrderOf(std::string_view pattern) {
  // The first match decides, and case matters: "dd.MM.yyyy" stops at d, and a lower-case m is
  // passed over.
  for (char c : pattern) {
    if (c == 'd') return kDayMonthYear;
    if (c == 'y') return kYearMonthDay;
    if (c == 'M') return kMonthDayYear;
  }
  return std::nullopt;
}

std::string FormatIp(const std::array<int, 4>& fields) {
  if (fields[0] == 0 && fields[1] == 0 && fields[2] == 0 && fields[3] == 0) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", fields[0], fields[1], fields[2], fields[3]);
  return text;
}

// If trimming leaves nothing, the result is four zeros, not nullopt. "300.-1.5" gives 44, 255, 5,
// 0.
std::optional<std::array<uint8_t, 4>> ParseIp(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string trimmed = TrimBlanks(text);
  std::array<uint8_t, 4> fields{};
  size_t start = 0;
  for (size_t i = 0; i < fields.size() && start <= trimmed.size(); ++i) {
    // The fourth part takes the whole rest, so in "1.2.3.4.5" it is "4.5" and reads as 4.
    const size_t dot = i < 3 ? trimmed.find('.', start) : std::string::npos;
    const std::string_view part =
        std::string_view(trimmed).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // The remainder of a negative number is negative in C++, so 256 is added before the second
    // modulo: -1 becomes 255.
    fields[i] = static_cast<uint8_t>(((LeadingNumber(part) % 256) + 256) % 256);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return fields;
}

std::string DigitsOnly(std::string_view text) {
  std::string digits;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c >= '0' && c <= '9') digits += c;
    const size_t length = SequenceLength(text, at);
    // A malformed lead moves one byte only, so a digit right after it is still seen.
    at += length == 0 ? 1 : length;
  }
  return digits;
}

// With a range of 1..65535, "70000" gives "65535", "8a0" gives "80", and "80" gives nullopt
// because nothing has to change.
std::optional<std::string> ClampNumberText(std::string_view text, uint32_t minimum, uint32_t maximum) {
  std::string digits = DigitsOnly(text);
  if (digits.empty()) {
    // Digits are empty here, so equal sizes mean the text was empty too and may stay; "ab" gives
    // an empty replacement instead.
    if (minimum == 0) return digits.size() == text.size() ? std::nullopt : std::optional<std::string>(digits);
    return std::to_string(minimum);
  }
  // Past ten digits a number is above any 32-bit bound.
  const unsigned long long value = digits.size() > 10 ? ~0ull : std::strtoull(digits.c_str(), nullptr, 10);
  if (value < minimum) digits = std::to_string(minimum);
  if (value > maximum) digits = std::to_string(maximum);
  if (digits == text) return std::nullopt;
  return digits;
}

std::string Utf8FieldToText(const uint8_t* field, size_t width) {
  if (field == nullptr) return {};
  size_t end = 0;
  while (end < width && field[end] != 0) ++end;
  const std::string_view bytes(reinterpret_cast<const char*>(field), end);
  std::string text;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = SequenceLength(bytes, at);
    // Stepping a single byte lets decoding pick up again at the next well-formed character.
    if (length == 0) {
      ++at;  // malformed or cut at the field's end
      continue;
    }
    text.append(bytes.substr(at, length));
    at += length;
  }
  return text;
}

}  // namespace tavix::paramdesk::pagetext
