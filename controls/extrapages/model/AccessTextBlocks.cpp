/*
 * Turns text blocks into lists of values and back, driven by KeySpec tables that give each value
 * its key, kind and byte limit. BlockText cuts raw bytes down to the text that the readers take,
 * and each reader splits it in its own way and stores normalised values. The writers all go
 * through Join, which formats and checks a value before adding it. Table and values are linked by
 * index alone, so a list must be used with the table it was read with. No state is kept between
 * calls.
 */
#include "controls/extrapages/model/AccessTextBlocks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>

#include "ui/base/CTextSplitter.h"
#include "ui/base/ParseText.h"
#include "ui/base/TextConvert.h"

namespace tavix::extrapages::accesstext {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Reads blanks, an optional plus and then digits up to the first other character: "80abc" gives
// 80, while "-5" or an empty text gives 0.
uint32_t ParseUnsigned(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // Stopping here clamps the result to 4294967295 and also keeps the 64-bit sum from wrapping on
    // a long run of digits.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

bool SameKey(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (ignoreCase ? std::tolower(x) != std::tolower(y) : x != y) return false;
  }
  return true;
}

int FindKey(std::span<const KeySpec> keys, std::string_view key, bool ignoreCase) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (SameKey(keys[i].key, key, ignoreCase)) return static_cast<int>(i);
  }
  return -1;
}

// Keeps values that already match the table in size, so a key the text does not name retains its
// earlier value; any other size starts again from the defaults.
void Fit(std::span<const KeySpec> keys, Values& values) {
  if (values.size() != keys.size()) values = EmptyValues(keys);
}

// The value as a writer puts it into the block.
std::string Formatted(const KeySpec& spec, const std::string& value) {
  switch (spec.kind) {
    case ValueKind::Number: return std::to_string(ParseDecimal(value));
    case ValueKind::Unsigned: return std::to_string(ParseUnsigned(value));
    case ValueKind::Flag: return ParseDecimal(value) != 0 ? "1" : "0";
    case ValueKind::TrueFalse: return ParseDecimal(value) != 0 ? "true" : "false";
    case ValueKind::Text: return value;
  }
  return value;
}

// Joins the values with before/after each, refusing values that hold a line end or one
// of the forbidden texts.
Written Join(std::span<const KeySpec> keys, const Values& values, size_t maxBytes, bool withKeys,
             std::string_view between, std::span<const std::string_view> forbidden, std::string_view tail) {
  Written written;
  for (size_t i = 0; i < keys.size(); ++i) {
    // A list shorter than the table counts as empty for the rest: numbers go out as 0, flags as
    // off, texts empty. Numbers and flags are rebuilt before the checks, so only a Text value can
    // be refused by the checks on single values.
    const std::string value = Formatted(keys[i], i < values.size() ? values[i] : std::string());
    if (value.find_first_of("\r\n") != std::string::npos) {
      written.refused = static_cast<int>(i);
      written.why = "The text cannot hold a line end.";
      return written;
    }
    for (std::string_view text : forbidden) {
      if (value.find(text) != std::string::npos) {
        written.refused = static_cast<int>(i);
        written.why = "The text cannot hold \"" + std::string(text) + "\".";
        return written;
      }
    }
    // The reader cuts a long text but the writer refuses it, so an entered text is not shortened
    // silently. The limit counts bytes, not characters: a limit of 15 takes 15 ASCII letters but
    // only 7 two-byte ones.
    if (keys[i].kind == ValueKind::Text && value.size() > keys[i].maxBytes) {
      written.refused = static_cast<int>(i);
      written.why = "The text is too long.";
      return written;
    }
    // Without keys the separator stands only between values, so six pieces carry five; with keys
    // it ends every line, the last included.
    if (!withKeys && i > 0) written.text += between;
    if (withKeys) {
      written.text += keys[i].key;
      written.text += ':';
    }
    written.text += value;
    if (withKeys) written.text += between;
  }
  written.text += tail;
  if (written.text.size() > maxBytes) {
    // One past the last key means the block as a whole, so this index must not be used to look up
    // a key or a value. A refused single value leaves the text joined so far, so ok() decides
    // whether the text may be used.
    written.refused = static_cast<int>(keys.size());
    written.why = "The text is too long.";
    written.text.clear();
  }
  return written;
}

// Reader steps shared by the two key-line readers. Answers false on a line without a
// colon; *lines counts the lines read.
bool ReadLines(std::string_view text, size_t window, std::span<const KeySpec> keys, Values& values, int* lines) {
  size_t start = 0;
  *lines = 0;
  while (true) {
    const size_t end = text.find(kLineEnd, start);
    // Three ends count as a normal stop: no further CR LF, one starting at or past the window, and
    // an empty line. In "A:1", CR LF, "B:2" the last line has no line end, so only A is read.
    if (end == std::string_view::npos || end >= window || end == start) return true;
    const std::string_view line = text.substr(start, end - start);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const int index = FindKey(keys, line.substr(0, colon), false);
    // The last of several equal keys wins, and an empty value is taken too: a Number becomes 0 and
    // a Text is cleared. Unknown keys are passed over without stopping.
    if (index >= 0) values[static_cast<size_t>(index)] = NormalValue(keys[static_cast<size_t>(index)], line.substr(colon + 1));
    ++*lines;
    start = end + kLineEnd.size();
  }
}

// An entry's position in these tables is the index of its value and its place in the written
// block, so moving one shifts what callers reach by index. ReadLines compares keys byte for byte,
// so odd spellings such as MessgeFache are part of the format. Only Text entries need a byte
// limit.
constexpr std::array kGpsReport = {
    KeySpec{"IP", ValueKind::Text, 31},
    KeySpec{"Port", ValueKind::Number},
    KeySpec{"UID", ValueKind::Number},
    KeySpec{"ReportInterval", ValueKind::Number},
    KeySpec{"Enable", ValueKind::Flag},
    KeySpec{"nDelayTime", ValueKind::Number},
    KeySpec{"ReportAck", ValueKind::Number},
    KeySpec{"GpsInterval", ValueKind::Number},
    KeySpec{"MessageRenew", ValueKind::Number},
    KeySpec{"MessageNew", ValueKind::Number},
    KeySpec{"MessageInterval", ValueKind::Number},
    KeySpec{"MessgeFache", ValueKind::Number},
    KeySpec{"VideoSwitchChannel", ValueKind::Number},
    KeySpec{"DoorOpenAlarmChannel", ValueKind::Number},
    KeySpec{"DoorCloseAlarmChannel", ValueKind::Number},
};

constexpr std::array kReportPeriod = {
    KeySpec{"Enable", ValueKind::Flag},
    KeySpec{"ServerIP", ValueKind::Text, 63},
    KeySpec{"ServerPort", ValueKind::Number},
    KeySpec{"PUID", ValueKind::Text, 128},
    KeySpec{"iReportInfoPeriod", ValueKind::Number},
};

constexpr std::array kConnectKey = {
    KeySpec{"Enable", ValueKind::Flag},
    KeySpec{"ServerPort", ValueKind::Number},
    KeySpec{"LocalPort", ValueKind::Number},
    KeySpec{"ServerIP", ValueKind::Text, 63},
    KeySpec{"PWD", ValueKind::Text, 128},
    KeySpec{"PUID", ValueKind::Text, 128},
    KeySpec{"Domain", ValueKind::Text, 256},
};

constexpr std::array kCenterServer = {
    KeySpec{"iEnable", ValueKind::Flag},
    KeySpec{"szDevID", ValueKind::Text, 47},
    KeySpec{"szCenSvrDN", ValueKind::Text, 63},
    KeySpec{"szCenSvrIP", ValueKind::Text, 15},
    KeySpec{"iCenServicePort", ValueKind::Unsigned},
    KeySpec{"szCenSvrBakDN", ValueKind::Text, 63},
    KeySpec{"szCenSvrBakIP", ValueKind::Text, 15},
    KeySpec{"iCenServiceBakPort", ValueKind::Unsigned},
};

constexpr std::array kAutoUpdate = {
    KeySpec{"Enable", ValueKind::Flag},
    KeySpec{"iCompanyId", ValueKind::Number},
    KeySpec{"szDeviceId", ValueKind::Text, 127},
    KeySpec{"Host", ValueKind::Text, 127},
    KeySpec{"Port", ValueKind::Number},
    KeySpec{"iAutoUpEnable", ValueKind::Flag},
    KeySpec{"szUpPath", ValueKind::Text, 255},
    KeySpec{"iUpHour", ValueKind::Number},
    KeySpec{"uiDbg", ValueKind::Number},
    KeySpec{"szDbgIp", ValueKind::Text, 127},
    KeySpec{"iDbgPort", ValueKind::Number},
    KeySpec{"iRtspPort", ValueKind::Number},
};

constexpr std::array kRegisterState = {
    KeySpec{"Enable", ValueKind::TrueFalse},
    KeySpec{"ServerIp", ValueKind::Text, 15},
    KeySpec{"SipPort", ValueKind::Number},
    KeySpec{"PuId", ValueKind::Text, 19},
    KeySpec{"ServerId", ValueKind::Text, 23},
    KeySpec{"TransMode", ValueKind::Number},
    KeySpec{"PlayMode", ValueKind::Number},
    KeySpec{"StateCode", ValueKind::Number},
    KeySpec{"PhoneNo", ValueKind::Text, 15},
};

// WriteAmpList writes no keys and ReadAmpList compares none, so with that pair these names only
// label the pieces and the order alone tells them apart.
constexpr std::array kSipSoap = {
    KeySpec{"SIP IP", ValueKind::Text, 31},
    KeySpec{"SIP Port", ValueKind::Number},
    KeySpec{"Surrogate", ValueKind::Text, 63},
    KeySpec{"SOAP URL", ValueKind::Text, 127},
    KeySpec{"Enable", ValueKind::Flag},
    KeySpec{"Reserve", ValueKind::Text, 127},
};

}  // namespace

std::string_view BlockText(std::span<const uint8_t> block) {
  const auto* begin = reinterpret_cast<const char*>(block.data());
  // A block filled to its last byte has no zero; its whole length is then the text. The view
  // points into the block, which must outlive it.
  const auto* zero = static_cast<const char*>(std::memchr(begin, 0, block.size()));
  return std::string_view(begin, zero != nullptr ? static_cast<size_t>(zero - begin) : block.size());
}

std::string NormalValue(const KeySpec& spec, std::string_view value) {
  switch (spec.kind) {
    case ValueKind::Number: return std::to_string(ParseDecimal(value));
    case ValueKind::Unsigned: return std::to_string(ParseUnsigned(value));
    case ValueKind::Flag: return ParseDecimal(value) != 0 ? "1" : "0";
    // The match is exact: "True" or "1" reads as off. Flag, by contrast, takes any nonzero number
    // as on.
    case ValueKind::TrueFalse: return value == "true" ? "1" : "0";
    case ValueKind::Text: return Utf8TruncateBytes(value, spec.maxBytes);
  }
  return std::string(value);
}

Values EmptyValues(std::span<const KeySpec> keys) {
  Values values;
  values.reserve(keys.size());
  for (const KeySpec& spec : keys) values.push_back(spec.kind == ValueKind::Text ? std::string() : std::string("0"));
  return values;
}

bool ReadKeyLines(std::string_view text, std::span<const KeySpec> keys, Values& values) {
  Fit(keys, values);
  int lines = 0;
  return ReadLines(text, std::string_view::npos, keys, values, &lines);
}

bool ReadCenterLines(std::string_view text, std::span<const KeySpec> keys, Values& values) {
  values = EmptyValues(keys);
  const size_t first = text.find(kLineEnd);
  // The values are already cleared, so a failure leaves the defaults. A first line end at offset
  // 347 still counts, one at 348 does not; a text that starts with a line end passes and leaves
  // the defaults as well.
  if (first == std::string_view::npos || first >= kCenterWindow) return false;  // nothing read
  int lines = 0;
  return ReadLines(text, kCenterWindow, keys, values, &lines);
}

Written WriteKeyLines(std::span<const KeySpec> keys, const Values& values, size_t maxBytes) {
  // Colons are allowed in values because ReadLines cuts at the first one only.
  return Join(keys, values, maxBytes, true, kLineEnd, {}, {});
}

bool ReadKeyTable(std::string_view text, std::span<const KeySpec> keys, Values& values) {
  Fit(keys, values);
  CTextSplitter lines;
  lines.SetSeparator(std::string(kLineEnd));
  if (!lines.Split(std::string(text))) return false;
  for (const std::string& line : lines.Tokens()) {
    CTextSplitter pieces;
    pieces.SetSeparator(":");
    if (!pieces.Split(line)) continue;
    const std::string key = pieces.GetToken(0);
    const std::string value = pieces.GetToken(1);
    const int index = FindKey(keys, key, true);
    if (index < 0 || value.empty()) continue;
    const KeySpec& spec = keys[static_cast<size_t>(index)];
    // Only "1" itself turns a flag on, so "2" is off here though NormalValue would make it "1".
    values[static_cast<size_t>(index)] =
        spec.kind == ValueKind::Flag ? (value == "1" ? "1" : "0") : NormalValue(spec, value);
  }
  return true;
}

Written WriteKeyTable(std::span<const KeySpec> keys, const Values& values, size_t maxBytes) {
  // ReadKeyTable keeps only the piece between the first two colons, so "a:b" would come back as
  // "a".
  static constexpr std::string_view kColon[] = {":"};
  return Join(keys, values, maxBytes, true, kLineEnd, kColon, kLineEnd);
}

void ReadPositionalLines(std::string_view text, std::span<const KeySpec> keys, Values& values) {
  CTextSplitter lines;
  lines.SetSeparator(std::string(kLineEnd));
  lines.Split(std::string(text));
  // Nothing of the earlier values survives, and since lines are matched by number alone, an extra
  // line near the top shifts every value after it.
  values.assign(keys.size(), std::string());
  for (size_t i = 0; i < keys.size(); ++i) {
    CTextSplitter pieces;
    pieces.SetSeparator(":");
    pieces.Split(lines.GetToken(static_cast<int>(i)));
    values[i] = NormalValue(keys[i], pieces.GetToken(1));
  }
}

Written WritePositionalLines(std::span<const KeySpec> keys, const Values& values, size_t maxBytes) {
  static constexpr std::string_view kColon[] = {":"};
  return Join(keys, values, maxBytes, true, kLineEnd, kColon, {});
}

void ReadAmpList(std::string_view text, std::span<const KeySpec> keys, Values& values) {
  CTextSplitter pieces;
  pieces.SetSeparator("&&");
  pieces.Split(std::string(text));
  values.assign(keys.size(), std::string());
  for (size_t i = 0; i < keys.size(); ++i) values[i] = NormalValue(keys[i], pieces.GetToken(static_cast<int>(i)));
}

Written WriteAmpList(std::span<const KeySpec> keys, const Values& values, size_t maxBytes) {
  // A separator inside a value would cut it in two and move every later piece on by one.
  static constexpr std::string_view kAmp[] = {"&&"};
  return Join(keys, values, maxBytes, false, "&&", kAmp, {});
}

std::span<const KeySpec> GpsReportKeys() { return kGpsReport; }
std::span<const KeySpec> ReportPeriodKeys() { return kReportPeriod; }
std::span<const KeySpec> ConnectKeyKeys() { return kConnectKey; }
std::span<const KeySpec> CenterServerKeys() { return kCenterServer; }
std::span<const KeySpec> AutoUpdateKeys() { return kAutoUpdate; }
std::span<const KeySpec> RegisterStateKeys() { return kRegisterState; }
std::span<const KeySpec> SipSoapPieces() { return kSipSoap; }

// An unknown code gives an empty text, not null, so the result can go straight into a string.
const char* RegisterStateText(int32_t code) {
  switch (code) {
    case 0: return "Connect failed. Please check the network, server IP and server port.";
    case 1: return "Register failed. Please check device ID and Server IP.";
    case 2: return "Register success.";
    default: return "";
  }
}

}  // namespace tavix::extrapages::accesstext
