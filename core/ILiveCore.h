#pragma once
// What the live windows (the video grid, its menus and panels, PTZ, colour, audio, extended
// screens) need of the client core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"

namespace tavix {

class ILiveCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~ILiveCore() override = default;
};

}  // namespace tavix
