/*
 * Test code calls AddDevice or fills the public fields, then hands the object over as an
 * ISchedulesCore, whose lookups and lists answer out of that one device vector. Schedule edits
 * land in the two store members and log calls in a vector of rows, where the test reads them back.
 * Running a scheme and PTZ do nothing, while decoders, Vorn servers and device summaries come back
 * empty.
 */
#pragma once
// The schedule windows' view of a core that reaches no device: a device table the test
// fills, the two stores, and the operation log as rows.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/ISchedulesCore.h"

namespace tavix::test {

struct LogRow {
  int type = 0;
  int subType = 0;
  std::string info;
  std::string other;
  bool operator==(const LogRow&) const = default;
};

class SchedulesCoreDouble : public ISchedulesCore {
 public:
  // A device with these channel names (their count is the channel count).
  void AddDevice(int id, const std::string& title, const std::vector<std::string>& channelNames,
                 const std::string& type = "DVR") {
    // Each strncpy below stops one byte short of its array, so the terminator of a name that fills
    // it rests on DeviceInfo starting out zeroed.
    DeviceInfo d;
    d.id = id;
    std::strncpy(d.title, title.c_str(), sizeof d.title - 1);
    std::strncpy(d.type, type.c_str(), sizeof d.type - 1);
    d.channelCount = static_cast<int32_t>(channelNames.size());
    for (size_t c = 0; c < channelNames.size(); ++c) {
      std::strncpy(d.channels[c].name, channelNames[c].c_str(), sizeof d.channels[c].name - 1);
    }
    // Dropping an entry with the same id first keeps ids unique, so GetDevice has one candidate. A
    // device added again moves to the end of the table.
    RemoveDevice(id);
    devices.push_back(d);
  }
  // A device whose channels are named "Cam1" .. "CamN".
  void AddDevice(int id, const std::string& title, int channels) {
    std::vector<std::string> names;
    for (int c = 0; c < channels; ++c) names.push_back("Cam" + std::to_string(c + 1));
    AddDevice(id, title, names);
  }
  void RemoveDevice(int id) {
    devices.erase(std::remove_if(devices.begin(), devices.end(), [id](const DeviceInfo& d) { return d.id == id; }),
                  devices.end());
  }

  // An unknown id yields a default DeviceInfo, which GetChannelInfo recognises by its id of 0.
  DeviceInfo GetDevice(int id) override {
    for (const DeviceInfo& d : devices) {
      if (d.id == id) return d;
    }
    return {};
  }
  DeviceInfo FindDeviceByAddress(const std::string&, uint16_t) override { return {}; }
  // A key is the device id times 10000 plus the channel index: 10010001 means device 1001, channel
  // 1. An unknown device or an index past its channel count returns a default ChannelInfo, with
  // the key not filled in.
  ChannelInfo GetChannelInfo(int key) override {
    ChannelInfo c;
    const DeviceInfo d = GetDevice(key / 10000);
    const int index = key % 10000;
    if (d.id == 0 || index < 0 || index >= d.channelCount) return c;
    std::memcpy(c.name, d.channels[index].name, sizeof c.name);
    c.key = key;
    return c;
  }
  // By title, as the core's table is.
  int ListDevices(std::vector<DeviceInfo>& out) override {
    // The copy is sorted, not the table, so VisitDevices still goes in insertion order. Devices
    // with equal titles keep that order too, and strcmp puts capitals before small letters.
    out = devices;
    std::stable_sort(out.begin(), out.end(),
                     [](const DeviceInfo& a, const DeviceInfo& b) { return std::strcmp(a.title, b.title) < 0; });
    return 0;
  }
  // The double has no login state: each device in the table counts as logged in.
  int ListLoggedInDevices(std::vector<DeviceInfo>& out) override { return ListDevices(out); }
  int ListDeviceSummaries(std::vector<DeviceSummary>& out) override {
    out.clear();
    return 0;
  }
  int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out) override {
    out.clear();
    return 0;
  }
  void VisitDevices(const std::function<void(const DeviceInfo&)>& visit) override {
    for (const DeviceInfo& d : devices) visit(d);
  }
  void ListDeviceTypes(std::vector<std::string>& out) override { out = {"DVR", "NVR"}; }
  // NVRs are hidden, as the settings leave them by default.
  int IsDeviceTypeShown(const std::string& type) override { return type == "NVR" ? 0 : 1; }
  NvdDeviceInfo GetDecoder(int) override { return {}; }
  int ListDecoders(std::vector<NvdDeviceInfo>& out) override {
    out.clear();
    return 0;
  }
  int ListLoggedInDecoders(std::vector<NvdDeviceInfo>& out) override {
    out.clear();
    return 0;
  }
  VornServerInfo GetVornServer(int) override { return {}; }
  int ListVornServers(std::vector<VornServerInfo>& out) override {
    out.clear();
    return 0;
  }
  int ListLoggedInVornServers(std::vector<VornServerInfo>& out) override {
    out.clear();
    return 0;
  }
  int WindowCount() const override { return windowCount; }

  // Only the two types and the two texts are kept; the numeric arguments that follow are dropped,
  // so rows cannot be told apart by them.
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo, int, int, int, int,
                   int64_t, int64_t, int64_t) override {
    logs.push_back({logType, subType, info, otherInfo});
  }

  CRecordScheme& RecordSchedule() override { return records; }
  CMonitorSchemeStore& MonitorSchemes() override { return schemes; }
  void RunScheme(const MonitorTask&) override {}
  void StopScheme() override {}
  int RunRecordPlan(int) override { return 0; }
  // This is the one call here that reports failure; it leaves the output untouched, so no window
  // ever looks occupied.
  int GetWindowInfo(int, VideoWndInfo&) override { return -1; }
  int PtzControl(int, int, int, int, int, int) override { return 0; }

  int windowCount = 64;
  std::vector<DeviceInfo> devices;
  std::vector<LogRow> logs;
  CRecordScheme records;
  CMonitorSchemeStore schemes;
};

}  // namespace tavix::test
