#pragma once
// Where the camera search of the configuration pages sends its requests and which ports it
// binds, one setting for the process: the core fills it from its LAN search settings,
// tests point it at loopback. Bound ports of 0 take any free port, so that the program's
// own device search keeps its port.
#include <cstdint>
#include <string>

#include "platform/Export.h"

namespace tavix::platform {

struct LanSearchTarget {
  std::string address = "255.255.255.255";
  uint16_t ownPort = 5050;       // the device's own search protocol
  uint16_t aebellPort = 36681;   // the AEBell search protocol
  uint16_t ownBindPort = 0;      // 0: any free port
  uint16_t aebellBindPort = 0;
  bool operator==(const LanSearchTarget&) const = default;
};

TAVIX_PLATFORM_API LanSearchTarget GetLanSearchTarget();
TAVIX_PLATFORM_API void SetLanSearchTarget(const LanSearchTarget& target);

}  // namespace tavix::platform
