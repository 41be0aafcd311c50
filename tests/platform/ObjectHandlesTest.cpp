/*
 * Checks that a live QObject keeps one positive handle however often it is asked for, and that
 * destroying the object ends the handle without a call to remove it.
 */
#include "platform/ObjectHandles.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>

using namespace tavix::platform;

namespace {

TEST(ObjectHandlesTest, OneHandlePerLiveObjectAndNoneAfterIt) {
  auto first = std::make_unique<QObject>();
  QObject second;
  const int32_t a = ObjectHandle(first.get());
  const int32_t b = ObjectHandle(&second);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(ObjectHandle(first.get()), a);
  EXPECT_EQ(ObjectFromHandle(a), first.get());
  EXPECT_EQ(ObjectFromHandle(b), &second);

  first.reset();
  EXPECT_EQ(ObjectFromHandle(a), nullptr);
  // A new object at the same address gets a new handle; the old one stays dead.
  auto third = std::make_unique<QObject>();
  const int32_t c = ObjectHandle(third.get());
  EXPECT_NE(c, a);
  EXPECT_EQ(ObjectFromHandle(a), nullptr);
  EXPECT_EQ(ObjectFromHandle(c), third.get());

  // Zero stands for no object in both directions, and a negative number is refused like a dead
  // handle.
  EXPECT_EQ(ObjectHandle(nullptr), 0);
  EXPECT_EQ(ObjectFromHandle(0), nullptr);
  EXPECT_EQ(ObjectFromHandle(-5), nullptr);
}

}  // namespace
