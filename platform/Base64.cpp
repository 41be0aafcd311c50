/*
 * Converts bytes to padded Base64 text and back, handling three bytes against four characters at a
 * time through one 24-bit word. The decoder is strict: blanks, line breaks and other characters
 * outside the alphabet make it fail.
 */
#include "platform/Base64.h"

namespace tavix::platform {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string EncodeBase64(const uint8_t* data, size_t size) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const uint32_t b0 = data[i];
    const uint32_t b1 = i + 1 < size ? data[i + 1] : 0;
    const uint32_t b2 = i + 2 < size ? data[i + 2] : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    // Bytes past the end counted as zero above, and their characters become padding: the single
    // byte 0x4D gives TQ==.
    out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < size ? kBase64[v & 63] : '=';
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  // Empty text succeeds with no bytes. On failure, out may hold the groups decoded so far, so
  // callers must go by the result.
  out.clear();
  if (text.size() % 4 != 0) return false;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    size_t pads = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=') {
        // A group carries at least one byte, which takes two characters, so padding can stand only
        // in the last two places.
        if (!last || k < 2) return false;
        ++pads;
        v[k] = 0;
        continue;
      }
      if (pads != 0) return false;  // data after padding
      v[k] = Base64Value(c);
      if (v[k] < 0) return false;
    }
    const uint32_t word = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                          (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
    // Bits the padding drops must be zero (one spelling per byte string).
    if ((pads == 1 && (word & 0xFF) != 0) || (pads == 2 && (word & 0xFFFF) != 0)) return false;
    out.push_back(static_cast<uint8_t>(word >> 16));
    // TQ== makes the word 0x4D0000, of which just the top byte is kept.
    if (pads < 2) out.push_back(static_cast<uint8_t>(word >> 8));
    if (pads < 1) out.push_back(static_cast<uint8_t>(word));
  }
  return true;
}

}  // namespace tavix::platform
