#pragma once
// The converters' shared parts: the view of the cache one conversion works on, the page
// record sizes, and the pages with conversions of their own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "controls/paramdesk/model/ConvertBytes.h"
#include "controls/paramdesk/model/ConvertContext.h"

namespace tavix::paramdesk {

constexpr size_t kNetworkPageSize = 1280;
constexpr size_t kDdnsPageSize = 6896;
// The NAS page record: its picture naming holds 32 channels (the legacy records carry 16).
constexpr size_t kFtpPageSize = 38048;
constexpr size_t kCommPageSize = 180;
constexpr size_t kPtzPageSize = 1900;
constexpr size_t kManualPageSize = 224;
constexpr size_t kAccountRecordSize = 118592;

struct ConvertEnv {
  IConvertCache& cache;
  // The cached record of a config command (empty span when not cached).
  bytes::Span Record(int32_t command);
  const DeviceSummary& Summary() { return cache.Summary(); }
};

// The summary's capability copy as a record to copy from.
inline bytes::Span CapabilityCopy(const DeviceSummary& s) {
  return bytes::Span{reinterpret_cast<uint8_t*>(const_cast<CapabilitySummary*>(&s.capabilitySummary)),
                     sizeof(CapabilitySummary)};
}

// A per-channel save: the page's marks become the command's loaded marks; every marked
// channel's slice starts as cached and, below the page's channel count, takes the page's
// fields (write(channel, slice offset)); unmarked slices stay zero.
template <typename Write>
void MergeMarkedSlices(ConvertEnv& env, int32_t config, const bytes::Span& save, size_t slice, const uint32_t* marks,
                       int channels, Write&& write) {
  if (marks == nullptr) return;
  env.cache.SetChannelMarks(config, marks);
  const bytes::Span cached = env.Record(config);
  for (int c = 0; c < kMaxChannels; ++c) {
    if (marks[c] == 0) continue;
    const size_t at = slice * static_cast<size_t>(c);
    save.CopyFrom(at, cached, at, slice);
    if (c < channels) write(c, at);
  }
}

// Size of a page command's record as the converters read and write it (0: not converted).
size_t PageRecordSize(int32_t pageCommand);
// Bytes of the page record a merge reads (the abnormity merges read the alarm page record).
size_t SaveMergeSize(int32_t pageCommand);

// The alarm pages (42..44, 68, 69, 75, 76, 79..85): build and merge, and their records' sizes.
size_t AlarmPageSize(int32_t pageCommand);
size_t AlarmMergeSize(int32_t pageCommand);
int32_t BuildAlarmPage(ConvertEnv& env, int32_t page, const bytes::Span& out, int32_t channel, std::string_view part);
void MergeAlarmPage(ConvertEnv& env, int32_t config, const bytes::Span& save, int32_t page, const bytes::Span& in,
                    int32_t channel, const uint32_t* marks);

// The video pages (19, 21, 22, 60, 62).
size_t VideoPageSize(int32_t pageCommand);
int32_t BuildVideoPage(ConvertEnv& env, int32_t page, const bytes::Span& out, int32_t channel);
void MergeVideoPage(ConvertEnv& env, int32_t config, const bytes::Span& save, int32_t page, const bytes::Span& in,
                    const uint32_t* marks);

// Pages whose records are assembled field by field (after the prologue).
int32_t BuildSpecialPage(ConvertEnv& env, int32_t page, const bytes::Span& out, int32_t channel,
                         std::string_view extra);
void MergeSpecialPage(ConvertEnv& env, int32_t config, const bytes::Span& save, int32_t page,
                      const bytes::Span& in, int32_t channel, const uint32_t* marks);

}  // namespace tavix::paramdesk
