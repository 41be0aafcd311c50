#pragma once
// What the device tree and its menus need of the client core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "config/RecordsScheme.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/VideoWndInfo.h"

namespace tavix {

class CAlarmEnableConfig;
class CAlarmGlobalConfig;
class CAlarmLinkConfig;

class IDeviceTreeCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IDeviceTreeCore() override = default;

  // ---- windows and streams ----
  // The pictures of the main windows that show the device's channel.
  virtual int FindWindowsShowing(std::vector<SubWndInfo>& out, int deviceId, int channel) = 0;
  // Posts a stream-state message for every open stream (the tree marks the shown channels).
  virtual void AnnounceOpenStreams() = 0;

  // ---- logins ----
  // Closes what uses the device, then logs it out; the logout's result.
  virtual int LogoutDevice(int deviceId, int keepBindings) = 0;
  // The text of the device's last login or logout failure.
  virtual std::string GetDeviceLoginErrorText(int id) = 0;
  // The login error text when the device's last login failed and it is not logged in;
  // empty otherwise.
  virtual std::string GetDeviceLoginFailure(int id) {
    static_cast<void>(id);
    return {};
  }
  virtual int LogoutDecoder(int id) = 0;
  virtual int LogoutVornServer(int id) = 0;

  // ---- calls that reach a device (the tree runs them on its call queue) ----
  // Threads: any thread.
  virtual int SetAlarmOutput(int id, int index, int state) = 0;
  // Threads: any thread.
  virtual int DeviceOperation(int id, int operation, int formatIndex) = 0;
  // Threads: any thread.
  virtual int SyncDeviceTime(int id, int64_t time, int restart) = 0;
  // Threads: any thread.
  virtual int RenameChannel(int id, int index, const std::string& name) = 0;
  // Threads: any thread.
  virtual int RenameAlarmOutput(int id, int index, const std::string& name) = 0;
  // Threads: any thread.
  virtual int SendSchemeToVornServer(int serverId, int planWindow, const std::string& schemeName, int kind) = 0;
  // Threads: any thread.
  virtual int StopVornPlan(int id, int window) = 0;
  // The SDK's wait time in ms: how long the tree's close waits for a call still running.
  // Threads: any thread.
  virtual int SdkWaitTime() const = 0;

  // ---- alarm switches of the channel menu ----
  // Copies of the three alarm stores, taken under the alarm configuration lock.
  virtual void CopyAlarmConfig(CAlarmGlobalConfig& global, CAlarmEnableConfig& enable, CAlarmLinkConfig& link) = 0;
  // 0; -1 for a channel outside 0..255 or another type; -2 when the file could not be
  // written (the store keeps the flag).
  virtual int SetChannelAlarmEnable(int deviceId, int channel, int type, uint8_t flag) = 0;

  // ---- monitor schemes ----
  // Every project and every task of the monitor-scheme store, in store order.
  virtual int ListMonitorProjects(std::vector<MonitorProject>& out) = 0;
  virtual int ListMonitorTasks(std::vector<MonitorTask>& out) = 0;
};

}  // namespace tavix
