// Scope guards over the framework's locks, and the lock a TCP object runs under.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/CNewMutex.h"
#include "net/CThreadMutex.h"
#include "net/ITPObject.h"

namespace tavix::net {
namespace {

// Records every Lock ('L') and Unlock ('U') and the depth they leave.
class RecordingMutex : public CNewMutex {
 public:
  int Lock() override {
    events += 'L';
    ++depth;
    return 0;
  }
  int Unlock() override {
    events += 'U';
    --depth;
    return 0;
  }

  std::string events;
  // Below zero after an unlock without a matching lock, and above zero while a lock is still held.
  int depth = 0;
};

// The attempt is made from a second thread, because the caller may be the holder itself. The join
// makes it safe to read got, and a lock that was taken is given back, so the state stays as it
// was.
bool OtherThreadCanTake(CThreadMutex& lock) {
  bool got = false;
  std::thread([&] {
    got = lock.TryLock();
    if (got) lock.Unlock();
  }).join();
  return got;
}

TEST(LockGuardTest, GuardsLeaveTheLockAsTheyFoundItOnEveryWayOut) {
  struct Case {
    const char* name;
    std::function<void(CNewMutex&)> body;
    const char* events;
  };
  // In LULU the guard locks, the gap unlocks and locks again at its end, and the guard unlocks
  // last. Locals are destroyed in reverse order, also during a throw, so the guard never releases
  // a lock that the gap still has open.
  const std::vector<Case> cases = {
      {"guard, normal end", [](CNewMutex& m) { CNewMutexGuard guard(m); }, "LU"},
      {"guard, throw", [](CNewMutex& m) { CNewMutexGuard guard(m); throw std::runtime_error("x"); }, "LU"},
      {"gap, normal end",
       [](CNewMutex& m) {
         CNewMutexGuard guard(m);
         CNewMutexUnguard unlocked(m);
       },
       "LULU"},
      {"gap, throw inside it",
       [](CNewMutex& m) {
         CNewMutexGuard guard(m);
         CNewMutexUnguard unlocked(m);
         throw std::runtime_error("x");
       },
       "LULU"},
  };
  for (const Case& c : cases) {
    RecordingMutex mutex;
    try {
      c.body(mutex);
    } catch (const std::runtime_error&) {
    }
    // By now the locals of the body are destroyed, on the throwing path too, so the record is
    // complete.
    EXPECT_EQ(mutex.events, c.events) << c.name;
    EXPECT_EQ(mutex.depth, 0) << c.name;
  }
}

TEST(LockGuardTest, ThreadMutexIsFreeAfterAThrowAndInsideAGap) {
  CThreadMutex lock;
  try {
    CNewMutexGuard guard(lock);
    EXPECT_FALSE(OtherThreadCanTake(lock));
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(lock.IsHeldByCurrentThread());
  EXPECT_TRUE(OtherThreadCanTake(lock));

  // This guard stays outside the inner block, so the lock can be examined again after the gap has
  // closed.
  CNewMutexGuard guard(lock);
  {
    CNewMutexUnguard unlocked(lock);
    EXPECT_TRUE(OtherThreadCanTake(lock));
  }
  EXPECT_TRUE(lock.IsHeldByCurrentThread());
  EXPECT_FALSE(OtherThreadCanTake(lock));
}

// The smallest TCP object: only the base's own operations.
class BareObject : public ITPObject {
 public:
  using ITPObject::ITPObject;
  int Send(uint32_t, const char*, int) override { return 0; }
  // Returns 1 so that the table of calls can tell that this version ran.
  int Poll() override {
    RunTimers();
    return 1;
  }
  int SendNow(uint32_t, const char*, int) override { return 0; }
};

class TimerListener : public ITPListener {
 public:
  int onData(uintptr_t, uint32_t, const char*, int) override { return 0; }
  int onClose(uintptr_t, uint32_t) override { return 0; }
  int onConnect(uintptr_t, uint32_t, const char*, uint16_t) override { return 0; }
  int onSendProgress(uintptr_t, uint32_t, uint32_t, int) override { return 0; }
  int onQueueLevel(uintptr_t, int, int, int) override { return 0; }
  int onTimer(uint32_t, uintptr_t) override {
    // A depth of 0 means that the object released its lock before calling out. Without a recording
    // mutex the entry only counts the call.
    depthInTimer.push_back(mutex != nullptr ? mutex->depth : 0);
    return 1;  // remove the timer
  }

  RecordingMutex* mutex = nullptr;
  std::vector<int> depthInTimer;
};

// The base's operations that take the lock.
const std::vector<std::pair<const char*, std::function<void(ITPObject&)>>>& BaseCalls() {
  // The order matters: the last row polls for the timer that the AddTimer row has set.
  static const std::vector<std::pair<const char*, std::function<void(ITPObject&)>>> calls = {
      {"SetTimeouts", [](ITPObject& o) { EXPECT_EQ(o.SetTimeouts(1, 0), 0); }},
      {"SetRecvBufferSize", [](ITPObject& o) { EXPECT_EQ(o.SetRecvBufferSize(16), 0); }},
      {"SetNoDelay", [](ITPObject& o) { o.SetNoDelay(true); }},
      {"SetSocketBufferSizes", [](ITPObject& o) { o.SetSocketBufferSizes(4096, 4096); }},
      {"SetQueueReportThreshold", [](ITPObject& o) { o.SetQueueReportThreshold(3); }},
      {"AddTimer", [](ITPObject& o) { o.AddTimer(7, 0, 1, true, 0); }},
      {"ClearSendQueue", [](ITPObject& o) { EXPECT_EQ(o.ClearSendQueue(), 0); }},
      {"timers", [](ITPObject& o) { EXPECT_EQ(o.Poll(), 1); }},
  };
  return calls;
}

TEST(LockGuardTest, BaseRunsUnderTheLockItWasGivenAndHoldsOneReference) {
  auto* mutex = new RecordingMutex();
  // The test's own reference keeps the mutex alive after the object is released, so its count can
  // still be read.
  mutex->AddRef();
  TimerListener listener;
  listener.mutex = mutex;
  auto* object = new BareObject(&listener, mutex, 0);
  object->AddRef();
  EXPECT_EQ(mutex->RefCount(), 2);
  for (const auto& [name, call] : BaseCalls()) {
    // Cleared before each call, so a lock taken by an earlier one cannot hide a call that takes
    // none. After the loop only the events of the timer row remain.
    mutex->events.clear();
    call(*object);
    EXPECT_FALSE(mutex->events.empty()) << name << " runs without the object's lock";
    EXPECT_EQ(mutex->depth, 0) << name;
  }
  // The due timer fired with the lock released and asked to be removed under it.
  EXPECT_EQ(listener.depthInTimer, std::vector<int>{0});
  // The first pair ends before the callback, and the second covers the removal of the timer.
  EXPECT_EQ(mutex->events, "LULU");
  EXPECT_EQ(object->Release(), 0);
  // The object has given back its reference and only the test's own is left.
  EXPECT_EQ(mutex->RefCount(), 1);
  EXPECT_EQ(mutex->Release(), 0);
}

TEST(LockGuardTest, BaseWithoutALockRunsUnderItsOwnNullLock) {
  TimerListener listener;
  // With no lock passed in, the same calls must still work, and the timer must still fire exactly
  // once.
  auto* object = new BareObject(&listener, nullptr, 0);
  object->AddRef();
  for (const auto& entry : BaseCalls()) entry.second(*object);
  EXPECT_EQ(listener.depthInTimer.size(), 1u);
  EXPECT_EQ(object->Release(), 0);
}

}  // namespace
}  // namespace tavix::net
