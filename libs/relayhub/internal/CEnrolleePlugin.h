#pragma once
// The plug-in object of auto-registered devices: opened only as a set of records.
#include "libs/relayhub/internal/CDevicePlugin.h"

namespace tavix::relayhub {

class CEnrolleePlugin : public CDevicePlugin {
 public:
  explicit CEnrolleePlugin(CProxyDevice* owner) : CDevicePlugin(PluginKind::Enrollee, owner) {}
  ~CEnrolleePlugin() override = default;

  // Always -1: auto-registered devices are opened only as a set.
  int OpenDevice(const PluginDeviceRecord*, int32_t, const char*, const char*, const char*) override { return -1; }
  int OpenDeviceEx(const PluginDeviceRecord* records, int32_t count) override;
};

}  // namespace tavix::relayhub
