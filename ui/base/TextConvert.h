#pragma once
// Text conversion. Text is UTF-8 in memory; wide text (wchar_t, UTF-32 here) is converted
// at the few interfaces that use it. Invalid UTF-8 bytes and unpaired surrogates become
// U+FFFD. Nothing is cut: the converters have no length limit.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavix {

// Wide text to UTF-8. Surrogate pairs stored as two units are joined.
std::string Utf8FromWide(const std::wstring& text);
// UTF-8 to wide text; each maximal invalid byte sequence becomes one U+FFFD.
std::wstring WideFromUtf8(const std::string& text);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values
// above U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Number of code points (an invalid sequence counts as one, as it would decode).
size_t Utf8Length(std::string_view text);
// The first maxChars code points, bytes unchanged.
std::string Utf8TruncateChars(std::string_view text, size_t maxChars);
// The longest prefix of at most maxBytes bytes that does not split a sequence.
std::string Utf8TruncateBytes(std::string_view text, size_t maxBytes);
// The text without leading and trailing ASCII white space.
std::string TrimBlanks(std::string_view text);

// Wide text as UTF-8, for the interfaces that take narrow text.
class CWideToAnsi {
 public:
  explicit CWideToAnsi(const wchar_t* text);  // null gives the empty text
  explicit CWideToAnsi(const std::wstring& text);
  explicit CWideToAnsi(const std::string& utf8);  // already UTF-8: copied

  operator const char*() const { return text_.c_str(); }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

}  // namespace tavix
