#pragma once
// The client core's table of network devices: an ordered map from device id to one
// DeviceInfo record. Callers copy records out and write whole records back. The device
// file, the logins and the maintenance operations are members too; each group lives in
// its own source file.
#include <map>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CDeviceManager {
 public:
  CDeviceManager();
  ~CDeviceManager();
  CDeviceManager(const CDeviceManager&) = delete;
  CDeviceManager& operator=(const CDeviceManager&) = delete;

  // ---- table (CDeviceManager.cpp) ----
  int SetMaxDevices(int count);
  int SetManufactureType(int type);
  int ManufactureType() const;
  int NextDeviceId();
  bool IsFull();
  int AddDevice(DeviceInfo& device);
  int RemoveDevice(int id);
  int Clear();
  DeviceInfo GetDevice(int id);
  int QueryDevice(int id, DeviceInfo& out);
  int SetDevice(int id, const DeviceInfo& device);
  DeviceInfo FindDevice(const std::string& address, uint16_t port);
  DeviceInfo FindByLoginHandle(int handle);
  ChannelInfo GetChannelInfo(int channelKey);
  int GetChannelName(int channelKey, std::string& deviceTitle, std::string& channelName);
  int ListDevices(std::vector<DeviceInfo>& out);
  int ListLoggedInDevices(std::vector<DeviceInfo>& out);
  int ListDevicesByLoginType(int loginType, std::vector<DeviceInfo>& out);
  int ListAllDevices(std::vector<DeviceInfo>& out);
  void ListDeviceTypes(std::vector<std::string>& out);
  std::string GetLoginErrorText(int id);
  static std::string GetTalkFormatName(int encoding);
  int DeviceCount();
  int TalkDevice();
  void SetTalkDevice(int id);
  int MaxDeviceIdForTesting();

  // ---- device file (CDeviceManagerFile.cpp) ----

  // ---- alarm messages (CDeviceManagerAlarms.cpp) ----

  // ---- logins (CDeviceManagerLogin.cpp) ----

  // ---- maintenance (CDeviceManagerMaintenance.cpp) ----

 private:
  // Lists ordered by (title, id); devices with empty titles are left out.
  template <typename Pred>
  int ListByTitle(std::vector<DeviceInfo>& out, Pred pred);

  std::map<int, DeviceInfo> table_;  // guarded by tableLock_
  int talkDevice_ = 0;               // guarded by tableLock_
  int count_ = 0;                    // guarded by countLock_
  int manufactureType_ = 0;          // guarded by tableLock_
  int maxDeviceId_ = kMinDeviceId;   // guarded by tableLock_
  int maxCount_ = 50;                // guarded by tableLock_
  CSectionLock tableLock_;
  CSectionLock countLock_;

  // ---- device file state ----

  // ---- login state ----

  // ---- maintenance state ----
};

}  // namespace tavix
