// The core's playback windows: opening, file lists and control.
#include "core/CClientCore.h"

namespace tavix {

int CClientCore::StopDevicePlaybacks(int deviceId) {
  (void)deviceId;
  return 0;
}

}  // namespace tavix
