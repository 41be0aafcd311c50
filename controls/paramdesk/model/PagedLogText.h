#pragma once
// Texts of the paged log (4,220-byte detailed entries): the type column, the item form's
// event text, the two time forms, the detail dialog's rows and the backup file's blocks.
// Codes are the pages' log type codes (the entries' wire codes mapped by logtext::PageCode).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/paramdesk/model/LogEntryText.h"
#include "controls/paramdesk/model/LogRecords.h"

namespace tavix::paramdesk::pagedlog {

// The type column's text of a code (its number for a code without a name).
std::string LogTypeName(int32_t code, bool oemVendor, const logtext::Translate& T);
// The item form's event text (not translated); empty for a code without one.
std::string FormatLogItemText(const LogItem& item);
// A name of at most 12 bytes: valid UTF-8 up to the first NUL, within the 12 bytes.
std::string DecodeUtf8Name(const uint8_t* bytes, size_t size);
// "2025-03-07 09:08:07" and "25-03-07 09:08:07".
std::string FormatLogTime(uint32_t packed);
std::string FormatShortLogTime(uint32_t packed);

// The detail text's lines, each ended by "\n": (item, value) split at the first ":",
// each cut to 255 bytes at a character's end; a last line without "\n" is left out.
std::vector<std::pair<std::string, std::string>> DetailRows(const DetailedLogEntry& entry);

// The backup block of one row (serial as shown): time, event, type, user, detail.
std::string BackupBlock(const std::string& serial, const DetailedLogEntry& entry, bool oemVendor,
                        const logtext::Translate& T);

// The entry's shown texts: type column and event column, in the page's form (the first
// entry's): text (its content) or item (the item at the content's start).
struct Shown {
  std::string type;
  std::string event;
};
Shown ShowEntry(const DetailedLogEntry& entry, bool itemForm, bool oemVendor, const logtext::Translate& T);

}  // namespace tavix::paramdesk::pagedlog
