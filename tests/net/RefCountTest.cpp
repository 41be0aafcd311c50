// Reference counting, locks and the send-row pool.
#include <gtest/gtest.h>

#include <atomic>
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

TEST(RefCountTest, NullMutexLocksNothing) {
  CNullMutex lock;
  EXPECT_EQ(lock.Lock(), 0);
  EXPECT_EQ(lock.Lock(), 0);
  std::thread other([&] { EXPECT_EQ(lock.Lock(), 0); EXPECT_EQ(lock.Unlock(), 0); });
  other.join();
  EXPECT_EQ(lock.Unlock(), 0);
}

TEST(RefCountTest, ThreadMutexIsReentrantAndNeedsEveryUnlock) {
  auto* lock = new CThreadMutex();
  lock->AddRef();
  EXPECT_EQ(lock->Lock(), 0);
  EXPECT_EQ(lock->Lock(), 0);
  std::atomic<bool> otherGotIt{false};
  lock->Unlock();
  // Still held once: another thread cannot take it until the second Unlock.
  std::thread other([&] {
    lock->Lock();
    otherGotIt = true;
    lock->Unlock();
  });
  EXPECT_TRUE(lock->IsHeldByCurrentThread());
  EXPECT_FALSE(otherGotIt.load());
  lock->Unlock();
  other.join();
  EXPECT_TRUE(otherGotIt.load());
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
