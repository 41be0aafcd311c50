/*
 * Maps page commands to config commands, knows the size of each config record and keeps the
 * records in memory by command number. Sizes of scaled records depend on the channel count inside
 * the cached system record, so storing that record can make others stale; GetCachedRecord then
 * reports them as missing and GetRecordBuffer starts them again. Commands with channel slices also
 * have a loaded mark for each channel, which is cleared together with their record. The class
 * takes no lock itself, so callers must serialize access, and returned pointers last only until
 * the buffer is dropped or resized.
 */
#include "controls/paramdesk/model/CParamCache.h"

#include <algorithm>
#include <cstring>

namespace tavix::paramdesk {
namespace {

constexpr int32_t kChannelCountByte = 181;

// Page command -> config command (0 for the numbers not listed).
struct PageMap {
  int32_t page;
  int32_t config;
  int32_t perChannel;  // 0: the same command in per-channel mode
};
// Pages can share a config command: 9 and 11 both use 101, so storing or dropping the record for
// one affects the other.
constexpr PageMap kPageMap[] = {
    {3, 207, 0},  {4, 209, 0},  {6, 1, 0},    {7, 100, 0},  {9, 101, 0},  {10, 121, 0}, {11, 101, 0}, {12, 200, 0},
    {13, 204, 0}, {15, 1, 0},   {16, 8, 0},   {17, 33, 0},  {18, 203, 0}, {19, 3, 412}, {20, 202, 0}, {21, 17, 0},
    {22, 5, 411}, {23, 31, 0},  {24, 84, 0},  {25, 85, 0},  {26, 2, 0},   {27, 74, 0},  {28, 18, 0},  {29, 19, 0},
    {30, 12, 0},  {31, 15, 407}, {32, 27, 0}, {33, 29, 0},  {34, 34, 0},  {35, 28, 0},  {36, 82, 0},  {37, 81, 0},
    {38, 6, 0},   {39, 6, 409}, {40, 64, 0},  {41, 73, 0},  {42, 7, 0},   {43, 25, 0},  {44, 30, 0},  {45, 106, 0},
    {46, 108, 0}, {48, 105, 0}, {49, 102, 0}, {50, 107, 0}, {51, 103, 0}, {53, 109, 0}, {56, 104, 0}, {57, 10, 0},
    {58, 11, 0},  {59, 83, 0},  {60, 13, 412}, {61, 14, 0}, {62, 20, 408}, {63, 49, 0}, {64, 500, 0}, {65, 36, 0},
    {66, 53, 0},  {67, 211, 0}, {68, 55, 0},  {69, 75, 0},  {70, 57, 0},  {71, 58, 0},  {72, 59, 0},  {73, 60, 0},
    {74, 61, 0},  {75, 62, 0},  {76, 63, 0},  {77, 66, 0},  {78, 35, 0},  {79, 400, 0}, {80, 401, 0}, {81, 402, 0},
    {82, 403, 0}, {83, 404, 0}, {84, 405, 0}, {85, 72, 0},
};

// Config command sizes; perChannel non-zero: size = count x that many bytes.
struct SizeRow {
  int32_t command;
  int32_t size;
  // When set, size is the bytes of one channel: command 3 with 16 channels takes 340 x 16 = 5440
  // bytes.
  bool scaled;
  // When false, only the size is known: GetRecordBuffer refuses the command and its data has to go
  // through the scratch buffer.
  bool cached;
};
constexpr SizeRow kSizes[] = {
    {1, 212, false, true},      {2, 1852, false, true},     {3, 340, true, true},       {5, 1184, true, true},
    {6, 1916, false, true},     {7, 142956, false, true},   {8, 24, false, true},       {10, 20, false, true},
    {11, 1256, false, true},    {12, 9448, false, true},    {13, 56, true, true},       {14, 344, false, true},
    {15, 19416, false, true},   {17, 904, true, true},      {18, 12, false, true},      {19, 8, false, true},
    {20, 4752, true, true},     {25, 34184, false, true},   {27, 1382, false, true},    {28, 288, false, true},
    {29, 308, false, true},     {30, 26760, false, true},   {31, 396, true, true},      {33, 184, false, true},
    {34, 1232, false, true},    {35, 820, false, true},     {36, 1092, false, true},    {49, 4, false, true},
    {53, 6276, false, true},    {55, 1544, false, true},    {57, 68352, false, true},   {58, 68352, false, true},
    {59, 101248, false, true},  {60, 68352, false, true},   {61, 68352, false, true},   {62, 6408, false, true},
    {63, 960, false, true},     {64, 7956, false, true},    {66, 532, false, true},     {72, 103424, false, true},
    {73, 4480, false, true},    {74, 256, false, true},     {75, 1544, false, true},    {80, 19416, false, true},
    {81, 324, false, true},     {82, 972, false, true},     {83, 392, false, true},     {84, 7296, false, true},
    {85, 8, false, true},       {100, 6152, false, true},   {101, 110592, false, true}, {102, 32, false, true},
    {103, 128, false, true},    {104, 1, true, true},       {105, 12, false, false},    {106, 4, false, false},
    {107, 32, false, true},     {108, 512, false, false},   {109, 256, false, true},    {121, 552960, false, true},
    {200, 4, false, true},      {201, 1004, false, true},   {202, 280, false, true},    {203, 256, false, true},
    {204, 136, true, true},     {205, 384, false, true},    {206, 5508, false, true},   {207, 48, false, true},
    {209, 2048, false, true},   {211, 176, false, true},    {400, 61440, false, true},  {401, 61440, false, true},
    {402, 93312, false, true},  {403, 60160, false, true},  {404, 60288, false, true},  {405, 3504, false, true},
    {406, 168704, false, true}, {407, 25752, false, true},  {408, 131584, false, true}, {409, 142956, false, true},
    {410, 26240, false, true},  {411, 38144, false, true},  {412, 50304, false, true},  {500, 118592, false, true},
};

// The per-channel commands in loaded-mark row order, with their slice sizes.
struct SliceRow {
  int32_t command;
  int32_t slice;
};
// The position in this table is the row in loaded_, so the two must have the same number of rows.
// Channel n starts at n x slice; the 61440 bytes of command 400 are 32 slices of 1920.
constexpr SliceRow kSlices[] = {{400, 1920}, {401, 1920}, {402, 2916}, {403, 1880}, {404, 1884},
                                {406, 5272}, {408, 4112}, {409, 3232}, {411, 1192}, {412, 1572}};
static_assert(std::size(kSlices) == 10);

// Must stay in ascending order, because QualityIndex takes the first entry that is large enough.
constexpr int32_t kQuality[] = {0, 10, 30, 50, 60, 80, 100};

const SizeRow* FindSize(int32_t command) {
  for (const SizeRow& row : kSizes) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

}  // namespace

CParamCache::CParamCache() = default;
CParamCache::~CParamCache() = default;

void CParamCache::SetConfigValueReader(ConfigValueReader reader) { configValue_ = std::move(reader); }
void CParamCache::SetDropAllListener(std::function<void()> listener) { dropListener_ = std::move(listener); }

// Page 19 gives 3, or 412 in per-channel mode. That mode is tested first, so page 31 then gives
// 407 without asking the host. An unlisted page gives 0, which has no size row and so is refused
// by the size and buffer methods.
int32_t CParamCache::MapCommand(int32_t pageCommand) const {
  for (const PageMap& row : kPageMap) {
    if (row.page != pageCommand) continue;
    if (perChannelMode_ && row.perChannel != 0) return row.perChannel;
    if (pageCommand == 31) {
      // The FTP record of the other layout, chosen by the host's exact "1". Two switches
      // are kept apart on purpose: "FUNC_Ftp_Set_Norvale" picks this record (here and in
      // the converter), "FUNC_Ftp_Set_Korvel" shows the NAS page's picture naming; one
      // host rule file may set either without the other.
      const std::string value = configValue_ ? configValue_("CfgFunction", "FUNC_Ftp_Set_Norvale") : std::string();
      return value == "1" ? 80 : 15;
    }
    return row.config;
  }
  return 0;
}

// Until the system record is cached the full kChannels is assumed. A count of 0 in that record
// makes every scaled size 0.
int32_t CParamCache::SizeChannelCount() const {
  const std::vector<uint8_t>& system = records_[kSystemCommand];
  return system.empty() ? kChannels : system[kChannelCountByte];
}

int32_t CParamCache::RecordSize(int32_t configCommand) const {
  const SizeRow* row = FindSize(configCommand);
  if (!row) return 0;
  return row->scaled ? row->size * SizeChannelCount() : row->size;
}

int32_t CParamCache::SliceSize(int32_t configCommand) {
  for (const SliceRow& row : kSlices) {
    if (row.command == configCommand) return row.slice;
  }
  return 0;
}

int CParamCache::MarkRow(int32_t configCommand) {
  for (size_t i = 0; i < std::size(kSlices); ++i) {
    if (kSlices[i].command == configCommand) return static_cast<int>(i);
  }
  return -1;
}

// The size test matters for scaled commands: with a channel count of 0 there is nothing to keep.
bool CParamCache::IsCachedCommand(int32_t configCommand) const {
  const SizeRow* row = FindSize(configCommand);
  return row && row->cached && RecordSize(configCommand) > 0;
}

// Creates the record on demand, filled with zeros. From then on GetCachedRecord reports it as
// cached, so the caller has to fill it. A refused command gives null and leaves size untouched.
uint8_t* CParamCache::GetRecordBuffer(int32_t configCommand, int32_t* size) {
  if (!IsCachedCommand(configCommand)) return nullptr;
  std::vector<uint8_t>& buffer = records_[configCommand];
  const int32_t wanted = RecordSize(configCommand);
  if (static_cast<int32_t>(buffer.size()) != wanted) {
    // First use, or the channel count changed since the record was read: a record of the
    // old size is not the device's record any more and starts again from zeros.
    buffer.assign(static_cast<size_t>(wanted), 0);
    const int row = MarkRow(configCommand);
    // The slices are zeros now, so no channel may still count as loaded.
    if (row >= 0) loaded_[row].fill(false);
  }
  if (size) *size = static_cast<int32_t>(buffer.size());
  return buffer.data();
}

const uint8_t* CParamCache::GetCachedRecord(int32_t configCommand, int32_t* size) const {
  // A record whose size no longer fits its command (the channel count changed) is not
  // cached: it is read again before a page is built or saved from it.
  if (configCommand < 0 || configCommand > kMaxCommand || records_[configCommand].empty() ||
      static_cast<int32_t>(records_[configCommand].size()) != RecordSize(configCommand)) {
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = static_cast<int32_t>(records_[configCommand].size());
  return records_[configCommand].data();
}

// Edits go straight into the cached record; its length must not be exceeded.
uint8_t* CParamCache::GetCachedRecordMutable(int32_t configCommand, int32_t* size) {
  return const_cast<uint8_t*>(GetCachedRecord(configCommand, size));
}

// Works for uncached commands too, such as 105. There is one scratch buffer: a second call
// overwrites the first, and DropCommand, DropAll and AccountRecordSize free it.
uint8_t* CParamCache::AllocScratch(int32_t configCommand, int32_t* size) {
  const int32_t wanted = RecordSize(configCommand);
  if (wanted <= 0) return nullptr;
  scratch_.assign(static_cast<size_t>(wanted), 0);
  if (size) *size = wanted;
  return scratch_.data();
}

// Swapping with an empty vector gives the memory back, whereas clear would keep the capacity.
void CParamCache::FreeScratch() { std::vector<uint8_t>().swap(scratch_); }

// Copies a whole record, or a single slice when the command has slices and channel is not -1. For
// commands without slices the channel is ignored. The loaded marks change only on the slice path,
// so after a whole-record store the caller sets them through SetLoadedMarks or SetChannelLoaded.
bool CParamCache::StoreRecord(int32_t configCommand, const uint8_t* source, int32_t sourceSize, int32_t channel,
                              StoreKind kind) {
  if (!source || sourceSize <= 0) return false;
  const int row = MarkRow(configCommand);
  // Tested before GetRecordBuffer, so a bad channel does not create an empty record.
  if (row >= 0 && channel != -1 && (channel < 0 || channel >= kChannels)) return false;
  int32_t size = 0;
  uint8_t* buffer = GetRecordBuffer(configCommand, &size);
  if (!buffer) return false;
  if (row >= 0 && channel != -1) {
    const int32_t slice = kSlices[row].slice;
    // The source is laid out like the whole record, so the same offset serves both sides. Channel
    // 2 of command 400 copies bytes 3840 to 5759 and needs a source of at least 5760 bytes.
    const int32_t from = channel * slice;
    if (from + slice > size || from + slice > sourceSize) return false;
    std::memcpy(buffer + from, source + from, static_cast<size_t>(slice));
    // Only data read from the device marks the channel; other kinds update the bytes and leave the
    // mark as it was.
    if (kind == StoreKind::Fetch) loaded_[row][channel] = true;
    return true;
  }
  // A longer source is accepted and its tail ignored.
  if (sourceSize < size) return false;
  std::memcpy(buffer, source, static_cast<size_t>(size));
  return true;
}

void CParamCache::DropCommand(int32_t configCommand) {
  FreeScratch();
  if (configCommand >= 0 && configCommand <= kMaxCommand) std::vector<uint8_t>().swap(records_[configCommand]);
  const int row = MarkRow(configCommand);
  if (row >= 0) loaded_[row].fill(false);
  // The device summary goes with the system record, so it cannot outlive it.
  if (configCommand == kSystemCommand) std::vector<uint8_t>().swap(summary_);
}

void CParamCache::DropAll() {
  FreeScratch();
  std::vector<uint8_t>().swap(summary_);
  for (std::vector<uint8_t>& record : records_) std::vector<uint8_t>().swap(record);
  for (auto& row : loaded_) row.fill(false);
  // Called last, so the listener finds the cache already empty.
  if (dropListener_) dropListener_();
}

// Answers 1 for equal and 0 for different, missing or short records; other commands are not
// compared and count as equal. Only bytes 4 to 99 and 148 to 197 matter, hence the minimum of 198.
// The channel count at byte 181 is among them.
int CParamCache::CompareSystemRecord(int32_t configCommand, const uint8_t* record, int32_t size) const {
  if (configCommand != kSystemCommand) return 1;
  int32_t cachedSize = 0;
  const uint8_t* cached = GetCachedRecord(kSystemCommand, &cachedSize);
  if (!cached || !record || size < 198 || cachedSize < 198) return 0;
  return std::memcmp(cached + 4, record + 4, 96) == 0 && std::memcmp(cached + 148, record + 148, 50) == 0 ? 1 : 0;
}

// Frees the scratch buffer even when the kind is refused, so a pointer from AllocScratch is
// invalid after this call. Kinds run from 0 to 6, and the local table hides the file's kSizes.
bool CParamCache::AccountRecordSize(int32_t kind, int32_t* size) {
  FreeScratch();
  static constexpr int32_t kSizes[] = {456, 456, 912, 512, 512, 1024, 1024};
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kSizes))) return false;
  if (size) *size = kSizes[kind];
  return true;
}

// Created as zeros on first use; the pointer holds until DropAll or a drop of the system record.
uint8_t* CParamCache::DeviceSummary() {
  if (summary_.empty()) summary_.assign(kDeviceSummarySize, 0);
  return summary_.data();
}

// Commands without slices and channels out of range count as not loaded.
bool CParamCache::IsChannelLoaded(int32_t configCommand, int32_t channel) const {
  const int row = MarkRow(configCommand);
  return row >= 0 && channel >= 0 && channel < kChannels && loaded_[row][channel];
}

void CParamCache::SetChannelLoaded(int32_t configCommand, int32_t channel, bool loaded) {
  const int row = MarkRow(configCommand);
  if (row >= 0 && channel >= 0 && channel < kChannels) loaded_[row][channel] = loaded;
}

// Replaces the whole row, so marks must have kChannels entries; any non-zero value means loaded.
void CParamCache::SetLoadedMarks(int32_t configCommand, const uint32_t* marks) {
  const int row = MarkRow(configCommand);
  if (row < 0 || !marks) return;
  for (int c = 0; c < kChannels; ++c) loaded_[row][c] = marks[c] != 0;
}

// An index out of range gives 0, the same answer as index 0.
int32_t CParamCache::QualityPercent(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(std::size(kQuality)) ? kQuality[index] : 0;
}

// Rounds up to the next step: 55 gives index 4 (60), while 50 gives 3 exactly. Values above 100
// give the last index and negative ones give 0.
int32_t CParamCache::QualityIndex(int32_t percent) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kQuality)); ++i) {
    if (kQuality[i] >= percent) return i;
  }
  return static_cast<int32_t>(std::size(kQuality)) - 1;
}

// Lists the commands in table order, including those that are sized but never cached.
std::vector<int32_t> CParamCache::SizedCommands() {
  std::vector<int32_t> out;
  for (const SizeRow& row : kSizes) out.push_back(row.command);
  return out;
}

}  // namespace tavix::paramdesk
