#pragma once
// Parsers of the short texts that skin and settings files hold: colours "r,g,b", points
// and sizes "x,y", rectangles, six-value layout entries, date-time stamps and separated
// lists. They never fail: short or malformed texts give defined values (mostly zeros).
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// A colour: red in the lowest byte, then green, then blue; top byte 0.
using COLORREF = uint32_t;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
inline uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
inline uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

struct CPoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const CSize&, const CSize&) = default;
};

// The four numbers in text order; whether the last two are right and bottom or width and
// height is the caller's business.
struct CRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const CRect&, const CRect&) = default;
};

struct LayoutValues {
  int32_t v[6] = {0, 0, 0, 0, 0, 0};
  friend bool operator==(const LayoutValues&, const LayoutValues&) = default;
};

// Decimal conversion like atoi: leading white space, an optional sign, then the leading
// digits; no digits give 0. Values beyond the 32-bit range are clamped.
int32_t ParseDecimal(std::string_view text);

// Field reading shared by the number parsers: the text is trimmed, then fields are cut at
// commas from left to right; the last field is the rest after the last comma used. When a
// comma is missing, that field reads 0 and the search (and the final rest) start again at
// the beginning of the text. So "255" as a colour is pure blue and "10,20" gives 10,0,10.
COLORREF ParseColor(std::string text);
// The three bytes of ParseColor.
void ParseColorParts(std::string text, uint8_t& r, uint8_t& g, uint8_t& b);
// x is the first field, y the rest: "12" gives (0, 12), "12," gives (12, 0).
CPoint ParsePoint(std::string text);
CSize ParseSize(std::string text);
// "1,2,3" gives (1, 2, 0, 1); "1,2,3,4,5" gives (1, 2, 3, 4).
CRect ParseRect(std::string text);
// Six fields A..F in text order stored as A, C, D, B, E, F.
LayoutValues ParseLayoutValues(std::string text);

// "YYYY-MM-DD hh:mm:ss" in local time. Any missing or out-of-range field (year before 2000,
// month 1-12, day 1-31, hour 0-23, minute and second 0-59) gives 2000-01-01 00:00:00 local
// time. A day beyond the month's length carries into the next month.
time_t ParseDateText(std::string text);
// The default of ParseDateText: 2000-01-01 00:00:00 local time.
time_t DefaultDateTime();

// True for a year within the program's supported range (DateRange.h), month 1-12, day 1-31.
bool IsDateInRange(unsigned year, unsigned month, unsigned day);

// Appends the pieces of the text between separators, empty pieces included; a non-empty
// tail that no separator follows is kept too. When nothing was found (no separator, or an
// empty separator), the whole text is appended as the only piece. Works on the UTF-8 bytes
// with no length limit; returns 0.
int SplitString(const std::string& text, const std::string& separator,
                std::vector<std::string>& out);

}  // namespace tavix
