#pragma once
// What the e-map windows need of the client core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"

namespace tavix {

class IEmapCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IEmapCore() override = default;
};

}  // namespace tavix
