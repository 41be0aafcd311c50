#pragma once
// One operator's list of decoder servers: kept in memory under one lock, stored in
// "VORN.xml" (a declaration and one top-level "VORN" element per server, passwords sealed
// with the server id as associated data), logged in and off through the decoder-server
// library, and the plan calls passed on to it. Every record leaves as a copy; logins and
// logoffs run on a copy outside the lock (they wait up to the library's 3000 ms) and store
// their outcome afterwards, the state another thread stored meanwhile winning.
//
// The methods are virtual so that tests can stand in for the manager.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/decoders/DecoderRecords.h"

namespace tavix {

// The decoder-server library's notify callback: (login handle, event code, reserved, user).
using VornNotifyCallback = void (*)(int32_t login, int32_t event, int32_t reserved, intptr_t user);

// The decoder-server library's start and stop as a table of entry points.
struct VornApi {
  int32_t (*Init)(VornNotifyCallback callback, intptr_t user);
  void (*Cleanup)();
};

// The library's VORN_Init and VORN_Cleanup.
const VornApi& WallClientVornApi();

// The library's session and plan calls as a table of entry points (tests fail calls).
struct VornClientApi {
  int32_t (*Login)(const char* address, int32_t port, const char* user, const char* password);
  int32_t (*Logoff)(int32_t handle);
  int32_t (*SetPlan)(int32_t handle, int32_t output, int32_t id, int32_t kind);
  int32_t (*StopPlan)(int32_t handle, int32_t output);
  int32_t (*ClearPlan)(int32_t id, int32_t kind);
  int32_t (*MakeTask)(int32_t taskId, const VornTaskRecord& item);
  int32_t (*MakeProject)(int32_t projectId, int32_t taskId, int32_t hour, int32_t minute);
  // The local address that traffic to the server leaves from ("" when none).
  std::string (*LocalAddressFor)(const std::string& host, int port);
};

// The library's VORN_* calls.
const VornClientApi& WallClientApi();

class CVornServerMgr {
 public:
  static constexpr int kFirstId = 1000;
  static constexpr int kDefaultLimit = 50;
  // Save results besides 0.
  static constexpr int kSaveFailed = -1;      // the file could not be written, or a password sealed
  static constexpr int kSaveNoPath = -2;
  static constexpr int kSaveRefused = -3;     // the file failed to load: it is not written over
  // Posted after a login (1) or a logoff (0): (server id, state).
  using StateNotice = std::function<void(int id, int loggedIn)>;

  // Null: the decoder-server library's own calls.
  explicit CVornServerMgr(const VornClientApi* api = nullptr);
  virtual ~CVornServerMgr();
  CVornServerMgr(const CVornServerMgr&) = delete;
  CVornServerMgr& operator=(const CVornServerMgr&) = delete;

  // The folder a path's ".\" or "./" stands for, and the program folder whose
  // "DeviceKey.dat" seals the passwords (both ending with '/').
  void SetDataFolder(const std::string& folder);
  void SetProgramFolder(const std::string& folder);
  // Called after a successful login by LoginAndNotify (the alarm-linked video output).
  void SetLoginHook(std::function<void(int id)> hook);
  // How LoginAndNotify and LogoffAndNotify announce a change; by default message 1148 to
  // the main window.
  void SetStateNotice(StateNotice notice);

  virtual void SetLimit(int limit);
  // 1 when the list holds the limit or more.
  virtual int IsFull();
  // The highest id given so far (a new server gets this + 1).
  virtual int GetNextId();
  // Empties the list; highest id 1000.
  virtual void Clear();

  // A non-empty path replaces the stored one; reads the stored path. 0 (a missing or empty
  // file is an empty list), -1 when no path is known, the file cannot be read or does not
  // parse (the list is then empty and the file is not saved over until a load succeeds).
  virtual int Load(const std::string& path);
  // Writes the list to the path, or the stored path when empty, atomically and owner-only:
  // 0, kSaveFailed, kSaveNoPath or kSaveRefused.
  virtual int Save(const std::string& path);

  // -1 for an id below 1000; a full list adds nothing (0); otherwise stored under its id
  // (replacing one of that id) and the highest id raised to it: 0.
  virtual int AddServer(const VornServerInfo& server);
  // 0, or -1 when not listed; deleting the highest id lowers it by 1.
  virtual int DeleteServer(int id);
  // Every field but the task id replaced by the given record's: 0, or -1 when not listed.
  virtual int UpdateServer(int id, const VornServerInfo& server);
  // Names a wall output (index 0 to 15, up to 256 characters): 0, or -1.
  virtual int SetChannelName(int id, int display, const std::string& name);

  // A copy of the record, or an empty record (id 0).
  virtual VornServerInfo GetServer(int id);
  // The first record (ascending id) with that login handle, or an empty record.
  virtual VornServerInfo FindByLoginHandle(int handle);
  // Append copies of all records, or of those logged in; 0.
  virtual int GetServers(std::vector<VornServerInfo>& out);
  virtual int GetLoggedServers(std::vector<VornServerInfo>& out);

  // Logs a listed server in (0) or fails (-1; the record keeps the code as its last error;
  // an id not listed stores nothing).
  virtual int LoginById(int id);
  // LoginById; after a login made here, the login hook and the state notice (id, 1).
  virtual int LoginAndNotify(int id);
  // Logs a listed server off: 0, or -1 when the library refused.
  virtual int Logoff(int id);
  // Logoff; after a logoff made here, the state notice (id, 0).
  virtual int LogoffAndNotify(int id);
  // Logs the record's session off when its logged-in flag is set; 0.
  virtual int LogoffIfLogged(const VornServerInfo& server);

  // Plans. MakeTask makes every record under the task id (stored as the server's last task
  // id when one was made); 0, or -1 when any was refused.
  virtual int MakeTask(const VornServerInfo& server, int taskId, const std::vector<VornTaskRecord>& records);
  virtual int MakeProject(const VornServerInfo& server, int project, int taskId, int hour, int minute);
  // The made task (kind 1) or project (0) to a wall output: 0, or the library's (negative)
  // code of the failure or of the server's refusal.
  virtual int SetPlan(const VornServerInfo& server, int output, int id, int kind);
  // 0 when the server is listed and logged in and the library took it, else -1.
  virtual int StopPlan(int id, int output);
  virtual int ClearPlan(const VornServerInfo& server, int id, int kind);

  // The translated text of a library result code.
  static std::string ErrorText(int code);

  std::string FilePath() const;
  // True when the last load could not read or parse the file.
  bool LoadFailed() const;

 private:
  // Reads the file at the resolved path; see Load.
  int ReadXml(const std::string& path);
  std::string Resolve(const std::string& path) const;
  // Logs a copy in or off; 0 or -1.
  int LoginRecord(VornServerInfo& record);
  int LogoffRecord(VornServerInfo& record);
  // The document text of the list (under the lock); false when a password cannot be
  // sealed.
  bool PrintList(const std::string& target, std::string& text);

  const VornClientApi& api_;
  mutable std::recursive_mutex lock_;  // guards everything below
  std::map<int, VornServerInfo> servers_;
  std::string filePath_;
  std::string dataFolder_;
  std::string programFolder_;
  std::string unreadPath_;            // the file of a failed load: not saved over
  std::vector<std::string> kept_;     // elements over the limit or repeating an id, as read
  std::map<int, std::string> undecryptable_;  // sealed passwords no key at hand opens, kept
  int highestId_ = kFirstId;
  int keptHighestId_ = 0;             // the highest id among the kept elements
  int limit_ = kDefaultLimit;
  std::function<void(int)> loginHook_;
  StateNotice stateNotice_;
};

}  // namespace tavix
