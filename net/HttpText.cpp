/*
 * Searches, bounded copies, trimming and number parsing for message text. The copy functions first
 * find where their piece ends and then pass it through CutText, which applies the byte limit, so a
 * piece that is too long is shortened without an error. Positions are returned as int with -1 for
 * nothing found.
 */
#include "net/HttpText.h"

#include "ui/base/TextConvert.h"

namespace tavix::net {

int FindChar(std::string_view text, char c) {
  const size_t pos = text.find(c);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int FindNthChar(std::string_view text, char c, int n) {
  if (n < 1) return -1;
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    // Each search starts one past the last hit: for "a b c" and a blank, n = 2 finds 1 first and
    // then 3.
    pos = text.find(c, i == 0 ? 0 : pos + 1);
    if (pos == std::string_view::npos) return -1;
  }
  return static_cast<int>(pos);
}

int FindText(std::string_view text, std::string_view needle) {
  const size_t pos = text.find(needle);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

std::string CutText(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  return Utf8TruncateBytes(text, maxBytes);
}

std::string CopyToDelimiter(std::string_view text, char c, size_t maxBytes) {
  size_t end = text.size();
  const size_t atChar = text.find(c);
  const size_t atLineEnd = text.find("\r\n");
  // npos is the largest size_t, so a delimiter that was not found never passes this test and the
  // end of the text stands.
  if (atChar < end) end = atChar;
  if (atLineEnd < end) end = atLineEnd;
  return CutText(text.substr(0, end), maxBytes);
}

std::string CopyNthToken(std::string_view text, char delimiter, int n, size_t maxBytes) {
  size_t start = 0;
  if (n > 1) {
    // Token 2 of "a b c" starts after the first blank, at 2, and gives "b". Two delimiters in a
    // row enclose an empty token; they are not merged.
    const int at = FindNthChar(text, delimiter, n - 1);
    if (at < 0) return std::string();
    start = static_cast<size_t>(at) + 1;
  }
  return CopyToDelimiter(text.substr(start), delimiter, maxBytes);
}

std::string CopyAfterChar(std::string_view text, char c, size_t maxBytes) {
  const size_t pos = text.find(c);
  if (pos == std::string_view::npos) return std::string();
  return CutText(text.substr(pos + 1), maxBytes);
}

std::string CopyName(std::string_view text) {
  const size_t pos = text.find(':');
  // Without a colon pos is npos, and substr then takes the whole text.
  return CutText(text.substr(0, pos), 127);
}

bool CopyHeaderBlock(std::string_view text, std::string& out) {
  const size_t pos = text.find("\r\n\r\n");
  if (pos == std::string_view::npos || pos == 0) return false;
  // The limit applies to the block with its ending, so a block above 2047 bytes loses the closing
  // blank line and still returns true.
  out = CutText(text.substr(0, pos + 4), 2047);
  return true;
}

bool IsHttpTrimByte(char c) { return c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == ' '; }

std::string_view TrimHttpView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsHttpTrimByte(text[begin])) ++begin;
  while (end > begin && IsHttpTrimByte(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

void TrimHttp(std::string& text) { text = std::string(TrimHttpView(text)); }

size_t CopyStringN(std::string& destination, std::string_view source, size_t n) {
  // n - 1 would wrap round to a huge limit for n = 0, hence the separate case.
  destination = n == 0 ? std::string() : CutText(source, n - 1);
  return destination.size();
}

uint32_t ParseUnsigned32(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      // Holding the value at the limit keeps the next multiplication far inside 64 bits, however
      // many digits follow.
      value = 0xFFFFFFFFull;
    }
  }
  if (overflow) return 0xFFFFFFFFu;
  const uint32_t v = static_cast<uint32_t>(value);
  // "-1" gives 4294967295. An overflowing number has already returned above, whatever its sign.
  return negative ? static_cast<uint32_t>(0u - v) : v;
}

bool ParseHeaderNumber(std::string_view text, int32_t max, int32_t& out) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) return false;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Testing after every digit keeps value at or below max before the next multiplication, so
    // int64_t cannot overflow. out is left untouched on every false return.
    if (value > max) return false;
  }
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace tavix::net
