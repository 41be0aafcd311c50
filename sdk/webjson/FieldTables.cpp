/*
 * Describes the binary layout of configuration records as tables of named fields, with an offset,
 * width and kind for each. The first lookup makes Tables build one table per entry of
 * json::kNames, in that order, so the index of a name is also the index of its table. For each
 * entry Build picks a layout function, which adds fields to a Builder and ends with Finish. Finish
 * sorts the fields, fills the gaps and indexes the names, so a finished table covers its record
 * from first byte to last. A layout that does not fit its record aborts the process during that
 * first lookup.
 */
#include "sdk/webjson/internal/FieldTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJsonRecords.h"

namespace tavix::webjson {

namespace {

namespace r = records;
namespace json = devproto::json;

// Collects the fields of one record and is used once, since Finish moves the table out. The record
// size is given at the start because Finish checks the fields against it and fills up to it.
class Builder {
 public:
  explicit Builder(uint32_t size) { table_.size = size; }

  // Fields may be added in any order, as Finish sorts them.
  void Add(const std::string& name, size_t offset, size_t width, int kind) {
    // The string is allocated on its own because the field keeps a bare pointer to its characters.
    // That pointer stays good when the names vector grows and when the whole table is moved; a
    // short string held directly in the vector could take its characters to a new address.
    table_.names.push_back(std::make_unique<std::string>(name));
    table_.fields.push_back(WebJsonField{table_.names.back()->c_str(), static_cast<uint32_t>(offset),
                                         static_cast<uint32_t>(width), kind});
  }

  // The bytes no field names become "reserved@<offset>" byte fields.
  FieldTable Finish() {
    auto& fields = table_.fields;
    std::sort(fields.begin(), fields.end(),
              [](const WebJsonField& a, const WebJsonField& b) { return a.offset < b.offset; });
    // The loop walks a copy, because Reserve appends to the same vector that is being rebuilt in
    // offset order.
    std::vector<WebJsonField> named = fields;
    fields.clear();
    // The first byte not yet covered. In a 12-byte record with 4-byte fields at 0 and 8, it goes
    // to 4, the gap becomes "reserved@4" with width 4, and after the second field it is 12, so
    // nothing is added at the end.
    uint32_t at = 0;
    for (const WebJsonField& field : named) {
      // An offset below the covered end means that two fields share bytes. A field may end exactly
      // at the record size, but not beyond it. Layouts are fixed in code, so a clash is a
      // programming error and stops the process instead of yielding a wrong table.
      if (field.offset < at || field.offset + field.width > table_.size) {
        std::fprintf(stderr, "webjson: field %s overlaps or overruns its record\n", field.name);
        std::abort();
      }
      if (field.offset > at) Reserve(at, field.offset - at);
      fields.push_back(field);
      at = field.offset + field.width;
    }
    if (at < table_.size) Reserve(at, table_.size - at);
    // Indexed last, because the gap fields shift the positions of the named ones.
    for (size_t i = 0; i < fields.size(); ++i) table_.index.emplace(fields[i].name, i);
    // A member is not moved by a plain return, so the move is spelled out. The name pointers
    // survive it, as the strings themselves stay where they are.
    return std::move(table_);
  }

 private:
  // Padding inside a struct ends up here as well. The start offset keeps these names distinct,
  // since no two gaps of a record begin at the same byte.
  void Reserve(uint32_t offset, uint32_t width) {
    table_.names.push_back(std::make_unique<std::string>("reserved@" + std::to_string(offset)));
    table_.fields.push_back(WebJsonField{table_.names.back()->c_str(), offset, width, WEBJSON_BYTES});
  }

  FieldTable table_;
};

// The member's spelling becomes the field name, so renaming a struct member also renames the field
// that lookups use. An array member becomes one field as wide as the whole array. The kind is
// chosen by hand and has to suit the member's type, because Add does not compare it with the
// width.
#define TAVIX_FIELD(b, base, T, member, kind) \
  (b).Add(#member, (base) + offsetof(T, member), sizeof(T::member), (kind))

// Item("cover", 2, "rect") gives "cover[2].rect". Without a member it gives "cover[2]", which the
// nested layouts use as a prefix.
std::string Item(const char* array, size_t i, const char* member = nullptr) {
  std::string name = std::string(array) + "[" + std::to_string(i) + "]";
  if (member) name += std::string(".") + member;
  return name;
}

// A schedule offset of 0 means that the record has none, so this helper cannot describe a schedule
// at the very start of a record. The widths come from the shared constants and not from the
// struct's members, so the two must agree.
void AddHandlerAndSchedule(Builder& b, size_t handler, size_t schedule) {
  b.Add("handler", handler, r::kHandlerBytes, WEBJSON_BYTES);
  if (schedule != 0) b.Add("schedule", schedule, r::kScheduleBytes, WEBJSON_BYTES);
}

FieldTable Alarm() {
  Builder b(sizeof(r::AlarmRecord));
  TAVIX_FIELD(b, 0, r::AlarmRecord, channel, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::AlarmRecord, enable, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::AlarmRecord, sensorType, WEBJSON_U32);
  AddHandlerAndSchedule(b, offsetof(r::AlarmRecord, handler), offsetof(r::AlarmRecord, schedule));
  return b.Finish();
}

// The region is described at its full array size; regionRows and regionColumns are ordinary fields
// and do not shorten it.
FieldTable MotionDetect() {
  Builder b(sizeof(r::MotionDetectRecord));
  TAVIX_FIELD(b, 0, r::MotionDetectRecord, channel, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::MotionDetectRecord, enable, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::MotionDetectRecord, sensitivity, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::MotionDetectRecord, regionRows, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::MotionDetectRecord, regionColumns, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::MotionDetectRecord, region, WEBJSON_BYTES);
  AddHandlerAndSchedule(b, offsetof(r::MotionDetectRecord, handler), offsetof(r::MotionDetectRecord, schedule));
  return b.Finish();
}

FieldTable LossDetect() {
  Builder b(sizeof(r::LossDetectRecord));
  TAVIX_FIELD(b, 0, r::LossDetectRecord, channel, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::LossDetectRecord, enable, WEBJSON_U32);
  AddHandlerAndSchedule(b, offsetof(r::LossDetectRecord, handler), offsetof(r::LossDetectRecord, schedule));
  return b.Finish();
}

FieldTable BlindDetect() {
  Builder b(sizeof(r::BlindDetectRecord));
  TAVIX_FIELD(b, 0, r::BlindDetectRecord, channel, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::BlindDetectRecord, enable, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::BlindDetectRecord, level, WEBJSON_U32);
  AddHandlerAndSchedule(b, offsetof(r::BlindDetectRecord, handler), offsetof(r::BlindDetectRecord, schedule));
  return b.Finish();
}

// The three lists are described at full length whatever their counts say, so a reader of the
// record has to apply the counts itself.
FieldTable SnapInfo() {
  Builder b(sizeof(r::SnapInfoRecord));
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, capability, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, resolutionCount, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, resolutions, WEBJSON_WORDS);
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, frameRateCount, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, frameRates, WEBJSON_WORDS);
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, qualityCount, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, qualities, WEBJSON_WORDS);
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, modeMask, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::SnapInfoRecord, formatMask, WEBJSON_U32);
  return b.Finish();
}

FieldTable Nas() {
  Builder b(sizeof(r::NasRecord));
  TAVIX_FIELD(b, 0, r::NasRecord, enable, WEBJSON_I32);
  TAVIX_FIELD(b, 0, r::NasRecord, hideFileControls, WEBJSON_I32);
  TAVIX_FIELD(b, 0, r::NasRecord, protocol, WEBJSON_I32);
  TAVIX_FIELD(b, 0, r::NasRecord, hostIp, WEBJSON_TEXT);
  TAVIX_FIELD(b, 0, r::NasRecord, port, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::NasRecord, userName, WEBJSON_TEXT);
  TAVIX_FIELD(b, 0, r::NasRecord, password, WEBJSON_TEXT);
  TAVIX_FIELD(b, 0, r::NasRecord, remotePath, WEBJSON_TEXT);
  TAVIX_FIELD(b, 0, r::NasRecord, fileSizeMb, WEBJSON_I32);
  TAVIX_FIELD(b, 0, r::NasRecord, schedules, WEBJSON_BYTES);  // base64: always fits a 24 KB text
  return b.Finish();
}

FieldTable WaterMark() {
  Builder b(sizeof(r::WaterMarkRecord));
  TAVIX_FIELD(b, 0, r::WaterMarkRecord, channel, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::WaterMarkRecord, enable, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::WaterMarkRecord, streamType, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::WaterMarkRecord, markType, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::WaterMarkRecord, text, WEBJSON_TEXT);
  return b.Finish();
}

FieldTable Ptz() {
  Builder b(sizeof(r::PtzRecord));
  TAVIX_FIELD(b, 0, r::PtzRecord, channel, WEBJSON_U32);
  // Makes 100 fields of 32 bytes: "protocols[0]" starts at the array's first byte and
  // "protocols[99]" 3168 bytes further on. Both numbers are written out here, so they must be
  // changed together with the array in PtzRecord.
  for (size_t i = 0; i < 100; ++i) b.Add(Item("protocols", i), offsetof(r::PtzRecord, protocols) + 32 * i, 32, WEBJSON_TEXT);
  TAVIX_FIELD(b, 0, r::PtzRecord, protocolIndex, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::PtzRecord, address, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::PtzRecord, dataBits, WEBJSON_U8);
  TAVIX_FIELD(b, 0, r::PtzRecord, stopBits, WEBJSON_U8);
  TAVIX_FIELD(b, 0, r::PtzRecord, parity, WEBJSON_U8);
  TAVIX_FIELD(b, 0, r::PtzRecord, baudCode, WEBJSON_U8);
  TAVIX_FIELD(b, 0, r::PtzRecord, matrixId, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::PtzRecord, ptzType, WEBJSON_U32);
  return b.Finish();
}

FieldTable RecordPlan() {
  Builder b(sizeof(r::RecordPlanRecord));
  TAVIX_FIELD(b, 0, r::RecordPlanRecord, channel, WEBJSON_U32);
  // This record has a schedule but no handler, so the field is added directly, with its width
  // taken from the member.
  TAVIX_FIELD(b, 0, r::RecordPlanRecord, schedule, WEBJSON_BYTES);
  TAVIX_FIELD(b, 0, r::RecordPlanRecord, preRecord, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::RecordPlanRecord, redundancy, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::RecordPlanRecord, streamType, WEBJSON_U32);
  return b.Finish();
}

// Adds one VideoFormat that starts at byte base of the record. With the prefix "mainFormat[0]" the
// names come out as "mainFormat[0].width" and so on.
void AddFormat(Builder& b, const std::string& prefix, size_t base) {
  using F = r::VideoFormat;
  static const struct {
    const char* name;
    size_t offset;
  } kWords[] = {{"videoEnable", offsetof(F, videoEnable)},
                {"compression", offsetof(F, compression)},
                {"width", offsetof(F, width)},
                {"height", offsetof(F, height)},
                {"bitRateControl", offsetof(F, bitRateControl)},
                {"bitRate", offsetof(F, bitRate)},
                {"frameRate", offsetof(F, frameRate)},
                {"iFrameInterval", offsetof(F, iFrameInterval)},
                {"quality", offsetof(F, quality)},
                {"audioEnable", offsetof(F, audioEnable)},
                {"audioEdit", offsetof(F, audioEdit)},
                {"timedSnapshot", offsetof(F, timedSnapshot)}};
  // The table holds only names and offsets because its members are all described as 4-byte
  // unsigned words. A member of another width could not simply be listed there.
  for (const auto& word : kWords) b.Add(prefix + "." + word.name, base + word.offset, 4, WEBJSON_U32);
}

// Shared by the channel and time titles, which have the same block at different offsets. The
// prefix keeps their field names apart.
void AddTitle(Builder& b, const std::string& prefix, size_t base) {
  using T = r::TitleBlock;
  b.Add(prefix + ".colour1", base + offsetof(T, colour1), sizeof(T::colour1), WEBJSON_WORDS);
  b.Add(prefix + ".colour2", base + offsetof(T, colour2), sizeof(T::colour2), WEBJSON_WORDS);
  b.Add(prefix + ".rect", base + offsetof(T, rect), sizeof(T::rect), WEBJSON_WORDS);
  b.Add(prefix + ".show", base + offsetof(T, show), 4, WEBJSON_U32);
}

FieldTable Encode() {
  using E = r::EncodeRecord;
  Builder b(sizeof(E));
  TAVIX_FIELD(b, 0, E, channel, WEBJSON_U32);
  TAVIX_FIELD(b, 0, E, channelName, WEBJSON_TEXT);
  // The formats lie side by side, so each starts one sizeof(VideoFormat) after the last. The loop
  // bounds have to match the array lengths in EncodeRecord: 3 main, 3 extra and 2 snapshot
  // formats.
  for (size_t i = 0; i < 3; ++i) AddFormat(b, Item("mainFormat", i), offsetof(E, mainFormat) + i * sizeof(r::VideoFormat));
  for (size_t i = 0; i < 3; ++i) AddFormat(b, Item("extraFormat", i), offsetof(E, extraFormat) + i * sizeof(r::VideoFormat));
  for (size_t i = 0; i < 2; ++i) AddFormat(b, Item("snapFormat", i), offsetof(E, snapFormat) + i * sizeof(r::VideoFormat));
  TAVIX_FIELD(b, 0, E, blendCapability, WEBJSON_U32);
  TAVIX_FIELD(b, 0, E, blendMask, WEBJSON_U32);
  TAVIX_FIELD(b, 0, E, coverCount, WEBJSON_U32);
  TAVIX_FIELD(b, 0, E, coverActive, WEBJSON_U32);
  // All 16 areas are described, whatever coverCount holds.
  for (size_t i = 0; i < 16; ++i) {
    using C = r::CoverArea;
    const size_t base = offsetof(E, cover) + i * sizeof(C);
    b.Add(Item("cover", i, "rect"), base + offsetof(C, rect), sizeof(C::rect), WEBJSON_WORDS);
    b.Add(Item("cover", i, "colour"), base + offsetof(C, colour), sizeof(C::colour), WEBJSON_WORDS);
    b.Add(Item("cover", i, "type"), base + offsetof(C, type), 4, WEBJSON_U32);
    b.Add(Item("cover", i, "encodeBlend"), base + offsetof(C, encodeBlend), 4, WEBJSON_U32);
    b.Add(Item("cover", i, "previewBlend"), base + offsetof(C, previewBlend), 4, WEBJSON_U32);
  }
  AddTitle(b, "channelTitle", offsetof(E, channelTitle));
  AddTitle(b, "timeTitle", offsetof(E, timeTitle));
  static const char* const kPicture[] = {"brightness", "contrast", "saturation", "hue", "gain", "gainEnable"};
  // These fields carry no "picture" prefix and are looked up by their bare names. Their order in
  // the list sets the offset: "brightness" is at 0 within the block and "gainEnable" at 20.
  for (size_t i = 0; i < 6; ++i) b.Add(kPicture[i], offsetof(E, picture) + 4 * i, 4, WEBJSON_U32);
  return b.Finish();
}

FieldTable DspEncodeCap() {
  using D = r::DspEncodeCapRecord;
  Builder b(sizeof(D));
  TAVIX_FIELD(b, 0, D, videoStandardMask, WEBJSON_U32);
  TAVIX_FIELD(b, 0, D, resolutionMask, WEBJSON_U32);
  TAVIX_FIELD(b, 0, D, compressionMask, WEBJSON_U32);
  TAVIX_FIELD(b, 0, D, encodeCapFlags, WEBJSON_U32);
  TAVIX_FIELD(b, 0, D, extraResolutionMasks, WEBJSON_WORDS);
  TAVIX_FIELD(b, 0, D, encodePowerBudget, WEBJSON_I32);
  TAVIX_FIELD(b, 0, D, powerGroupSize, WEBJSON_U16);
  TAVIX_FIELD(b, 0, D, powerSharingMode, WEBJSON_U16);
  TAVIX_FIELD(b, 0, D, maxFpsByResolution, WEBJSON_BYTES);
  TAVIX_FIELD(b, 0, D, dspMode, WEBJSON_U8);
  TAVIX_FIELD(b, 0, D, audioChannels, WEBJSON_U8);
  return b.Finish();
}

// The byte-wide counts need no alignment, so wherever the struct pads after them, Finish adds a
// reserved field.
FieldTable SystemAttr() {
  using S = r::SystemAttrRecord;
  Builder b(sizeof(S));
  TAVIX_FIELD(b, 0, S, firstWord, WEBJSON_U32);
  TAVIX_FIELD(b, 0, S, serialNumber, WEBJSON_TEXT);
  TAVIX_FIELD(b, 0, S, deviceTypeNumber, WEBJSON_U8);
  TAVIX_FIELD(b, 0, S, deviceType, WEBJSON_TEXT);
  TAVIX_FIELD(b, 0, S, videoChannels, WEBJSON_U8);
  TAVIX_FIELD(b, 0, S, audioChannels, WEBJSON_U8);
  TAVIX_FIELD(b, 0, S, alarmInputs, WEBJSON_U8);
  TAVIX_FIELD(b, 0, S, alarmOutputs, WEBJSON_U8);
  TAVIX_FIELD(b, 0, S, netPorts, WEBJSON_U8);
  TAVIX_FIELD(b, 0, S, serialPorts, WEBJSON_U8);
  TAVIX_FIELD(b, 0, S, videoStandard, WEBJSON_U8);
  return b.Finish();
}

FieldTable VideoAnalyseSource() {
  Builder b(sizeof(r::VideoAnalyseSourceRecord));
  TAVIX_FIELD(b, 0, r::VideoAnalyseSourceRecord, values, WEBJSON_WORDS);
  return b.Finish();
}

FieldTable SpotMatrix() {
  using S = r::SpotMatrixRecord;
  Builder b(sizeof(S));
  TAVIX_FIELD(b, 0, S, spotCount, WEBJSON_U32);
  for (size_t o = 0; o < 4; ++o) {
    const size_t base = offsetof(S, spots) + o * sizeof(r::SpotOutput);
    b.Add(Item("spots", o, "tourEnable"), base + offsetof(r::SpotOutput, tourEnable), 4, WEBJSON_I32);
    b.Add(Item("spots", o, "tourIntervalSec"), base + offsetof(r::SpotOutput, tourIntervalSec), 4, WEBJSON_I32);
    for (size_t k = 0; k < 11; ++k) {
      // A split takes 8 bytes, the mode first and the mask 4 bytes later, so "splits[10]" starts
      // 80 bytes into the array. A full name reads "spots[1].splits[10].mask".
      const size_t split = base + offsetof(r::SpotOutput, splits) + 8 * k;
      const std::string prefix = Item("spots", o) + "." + Item("splits", k);
      b.Add(prefix + ".mode", split, 4, WEBJSON_I32);
      b.Add(prefix + ".mask", split + 4, 4, WEBJSON_U32);
    }
  }
  return b.Finish();
}

FieldTable HolidaySchedule() {
  using H = r::HolidayEntry;
  Builder b(sizeof(r::HolidayScheduleRecord));
  for (size_t c = 0; c < 32; ++c) {
    // The entries start at byte 0 of the record, with no header before them, so no member offset
    // is added.
    const size_t base = c * sizeof(H);
    b.Add(Item("channels", c, "channelCount"), base + offsetof(H, channelCount), 4, WEBJSON_U32);
    b.Add(Item("channels", c, "enable"), base + offsetof(H, enable), 4, WEBJSON_U32);
    b.Add(Item("channels", c, "monthDayMask"), base + offsetof(H, monthDayMask), sizeof(H::monthDayMask), WEBJSON_WORDS);
    b.Add(Item("channels", c, "sections"), base + offsetof(H, sections), sizeof(H::sections), WEBJSON_BYTES);
  }
  return b.Finish();
}

FieldTable HealthMail() {
  Builder b(sizeof(r::HealthMailRecord));
  TAVIX_FIELD(b, 0, r::HealthMailRecord, intervalMinutes, WEBJSON_I32);
  TAVIX_FIELD(b, 0, r::HealthMailRecord, enable, WEBJSON_U32);
  return b.Finish();
}

FieldTable StorageEvent() {
  Builder b(sizeof(r::StorageEventRecord));
  TAVIX_FIELD(b, 0, r::StorageEventRecord, enable, WEBJSON_U32);
  // Passing 0 leaves the schedule out; the record has only the handler.
  AddHandlerAndSchedule(b, offsetof(r::StorageEventRecord, handler), 0);
  return b.Finish();
}

FieldTable StorageLowSpace() {
  Builder b(sizeof(r::StorageLowSpaceRecord));
  TAVIX_FIELD(b, 0, r::StorageLowSpaceRecord, enable, WEBJSON_U32);
  TAVIX_FIELD(b, 0, r::StorageLowSpaceRecord, lowerLimit, WEBJSON_U32);
  AddHandlerAndSchedule(b, offsetof(r::StorageLowSpaceRecord, handler), 0);
  return b.Finish();
}

FieldTable Upnp() {
  using U = r::UpnpRecord;
  using N = r::UpnpEntry;
  Builder b(sizeof(U));
  TAVIX_FIELD(b, 0, U, enable, WEBJSON_U32);
  TAVIX_FIELD(b, 0, U, status, WEBJSON_U32);
  TAVIX_FIELD(b, 0, U, entryCount, WEBJSON_U32);
  TAVIX_FIELD(b, 0, U, internalAddress, WEBJSON_TEXT);
  TAVIX_FIELD(b, 0, U, externalAddress, WEBJSON_TEXT);
  // All ten entries are described, and entryCount does not limit them.
  for (size_t i = 0; i < 10; ++i) {
    const size_t base = offsetof(U, entries) + i * sizeof(N);
    b.Add(Item("entries", i, "enable"), base + offsetof(N, enable), 4, WEBJSON_U32);
    b.Add(Item("entries", i, "serviceName"), base + offsetof(N, serviceName), sizeof(N::serviceName), WEBJSON_TEXT);
    b.Add(Item("entries", i, "protocol"), base + offsetof(N, protocol), sizeof(N::protocol), WEBJSON_TEXT);
    b.Add(Item("entries", i, "externalPort"), base + offsetof(N, externalPort), 4, WEBJSON_U32);
    b.Add(Item("entries", i, "internalPort"), base + offsetof(N, internalPort), 4, WEBJSON_U32);
  }
  return b.Finish();
}

#undef TAVIX_FIELD

// Names are matched exactly, including case. A name not listed gets the StorageEvent layout, so a
// new entry in json::kNames with another layout needs its own line here. The size check in Tables
// notices a wrong layout only when the record sizes differ.
FieldTable Build(const char* name) {
  // As a std::string the name is compared by its characters; comparing the raw pointers would not
  // do that.
  const std::string n = name;
  if (n == "Alarm" || n == "NetAlarm") return Alarm();
  if (n == "MotionDetect") return MotionDetect();
  if (n == "LossDetect") return LossDetect();
  if (n == "BlindDetect") return BlindDetect();
  if (n == "SnapInfo") return SnapInfo();
  if (n == "NAS") return Nas();
  if (n == "WaterMark") return WaterMark();
  if (n == "Ptz") return Ptz();
  if (n == "Record") return RecordPlan();
  if (n == "Encode") return Encode();
  if (n == "DspEncodeCap") return DspEncodeCap();
  if (n == "SystemAttr") return SystemAttr();
  if (n == "VideoAnalyseSource") return VideoAnalyseSource();
  if (n == "SpotMatrix") return SpotMatrix();
  if (n == "HolidaySchedule") return HolidaySchedule();
  if (n == "HealthMail") return HealthMail();
  if (n == "StorageLowSpace") return StorageLowSpace();
  if (n == "UPNP") return Upnp();
  return StorageEvent();  // "StorageNotExist", "StorageFailure", "NetAbort", "IPConflict"
}

// Built once, on the first call; the language makes other threads wait until the static is ready.
// Nothing changes the tables afterwards, so references to them stay valid and can be read without
// a lock.
const std::vector<FieldTable>& Tables() {
  static const std::vector<FieldTable> tables = [] {
    std::vector<FieldTable> all;
    all.reserve(json::kNameCount);
    for (const auto& info : json::kNames) {
      all.push_back(Build(info.name));
      // Compares the struct's size with the size listed for that name, which catches a member or
      // padding change that would move the fields.
      if (all.back().size != info.recordSize) {
        std::fprintf(stderr, "webjson: the record of %s is not %u bytes\n", info.name, info.recordSize);
        std::abort();
      }
    }
    return all;
  }();
  return tables;
}

}  // namespace

// An index outside the table list throws std::out_of_range, unlike TableOf, which answers a bad
// name with null.
const FieldTable& TableAt(size_t index) { return Tables().at(index); }

const FieldTable* TableOf(const char* name) {
  if (!name) return nullptr;
  // A negative index means an unknown name. Others are used directly, which relies on IndexOf
  // counting in the order of json::kNames, as Tables does.
  const int index = json::IndexOf(name);
  return index < 0 ? nullptr : &Tables()[static_cast<size_t>(index)];
}

}  // namespace tavix::webjson
