#pragma once
// What the device list editor asks of the main window and the other windows. Every member
// has an empty default, so a host implements only what exists.
#include <string>

namespace tavix {

class IDevManageHost {
 public:
  virtual ~IDevManageHost() = default;

  // The main window's slide-in notice (display values 0, 10, 1000, 10, 10).
  virtual void PopupNotice(const std::string& /*title*/, const std::string& /*text*/) {}

  // After a save has written the device files, in this order:
  // the device tree panel rebuilds its tree;
  virtual void RebuildDeviceTree() {}
  // the record window resets its playback pages;
  virtual void ResetPlayback() {}
  // the decoder operation window refills its device tree and shows its decoder again;
  virtual void RefreshDecoderOperation() {}
  // the health report rebuilds itself when it is visible;
  virtual void RefreshHealthReport() {}
  // the alarm plan dialog reloads its devices when it exists;
  virtual void ReloadAlarmPlanDevices() {}
  // the e-map page reloads its map when it exists;
  virtual void ReloadEmap() {}
  // the e-map manager reloads its map control when it exists and is visible;
  virtual void ReloadEmapManageControl() {}
  // the scheme manager reloads its pages when it exists;
  virtual void ReloadSchemePages() {}
  // the record plan dialog drops the rows of devices that no longer exist;
  virtual void DropMissingRecordPlanDevices() {}
  // the alarm configuration reloads its pages when it exists.
  virtual void ReloadAlarmConfigPages() {}
};

}  // namespace tavix
