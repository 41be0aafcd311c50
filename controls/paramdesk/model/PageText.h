#pragma once
// Text helpers the configuration pages share, without widgets: dates in the locale's
// order, dotted addresses, number edits held to a range and fixed-width name fields.
// Texts are UTF-8 throughout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::paramdesk::pagetext {

// Date orders of a locale: month-day-year, day-month-year, year-month-day.
enum DateOrder : int { kMonthDayYear = 0, kDayMonthYear = 1, kYearMonthDay = 2 };

// "07-03-2009" (day first), "2009-03-07" (year first), "03-07-2009" (any other order).
std::string FormatDate(int order, int year, int month, int day);
// The order of a date pattern such as "dd.MM.yyyy" by which of d, M and y comes first;
// nullopt when the pattern names none of them.
std::optional<int> DateOrderOf(std::string_view pattern);

// "a.b.c.d" of the four fields; empty when all four are 0.
std::string FormatIp(const std::array<int, 4>& fields);
// The trimmed text split at its first three dots, each part's leading decimal number
// taken modulo 256 (a missing part counts 0); nullopt for an empty text.
std::optional<std::array<uint8_t, 4>> ParseIp(std::string_view text);

// The text without anything but the digits 0-9 (a character beyond ASCII goes whole).
std::string DigitsOnly(std::string_view text);
// A number edit held to minimum..maximum: digits only, a value outside the range
// replaced by the nearer bound, an empty text the minimum when that is above 0. nullopt
// when the text is already so.
std::optional<std::string> ClampNumberText(std::string_view text, uint32_t minimum, uint32_t maximum);

// A name field of `width` bytes, not necessarily terminated, as text: up to the first
// NUL, an incomplete last character dropped, malformed bytes skipped.
std::string Utf8FieldToText(const uint8_t* field, size_t width = 12);

}  // namespace tavix::paramdesk::pagetext
