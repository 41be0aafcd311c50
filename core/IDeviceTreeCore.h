#pragma once
// What the device tree and its menus need of the client core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"

namespace tavix {

class IDeviceTreeCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IDeviceTreeCore() override = default;
};

}  // namespace tavix
