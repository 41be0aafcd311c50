#pragma once
// The text blocks of the platform access pages that carry their values as text instead
// of a fixed record: key lines ("Key:value" CR LF), lines by position and one "&&" list.
// A block is described by its keys in writer order; its values are texts in the same
// order (numbers in decimal, flags "1" or "0"), so a page moves them to and from its
// controls by index. Texts are UTF-8 and kept to their key's byte limit at whole
// characters.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::extrapages::accesstext {

enum class ValueKind {
  Number,     // signed 32-bit, written "%d"
  Unsigned,   // unsigned 32-bit, written "%u"
  Flag,       // "1" or "0"
  TrueFalse,  // a flag written "true" or "false"
  Text,       // kept to maxBytes
};

struct KeySpec {
  const char* key;
  ValueKind kind;
  size_t maxBytes = 0;  // texts: the longest value kept
};

using Values = std::vector<std::string>;

// The block's text: its bytes up to the first zero byte.
std::string_view BlockText(std::span<const uint8_t> block);

// A value as the block holds it: numbers by decimal conversion (no digits: 0, clamped to
// their range), flags as "1"/"0", texts cut to their limit at whole characters.
std::string NormalValue(const KeySpec& spec, std::string_view value);
// Values for a block's keys: numbers and flags 0, texts empty.
Values EmptyValues(std::span<const KeySpec> keys);

// A written block, or the index of the first value it cannot carry (a CR or LF in any
// value, the block's separator inside a value, or a text too long for the block).
struct Written {
  std::string text;
  int refused = -1;
  std::string why;  // the refusal, in English: "The text cannot hold a line end."
  bool ok() const { return refused < 0; }
};

// Key lines as the report-period, connect-key and GPS pages read them: lines ended by
// CR LF, each key, colon, value (further colons belong to the value); a known key takes
// its value. Reading stops at an empty line, a line without a colon, or a last line
// without CR LF; the values read so far stay. Answers false when it stopped on a line
// without a colon.
bool ReadKeyLines(std::string_view text, std::span<const KeySpec> keys, Values& values);
// Key lines as the centre-server page reads them: every value cleared first, line ends
// looked for only where the CR lies within the first kCenterWindow characters. Fails on
// a line without a colon and on a text without any line end (nothing was read).
inline constexpr size_t kCenterWindow = 348;
bool ReadCenterLines(std::string_view text, std::span<const KeySpec> keys, Values& values);
// "key:value\r\n" for each key in order. maxBytes bounds the whole text.
Written WriteKeyLines(std::span<const KeySpec> keys, const Values& values, size_t maxBytes);

// The auto-update page's lines: cut at "\r\n", each line at ":" (so a value ends at its
// own first colon), pieces trimmed; keys compared ignoring letter case; an empty value
// leaves its key as it was. Fails on an empty text.
bool ReadKeyTable(std::string_view text, std::span<const KeySpec> keys, Values& values);
// The key table's writer: "key:value\r\n" for each key, then an empty line. A colon in
// a text is refused as well.
Written WriteKeyTable(std::span<const KeySpec> keys, const Values& values, size_t maxBytes);

// Lines by position: line n (cut at "\r\n") gives value n, its part after the first ":"
// (trimmed); keys are not compared; a missing line gives an empty value (0, off). Cannot
// fail.
void ReadPositionalLines(std::string_view text, std::span<const KeySpec> keys, Values& values);
// The positional writer: "key:value\r\n" for each key; a colon in a text is refused.
Written WritePositionalLines(std::span<const KeySpec> keys, const Values& values, size_t maxBytes);

// One line of pieces joined by "&&", taken in order, trimmed; missing pieces empty.
void ReadAmpList(std::string_view text, std::span<const KeySpec> keys, Values& values);
// The pieces joined by "&&"; "&&" inside a value is refused.
Written WriteAmpList(std::span<const KeySpec> keys, const Values& values, size_t maxBytes);

// The blocks of the pages, keys in writer order.
std::span<const KeySpec> GpsReportKeys();      // type 38
std::span<const KeySpec> ReportPeriodKeys();   // type 34
std::span<const KeySpec> ConnectKeyKeys();     // type 32
std::span<const KeySpec> CenterServerKeys();   // type 37
std::span<const KeySpec> AutoUpdateKeys();     // type 28
std::span<const KeySpec> RegisterStateKeys();  // type 29
std::span<const KeySpec> SipSoapPieces();      // type 26

// Block sizes on the host contract.
inline constexpr size_t kLineBlockRead = 1024;     // types 32, 34, 38: saved at the text's length
inline constexpr size_t kCenterBlockSize = 4096;   // type 37: the text, then zeros
inline constexpr size_t kAutoUpdateBlockSize = 2048;
inline constexpr size_t kRegisterStateBlockSize = 1024;
inline constexpr size_t kSipSoapBlockSize = 1024;

// The register-state page's state code texts (English): 0, 1, 2; others empty.
const char* RegisterStateText(int32_t code);

}  // namespace tavix::extrapages::accesstext
