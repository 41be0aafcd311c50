/*
 * Connects the program to plug-in modules loaded with dlopen. LoadModule fills one table of entry
 * points per plug-in kind, and each object copies its kind's table when constructed, so a module
 * has to be loaded before its objects are created. Calls to a device go out through those copied
 * entries with the device pointer the plug-in returned. Callbacks come back through static
 * functions whose user value is a handle number, which is resolved to a live object under a shared
 * lock. ModulesMutex guards the tables and TargetsMutex guards the handles.
 */
#include "libs/relayhub/internal/CDevicePlugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <new>
#include <shared_mutex>

#include "libs/relayhub/internal/CEnrolleePlugin.h"
#include "libs/relayhub/internal/COutsidePlugin.h"
#include "libs/relayhub/internal/CProxyDevice.h"
#include "libs/relayhub/net/CNetBuffer.h"
#include "platform/HandleTable.h"
#include "platform/Log.h"

namespace tavix::relayhub {

namespace {

// What dlopen and dlsym gave for one plug-in kind. A null slot means the entry is absent; a
// non-null one must be cast to the function type that belongs to its slot before it is called.
struct ModuleTable {
  void* module = nullptr;
  void* slots[kSlotCount] = {};
};

std::mutex& ModulesMutex() {
  static std::mutex mutex;
  return mutex;
}
ModuleTable& Module(PluginKind kind) {
  static ModuleTable tables[kPluginKindCount];  // guarded by ModulesMutex()
  return tables[static_cast<int>(kind)];
}

// Live plug-in objects by callback handle. Callbacks run under the lock (shared); an
// object leaves the table under it (exclusive), so no callback outlives its object.
std::shared_mutex& TargetsMutex() {
  static std::shared_mutex mutex;
  return mutex;
}
platform::TypedHandleTable<CDevicePlugin>& Targets() {
  static platform::TypedHandleTable<CDevicePlugin> table;
  return table;
}

// Counterpart of AllocCallback, which allocates with new[]; the two must change together. A null
// block is fine, as delete[] ignores it.
void FreeBlock(uint8_t* data) { delete[] data; }

}  // namespace

// Constructs the function-local statics now. Statics are destroyed in reverse order of
// construction, so those built after this call are gone before the mutexes and tables they may
// still use.
void CDevicePlugin::PrepareStatics() {
  ModulesMutex();
  for (int k = 0; k < kPluginKindCount; ++k) Module(static_cast<PluginKind>(k));
  TargetsMutex();
  Targets();
}

// Asks dladdr which module contains this very function, then resolves symbolic links so the folder
// is the real one. Either step failing gives an empty string, which PluginFolderFor turns into "no
// folder".
std::string CDevicePlugin::OwnModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&CDevicePlugin::OwnModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) == nullptr) return {};
  return resolved;
}

// Returns the index of the first match, or -1. Only the path is lowered, so kRelayHubFileName has
// to be lower case itself. Lowering keeps the length, so the index is valid in the original path
// too.
int CDevicePlugin::FindOwnName(const std::string& path) {
  std::string lower = path.substr(0, kPathBytes - 1);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string name = kRelayHubFileName;
  for (size_t pos = 0; pos < kNameSearchPositions && pos + name.size() <= lower.size(); ++pos) {
    if (lower.compare(pos, name.size(), name) == 0) return static_cast<int>(pos);
  }
  return -1;
}

// Keeps everything before the file name, including the slash: a name found at index 9 behind
// "/opt/app/" gives "/opt/app/".
std::string CDevicePlugin::PluginFolderFor(const std::string& ownPath) {
  if (ownPath.empty() || ownPath[0] != '/') return {};
  const int pos = FindOwnName(ownPath);
  if (pos < 0) return {};
  return ownPath.substr(0, static_cast<size_t>(pos));
}

// Replaces whatever module the kind had; the old one is unloaded first, so a failed load leaves
// the kind without it. The result is the plug-in's own init result, or -1 when init was not
// reached. A folder "/opt/app" becomes "/opt/app/" plus the file name, while "plugins" is refused.
int CDevicePlugin::LoadModule(PluginKind kind, const std::string& folder) {
  UnloadModule(kind);
  std::string base = folder.empty() ? PluginFolderFor(OwnModulePath()) : folder;
  if (!base.empty() && base.back() != '/') base += '/';
  if (base.empty() || base[0] != '/') return -1;  // only an absolute folder, never a search path
  const PluginModuleNames& names = kPluginModules[static_cast<int>(kind)];
  const std::string path = base + names.fileName;
  // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call;
  // RTLD_LOCAL keeps the plug-in's symbols from resolving references in other modules.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    TAVIX_LOG_INFO(std::string("proxy: plug-in ") + names.fileName + " not loaded");
    return -1;
  }
  PluginInitFn init = nullptr;
  {
    std::lock_guard<std::mutex> lock(ModulesMutex());
    ModuleTable& table = Module(kind);
    table.module = module;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      table.slots[slot] = names.entries[slot] ? dlsym(module, names.entries[slot]) : nullptr;
    }
    // The module stays in the table on this path, so UnloadModule can still close it; its clean-up
    // is not called because init never ran.
    if (table.slots[kSlotInit] == nullptr || table.slots[kSlotCleanup] == nullptr) return -1;
    init = reinterpret_cast<PluginInitFn>(table.slots[kSlotInit]);
  }
  // Called with ModulesMutex released: the mutex is not recursive, so an init that led back into
  // this class would otherwise block itself.
  return init();
}

// Empties the table under the lock and works on the copy, so two concurrent unloads cannot both
// clean up or close the module. Objects hold copies of the entries, so they must be gone before
// dlclose unmaps the code.
int CDevicePlugin::UnloadModule(PluginKind kind) {
  ModuleTable table;
  {
    std::lock_guard<std::mutex> lock(ModulesMutex());
    table = Module(kind);
    Module(kind) = ModuleTable{};
  }
  int result = 0;
  if (table.module != nullptr && table.slots[kSlotCleanup] != nullptr && table.slots[kSlotInit] != nullptr) {
    result = reinterpret_cast<PluginCleanupFn>(table.slots[kSlotCleanup])();
  }
  if (table.module != nullptr) dlclose(table.module);
  return result;
}

// True once dlopen has succeeded, whatever init returned.
bool CDevicePlugin::IsModuleLoaded(PluginKind kind) {
  std::lock_guard<std::mutex> lock(ModulesMutex());
  return Module(kind).module != nullptr;
}

// Null for an unknown kind as well as when memory runs out.
std::unique_ptr<CDevicePlugin> CDevicePlugin::Create(int kind, CProxyDevice* owner) {
  switch (kind) {
    case static_cast<int>(PluginKind::Tape):
    case static_cast<int>(PluginKind::Base):
      return std::unique_ptr<CDevicePlugin>(new (std::nothrow) COutsidePlugin(static_cast<PluginKind>(kind), owner));
    case static_cast<int>(PluginKind::Enrollee):
      return std::unique_ptr<CDevicePlugin>(new (std::nothrow) CEnrolleePlugin(owner));
    default:
      return nullptr;
  }
}

// Copying the entries lets later calls run without ModulesMutex. The handle registered here is
// what callbacks use to find the object.
CDevicePlugin::CDevicePlugin(PluginKind kind, CProxyDevice* owner) : kind_(kind), owner_(owner) {
  {
    std::lock_guard<std::mutex> lock(ModulesMutex());
    const ModuleTable& table = Module(kind);
    // A module without init or clean-up counts as absent: every slot stays empty.
    if (table.slots[kSlotInit] != nullptr && table.slots[kSlotCleanup] != nullptr) {
      std::copy(std::begin(table.slots), std::end(table.slots), entries_);
    }
  }
  std::unique_lock<std::shared_mutex> lock(TargetsMutex());
  handle_ = Targets().Add(this);
}

// The exclusive lock waits for callbacks in progress. An object must not be destroyed from inside
// a callback, since that thread already holds the lock shared.
CDevicePlugin::~CDevicePlugin() {
  std::unique_lock<std::shared_mutex> lock(TargetsMutex());
  Targets().Remove(handle_);
}

int CDevicePlugin::OpenDeviceEx(const PluginDeviceRecord*, int32_t) { return -1; }

// The atomic exchange lets just one caller obtain the pointer, so a second or concurrent close
// returns 0 without closing twice.
int CDevicePlugin::CloseDevice() {
  auto close = Entry<PluginCloseDeviceFn>(kSlotCloseDevice);
  if (close == nullptr) return -1;
  // Forgotten at once: nothing reaches a plug-in device after it was closed.
  if (void* d = device_.exchange(nullptr)) close(d);
  return 0;
}

int CDevicePlugin::OnDeviceState(int32_t first, int32_t state) {
  if (owner_ != nullptr) owner_->OnDeviceState(first, state);
  return 0;
}

int CDevicePlugin::SendData(const uint8_t* data, int32_t length, uint32_t secondId, uint32_t linkId) {
  auto send = Entry<PluginSendDataFn>(kSlotSendData);
  void* d = device();
  if (send == nullptr || d == nullptr) return -1;
  // The plug-in takes linkId before secondId, the reverse of this method's parameters; both are
  // uint32_t, so the compiler would not notice a swap.
  return send(d, data, length, linkId, secondId);
}

// With copy false the block belongs to this method from the moment of the call, so each early
// failure frees it. With copy true it stays the caller's. The result is that of the last target.
int CDevicePlugin::DeliverData(const ProxyTarget* targets, int32_t count, uint8_t* data, int32_t length, bool copy) {
  if (owner_ == nullptr || targets == nullptr || count < 1 || count > kMaxTargets || data == nullptr ||
      length < 1) {
    if (!copy) FreeBlock(data);
    return -1;
  }
  relaynet::CNetBuffer* buffer = relaynet::CNetBuffer::Create(length, data, copy);
  if (buffer == nullptr) {
    if (!copy) FreeBlock(data);
    return -1;
  }
  // Our own reference keeps the buffer alive through the loop, even if the first target has
  // finished with it before the second is served.
  buffer->AddRef();
  int result = -1;
  for (int32_t i = 0; i < count; ++i) result = owner_->DeliverToClients(targets[i].linkId, targets[i].subId, buffer);
  buffer->Release();  // freed once every target connection has sent it
  return result;
}

// Returns 1 whenever the plug-in is not asked: no entry, no open device, or another heartbeat
// still running. The mutex guards just the flag, so a slow plug-in call does not hold up a second
// caller.
int CDevicePlugin::Heartbeat() {
  auto heartbeat = Entry<PluginHeartbeatFn>(kSlotHeartbeat);
  if (heartbeat == nullptr) return 1;
  {
    std::lock_guard<std::mutex> lock(busyMutex_);
    if (busy_) return 1;
    busy_ = true;
  }
  void* d = device();
  const int result = d != nullptr ? heartbeat(d) : 1;
  std::lock_guard<std::mutex> lock(busyMutex_);
  busy_ = false;
  return result;
}

int CDevicePlugin::CloseCommand(uint32_t linkId) {
  auto entry = Entry<PluginCloseCommandFn>(kSlotCloseCommand);
  void* d = device();
  if (entry == nullptr || d == nullptr) return -1;
  return entry(d, linkId);
}

int CDevicePlugin::ParseCommand(const ProxyPacketRef* packet, ProxyCommandResult* result) {
  auto entry = Entry<PluginParseCommandFn>(kSlotParseCommand);
  void* d = device();
  if (entry == nullptr || d == nullptr) return -1;
  return entry(d, packet, result);
}

// On -1 without a plug-in call, words is left untouched, so callers zero it first.
int CDevicePlugin::GetDeviceInfo(int32_t* words) {
  auto entry = Entry<PluginGetDeviceInfoFn>(kSlotGetDeviceInfo);
  void* d = device();
  if (entry == nullptr || d == nullptr || words == nullptr) return -1;
  return entry(d, words);
}

int CDevicePlugin::Connect() {
  return Entry<PluginConnectFn>(kSlotConnect) != nullptr && device() != nullptr ? 0 : -1;
}

// The user value is a handle, not a pointer, so a callback arriving after the object is gone
// resolves to null and gives -1. The shared lock is held during the call; nothing reached from it
// may create or destroy a CDevicePlugin.
template <class Call>
int CDevicePlugin::WithTarget(void* user, Call call) {
  const auto handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(user));
  std::shared_lock<std::shared_mutex> lock(TargetsMutex());
  CDevicePlugin* target = handle > 0 ? Targets().Resolve(handle) : nullptr;
  if (target == nullptr) return -1;
  return call(target);
}

int CDevicePlugin::StateCallback(int32_t first, int32_t state, void* user) {
  return WithTarget(user, [&](CDevicePlugin* p) { return p->OnDeviceState(first, state); });
}

int CDevicePlugin::DataCallbackEx(const ProxyTarget* targets, int32_t count, uint8_t* data, int32_t length,
                                  int32_t copy, void* user) {
  // Tells a missing object from a failed delivery, as both give -1. DeliverData has already freed
  // the block when it fails, so freeing on the result alone would free it twice.
  bool delivered = false;
  const int result = WithTarget(user, [&](CDevicePlugin* p) {
    delivered = true;
    return p->DeliverData(targets, count, data, length, copy != 0);
  });
  // No object any more: a block handed over without copy is still ours to free.
  if (!delivered && copy == 0) FreeBlock(data);
  return result;
}

int CDevicePlugin::DataCallback(const ProxyTarget* targets, int32_t count, const uint8_t* data, int32_t length,
                                void* user) {
  return WithTarget(user, [&](CDevicePlugin* p) {
    // The const_cast relies on copy being true: DeliverData then never frees the plug-in's block.
    return p->DeliverData(targets, count, const_cast<uint8_t*>(data), length, true);
  });
}

// Supplies the blocks a plug-in later hands to DataCallbackEx without copy, hence the new[] that
// FreeBlock matches. Null for a zero flag, a size below 1 or no memory.
void* CDevicePlugin::AllocCallback(int32_t size, int32_t flag) {
  if (flag == 0 || size < 1) return nullptr;
  return new (std::nothrow) uint8_t[static_cast<size_t>(size)];
}

}  // namespace tavix::relayhub
