#include "controls/paramdesk/model/CCfgManager.h"

namespace tavix::paramdesk {

CCfgManager* CCfgManager::Acquire() { return nullptr; }
void CCfgManager::Release() {}
CCfgManager* CCfgManager::GetInstance() { return nullptr; }
CCfgManager::CCfgManager() = default;
CCfgManager::~CCfgManager() = default;
void CCfgManager::SetControl(IParamHost* control) { control_ = control; }
void CCfgManager::ClearControl(IParamHost*) {}
IParamHost* CCfgManager::Control() const { return control_; }
void CCfgManager::SetSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
int CCfgManager::GetParam(int32_t, void*, int32_t, intptr_t, intptr_t, const char*) { return 0; }
int CCfgManager::RefreshParam(int32_t, void*, int32_t, bool, intptr_t, intptr_t, const char*) { return 0; }
int32_t CCfgManager::SaveParam(int32_t, const void*, int32_t, const uint32_t*) { return 0; }
int32_t CCfgManager::SaveParamRaw(int32_t, const void*, int32_t, int32_t) { return 0; }
int CCfgManager::FetchParam(int32_t, int32_t, intptr_t, intptr_t) { return 0; }
bool CCfgManager::CopyCachedParam(int32_t, std::vector<uint8_t>&) { return false; }
int CCfgManager::CompareCachedParam(int32_t, const uint8_t*, int32_t) { return 0; }
void CCfgManager::DropAll() {}
int32_t CCfgManager::GetParamDirect(int32_t, int32_t, void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t CCfgManager::SaveParamDirect(int32_t, int32_t, void*, int32_t, intptr_t, intptr_t) { return 0; }
std::string CCfgManager::GetConfigValue(const std::string&, const std::string&) { return {}; }
int CCfgManager::GetSwitchDefaultOn(const std::string&, const std::string&) { return 0; }
int CCfgManager::GetSwitchDefaultOff(const std::string&, const std::string&) { return 0; }
int CCfgManager::GetSwitch(const std::string&, const std::string&, int) { return 0; }
int CCfgManager::GetConfigInt(const std::string&, const std::string&, int defaultValue) { return defaultValue; }
int CCfgManager::GetConfigIntOrZero(const std::string&, const std::string&) { return 0; }
int CCfgManager::LeadingInt(const std::string&) { return 0; }
int CCfgManager::GetCapability(int) { return -1; }
int CCfgManager::HasFunction(int) { return 0; }
int32_t CCfgManager::FunctionEntry(int) { return 0; }
int CCfgManager::GetChannelCount() { return 0; }
int CCfgManager::GetRawChannelCount() { return -1; }
int CCfgManager::GetProtocolLevel() { return -1; }
int CCfgManager::HasSnapCapability() { return 0; }
int CCfgManager::GetDeviceType() { return 255; }
std::string CCfgManager::GetDeviceTypeText() { return {}; }
int CCfgManager::IsNveDevice() { return 0; }
std::string CCfgManager::GetVendorName() { return {}; }
std::string CCfgManager::GetVendorName2() { return {}; }
void CCfgManager::DropDeviceFacts() {}
void CCfgManager::FirePreviewVideo(int32_t, int, bool) {}
int CCfgManager::GetParamLocked(int32_t, void*, int32_t, intptr_t, intptr_t, const char*) { return 0; }
int CCfgManager::FetchLocked(int32_t, int32_t, intptr_t, intptr_t) { return 0; }
std::string CCfgManager::VendorText(size_t) { return {}; }

}  // namespace tavix::paramdesk
