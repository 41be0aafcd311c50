/*
 * Answers the alarm-linked output from public tables that a test fills and changes between calls,
 * and keeps what the output sends back in sets, plans and log. A camera, decoder or server id
 * without a table entry yields a default-constructed value, which is how a test presents an
 * unknown target. The records only grow here, so a test that checks a later step clears them first
 * or counts what is already there. AddStandardTargets and AddCamerasAndWindows fill the tables
 * with the data the tests start from.
 */
#pragma once
// A host for the alarm-linked video output: alarm windows, cameras, decoders and decoder
// servers held in tables, every decode channel and plan it is sent recorded, and the log.
#include <map>
#include <string>
#include <vector>

#include "core/alarms/CAlarmLinkVideoOutput.h"

namespace tavix::test {

class FakeAlarmOutputHost : public IAlarmLinkVideoOutputHost {
 public:
  struct ChannelSet {
    int decoderId, decodeChannel;
    DecodeChannelSource source;
  };
  struct Plan {
    int serverId, display;
    std::vector<ServerWindowItem> items;
  };

  int ExclusiveAlarmWindow() override { return exclusive; }
  int AlarmWindowCount() override { return static_cast<int>(windows.size()); }
  // An index past the last window throws from at(), so a wrong loop bound fails the test.
  AlarmOutputWindow AlarmWindow(int index) override { return windows.at(static_cast<size_t>(index)); }
  AlarmOutputCamera Camera(int deviceId) override {
    auto it = cameras.find(deviceId);
    return it == cameras.end() ? AlarmOutputCamera{} : it->second;
  }
  AlarmOutputDecoder Decoder(int id) override {
    auto it = decoders.find(id);
    return it == decoders.end() ? AlarmOutputDecoder{} : it->second;
  }
  int SetDecodeChannel(int decoderId, int decodeChannel, const DecodeChannelSource& source) override {
    // The counter drops on each call, even at zero or below: with 1, the first call fails and
    // leaves 0, the second succeeds and leaves -1. A refused call is not added to sets.
    if (failChannels-- > 0) return -1;
    sets.push_back({decoderId, decodeChannel, source});
    return 0;
  }
  AlarmOutputServer Server(int id) override {
    auto it = servers.find(id);
    return it == servers.end() ? AlarmOutputServer{} : it->second;
  }
  int SetServerPlan(int serverId, int display, const std::vector<ServerWindowItem>& items) override {
    plans.push_back({serverId, display, items});
    return 0;
  }
  std::vector<AlarmOutputDecoder> Decoders() override {
    std::vector<AlarmOutputDecoder> out;
    // The map is walked in key order, so 11 comes before 12 whatever the order of insertion.
    for (const auto& [id, d] : decoders) out.push_back(d);
    return out;
  }
  std::vector<AlarmOutputServer> Servers() override {
    std::vector<AlarmOutputServer> out;
    for (const auto& [id, s] : servers) out.push_back(s);
    return out;
  }
  void Log(const std::string& line) override { log.push_back(line); }

  // Decoder A: 4 displays, 16 decode channels; B: 1 display, 1 channel; a server with 2.
  void AddStandardTargets() {
    decoders[11] = AlarmOutputDecoder{11, "decoder A", true, 4, 16, {}};
    decoders[12] = AlarmOutputDecoder{12, "decoder B", true, 1, 1, {}};
    servers[21] = AlarmOutputServer{21, "server", true, 2, {"Wall left", ""}};
  }
  // Camera devices 1001.. with n windows showing channel i of device 1001 + i % 3.
  void AddCamerasAndWindows(int n) {
    for (int id = 1001; id <= 1003; ++id) {
      cameras[id] = AlarmOutputCamera{id, "10.0.0." + std::to_string(id - 1000), 8000 + id, "admin", "pw" + std::to_string(id), 0};
    }
    windows.clear();
    // With n = 6 the devices run 1001, 1002, 1003, 1001, 1002, 1003 while the channels run 0 to 5.
    for (int i = 0; i < n; ++i) windows.push_back(AlarmOutputWindow{true, 1001 + i % 3, i, 0});
  }

  int exclusive = 1;
  int failChannels = 0;
  std::vector<AlarmOutputWindow> windows;
  std::map<int, AlarmOutputCamera> cameras;
  std::map<int, AlarmOutputDecoder> decoders;
  std::map<int, AlarmOutputServer> servers;
  std::vector<ChannelSet> sets;
  std::vector<Plan> plans;
  std::vector<std::string> log;
};

}  // namespace tavix::test
