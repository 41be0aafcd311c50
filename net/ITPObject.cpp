/*
 * Shared ground of the TCP objects: settings, queue clean-up, timers and default answers for
 * operations that a derived class may not offer. The setters change their fields under lock_,
 * while the listener is an atomic pointer that can be exchanged without it. RunTimers collects the
 * due timers under the lock and calls the listener after releasing it. Queued DataRow blocks are
 * held as raw pointers with a reference each, so a queue has to be emptied through ReleaseQueue.
 */
#include "net/ITPObject.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <new>
#include <utility>

#include "net/CNullMutex.h"
#include "platform/Clock.h"

namespace tavix::net {

namespace {

// The reference taken here is the one the destructor gives back, for a lock passed in as well as
// for one made here.
CNewMutex* TakeLock(CNewMutex* lock) {
  CNewMutex* chosen = lock != nullptr ? lock : new CNullMutex();
  chosen->AddRef();
  return chosen;
}

}  // namespace

int TPStartup() { return 0; }

ITPObject::ITPObject(ITPListener* listener, CNewMutex* lock, uintptr_t user)
    : listener_(listener), user_(user), recvBuffer_(new char[kDefaultRecvBufferSize]), lock_(TakeLock(lock)) {}

ITPObject::~ITPObject() {
  clients_.clear();
  // Destroying a deque of raw pointers would release nothing, so every queue is emptied by hand.
  // This happens in the body, while the pool_ member still exists.
  ReleaseQueue(ownQueue_);
  for (auto& entry : sendQueues_) ReleaseQueue(entry.second);
  sendQueues_.clear();
  timers_.clear();
  // The lock goes last, after everything it guards has been cleared.
  lock_->Release();
}

void ITPObject::ReleaseQueue(TPSendQueue& queue) {
  while (!queue.empty()) {
    DataRow* row = queue.front();
    queue.pop_front();
    row->Release();
  }
}

int ITPObject::CloseClient(uint32_t) { return kTPErrorUnsupported; }
int ITPObject::Listen(const char*, uint16_t) { return kTPErrorUnsupported; }
int ITPObject::ConnectFrom(const char*, uint16_t, const char*, uint16_t) { return kTPErrorUnsupported; }
int ITPObject::Connect(const char*, uint16_t) { return kTPErrorUnsupported; }
int ITPObject::Close() { return 0; }

// The base has a single queue and ignores the client id.
TPSendQueue* ITPObject::GetSendQueue(uint32_t) { return &ownQueue_; }

int ITPObject::ClearSendQueue() {
  CNewMutexGuard guard(*lock_);
  ReleaseQueue(ownQueue_);
  return 0;
}

int ITPObject::AddToFdSets(int* highest, TPFdSet* readSet, TPFdSet* writeSet) {
  if (socket_ >= 0) {
    if (readSet != nullptr) readSet->Add(socket_);
    if (writeSet != nullptr) writeSet->Add(socket_);
    if (highest != nullptr && socket_ > *highest) *highest = socket_;
  }
  return 0;
}

int ITPObject::ProcessFdSets(int* ready, TPFdSet* readSet, TPFdSet* writeSet, int*) {
  // select counts a socket once for each set it is ready in. A socket ready for reading and
  // writing therefore lowers a count of 2 to 0; the second test needs a count above 0 so that it
  // never turns negative here.
  if (ready == nullptr || socket_ < 0) return 0;
  if (readSet != nullptr && readSet->Contains(socket_)) --*ready;
  if (*ready > 0 && writeSet != nullptr && writeSet->Contains(socket_)) --*ready;
  return 0;
}

// The release store pairs with the acquire load in Listener(). A RunTimers pass already under way
// keeps the pointer it loaded, so the old listener must stay alive until that pass is over.
void ITPObject::SetListener(ITPListener* listener) { listener_.store(listener, std::memory_order_release); }

int ITPObject::SetTimeouts(long seconds, long microseconds) {
  if (seconds < 0 || microseconds < 0) return -1;
  CNewMutexGuard guard(*lock_);
  timeoutSeconds_ = seconds;
  timeoutMicroseconds_ = microseconds;
  return 0;
}

int ITPObject::SetRecvBufferSize(int size) {
  if (size < 1 || size > kMaxRecvBufferSize) return -1;
  CNewMutexGuard guard(*lock_);
  // The new buffer is allocated before the old one is given up, so a failure changes nothing.
  // Bytes in the old buffer are not carried over.
  char* buffer = new (std::nothrow) char[size];
  if (buffer == nullptr) return kTPErrorIncomplete;
  recvBuffer_.reset(buffer);
  recvBufferSize_ = size;
  return 0;
}

void ITPObject::SetNoDelay(bool on) {
  CNewMutexGuard guard(*lock_);
  noDelay_ = on;
}

void ITPObject::SetSocketBufferSizes(int receiveBytes, int sendBytes) {
  CNewMutexGuard guard(*lock_);
  socketRecvBufferSize_ = receiveBytes;
  socketSendBufferSize_ = sendBytes;
}

void ITPObject::SetQueueReportThreshold(int threshold) {
  CNewMutexGuard guard(*lock_);
  queueReportThreshold_ = threshold;
}

void ITPObject::AddTimer(uint32_t timerId, int64_t firstDelayMs, int64_t intervalMs, bool repeat, uintptr_t user) {
  TPTimerRecord timer;
  timer.firstDelayMs = firstDelayMs;
  timer.intervalMs = intervalMs;
  timer.repeat = repeat;
  timer.user = user;
  timer.startMs = platform::MonotonicMs();
  CNewMutexGuard guard(*lock_);
  // Replacing a timer also clears its last firing, so the first delay counts again from now.
  timers_[timerId] = timer;
}

uint16_t ITPObject::GetLocalPort() const {
  if (socket_ < 0) return 0;
  sockaddr_in addr{};
  socklen_t len = sizeof(addr);
  // The system is asked because a socket bound to port 0 gets its real port only from there.
  if (getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

uint32_t ITPObject::NextClientId() {
  static std::atomic<uint32_t> counter{0};
  // fetch_add returns the value before the addition, hence the + 1. Relaxed order is enough, since
  // only the uniqueness of the number matters.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint16_t ITPObject::NextSendTag() { return ++sendTag_; }

bool ITPObject::SetNonBlocking(int socket) {
  // The present flags are read first so that adding O_NONBLOCK keeps the others.
  const int flags = fcntl(socket, F_GETFL, 0);
  return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

void ITPObject::ApplySocketBufferSizes(int socket) const {
  if (socketRecvBufferSize_ > 0) {
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &socketRecvBufferSize_, sizeof(socketRecvBufferSize_));
  }
  if (socketSendBufferSize_ > 0) {
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &socketSendBufferSize_, sizeof(socketSendBufferSize_));
  }
}

void ITPObject::RunTimers() {
  ITPListener* listener = Listener();
  if (listener == nullptr) return;
  const int64_t now = platform::MonotonicMs();
  // Due timers are copied out so that no iterator into timers_ is held during the callbacks, which
  // may add or replace timers.
  std::vector<std::pair<uint32_t, uintptr_t>> fired;
  {
    CNewMutexGuard guard(*lock_);
    for (auto it = timers_.begin(); it != timers_.end();) {
      TPTimerRecord& t = it->second;
      // With a first delay of 100, an interval of 50 and a start at 1000, the timer is due at
      // 1100. If the pass comes only at 1130, the next firing is due at 1180: the interval runs
      // from the actual firing, and missed ones are not made up.
      const bool due = t.lastFiredMs != 0 ? now - t.lastFiredMs >= t.intervalMs : now - t.startMs >= t.firstDelayMs;
      if (!due) {
        ++it;
        continue;
      }
      fired.emplace_back(it->first, t.user);
      if (!t.repeat) {
        it = timers_.erase(it);
      } else {
        // 0 means not fired yet, so a clock reading of 0 is stored as 1.
        t.lastFiredMs = now != 0 ? now : 1;
        ++it;
      }
    }
  }
  for (const auto& [id, user] : fired) {
    if (listener->onTimer(id, user) == 1) {
      CNewMutexGuard guard(*lock_);
      // Erasing goes by id: a one-shot timer is already gone, but one that the callback has just
      // added under the same id is removed too if it returns 1.
      timers_.erase(id);
    }
  }
}

}  // namespace tavix::net
