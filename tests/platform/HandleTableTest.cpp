/*
 * Checks that integer handles stand in for pointers: a positive handle resolves to its object
 * until it is removed, and a removed or made-up handle resolves to null. The tests rely on the
 * handle's layout, with the slot in the low bits and a generation above it, so a slot can be used
 * again without reviving its old handle. Each test builds its own table.
 */
#include "platform/HandleTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>
#include <vector>

using namespace tavix::platform;

namespace {

TEST(HandleTable, AddResolveRemove) {
  HandleTable table;
  int a = 1;
  int b = 2;
  int32_t ha = table.Add(&a);
  int32_t hb = table.Add(&b);
  EXPECT_GT(ha, 0);
  EXPECT_GT(hb, 0);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(table.Resolve(ha), &a);
  EXPECT_EQ(table.Resolve(hb), &b);
  EXPECT_EQ(table.Size(), 2u);
  EXPECT_TRUE(table.Remove(ha));
  EXPECT_FALSE(table.Remove(ha));
  EXPECT_EQ(table.Resolve(ha), nullptr);
  EXPECT_EQ(table.Size(), 1u);
  EXPECT_EQ(table.Add(nullptr), 0);
}

TEST(HandleTable, StaleHandleRefusedAfterSlotReuse) {
  HandleTable table;
  int a = 1;
  int b = 2;
  int32_t old = table.Add(&a);
  ASSERT_TRUE(table.Remove(old));
  int32_t reused = table.Add(&b);
  EXPECT_NE(reused, old);
  // kMaxSlots - 1 serves as a bit mask, which needs a power of two. Equal low bits show the slot
  // was taken again, so the handles differ in the bits above.
  EXPECT_EQ(reused & (HandleTable::kMaxSlots - 1), old & (HandleTable::kMaxSlots - 1));  // same slot
  EXPECT_EQ(table.Resolve(old), nullptr);
  EXPECT_FALSE(table.Remove(old));
  EXPECT_EQ(table.Resolve(reused), &b);
}

TEST(HandleTable, ZeroNegativeAndGarbageRefused) {
  HandleTable table;
  int a = 1;
  int32_t h = table.Add(&a);
  // h + 1 and the flipped high bit are near misses of the one live handle, which must still
  // resolve afterwards.
  for (int32_t bad : {0, -1, INT_MIN, INT_MAX, h + 1, h ^ (1 << 25), 12345678}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(table.Resolve(bad), nullptr);
    EXPECT_FALSE(table.Remove(bad));
  }
  EXPECT_EQ(table.Resolve(h), &a);
}

TEST(HandleTable, GenerationWrapsWithoutZeroOrNegativeHandles) {
  HandleTable table;
  int a = 1;
  int32_t previous = 0;
  for (int i = 0; i < 5000; ++i) {
    int32_t h = table.Add(&a);
    ASSERT_GT(h, 0);
    // Only neighbouring handles must differ; an older number may come back after many rounds.
    ASSERT_NE(h, previous);
    ASSERT_EQ(table.Resolve(h), &a);
    ASSERT_TRUE(table.Remove(h));
    previous = h;
  }
}

TEST(HandleTable, FullTableRefusesThenReusesAFreedSlot) {
  HandleTable table;
  int a = 1;
  int32_t first = 0;
  int32_t last = 0;
  for (uint32_t i = 0; i < HandleTable::kMaxSlots; ++i) {
    last = table.Add(&a);
    ASSERT_GT(last, 0);
    if (i == 0) first = last;
  }
  // A full table answers 0, as for a null pointer, and its size stays as it was.
  EXPECT_EQ(table.Add(&a), 0);
  EXPECT_EQ(table.Size(), static_cast<size_t>(HandleTable::kMaxSlots));
  ASSERT_TRUE(table.Remove(first));
  int32_t again = table.Add(&a);
  EXPECT_GT(again, 0);
  EXPECT_NE(again, first);
  EXPECT_EQ(table.Resolve(last), &a);
}

TEST(HandleTable, ManyAddsFromSeveralThreads) {
  TypedHandleTable<int> table;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 5000;
  std::vector<int> objects(kThreads * kPerThread);
  std::vector<std::vector<int32_t>> handles(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread appends only to its own vector, so the table is the only object they change
      // together.
      for (int i = 0; i < kPerThread; ++i) handles[t].push_back(table.Add(&objects[t * kPerThread + i]));
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(table.Size(), objects.size());
  std::set<int32_t> distinct;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      int32_t h = handles[t][i];
      ASSERT_GT(h, 0);
      distinct.insert(h);
      ASSERT_EQ(table.Resolve(h), &objects[t * kPerThread + i]);
    }
  }
  EXPECT_EQ(distinct.size(), objects.size());
}

}  // namespace
