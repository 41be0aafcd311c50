/*
 * Turns dotted address text into four bytes and back, and reduces edit text to digits or to a
 * number within a range. KeepDigits and ClampNumber both filter through DigitsOnly and use its
 * removed flag to tell whether the edit has to be rewritten. An empty optional therefore means
 * "leave the edit alone", not "no digits". No state is kept between calls.
 */
#include "controls/extrapages/model/PageHelperText.h"

#include <cctype>

namespace tavix::extrapages::helpertext {

namespace {

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

// atoi of a piece: blanks skipped, digits until the first other character; low 8 bits.
uint8_t PieceValue(const std::string& piece) {
  size_t i = 0;
  while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i]))) ++i;
  uint32_t value = 0;
  for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
    // The mask holds value below 2^24, so the next value * 10 + 9 still fits in 32 bits. Dropping
    // multiples of 2^24 cannot alter the low 8 bits that are returned.
    value = (value * 10 + static_cast<uint32_t>(piece[i] - '0')) & 0xFFFFFFu;  // keeps the low bits exact
  }
  return static_cast<uint8_t>(value & 0xFF);
}

// Bytes of the UTF-8 character that starts with this byte (a stray byte counts as one).
size_t CharBytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::array<uint8_t, 4> ParseIpText(const std::string& text) {
  std::array<uint8_t, 4> parts{0, 0, 0, 0};
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return parts;
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth piece runs to the end of the text, further dots included; PieceValue then stops
    // at the first of them, so "1.2.3.4.5" gives 1.2.3.4.
    const size_t dot = i < 3 ? trimmed.find('.', start) : std::string::npos;
    std::string piece = trimmed.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (i == 3) piece = Trim(piece);
    parts[static_cast<size_t>(i)] = PieceValue(piece);
    if (dot == std::string::npos) break;
    // After a trailing dot start equals the text size, which substr accepts: "10." reads an empty
    // second piece as 0.
    start = dot + 1;
  }
  return parts;
}

std::string FormatIpText(const std::array<uint8_t, 4>& parts) {
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
         std::to_string(parts[3]);
}

std::string DigitsOnly(const std::string& text, bool* removed) {
  std::string digits;
  bool any = false;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A lead byte near the end can announce more bytes than remain; the cap stops i at the text
    // size.
    const size_t width = std::min(CharBytes(byte), text.size() - i);
    if (byte >= '0' && byte <= '9') {
      digits.push_back(static_cast<char>(byte));
    } else {
      any = true;
    }
    i += width;
  }
  if (removed) *removed = any;
  return digits;
}

std::optional<std::string> KeepDigits(const std::string& text, size_t limitBytes) {
  if (text.empty() || text.size() > limitBytes + 1) return std::nullopt;
  bool removed = false;
  std::string digits = DigitsOnly(text, &removed);
  if (!removed) return std::nullopt;
  return digits;
}

std::optional<std::string> ClampNumber(const std::string& text, uint32_t minimum, uint32_t maximum) {
  bool removed = false;
  const std::string digits = DigitsOnly(text, &removed);
  // Read with saturation: a long run of digits is above any maximum.
  uint64_t value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > 0xFFFFFFFFull) {
      value = 0xFFFFFFFFull + 1;
      break;
    }
  }
  bool changed = false;
  if (value < minimum) {
    value = minimum;
    changed = true;
  } else if (value > maximum) {
    value = maximum;
    changed = true;
  }
  // An unchanged result keeps the typed form: with 1..10, "007" stays as it is, while "0a7" comes
  // back as "7". An empty text counts as 0, so it becomes "1" there.
  if (!removed && !changed) return std::nullopt;
  return std::to_string(value);
}

}  // namespace tavix::extrapages::helpertext
