#pragma once
// Field types and number conversions shared by the organisation tree and the e-map
// document: bounded texts, the lenient decimal readers and the number printers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::emap {

// The text up to its first NUL, cut to at most maxChars code points (a UTF-8 sequence is
// never split).
std::string CutText(std::string_view text, size_t maxChars);

// A text field that keeps at most N code points: every assignment cuts.
template <size_t N>
class FixedText {
 public:
  static constexpr size_t kMaxChars = N;

  FixedText() = default;
  FixedText(std::string_view text) : text_(CutText(text, N)) {}  // NOLINT: implicit on purpose
  FixedText(const char* text) : text_(text ? CutText(text, N) : std::string()) {}  // NOLINT

  FixedText& operator=(std::string_view text) {
    text_ = CutText(text, N);
    return *this;
  }
  FixedText& operator=(const char* text) {
    text_ = text ? CutText(text, N) : std::string();
    return *this;
  }

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }
  operator std::string_view() const { return text_; }  // NOLINT

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.text_ == b.text_; }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

// Decimal reading of the documents: leading white space, an optional sign, then the
// leading digits; no digits give 0. A negative value is taken modulo 2^32 ("-1" reads as
// 4294967295); a magnitude beyond the 32-bit range reads as 4294967295.
uint32_t ReadUnsigned32(std::string_view text);
// The same for 64 bits.
uint64_t ReadUnsigned64(std::string_view text);
// The 32 bits of ReadUnsigned32 as a signed value ("4294967295" and "-1" both give -1).
inline int32_t ReadSigned32(std::string_view text) { return static_cast<int32_t>(ReadUnsigned32(text)); }
// Decimal floating-point text read as far as it goes (leading blanks and a sign allowed,
// whatever the process locale); no number gives 0.
double ReadReal(std::string_view text);

std::string FormatSigned(int32_t value);     // "%d"
std::string FormatUnsigned(uint32_t value);  // "%lu" of the 32 bits
std::string FormatUnsigned64(uint64_t value);
std::string FormatReal(double value);  // "%lf": six decimals, a decimal point in every locale

}  // namespace tavix::emap
