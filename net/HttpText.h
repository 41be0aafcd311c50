#pragma once
// Text functions of the HTTP layer and the platform codecs. Every copy is bounded by the
// largest byte count it may hold and never splits a UTF-8 sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::net {

// Position of the first occurrence of c, or -1.
int FindChar(std::string_view text, char c);
// Position of the n-th occurrence of c (n from 1), or -1.
int FindNthChar(std::string_view text, char c, int n);
// Position of the first occurrence of needle, or -1.
int FindText(std::string_view text, std::string_view needle);

// The text from the start up to c or "\r\n", whichever comes first; at most maxBytes.
std::string CopyToDelimiter(std::string_view text, char c, size_t maxBytes);
// The text after the (n - 1)-th occurrence of delimiter up to the next one or "\r\n"; at
// most maxBytes. Empty when the text has fewer delimiters.
std::string CopyNthToken(std::string_view text, char delimiter, int n, size_t maxBytes);
// The text after the first occurrence of c (empty without one); at most maxBytes.
std::string CopyAfterChar(std::string_view text, char c, size_t maxBytes);
// The text before the first ":" (the whole text without one); at most 127 bytes.
std::string CopyName(std::string_view text);
// The text up to and including its first "\r\n\r\n", at most 2047 bytes; false when there
// is none or it stands at the very start.
bool CopyHeaderBlock(std::string_view text, std::string& out);

// True for the bytes the layer trims: backspace, tab, line feed, form feed, carriage
// return and blank (the vertical tab stays).
bool IsHttpTrimByte(char c);
std::string_view TrimHttpView(std::string_view text);
void TrimHttp(std::string& text);

// The first maxBytes bytes of the text at most, without splitting a UTF-8 sequence.
std::string CutText(std::string_view text, size_t maxBytes);
// Copies into a field of n bytes (at most n - 1 bytes kept); returns the length copied.
size_t CopyStringN(std::string& destination, std::string_view source, size_t n);

// Unsigned decimal conversion with the standard rules: leading white space, one sign,
// digits up to the first other byte; no digits give 0; a value beyond 32 bits gives
// 4294967295; a minus sign gives the two's complement modulo 2^32.
uint32_t ParseUnsigned32(std::string_view text);
// Checked decimal conversion for numeric header fields: optional leading blanks, digits up
// to the first other byte (an empty value is 0). False for a sign or a value above max.
bool ParseHeaderNumber(std::string_view text, int32_t max, int32_t& out);

}  // namespace tavix::net
