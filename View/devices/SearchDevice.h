#pragma once
// The LAN search dialog and the device list editor it adds to: the editor owns the dialog
// (made once, hidden, as its child) and the dialog adds checked rows through the sink.
#include <QWidget>

#include "core/DeviceInfo.h"

namespace tavix {

// The device list editor as the search dialog sees it.
class ISearchedDeviceSink {
 public:
  virtual ~ISearchedDeviceSink() = default;
  // Adds one searched device to the edited list. 0 when added or refused as a duplicate
  // (the editor warns itself); non-zero stops the caller's loop (list full, store refused).
  virtual int AddSearchedDevice(const DeviceInfo& device) = 0;
};

// The search dialog as the editor drives it.
class ISearchDeviceDlg {
 public:
  virtual ~ISearchDeviceDlg() = default;
  virtual QWidget* Window() = 0;
  // Empties the list and starts a search (the editor then shows the dialog centred on it).
  virtual void StartSearch() = 0;
  // Ends the search and hides the dialog.
  virtual void Close() = 0;
  // Takes one found device from the core's queue (message 1145): 0 added, <0 none/skipped.
  virtual int OnDeviceFound() = 0;
  // Clears the select-all toggle of the list's first column header.
  virtual void ResetSelectAll() = 0;
};

}  // namespace tavix
