#pragma once
// The plug-in's registration server: one per process. It owns the network engine, the
// listener devices connect to, the links not registered yet and the open devices, and
// moves registration work off the network threads onto its worker thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "libs/enrollee/internal/EnrolleeTypes.h"
#include "libs/relayhub/ClientLinkRules.h"
#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CRWLock.h"
#include "platform/Events.h"

namespace tavix::enrollee {

class CDeviceLink;
class CRegisteredDevice;

class CAutoRegServer {
 public:
  static constexpr int64_t kPendingTimerMs = 20000;
  static constexpr int64_t kStopBoundMs = 10000;
  // A link must register within the clients' login deadline, and at most this many
  // links wait for their registration at a time (more are refused as they come).
  static constexpr int64_t kDefaultLoginDeadlineMs = relayhub::kClientLoginDeadlineMs;
  static constexpr int kDefaultMaxPendingLinks = 64;
  static constexpr int64_t kMaxLoginDeadlineMs = 3600000;
  static constexpr int kMaxPendingLinksLimit = 4096;

  static CAutoRegServer& Instance();
  // The server, or null once it is destroyed: the proxy may close its devices from its own
  // exit handlers after this library's have run.
  static CAutoRegServer* Live();
  ~CAutoRegServer();

  // 0 started (or running already), -1 when the engine or the worker cannot be made.
  int Start();
  // The engine's destroy result: 1, or -1 when a thread did not end within its bound
  // (a later Stop finishes the work).
  int Stop();

  // A device handle (a counter, never an address) or null.
  void* AddDevice(const PluginDeviceRecord* records, int count);
  int RemoveDevice(void* handle);
  std::shared_ptr<CRegisteredDevice> Find(void* handle);
  // The pending-link timer, at most every 20 s.
  void Tick();
  // Deadline 1 ms .. 1 h and cap 1 .. 4,096: 0, or -1 (nothing changed). Links pending
  // already keep their accept time; the cap counts from the next accept.
  int SetLinkLimits(int64_t loginDeadlineMs, int maxPendingLinks);

 private:
  struct LinkEvent {
    std::string name;
    uint64_t link = 0;  // serial of the link
    int linkIndex = 0;
  };

  CAutoRegServer() = default;
  struct PendingLink {
    std::unique_ptr<CDeviceLink> link;
    int64_t acceptedMs = 0;
    bool registered = false;  // its registration is queued: no deadline any more
  };

  static int OnLinkEvent(CDeviceLink* listener, CDeviceLink* link, int type, const char* name, int linkIndex,
                         void* user);
  // 0 taken into the pending links, -1 refused (the cap is reached).
  int AddPending(CDeviceLink* link);
  // Closes the pending links past their login deadline.
  void ClosePendingPastDeadline();
  void WorkerLoop();
  void ProcessRegistration(const LinkEvent& event);
  void ProcessClosedLink(const LinkEvent& event);
  std::unique_ptr<CDeviceLink> TakePending(uint64_t serial);

  std::mutex startMutex_;  // Start, Stop and the listener's creation
  relaynet::CNetEngine* engine_ = nullptr;  // guarded by startMutex_
  std::unique_ptr<CDeviceLink> listener_;   // guarded by startMutex_
  std::thread worker_;                      // guarded by startMutex_
  platform::CEvent workerDone_{true, false};

  std::mutex pendingMutex_;
  std::map<uint64_t, PendingLink> pending_;  // guarded by pendingMutex_
  std::atomic<int64_t> loginDeadlineMs_{kDefaultLoginDeadlineMs};
  std::atomic<int> maxPendingLinks_{kDefaultMaxPendingLinks};

  // Shared while a link is offered to the devices and while an export looks a handle up.
  relaynet::CRWLock devicesLock_;
  std::map<uintptr_t, std::shared_ptr<CRegisteredDevice>> devices_;  // guarded by devicesLock_, in open order
  uintptr_t nextHandle_ = 1;                                         // guarded by devicesLock_

  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<LinkEvent> registrations_;  // guarded by queueMutex_
  std::deque<LinkEvent> closed_;         // guarded by queueMutex_
  bool stop_ = false;                    // guarded by queueMutex_

  std::mutex tickMutex_;
  int64_t lastTick_ = 0;  // guarded by tickMutex_
};

}  // namespace tavix::enrollee
