#pragma once
// The decoder-server manager as the core uses it, and the decoder-server library's start
// and stop.
#include <cstdint>
#include <string>
#include <vector>

#include "core/decoders/DecoderRecords.h"

namespace tavix {

class CVornServerMgr {
 public:
  virtual ~CVornServerMgr();
  virtual int Load(const std::string& path) = 0;
  virtual int Save(const std::string& path) = 0;
  // A copy of the server's record, taken under the manager's lock; an empty record (id 0)
  // for an unknown id.
  virtual VornServerInfo GetServer(int id) = 0;
  // Names a display channel (up to 256 characters); 0 or -1.
  virtual int SetChannelName(int id, int display, const std::string& name) = 0;
  virtual VornServerInfo FindByLoginHandle(int handle) = 0;
  virtual int GetServers(std::vector<VornServerInfo>& out) = 0;
  virtual int GetLoggedServers(std::vector<VornServerInfo>& out) = 0;
  virtual int MakeTask(const VornServerInfo& server, int taskWindow,
                       const std::vector<VornTaskRecord>& records) = 0;
  virtual int MakeProject(const VornServerInfo& server, int project, int taskId, int hour,
                          int minute) = 0;
  virtual int SetPlan(const VornServerInfo& server, int planWindow, int number, int kind) = 0;
  virtual int ClearPlan(const VornServerInfo& server, int number, int kind) = 0;
  virtual int LogoffIfLogged(const VornServerInfo& server) = 0;
  virtual int LoginAndNotify(int id) = 0;
  virtual int LogoffAndNotify(int id) = 0;
  virtual int StopPlan(int id, int window) = 0;
};

// The program's manager until the decoders are built: it holds no servers.
class CVornServerMgrNone : public CVornServerMgr {
 public:
  int Load(const std::string&) override { return 0; }
  int Save(const std::string&) override { return -1; }
  VornServerInfo GetServer(int) override { return {}; }
  int SetChannelName(int, int, const std::string&) override { return -1; }
  VornServerInfo FindByLoginHandle(int) override { return {}; }
  int GetServers(std::vector<VornServerInfo>&) override { return 0; }
  int GetLoggedServers(std::vector<VornServerInfo>&) override { return 0; }
  int MakeTask(const VornServerInfo&, int, const std::vector<VornTaskRecord>&) override { return -1; }
  int MakeProject(const VornServerInfo&, int, int, int, int) override { return -1; }
  int SetPlan(const VornServerInfo&, int, int, int) override { return -1; }
  int ClearPlan(const VornServerInfo&, int, int) override { return 0; }
  int LogoffIfLogged(const VornServerInfo&) override { return 0; }
  int LoginAndNotify(int) override { return -1; }
  int LogoffAndNotify(int) override { return 0; }
  int StopPlan(int, int) override { return -1; }
};

// The decoder-server library's notify callback: (login handle, event code, reserved, user).
using VornNotifyCallback = void (*)(int32_t login, int32_t event, int32_t reserved, intptr_t user);

// The decoder-server library's start and stop as a table of entry points.
struct VornApi {
  int32_t (*Init)(VornNotifyCallback callback, intptr_t user);
  void (*Cleanup)();
};

// The program's library until the decoders are built: starts nothing, never calls back.
const VornApi& NoVornApi();

}  // namespace tavix
