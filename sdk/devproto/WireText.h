#pragma once
// Text fields inside packets: UTF-8, cut only at sequence boundaries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::devproto {

// The longest prefix of `text` of at most `maxBytes` bytes that does not split a UTF-8
// sequence.
std::string CutUtf8(const std::string& text, size_t maxBytes);

// Writes `text` into a field of `capacity` bytes: at most capacity - 1 bytes, then zeros.
void WriteFixedText(uint8_t* field, size_t capacity, const std::string& text);
// Writes `text` into a field of exactly `capacity` bytes without a terminator when full.
void WritePaddedText(uint8_t* field, size_t capacity, const std::string& text);
// Reads a field up to its first NUL (or its end).
std::string ReadFixedText(const uint8_t* field, size_t capacity);

// Joins with "&&" (no separator at the end) and splits at every "&&", trimming blanks, tabs,
// carriage returns and line feeds around each piece; an empty text gives no pieces.
std::string JoinNames(const std::vector<std::string>& names);
std::vector<std::string> SplitNames(const std::string& text);

}  // namespace tavix::devproto
