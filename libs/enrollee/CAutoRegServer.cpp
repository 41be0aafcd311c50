/*
 * Accepts links that devices open to this side, holds each one as pending until it announces a
 * name, then hands it to a registered device that takes it. Link events arrive through a callback
 * that records pending links and queues link serials; one worker thread drains the queues, matches
 * registrations against the devices and closes links that stay silent past the login deadline.
 * Start must succeed before a device can be added, and the first device added also opens the
 * shared listener. Separate locks cover start state, pending links, queues and devices.
 */
#include "libs/enrollee/internal/CAutoRegServer.h"

#include <pthread.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "libs/enrollee/internal/CDeviceLink.h"
#include "libs/enrollee/internal/CRegisteredDevice.h"
#include "libs/relayhub/net/CLockGuard.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace tavix::enrollee {

using relaynet::CLockGuard;

namespace {
// False once the server is destroyed at exit; constant-initialised, so still readable then.
std::atomic<bool> g_alive{true};
}  // namespace

// For callers that may run during process exit: after the destructor has begun this gives null
// instead of a reference to a destroyed static.
CAutoRegServer* CAutoRegServer::Live() {
  if (!g_alive.load()) return nullptr;
  return &Instance();
}

CAutoRegServer& CAutoRegServer::Instance() {
  static CAutoRegServer server;
  return server;
}

CAutoRegServer::~CAutoRegServer() {
  g_alive = false;
  // The state is sampled in its own scope because Stop locks startMutex_ itself, and that mutex is
  // not recursive.
  bool running;
  {
    std::lock_guard<std::mutex> lock(startMutex_);
    running = engine_ != nullptr || worker_.joinable();
  }
  if (running) Stop();
  if (worker_.joinable()) worker_.detach();  // a worker that never ended cannot be joined here
}

// A non-null engine_ marks the server as started, so a repeated call returns 0 without a second
// worker. The failure paths leave engine_ null, which lets a later call try again.
int CAutoRegServer::Start() {
  std::lock_guard<std::mutex> lock(startMutex_);
  if (engine_ != nullptr) return 0;
  if (worker_.joinable()) {
    TAVIX_LOG_ERROR("the registration worker of an earlier start has not ended");
    return -1;
  }
  engine_ = relaynet::CNetEngine::Create(0);
  if (engine_ == nullptr) {
    TAVIX_LOG_ERROR("the registration server's network engine cannot be made");
    return -1;
  }
  {
    std::lock_guard<std::mutex> queue(queueMutex_);
    stop_ = false;
    registrations_.clear();
    closed_.clear();
  }
  // Must come before the thread is created: a signal left from an earlier run would let Stop
  // believe the new worker had already ended.
  workerDone_.Reset();
  try {
    worker_ = std::thread([this] { WorkerLoop(); });
  } catch (const std::system_error&) {
    TAVIX_LOG_ERROR("the registration worker cannot be started");
    relaynet::CNetEngine::Destroy(engine_);
    engine_ = nullptr;
    return -1;
  }
  return 0;
}

int CAutoRegServer::Stop() {
  std::lock_guard<std::mutex> lock(startMutex_);
  if (listener_) {
    listener_->StopListening();
    listener_.reset();
  }
  // The map is emptied under the lock but the links are closed outside it, since OnLinkEvent takes
  // pendingMutex_ too. Queued events for these links later find nothing in TakePending and are
  // dropped.
  std::map<uint64_t, PendingLink> pending;
  {
    std::lock_guard<std::mutex> guard(pendingMutex_);
    pending.swap(pending_);
  }
  for (auto& entry : pending) entry.second.link->Close();
  pending.clear();
  {
    std::lock_guard<std::mutex> queue(queueMutex_);
    stop_ = true;
  }
  queueChanged_.notify_all();
  if (worker_.joinable()) {
    // std::thread::join has no timeout, so the worker's own end signal is awaited first. On a
    // timeout the thread stays joinable and the engine stays in place, because the worker may
    // still be using links.
    if (!workerDone_.Wait(kStopBoundMs)) {
      TAVIX_LOG_ERROR("the registration worker did not end within 10 s");
      return -1;
    }
    worker_.join();
  }
  {
    // Open devices stay listed (their handles stay valid) but lose their links.
    CLockGuard guard(devicesLock_, false);
    for (auto& entry : devices_) entry.second->CloseAll();
  }
  int result = 1;
  if (engine_ != nullptr) {
    result = relaynet::CNetEngine::Destroy(engine_);
    if (result == 1) engine_ = nullptr;
  }
  std::lock_guard<std::mutex> queue(queueMutex_);
  registrations_.clear();
  closed_.clear();
  return result;
}

void* CAutoRegServer::AddDevice(const PluginDeviceRecord* records, int count) {
  if (records == nullptr || count < 1) return nullptr;
  auto device = std::make_shared<CRegisteredDevice>(records, count);
  if (device->memberCount() == 0) {
    TAVIX_LOG_WARN("no member of the registered device could be built");
    return nullptr;
  }
  {
    // Held across the listener check and creation, so two devices added at once cannot both open a
    // listener. Address and port come from the first record of the device that opens it; later
    // devices share that listener whatever their records say, and it stays open until Stop.
    std::lock_guard<std::mutex> lock(startMutex_);
    if (engine_ == nullptr) {
      TAVIX_LOG_WARN("a registered device is opened before the plug-in is started");
      return nullptr;
    }
    if (!listener_) {
      const char* ipField = records[0].registrationIp;
      // The field may fill its array without a terminating zero, so the length is bounded by the
      // array size.
      const std::string ip(ipField, strnlen(ipField, sizeof records[0].registrationIp));
      const int32_t port = records[0].registrationPort;
      auto listener = std::make_unique<CDeviceLink>(engine_);
      // The range is checked on the 32-bit value, before narrowing: 65536 cast to uint16_t would
      // become port 0.
      if (port < 0 || port > 65535 ||
          listener->Listen(ip.empty() ? nullptr : ip.c_str(), static_cast<uint16_t>(port),
                           &CAutoRegServer::OnLinkEvent, this) < 0) {
        TAVIX_LOG_ERROR("the registration listener cannot listen on " + ip + ":" + std::to_string(port));
        return nullptr;
      }
      TAVIX_LOG_INFO("registration listener on " + ip + ":" + std::to_string(listener->boundPort()));
      listener_ = std::move(listener);
    }
  }
  CLockGuard guard(devicesLock_, true);
  // The handle is a running number, not an address. It is only looked up in devices_, so a handle
  // that was already removed is reported as unknown rather than dereferenced.
  const uintptr_t handle = nextHandle_++;
  devices_[handle] = std::move(device);
  return reinterpret_cast<void*>(handle);
}

int CAutoRegServer::RemoveDevice(void* handle) {
  std::shared_ptr<CRegisteredDevice> device;
  {
    CLockGuard guard(devicesLock_, true);
    auto it = devices_.find(reinterpret_cast<uintptr_t>(handle));
    if (it == devices_.end()) return -1;
    device = std::move(it->second);
    devices_.erase(it);
  }
  // Runs after the devices lock is released. The local shared_ptr, and those given out by Find,
  // keep the object alive although it is no longer listed.
  device->SetCallbacks(nullptr, nullptr, nullptr);
  device->CloseAll();
  return 0;
}

std::shared_ptr<CRegisteredDevice> CAutoRegServer::Find(void* handle) {
  if (handle == nullptr) return nullptr;
  CLockGuard guard(devicesLock_, false);
  auto it = devices_.find(reinterpret_cast<uintptr_t>(handle));
  return it == devices_.end() ? nullptr : it->second;
}

void CAutoRegServer::Tick() {
  const int64_t now = platform::MonotonicMs();
  {
    std::lock_guard<std::mutex> lock(tickMutex_);
    // Callers may tick as often as they like; calls within kPendingTimerMs of the last accepted
    // one do nothing.
    if (now - lastTick_ <= kPendingTimerMs) return;
    lastTick_ = now;
  }
  std::lock_guard<std::mutex> lock(pendingMutex_);
  for (auto& entry : pending_) entry.second.link->OnTimer();
}

// Both values are checked before either is stored, so a bad argument changes neither. A lower link
// cap refuses new links but closes none already pending.
int CAutoRegServer::SetLinkLimits(int64_t loginDeadlineMs, int maxPendingLinks) {
  if (loginDeadlineMs < 1 || loginDeadlineMs > kMaxLoginDeadlineMs || maxPendingLinks < 1 ||
      maxPendingLinks > kMaxPendingLinksLimit) {
    return -1;
  }
  loginDeadlineMs_ = loginDeadlineMs;
  maxPendingLinks_ = maxPendingLinks;
  queueChanged_.notify_all();  // the worker's next deadline check may come sooner
  return 0;
}

// Ownership of the link passes to pending_ only when 0 is returned; on -1 it stays with the
// caller. With a cap of 2, the third waiting link is refused.
int CAutoRegServer::AddPending(CDeviceLink* link) {
  const int cap = maxPendingLinks_.load();
  std::lock_guard<std::mutex> lock(pendingMutex_);
  if (pending_.size() >= static_cast<size_t>(cap)) {
    TAVIX_LOG_WARN("registration link from " + link->peer() + " refused: " + std::to_string(pending_.size()) +
                   " links wait for their registration already (at most " + std::to_string(cap) + ")");
    return -1;
  }
  PendingLink& entry = pending_[link->serial()];
  entry.link.reset(link);
  entry.acceptedMs = platform::MonotonicMs();
  return 0;
}

void CAutoRegServer::ClosePendingPastDeadline() {
  const int64_t deadline = loginDeadlineMs_.load();
  const int64_t now = platform::MonotonicMs();
  std::vector<std::unique_ptr<CDeviceLink>> expired;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      // With a deadline of 10000 ms, a link accepted at 5000 is closed by the first pass at 15000
      // or later. Links marked registered are spared, as their queued event will decide on them.
      if (!it->second.registered && now - it->second.acceptedMs >= deadline) {
        expired.push_back(std::move(it->second.link));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& link : expired) {
    TAVIX_LOG_WARN("registration link from " + link->peer() + " closed: no registration within " +
                   std::to_string(deadline) + " ms");
    link->Close();
  }
}

int CAutoRegServer::OnLinkEvent(CDeviceLink*, CDeviceLink* link, int type, const char* name, int linkIndex,
                                void* user) {
  auto* self = static_cast<CAutoRegServer*>(user);
  if (self == nullptr || link == nullptr) return -1;
  switch (type) {
    case CDeviceLink::kEventNew:
      return self->AddPending(link);
    case CDeviceLink::kEventRegistration: {
      {
        // Registered in time: the worker decides on the link from here.
        std::lock_guard<std::mutex> lock(self->pendingMutex_);
        // Marked before the event is queued; otherwise a deadline pass in between could close a
        // link that registered in time. The two mutexes are taken one after the other, never
        // nested.
        auto it = self->pending_.find(link->serial());
        if (it != self->pending_.end()) it->second.registered = true;
      }
      {
        std::lock_guard<std::mutex> lock(self->queueMutex_);
        // The event carries the serial, not the pointer, because the link may be gone by the time
        // the worker gets to it.
        self->registrations_.push_back({name ? name : "", link->serial(), linkIndex});
      }
      self->queueChanged_.notify_all();
      return 0;
    }
    case CDeviceLink::kEventClosed: {
      {
        std::lock_guard<std::mutex> lock(self->queueMutex_);
        self->closed_.push_back({"", link->serial(), 0});
      }
      self->queueChanged_.notify_all();
      return 0;
    }
    default:
      return 0;
  }
}

void CAutoRegServer::WorkerLoop() {
  pthread_setname_np(pthread_self(), "enrollee");
  while (true) {
    LinkEvent event;
    bool registration = false;
    bool work = false;
    {
      // Woken by work, or often enough to close links past their login deadline.
      const int64_t check = std::clamp<int64_t>(loginDeadlineMs_.load() / 4, 5, 1000);
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueChanged_.wait_for(lock, std::chrono::milliseconds(check),
                             [&] { return stop_ || !registrations_.empty() || !closed_.empty(); });
      work = true;
      // Registrations go before closings, and stop_ is looked at only when both queues are empty,
      // so queued work is drained before the loop ends.
      if (!registrations_.empty()) {
        event = std::move(registrations_.front());
        registrations_.pop_front();
        registration = true;
      } else if (!closed_.empty()) {
        event = std::move(closed_.front());
        closed_.pop_front();
      } else if (stop_) {
        break;  // stop, with nothing left to do
      } else {
        work = false;
      }
    }
    if (work) {
      if (registration) {
        ProcessRegistration(event);
      } else {
        ProcessClosedLink(event);
      }
    }
    ClosePendingPastDeadline();
  }
  workerDone_.Set();
}

// Removing the entry makes the caller the sole owner. Null means the link was already taken,
// expired or closed by Stop, which callers treat as nothing to do.
std::unique_ptr<CDeviceLink> CAutoRegServer::TakePending(uint64_t serial) {
  std::lock_guard<std::mutex> lock(pendingMutex_);
  auto it = pending_.find(serial);
  if (it == pending_.end()) return nullptr;
  std::unique_ptr<CDeviceLink> link = std::move(it->second.link);
  pending_.erase(it);
  return link;
}

void CAutoRegServer::ProcessRegistration(const LinkEvent& event) {
  std::unique_ptr<CDeviceLink> link = TakePending(event.link);
  if (!link) return;  // registered or closed already
  const std::string peer = link->peer();
  {
    CLockGuard guard(devicesLock_, false);
    for (auto& entry : devices_) {
      // A result of 0 means the device took the link and ends the search. Any other result must
      // leave link set, since the next device and the refusal below still use it.
      if (entry.second->TryRegister(event.name, link, event.linkIndex) == 0) return;
    }
  }
  TAVIX_LOG_WARN("registration of \"" + event.name + "\" link " + std::to_string(event.linkIndex) + " from " +
                 peer + " refused; link closed");
  link->Close();
}

void CAutoRegServer::ProcessClosedLink(const LinkEvent& event) {
  // Finds only links still pending; one already handed to a device is not touched here.
  std::unique_ptr<CDeviceLink> link = TakePending(event.link);
  if (link) link->Close();
}

}  // namespace tavix::enrollee
