// The worker-thread base: start once, cooperative stop and join, a negative pass ending the
// loop, Terminate never leaving a lock held, and Start reporting a thread it could not make.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "net/CThreadMutex.h"
#include "net/NetDiagnostics.h"
#include "net/ThreadBase.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

// Each call to Run is one pass of the base's loop. The two counters bracket a pass, so equal
// values of started and ended after the thread is gone prove that no pass was cut off halfway.
class Worker : public ThreadBase {
 public:
  explicit Worker(int stopAfter = -1, CThreadMutex* lock = nullptr) : stopAfter_(stopAfter), lock_(lock) {}
  // Stopping here, before the base destructor, joins the thread while the counters and this Run
  // override still exist.
  ~Worker() override { Stop(); }
  int Run() override {
    if (lock_ != nullptr) lock_->Lock();
    started.fetch_add(1);
    const int n = passes.fetch_add(1) + 1;
    ended.fetch_add(1);
    if (lock_ != nullptr) lock_->Unlock();
    // With stopAfter_ 3, passes 1 and 2 return 0 and pass 3 returns -1. The default -1 fails the
    // first check, so such a worker runs until it is stopped.
    return stopAfter_ > 0 && n >= stopAfter_ ? -1 : 0;
  }
  std::atomic<int> started{0};
  std::atomic<int> ended{0};
  std::atomic<int> passes{0};

 private:
  int stopAfter_;
  // Borrowed: no reference is taken here, so the caller must keep the lock alive longer than the
  // worker.
  CThreadMutex* lock_;
};

class Diagnostics {
 public:
  Diagnostics() {
    // The sink captures this. Tests declare Diagnostics before the worker, so the worker is joined
    // before the sink is cleared.
    SetNetDiagnosticSink([this](const std::string& t) {
      std::lock_guard<std::mutex> guard(mutex_);
      lines_.push_back(t);
    });
  }
  ~Diagnostics() { SetNetDiagnosticSink(nullptr); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST(ThreadBaseTest, NegativePassEndsTheLoopWithTwoLinesAndStopReturnsAtOnce) {
  Diagnostics diagnostics;
  Worker worker(3);
  ASSERT_TRUE(worker.Start());
  const uint32_t id = worker.ThreadId();
  ASSERT_TRUE(test::DriveUntil([] {}, [&] { return !worker.IsRunning(); }));
  EXPECT_EQ(worker.passes.load(), 3);
  EXPECT_TRUE(worker.Stop());
  // Comparing whole vectors fixes the order of the two lines and also fails on a third one, for
  // example from the Stop above.
  const std::vector<std::string> expected = {"thread=" + std::to_string(id) + " exit because of return value!\n",
                                             "thread exit: " + std::to_string(id) + "\n"};
  EXPECT_EQ(diagnostics.Lines(), expected);
}

TEST(ThreadBaseTest, StartTwiceRunsOneThreadAndStopJoinsIt) {
  Diagnostics quiet;
  Worker worker;
  ASSERT_TRUE(worker.Start());
  const uint32_t id = worker.ThreadId();
  EXPECT_TRUE(worker.Start());
  EXPECT_EQ(worker.ThreadId(), id);
  ASSERT_TRUE(test::DriveUntil([] {}, [&] { return worker.passes.load() > 0; }));
  EXPECT_TRUE(worker.Stop());
  EXPECT_FALSE(worker.IsRunning());
  const int after = worker.passes.load();
  EXPECT_EQ(worker.started.load(), worker.ended.load());
  // Joined: nothing runs any more.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(worker.passes.load(), after);
  // A stopped worker starts again, as a new thread.
  ASSERT_TRUE(worker.Start());
  EXPECT_NE(worker.ThreadId(), id);
  ASSERT_TRUE(test::DriveUntil([] {}, [&] { return worker.passes.load() > after; }));
}

TEST(ThreadBaseTest, TerminateEndsThePassAndLeavesNoLockHeld) {
  Diagnostics quiet;
  auto* lock = new CThreadMutex();
  lock->AddRef();
  {
    Worker worker(-1, lock);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(test::DriveUntil([] {}, [&] { return worker.passes.load() > 10; }));
    EXPECT_TRUE(worker.Terminate(-1));
    EXPECT_FALSE(worker.IsRunning());
    // A thread ended inside a pass would leave ended one behind started, with the lock still
    // taken.
    EXPECT_EQ(worker.started.load(), worker.ended.load());
    EXPECT_TRUE(lock->TryLock());
    lock->Unlock();
  }
  // The worker's scope has closed, so the test's own reference must be the last one.
  EXPECT_EQ(lock->Release(), 0);
}

TEST(ThreadBaseTest, StopFromInsideRunOnlyAsks) {
  Diagnostics quiet;
  class SelfStopper : public ThreadBase {
   public:
    ~SelfStopper() override { Stop(); }
    int Run() override {
      // A thread cannot join itself, so Stop on the worker's own thread can only leave a request.
      // The current pass still finishes and returns 0, yet no second pass follows.
      answer.store(Stop());
      passes.fetch_add(1);
      return 0;
    }
    std::atomic<bool> answer{false};
    std::atomic<int> passes{0};
  } worker;
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(test::DriveUntil([] {}, [&] { return !worker.IsRunning(); }));
  EXPECT_TRUE(worker.answer.load());
  EXPECT_EQ(worker.passes.load(), 1);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The child asks for a 1 GiB stack under a 512 MiB address space limit, so the stack cannot be
// mapped. The limit dies with the child and does not affect other tests. Sanitizers reserve huge
// address ranges of their own, which such a limit would upset.
TEST(ThreadBaseTest, StartAnswersFalseWhenNoThreadCanBeMade) {
  // In a child process whose address space cannot take the thread's stack.
  EXPECT_EXIT(
      {
        Diagnostics quiet;
        Worker worker;
        worker.SetStackSize(1 << 30);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 512u << 20;
        setrlimit(RLIMIT_AS, &limit);
        const bool started = worker.Start();
        _exit(!started && !worker.IsRunning() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace tavix::net
