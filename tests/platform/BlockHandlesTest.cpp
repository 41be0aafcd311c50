/*
 * Registers memory blocks under positive integer handles and looks them up again. A handle gives
 * the address and size of its registration until it is unregistered, then a null address and size
 * 0. RegisteredBlock ties a registration to a scope.
 */
#include "platform/BlockHandles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tavix::platform;

namespace {

TEST(BlockHandlesTest, AHandleNamesItsBlockUntilItIsUnregistered) {
  std::vector<uint8_t> bytes(100);
  const int32_t a = RegisterBlock(bytes.data(), bytes.size());
  const int32_t b = RegisterBlock(bytes.data(), 10);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);  // one handle per registration, also for the same memory
  EXPECT_EQ(BlockOfHandle(a).address, bytes.data());
  EXPECT_EQ(BlockOfHandle(a).size, 100u);
  EXPECT_EQ(BlockOfHandle(b).size, 10u);

  EXPECT_TRUE(UnregisterBlock(a));
  // The second call finds nothing to remove and says so, without touching b, which names the same
  // memory.
  EXPECT_FALSE(UnregisterBlock(a));
  EXPECT_EQ(BlockOfHandle(a).address, nullptr);
  EXPECT_EQ(BlockOfHandle(a).size, 0u);
  EXPECT_EQ(BlockOfHandle(b).address, bytes.data());
  // A new registration never revives the old handle.
  const int32_t c = RegisterBlock(bytes.data(), 20);
  EXPECT_NE(c, a);
  EXPECT_EQ(BlockOfHandle(a).address, nullptr);
  EXPECT_TRUE(UnregisterBlock(b));
  EXPECT_TRUE(UnregisterBlock(c));
}

TEST(BlockHandlesTest, NothingIsRegisteredForANullOrEmptyBlockAndUnknownHandlesNameNothing) {
  uint8_t byte = 0;
  // 0 reports a refused registration, so it must never name a block, as the loop below checks.
  EXPECT_EQ(RegisterBlock(nullptr, 10), 0);
  EXPECT_EQ(RegisterBlock(&byte, 0), 0);
  for (int32_t handle : {0, -1, 123456789}) {
    EXPECT_EQ(BlockOfHandle(handle).address, nullptr) << handle;
    EXPECT_FALSE(UnregisterBlock(handle)) << handle;
  }
  // Kept outside the scope to look the handle up after the destructor has unregistered it.
  int32_t kept = 0;
  {
    const RegisteredBlock scoped(&byte, 1);
    kept = scoped.Handle();
    EXPECT_EQ(BlockOfHandle(kept).address, &byte);
  }
  EXPECT_EQ(BlockOfHandle(kept).address, nullptr);
}

}  // namespace
