/*
 * Moves text in and out of fixed-size packet fields and turns name lists into one string and back.
 * Both writers zero the field first and cut through CutUtf8, so ReadFixedText, which stops at a
 * NUL or at the field's end, can read either kind.
 */
#include "sdk/devproto/WireText.h"

#include <algorithm>
#include <cstring>

namespace tavix::devproto {

std::string CutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[maxBytes] is the first byte dropped: for 61 C3 A9 and a limit of 2 it is A9, so end goes
  // back to 1 and just 61 stays.
  size_t end = maxBytes;
  // Step back over continuation bytes so the cut falls before a sequence's lead byte.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void WriteFixedText(uint8_t* field, size_t capacity, const std::string& text) {
  // For 0, capacity - 1 below would wrap around.
  if (capacity == 0) return;
  std::memset(field, 0, capacity);
  const std::string cut = CutUtf8(text.substr(0, text.find('\0')), capacity - 1);
  std::memcpy(field, cut.data(), cut.size());
}

void WritePaddedText(uint8_t* field, size_t capacity, const std::string& text) {
  std::memset(field, 0, capacity);
  const std::string cut = CutUtf8(text, capacity);
  std::memcpy(field, cut.data(), cut.size());
}

std::string ReadFixedText(const uint8_t* field, size_t capacity) {
  const uint8_t* end = std::find(field, field + capacity, 0);
  return std::string(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field));
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += "&&";
    out += names[i];
  }
  return out;
}

namespace {
std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  // A piece of blanks alone becomes empty; substr would throw on npos.
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}
}  // namespace

std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  if (text.empty()) return names;
  size_t start = 0;
  while (true) {
    const size_t sep = text.find("&&", start);
    if (sep == std::string::npos) {
      names.push_back(Trim(text.substr(start)));
      break;
    }
    names.push_back(Trim(text.substr(start, sep - start)));
    // May equal text.size(), where substr gives an empty piece: "a&&" yields "a" and "".
    start = sep + 2;
  }
  return names;
}

}  // namespace tavix::devproto
