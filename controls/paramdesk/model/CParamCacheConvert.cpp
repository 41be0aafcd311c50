// CParamCache's page-record build and merge: the cache handed to the converters.
#include <cstring>

#include "controls/paramdesk/model/CParamCache.h"
#include "controls/paramdesk/model/ConvertContext.h"

namespace tavix::paramdesk {

namespace {

// Lets the page converters work on the record cache through an interface, without knowing
// CParamCache itself. BuildPageRecord and MergePageRecord each put one view on the stack, pass it
// to BuildPage or MergePage, and drop it on return. The view holds references only, so the
// records, loaded marks, summary and mode that converters change through it change in the cache
// itself.
class CacheView final : public IConvertCache {
 public:
  CacheView(CParamCache& cache, const CParamCache::ConfigValueReader& reader) : cache_(cache), reader_(reader) {}

  // Hands out the live buffer, because the build prologue corrects base records in place.
  uint8_t* Cached(int32_t command, size_t* size) override {
    int32_t bytes = 0;
    uint8_t* data = cache_.GetCachedRecordMutable(command, &bytes);
    *size = data != nullptr && bytes > 0 ? static_cast<size_t>(bytes) : 0;
    return *size > 0 ? data : nullptr;
  }
  bool ChannelLoaded(int32_t command, int32_t channel) const override { return cache_.IsChannelLoaded(command, channel); }
  void SetChannelMarks(int32_t command, const uint32_t* marks) override { cache_.SetLoadedMarks(command, marks); }
  paramdesk::DeviceSummary& Summary() override {
    // The cache keeps the summary as raw bytes, so a struct of another size must stop the build
    // here.
    static_assert(sizeof(paramdesk::DeviceSummary) == CParamCache::kDeviceSummarySize);
    return *reinterpret_cast<paramdesk::DeviceSummary*>(cache_.DeviceSummary());
  }
  void SetPerChannelMode(bool on) override { cache_.SetPerChannelMode(on); }
  bool PerChannelMode() const override { return cache_.PerChannelMode(); }
  std::string HostValue(const std::string& section, const std::string& key) override {
    return reader_ ? reader_(section, key) : std::string();
  }
  // The manager's rule: the device type text (system record byte 149) begins with "NVE".
  bool IsNveDevice() override {
    int32_t size = 0;
    const uint8_t* system = cache_.GetCachedRecord(1, &size);
    // The compared text ends at byte 151, so a record of 152 bytes is enough.
    return system != nullptr && size >= 152 && std::memcmp(system + 149, "NVE", 3) == 0;
  }

 private:
  CParamCache& cache_;
  const CParamCache::ConfigValueReader& reader_;
};

}  // namespace

int32_t CParamCache::BuildPageRecord(int32_t pageCommand, uint8_t* page, int32_t channel, const char* part) {
  CacheView view(*this, configValue_);
  return BuildPage(view, pageCommand, page, channel, part);
}

void CParamCache::MergePageRecord(int32_t configCommand, uint8_t* save, int32_t pageCommand, const uint8_t* page,
                                  int32_t channel, const uint32_t* channelMarks) {
  // The size comes from the cache, so save must have room for the full record.
  const int32_t size = RecordSize(configCommand);
  if (save == nullptr || page == nullptr || size <= 0) return;
  CacheView view(*this, configValue_);
  MergePage(view, configCommand, save, static_cast<size_t>(size), pageCommand, page, channel, channelMarks);
}

}  // namespace tavix::paramdesk
