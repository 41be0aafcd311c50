#include "controls/paramdesk/model/CParamCache.h"

namespace tavix::paramdesk {

CParamCache::CParamCache() = default;
CParamCache::~CParamCache() = default;
void CParamCache::SetConfigValueReader(ConfigValueReader reader) { configValue_ = std::move(reader); }
void CParamCache::SetDropAllListener(std::function<void()> listener) { dropListener_ = std::move(listener); }
int32_t CParamCache::MapCommand(int32_t) const { return 0; }
int32_t CParamCache::RecordSize(int32_t) const { return 0; }
int32_t CParamCache::SizeChannelCount() const { return kChannels; }
int32_t CParamCache::SliceSize(int32_t) { return 0; }
bool CParamCache::IsCachedCommand(int32_t) const { return false; }
uint8_t* CParamCache::GetRecordBuffer(int32_t, int32_t*) { return nullptr; }
const uint8_t* CParamCache::GetCachedRecord(int32_t, int32_t* size) const {
  if (size) *size = 0;
  return nullptr;
}
uint8_t* CParamCache::GetCachedRecordMutable(int32_t, int32_t* size) {
  if (size) *size = 0;
  return nullptr;
}
uint8_t* CParamCache::AllocScratch(int32_t, int32_t*) { return nullptr; }
void CParamCache::FreeScratch() { scratch_.clear(); }
bool CParamCache::StoreRecord(int32_t, const uint8_t*, int32_t, int32_t, StoreKind) { return false; }
void CParamCache::DropCommand(int32_t) {}
void CParamCache::DropAll() {}
int CParamCache::CompareSystemRecord(int32_t, const uint8_t*, int32_t) const { return 0; }
bool CParamCache::AccountRecordSize(int32_t, int32_t*) { return false; }
uint8_t* CParamCache::DeviceSummary() {
  if (summary_.empty()) summary_.assign(kDeviceSummarySize, 0);
  return summary_.data();
}
bool CParamCache::IsChannelLoaded(int32_t, int32_t) const { return false; }
void CParamCache::SetChannelLoaded(int32_t, int32_t, bool) {}
void CParamCache::SetLoadedMarks(int32_t, const uint32_t*) {}
int32_t CParamCache::QualityPercent(int32_t) { return 0; }
int32_t CParamCache::QualityIndex(int32_t) { return 0; }
std::vector<int32_t> CParamCache::SizedCommands() { return {}; }
int CParamCache::MarkRow(int32_t) { return -1; }

}  // namespace tavix::paramdesk
