#pragma once
// What the e-map windows need of the client core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include <cstdint>

#include "core/CoreResults.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/VideoWndInfo.h"
#include "sdk/playsdk/PlaySdk.h"

namespace tavix {

class IEmapCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IEmapCore() override = default;

  // The e-map window is index 0 only; every other index is refused (-1, kEmapOpenBadIndex).
  virtual EmapOpenResult OpenEmapWindowVideo(intptr_t window, int index, int deviceId, int channel,
                                             int streamType) = 0;
  virtual int CloseEmapWindowVideo(int index) = 0;
  // A whole copy of the window. 0 / -1.
  virtual int GetEmapWindowInfo(int index, VideoWndInfo& out) = 0;
  virtual int SetEmapWindowDisplayRegion(int index, int region, const PlaySdkRect& rect,
                                         const PlaySdkRect& reference, intptr_t window, int enable) = 0;
};

}  // namespace tavix
