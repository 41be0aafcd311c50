#pragma once
// What the decoder-server list dialog asks of the core: the operators whose lists it edits,
// managers for those lists, the logged-in operator's own list with its sessions, and the
// operation log. The program's adapter lies in app/ProgramPanels.cpp.
//
// Threads: CurrentUser, ListUsers, MakeServerList and OnServerRemoved on the UI thread;
// the login calls wait up to the library's 3000 ms and are made from a worker.
#include <memory>
#include <vector>

#include "config/UserInfo.h"
#include "core/IAppLog.h"
#include "core/decoders/CVornServerMgr.h"

namespace tavix {

class IVornManageCore : public IAppLog {
 public:
  virtual UserInfo CurrentUser() = 0;
  virtual int ListUsers(std::vector<UserInfo>& out) = 0;
  // A manager for editing a list, its folders set (not loaded).
  virtual std::unique_ptr<CVornServerMgr> MakeServerList() = 0;
  // The logged-in operator's list, whose sessions are the program's.
  virtual CVornServerMgr& LiveServers() = 0;
  virtual int LoginVornServer(int id) = 0;
  virtual int LogoffVornServerRecord(const VornServerInfo& server) = 0;
  // A server left the logged-in operator's list: rules that name it are reset.
  virtual void OnServerRemoved(int id) = 0;
  // The lists were saved: the device tree shows them again.
  virtual void RebuildDeviceTree() = 0;
  // The main window's slide-in notice (display values 0, 10, 1000, 10, 10).
  virtual void PopupNotice(const std::string& title, const std::string& text) = 0;
};

}  // namespace tavix
