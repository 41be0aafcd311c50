// The alarm configuration bundle (the three alarm stores taken over and saved in one step,
// the type switch, channel arming, removal of a deleted device) and the alarm publish line.
#include <algorithm>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "core/AlarmPublishLine.h"
#include "core/CClientCore.h"
#include "platform/Clock.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

// Keeps the alarm settings as one bundle that callers copy out, edit and hand back.
// CopyAlarmConfig fills the caller's three objects under alarmConfigLock_, and SaveAlarmConfig
// replaces the live stores and writes their files under the same lock. ToggleAlarmType and
// RemoveDeviceAlarmConfig work through that pair, while SetChannelAlarmEnable edits the live
// enable store in place and writes just that file. For publishing, the device is looked up, the
// rules turn the record into text, and the finished line goes to the publish server.
void CClientCore::CopyAlarmConfig(CAlarmGlobalConfig& global, CAlarmEnableConfig& enable, CAlarmLinkConfig& link) {
  CScopedLock lock(alarmConfigLock_);
  global.CopyFrom(&alarmGlobal_);
  enable.CopyFrom(&alarmEnable_);
  link.CopyFrom(&alarmLink_);
}

// Returns 0 when all three saves returned 0, otherwise -1. It takes no lock itself;
// SaveAlarmConfig calls it with alarmConfigLock_ held.
int CClientCore::SaveAlarmStores() {
  struct Saved {
    const std::string& path;
    int result;
  };
  // The three saves run while the array is being initialised, before any result is looked at, so
  // one failing file does not keep the others from being written.
  const Saved saved[] = {{config_.AlarmGlobalFile, alarmGlobal_.Save(config_.AlarmGlobalFile)},
                         {config_.AlarmEnableFile, alarmEnable_.Save(config_.AlarmEnableFile)},
                         {config_.AlarmLinkFile, alarmLink_.Save(config_.AlarmLinkFile)}};
  int result = 0;
  for (const Saved& s : saved) {
    if (s.result == 0) continue;
    WriteDebugLog("alarm configuration not saved to \"" + s.path + "\" (" + std::to_string(s.result) + ")");
    result = -1;
  }
  return result;
}

int CClientCore::SaveAlarmConfig(const CAlarmGlobalConfig& global, const CAlarmEnableConfig& enable,
                                 const CAlarmLinkConfig& link) {
  int result = 0;
  {
    CScopedLock lock(alarmConfigLock_);
    alarmGlobal_.CopyFrom(&global);
    alarmEnable_.CopyFrom(&enable);
    alarmLink_.CopyFrom(&link);
    result = SaveAlarmStores();
  }
  // After a failed save the live stores keep the new values; what is skipped is the success entry
  // in the app log.
  if (result != 0) return -1;
  const int64_t now = platform::WallTime();
  WriteAppLog(0, 2, Tr("AlarmConfig") + " " + Tr("Save succeed!"), "", 0, 0, 0, 0, now, now, now);
  return 0;
}

int CClientCore::ToggleAlarmType(int type) {
  if (type < 1 || type > 7) return -1;
  CAlarmGlobalConfig global;
  CAlarmEnableConfig enable;
  CAlarmLinkConfig link;
  CopyAlarmConfig(global, enable, link);
  if (enable.IsTypeEnabled(type) != 0) {
    enable.SetTypeEnabled(type, 0);
  } else {
    enable.SetTypeEnabled(type, 1);
    // Switching a type on also fills the days whose value is 0, so the type does not come on with
    // an empty week. Days that already hold another value are left alone.
    for (int day = 1; day <= 7; ++day) {
      int value = 0;
      enable.GetTypeDay(type, day, value);
      if (value == 0) enable.SetTypeDay(type, 2, day);  // the full-day template
    }
  }
  return SaveAlarmConfig(global, enable, link);
}

int CClientCore::SetChannelAlarmEnable(int deviceId, int channel, int type, uint8_t flag) {
  if (channel < 0 || channel > 255) return -1;
  // Just these three types have a flag per channel: 1 sets lost, 3 sets motion and 4 sets cover.
  if (type != 1 && type != 3 && type != 4) return -1;
  const std::string id = std::to_string(deviceId);
  int saved = 0;
  {
    CScopedLock lock(alarmConfigLock_);
    AlarmEnableDevice* device = alarmEnable_.FindDevice(id);
    if (device == nullptr) device = alarmEnable_.AddDevice(id);
    if (device == nullptr) return -1;
    AlarmChannelFlags& flags = device->Channel(channel);
    if (type == 1) flags.lost = flag;
    if (type == 3) flags.motion = flag;
    if (type == 4) flags.cover = flag;
    saved = alarmEnable_.Save(config_.AlarmEnableFile);
  }
  // -2 tells a failed save apart from the -1 of a refused request. The flag is already changed in
  // memory at this point.
  if (saved != 0) {
    WriteDebugLog("alarm arming not saved to \"" + config_.AlarmEnableFile + "\" (" + std::to_string(saved) + ")");
    return -2;
  }
  return 0;
}

int CClientCore::RemoveDeviceAlarmConfig(const DeviceInfo& device) {
  if (device.id == 0) return -1;
  // A failing step turns the result into -1 but the later steps still run, so the device is
  // removed from as many stores as possible.
  int result = 0;
  if (alarmRecordPlans_.RemoveDevice(device.id) != 0) result = -1;

  CAlarmGlobalConfig global;
  CAlarmEnableConfig enable;
  CAlarmLinkConfig link;
  CopyAlarmConfig(global, enable, link);
  enable.RemoveDevice(std::to_string(device.id));
  // Link entries are keyed by channel, not by device id, so each channel is visited. The clamp
  // bounds the loop: a count of -1 gives no pass at all.
  const int channels = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
  for (int i = 0; i < channels; ++i) {
    const std::string key = std::to_string(MakeChannelKey(device.id, kChannelVideo, i));
    link.RemoveDevice(key);
    link.RemoveCameraPolicies(key);
    link.RemoveCameraActions(key);
  }
  const int inputs = std::clamp(device.alarmInCount, 0, kMaxAlarmInputs);
  for (int i = 0; i < inputs; ++i) link.RemoveDevice(std::to_string(MakeChannelKey(device.id, kChannelAlarmIn, i)));
  if (SaveAlarmConfig(global, enable, link) != 0) result = -1;

  alarmInfoRules_.RemoveDevice(device.id);
  if (recordScheme_.RemoveDevice(device.id) != 0) result = -1;
  if (monitorSchemes_.RemoveDevice(device.id) != 0) result = -1;
  return result;
}

int CClientCore::BuildAlarmInfo(const AlarmInfoRecord& record, std::string& info, std::string& ext) {
  const DeviceInfo device = devices_.GetDevice(record.deviceId);
  return BuildAlarmInfoText(alarmInfoRules_, device, record, Tr, info, ext);
}

int CClientCore::PublishAlarm(const AlarmInfoRecord& record) {
  if (alarmInfoOutput_ == 0) return -1;
  const DeviceInfo device = devices_.GetDevice(record.deviceId);
  std::string info;
  std::string ext;
  // A non-zero result from the rules means no line is sent.
  if (BuildAlarmInfoText(alarmInfoRules_, device, record, Tr, info, ext) != 0) return -1;
  const std::string line = BuildAlarmPublishLine(device, record, info, ext);
  publishServer_.PublishAlarm(line.data(), static_cast<int>(line.size()));
  return 0;
}

}  // namespace tavix
