/*
 * Converts between UTF-8 and wide text and measures, cuts and trims UTF-8. One decoder steps
 * through the bytes for conversion, validation, counting and truncation alike, so they agree on
 * where a sequence ends and on how much an invalid one takes. Encoding goes the other way through
 * a single append function.
 */
#include "ui/base/TextConvert.h"

#include <cstdint>

namespace tavix {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The result of one decoding step. Because length is at least 1, the loops that add it to their
// position come to an end on any input.
struct Decoded {
  char32_t code;  // kReplacement for an invalid sequence
  size_t length;  // bytes used, at least 1
  bool valid;
};

// Decodes one sequence at pos (pos < text.size()). An invalid sequence uses its maximal
// valid prefix, so "E2 82 41" gives one replacement for "E2 82" and then 'A'.
Decoded DecodeOne(std::string_view text, size_t pos) {
  // char may be signed; without the cast, bytes from 0x80 up would become negative and fail the
  // range tests.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t b0 = byte(pos);
  if (b0 < 0x80) return {b0, 1, true};
  size_t need = 0;
  char32_t code = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    code = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;       // no overlong forms
    if (b0 == 0xED) hi = 0x9F;       // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    code = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;       // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;       // nothing above U+10FFFF
  } else {
    // Continuation bytes without a lead, 0xC0, 0xC1 and bytes above 0xF4 cannot start a sequence,
    // so one byte is used.
    return {kReplacement, 1, false};
  }
  size_t used = 1;
  for (size_t k = 0; k < need; ++k) {
    const size_t i = pos + 1 + k;
    // Text that ends inside a sequence uses up the bytes that were there.
    if (i >= text.size()) return {kReplacement, used, false};
    const uint8_t b = byte(i);
    const uint8_t min = k == 0 ? lo : 0x80;
    const uint8_t max = k == 0 ? hi : 0xBF;
    // The offending byte is not counted in used, so the next step decodes it afresh.
    if (b < min || b > max) return {kReplacement, used, false};
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (b & 0x3F);
    ++used;
  }
  return {code, used, true};
}

void AppendUtf8(std::string& out, char32_t c) {
  // Surrogates left unpaired by Utf8FromWide arrive here and are replaced, as is anything above
  // the Unicode range.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string Utf8FromWide(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // wchar_t may be signed: read the unit as an unsigned 32-bit value.
    char32_t c = static_cast<char32_t>(static_cast<uint32_t>(text[i]));
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      const char32_t next = static_cast<char32_t>(static_cast<uint32_t>(text[i + 1]));
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips
        // the low half, which would otherwise be appended again as a replacement.
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::wstring WideFromUtf8(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Decoded d = DecodeOne(text, pos);
    out.push_back(static_cast<wchar_t>(d.code));
    pos += d.length;
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const Decoded d = DecodeOne(text, pos);
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  // The count rises once for each decoding step, so the result equals the length of WideFromUtf8's
  // text.
  for (size_t pos = 0; pos < text.size(); ++count) pos += DecodeOne(text, pos).length;
  return count;
}

std::string Utf8TruncateChars(std::string_view text, size_t maxChars) {
  size_t pos = 0;
  for (size_t n = 0; n < maxChars && pos < text.size(); ++n) pos += DecodeOne(text, pos).length;
  return std::string(text.substr(0, pos));
}

std::string Utf8TruncateBytes(std::string_view text, size_t maxBytes) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t next = pos + DecodeOne(text, pos).length;
    // A sequence that would pass the limit is left out whole: three bytes of limit on "a" followed
    // by a three-byte character keep only "a".
    if (next > maxBytes) break;
    pos = next;
  }
  return std::string(text.substr(0, pos));
}

std::string TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  // Bytes of multi-byte characters are never taken for blanks, so trimming cannot split one. Text
  // of blanks only ends with begin equal to end and gives "".
  return std::string(text.substr(begin, end - begin));
}

CWideToAnsi::CWideToAnsi(const wchar_t* text)
    : text_(text != nullptr ? Utf8FromWide(std::wstring(text)) : std::string()) {}

CWideToAnsi::CWideToAnsi(const std::wstring& text) : text_(Utf8FromWide(text)) {}

CWideToAnsi::CWideToAnsi(const std::string& utf8) : text_(utf8) {}

}  // namespace tavix
