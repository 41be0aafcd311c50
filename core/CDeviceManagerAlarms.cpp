// Device messages into alarm records, against the stored record's alarm states.
#include "config/RecordsAlarm.h"
#include "core/CDeviceManager.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

int CDeviceManager::ParseAlarmMessage(int loginHandle, int command, const uint8_t* buffer, uint32_t length,
                                      std::vector<AlarmInfoRecord>& out) {
  out.clear();
  if (loginHandle == 0) return -1;  // no login has handle 0; logged-out records hold it
  CScopedLock lock(tableLock_);
  for (auto& [id, device] : table_) {
    if (device.loginHandle != loginHandle) continue;
    // Changed in place in the stored record, under the table lock, for readers of copies.
    device.alarmState.Update(id, device.channelCount, GetText(device.title), device.alarmInCount, device.channels,
                             device.alarmIns, command, buffer, length, out);
    return id;
  }
  return -1;
}

}  // namespace tavix
