#pragma once
// The completion engine of the network library on epoll: operations are posted per
// socket, performed by worker threads when the socket is ready, and reported to the
// socket's sink; poll threads give every socket its idle step, and block on the engine's
// signal while their registry is empty. Stopping is cooperative: Destroy waits a bounded
// time for every thread and reports a thread that did not end.
#include <sys/epoll.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "libs/relayhub/net/internal/CIoContext.h"
#include "libs/relayhub/net/CRWLock.h"
#include "libs/relayhub/net/internal/CSocketKey.h"
#include "platform/Events.h"

namespace tavix::relaynet {

class CNetEngine {
 public:
  static constexpr int64_t kStopBoundMs = 5000;
  static constexpr size_t kPollScratchBytes = 51200;
  static constexpr int64_t kIdlePauseMs = 10;
  // Pools asked for with 0 start at the floor and grow by one thread per
  // kSocketsPerThread attached sockets, up to the ceiling; they never shrink.
  static constexpr size_t kPoolFloor = 4;
  static constexpr size_t kPoolCeiling = 16;
  static constexpr size_t kSocketsPerThread = 16;

  // Workers and poll threads: `workers` and `pollThreads` when above 0 (fixed), else sized
  // by the sockets attached as above. None when anything cannot be made.
  static CNetEngine* Create(int pollThreads, int workers = 0);
  // 1 when every thread ended within the bound and the engine is freed; -1 when a thread
  // did not end: the engine then stays, stopped but not freed under the thread, and a
  // later Destroy completes the work. Null: 1.
  static int Destroy(CNetEngine* engine, int64_t boundMs = kStopBoundMs);

  // A socket joins the engine under its key (one reference held until detached) and its
  // registry, whose keys the poll threads visit. 1, or -1 when it cannot be added.
  int AttachClient(int socket, CSocketKey* key);
  int AttachServer(int socket, CSocketKey* key);
  // Removes the key from the engine and the registries; operations still waiting
  // complete with ok 0 (no notice once the sink is cleared). Closes `socket` when >= 0. 1.
  int DetachClient(int socket, CSocketKey* key);
  int DetachServer(int socket, CSocketKey* key);

  // Posts an operation on the key's socket; the caller has taken one reference on the
  // key and one on the context for it, which the engine drops after the notice. 1 posted;
  // -1 (references left to the caller) when the key is not attached, the context does not
  // fit or the same kind of operation is already waiting.
  int PostRecv(CSocketKey* key, CIoContext* context);
  int PostSend(CSocketKey* key, CIoContext* context);
  int PostAccept(CSocketKey* key, CIoContext* context);

  // 10000, 10002, ..., 19998, then 10000 again.
  int NextLocalPort();

  size_t workerCount() const;
  size_t pollThreadCount() const;
  bool serverPollRunning() const;
  // Poll threads (the server-poll thread included) blocked without a time limit because
  // their registry is empty, and the idle pauses that ended by their time running out.
  size_t blockedPollThreads() const;
  uint64_t timedWakeups() const { return timedWakeups_.load(); }

 private:
  struct Completion {
    CSocketKey* key = nullptr;  // null: a worker's stop request
    CIoContext* context = nullptr;
    bool ok = false;
    bool closed = false;  // the peer closed (0 bytes)
    size_t bytes = 0;
  };
  struct Worker {
    std::thread thread;
    platform::CEvent done{true, false};
  };

  CNetEngine() = default;
  ~CNetEngine();
  bool Start(size_t workers, size_t pollThreads);
  // Adds workers and poll threads up to what `sockets` attached sockets call for (growing
  // pools only). The caller holds threadsMutex_.
  void Grow(size_t sockets);
  bool StartThread(std::vector<std::unique_ptr<Worker>>& list, void (CNetEngine::*body)(Worker*));

  int Attach(int socket, CSocketKey* key, bool server);
  int Detach(int socket, CSocketKey* key, bool server);
  int Post(CSocketKey* key, CIoContext* context, CIoContext* CSocketKey::*slot);
  // Arms the socket for the operations still waiting. The caller holds key->opsMutex.
  void Rearm(CSocketKey* key);
  void Queue(const Completion& completion);
  void Dispatch(const Completion& completion);
  void OnSocketReady(uint64_t id, uint32_t events);
  // One try of each operation; finished ones move to `out`. The caller holds opsMutex.
  void TryReceive(CSocketKey* key, std::vector<Completion>& out);
  void TrySend(CSocketKey* key, std::vector<Completion>& out);
  void TryAccept(CSocketKey* key, std::vector<Completion>& out);

  void WorkerLoop(Worker* self);
  void ClientPollLoop(Worker* self);
  void ServerPollLoop(Worker* self);
  void PollRegistry(CRWLock& lock, std::vector<CSocketKey*>& registry, const size_t& count, uint8_t* scratch,
                    size_t capacity);
  // Stores the registry's size (under its lock) for the poll threads.
  void StoreCount(bool server, size_t size);
  // Wakes the poll threads and grows the pools for the sockets attached now.
  void OnRegistered();

  int epoll_ = -1;
  int queueEvent_ = -1;  // eventfd (semaphore) counting queued completions
  std::mutex queueMutex_;
  std::deque<Completion> queue_;  // guarded by queueMutex_
  std::mutex idsMutex_;
  std::unordered_map<uint64_t, CSocketKey*> ids_;  // guarded by idsMutex_; one reference each
  uint64_t nextId_ = 1;                            // guarded by idsMutex_

  mutable std::mutex threadsMutex_;  // guards the thread lists while they grow
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::unique_ptr<Worker>> pollers_;
  bool growWorkers_ = false;
  bool growPollers_ = false;
  bool stopping_ = false;  // guarded by threadsMutex_; set by the first Destroy

  // The poll threads' signal: a socket was registered, or the engine stops.
  mutable std::mutex signalMutex_;
  std::condition_variable signal_;
  bool stopped_ = false;     // guarded by signalMutex_
  size_t clientCount_ = 0;   // guarded by signalMutex_; mirrors clients_.size()
  size_t serverCount_ = 0;   // guarded by signalMutex_; mirrors servers_.size()
  size_t blocked_ = 0;       // guarded by signalMutex_
  std::atomic<uint64_t> timedWakeups_{0};

  CRWLock clientLock_;
  std::vector<CSocketKey*> clients_;  // guarded by clientLock_; one reference each
  mutable CRWLock serverLock_;
  std::vector<CSocketKey*> servers_;  // guarded by serverLock_; one reference each
  std::vector<std::unique_ptr<Worker>> serverPoller_;  // guarded by serverLock_; at most one

  std::mutex portMutex_;
  int portCounter_ = 9999;  // guarded by portMutex_
};

}  // namespace tavix::relaynet
