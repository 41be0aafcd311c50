#pragma once
// Log entries as rows of the log page: whether an entry is shown (empty, filtered out, no
// text) and its event text, for the compact entry and both forms of the 108-byte entry.
// Codes here are the pages' log type codes; the entries carry wire codes, which the
// formatters map (sdk/devproto/LogTypes.h). Texts are UTF-8; every text key passes
// through the caller's translation.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls/paramdesk/model/LogRecords.h"

namespace tavix::paramdesk::logtext {

using Translate = std::function<std::string(const std::string&)>;

// Category 1..8 of a page code, 0 for a code of none.
int GetLogCategory(int32_t code);
// The page code of an entry's wire code (-1: none).
int32_t PageCode(int64_t wire);
// The translated name of a configuration kind ("Config Info" for an unknown one).
std::string ConfigKindName(uint32_t kind, const Translate& T);
// "1 3 " for mask 5: each set bit's number + 1, followed by a blank.
std::string ChannelMaskText(uint32_t mask);

enum class Form { Compact, Item, Text };

// The values the text rules read, by form (see the formatters).
struct Values {
  int32_t code = 0;
  uint32_t D = 0;
  uint32_t V = 0;
  uint8_t B = 0;
  uint8_t F = 0;
  std::string name;      // the entry's name field, decoded
  std::string freeText;  // the entry's text field
};

struct Options {
  int category = 0;  // the selected category; 0 shows all
  bool recordShowType = false;
  bool oemVendor = false;
  int dateOrder = 0;  // pagetext::DateOrder
};

// The event text of the rules; empty when the code has none.
std::string EventText(Form form, const Values& values, const Options& options, const Translate& T);

struct Row {
  uint32_t time = 0;
  std::string timeText;  // "<date> hh:mm:ss"
  std::string event;
};

// The row of an entry, or nullopt when it is empty, filtered out or has no text.
std::optional<Row> FormatCompactEntry(const CompactLogEntry& entry, const Options& options, const Translate& T);
std::optional<Row> FormatDeviceEntry(const DeviceLogEntry& entry, const Options& options, const Translate& T);

// "<date> hh:mm:ss" of a packed time.
std::string FormatRowTime(uint32_t packed, int dateOrder);
// A fixed-width text field up to its first NUL, cut to whole UTF-8 characters.
std::string FieldText(const char* field, size_t width);
// The category a position of the type list stands for (the storage item may be left out).
int CategoryOfPosition(int position, bool hideSearchItems);

}  // namespace tavix::paramdesk::logtext
