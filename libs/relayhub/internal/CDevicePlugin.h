#pragma once
// A proxy device's door to its device plug-in: the process-wide entry tables of the
// plug-in modules (loaded from the proxy library's own folder), the calls into the
// plug-in and the callbacks through which the plug-in reaches the proxy.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "libs/relayhub/PluginAbi.h"

namespace tavix::relayhub {

class CProxyDevice;

class CDevicePlugin {
 public:
  // Builds the process-wide tables of the plug-ins. The server calls it before it is built
  // itself, so that the tables outlive it at exit.
  static void PrepareStatics();
  // Most targets one data callback may name.
  static constexpr int32_t kMaxTargets = 1024;
  // Longest module path looked at, and the start positions tried for the own name.
  static constexpr size_t kPathBytes = 1280;
  static constexpr size_t kNameSearchPositions = 1024;

  // Loads the module of the kind from `folder` (an absolute folder; empty: the folder of
  // the proxy library) and fills its entry table. Init's result, or -1 when the module,
  // its init or its clean-up entry is missing.
  static int LoadModule(PluginKind kind, const std::string& folder = "");
  // Calls clean-up when present and frees the module: clean-up's result or 0.
  static int UnloadModule(PluginKind kind);
  static bool IsModuleLoaded(PluginKind kind);
  // Absolute path of the library holding this code.
  static std::string OwnModulePath();
  // Position of the proxy library's file name in the lower-cased path, trying start
  // positions 0 .. 1,023, or -1.
  static int FindOwnName(const std::string& path);
  // The folder of the plug-ins for the proxy library at `ownPath` ('/'-terminated), or
  // empty when the path does not name the proxy library (every plug-in is then absent).
  static std::string PluginFolderFor(const std::string& ownPath);

  // The plug-in object for a device kind (0, 1, 2); null for any other kind.
  static std::unique_ptr<CDevicePlugin> Create(int kind, CProxyDevice* owner);

  virtual ~CDevicePlugin();
  CDevicePlugin(const CDevicePlugin&) = delete;
  CDevicePlugin& operator=(const CDevicePlugin&) = delete;

  virtual int OpenDevice(const PluginDeviceRecord* record, int32_t port, const char* userName,
                         const char* password, const char* deviceId) = 0;
  virtual int OpenDeviceEx(const PluginDeviceRecord* records, int32_t count);
  // -1 without the entry. The plug-in device is forgotten: later calls find none.
  int CloseDevice();
  int OnDeviceState(int32_t first, int32_t state);
  int SendData(const uint8_t* data, int32_t length, uint32_t secondId, uint32_t linkId);
  // With `copy` clear the proxy owns `data` (from AllocCallback) from here on.
  int DeliverData(const ProxyTarget* targets, int32_t count, uint8_t* data, int32_t length, bool copy);
  int Heartbeat();
  int CloseCommand(uint32_t linkId);
  int ParseCommand(const ProxyPacketRef* packet, ProxyCommandResult* result);
  virtual int GetDeviceInfo(int32_t* words);
  int Connect();
  bool opened() const { return device_.load() != nullptr; }

  static int StateCallback(int32_t first, int32_t state, void* user);
  static int DataCallbackEx(const ProxyTarget* targets, int32_t count, uint8_t* data, int32_t length, int32_t copy,
                            void* user);
  static int DataCallback(const ProxyTarget* targets, int32_t count, const uint8_t* data, int32_t length,
                          void* user);
  static void* AllocCallback(int32_t size, int32_t flag);

 protected:
  CDevicePlugin(PluginKind kind, CProxyDevice* owner);
  template <class Fn>
  Fn Entry(PluginSlot slot) const {
    return reinterpret_cast<Fn>(entries_[slot]);
  }
  // The value the plug-in hands back with its callbacks: a handle-table entry, so a
  // callback for an object already gone finds nothing.
  void* userValue() const { return reinterpret_cast<void*>(static_cast<intptr_t>(handle_)); }
  void SetDevice(void* device) { device_ = device; }
  void* device() const { return device_.load(); }

  PluginKind kind_;

 private:
  // Runs `call` with the live object of a callback's user value, or gives -1.
  template <class Call>
  static int WithTarget(void* user, Call call);

  CProxyDevice* owner_;
  void* entries_[kSlotCount] = {};  // copy of the module's table at creation
  std::atomic<void*> device_{nullptr};
  int32_t handle_ = 0;
  std::mutex busyMutex_;
  bool busy_ = false;  // guarded by busyMutex_: a heartbeat call is running
};

}  // namespace tavix::relayhub
