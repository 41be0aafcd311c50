#pragma once
// The plug-in object of the outside plug-ins (tape and base kinds): one record per
// device; their data are always copied. The base kind has no device-information entry.
#include "libs/relayhub/internal/CDevicePlugin.h"

namespace tavix::relayhub {

class COutsidePlugin : public CDevicePlugin {
 public:
  COutsidePlugin(PluginKind kind, CProxyDevice* owner) : CDevicePlugin(kind, owner) {}
  ~COutsidePlugin() override = default;

  int OpenDevice(const PluginDeviceRecord* record, int32_t port, const char* userName, const char* password,
                 const char* deviceId) override;
  // The base kind answers 0 and leaves the output untouched.
  int GetDeviceInfo(int32_t* words) override;
};

}  // namespace tavix::relayhub
