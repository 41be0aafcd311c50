#include "ui/base/ParseText.h"

#include <array>
#include <cstddef>
#include <limits>

#include "platform/CivilTime.h"
#include "ui/base/DateRange.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Cuts fields from a trimmed text with the restart rule described in ParseText.h.
class FieldReader {
 public:
  FieldReader(std::string text, char separator) : text_(TrimBlanks(text)), sep_(separator) {}

  bool Empty() const { return text_.empty(); }

  // The next field that ends at a separator.
  int32_t Next() {
    const size_t at = text_.find(sep_, pos_);
    if (at == std::string::npos) {
      pos_ = 0;  // restart at the beginning of the text
      return 0;
    }
    const int32_t value = ParseDecimal(TrimBlanks(std::string_view(text_).substr(pos_, at - pos_)));
    pos_ = at + 1;
    return value;
  }

  // The rest of the text from the current position.
  int32_t Rest() const { return ParseDecimal(TrimBlanks(std::string_view(text_).substr(pos_))); }

 private:
  std::string text_;
  char sep_;
  size_t pos_ = 0;
};

// Reads N comma-separated fields (the last one is the rest).
template <size_t N>
std::array<int32_t, N> ReadFields(std::string text) {
  std::array<int32_t, N> out{};
  FieldReader reader(std::move(text), ',');
  if (reader.Empty()) return out;
  for (size_t i = 0; i + 1 < N; ++i) out[i] = reader.Next();
  out[N - 1] = reader.Rest();
  return out;
}

uint8_t LowByte(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); }

}  // namespace

int32_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as a negative number so INT32_MIN is reachable; clamp on overflow.
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 - (text[i] - '0');
    if (value < kMin) value = kMin - 1;  // saturated; stays below the range
  }
  if (negative) return static_cast<int32_t>(value < kMin ? kMin : value);
  return static_cast<int32_t>(-value > kMax ? kMax : -value);
}

COLORREF ParseColor(std::string text) {
  const auto f = ReadFields<3>(std::move(text));
  return RGB(LowByte(f[0]), LowByte(f[1]), LowByte(f[2]));
}

void ParseColorParts(std::string text, uint8_t& r, uint8_t& g, uint8_t& b) {
  const COLORREF c = ParseColor(std::move(text));
  r = GetRValue(c);
  g = GetGValue(c);
  b = GetBValue(c);
}

CPoint ParsePoint(std::string text) {
  const auto f = ReadFields<2>(std::move(text));
  return {f[0], f[1]};
}

CSize ParseSize(std::string text) {
  const auto f = ReadFields<2>(std::move(text));
  return {f[0], f[1]};
}

CRect ParseRect(std::string text) {
  const auto f = ReadFields<4>(std::move(text));
  return {f[0], f[1], f[2], f[3]};
}

LayoutValues ParseLayoutValues(std::string text) {
  const auto f = ReadFields<6>(std::move(text));
  return {{f[0], f[2], f[3], f[1], f[4], f[5]}};
}

time_t DefaultDateTime() { return platform::LocalCivilSeconds({kFirstSupportedYear, 1, 1}); }

time_t ParseDateText(std::string text) {
  const time_t fallback = DefaultDateTime();
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return fallback;

  // Each field ends at its own separator; the second is the rest after the second ':'.
  // A missing separator gives an empty field (0) and restarts at the beginning, as in
  // the number parsers.
  const char separators[5] = {'-', '-', ' ', ':', ':'};
  int32_t v[6] = {};
  size_t pos = 0;
  for (int i = 0; i < 5; ++i) {
    const size_t at = trimmed.find(separators[i], pos);
    if (at == std::string::npos) {
      v[i] = 0;
      pos = 0;
      continue;
    }
    v[i] = ParseDecimal(TrimBlanks(std::string_view(trimmed).substr(pos, at - pos)));
    pos = at + 1;
  }
  v[5] = ParseDecimal(TrimBlanks(std::string_view(trimmed).substr(pos)));

  const int32_t year = v[0], month = v[1], day = v[2], hour = v[3], minute = v[4], second = v[5];
  if (year <= 1999) return fallback;
  if (month < 1 || month > 12) return fallback;
  if (day < 1 || day > 31) return fallback;
  if (hour < 0 || hour > 23) return fallback;
  if (minute < 0 || minute > 59) return fallback;
  if (second < 0 || second > 59) return fallback;

  const time_t result = platform::LocalCivilSeconds({year, month, day, hour, minute, second});
  return result == static_cast<time_t>(-1) ? fallback : result;
}

bool IsDateInRange(unsigned year, unsigned month, unsigned day) {
  return year >= static_cast<unsigned>(kFirstSupportedYear) &&
         year <= static_cast<unsigned>(kLastSupportedYear) && month >= 1 && month <= 12 &&
         day >= 1 && day <= 31;
}

int SplitString(const std::string& text, const std::string& separator,
                std::vector<std::string>& out) {
  const size_t before = out.size();
  if (!separator.empty()) {
    size_t pos = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, pos)) {
      out.push_back(text.substr(pos, at - pos));
      pos = at + separator.size();
    }
    if (out.size() != before && pos < text.size()) out.push_back(text.substr(pos));
  }
  if (out.size() == before) out.push_back(text);
  return 0;
}

}  // namespace tavix
