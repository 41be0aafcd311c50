// Maintenance of logged-in devices: health check, clock, reboot and shut-down, renames,
// alarm outputs and the card-search vocabularies. No SDK call is made under the table lock.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

#include "core/CDeviceManager.h"
#include "core/CoreLogWriter.h"
#include "core/CoreTime.h"
#include "core/NetSdkOps.h"
#include "core/alarms/CDeviceCommand.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/CScopedLock.h"

namespace tavix {
namespace {

constexpr uint32_t kMaintenanceDisksSize = 3076;
constexpr int kMaxDisks = 256;
constexpr uint32_t kMaintenanceStreamCapsSize = 280;
constexpr size_t kMaintenanceStreamCapsWord = 12;
// The periods take 7 days * 6 periods * 7 words * 4 bytes = 1176 bytes from offset 4 and end at
// 1180, inside the entry of 1184.
constexpr uint32_t kRecordConfigEntry = 1184;
constexpr size_t kRecordPeriodsOffset = 4;
constexpr int kPeriodsPerDay = 6;
constexpr int kPeriodWords = 7;
constexpr int32_t kSchemeMask = 4;
constexpr uint32_t kRecordFileEntry = 196;
constexpr int kMaxRecordFiles = 200;
constexpr size_t kRecordFileType = 192;
constexpr int kRecordQueryTries = 3;
constexpr int kRecordQueryPauseMs = 100;
constexpr int64_t kRecordWindowSeconds = 600;
constexpr uint32_t kNameEntry = 32;
constexpr size_t kMaxNameBytes = 32;
// Two counts of 4 bytes, then two lists of 1024 places of 64 bytes: 8 + 2 * 65536 = 131080.
constexpr uint32_t kTradeListsSize = 131080;
constexpr int kTradeListPlaces = 1024;
constexpr size_t kTradeEntry = 64;

int32_t WordAt(const uint8_t* bytes, size_t offset) {
  int32_t v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A disk block (count, then entries of total MB, free MB, state): false unless complete.
bool ReadDisks(const NetSdkApi& sdk, int32_t login, int32_t block, DeviceInfo& device) {
  // The device is changed only after a complete read, so a caller can try another block after
  // false and still has the old figures if that fails too.
  std::vector<uint8_t> buffer(kMaintenanceDisksSize, 0);
  uint32_t length = 0;
  if (sdk.GetDevConfig(login, block, buffer.data(), kMaintenanceDisksSize, &length, 1000) == 0 ||
      length != kMaintenanceDisksSize) {
    return false;
  }
  const int count = std::clamp(WordAt(buffer.data(), 0), 0, kMaxDisks);
  int64_t total = 0;
  int64_t free = 0;
  for (int i = 0; i < count; ++i) {
    const size_t entry = 4 + static_cast<size_t>(i) * 12;
    total += WordAt(buffer.data(), entry);
    free += WordAt(buffer.data(), entry + 4);
  }
  device.diskTotalMB = ClampToInt32(total);
  device.diskFreeMB = ClampToInt32(free);
  device.diskCount = count;
  return true;
}

// Whether a channel's record configuration has a scheme period (mask bit 4) of the weekday
// that covers the second of the day, bounds included.
bool InSchemePeriod(const uint8_t* entry, int weekday, int64_t secondOfDay) {
  // Each period is seven words: the mask, then start and end as hour, minute, second. For weekday
  // 2 and period 1 the offset is 4 + (2 * 6 + 1) * 7 * 4 = 368. A period from 8:30:00 to 12:00:00
  // covers seconds 30600 to 43200; one whose end lies before its start matches nothing.
  for (int p = 0; p < kPeriodsPerDay; ++p) {
    const size_t at = kRecordPeriodsOffset +
                      static_cast<size_t>((weekday * kPeriodsPerDay + p) * kPeriodWords) * 4;
    int32_t w[kPeriodWords];
    for (int i = 0; i < kPeriodWords; ++i) w[i] = WordAt(entry, at + static_cast<size_t>(i) * 4);
    if ((w[0] & kSchemeMask) == 0) continue;
    const int64_t start = int64_t{w[1]} * 3600 + int64_t{w[2]} * 60 + w[3];
    const int64_t end = int64_t{w[4]} * 3600 + int64_t{w[5]} * 60 + w[6];
    if (start <= secondOfDay && secondOfDay <= end) return true;
  }
  return false;
}

}  // namespace

void CDeviceManager::SetLogWriter(CoreLogWriter* writer) { logWriter_ = writer; }

// Without a command sender SetAlarmOutput refuses every switch.
void CDeviceManager::SetDeviceCommand(CDeviceCommand* command) { deviceCommand_ = command; }

// Takes the place of LogoutDeviceAndNotify after a shut-down; an empty function brings that back.
void CDeviceManager::SetDeviceLogout(std::function<int(int id)> logout) {
  deviceLogout_ = std::move(logout);
}

// Replaces the pause between two record file queries of the health check; with an empty function
// the thread really sleeps.
void CDeviceManager::SetMaintenanceSleep(std::function<void(int ms)> sleep) {
  maintenanceSleep_ = std::move(sleep);
}

// Runs the change on the table entry itself while tableLock_ is held, so other fields keep their
// current values. The change has to be short and must not call the SDK. For an unknown id it is
// not run and -1 comes back.
int CDeviceManager::UpdateDevice(int id, const std::function<void(DeviceInfo&)>& change) {
  CScopedLock lock(tableLock_);
  auto it = table_.find(id);
  if (it == table_.end()) return -1;
  change(it->second);
  return 0;
}

// With id -1 checks all logged-in devices, otherwise the one given. A failed step does not stop
// the rest, and a later failure replaces the earlier code, so the result names the last problem
// met: -1 not logged in, -2 disks, -3 recording state, -4 record configuration or no logged-in
// devices at all, -5 device clock.
int CDeviceManager::CheckDeviceHealth(int id) {
  std::vector<DeviceInfo> devices;
  if (id == -1) {
    ListLoggedInDevices(devices);
    if (devices.empty()) return -4;
  } else {
    devices.push_back(GetDevice(id));
  }
  const NetSdkApi& sdk = *sdk_;
  int result = 0;
  for (DeviceInfo& d : devices) {
    if (d.loggedIn == 0 || d.id == 0) {
      result = -1;
      continue;
    }
    const int32_t login = d.loginHandle;
    const int channels = std::clamp(d.channelCount, 0, kMaxDeviceChannels);

    if (!ReadDisks(sdk, login, 4, d) && !ReadDisks(sdk, login, 10, d)) result = -2;

    uint8_t states[kMaxDeviceChannels] = {};
    uint32_t length = 0;
    if (sdk.QueryRecordState(login, states, sizeof states, &length, 3000) == 0 || length == 0) {
      result = -3;
    } else {
      // The whole array is copied whatever length came back; it was zeroed before, so channels the
      // device did not fill read as 0.
      std::memcpy(d.recordState, states, sizeof states);
    }

    std::vector<uint8_t> config(static_cast<size_t>(channels) * kRecordConfigEntry, 0);
    uint32_t configLength = 0;
    // A device without channels has an empty buffer, so the call is skipped and the step counts as
    // failed.
    if (channels == 0 ||
        sdk.GetChannelConfig(login, 5, -1, config.data(), static_cast<uint32_t>(config.size()),
                             &configLength, 500) == 0 ||
        configLength == 0) {
      result = -4;
    } else {
      NetSdkTime now{};
      // If the device's clock cannot be read, this machine's local time stands in: the check goes
      // on, but reports -5.
      if (sdk.QueryDeviceTime(login, &now, 1000) == 0) {
        result = -5;
        now = LocalNetSdkTime(platform::WallTime());
      }
      const int64_t deviceSeconds = CivilSeconds(now);
      int weekday = 0;
      CivilTime(deviceSeconds, &weekday);
      const int64_t secondOfDay = int64_t{now.hour} * 3600 + int64_t{now.minute} * 60 + now.second;
      // The window is worked out in seconds so that it can cross midnight: at 00:05:00 it begins
      // at 23:55:00 of the day before.
      const NetSdkTime from = CivilTime(deviceSeconds - kRecordWindowSeconds);
      const NetSdkTime to = CivilTime(deviceSeconds + kRecordWindowSeconds);
      // Only whole entries received count: 5000 bytes hold 4 entries of 1184. Channels beyond them
      // are treated as having no scheme period.
      const int configured = static_cast<int>(std::min<uint32_t>(configLength, static_cast<uint32_t>(config.size())) /
                                              kRecordConfigEntry);
      std::vector<uint8_t> files(kRecordFileEntry * kMaxRecordFiles, 0);
      for (int ch = 0; ch < channels; ++ch) {
        const bool scheme =
            ch < configured &&
            InSchemePeriod(config.data() + static_cast<size_t>(ch) * kRecordConfigEntry, weekday,
                           secondOfDay);
        int32_t count = 0;
        bool found = false;
        // An answer without files is tried again like a failed one. The pause comes only before
        // the second and third try, so a channel adds at most 200 ms of waiting between queries.
        for (int attempt = 0; attempt < kRecordQueryTries && !found; ++attempt) {
          if (attempt > 0) {
            if (maintenanceSleep_) {
              maintenanceSleep_(kRecordQueryPauseMs);
            } else {
              std::this_thread::sleep_for(std::chrono::milliseconds(kRecordQueryPauseMs));
            }
          }
          count = 0;
          found = sdk.QueryRecordFile(login, ch, 0, &from, &to, nullptr, files.data(),
                                      static_cast<uint32_t>(files.size()), &count, 3000, 0) == 1 &&
                  count > 0;
        }
        if (!found) {
          // With no file around the present time, the state becomes 3 inside a scheme period and 0
          // outside.
          d.recordState[ch] = scheme ? 3 : 0;
          continue;
        }
        // The count may be larger than the 200 entries the buffer holds. The first file with type
        // 0 sets state 2 inside a scheme period or 1 outside; if there is none, the state read
        // from the device stays.
        const int listed = std::min(count, kMaxRecordFiles);
        for (int f = 0; f < listed; ++f) {
          if (files[static_cast<size_t>(f) * kRecordFileEntry + kRecordFileType] == 0) {
            d.recordState[ch] = scheme ? 2 : 1;
            break;
          }
        }
      }
    }

    // Makes up for a login that could not read the capabilities; once read, they are not asked for
    // again here.
    if (d.streamCapsRead == 0) {
      uint8_t caps[kMaintenanceStreamCapsSize] = {};
      uint32_t capsLength = 0;
      if (sdk.GetDevConfig(login, 17, caps, kMaintenanceStreamCapsSize, &capsLength, 3000) != 0 &&
          capsLength == kMaintenanceStreamCapsSize) {
        const int32_t word = WordAt(caps, kMaintenanceStreamCapsWord);
        for (ChannelInfo& c : d.channels) {
          c.mainStream = word & 1;
          c.extraStreams = word & 6;
        }
        d.streamCapsRead = 1;
      }
    }

    // Only this check's own fields go back, and only into the same login of the device.
    UpdateDevice(d.id, [&](DeviceInfo& entry) {
      // The check can take long, and the device may have been logged out or in again meanwhile. A
      // changed handle means these results belong to an earlier login, so they are dropped.
      if (entry.loginHandle != login) return;
      entry.diskFreeMB = d.diskFreeMB;
      entry.diskTotalMB = d.diskTotalMB;
      entry.diskCount = d.diskCount;
      std::memcpy(entry.recordState, d.recordState, sizeof entry.recordState);
      entry.streamCapsRead = d.streamCapsRead;
      const int kept = std::clamp(entry.channelCount, 0, kMaxDeviceChannels);
      for (int ch = 0; ch < kept; ++ch) {
        entry.channels[ch].mainStream = d.channels[ch].mainStream;
        entry.channels[ch].extraStreams = d.channels[ch].extraStreams;
      }
    });
  }
  return result;
}

// The restart is tried even if the clock could not be set. The result is 0 only if everything
// asked for succeeded, so -1 does not tell which part failed.
int CDeviceManager::SyncDeviceTime(int id, int64_t time, int restart) {
  const DeviceInfo d = GetDevice(id);
  if (d.id == 0 || d.loginHandle == 0) return -1;
  const NetSdkTime t = LocalNetSdkTime(time);
  int result = sdk_->SetDeviceTime(d.loginHandle, &t) != 0 ? 0 : -1;
  if (restart == 1) {
    // The log entry is written before the reboot is requested, so it is there even if the device
    // then refuses.
    if (logWriter_) {
      const time_t now = platform::WallTime();
      const std::string text = "[" + GetText(d.title) + "]:" +
                               CInitLanguage::GetInstance()->GetString("Reboot");
      logWriter_->WriteAppLog(1, 1013, text, std::string(), 0, 0, 0, 0, now, now, now);
    }
    if (DeviceOperation(id, 0, 0) != 0) result = -1;
  }
  return result;
}

// Operation 0 reboots, 1 shuts down, 2 starts talk and 3 stops it; another number gives -1.
// formatIndex matters only for 2.
int CDeviceManager::DeviceOperation(int id, int operation, int formatIndex) {
  const DeviceInfo d = GetDevice(id);
  if (d.id == 0) return -1;
  switch (operation) {
    case 0:
      if (d.loginHandle == 0 || sdk_->RebootDevice(d.loginHandle) != 1) return -1;
      // The record is not changed here; the main window is only told that the connection is lost.
      platform::PostToMainWindow(platform::WM_CONNECTION_LOST, id, 0);
      return 0;
    case 1:
      if (d.loginHandle == 0 || NetSdkOps(sdk_).ShutdownDevice(d.loginHandle) != 1) return -1;
      // The logout follows only once the device has accepted the shut-down; a refused one leaves
      // the login as it is.
      return deviceLogout_ ? deviceLogout_(id) : LogoutDeviceAndNotify(id);
    case 2:
      return StartTalk(id, formatIndex);
    case 3: {
      const int stopped = StopTalkOf(id);
      CScopedLock lock(tableLock_);
      // Cleared only if it still names this device, so talk begun with another one meanwhile keeps
      // its entry.
      if (talkDevice_ == id) talkDevice_ = 0;
      return stopped;
    }
    default:
      return -1;
  }
}

// The device is asked first and the table changed only if it accepts, so both keep the same name.
// -2, -3 and -4 stand for a bad channel, a name over 32 bytes and an empty name, and return
// without saving.
int CDeviceManager::RenameChannel(int id, int channel, const std::string& name) {
  const DeviceInfo d = GetDevice(id);
  int result = -1;
  if (d.id != 0 && d.loginHandle != 0) {
    if (channel < 0 || channel >= d.channelCount || channel > kMaxDeviceChannels) return -2;
    if (name.size() > kMaxNameBytes) return -3;
    if (name.empty()) return -4;
    // One 32-byte entry per channel the device has, all of them.
    const int channels = std::min(d.channelCount, kMaxDeviceChannels);
    // Channel 2 starts at byte 64. Entries are zero-filled, and a name of exactly 32 bytes fills
    // its place without a terminating zero. The other channels' names come from the record, so the
    // device gets them back unchanged.
    std::vector<char> names(static_cast<size_t>(channels) * kNameEntry, '\0');
    for (int ch = 0; ch < channels; ++ch) {
      const std::string text = ch == channel ? name : GetText(d.channels[ch].name);
      std::memcpy(names.data() + static_cast<size_t>(ch) * kNameEntry, text.data(),
                  std::min<size_t>(text.size(), kNameEntry));
    }
    if (sdk_->SetChannelNames(d.loginHandle, names.data(), static_cast<uint32_t>(names.size())) != 0) {
      result = UpdateDevice(id, [&](DeviceInfo& entry) { SetText(entry.channels[channel].name, name); });
    } else {
      TAVIX_LOG_WARN("device " + std::to_string(id) + ": channel names not accepted");
    }
  }
  // Reached also when the device is not logged in or refused the names. A save error is returned
  // only after a successful rename, so it cannot hide the earlier failure.
  const int saved = SaveToXml(std::string());
  return result == 0 && saved != 0 ? saved : result;
}

// Needs a login, yet changes only the table and the file: the name is not sent to the device.
int CDeviceManager::RenameAlarmInput(int id, int index, const std::string& name) {
  const DeviceInfo d = GetDevice(id);
  int result = -1;
  if (d.id != 0 && d.loginHandle != 0) {
    if (index < 0 || index >= d.alarmInCount || index >= kMaxAlarmInputs) return -2;
    if (name.size() > kMaxNameBytes) return -3;
    if (name.empty()) return -4;
    result = UpdateDevice(id, [&](DeviceInfo& entry) { SetText(entry.alarmIns[index].name, name); });
  }
  if (d.id == 0) return result;
  const int written = UpdateDeviceInFile(id);
  return result == 0 && written != 0 ? written : result;
}

int CDeviceManager::RenameAlarmOutput(int id, int index, const std::string& name) {
  if (name.empty() || index < 0 || index >= kMaxAlarmOutputs) return -1;
  int changed = -1;
  {
    // The check against alarmOutCount and the change share one lock, so the count cannot change
    // between them. The file is written after the lock is released.
    CScopedLock lock(tableLock_);
    auto it = table_.find(id);
    if (it == table_.end() || index >= it->second.alarmOutCount) return -1;
    SetText(it->second.alarmOuts[index].name, name);
    changed = 0;
  }
  return changed == 0 ? UpdateDeviceInFile(id) : -1;
}

int CDeviceManager::SetAlarmOutput(int id, int index, int state) {
  const DeviceInfo d = GetDevice(id);
  if (d.id == 0) return -1;
  if (index < 0 || index >= std::min(kMaxAlarmOutputs, d.alarmOutCount)) return -1;
  if (d.loggedIn == 0 || d.loginHandle == 0) return -1;
  if (!deviceCommand_) {
    TAVIX_LOG_WARN("alarm output switch without a device command sender");
    return -1;
  }
  if (deviceCommand_->SetAlarmOutput(d.loginHandle, index, state) != 0) return -1;
  // Recorded only after the command succeeded. The command gets the state as given, but the table
  // holds 1 only for 1 and 0 for anything else, so 2 is kept as 0.
  UpdateDevice(id, [&](DeviceInfo& entry) { entry.alarmOuts[index].state = state == 1 ? 1 : 0; });
  return 0;
}

// Terms are appended, so the caller's lists keep what they held; on -1 nothing is added.
int CDeviceManager::GetCardSearchTerms(int id, std::vector<std::string>& list1,
                                       std::vector<std::string>& list2) {
  const DeviceInfo d = GetDevice(id);
  if (d.id == 0 || d.loggedIn == 0 || d.loginHandle == 0) return -1;
  std::vector<uint8_t> block(kTradeListsSize, 0);
  uint32_t length = 0;
  if (sdk_->GetDevConfig(d.loginHandle, 28, block.data(), kTradeListsSize, &length, 1000) != 1 ||
      length != kTradeListsSize) {
    return -1;
  }
  const CInitLanguage* language = CInitLanguage::GetInstance();
  auto take = [&](int count, size_t offset, std::vector<std::string>& out) {
    // Only 1024 places exist per list, whatever the count says.
    const int n = std::clamp(count, 0, kTradeListPlaces);
    for (int i = 0; i < n; ++i) {
      const char* entry = reinterpret_cast<const char*>(block.data() + offset) +
                          static_cast<size_t>(i) * kTradeEntry;
      // An entry may use all 64 bytes without a terminating zero. Each is passed through the
      // language table before it is added.
      out.push_back(language->GetString(std::string(entry, strnlen(entry, kTradeEntry))));
    }
  };
  take(WordAt(block.data(), 0), 8, list1);
  // The second list starts behind all 1024 places of the first, at 8 + 65536 = 65544, however few
  // of them are in use.
  take(WordAt(block.data(), 4), 8 + kTradeListPlaces * kTradeEntry, list2);
  return 0;
}

}  // namespace tavix
