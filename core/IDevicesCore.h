#pragma once
// What the device dialogs (device list editor, search, health, configuration, information)
// need of the client core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"

namespace tavix {

class IDevicesCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IDevicesCore() override = default;
};

}  // namespace tavix
