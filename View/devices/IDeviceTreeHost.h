#pragma once
// What the device tree panel needs of the main dialog and of the windows it reaches
// through it: opening video in the live grid, the grid's selection, notices, the start-up
// worker's login queues, the bottom bar's dialogs and the views that show channel names.
// Every member but the first few has a body that does nothing, so that a host implements
// what it has.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/decoders/DecoderRecords.h"

namespace tavix {

class IDevManageHost;

// One configured extra monitor: its name and whether it is enabled.
struct ExtScreenEntry {
  std::string name;
  bool enabled = false;
};

class IDeviceTreeHost {
 public:
  virtual ~IDeviceTreeHost() = default;

  // The main dialog's OpenChannelVideo (window -1: the selected live window; channel or
  // multi-play code): 0 or more when the video opened.
  virtual int OpenChannelVideo(int window, int deviceId, int channel, int streamType) = 0;
  // Selects the live window after the selected one.
  virtual void SelectNextWindow() = 0;
  // The selected live window (-1 none) and a window's handle as the grid gives it.
  virtual int SelectedWindow() = 0;
  virtual intptr_t WindowHandle(int window) = 0;
  // A slide-in notice (the tree's notices use the display values 0, 10, 1000, 10, 10).
  virtual void PopupNotice(const std::string& title, const std::string& text) = 0;

  // The start-up worker's login queues (a record already queued is skipped).
  virtual void QueueDeviceLogin(const DeviceInfo& device) { static_cast<void>(device); }
  virtual void QueueNvdLogin(const NvdDeviceInfo& decoder) { static_cast<void>(decoder); }
  virtual void QueueVornLogin(const VornServerInfo& server) { static_cast<void>(server); }

  // The decoder operation dialog: shows itself and selects the decoder.
  virtual void ShowNvdOperateDlg(int decoderId) { static_cast<void>(decoderId); }
  // The bottom bar's dialogs.
  virtual void ShowVornManageDlg() {}
  virtual void ShowNvdManageDlg() {}
  virtual void ShowExtScreenManageDlg() {}
  virtual void ShowAlarmLinkPage(int deviceId, int channel) {
    static_cast<void>(deviceId);
    static_cast<void>(channel);
  }
  virtual void ShowRecordPlanDlg(int deviceId, int channel) {
    static_cast<void>(deviceId);
    static_cast<void>(channel);
  }
  virtual void ShowRecordManageDlg(int deviceId, int channel) {
    static_cast<void>(deviceId);
    static_cast<void>(channel);
  }
  // The record management text of the channel menu (the skin's RecordManage_Text).
  virtual std::string RecordManageTitle() { return "Record Manage"; }
  // Every view that shows channel names reloads them (after a rename); the e-map page and
  // manager reload their maps (after an alarm-input rename).
  virtual void ReloadChannelNames() {}
  virtual void ReloadMaps() {}
  // What the device list editor reaches in other windows after a save (null: the panel's
  // own notices and tree only).
  virtual IDevManageHost* DevManageHost() { return nullptr; }
  // The configured extra monitors, in list order.
  virtual std::vector<ExtScreenEntry> ExtScreens() { return {}; }
};

}  // namespace tavix
