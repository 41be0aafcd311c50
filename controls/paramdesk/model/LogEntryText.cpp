/*
 * Turns device log entries into display rows, or into nothing when an entry is empty, filtered out
 * or has no text. The two entry formatters map the wire code to a page code and spread the raw
 * bytes over a Values record, EventText picks the wording from that record, and Finish applies the
 * shared drop rules and adds the time text. Which of D, V, B, F and the text fields counts depends
 * on the code, so the binary forms fill them before knowing what will be read. An empty event
 * string means no row.
 */
#include "controls/paramdesk/model/LogEntryText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "controls/paramdesk/model/PageText.h"
#include "sdk/devproto/LogTypes.h"

namespace tavix::paramdesk::logtext {

namespace {

std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Texts are capped at 511 bytes. vsnprintf returns the length it wanted, not the length it wrote,
// so a text of 600 bytes must be clamped to 511 or the string would be built from memory behind
// the buffer. A formatting error gives an empty text.
std::string Fmt(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// Variadic calls cannot take a std::string. The pointer of a temporary lives until the end of the
// full expression, so use this only directly inside a Fmt call and do not store the result.
const char* C(const std::string& s) { return s.c_str(); }

std::string Moment(uint32_t packed, int dateOrder) { return FormatRowTime(packed, dateOrder); }

struct Named {
  int32_t code;
  const char* key;
};

// Codes whose text needs no value from the entry. EventText searches this table first, so a rule
// for one of these codes further down would not be reached.
constexpr Named kFixed[] = {
    {512, "File System error"},   {778, "CODER Error"},          {782, "Temperature is too high"},
    {783, "Temperature is too low"}, {784, "Low Battery"},      {785, "ACC OFF"},
    {932, "SD card inserted"},    {933, "SD card pulled out"},   {934, "Port binding failed"},
    {935, "HDD beep alarm reseted"}, {936, "MAC Conflict"},     {1796, "Record Backup Error"},
    {2048, "Time Update"},
};

// A pair of codes: on starts the condition and on + 1 ends it, so 773 gives "Motion Detect On" and
// 774 "Motion Detect Off" before translation.
struct Switch {
  int32_t on;
  const char* key;
};
constexpr Switch kSwitches[] = {
    {9, "Static Detect"}, {771, "Video Loss"}, {773, "Motion Detect"}, {780, "Camera Mask Detect"}, {928, "Infrared"},
};

constexpr Named kStorageNumbered[] = {{513, "Storage device Write Error"},
                                      {514, "Storage device Read Error"},
                                      {515, "Set Storage device Type"},
                                      {516, "Format Storage device"}};
constexpr Named kStorageKinds[] = {{518, "read-write"}, {519, "read-only"}, {520, "Redundancy"}, {521, "snapshot"}};
constexpr Named kRecording[] = {{1024, "Start Automatic Record"}, {1025, "Start Record"}, {1026, "Stop Record"}};
constexpr Named kAccounts[] = {{1280, "User Login"},  {1281, "User Logout"}, {1282, "Add User"}, {1283, "Delete User"},
                               {1284, "Modify User"}, {1536, "Clear Log"},   {1537, "Search Log"}};
constexpr Named kGroups[] = {{1285, "Add Group"}, {1286, "Delete Group"}, {1287, "Modify Group"}};

template <size_t N>
const char* Find(const Named (&table)[N], int32_t code) {
  for (const Named& n : table) {
    if (n.code == code) return n.key;
  }
  return nullptr;
}

// The vendor variant's own video-loss keys.
constexpr const char* kOemVideoLossOn = "Video Signal Lost";
constexpr const char* kOemVideoLossOff = "Video Signal Resumed";

// The compact form has no D rule: it shows F as on or off with recordShowType, else the channel in
// B, where 255 stands for all channels. In the item form D chooses between query (0), entering (1)
// and leaving the query page (2). Another D gives no row without recordShowType; with it only the
// lead remains, which is empty for oemVendor.
std::string RecordSearch(Form form, const Values& v, const Options& o, const Translate& T) {
  const std::string moment = Moment(v.V, o.dateOrder);
  if (form == Form::Compact) {
    if (o.recordShowType) return Fmt("%s: %s", C(T("Record Search")), C(T(v.F != 0 ? " On" : " Off")));
    if (v.B == 255) return Fmt("%s: %s: %s", C(T("Record Search")), C(T("Channel No.")), C(T("all")));
    return Fmt("%s: %s: %d", C(T("Record Search")), C(T("Channel No.")), v.B);
  }
  if (!o.recordShowType) {
    switch (v.D) {
      case 0:
        if (v.B == 255) return Fmt("%s: %s: %s", C(T("Record Search")), C(T("Channel No.")), C(T("all")));
        return Fmt("%s: %s: %d", C(T("Record Search")), C(T("Channel No.")), v.B);
      case 1: return T("step into query page") + " " + moment;
      case 2: return T("quit from query page") + " " + moment;
      default: return {};
    }
  }
  const std::string lead = o.oemVendor ? std::string() : Fmt("%s: ", C(T("Record Search")));
  switch (v.D) {
    case 0: return lead + T("query record file") + " " + Fmt("%s:%-2d ", C(T("Channel No.")), v.B) + moment;
    case 1: return lead + T("step into query page") + " " + moment;
    case 2: return lead + T("quit from query page") + " " + moment;
    default: return lead;
  }
}

std::string RecordPlayback(Form form, const Values& v, const Options& o, const Translate& T) {
  if (!o.recordShowType) return Fmt("%s: %s: %d", C(T("Record Playback")), C(T("Channel No.")), v.B);
  // With recordShowType only the two ends of a playback have a text, D 0 for the start and 2 for
  // the end. The time shown comes from V, not from the entry's own time.
  if (v.D != 0 && v.D != 2) return {};
  const std::string edge = T(v.D == 0 ? "Start Time" : "End Time");
  const LogTime t = UnpackLogTime(v.V);
  const std::string date = pagetext::FormatDate(o.dateOrder, t.year, t.month, t.day);
  if (form == Form::Compact) {
    return Fmt("%s: %s: %s %02d:%02d:%02d", C(T("Record Playback")), C(edge), C(date), t.hour, t.minute, t.second);
  }
  return Fmt("%s: %s:%-2d %s: %s %02d:%02d:%02d", C(T("Record Playback")), C(T("Channel No.")), v.B, C(edge),
             C(date), t.hour, t.minute, t.second);
}

}  // namespace

// The ranges do not overlap, so the order of the tests does not matter. A code in none of them
// returns 0, and Finish then lets it through only while no category is selected.
int GetLogCategory(int32_t code) {
  if (code == 0 || code == 1 || code == 4 || code == devproto::kPageTimeUpdate) return 1;
  if (code == 256 || code == 257) return 2;
  if (code >= 512 && code <= 528) return 3;
  if ((code >= 768 && code <= 785) || (code >= 928 && code <= 931) || (code >= 935 && code <= 937)) return 4;
  if (code >= 1024 && code <= 1026) return 5;
  if (code >= 1280 && code <= 1288) return 6;
  if (code == 1536 || code == 1537) return 7;
  if (code >= 1792 && code <= 1796) return 8;
  return 0;
}

// The 64-bit parameter takes both the signed 32-bit and the unsigned 16-bit code fields of the
// records unchanged. A negative code becomes -1 here, since the cast would otherwise turn it into
// a large positive wire code.
int32_t PageCode(int64_t wire) {
  if (wire < 0 || wire > UINT32_MAX) return -1;
  return devproto::PageLogType(static_cast<uint32_t>(wire));
}

std::string ConfigKindName(uint32_t kind, const Translate& T) {
  static constexpr Named kKinds[] = {
      {0, "General Config"},       {1, "Comm Config"},          {2, "Net Config"},
      {3, "Record Config"},        {4, "Image Config"},         {5, "PTZ Config"},
      {6, "Motion Detect Config"}, {7, "Alarm Config"},         {8, "Display Config"},
      {10, "Channel Title Config"}, {11, "Mail Config"},        {12, "Preview image Config"},
      {13, "PPPOE Config"},        {14, "DDNS Config"},         {15, "Sniffer Config"},
      {16, "DSP Config"},          {126, "Color Config"},
  };
  // The bound is tested before the cast, so a large unsigned kind cannot turn negative. Gaps such
  // as 9 fall back to the general name as well.
  const char* key = kind <= 126 ? Find(kKinds, static_cast<int32_t>(kind)) : nullptr;
  return T(key ? key : "Config Info");
}

std::string ChannelMaskText(uint32_t mask) {
  std::string text;
  for (int bit = 0; bit < 32; ++bit) {
    if (mask & (1u << bit)) text += std::to_string(bit + 1) + " ";
  }
  return text;
}

std::string FormatRowTime(uint32_t packed, int dateOrder) {
  const LogTime t = UnpackLogTime(packed);
  return pagetext::FormatDate(dateOrder, t.year, t.month, t.day) + Fmt(" %02d:%02d:%02d", t.hour, t.minute, t.second);
}

std::string FieldText(const char* field, size_t width) {
  return pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(field), width);
}

// With the storage item left out, later items move up by one: position 3 then means category 4,
// while 0 to 2 keep their meaning.
int CategoryOfPosition(int position, bool hideSearchItems) {
  return hideSearchItems && position >= 3 ? position + 1 : position;
}

// The rules run from special to general: fixed texts, the on/off pairs, the switch for codes with
// their own layout, then the tables that share one layout per group. T looks up whole keys, so
// blanks inside keys such as " On" are part of the key and must stay.
std::string EventText(Form form, const Values& v, const Options& o, const Translate& T) {
  if (form == Form::Text) return v.freeText;
  const int32_t code = v.code;
  const std::string on = T(" On");
  const std::string off = T(" Off");
  if (const char* key = Find(kFixed, code)) return T(key);
  if (code == 937) return T("MAC Conflict") + T(" Resumed");
  if (code == 779) return T("CODER Error") + " " + T("Resumed");
  for (const Switch& s : kSwitches) {
    if (code != s.on && code != s.on + 1) continue;
    // Codes 9 and 10 have a text in the compact form only; for an item the empty result drops the
    // row.
    if (s.on == 9 && form != Form::Compact) return {};
    const bool isOn = code == s.on;
    if (s.on == 771 && o.oemVendor) {
      return Fmt("%s : %s: %d", C(T(isOn ? kOemVideoLossOn : kOemVideoLossOff)), C(T("Channel No.")), v.D);
    }
    return Fmt("%s: %s: %d", C(T(s.key) + (isOn ? on : off)), C(T("Channel No.")), v.D);
  }
  switch (code) {
    case 768:
      // A non-zero D names a single input. With D at 0, V is a mask of inputs instead, so V = 5
      // lists "1 3 ".
      if (v.D != 0) return Fmt("%s: %s: %d", C(T("Alarm In.")), C(T("Channel No.")), v.D);
      return Fmt("%s: %s: %s", C(T("Alarm In.")), C(T("Channel No.")), C(ChannelMaskText(v.V)));
    case 769:
      return Fmt("%s: %s: %s", C(T("NetAlarm In.") + on), C(T("Channel No.")), C(ChannelMaskText(v.V)));
    case 770:
      return Fmt("%s: %s: %d", C(T("Alarm End")), C(T("Channel No.")), v.D);
    case 776:
    case 777:
    case 930:
    case 931: {
      std::string text = code == 776   ? T("Network Disconnect")
                         : code == 777 ? T("Network Resumed")
                         : code == 930 ? T("IP Conflict")
                                       : T("IP Conflict") + T(" Resumed");
      // D set to 1 adds the wireless mark to all four network codes, the two resumed ones
      // included.
      if (v.D == 1) text += ": " + T("Wireless");
      return text;
    }
    case 517:
      return Fmt("%s: %s: %d%s", C(T("Storage device is no space")),
                 C(T("The residual percentage of storage device is ")), v.D, "%");
    case 522: return Fmt("%s %s", C(T("None")), C(T("HDD")));
    case 523: return Fmt("%s %s", C(T("None")), C(T("WORKHDD")));
    case 524:
    case 525:
      return Fmt("%s %s%d%s", C(T("Set Storage device Type")), C(T("Storage device No.")), v.D,
                 C(T(code == 524 ? "(Backup)" : "(Reverse)")));
    // D is the number of disks, while the working disks come as text from the same bytes that
    // other codes read as V and B.
    case 526: return Fmt("%s%d %s%s", C(T("Total HDD:")), v.D, C(T("Working HDD:")), C(v.freeText));
    case 527: return Fmt("%s%d", C(T("Change Working HDD to:")), v.D);
    case 528: return Fmt("%s<%d>,%s<%x>", C(T("Other HDD error.")), v.D, C(T("Error")), v.V);
    case 0: return T("Normal Reboot") + (v.D == 0 ? " [0x00]" : " [0x01]");
    case 1: {
      // V holds a second packed time, separate from the time of the row. It is printed without
      // leading zeros, for example 9:5:3.
      const LogTime t = UnpackLogTime(v.V);
      return Fmt("%s, %s: %s %d:%d:%d", C(T("Device Shut Down")), C(T("Time")),
                 C(pagetext::FormatDate(o.dateOrder, t.year, t.month, t.day)), t.hour, t.minute, t.second);
    }
    case 4: {
      if (form == Form::Compact) return T("Device Upgrade");
      const LogTime t = UnpackLogTime(v.V);
      return Fmt("%s, %s: %s %d:%d:%d", C(T("Device Upgrade") + T(v.D == 0 ? "success" : "failed")), C(T("Time")),
                 C(pagetext::FormatDate(o.dateOrder, t.year, t.month, t.day)), t.hour, t.minute, t.second);
    }
    case 256:
    case 257:
      return Fmt("%s: %s", C(T(code == 256 ? "Save Config" : "Load Config")), C(ConfigKindName(v.D, T)));
    case 1288:
      // The lowest byte of V is printed first, which keeps the order the four bytes have in the
      // little-endian record.
      return Fmt("%s: %s, %s", C(T("Net User Login")), C(T("IP")),
                 C(Fmt("%u.%u.%u.%u", v.V & 0xff, v.V >> 8 & 0xff, v.V >> 16 & 0xff, v.V >> 24)));
    case 1793:
    case 1795:
      return Fmt("%s: %s: %d", C(T(code == 1793 ? "Record Download" : "Record Backup")), C(T("Channel No.")), v.B);
    case 1794: return RecordPlayback(form, v, o, T);
    case 1792: return RecordSearch(form, v, o, T);
    default: break;
  }
  if (const char* key = Find(kStorageNumbered, code)) {
    return Fmt("%s: %s: %d", C(T(key)), C(T("Storage device No.")), v.D);
  }
  if (const char* kind = Find(kStorageKinds, code)) {
    return Fmt("%s: %s: %d(%s)", C(T("Set Storage device Type")), C(T("Storage device No.")), v.D, C(T(kind)));
  }
  if (const char* key = Find(kRecording, code)) {
    // V is a channel mask here, not a time, so one entry can name several channels.
    return Fmt("%s %s: %s", C(T(key)), C(T("Channel No.")), C(ChannelMaskText(v.V)));
  }
  if (const char* key = Find(kAccounts, code)) return Fmt("%s: %s", C(T(key)), C(v.name));
  if (const char* key = Find(kGroups, code)) return Fmt("%s: %s, %s", C(T(key)), C(T("Group Name")), C(v.name));
  return {};
}

namespace {

// Takes the time and code that the formatter chose, which for items are those inside the content.
// With category 4 selected, a code such as 1280 is dropped because it belongs to category 6.
std::optional<Row> Finish(uint32_t time, int32_t code, std::string event, const Options& o) {
  if (UnpackLogTime(time).month == 0) return std::nullopt;
  if (o.category != 0 && GetLogCategory(code) != o.category) return std::nullopt;
  if (event.empty()) return std::nullopt;
  return Row{time, FormatRowTime(time, o.dateOrder), std::move(event)};
}

}  // namespace

std::optional<Row> FormatCompactEntry(const CompactLogEntry& entry, const Options& options, const Translate& T) {
  if (UnpackLogTime(entry.time).month == 0) return std::nullopt;
  Values v;
  v.code = PageCode(entry.logType);
  v.D = entry.data;
  // The detail bytes are read in overlapping ways: V is bytes 0 to 3, B is byte 4, F is byte 5,
  // the name is the first 12 bytes and the free text all 16. The code decides which reading has a
  // meaning.
  std::memcpy(&v.V, entry.detail, 4);
  v.B = entry.detail[4];
  v.F = entry.detail[5];
  v.name = pagetext::Utf8FieldToText(entry.detail, 12);
  v.freeText = FieldText(reinterpret_cast<const char*>(entry.detail), sizeof entry.detail);
  std::string event = EventText(Form::Compact, v, options, T);
  // This must come before the prefix is added: prefix and colon are never empty together, so
  // Finish could no longer tell that the code has no text.
  if (event.empty()) return std::nullopt;
  return Finish(entry.time, v.code, FieldText(entry.prefixText, sizeof entry.prefixText) + ":" + event, options);
}

std::optional<Row> FormatDeviceEntry(const DeviceLogEntry& entry, const Options& options, const Translate& T) {
  // In the text form the content is the finished event, and the code serves only the category
  // filter. An entry with an unmapped code (-1) therefore still appears while no category is
  // selected.
  if (entry.contentForm == 0) {
    Values v;
    v.code = PageCode(entry.logType);
    v.freeText = FieldText(entry.content, sizeof entry.content);
    return Finish(entry.time, v.code, EventText(Form::Text, v, options, T), options);
  }
  // For items the time and code inside the content replace those of the outer entry. The copy
  // avoids reading a struct through a char array.
  LogItem item{};
  std::memcpy(&item, entry.content, sizeof item);
  if (UnpackLogTime(item.time).month == 0) return std::nullopt;
  // The context has 8 bytes but the name is decoded as a 12-byte field, so the last four stay zero
  // and end a name that fills the context.
  uint8_t name[12] = {};
  std::memcpy(name, item.context, sizeof item.context);
  Values v;
  v.code = PageCode(item.logType);
  v.D = item.data;
  std::memcpy(&v.V, item.context, 4);
  v.B = item.context[4];
  v.name = pagetext::Utf8FieldToText(name, sizeof name);
  v.freeText = FieldText(reinterpret_cast<const char*>(item.context), sizeof item.context);
  return Finish(item.time, v.code, EventText(Form::Item, v, options, T), options);
}

}  // namespace tavix::paramdesk::logtext
