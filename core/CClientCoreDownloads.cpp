// The core's download slots, conversion jobs, picture capture and space recycling.
#include "core/CClientCore.h"

namespace tavix {

int CClientCore::RequeueDeviceDownload(int deviceId) {
  (void)deviceId;
  return 0;
}

}  // namespace tavix
