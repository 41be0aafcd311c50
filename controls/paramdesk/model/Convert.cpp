// The build prologue, the page-record table of the whole-record pages and the text copies.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "controls/paramdesk/model/ConvertBytes.h"
#include "controls/paramdesk/model/ConvertContext.h"
#include "controls/paramdesk/model/ConvertPages.h"
#include "ui/base/TextConvert.h"

namespace tavix::paramdesk {

using bytes::Span;

namespace {

// Turns cached config records into page records and edited page records back into save buffers. A
// build first requires the base records 1, 202, 200 and 209, then refills the device summary from
// them, and after that takes one of three routes: nothing to build, a row of the copy table, or
// the special pages. It returns 0 when done or the number of a record to fetch before building
// again. A merge uses the same table in the other direction and passes the remaining pages to
// MergeSpecialPage.
void CopyText(const char* source, size_t sourceLength, char* dest, size_t destLength) {
  if (dest == nullptr || destLength == 0) return;
  std::memset(dest, 0, destLength);
  if (source == nullptr) return;
  // The source need not be terminated: the scan stops at sourceLength. Cutting to destLength - 1
  // leaves the last zero of the memset as terminator, so a 32-byte field takes at most 31 bytes of
  // text.
  const size_t length = strnlen(source, sourceLength);
  const std::string cut = Utf8TruncateBytes(std::string_view(source, length), destLength - 1);
  std::memcpy(dest, cut.data(), cut.size());
}

// Whole-record pages: the page record is (part of) the config record, behind a short
// header or none.
enum class Header : uint8_t { None, DeviceType, SnapWeb };
// One page: length bytes from the start of the config record go to pageOffset in the page record.
// For page 61 that is 344 bytes at 292..635.
struct CopyRow {
  int16_t page;
  int16_t config;
  uint32_t length;
  uint32_t pageOffset;
  Header header;
  bool mergeBack;  // the merge copies the same bytes back; else it writes nothing
};
// A page may have one row only, since the lookup stops at the first match; the order of rows does
// not matter.
constexpr std::array<CopyRow, 32> kCopyRows{{
    {4, 209, 2048, 0, Header::None, false},
    {9, 101, 110592, 8, Header::DeviceType, false},
    {10, 121, 32768, 8, Header::DeviceType, false},
    {16, 8, 24, 0, Header::None, true},
    {18, 203, 256, 0, Header::None, false},
    {24, 84, 7296, 0, Header::None, true},
    {25, 85, 8, 0, Header::None, true},
    {27, 74, 256, 0, Header::None, true},
    {28, 18, 12, 0, Header::None, true},
    {29, 19, 8, 0, Header::None, true},
    {32, 27, 1382, 8, Header::DeviceType, true},
    {33, 29, 308, 8, Header::DeviceType, true},
    {34, 34, 1232, 8, Header::DeviceType, true},
    {35, 28, 288, 0, Header::None, true},
    {36, 82, 972, 0, Header::None, true},
    {37, 81, 324, 0, Header::None, true},
    {40, 64, 7956, 0, Header::None, true},
    {41, 73, 4480, 0, Header::None, true},
    {59, 83, 392, 0, Header::None, true},
    {61, 14, 344, 292, Header::SnapWeb, true},
    {63, 49, 4, 0, Header::None, true},
    {65, 36, 1092, 0, Header::None, false},
    {66, 53, 6276, 0, Header::None, false},
    {67, 211, 176, 0, Header::None, false},
    {70, 57, 68352, 0, Header::None, true},
    {71, 58, 68352, 0, Header::None, true},
    {72, 59, 101248, 0, Header::None, true},
    {73, 60, 68352, 0, Header::None, true},
    {74, 61, 68352, 0, Header::None, true},
    {77, 66, 532, 0, Header::None, true},
    {78, 35, 820, 0, Header::None, true},
    {20, 202, 280, 0, Header::None, false},
}};

const CopyRow* FindCopyRow(int32_t page) {
  for (const CopyRow& row : kCopyRows)
    if (row.page == page) return &row;
  return nullptr;
}

// For these pages the prologue is the whole build: the summary is refreshed and the page buffer
// stays as the caller gave it.
bool BuildsNothing(int32_t page) {
  switch (page) {
    case 5: case 8: case 11: case 14: case 45: case 46: case 47: case 48: case 52: case 54: case 55:
      return true;
    default:
      return page < 3 || page > 85;
  }
}

// The prologue's fixes of the cached base records, then the summary.
void FillSummary(ConvertEnv& env) {
  // The corrected port count is written back into the cached record, so later readers see 1 or 2:
  // a stored 0 becomes 1 and a stored 5 becomes 2.
  Span system = env.Record(1);
  uint8_t ports = system.Get<uint8_t>(offsetof(SystemAttrRecord, netPortCount));
  ports = ports == 0 ? 1 : std::min<uint8_t>(ports, 2);
  system.Put<uint8_t>(offsetof(SystemAttrRecord, netPortCount), ports);

  Span caps = env.Record(202);
  // Keeps mask bits 0..16 and clears the rest.
  caps.Put<uint32_t>(offsetof(CapabilitySummary, resolutionMask),
                     caps.Get<uint32_t>(offsetof(CapabilitySummary, resolutionMask)) & 0x1FFFFu);
  // A zero budget is replaced by the largest int32 value. The cached record then holds a non-zero
  // budget, so a later build skips this block until the record is replaced.
  if (caps.Get<int32_t>(offsetof(CapabilitySummary, encodePowerBudget)) == 0) {
    caps.Put<int32_t>(offsetof(CapabilitySummary, encodePowerBudget), 2147483647);
    caps.Put<uint16_t>(offsetof(CapabilitySummary, powerGroupSize), 1);
    caps.Put<uint16_t>(offsetof(CapabilitySummary, powerSharingMode), 0);
  }

  DeviceSummary& s = env.cache.Summary();
  // Every build starts from zero, so nothing of an earlier device state survives in the summary.
  std::memset(&s, 0, sizeof s);
  s.deviceType = system.Get<uint8_t>(offsetof(SystemAttrRecord, deviceType));
  s.alarmOutCount = system.Get<uint8_t>(offsetof(SystemAttrRecord, alarmOutCount));
  s.alarmInCount = system.Get<uint8_t>(offsetof(SystemAttrRecord, alarmInCount));
  s.videoInCount = system.Get<uint8_t>(offsetof(SystemAttrRecord, videoInCount));
  s.audioInCount = system.Get<uint8_t>(offsetof(SystemAttrRecord, audioInCount));
  s.four = 4;
  s.netPortCount = ports;
  s.videoStandard = system.Get<uint8_t>(offsetof(SystemAttrRecord, videoStandard));
  s.protocolLevel = env.Record(200).Get<int32_t>(0);
  // Only bytes 0..83, 144..168 and 184 of the capability record are carried over; the other bytes
  // of the summary's copy stay zero from the memset.
  const Span copy{reinterpret_cast<uint8_t*>(&s.capabilitySummary), sizeof s.capabilitySummary};
  copy.CopyFrom(0, caps, 0, 84);
  copy.CopyFrom(144, caps, 144, 8);
  copy.CopyFrom(152, caps, 152, 17);
  copy.CopyFrom(184, caps, 184, 1);

  const uint32_t entry30 = env.Record(209).Get<uint32_t>(120);
  // The mode needs both conditions: 16 video inputs leave it off whatever the bit says, 17 with
  // bit 0 set turn it on. It has to be settled here, before the alarm pages choose their source
  // records by it.
  env.cache.SetPerChannelMode(s.videoInCount > 16 && (entry30 & 1u) != 0);
}

int32_t BuildCopyRow(ConvertEnv& env, const CopyRow& row, const Span& page) {
  const Span record = env.Record(row.config);
  // The record is checked before the page, so a call with a null page still reports what has to be
  // fetched.
  if (!record) return row.config;
  if (!page) return 0;
  const DeviceSummary& s = env.Summary();
  switch (row.header) {
    case Header::None:
      break;
    case Header::DeviceType:
      page.Put<uint8_t>(4, s.deviceType);
      break;
    case Header::SnapWeb:
      page.Put<uint8_t>(4, s.deviceType);
      page.Put<uint8_t>(5, s.alarmOutCount);
      page.Put<uint8_t>(6, s.alarmInCount);
      page.Put<uint8_t>(7, s.videoInCount);
      break;
  }
  page.CopyFrom(row.pageOffset, record, 0, row.length);
  // Byte 820 is the first one behind the 820 copied bytes, which is why page 78 has a size of 824.
  if (row.page == 78) page.Put<uint8_t>(820, s.videoInCount);
  return 0;
}

}  // namespace

// A record that is not cached gives an empty span, which callers test as false.
Span ConvertEnv::Record(int32_t command) {
  size_t size = 0;
  uint8_t* data = cache.Cached(command, &size);
  return Span{data, data ? size : 0};
}

size_t PageRecordSize(int32_t page) {
  if (const CopyRow* row = FindCopyRow(page)) {
    if (page == 78) return 824;
    if (page == 61) return 13444;
    // Page 9, for example, takes 8 + 110592 = 110600 bytes.
    return row->pageOffset + row->length;
  }
  switch (page) {
    case 3: return sizeof(InfraredCountRecord);
    case 6: return kVersionPageBuffer;
    case 7: return 8212;
    case 12: return 4;
    case 13: return 4364;
    case 15: case 17: return sizeof(GeneralPageRecord);
    case 19: case 21: case 22: case 60: case 62: return VideoPageSize(page);
    case 23: return 63248;
    case 26: return kNetworkPageSize;
    case 30: return kDdnsPageSize;
    case 31: return kFtpPageSize;
    case 38: return kCommPageSize;
    case 39: return kPtzPageSize;
    case 45: return 4;
    case 46: return 512;
    case 48: return 12;
    case 49: case 50: case 51: case 53: case 56: return kManualPageSize;
    case 57: return 20;
    case 58: return 348;  // the groups of configuration 11 the pages read
    case 64: return kAccountRecordSize;
    default: return AlarmPageSize(page);
  }
}

// Takes dest before sourceLength, while AnsiToUtf8 takes sourceLength before dest; mind the order
// when swapping one for the other.
void Utf8ToAnsi(const char* source, char* dest, size_t sourceLength, size_t destLength) {
  CopyText(source, sourceLength, dest, destLength);
}

void AnsiToUtf8(const char* source, size_t sourceLength, char* dest, size_t destLength) {
  CopyText(source, sourceLength, dest, destLength);
}

int32_t BuildPage(IConvertCache& cache, int32_t pageCommand, void* page, int32_t channel,
                  const char* extra) {
  ConvertEnv env{cache};
  // Must come before FillSummary, which writes into these records. The first one missing is
  // returned, so an empty cache needs several rounds.
  for (int32_t base : {1, 202, 200, 209})
    if (!env.Record(base)) return base;
  FillSummary(env);
  if (BuildsNothing(pageCommand)) return 0;
  const Span pageSpan{static_cast<uint8_t*>(page), page ? PageRecordSize(pageCommand) : 0};
  if (const CopyRow* row = FindCopyRow(pageCommand)) return BuildCopyRow(env, *row, pageSpan);
  return BuildSpecialPage(env, pageCommand, pageSpan, channel, extra ? extra : "");
}

// The size of the page record a merge reads, which for some alarm pages differs from the size
// their build writes.
size_t SaveMergeSize(int32_t pageCommand) {
  if (FindCopyRow(pageCommand)) return PageRecordSize(pageCommand);
  const size_t alarm = AlarmMergeSize(pageCommand);
  return alarm ? alarm : PageRecordSize(pageCommand);
}

void MergePage(IConvertCache& cache, int32_t configCommand, void* save, size_t saveSize,
               int32_t pageCommand, const void* page, int32_t channel, const uint32_t* marks) {
  if (save == nullptr || page == nullptr) return;
  ConvertEnv env{cache};
  // The page's length is not passed in: the caller must supply at least SaveMergeSize bytes.
  const Span out{static_cast<uint8_t*>(save), saveSize};
  // The page record is only read; Span is a mutable view for both sides' sake.
  const Span in{static_cast<uint8_t*>(const_cast<void*>(page)), SaveMergeSize(pageCommand)};
  if (const CopyRow* row = FindCopyRow(pageCommand)) {
    // A row without mergeBack leaves the save buffer as it came in.
    if (row->mergeBack) out.CopyFrom(0, in, row->pageOffset, row->length);
    return;
  }
  MergeSpecialPage(env, configCommand, out, pageCommand, in, channel, marks);
}

}  // namespace tavix::paramdesk
