#pragma once
// The client core's table of network devices: an ordered map from device id to one
// DeviceInfo record. Callers copy records out and write whole records back, or read
// summaries (DeviceSummary.h) or records in place under the table lock. The device
// file, the logins and the maintenance operations are members too; each group lives in
// its own source file.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/DeviceSummary.h"
#include "core/HostProbe.h"
#include "core/NetSdkApi.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CDeviceCommand;
class CoreLogWriter;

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
  // ListDevices' and ListLoggedInDevices' order and results, as summaries.
  int ListDeviceSummaries(std::vector<DeviceSummary>& out);
  int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out);
  // Calls visit with each record in table order (ascending id) under the table lock; the
  // visitor only reads and copies (it takes no other lock and calls nothing that may).
  void VisitDevices(const std::function<void(const DeviceInfo&)>& visit);
  void ListDeviceTypes(std::vector<std::string>& out);
  std::string GetLoginErrorText(int id);
  // The login error text of a device whose last login failed and that is not logged in;
  // empty otherwise (never tried, logged in, or not in the table).
  std::string GetLoginFailureText(int id);
  static std::string GetTalkFormatName(int encoding);
  int DeviceCount();
  int TalkDevice();
  void SetTalkDevice(int id);
  int MaxDeviceIdForTesting();

  // ---- device file (CDeviceManagerFile.cpp) ----
  // "device.xml": the table is loaded from it and written back whole, or one device's
  // element in place. Passwords are kept sealed under the program folder's key
  // (platform/SecretBox.h). File operations are serialised among themselves; they take the
  // table lock only while they read or fill the table.
  // The folder that ".\" names and that holds the key file; empty: platform::ProgramFolder().
  void SetProgramFolder(const std::string& folder);
  // Device types written without channels and alarm names (SpecialSettings'
  // DonotRealMonitorDevType).
  void SetDonotRealMonitorDevTypes(const std::vector<std::string>& types);
  // Resolves the path, keeps it as the file path and reads it: 0, or -1 when it does not
  // parse (the file is then set aside and the table left empty).
  int LoadOrganization(const std::string& path);
  int ReadFile(const std::string& resolvedPath);
  // Writes the whole table to the path (the file path when empty): 0; -2 with no path;
  // -1 when the file cannot be written (it is then left as it was).
  int SaveToXml(const std::string& path);
  // Rewrites one device's element of the last loaded or saved content: 0; -1 when the
  // device is not in the table or the file cannot be written.
  int UpdateDeviceInFile(int id);
  std::string FilePath();
  // The devices of the last load that are not in the table (over the limit, or an id seen
  // before): each a "Device" element as read, written back by every full save.
  int KeptDeviceCount();

  // ---- alarm messages (CDeviceManagerAlarms.cpp) ----
  // Turns a device message into records of the alarms that began, against the stored
  // record's alarmState: the id of the device of the login handle, or -1 (no records).
  int ParseAlarmMessage(int loginHandle, int command, const uint8_t* buffer, uint32_t length,
                        std::vector<AlarmInfoRecord>& out);

  // ---- logins (CDeviceManagerLogin.cpp) ----
  // Logs a device in (device-list editor): 0 logged in (also when it already was); -1 not
  // in the table, SDK login failed, storing failed or version refused; -2 address or DDNS
  // failure; -3 to -8 logged out meanwhile at the steps of the login.
  int LoginDevice(int id);
  // The automatic login (start-up worker, decoder control): the same codes.
  int AutoLoginDevice(int id);
  // 1 supported, 0 refused for its version text (configuration block 15).
  int IsVersionSupported(int loginHandle);
  // 0, or -1 when the device is not logged in.
  int LogoutDevice(int id);
  // Publishes the logged-out record and WM_USER + 107 (id, 0) before the SDK calls.
  int LogoutDeviceAndNotify(int id);
  // The network SDK's table (the real library by default); set before any login.
  void SetNetSdkApi(const NetSdkApi* api);
  // Resolution and connection tests (the system's by default); set before any login.
  void SetHostProbe(IHostProbe* probe);
  // The SDK wait time in ms (first word of the core's SDK timeouts): bounds each
  // connection test.
  void SetSdkWaitTime(int ms);
  // Version texts refused at login (NotSupportedDevVerList of SpecialSetting).
  void SetRefusedVersions(std::vector<std::string> versions);

  // ---- maintenance (CDeviceManagerMaintenance.cpp, CDeviceManagerTalk.cpp) ----
  // The services the maintenance uses; the core owns them and sets them before use.
  void SetLogWriter(CoreLogWriter* writer);
  void SetDeviceCommand(CDeviceCommand* command);
  // How operation 1 logs the device out (null: LogoutDeviceAndNotify); the core's own
  // logout closes the device's windows first.
  void SetDeviceLogout(std::function<int(int id)> logout);
  // How the health check waits between record-file query tries (tests: no wait).
  void SetMaintenanceSleep(std::function<void(int ms)> sleep);
  // Health of one device, or of every logged-in one for -1: 0, or the last error met
  // (-1 not logged in, -2 disks, -3 record state, -4 record configuration or no device
  // logged in, -5 device time).
  int CheckDeviceHealth(int id);
  // Sets the device clock to the local time of `time`; with restart 1 also logs and
  // reboots the device. 0 when everything asked for was done, else -1.
  int SyncDeviceTime(int id, int64_t time, int restart);
  // 0 reboot, 1 shut down and log out, 2 start a talk with talk format `formatIndex`,
  // 3 stop the talk: 0 or -1.
  int DeviceOperation(int id, int operation, int formatIndex);
  // The SDK's talk callback: kind 0 audio captured here, 1 audio from the device.
  static void OnTalkData(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind,
                         intptr_t user);
  // Renames: 0, -1 not logged in (the file is still written), -2 bad index, -3 name over
  // 32 bytes, -4 empty name.
  int RenameChannel(int id, int channel, const std::string& name);
  int RenameAlarmInput(int id, int index, const std::string& name);
  // 0 or -1; works whether or not the device is logged in.
  int RenameAlarmOutput(int id, int index, const std::string& name);
  // Switches alarm output `index` (state 1 on, else off) on a logged-in device; the
  // recorded state follows only when the device accepted it. 0 or -1.
  int SetAlarmOutput(int id, int index, int state);
  // The device's card-search vocabularies, translated: 0 or -1.
  int GetCardSearchTerms(int id, std::vector<std::string>& list1, std::vector<std::string>& list2);

 private:
  // Lists ordered by (title, id), every qualifying device included; make turns a record
  // into the listed entry.
  template <typename Entry, typename Pred, typename Make>
  int ListByTitle(std::vector<Entry>& out, Pred pred, Make make);

  std::map<int, DeviceInfo> table_;  // guarded by tableLock_
  int talkDevice_ = 0;               // guarded by tableLock_
  int count_ = 0;                    // guarded by countLock_
  int manufactureType_ = 0;          // guarded by tableLock_
  int maxDeviceId_ = kMinDeviceId;   // guarded by tableLock_
  int maxCount_ = 50;                // guarded by tableLock_
  CSectionLock tableLock_;
  CSectionLock countLock_;

  // ---- device file state ----
  std::string ResolveDevicePath(const std::string& path);
  std::string KeyFilePath();
  int WriteDeviceFile(const std::string& path, const std::string& text);
  CSectionLock fileLock_;  // serialises the file operations; taken before tableLock_
  std::string programFolder_;                     // guarded by fileLock_
  std::vector<std::string> donotRealMonitor_;     // guarded by fileLock_
  std::string filePath_;                          // guarded by fileLock_
  std::string fileText_;                          // the kept document, printed; fileLock_
  std::set<int> keptIds_;                         // ids of the kept elements; tableLock_
  std::vector<std::string> keptDevices_;          // "Device" elements as read; fileLock_
  std::map<int, std::string> undecryptable_;      // sealed values no key opened; fileLock_
  std::string unreadablePath_;                    // a file found but not readable; fileLock_

  // ---- login state ----
  int Login(int id, bool automatic);
  // Copies the record out; false when it is gone or no longer logged in.
  bool Reread(int id, DeviceInfo& device);

  const NetSdkApi* sdk_ = &RealNetSdkApi();          // set before logins start
  IHostProbe* hostProbe_ = &SystemHostProbe();        // set before logins start
  int sdkWaitMs_ = 3000;                              // guarded by tableLock_
  std::vector<std::string> refusedVersions_;          // guarded by tableLock_
  std::set<int> failedLogins_;                        // ids whose last login failed; tableLock_

  // ---- maintenance state ----
  // Changes the table's entry of the device in place under the table lock (no SDK call
  // inside): 0, or -1 when the id is not in the table.
  int UpdateDevice(int id, const std::function<void(DeviceInfo&)>& change);
  int StartTalk(int id, int formatIndex);
  int StopTalkOf(int id);  // ends the device's running talk; 0 when one ran, else -1
  CoreLogWriter* logWriter_ = nullptr;
  CDeviceCommand* deviceCommand_ = nullptr;
  std::function<void(int ms)> maintenanceSleep_;
  std::function<int(int id)> deviceLogout_;
};

}  // namespace tavix
