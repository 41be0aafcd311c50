// Stands in for the page-record converters until they land, and is deleted then: the
// build prologue (base records, device summary, per-channel mode) and the pages whose
// page record is their config record. Every other page command builds and merges nothing.
#include <cstring>

#include "controls/paramdesk/model/CParamCache.h"

namespace tavix::paramdesk {
namespace {

// size is the number of bytes taken, so the cached config record and the page buffer must both
// hold at least that many.
struct Copy {
  int32_t page;
  int32_t config;
  int32_t size;
};
constexpr Copy kCopies[] = {{4, 209, 2048}, {16, 8, 24}, {18, 203, 256}, {20, 202, 280}, {27, 74, 256}, {64, 500, 118592}};

const Copy* FindCopy(int32_t page) {
  for (const Copy& copy : kCopies) {
    if (copy.page == page) return &copy;
  }
  return nullptr;
}

}  // namespace

// Returns 0 when done, or the command of the first needed config record that is not in the cache.
// A null page still refreshes the device summary and the per-channel mode, but no page bytes are
// written.
int32_t CParamCache::BuildPageRecord(int32_t pageCommand, uint8_t* page, int32_t, const char*) {
  // The lookups of 1, 202, 200 and 209 further down are used without a null check, which holds
  // because this loop has already found them.
  for (int32_t base : {1, 202, 200, 209}) {
    if (!GetCachedRecord(base, nullptr)) return base;
  }
  uint8_t* system = GetCachedRecordMutable(1, nullptr);
  // Held to 1..2 in the cached record itself (0 becomes 1, 7 becomes 2). This has to come before
  // the summary and page 6 copy the byte.
  system[188] = system[188] == 0 ? 1 : (system[188] > 2 ? 2 : system[188]);
  uint8_t* summary = DeviceSummary();
  std::memset(summary, 0, kDeviceSummarySize);
  summary[0] = system[148];
  summary[1] = system[187];
  summary[2] = system[186];
  summary[3] = system[181];
  summary[4] = system[182];
  summary[5] = 4;
  summary[6] = system[188];
  summary[7] = system[204];
  std::memcpy(summary + 8, GetCachedRecord(200, nullptr), 4);
  std::memcpy(summary + 12, GetCachedRecord(202, nullptr), 84);
  const uint8_t* functions = GetCachedRecord(209, nullptr);
  // Both conditions must hold: 32 in byte 181 with bit 0 set turns the mode on, while 16 leaves it
  // off whatever the bit.
  SetPerChannelMode(system[181] > 16 && (functions[120] & 1) != 0);

  if (pageCommand == 6) {
    int32_t versionSize = 0;
    const uint8_t* version = GetCachedRecord(201, &versionSize);
    if (!version) return 201;
    if (!page) return 0;
    std::memcpy(page, system, 4);
    page[52] = system[148];
    page[133] = system[181];
    page[135] = system[182];
    page[137] = system[186];
    page[138] = system[187];
    page[143] = system[188];
    page[145] = system[191];
    page[147] = system[190];
    // The length comes from the cache, so the page buffer must have room for 152 + versionSize
    // bytes.
    std::memcpy(page + 152, version, static_cast<size_t>(versionSize));
    return 0;
  }
  if (const Copy* copy = FindCopy(pageCommand)) {
    const uint8_t* record = GetCachedRecord(copy->config, nullptr);
    if (!record) return copy->config;
    if (page) std::memcpy(page, record, static_cast<size_t>(copy->size));
  }
  return 0;
}

void CParamCache::MergePageRecord(int32_t, uint8_t* save, int32_t pageCommand, const uint8_t* page, int32_t,
                                  const uint32_t*) {
  const Copy* copy = FindCopy(pageCommand);
  // Only pages 16 and 27 are written back, as 24 and 256 bytes; for the other pages of the table
  // save stays as it was.
  if (save && page && copy && (pageCommand == 16 || pageCommand == 27)) {
    std::memcpy(save, page, static_cast<size_t>(copy->size));
  }
}

}  // namespace tavix::paramdesk
