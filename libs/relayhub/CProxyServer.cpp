/*
 * Runs the proxy as a whole: the network engine, the plug-in modules, three worker threads and a
 * table of devices known to callers by handle. Device events are queued by OnDeviceEvent and run
 * later on the event thread, while the other two threads drive timers and heartbeats over the same
 * table. lifeMutex_ orders start, stop and adding; tableLock_ guards devices_ and order_;
 * eventMutex_ guards the queue, stopping_ and deviceCount_. Where they nest, they are taken in
 * that order. Teardown goes devices, threads, engine, plug-ins, each step ending users of the
 * next.
 */
#include "libs/relayhub/internal/CProxyServer.h"

#include <pthread.h>
#include <algorithm>
#include <cstring>
#include <new>

#include "libs/relayhub/net/CLockGuard.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace tavix::relayhub {

using relaynet::CLockGuard;

namespace {

// Bounds the count passed to AddDevice: at 340 bytes each, the converted records take at most
// 348160 bytes.
constexpr int32_t kMaxRecords = 1024;
constexpr size_t kMaxQueuedEvents = 65536;
constexpr PluginKind kLoadOrder[] = {PluginKind::Tape, PluginKind::Enrollee, PluginKind::Base};

// Per thread, so a failure elsewhere cannot replace the code a caller is about to read. Success
// does not reset it.
thread_local uint32_t t_lastError = 0;

// Copies a text field up to its NUL, cut to the destination and always terminated.
void CopyText(char* to, size_t toSize, const char* from, size_t fromSize) {
  // Needs toSize of at least 1. A 40-byte source without a NUL, copied into 32 bytes, stops at n =
  // 31 and leaves to[31] for the terminator.
  size_t n = 0;
  while (n < fromSize && n + 1 < toSize && from[n] != '\0') ++n;
  std::memcpy(to, from, n);
  to[n] = '\0';
}

std::string FieldText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}

void FillPluginRecord(PluginDeviceRecord& out, const ProxyDeviceRecord& in, bool autoRegistration) {
  // Clears the bytes behind each text as well as the fields that stay unset when autoRegistration
  // is false.
  std::memset(&out, 0, sizeof out);
  CopyText(out.registrationIp, sizeof out.registrationIp, in.registrationIp, sizeof in.registrationIp);
  out.registrationPort = in.registrationPort;
  CopyText(out.userName, sizeof out.userName, in.userName, sizeof in.userName);
  CopyText(out.password, sizeof out.password, in.password, sizeof in.password);
  CopyText(out.deviceId, sizeof out.deviceId, in.registrationName, sizeof in.registrationName);
  if (!autoRegistration) return;
  out.streamOption = in.streamOption;
  CopyText(out.clientIp, sizeof out.clientIp, in.clientIp, sizeof in.clientIp);
  out.clientPort = in.clientPort;
  out.memberChannels = in.memberChannels;
  out.combinedChannels = in.combinedChannels;
}

}  // namespace

CProxyServer::CProxyServer() : CProxyServer(Options{}) {}

CProxyServer::CProxyServer(Options options) : options_(std::move(options)) {}

CProxyServer::~CProxyServer() {
  if (starts_.load() > 0) {
    // One Stop must be enough here: with three starts counted, it would otherwise only bring the
    // count to 2 and leave the threads running.
    starts_ = 1;
    Stop();
  }
}

uint32_t CProxyServer::GetLastError() { return t_lastError; }

void CProxyServer::SetLastError(uint32_t code) { t_lastError = code; }

bool CProxyServer::running() const {
  std::lock_guard<std::mutex> lock(lifeMutex_);
  return engine_ != nullptr;
}

int CProxyServer::Start() {
  std::lock_guard<std::mutex> life(lifeMutex_);
  if (starts_.fetch_add(1) + 1 > 1) return 1;  // starts are counted
  engine_ = relaynet::CNetEngine::Create(options_.enginePollThreads, options_.engineWorkers);
  if (engine_ != nullptr) {
    // Load results are not looked at, so a plug-in that fails to load does not by itself fail the
    // start.
    LoadPlugins();
    if (StartThreads()) return 1;
  }
  TAVIX_LOG_ERROR("proxy: the server did not start");
  StopThreads();
  if (engine_ != nullptr && relaynet::CNetEngine::Destroy(engine_, options_.stopBoundMs) > 0) engine_ = nullptr;
  UnloadPlugins();
  // Makes the next Start a first one again, instead of merely counting it.
  starts_ = 0;
  return 0;
}

int CProxyServer::Stop() {
  std::lock_guard<std::mutex> life(lifeMutex_);
  // Clamped: a stop without a start changes nothing.
  if (starts_.load() <= 0) {
    starts_ = 0;
    return 1;
  }
  if (starts_.fetch_sub(1) - 1 > 0) return 1;
  // Takes the oldest handle each round and lets go of the shared lock before RemoveDevice, which
  // needs the lock exclusively. Since lifeMutex_ is held, AddDevice cannot refill the table
  // meanwhile.
  for (;;) {
    int32_t handle = 0;
    {
      CLockGuard guard(tableLock_, false);
      if (order_.empty()) break;
      handle = order_.front();
    }
    if (RemoveDevice(handle) == 0) {
      CLockGuard guard(tableLock_, true);  // not in the table any more: forget the entry
      order_.erase(std::remove(order_.begin(), order_.end(), handle), order_.end());
      CountDevices();
    }
  }
  bool ok = StopThreads();
  if (engine_ != nullptr) {
    if (relaynet::CNetEngine::Destroy(engine_, options_.stopBoundMs) > 0) {
      engine_ = nullptr;
    } else {
      ok = false;  // a network thread is still running: the plug-ins stay loaded under it
    }
  }
  if (engine_ == nullptr) UnloadPlugins();
  return ok ? 1 : 0;
}

void CProxyServer::LoadPlugins() {
  for (PluginKind kind : kLoadOrder) CDevicePlugin::LoadModule(kind, options_.moduleFolder);
}

void CProxyServer::UnloadPlugins() {
  for (PluginKind kind : kLoadOrder) CDevicePlugin::UnloadModule(kind);
}

bool CProxyServer::StartThreads() {
  // Both stop marks are cleared before a thread exists; left over from an earlier stop, they would
  // end the new threads at once.
  stop_.Reset();
  {
    std::lock_guard<std::mutex> lock(eventMutex_);
    stopping_ = false;
  }
  for (void (CProxyServer::*body)() : {&CProxyServer::TimerLoop, &CProxyServer::EventLoop,
                                       &CProxyServer::HeartbeatLoop}) {
    auto worker = std::make_unique<Worker>();
    // The worker lives on the heap, so this pointer stays good when workers_ grows and moves its
    // elements.
    Worker* self = worker.get();
    try {
      worker->thread = std::thread([this, body, self] {
        (this->*body)();
        self->done.Set();
      });
    } catch (...) {
      // Threads started before the failure are already in workers_, and Start ends them through
      // StopThreads.
      return false;
    }
    workers_.push_back(std::move(worker));
  }
  return true;
}

// Two marks are needed: stop_ ends the timed waits, stopping_ the condition waits. stopping_
// changes under eventMutex_, so a thread between its test and its sleep cannot miss the wake-up.
bool CProxyServer::StopThreads() {
  stop_.Set();
  {
    std::lock_guard<std::mutex> lock(eventMutex_);
    stopping_ = true;
  }
  eventSignal_.notify_all();
  deviceSignal_.notify_all();
  bool ended = true;
  for (auto& worker : workers_) {
    if (!worker->thread.joinable()) continue;
    // std::thread::join has no time limit, so the bounded wait is on done, which the thread sets
    // as its last step.
    if (worker->done.Wait(options_.stopBoundMs)) {
      worker->thread.join();
    } else {
      // Never forced: the thread is left to end by itself and the stop reports failure.
      TAVIX_LOG_ERROR("proxy: a server thread did not end within " + std::to_string(options_.stopBoundMs) + " ms");
      worker->thread.detach();
      ended = false;
    }
  }
  workers_.clear();
  std::lock_guard<std::mutex> lock(eventMutex_);
  events_.clear();
  return ended;
}

void CProxyServer::DeviceEventThunk(int32_t handle, int32_t value, void* context) {
  static_cast<CProxyServer*>(context)->OnDeviceEvent(handle, value);
}

// Opens a device and enters it in the table, returning a positive handle, or 0 with the last error
// set. The client address and port come from the first record.
int32_t CProxyServer::AddDevice(int kind, const ProxyDeviceRecord* records, int32_t count) {
  if (records == nullptr || count < 1 || count > kMaxRecords) {
    SetLastError(PROXY_ERROR_BAD_ARGUMENT);
    return 0;
  }
  const std::string ip = FieldText(records[0].clientIp, sizeof records[0].clientIp);
  if (records[0].clientPort < 0 || records[0].clientPort > 65535) {
    SetLastError(PROXY_ERROR_BAD_ARGUMENT);
    return 0;
  }
  const auto port = static_cast<uint16_t>(records[0].clientPort);
  if (kind < 0 || kind >= kPluginKindCount) {
    SetLastError(PROXY_ERROR_NO_MEMORY);
    return 0;
  }
  // Held to the end, so Stop can neither destroy the engine under a half-built device nor miss one
  // added behind its loop. A slow open therefore delays Start, Stop and running().
  std::lock_guard<std::mutex> life(lifeMutex_);
  CProxyDevice* device = new (std::nothrow) CProxyDevice(engine_, &CProxyServer::DeviceEventThunk, this);
  if (device == nullptr) {
    SetLastError(PROXY_ERROR_NO_MEMORY);
    return 0;
  }
  device->SetLoginTimeoutMs(options_.loginTimeoutMs);
  uint32_t code;
  // This kind takes the full list of records; the others are opened from the first one alone.
  if (kind == static_cast<int>(PluginKind::Enrollee)) {
    std::vector<PluginDeviceRecord> converted;
    try {
      converted.resize(static_cast<size_t>(count));
    } catch (...) {
      device->Release();
      SetLastError(PROXY_ERROR_NO_MEMORY);
      return 0;
    }
    for (int32_t i = 0; i < count; ++i) FillPluginRecord(converted[static_cast<size_t>(i)], records[i], true);
    // The plug-in keeps its own copy: the records are freed when the open returns.
    code = device->OpenEx(converted.data(), count, ip, port);
  } else {
    PluginDeviceRecord record;
    FillPluginRecord(record, records[0], false);
    code = device->Open(kind, record, ip, port);
  }
  if (code != 0) {
    // Gives up the reference from creation. On success that reference becomes the table's, and
    // RemoveDevice drops it.
    device->Release();
    SetLastError(code);
    return 0;
  }
  int32_t handle;
  {
    // Table entry, order and the device's own handle change under one exclusive lock, so the
    // worker threads never find a device that lacks its handle.
    CLockGuard guard(tableLock_, true);
    handle = devices_.Add(device);
    if (handle > 0) {
      order_.push_back(handle);
      device->SetHandle(handle);
      CountDevices();
    }
  }
  if (handle <= 0) {
    // The device is already open at this point, so it needs a Close that the earlier failure paths
    // do not.
    device->Close();
    device->Release();
    SetLastError(PROXY_ERROR_NO_MEMORY);
    return 0;
  }
  return handle;
}

// The reference is added under the shared lock: removal needs it exclusively, so the table's own
// reference still keeps the device alive here. Pair each non-null result with ReleaseDevice.
CProxyDevice* CProxyServer::AcquireDevice(int32_t handle) {
  CLockGuard guard(tableLock_, false);
  CProxyDevice* device = handle > 0 ? devices_.Resolve(handle) : nullptr;
  if (device) device->AddRef();
  return device;
}

void CProxyServer::ReleaseDevice(CProxyDevice* device) {
  if (device) device->Release();
}

int CProxyServer::RemoveDevice(int32_t handle) {
  CProxyDevice* device = AcquireDevice(handle);
  if (device == nullptr) {
    SetLastError(PROXY_ERROR_NO_SUCH_HANDLE);
    return 0;
  }
  bool tableReference = false;
  {
    // Under the table lock (exclusive): no server thread works on the device meanwhile.
    CLockGuard guard(tableLock_, true);
    // Resolved again because another thread may have come first. If two threads remove handle 5,
    // both can acquire the device, but one closes it and drops the table's reference; the other
    // drops just its own, and both return 1.
    if (devices_.Resolve(handle) == device) {
      device->Close();
      devices_.Remove(handle);
      order_.erase(std::remove(order_.begin(), order_.end(), handle), order_.end());
      CountDevices();
      tableReference = true;
    }
  }
  // Released after the table lock is gone, so a final release does not destroy the device while
  // the lock is held.
  if (tableReference) device->Release();
  ReleaseDevice(device);
  return 1;
}

// The handle is checked first, so an unknown handle with a null status reports the handle error.
int CProxyServer::QueryStatus(int32_t handle, ProxyDeviceStatus* status) {
  CProxyDevice* device = AcquireDevice(handle);
  if (device == nullptr) {
    SetLastError(PROXY_ERROR_NO_SUCH_HANDLE);
    return 0;
  }
  if (status == nullptr) {
    ReleaseDevice(device);
    SetLastError(PROXY_ERROR_BAD_ARGUMENT);
    return 0;
  }
  device->QueryStatus(status);
  ReleaseDevice(device);
  return 1;
}

// Returns 0 for an unknown handle and leaves the last error unchanged.
uint16_t CProxyServer::ClientPort(int32_t handle) {
  CProxyDevice* device = AcquireDevice(handle);
  if (device == nullptr) return 0;
  const uint16_t port = device->clientPort();
  ReleaseDevice(device);
  return port;
}

size_t CProxyServer::deviceCount() const {
  CLockGuard guard(tableLock_, false);
  return order_.size();
}

// Takes just eventMutex_, so a device can report while the table lock is held, such as during its
// Close.
void CProxyServer::OnDeviceEvent(int32_t handle, int32_t value) {
  {
    std::lock_guard<std::mutex> lock(eventMutex_);
    if (stopping_ || events_.size() >= kMaxQueuedEvents) return;  // dropped
    events_.emplace_back(handle, value);
  }
  eventSignal_.notify_one();
}

bool CProxyServer::DispatchEvent() {
  std::pair<int32_t, int32_t> event;
  {
    std::unique_lock<std::mutex> lock(eventMutex_);
    eventSignal_.wait(lock, [this] { return stopping_ || !events_.empty(); });
    // Tested before the queue: events still waiting at a stop are not run, and StopThreads clears
    // them.
    if (stopping_) return false;
    event = events_.front();
    events_.pop_front();
  }
  // Held shared: the device cannot be closed while its event runs. An event of a device
  // deleted meanwhile is dropped.
  CLockGuard guard(tableLock_, false);
  if (CProxyDevice* device = event.first > 0 ? devices_.Resolve(event.first) : nullptr) device->OnEvent(event.second);
  return true;
}

void CProxyServer::EventLoop() {
  // Linux limits a thread name to 15 characters plus the NUL; longer ones are refused.
  pthread_setname_np(pthread_self(), "proxy-event");
  while (DispatchEvent()) {
  }
}

void CProxyServer::RunTimers() {
  CLockGuard guard(tableLock_, false);
  for (int32_t handle : order_) {
    if (CProxyDevice* device = devices_.Resolve(handle)) device->RunTimers();
  }
}

// The wait ends early with true when a stop is set; a timeout runs one round. The period is thus
// the pause between rounds and does not include their running time.
void CProxyServer::TimerLoop() {
  pthread_setname_np(pthread_self(), "proxy-timer");
  while (!stop_.Wait(options_.timerPeriodMs)) RunTimers();
}

// Visits each device even after one has asked for more. Results of 1, 0, 1 give 0, and
// HeartbeatLoop then goes round again without a pause.
int CProxyServer::PumpHeartbeats() {
  CLockGuard guard(tableLock_, false);
  bool idle = true;
  for (int32_t handle : order_) {
    CProxyDevice* device = devices_.Resolve(handle);
    if (device && device->Heartbeat() == 0) idle = false;
  }
  return idle ? 1 : 0;
}

// Call with tableLock_ held exclusively, as order_ is read here. The size is copied because
// HeartbeatLoop waits under eventMutex_, without the table lock.
void CProxyServer::CountDevices() {
  {
    std::lock_guard<std::mutex> lock(eventMutex_);
    deviceCount_ = order_.size();
  }
  deviceSignal_.notify_all();
}

void CProxyServer::HeartbeatLoop() {
  pthread_setname_np(pthread_self(), "proxy-beat");
  while (!stop_.IsSet()) {
    {
      // An empty table has no heartbeat to pump: wait for a device or the stop.
      std::unique_lock<std::mutex> lock(eventMutex_);
      deviceSignal_.wait(lock, [this] { return stopping_ || deviceCount_ > 0; });
      if (stopping_) break;
    }
    if (PumpHeartbeats()) stop_.Wait(options_.heartbeatIdleMs);
  }
}

}  // namespace tavix::relayhub
