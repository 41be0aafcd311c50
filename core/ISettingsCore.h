#pragma once
// What the settings windows and the main window's bars need of the client core. CClientCore
// implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"

namespace tavix {

class ISettingsCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~ISettingsCore() override = default;
};

}  // namespace tavix
