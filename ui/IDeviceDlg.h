#pragma once
// What the main dialog and the right bar need of the device tree panel (CDeviceDlg).
#include <cstdint>

#include "core/DeviceInfo.h"

class QObject;
class QWidget;

namespace tavix {

namespace ui {
class MenuModel;
}

// The device tree panel.
class IDeviceDlg {
 public:
  virtual ~IDeviceDlg() = default;
  virtual QWidget* Window() = 0;
  // Receives the re-posted device, decoder, decoder-server and stream messages.
  virtual QObject* Receiver() = 0;
  // The device and channel range of a dropped tree item (channels -1 for a device item);
  // false for an item it does not know.
  virtual bool GetDeviceChannelFromItem(intptr_t item, int& deviceId, int& firstChannel, int& lastChannel) = 0;
  // A channel item: 0 with device, channel and stream type; -2 a server device without a
  // channel (device set); -3 and below: nothing to open.
  virtual int ResolveChannelItem(intptr_t item, int& deviceId, int& channel, int& streamType) = 0;
  virtual void ShowDevManageDlg() = 0;
  virtual void ShowHealthReport() = 0;
  // The device selected in the tree; false when none.
  virtual bool GetSelectedDevice(DeviceInfo& out) = 0;
  // Logs the selected device out, or in when it is logged out.
  virtual void LogoffSelectedDevice() = 0;
  virtual void ClosePopups() = 0;
  // Fills the tree again from the core's tables (a change of operator, an import, a reload)
  // and brings a visible device list editor in line.
  virtual void RebuildTree() {}
  // One found device to the device list editor's search dialog (-1 when no editor exists).
  virtual int OnDeviceFoundMessage() { return -1; }
  // The device's talk formats as menu items; the number of items added.
  virtual int AppendTalkFormatMenu(const DeviceInfo& device, ui::MenuModel& menu) {
    (void)device, (void)menu;
    return 0;
  }
  virtual void OnTalkFormatCommand(const DeviceInfo& device, uint32_t command, bool checked) {
    (void)device, (void)command, (void)checked;
  }
  // The device status panel shows its values again (when it was made).
  virtual void RefreshStatus() {}
};

}  // namespace tavix
