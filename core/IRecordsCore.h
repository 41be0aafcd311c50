#pragma once
// What the record windows (queries, downloads, playback) need of the client core. CClientCore
// implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"

namespace tavix {

class IRecordsCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IRecordsCore() override = default;
};

}  // namespace tavix
