/*
 * Carries each posted operation from its slot in the socket's key to a notice on the key's sink.
 * Post fills the slot and arms the socket in epoll; a worker woken by it tries the calls under
 * opsMutex, empties the slots that finished and then dispatches them. Cancelled operations and
 * stop requests reach the workers through a queue counted by an eventfd instead. Separate threads
 * walk the client and server registries and call OnPoll. A key carries one reference for the id
 * map, one for its registry and one for each waiting operation.
 */
#include "libs/relayhub/net/CNetEngine.h"

#include <pthread.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>

#include "libs/relayhub/net/CLockGuard.h"
#include "libs/relayhub/net/NetFailureLog.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace tavix::relaynet {

namespace {

// Socket ids start at 1 and are not reused, so 0 is free to mark the queue here and to mean "not
// attached" in a key's engineId.
constexpr uint64_t kQueueId = 0;  // epoll data of the completion queue's eventfd
constexpr int kMaxEvents = 16;

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

CNetEngine* CNetEngine::Create(int pollThreads, int workers) {
  CNetEngine* engine = new (std::nothrow) CNetEngine();
  if (engine == nullptr) return nullptr;
  engine->growWorkers_ = workers <= 0;
  engine->growPollers_ = pollThreads <= 0;
  const size_t workerCount = workers > 0 ? static_cast<size_t>(workers) : kPoolFloor;
  const size_t pollCount = pollThreads > 0 ? static_cast<size_t>(pollThreads) : kPoolFloor;
  // Start takes the counts in the opposite order to Create. With Create(0, 2) it gets 2 fixed
  // workers and 4 poll threads that may grow later; on failure Destroy ends the threads already
  // started.
  if (!engine->Start(workerCount, pollCount)) {
    Destroy(engine);
    return nullptr;
  }
  return engine;
}

bool CNetEngine::Start(size_t workers, size_t pollThreads) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  // In semaphore mode each read takes one off the count, so one signal stands for one queued
  // completion. Reads must not block, since several workers can wake for the same signal and only
  // one gets it.
  queueEvent_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
  if (epoll_ < 0 || queueEvent_ < 0) return false;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kQueueId;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, queueEvent_, &ev) != 0) return false;
  std::lock_guard<std::mutex> threads(threadsMutex_);
  for (size_t i = 0; i < workers; ++i) {
    if (!StartThread(workers_, &CNetEngine::WorkerLoop)) return false;
  }
  for (size_t i = 0; i < pollThreads; ++i) {
    if (!StartThread(pollers_, &CNetEngine::ClientPollLoop)) return false;
  }
  return true;
}

void CNetEngine::Grow(size_t sockets) {
  if (stopping_) return;
  // Rounds up and then clamps: 64 sockets give 79 / 16 = 4 threads, 65 give 80 / 16 = 5, and from
  // 241 sockets on the result is 16.
  const size_t wanted = std::clamp((sockets + kSocketsPerThread - 1) / kSocketsPerThread, kPoolFloor, kPoolCeiling);
  // A thread that cannot be started leaves the pool as it is; the next attach tries again.
  while (growWorkers_ && workers_.size() < wanted && StartThread(workers_, &CNetEngine::WorkerLoop)) {
  }
  while (growPollers_ && pollers_.size() < wanted && StartThread(pollers_, &CNetEngine::ClientPollLoop)) {
  }
}

size_t CNetEngine::workerCount() const {
  std::lock_guard<std::mutex> threads(threadsMutex_);
  return workers_.size();
}

size_t CNetEngine::pollThreadCount() const {
  std::lock_guard<std::mutex> threads(threadsMutex_);
  return pollers_.size();
}

size_t CNetEngine::blockedPollThreads() const {
  std::lock_guard<std::mutex> lock(signalMutex_);
  return blocked_;
}

// Called with the registry lock held, so the order is registry lock first, then signalMutex_.
// PollRegistry keeps to it by letting go of signalMutex_ before it locks the registry.
void CNetEngine::StoreCount(bool server, size_t size) {
  std::lock_guard<std::mutex> lock(signalMutex_);
  (server ? serverCount_ : clientCount_) = size;
}

void CNetEngine::OnRegistered() {
  size_t total;
  {
    std::lock_guard<std::mutex> lock(signalMutex_);
    total = clientCount_ + serverCount_;
  }
  signal_.notify_all();
  std::lock_guard<std::mutex> threads(threadsMutex_);
  Grow(total);
}

// The caller must guard the list. The thread gets a plain pointer to its Worker, which stays valid
// when the vector grows because the vector moves only the unique_ptr.
bool CNetEngine::StartThread(std::vector<std::unique_ptr<Worker>>& list, void (CNetEngine::*body)(Worker*)) {
  auto worker = std::make_unique<Worker>();
  Worker* self = worker.get();
  try {
    worker->thread = std::thread([this, body, self] { (this->*body)(self); });
  } catch (...) {
    return false;
  }
  list.push_back(std::move(worker));
  return true;
}

// Must not be called from one of the engine's own threads, for example inside a sink notice: that
// thread cannot reach its done event while it waits here, so the call would run out the bound and
// return -1.
int CNetEngine::Destroy(CNetEngine* engine, int64_t boundMs) {
  if (engine == nullptr) return 1;
  const int64_t deadline = platform::MonotonicMs() + boundMs;
  bool first;
  {
    // No thread is added once stopping is set, so the lists below stay as they are.
    std::lock_guard<std::mutex> threads(engine->threadsMutex_);
    first = !engine->stopping_;
    engine->stopping_ = true;
  }
  if (first) {
    // Workers end on one empty completion each, the other threads on the stop signal.
    for (size_t i = 0; i < engine->workers_.size(); ++i) engine->Queue(Completion{});
    {
      std::lock_guard<std::mutex> lock(engine->signalMutex_);
      engine->stopped_ = true;
    }
    engine->signal_.notify_all();
  }
  bool ended = true;
  for (auto* list : {&engine->workers_, &engine->pollers_, &engine->serverPoller_}) {
    for (auto& w : *list) {
      // One deadline covers all threads together: with a bound of 5000 ms, if the first thread
      // takes 3000, the others share the remaining 2000.
      const int64_t left = std::max<int64_t>(0, deadline - platform::MonotonicMs());
      if (w->thread.joinable() && !w->done.Wait(left)) ended = false;
    }
  }
  if (!ended) {
    // Never freed under a running thread: the engine stays stopping, and a later
    // Destroy finishes the work once the thread has ended.
    TAVIX_LOG_ERROR("network engine: a thread did not end within " + std::to_string(boundMs) + " ms");
    return -1;
  }
  for (auto* list : {&engine->workers_, &engine->pollers_, &engine->serverPoller_}) {
    for (auto& w : *list) {
      if (w->thread.joinable()) w->thread.join();
    }
  }
  delete engine;
  return 1;
}

CNetEngine::~CNetEngine() {
  // Only after every thread has ended: drop what the engine still holds.
  for (const Completion& c : queue_) {
    if (c.context) c.context->Release();
    if (c.key) c.key->Release();
  }
  for (auto& [id, key] : ids_) {
    std::lock_guard<std::mutex> lock(key->opsMutex);
    for (CIoContext** slot : {&key->pendingRecv, &key->pendingSend, &key->pendingAccept}) {
      if (*slot) {
        (*slot)->Release();
        key->Release();
        *slot = nullptr;
      }
    }
    key->engineId = 0;
    key->Release();
  }
  // These go after the loop above, so a key that is also in a registry is still alive when its
  // opsMutex is unlocked there.
  for (CSocketKey* key : clients_) key->Release();
  for (CSocketKey* key : servers_) key->Release();
  if (queueEvent_ >= 0) close(queueEvent_);
  if (epoll_ >= 0) close(epoll_);
}

bool CNetEngine::serverPollRunning() const {
  CLockGuard guard(serverLock_, false);
  return !serverPoller_.empty();
}

int CNetEngine::Attach(int socket, CSocketKey* key, bool server) {
  if (socket < 0 || key == nullptr) return -1;
  SetNonBlocking(socket);
  {
    // Held until engineId is set, so a worker that gets an event for the new id at once has to
    // wait instead of finding a half-filled key.
    std::lock_guard<std::mutex> ops(key->opsMutex);
    if (key->engineId != 0) return -1;
    uint64_t id;
    {
      std::lock_guard<std::mutex> lock(idsMutex_);
      // Epoll carries this id, not the key's address. Ids only count up, so a late event for a
      // detached socket finds no entry in ids_ and cannot reach a key that was attached since.
      id = nextId_++;
      key->AddRef();
      ids_[id] = key;
    }
    epoll_event ev{};
    ev.events = EPOLLONESHOT;  // armed only while an operation waits
    ev.data.u64 = id;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &ev) != 0) {
      std::lock_guard<std::mutex> lock(idsMutex_);
      ids_.erase(id);
      key->Release();
      return -1;
    }
    key->engineId = id;
    key->socket = socket;
    key->server = server;
  }
  CRWLock& lock = server ? serverLock_ : clientLock_;
  CLockGuard guard(lock, true);
  if (server && serverPoller_.empty() && !StartThread(serverPoller_, &CNetEngine::ServerPollLoop)) {
    // Detach locks the same registry exclusively, so the guard has to let go first. The key is not
    // in the registry yet, so Detach only undoes the epoll and id entries.
    guard.Unlock();
    Detach(-1, key, server);
    return -1;
  }
  key->AddRef();
  std::vector<CSocketKey*>& registry = server ? servers_ : clients_;
  registry.push_back(key);
  StoreCount(server, registry.size());
  guard.Unlock();
  OnRegistered();
  return 1;
}

// Undoes Attach in steps and can be repeated: a key that is in no registry and has engineId 0
// loses no reference. The registry goes first, so poll rounds that start later no longer see the
// key.
int CNetEngine::Detach(int socket, CSocketKey* key, bool server) {
  if (key != nullptr) {
    {
      CRWLock& lock = server ? serverLock_ : clientLock_;
      CLockGuard guard(lock, true);
      std::vector<CSocketKey*>& registry = server ? servers_ : clients_;
      const auto removed = std::count(registry.begin(), registry.end(), key);
      registry.erase(std::remove(registry.begin(), registry.end(), key), registry.end());
      for (auto i = removed; i > 0; --i) key->Release();
      if (removed > 0) StoreCount(server, registry.size());
    }
    std::vector<Completion> cancelled;
    uint64_t id = 0;
    {
      std::lock_guard<std::mutex> ops(key->opsMutex);
      id = key->engineId;
      // From here on Post refuses the key, and OnSocketReady sees that the id no longer matches,
      // even if it found the key in ids_ before the entry is erased below.
      key->engineId = 0;
      if (id != 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, key->socket, nullptr);
      for (CIoContext** slot : {&key->pendingRecv, &key->pendingSend, &key->pendingAccept}) {
        if (*slot) cancelled.push_back(Completion{key, *slot, false, false, 0});
        *slot = nullptr;
      }
    }
    if (id != 0) {
      std::lock_guard<std::mutex> lock(idsMutex_);
      ids_.erase(id);
    }
    // Queued, not dispatched here, so the notices run on a worker and do not lock the key in the
    // caller's thread. Each completion still owns the operation's references, which Dispatch
    // drops.
    for (const Completion& c : cancelled) Queue(c);
    if (id != 0) key->Release();
  }
  if (socket >= 0) close(socket);
  return 1;
}

int CNetEngine::AttachClient(int socket, CSocketKey* key) { return Attach(socket, key, false); }
int CNetEngine::AttachServer(int socket, CSocketKey* key) { return Attach(socket, key, true); }
int CNetEngine::DetachClient(int socket, CSocketKey* key) { return Detach(socket, key, false); }
int CNetEngine::DetachServer(int socket, CSocketKey* key) { return Detach(socket, key, true); }

// The slot argument selects the kind of operation, and each slot holds one at a time. Nothing is
// read or written here: arming the socket makes epoll check its state, so data that has already
// arrived still wakes a worker. The notice may run before the caller sees the 1.
int CNetEngine::Post(CSocketKey* key, CIoContext* context, CIoContext* CSocketKey::*slot) {
  if (key == nullptr || context == nullptr) return -1;
  std::lock_guard<std::mutex> ops(key->opsMutex);
  if (key->engineId == 0) return -1;
  if (key->*slot != nullptr) return -2;
  key->*slot = context;
  Rearm(key);
  return 1;
}

int CNetEngine::PostRecv(CSocketKey* key, CIoContext* context) {
  if (context == nullptr || context->buffer == nullptr || context->total == 0 ||
      context->transport == Transport::None) {
    return -1;
  }
  context->operation = IoOperation::Receive;
  return Post(key, context, &CSocketKey::pendingRecv) < 0 ? -1 : 1;
}

int CNetEngine::PostSend(CSocketKey* key, CIoContext* context) {
  if (context == nullptr || context->buffer == nullptr || context->transport == Transport::None) return -1;
  context->operation = IoOperation::Send;
  context->done = 0;
  return Post(key, context, &CSocketKey::pendingSend) < 0 ? -1 : 1;
}

int CNetEngine::PostAccept(CSocketKey* key, CIoContext* context) {
  int result = -1;
  if (context != nullptr) {
    context->operation = IoOperation::Accept;
    result = Post(key, context, &CSocketKey::pendingAccept);
  }
  if (result < 0) {
    // Not attached, or an accept already waits on this listener.
    const int error = result == -2 ? EALREADY : ENOTSOCK;
    char line[128];
    std::snprintf(line, sizeof line, "IOCP AcceptEx Failed, SOCKET=%d, WSAGetLastError=%d-%d!\n",
                  key ? key->socket : -1, error, errno);
    WriteNetFailureLog(line);
  }
  return result < 0 ? -1 : result;
}

// One-shot arming is used up by each event, so this has to follow a round of tries as well as a
// post. Receive and accept share EPOLLIN; a waiting receive and send together give EPOLLIN |
// EPOLLOUT | EPOLLONESHOT.
void CNetEngine::Rearm(CSocketKey* key) {
  uint32_t events = 0;
  if (key->pendingRecv || key->pendingAccept) events |= EPOLLIN;
  if (key->pendingSend) events |= EPOLLOUT;
  // Nothing waiting: the socket stays disarmed, so a hang-up cannot spin the workers.
  if (events == 0 || key->engineId == 0) return;
  epoll_event ev{};
  ev.events = events | EPOLLONESHOT;
  ev.data.u64 = key->engineId;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, key->socket, &ev);
}

void CNetEngine::Queue(const Completion& completion) {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(completion);
  }
  const uint64_t one = 1;
  if (write(queueEvent_, &one, sizeof one) != sizeof one) TAVIX_LOG_ERROR("network engine: queue signal failed");
}

int CNetEngine::NextLocalPort() {
  std::lock_guard<std::mutex> lock(portMutex_);
  int taken = ++portCounter_;
  if (taken >= 20000) {
    portCounter_ = 10000;
    taken = 10000;
  }
  ++portCounter_;
  return taken;
}

void CNetEngine::WorkerLoop(Worker* self) {
  pthread_setname_np(pthread_self(), "relay-io");
  epoll_event events[kMaxEvents];
  bool running = true;
  while (running) {
    const int n = epoll_wait(epoll_, events, kMaxEvents, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // the engine is gone
    }
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 != kQueueId) {
        OnSocketReady(events[i].data.u64, events[i].events);
        continue;
      }
      uint64_t count = 0;
      if (read(queueEvent_, &count, sizeof count) != sizeof count) continue;  // another worker took it
      Completion c;
      {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.empty()) continue;
        c = queue_.front();
        queue_.pop_front();
      }
      if (c.key == nullptr) {
        // One batch holds at most one event for the queue, so a worker takes a single stop request
        // and leaves the others for the remaining workers.
        running = false;  // after the rest of this batch
      } else {
        Dispatch(c);
      }
    }
  }
  self->done.Set();
}

void CNetEngine::OnSocketReady(uint64_t id, uint32_t events) {
  CSocketKey* key = nullptr;
  {
    std::lock_guard<std::mutex> lock(idsMutex_);
    auto it = ids_.find(id);
    if (it == ids_.end()) return;  // detached meanwhile
    key = it->second;
    key->AddRef();
  }
  std::vector<Completion> finished;
  {
    std::lock_guard<std::mutex> ops(key->opsMutex);
    if (key->engineId == id) {
      const bool failed = (events & (EPOLLERR | EPOLLHUP)) != 0;
      // An error or hang-up runs every try, so that the system call itself reports the end or the
      // error and the waiting operation completes.
      if (failed || (events & EPOLLIN)) {
        TryReceive(key, finished);
        TryAccept(key, finished);
      }
      if (failed || (events & EPOLLOUT)) TrySend(key, finished);
      Rearm(key);
    }
  }
  // Dispatched after opsMutex is released: a sink may post its next operation from inside the
  // notice, and Post takes that same non-recursive mutex.
  for (const Completion& c : finished) Dispatch(c);
  key->Release();
}

void CNetEngine::TryReceive(CSocketKey* key, std::vector<Completion>& out) {
  CIoContext* ctx = key->pendingRecv;
  if (ctx == nullptr) return;
  ssize_t n;
  if (ctx->transport == Transport::Datagram) {
    socklen_t len = sizeof ctx->peer;
    n = recvfrom(key->socket, ctx->buffer->data(), ctx->total, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&ctx->peer),
                 &len);
  } else {
    n = recv(key->socket, ctx->buffer->data(), ctx->total, MSG_DONTWAIT);
  }
  if (n < 0 && WouldBlock(errno)) return;
  key->pendingRecv = nullptr;
  // On a stream, 120 bytes give ok with bytes 120, and 0 bytes give closed without ok. An error
  // gives neither, and an empty datagram is turned into ok with 0 bytes on the next line.
  Completion c{key, ctx, n > 0, n == 0 && ctx->transport == Transport::Stream, n > 0 ? static_cast<size_t>(n) : 0};
  if (n == 0 && ctx->transport == Transport::Datagram) c.ok = true;
  out.push_back(c);
}

void CNetEngine::TrySend(CSocketKey* key, std::vector<Completion>& out) {
  CIoContext* ctx = key->pendingSend;
  if (ctx == nullptr) return;
  bool failed = false;
  // Partial sends are continued here until the whole buffer is out.
  while (ctx->done < ctx->total) {
    const uint8_t* data = ctx->buffer->data() + ctx->done;
    const size_t left = ctx->total - ctx->done;
    ssize_t n;
    if (ctx->transport == Transport::Datagram) {
      n = sendto(key->socket, data, left, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&ctx->peer),
                 sizeof ctx->peer);
    } else {
      n = send(key->socket, data, left, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    // The progress stays in ctx->done: if 600 of 1000 bytes are out when the socket fills up, the
    // next EPOLLOUT goes on with the last 400.
    if (n < 0 && WouldBlock(errno)) return;
    if (n <= 0) {
      failed = true;
      break;
    }
    ctx->done += static_cast<size_t>(n);
  }
  key->pendingSend = nullptr;
  out.push_back(Completion{key, ctx, !failed, false, ctx->done});
}

void CNetEngine::TryAccept(CSocketKey* key, std::vector<Completion>& out) {
  CIoContext* ctx = key->pendingAccept;
  if (ctx == nullptr) return;
  socklen_t len = sizeof ctx->peer;
  const int fd = accept4(key->socket, reinterpret_cast<sockaddr*>(&ctx->peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0 && (WouldBlock(errno) || errno == ECONNABORTED)) return;
  key->pendingAccept = nullptr;
  if (fd >= 0) {
    if (ctx->acceptSocket >= 0) close(ctx->acceptSocket);
    ctx->acceptSocket = fd;
  }
  out.push_back(Completion{key, ctx, fd >= 0, false, 0});
}

void CNetEngine::Dispatch(const Completion& c) {
  CSocketKey* key = c.key;
  CIoContext* ctx = c.context;
  if (c.closed) {
    // Other notices and polls hold the key's lock shared and can overlap; the close notice holds
    // it exclusively and so runs alone for this key.
    CLockGuard guard(key->lock, true);
    if (INetIoSink* sink = key->sink.load()) sink->OnClosed(key->context, key->socket);
  } else if (ctx != nullptr) {
    CLockGuard guard(key->lock, false);
    INetIoSink* sink = key->sink.load();
    switch (sink ? ctx->operation : IoOperation::Cancelled) {
      case IoOperation::Receive:
        sink->OnRecvDone(key->context, key->socket, c.ok ? ctx->buffer->data() : nullptr, c.bytes, c.ok);
        break;
      case IoOperation::Send:
        sink->OnSendDone(key->context, key->socket, ctx->tag, c.ok);
        break;
      case IoOperation::Accept:
        if (c.ok) {
          char ip[INET_ADDRSTRLEN] = {};
          inet_ntop(AF_INET, &ctx->peer.sin_addr, ip, sizeof ip);
          sink->OnAcceptDone(key->context, key->socket, ctx->acceptSocket, ip, ntohs(ctx->peer.sin_port), true);
        } else {
          sink->OnAcceptDone(key->context, key->socket, -1, nullptr, 0, false);
        }
        break;
      case IoOperation::Cancelled:
        break;
    }
  }
  // The guard has already been released, which matters because the lock is part of the key and
  // this may be the key's last reference.
  if (ctx) ctx->Release();
  key->Release();
}

void CNetEngine::PollRegistry(CRWLock& lock, std::vector<CSocketKey*>& registry, const size_t& count,
                              uint8_t* scratch, size_t capacity) {
  for (;;) {
    {
      // Nothing to poll: wait, without a time limit, for a socket or the stop.
      std::unique_lock<std::mutex> signal(signalMutex_);
      // The count is passed by reference and read under signalMutex_, the mutex it is written
      // under, so a registration between the test and the wait cannot be missed.
      if (count == 0 && !stopped_) {
        ++blocked_;
        signal_.wait(signal, [&] { return stopped_ || count != 0; });
        --blocked_;
      }
      if (stopped_) return;
    }
    std::vector<CSocketKey*> keys;
    {
      CLockGuard guard(lock, false);
      for (CSocketKey* key : registry) {
        key->AddRef();
        keys.push_back(key);
      }
    }
    // Each key is polled under its own lock (shared), so a released socket (sink
    // cleared under the lock, exclusive) is never polled afterwards.
    bool idle = true;
    for (CSocketKey* key : keys) {
      {
        CLockGuard guard(key->lock, false);
        INetIoSink* sink = key->sink.load();
        // A return of 0 from a sink makes the next round start without the pause. The client poll
        // threads walk the same registry, so OnPoll can run for one key on several threads at
        // once.
        if (sink && sink->OnPoll(key->context, key->socket, scratch, capacity) == 0) idle = false;
      }
      key->Release();
    }
    if (idle) {
      std::unique_lock<std::mutex> signal(signalMutex_);
      // A new registration does not cut this pause short, because the condition looks only at
      // stopped_; a new socket may wait about 10 ms for its first poll.
      if (!signal_.wait_for(signal, std::chrono::milliseconds(kIdlePauseMs), [&] { return stopped_; })) {
        timedWakeups_.fetch_add(1);
      }
    }
  }
}

void CNetEngine::ClientPollLoop(Worker* self) {
  pthread_setname_np(pthread_self(), "relay-poll");
  std::vector<uint8_t> scratch(kPollScratchBytes);
  PollRegistry(clientLock_, clients_, clientCount_, scratch.data(), scratch.size());
  self->done.Set();
}

void CNetEngine::ServerPollLoop(Worker* self) {
  pthread_setname_np(pthread_self(), "relay-listen");
  PollRegistry(serverLock_, servers_, serverCount_, nullptr, 0);
  self->done.Set();
}

}  // namespace tavix::relaynet
