/*
 * Answers a window's device questions from two public fields, which a bench fills in before it
 * uses the view. The class sits on top of the core view type given as template argument and
 * overrides only its directory part. The lists of logged-in items forward to the plain lists, so
 * the device appears there whatever its login fields say. Lookups without a match return
 * value-initialised records, and list calls replace what the caller's vector held.
 */
#pragma once
// The device directory part of a window's core view for benches: one device (`device`),
// no decoders, no decoder servers, 16 main windows.
#include <functional>
#include <string>
#include <vector>

#include "core/IDeviceDirectory.h"

namespace tavix::bench {

template <class CoreView>
class OneDeviceDirectory : public CoreView {
 public:
  DeviceInfo device{};
  std::vector<std::string> types;

  DeviceInfo GetDevice(int id) override { return id == device.id ? device : DeviceInfo{}; }
  DeviceInfo FindDeviceByAddress(const std::string&, uint16_t) override { return {}; }
  ChannelInfo GetChannelInfo(int) override { return {}; }
  int ListDevices(std::vector<DeviceInfo>& out) override {
    out = {device};
    return 0;
  }
  int ListLoggedInDevices(std::vector<DeviceInfo>& out) override { return ListDevices(out); }
  // Stays empty although ListDevices returns the device, so code that works from summaries sees no
  // device at all.
  int ListDeviceSummaries(std::vector<DeviceSummary>& out) override {
    out.clear();
    return 0;
  }
  int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out) override { return ListDeviceSummaries(out); }
  void VisitDevices(const std::function<void(const DeviceInfo&)>& visit) override { visit(device); }
  void ListDeviceTypes(std::vector<std::string>& out) override { out = types; }
  int IsDeviceTypeShown(const std::string&) override { return 1; }
  NvdDeviceInfo GetDecoder(int) override { return {}; }
  int ListDecoders(std::vector<NvdDeviceInfo>& out) override {
    out.clear();
    return 0;
  }
  int ListLoggedInDecoders(std::vector<NvdDeviceInfo>& out) override { return ListDecoders(out); }
  VornServerInfo GetVornServer(int) override { return {}; }
  int ListVornServers(std::vector<VornServerInfo>& out) override {
    out.clear();
    return 0;
  }
  int ListLoggedInVornServers(std::vector<VornServerInfo>& out) override { return ListVornServers(out); }
  int WindowCount() const override { return 16; }
};

}  // namespace tavix::bench
