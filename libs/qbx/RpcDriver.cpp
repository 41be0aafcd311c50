// The host side of the message driver.
#include "libs/qbx/RpcDriver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/qbx/Memory.h"
#include "libs/qbx/QbxLog.h"
#include "platform/Log.h"
#include "sdk/trimedia/TmMan.h"

namespace tavix::qbx {
namespace {

constexpr uint32_t kWaitMs = 30000;
constexpr uint32_t kSyncWaitMs = 20000;
constexpr uint32_t kSilentMs = 15000;

std::atomic<uint32_t> g_waitPercent{100};

// rpc_setup leads from kNone to kSetUp and rpc_start on to kRunning; rpc_stop goes through
// kStopping back to kSetUp, and rpc_teardown ends at kNone. The waits test this state after waking
// to tell a stop from an answer.
enum State { kNone = 0, kSetUp = 1, kRunning = 2, kStopping = 3 };

struct Entry {
  uint32_t code;
  RpcHandler handler;
  void* user;
};

// The request lock: one request in flight per DSP, taken with a time-out.
class RequestLock {
 public:
  bool LockFor(uint32_t ms) {
    std::unique_lock<std::mutex> guard(mutex_);
    // On a time-out the lock stays with its holder, and the caller must not unlock it.
    if (!freed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  void Unlock() {
    {
      // The mutex is released before the notify, so the woken waiter doesn't run straight into it.
      std::lock_guard<std::mutex> guard(mutex_);
      held_ = false;
    }
    freed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  bool held_ = false;
};

// Holds the request lock for a scope once taken.
class RequestGuard {
 public:
  explicit RequestGuard(RequestLock& lock) : lock_(lock) {}
  ~RequestGuard() { Unlock(); }
  RequestGuard(const RequestGuard&) = delete;
  RequestGuard& operator=(const RequestGuard&) = delete;
  bool LockFor(uint32_t ms) { return held_ = lock_.LockFor(ms); }
  void Unlock() {
    // Does nothing unless this guard took the lock, so an early Unlock followed by the destructor
    // is fine, and so is a LockFor that timed out.
    if (held_) lock_.Unlock();
    held_ = false;
  }

 private:
  RequestLock& lock_;
  bool held_ = false;
};

struct Driver {
  // From RPCA.
  uint8_t* toHost = nullptr;
  uint8_t* toDsp = nullptr;
  // 0 until the sync has succeeded; until then a payload of one word or more is refused.
  std::atomic<uint32_t> areaSize{0};

  std::mutex listMutex;
  std::vector<Entry> handlers;  // most recently matched first, catch-alls last

  RequestLock request;
  // Wakes the sync thread: handed to the message channel at set-up, and also set by rpc_stop.
  TmHostEvent* arrival = nullptr;
  // Works as a token for the host-to-DSP area: set while the area is free, taken by rpc_call
  // before it writes there.
  TmHostEvent* ack = nullptr;
  // Set when the DSP's STUP message arrives. Until then rpc_call returns 3.
  std::atomic<bool> setupSeen{false};
  std::atomic<bool> threadRunning{false};
  // Handlers work on this copy of the DSP-to-host area, and Handle writes it back afterwards.
  std::vector<uint8_t> scratch;

  tmmanHandle handle = 0;
  tmmanHandle channel = 0;
  tmmanHandle managerEvent = 0;
  int dsp = 0;
  std::atomic<int> state{kNone};
  std::thread thread;
};

std::once_flag g_versionLine;

// Never destroyed: the process-exit work of the layer still tears the drivers down.
Driver* DriverOf(int dsp) {
  static Driver* drivers = new Driver[kMaxDsps];
  return dsp >= 0 && dsp < kMaxDsps ? &drivers[dsp] : nullptr;
}

void Dispatch(Driver& d, uint32_t* message, uint8_t* payload, uint32_t payloadBytes) {
  RpcHandler handler = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> guard(d.listMutex);
    for (size_t i = 0; i < d.handlers.size(); ++i) {
      Entry e = d.handlers[i];
      if (e.code != message[1] && e.code != 0) continue;
      // The matched entry moves to the front, but a catch-all stays at the back, where it can't
      // hide a specific code. With A, B, catch-all, a message for B leaves B, A, catch-all.
      if (e.code != 0 && i != 0) {
        d.handlers.erase(d.handlers.begin() + static_cast<std::ptrdiff_t>(i));
        d.handlers.insert(d.handlers.begin(), e);
      }
      handler = e.handler;
      user = e.user;
      break;
    }
  }
  // Called after the list lock is released, so a handler may register or unregister without a
  // deadlock. It sees the message from the code word on.
  if (handler) handler(user, message + 1, payload, payloadBytes);
}

void PostFail(Driver& d) {
  // Built to look like a message from the DSP, but it goes to the local handlers and is not sent.
  uint32_t message[6] = {kReplyHigh, kCodeFail, 0, 0, 0, 0};
  Dispatch(d, message, nullptr, 0);
}

void RestartLine(int place) { LogWrite(kLogDriver, "==>QBX host restart at:%s:%d\n", "RpcDriver", place); }

// Takes the next DSP message, waiting on the arrival event up to `ms` of board time.
int ReceiveWithin(Driver& d, uint32_t message[6], uint32_t ms) {
  uint64_t deadline = TmClockNowMs() + ms;
  for (;;) {
    // The channel is read before each wait, so a message already queued is taken at once. Returns
    // 0 with a message, 1 on time-out, 3 on a stop.
    if (tmmanMessageReceive(d.channel, message) == tmmanOK) return 0;
    if (d.state.load() != kRunning) return 3;
    uint64_t now = TmClockNowMs();
    if (now >= deadline) return 1;
    int rc = TmEventWait(d.arrival, static_cast<uint32_t>(std::min<uint64_t>(deadline - now, 0xFFFFFFF0u)));
    if (rc == 3) return 3;
  }
}

// One DSP message: payload in from the DSP-to-host area, handlers, reply back.
// False when the message cannot be taken (a payload over the area).
bool Handle(Driver& d, uint32_t message[6]) {
  // Messages with another head and ALIV count as taken without reaching a handler. They still end
  // the thread's current wait, so ALIV keeps the silence limit from running out.
  if ((message[0] & 0xFFFF0000u) != kReplyHigh || message[1] == kCodeAliv) return true;
  if (message[1] == kCodeStup) d.setupSeen = true;
  // The low 16 bits hold the payload's byte count, rounded up to whole words: 5 becomes 8.
  uint32_t length = ((message[0] & 0xFFFFu) + 3u) & ~3u;
  uint32_t area = d.areaSize.load();
  if (length > area || length > d.scratch.size()) {
    LogWrite(kLogDriver, "dsp %d: message 0x%08x announces %u payload bytes, area %u: refused\n", d.dsp + 1,
             message[1], length, area);
    return false;
  }
  if (length) std::memcpy(d.scratch.data(), d.toHost, length);
  Dispatch(d, message, d.scratch.data(), length);
  // The handlers' reply must be in the area before the caller signals the manager event.
  if (length) std::memcpy(d.toHost, d.scratch.data(), length);
  return true;
}

void SyncThread(Driver* dp) {
  Driver& d = *dp;
  TAVIX_LOG_DEBUG("host side sync channel started");
  uint32_t message[6] = {};
  int rc = ReceiveWithin(d, message, ScaledWaitMs(kSyncWaitMs));
  bool synced = false;
  if (rc == 0 && (message[0] & 0xFFFF0000u) == kReplyHigh && message[1] == kCodeRpca) {
    uint32_t size = message[2];
    // The RPCA message carries the area size and the places of both areas. A size of 0 or above
    // 65536 leaves the pointers null and fails the sync.
    uint8_t* toDsp = size && size <= 0x10000 ? SdramHost(d.dsp, message[3], size) : nullptr;
    uint8_t* toHost = size && size <= 0x10000 ? SdramHost(d.dsp, message[4], size) : nullptr;
    if (toDsp && toHost) {
      d.toDsp = toDsp;
      d.toHost = toHost;
      d.scratch.assign(size, 0);
      // Stored after the pointers and the scratch buffer, so a thread that reads the new size also
      // finds them in place.
      d.areaSize = size;
      synced = true;
    } else {
      LogWrite(kLogDriver, "dsp %d: sync areas outside the DSP memory\n", d.dsp + 1);
    }
  }
  if (rc == 0) tmmanEventSignal(d.managerEvent);
  if (synced) {
    Dispatch(d, message, nullptr, 0);
  } else if (d.state.load() == kRunning) {
    LogWrite(kLogDriver, "dsp %d: sync failed (%s)\n", d.dsp + 1, rc ? "no message" : "first message not RPCA");
    PostFail(d);
  }
  while (synced && d.state.load() == kRunning) {
    bool lost = false;
    // Takes everything queued before waiting again, as one wake-up may stand for several messages.
    while (d.state.load() == kRunning && tmmanMessageReceive(d.channel, message) == tmmanOK) {
      bool taken = Handle(d, message);
      tmmanEventSignal(d.managerEvent);
      if (!taken) {
        lost = true;
        break;
      }
    }
    if (lost) {
      PostFail(d);
      break;
    }
    if (d.state.load() != kRunning) break;
    // The silence limit starts afresh with each wait. Results other than 1 lead back to the
    // channel and the state test.
    rc = TmEventWait(d.arrival, ScaledWaitMs(kSilentMs));
    if (rc == 1 && d.state.load() == kRunning) {
      // A message may have come in just as the wait ended.
      if (tmmanMessageReceive(d.channel, message) == tmmanOK) {
        bool taken = Handle(d, message);
        tmmanEventSignal(d.managerEvent);
        if (taken) continue;
      }
      RestartLine(3);
      PostFail(d);
      break;
    }
  }
  // The thread's last step; rpc_stop polls this flag. After a failure the state is still kRunning,
  // although no thread is receiving.
  d.threadRunning = false;
}

}  // namespace

// Multiplied in 64 bits so that a large percentage can't overflow. At 50 percent, 30000 becomes
// 15000.
uint32_t ScaledWaitMs(uint32_t ms) { return static_cast<uint32_t>(uint64_t(ms) * g_waitPercent.load() / 100); }
uint32_t SetWaitPercent(uint32_t percent) { return g_waitPercent.exchange(std::max<uint32_t>(percent, 1)); }

int rpc_setup(int dsp) {
  Driver* d = DriverOf(dsp);
  if (!d) return 6;
  std::call_once(g_versionLine, [] {
    TAVIX_LOG_DEBUG("message driver on the host side, version 1.1.3 (interrupt mode)");
  });
  if (d->state.load() != kNone) return 0;
  d->dsp = dsp;
  d->arrival = TmEventCreate(0);
  d->ack = TmEventCreate(0);
  if (!d->arrival || !d->ack) return 2;
  int rc = tmmanDSPOpen(static_cast<uint32_t>(dsp), &d->handle);
  if (rc != tmmanOK) return rc;
  rc = tmmanMessageCreate(d->handle, "RPCSync", d->arrival, 2, &d->channel);
  if (rc != tmmanOK) return rc;
  rc = tmmanEventCreate(d->handle, "RPCSyncAck", d->ack, 2, &d->managerEvent);
  if (rc != tmmanOK) return rc;
  // Set last, so the other calls treat the driver as absent until every handle exists.
  d->state = kSetUp;
  return 0;
}

int rpc_start(int dsp) {
  Driver* d = DriverOf(dsp);
  if (!d || d->state.load() == kNone) return 2;
  // A thread that ended by itself is still joinable, and assigning a new one over it would
  // terminate the process.
  if (d->thread.joinable()) d->thread.join();
  // Marks the area as free, so the first rpc_call gets past its first wait.
  TmEventSet(d->ack);
  // Must come before the thread starts, since its loops end in any other state.
  d->state = kRunning;
  d->threadRunning = true;
  try {
    d->thread = std::thread(SyncThread, d);
  } catch (...) {
    d->threadRunning = false;
    d->state = kSetUp;
    return 2;
  }
  return 0;
}

int rpc_stop(int dsp) {
  Driver* d = DriverOf(dsp);
  if (!d || d->state.load() == kSetUp || d->state.load() == kNone) return 0;
  // Changed before the events are set, so whoever wakes already sees the stop.
  d->state = kStopping;
  TmEventSet(d->arrival);
  TmEventSet(d->ack);
  {
    RequestGuard guard(d->request);
    // Gives a request in flight time to leave. The result isn't checked, so the stop goes on after
    // a time-out too.
    guard.LockFor(ScaledWaitMs(kWaitMs));
    d->setupSeen = false;
  }
  // Waits up to 200 x 10 ms, about two seconds. If the thread is still busy, 1 is returned and the
  // state stays kStopping, so the stop can be tried again.
  for (int i = 0; i < 200 && d->threadRunning.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (d->threadRunning.load()) return 1;
  if (d->thread.joinable()) d->thread.join();
  d->state = kSetUp;
  return 0;
}

void rpc_teardown(int dsp) {
  Driver* d = DriverOf(dsp);
  if (!d || d->state.load() == kNone) return;
  rpc_stop(dsp);
  // Still joinable when rpc_stop gave up. This join has no time limit, because the thread uses the
  // objects destroyed below.
  if (d->thread.joinable()) {
    d->state = kStopping;
    TmEventSet(d->arrival);
    d->thread.join();
  }
  TmEventSet(d->ack);
  RequestGuard guard(d->request);
  guard.LockFor(ScaledWaitMs(kWaitMs));
  // The channel and the manager event go before the DSP handle they were created on, and before
  // the host events they were given.
  if (d->channel) tmmanMessageDestroy(d->channel);
  if (d->managerEvent) tmmanEventDestroy(d->managerEvent);
  if (d->handle) tmmanDSPClose(d->handle);
  TmEventDestroy(d->arrival);
  TmEventDestroy(d->ack);
  d->arrival = d->ack = nullptr;
  d->channel = d->managerEvent = d->handle = 0;
  d->toHost = d->toDsp = nullptr;
  d->areaSize = 0;
  d->scratch.clear();
  d->setupSeen = false;
  d->state = kNone;
  std::lock_guard<std::mutex> list(d->listMutex);
  // Handlers don't outlive a teardown and must be registered again.
  d->handlers.clear();
}

int rpc_call(int dsp, const uint32_t message[4], void* payload, uint32_t length, bool noWait) {
  Driver* d = DriverOf(dsp);
  if (!d || d->state.load() == kNone) return 3;
  RequestGuard lock(d->request);
  if (!lock.LockFor(ScaledWaitMs(kWaitMs))) return 1;
  if (d->state.load() != kRunning || !d->setupSeen.load()) return 3;
  // Waits until the area is free. After a noWait call the token is still out, so the next call
  // waits here for the DSP's answer to it.
  int rc = TmEventWait(d->ack, ScaledWaitMs(kWaitMs));
  if (rc != 0) {
    // Released first, so the handlers called by PostFail don't run with the request lock held.
    lock.Unlock();
    RestartLine(1);
    PostFail(*d);
    return rc;
  }
  // Tested again because rpc_stop sets the same event to wake waiting callers. The token is put
  // back on this and the later early returns.
  if (d->state.load() != kRunning || !d->setupSeen.load()) {
    TmEventSet(d->ack);
    return 3;
  }
  // Only whole words travel: a length of 10 sends 8 bytes. A null payload sends none.
  uint32_t words = payload ? length / 4 : 0;
  if (words * 4 > d->areaSize.load()) {
    TmEventSet(d->ack);
    LogWrite(kLogDriver, "rpc_call: payload of %u bytes over the area of dsp %d\n", length, dsp + 1);
    return 6;
  }
  if (words) std::memcpy(d->toDsp, payload, words * 4);
  uint32_t full[6] = {message[0], message[1], message[2], message[3], 0, 0};
  rc = rpc_message_send(d->channel, full);
  if (rc != tmmanOK) {
    TmEventSet(d->ack);
    LogWrite(kLogDriver, "rpc_message_send failed. dspId:%d, error code:0x%x\n", dsp + 1, rc);
    return rc;
  }
  // Returns without putting the token back; the DSP's acknowledgement does that.
  if (noWait) return 0;
  rc = TmEventWait(d->ack, ScaledWaitMs(kWaitMs));
  if (rc != 0) {
    lock.Unlock();
    RestartLine(2);
    PostFail(*d);
    return rc;
  }
  if (d->state.load() != kRunning) {
    // Woken by a stop, not by the DSP.
    TmEventSet(d->ack);
    return 3;
  }
  TmEventSet(d->ack);
  // The answer comes back in the area the request was written to. The request lock is still held,
  // so the next call can't overwrite it during the copy.
  if (words) std::memcpy(payload, d->toDsp, words * 4);
  return 0;
}

int rpc_register_dispatcher2(int dsp, uint32_t code, RpcHandler handler, void* user) {
  Driver* d = DriverOf(dsp);
  if (!d || !handler) return 3;
  std::lock_guard<std::mutex> guard(d->listMutex);
  // The newest handler for a code comes first and wins; among catch-alls the oldest does.
  if (code != 0)
    d->handlers.insert(d->handlers.begin(), Entry{code, handler, user});
  else
    d->handlers.push_back(Entry{code, handler, user});
  return 0;
}

void rpc_unregister_user(int dsp, void* user) {
  Driver* d = DriverOf(dsp);
  if (!d) return;
  std::lock_guard<std::mutex> guard(d->listMutex);
  d->handlers.erase(std::remove_if(d->handlers.begin(), d->handlers.end(), [&](const Entry& e) { return e.user == user; }),
                    d->handlers.end());
}

int rpc_message_send(uintptr_t channel, const uint32_t message[6]) {
  int rc = tmmanMessageSend(channel, message);
  // A full channel is tried again up to 999 times, 1 ms apart, so roughly a second or more. Other
  // errors return at once.
  for (int attempt = 1; attempt < 1000 && rc == tmmanErrChannelFull; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rc = tmmanMessageSend(channel, message);
  }
  if (rc == tmmanErrChannelFull) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(rc));
    TAVIX_LOG_WARN(std::string("rpc_message_send: the DSP's channel stays full, error ") + code);
  }
  return rc;
}

void rpc_post_fail(int dsp) {
  if (Driver* d = DriverOf(dsp)) PostFail(*d);
}

uint32_t rpc_area_size(int dsp) {
  Driver* d = DriverOf(dsp);
  return d ? d->areaSize.load() : 0;
}

void rpc_dispatch_for_test(int dsp, const uint32_t message[6], uint8_t* area, uint32_t areaSize) {
  Driver* d = DriverOf(dsp);
  if (!d) return;
  uint8_t* savedHost = d->toHost;
  uint32_t savedSize = d->areaSize.load();
  std::vector<uint8_t> savedScratch = d->scratch;
  // Points the driver at the caller's area for one message and then restores it. No lock covers
  // the swap, so the sync thread must not be handling messages meanwhile.
  d->toHost = area;
  d->areaSize = areaSize;
  d->scratch.assign(areaSize, 0);
  uint32_t copy[6];
  std::memcpy(copy, message, sizeof copy);
  if (!Handle(*d, copy)) PostFail(*d);
  d->toHost = savedHost;
  d->areaSize = savedSize;
  d->scratch = savedScratch;
}

}  // namespace tavix::qbx
