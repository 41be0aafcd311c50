#pragma once
// What the device dialogs (device list editor, search, health, configuration, information)
// need of the client core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include <string>
#include <vector>

#include "config/UserInfo.h"
#include "core/DeviceInfo.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "libs/lanscout/LanScout.h"

namespace tavix {

class CDeviceManager;

class IDevicesCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IDevicesCore() override = default;

  // ---- the live device table, as the device list editor writes it back ----
  // Gives a private device store the live table's SDK, limits and settings.
  virtual void PrepareDeviceStore(CDeviceManager& store) = 0;
  virtual int NextDeviceId() = 0;
  virtual int AddDevice(DeviceInfo& device) = 0;
  virtual int SetDevice(int id, const DeviceInfo& device) = 0;
  // Only the table's row; see RemoveDeviceAlarmConfig and RemoveDeviceEverywhere.
  virtual int RemoveDevice(int id) = 0;
  // Closes what uses the device, then logs it out; the logout's result.
  virtual int LogoutDevice(int deviceId, int keepBindings) = 0;
  // The device moved to a new address (its configuration saved one): logged out, the table
  // and the device file take the address, and it logs in again there. 0; -1 for an unknown
  // device or a text that is not a dotted IPv4 address, -2 when the file was not written.
  virtual int MoveDeviceAddress(int /*id*/, const std::string& /*address*/) { return -1; }
  // The logged-in operator's stores: alarm plans and configuration, output rules, schemes.
  virtual int RemoveDeviceAlarmConfig(const DeviceInfo& device) = 0;
  // Every per-device store of another operator's file set.
  virtual int RemoveDeviceEverywhere(const std::string& operatorId, const DeviceInfo& device) = 0;

  // ---- operators ----
  // A copy of the logged-in operator's account.
  virtual UserInfo CurrentUser() = 0;
  // Appends every account of the user store. Any thread.
  virtual int ListUsers(std::vector<UserInfo>& out) = 0;

  // ---- LAN search ----
  virtual int StartDeviceSearch(int user) = 0;
  virtual int StopDeviceSearch() = 0;
  // The oldest found device (0), or -1 when none is queued. Any thread.
  virtual int TakeFoundDevice(::FoundDeviceRecord& out) = 0;

  // ---- device calls ----
  // Any thread: the status panel's health worker calls it.
  virtual int CheckDeviceHealth(int id) = 0;
  // Any thread: the alarm name dialog's call queue runs these three.
  virtual int RenameAlarmInput(int id, int index, const std::string& name) = 0;
  virtual int SetDecoderDisplayName(int id, int display, const std::string& name) = 0;
  virtual int SetVornChannelName(int id, int display, const std::string& name) = 0;

  // ---- the device configuration window's preview (UI thread) ----
  // Plays the main stream of a channel of a logged-in device in window (a surface's
  // handle), after stopping the preview before: 1, or 0 when the device, channel or window
  // is unknown or the stream does not start. One preview at a time; a device's logout ends
  // its preview.
  virtual int StartConfigPreview(intptr_t window, int deviceId, int channel) = 0;
  virtual void StopConfigPreview() = 0;
  // The device and channel previewed now (deviceId 0: none).
  virtual void ConfigPreview(int& deviceId, int& channel) const = 0;
};

}  // namespace tavix
