#pragma once
// The text rules of the pages' helper, without widgets: dotted addresses, digit-only
// edits and clamped numbers. Texts are UTF-8; a character that is not an ASCII digit goes
// as a whole, however many bytes it takes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavix::extrapages::helpertext {

// The four parts of a dotted text, each its leading decimal digits (blanks skipped, none:
// 0) kept to its low 8 bits ("192.168.1.300" gives 192.168.1.44). The text is trimmed;
// the pieces lie before the first dot, between the first three dots and after the third
// (trimmed again); missing pieces read 0. An empty text gives 0.0.0.0.
std::array<uint8_t, 4> ParseIpText(const std::string& text);
// "a.b.c.d".
std::string FormatIpText(const std::array<uint8_t, 4>& parts);

// The text without its non-digit characters; removed tells whether any went.
std::string DigitsOnly(const std::string& text, bool* removed = nullptr);
// What a digit-only edit holds after the operator's change: null when the text stays (it
// is empty, longer than limitBytes + 1, or has digits only), else the text without its
// non-digits.
std::optional<std::string> KeepDigits(const std::string& text, size_t limitBytes);
// The digits of the text read as a number (none: 0), held to minimum..maximum; null
// when nothing was removed and the number was in range (the edit stays), else the
// number as text.
std::optional<std::string> ClampNumber(const std::string& text, uint32_t minimum, uint32_t maximum);

}  // namespace tavix::extrapages::helpertext
