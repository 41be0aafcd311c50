/*
 * Keeps the decoder-server records in a map by id and passes logins, logoffs and plan calls to a
 * table of library entry points. The list methods take the lock, work on the map and hand out
 * copies. A login or logoff takes a copy, calls the library without the lock, then locks again and
 * looks the id up anew, because the record may have been deleted or changed during the call.
 * LoginAndNotify and LogoffAndNotify wrap these and announce a change once its outcome is stored.
 * The lock is recursive because Clear also runs while the loader holds it.
 */
#include "core/decoders/CVornServerMgr.h"

#include <cstring>

#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "ui/base/AddressText.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/TextConvert.h"

namespace tavix {

// Both arms are lvalues, so api_ refers to the given table itself and not to a copy: a caller's
// table must outlive the manager.
CVornServerMgr::CVornServerMgr(const VornClientApi* api) : api_(api != nullptr ? *api : WallClientApi()) {}

CVornServerMgr::~CVornServerMgr() = default;

void CVornServerMgr::SetDataFolder(const std::string& folder) {
  std::lock_guard guard(lock_);
  dataFolder_ = folder;
}

void CVornServerMgr::SetProgramFolder(const std::string& folder) {
  std::lock_guard guard(lock_);
  programFolder_ = folder;
}

void CVornServerMgr::SetLoginHook(std::function<void(int id)> hook) {
  std::lock_guard guard(lock_);
  loginHook_ = std::move(hook);
}

void CVornServerMgr::SetStateNotice(StateNotice notice) {
  std::lock_guard guard(lock_);
  stateNotice_ = std::move(notice);
}

// Lowering the limit removes nothing. With 50 servers listed and a limit of 40, IsFull gives 1 and
// AddServer can only replace ids already present.
void CVornServerMgr::SetLimit(int limit) {
  std::lock_guard guard(lock_);
  limit_ = limit;
}

int CVornServerMgr::IsFull() {
  std::lock_guard guard(lock_);
  return static_cast<int>(servers_.size()) >= limit_ ? 1 : 0;
}

int CVornServerMgr::GetNextId() {
  std::lock_guard guard(lock_);
  // Ids of servers kept in the file beyond the limit stay taken.
  return std::max(highestId_, keptHighestId_);
}

// filePath_ and unreadPath_ stay as they are, so emptying the list does not lift the bar on saving
// over a file that failed to load.
void CVornServerMgr::Clear() {
  std::lock_guard guard(lock_);
  servers_.clear();
  kept_.clear();
  undecryptable_.clear();
  highestId_ = kFirstId;
  keptHighestId_ = 0;
}

std::string CVornServerMgr::FilePath() const {
  std::lock_guard guard(lock_);
  return filePath_;
}

bool CVornServerMgr::LoadFailed() const {
  std::lock_guard guard(lock_);
  return !unreadPath_.empty() && unreadPath_ == Resolve(filePath_);
}

int CVornServerMgr::AddServer(const VornServerInfo& server) {
  if (server.id < kFirstId) return -1;
  std::lock_guard guard(lock_);
  // Must come before servers_[server.id], which inserts a record for an unknown id. With a limit
  // of 50 and 50 listed, a known id is still replaced, while a new one is dropped with result 0.
  if (static_cast<int>(servers_.size()) >= limit_ && servers_.count(server.id) == 0) return 0;
  VornServerInfo& stored = servers_[server.id];
  stored = server;
  stored.taskId = 0;
  highestId_ = std::max(highestId_, server.id);
  return 0;
}

int CVornServerMgr::DeleteServer(int id) {
  std::lock_guard guard(lock_);
  if (servers_.erase(id) == 0) return -1;
  // Without this, a later server given the same id and no password would be saved with the deleted
  // server's sealed one.
  undecryptable_.erase(id);
  // Steps back by one and does not search for the highest id left: with 1001 and 1005 listed,
  // deleting 1005 leaves 1004, so the next server gets 1005 again.
  if (id == highestId_) --highestId_;
  return 0;
}

int CVornServerMgr::UpdateServer(int id, const VornServerInfo& server) {
  std::lock_guard guard(lock_);
  auto it = servers_.find(id);
  if (it == servers_.end()) return -1;
  const int32_t taskId = it->second.taskId;
  // The login flag and handle come from the given record too, so callers should start from a fresh
  // GetServer copy or they overwrite the login state.
  it->second = server;
  it->second.id = id;
  it->second.taskId = taskId;
  return 0;
}

int CVornServerMgr::SetChannelName(int id, int display, const std::string& name) {
  if (display < 0 || display >= kMaxVornListDisplays) return -1;
  std::lock_guard guard(lock_);
  auto it = servers_.find(id);
  if (it == servers_.end()) return -1;
  char* field = it->second.displayNames[display];
  // One byte is held back so that the zeroed field still ends in a zero byte after the copy.
  const std::string cut = Utf8TruncateBytes(name, kDisplayNameSize - 1);
  std::memset(field, 0, kDisplayNameSize);
  std::memcpy(field, cut.data(), cut.size());
  return 0;
}

VornServerInfo CVornServerMgr::GetServer(int id) {
  std::lock_guard guard(lock_);
  auto it = servers_.find(id);
  return it == servers_.end() ? VornServerInfo{} : it->second;
}

VornServerInfo CVornServerMgr::FindByLoginHandle(int handle) {
  std::lock_guard guard(lock_);
  // Records that are logged off carry handle 0, so a search for 0 finds the first of those.
  for (const auto& [id, server] : servers_) {
    if (server.loginHandle == handle) return server;
  }
  return {};
}

int CVornServerMgr::GetServers(std::vector<VornServerInfo>& out) {
  std::lock_guard guard(lock_);
  for (const auto& [id, server] : servers_) out.push_back(server);
  return 0;
}

int CVornServerMgr::GetLoggedServers(std::vector<VornServerInfo>& out) {
  std::lock_guard guard(lock_);
  for (const auto& [id, server] : servers_) {
    if (server.loggedIn == 1) out.push_back(server);
  }
  return 0;
}

// ---- logins ----

namespace {

// What a login or logoff changes in a record.
void TakeLoginState(VornServerInfo& target, const VornServerInfo& source) {
  // Only these fields are copied back, so a title, address or password edited while the library
  // call ran is kept.
  target.loggedIn = source.loggedIn;
  target.loginHandle = source.loginHandle;
  target.lastError = source.lastError;
  std::memcpy(target.type, source.type, sizeof target.type);
  std::memcpy(target.localAddress, source.localAddress, sizeof target.localAddress);
}

}  // namespace

int CVornServerMgr::LoginRecord(VornServerInfo& record) {
  const int32_t result = api_.Login(record.ip, record.port, record.user, record.password);
  // A handle is 1 or more; zero and negative results are failures. The flag and handle are then
  // left as they were.
  if (result < 1) {
    record.lastError = result;
    return -1;
  }
  record.loggedIn = 1;
  record.loginHandle = result;
  std::memset(record.type, 0, sizeof record.type);
  std::memcpy(record.type, "VORN", 4);
  const std::string local = api_.LocalAddressFor ? api_.LocalAddressFor(record.ip, record.port) : std::string();
  std::memset(record.localAddress, 0, sizeof record.localAddress);
  std::memcpy(record.localAddress, local.data(), std::min(local.size(), sizeof record.localAddress - 1));
  return 0;
}

int CVornServerMgr::LogoffRecord(VornServerInfo& record) {
  if (record.loggedIn != 1 || record.loginHandle < 1) return -1;
  const int32_t result = api_.Logoff(record.loginHandle);
  // A session the library no longer holds (its connection was lost) is off as well.
  if (result < 0 && result != -9) return -1;
  record.loginHandle = 0;
  record.loggedIn = 0;
  return 0;
}

int CVornServerMgr::LoginById(int id) {
  VornServerInfo copy = GetServer(id);
  if (copy.id == 0) return -1;
  if (copy.loggedIn == 1) return 0;
  LoginRecord(copy);
  bool orphan = false;
  int result = -1;
  {
    std::lock_guard guard(lock_);
    auto it = servers_.find(id);
    if (it == servers_.end()) {
      orphan = copy.loggedIn == 1;  // deleted meanwhile: the session is not kept
    } else if (it->second.loggedIn == 1) {
      result = 0;  // another thread logged it in meanwhile; its session wins
      // Two threads may both have reached the library. The session stored first stays, and this
      // one is surplus only if its handle differs.
      orphan = copy.loggedIn == 1 && copy.loginHandle != it->second.loginHandle;
    } else {
      TakeLoginState(it->second, copy);
      result = copy.loggedIn == 1 ? 0 : -1;
    }
  }
  // Done after the lock is released, as this is another library call that may wait.
  if (orphan) api_.Logoff(copy.loginHandle);
  return result;
}

int CVornServerMgr::LoginAndNotify(int id) {
  const VornServerInfo before = GetServer(id);
  const int result = LoginById(id);
  // A server that was already logged in also gives 0, but nothing changed, so nothing is
  // announced.
  if (result != 0 || before.id == 0 || before.loggedIn == 1) return result;
  std::function<void(int)> hook;
  StateNotice notice;
  {
    std::lock_guard guard(lock_);
    // The callbacks are copied under the lock and called outside it, so a slow one does not hold
    // up other threads using the list.
    hook = loginHook_;
    notice = stateNotice_;
  }
  if (hook) hook(id);
  if (notice) {
    notice(id, 1);
  } else {
    platform::PostToMainWindow(platform::WM_DECODER_SERVER_LOGIN_STATE, id, 1);
  }
  return result;
}

int CVornServerMgr::Logoff(int id) {
  VornServerInfo copy = GetServer(id);
  if (copy.id == 0) return -1;
  if (copy.loggedIn != 1) return 0;
  LogoffRecord(copy);
  std::lock_guard guard(lock_);
  auto it = servers_.find(id);
  // The server was deleted or marked as logged off during the call, so there is no state left to
  // store.
  if (it == servers_.end() || it->second.loggedIn != 1) return 0;
  TakeLoginState(it->second, copy);
  // If the library refused, LogoffRecord left the copy's flag at 1, and the result is -1.
  return copy.loggedIn == 0 ? 0 : -1;
}

int CVornServerMgr::LogoffAndNotify(int id) {
  const VornServerInfo before = GetServer(id);
  const int result = Logoff(id);
  if (result != 0 || before.loggedIn != 1) return result;
  StateNotice notice;
  {
    std::lock_guard guard(lock_);
    notice = stateNotice_;
  }
  if (notice) {
    notice(id, 0);
  } else {
    platform::PostToMainWindow(platform::WM_DECODER_SERVER_LOGIN_STATE, id, 0);
  }
  return result;
}

// Works on a copy, so a listed record keeps its flag and handle; Logoff is the call that updates
// the list.
int CVornServerMgr::LogoffIfLogged(const VornServerInfo& server) {
  VornServerInfo copy = server;
  if (copy.loggedIn == 1) LogoffRecord(copy);
  return 0;
}

// ---- plans ----

int CVornServerMgr::MakeTask(const VornServerInfo& server, int taskId, const std::vector<VornTaskRecord>& records) {
  int result = 0;
  bool made = false;
  // A refusal does not end the loop. If the second of three records is refused, the other two are
  // still made and the task id is stored, yet the result is -1.
  for (const VornTaskRecord& record : records) {
    if (api_.MakeTask(taskId, record) < 0) {
      result = -1;
    } else {
      made = true;
    }
  }
  if (made) {
    std::lock_guard guard(lock_);
    if (auto it = servers_.find(server.id); it != servers_.end()) it->second.taskId = taskId;
  }
  return result;
}

int CVornServerMgr::MakeProject(const VornServerInfo&, int project, int taskId, int hour, int minute) {
  return api_.MakeProject(project, taskId, hour, minute) < 0 ? -1 : 0;
}

int CVornServerMgr::SetPlan(const VornServerInfo& server, int output, int id, int kind) {
  // The negative code is passed on unchanged so that ErrorText can name it: -10 gives "TaskId
  // error!".
  const int32_t result = api_.SetPlan(server.loginHandle, output, id, kind);
  return result < 0 ? result : 0;
}

int CVornServerMgr::StopPlan(int id, int output) {
  const VornServerInfo server = GetServer(id);
  if (server.id == 0 || server.loggedIn != 1) return -1;
  return api_.StopPlan(server.loginHandle, output) < 0 ? -1 : 0;
}

int CVornServerMgr::ClearPlan(const VornServerInfo&, int id, int kind) {
  api_.ClearPlan(id, kind);
  return 0;
}

// ---- texts ----

std::string CVornServerMgr::ErrorText(int code) {
  static const char* const kTexts[] = {
      "Paramete error!",    "Login fail!",       "Memery Alloc fail!",  "Connect fail!",
      "Timeout",            "Another user is login!", "UserName error!", "Password error!",
      "Device cann't find!", "TaskId error!",    "XML parse error!",    "Vorn parse error!",
      "TaskInfo error!",    "Add Project error!", "Get task error!",    "Get project error!",
  };
  // Code -1 is entry 0 and -16 is entry 15, so the order of the table is fixed by the codes. A
  // code such as -17 falls through to the numbered text below.
  if (code <= -1 && code >= -16) return Tr(kTexts[-code - 1]);
  // A user name or password the library refused unsent.
  if (code == -19) return Tr("User name or password holds a character that cannot be sent!");
  return Tr("VORN error, code:") + std::to_string(code);
}

}  // namespace tavix
