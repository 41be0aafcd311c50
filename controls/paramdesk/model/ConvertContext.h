#pragma once
// What the page-record converters see of the record cache: the cached config records, the
// per-channel loaded marks, the device summary and the host's switches. The cache hands
// itself over through this view, so the converters stay functions over bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/paramdesk/model/SystemRecords.h"

namespace tavix::paramdesk {

constexpr int32_t kMaxChannels = 32;

class IConvertCache {
 public:
  virtual ~IConvertCache() = default;
  // The cached record of a config command and its size; nullptr (size 0) when not fetched.
  virtual uint8_t* Cached(int32_t command, size_t* size) = 0;
  // Whether a per-channel command's slice of a channel was loaded.
  virtual bool ChannelLoaded(int32_t command, int32_t channel) const = 0;
  // Replaces a per-channel command's 32 loaded marks (non-zero word = loaded).
  virtual void SetChannelMarks(int32_t command, const uint32_t* marks) = 0;
  // The summary the build refills (allocated on first use).
  virtual DeviceSummary& Summary() = 0;
  virtual void SetPerChannelMode(bool on) = 0;
  virtual bool PerChannelMode() const = 0;
  // A host value of an INI section ("" when absent).
  virtual std::string HostValue(const std::string& section, const std::string& key) = 0;
  // Whether the device is a network video encoder (the abnormity save differs).
  virtual bool IsNveDevice() = 0;
};

// UTF-8 text copied into a field of destLength bytes, cut at a character boundary with
// room for the terminating NUL; the rest of the field is zeroed. The program's texts are
// UTF-8 on both sides, so the two directions are the same copy.
void Utf8ToAnsi(const char* source, char* dest, size_t sourceLength, size_t destLength);
void AnsiToUtf8(const char* source, size_t sourceLength, char* dest, size_t destLength);

// Page record from the cached config records: 0 when filled (or nothing to do), else the
// config command to fetch first. A null page buffer runs the checks and writes nothing.
int32_t BuildPage(IConvertCache& cache, int32_t pageCommand, void* page, int32_t channel,
                  const char* extra);
// Page record into a zeroed save buffer of the config command (saveSize bytes).
// extra: the page's 32 channel marks for the per-channel commands (may be null).
void MergePage(IConvertCache& cache, int32_t configCommand, void* save, size_t saveSize,
               int32_t pageCommand, const void* page, int32_t channel, const uint32_t* marks);

}  // namespace tavix::paramdesk
