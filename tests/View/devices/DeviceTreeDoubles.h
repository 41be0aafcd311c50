#pragma once
// Decoder and decoder-server tables for device tree tests: the records a test puts in, the
// logins it switches, the plans the tree sends (answered as the test says) and stops.
#include <utility>
#include <vector>

#include "core/decoders/CNvdManager.h"
#include "core/decoders/CVornServerMgr.h"

namespace tavix::test {

class ListedDecoders : public CNvdManager {
 public:
  NvdDeviceInfo GetDevice(int id) override {
    for (const NvdDeviceInfo& d : decoders) {
      if (d.id == id) return d;
    }
    return {};
  }
  int GetDevices(std::vector<NvdDeviceInfo>& out) override {
    out = decoders;
    return 0;
  }
  void SetLoggedIn(int id, int state) {
    for (NvdDeviceInfo& d : decoders) {
      if (d.id == id) d.loggedIn = state;
    }
  }
  std::vector<NvdDeviceInfo> decoders;
};

class ListedServers : public CVornServerMgr {
 public:
  VornServerInfo GetServer(int id) override {
    for (const VornServerInfo& s : servers) {
      if (s.id == id) return s;
    }
    return {};
  }
  int GetServers(std::vector<VornServerInfo>& out) override {
    out = servers;
    return 0;
  }
  int StopPlan(int id, int window) override {
    stops.emplace_back(id, window);
    return 0;
  }
  int MakeTask(const VornServerInfo&, int, const std::vector<VornTaskRecord>&) override { return 0; }
  int MakeProject(const VornServerInfo&, int, int, int, int) override { return 0; }
  int SetPlan(const VornServerInfo& server, int output, int, int kind) override {
    plans.push_back({server.id, output, kind});
    return planAnswer;
  }
  int ClearPlan(const VornServerInfo&, int, int) override { return 0; }
  void SetLoggedIn(int id, int state) {
    for (VornServerInfo& s : servers) {
      if (s.id == id) s.loggedIn = state;
    }
  }
  std::vector<VornServerInfo> servers;
  std::vector<std::pair<int, int>> stops;
  std::vector<std::vector<int>> plans;  // server, output, kind
  int planAnswer = 0;                   // what the server answers a plan
};

}  // namespace tavix::test
