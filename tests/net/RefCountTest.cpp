// Reference counting, locks and the send-row pool.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "net/AX_IAddRefAble.h"
#include "net/CNullMutex.h"
#include "net/CThreadMutex.h"
#include "net/DataRow.h"
#include "net/DataRowPool.h"

namespace tavix::net {
namespace {

class Counted : public AX_IAddRefAble {
 public:
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }

 private:
  int* deaths_;
};

TEST(RefCountTest, LastReleaseDeletesAndCountsAreReturned) {
  int deaths = 0;
  auto* object = new Counted(&deaths);
  EXPECT_EQ(object->RefCount(), 0);
  EXPECT_EQ(object->AddRef(), 1);
  EXPECT_EQ(object->AddRef(), 2);
  EXPECT_EQ(object->Release(), 1);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(object->Release(), 0);
  EXPECT_EQ(deaths, 1);
}

TEST(RefCountTest, CountsFromManyThreadsStayExact) {
  int deaths = 0;
  auto* object = new Counted(&deaths);
  object->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 10000; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(object->RefCount(), 1);
  object->Release();
  EXPECT_EQ(deaths, 1);
}

// True when a fresh thread can take the lock at once (it leaves it again).
bool OtherThreadCanTake(CThreadMutex* lock) {
  bool got = false;
  std::thread([&] {
    got = lock->TryLock();
    if (got) lock->Unlock();
  }).join();
  return got;
}

TEST(RefCountTest, NullMutexLetsAnotherThreadInWhileHeld) {
  CNullMutex lock;
  EXPECT_EQ(lock.Lock(), 0);
  EXPECT_EQ(lock.Lock(), 0);
  std::promise<void> entered;
  std::future<void> enteredFuture = entered.get_future();
  std::thread other([&] {
    EXPECT_EQ(lock.Lock(), 0);
    entered.set_value();
    EXPECT_EQ(lock.Unlock(), 0);
  });
  // The bound only keeps a lock that does block from hanging the test.
  EXPECT_TRUE(enteredFuture.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
      << "the other thread waited for a lock that locks nothing";
  EXPECT_EQ(lock.Unlock(), 0);
  EXPECT_EQ(lock.Unlock(), 0);
  other.join();
}

TEST(RefCountTest, ThreadMutexIsReentrantAndNeedsEveryUnlock) {
  auto* lock = new CThreadMutex();
  lock->AddRef();
  EXPECT_EQ(lock->Lock(), 0);
  EXPECT_EQ(lock->Lock(), 0);
  EXPECT_EQ(lock->Unlock(), 0);
  // Still held once.
  EXPECT_TRUE(lock->IsHeldByCurrentThread());
  EXPECT_FALSE(OtherThreadCanTake(lock));

  // A thread waiting in Lock gets in only after the last Unlock: under the lock it reads
  // the value this thread wrote last while holding it.
  int written = 0;  // guarded by lock
  int seen = -1;
  std::promise<void> started;
  std::thread waiter([&] {
    started.set_value();
    lock->Lock();
    seen = written;
    lock->Unlock();
  });
  started.get_future().wait();
  written = 1;
  EXPECT_FALSE(OtherThreadCanTake(lock));
  written = 2;
  EXPECT_EQ(lock->Unlock(), 0);
  waiter.join();
  EXPECT_EQ(seen, 2);
  EXPECT_FALSE(lock->IsHeldByCurrentThread());
  EXPECT_TRUE(OtherThreadCanTake(lock));
  EXPECT_EQ(lock->Release(), 0);
}

TEST(RefCountTest, ReleasedRowReturnsToItsPoolAsTheSameObject) {
  DataRowPool pool;
  DataRow* row = pool.Get();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Pool(), &pool);
  EXPECT_EQ(row->RefCount(), 0);
  row->AddRef();
  row->started = 1;
  row->clientId = 42;
  EXPECT_EQ(row->Release(), 0);
  EXPECT_EQ(pool.IdleCount(), 1u);
  DataRow* again = pool.Get();
  EXPECT_EQ(again, row);
  EXPECT_EQ(again->started, 0u);
  EXPECT_EQ(again->clientId, 42u);  // other fields wait for the next taker
  EXPECT_EQ(pool.IdleCount(), 0u);
  pool.Put(again);
}

TEST(RefCountTest, RowWithoutPoolIsDeleted) {
  auto* row = new DataRow();
  row->AddRef();
  row->AddRef();
  EXPECT_EQ(row->Release(), 1);
  EXPECT_EQ(row->Release(), 0);
}

}  // namespace
}  // namespace tavix::net
