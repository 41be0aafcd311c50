/*
 * Checks that a named lock has one holder at a time within the folder TAVIX_HOME names, and that
 * Release or the end of the holding object frees it for the next Acquire. Each test points
 * TAVIX_HOME at a new temporary folder, so locks of other tests or of a running program do not
 * interfere.
 */
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace tavix::platform;
using tavix::test::MakeTempDir;
using tavix::test::ScopedEnv;
using Result = SingleInstanceLock::Result;

namespace {

TEST(SingleInstanceLock, SecondHolderRefusedUntilRelease) {
  fs::path home = MakeTempDir("lock");
  ScopedEnv env("TAVIX_HOME", home.string());
  SingleInstanceLock first;
  SingleInstanceLock second;
  ASSERT_EQ(first.Acquire("Tavix Client/1"), Result::Acquired);
  EXPECT_TRUE(first.Held());
  // The space and the slash of the name each become an underscore in the file name.
  EXPECT_TRUE(fs::exists(home / "Tavix_Client_1.lock"));
  EXPECT_EQ(second.Acquire("Tavix Client/1"), Result::AlreadyRunning);
  EXPECT_FALSE(second.Held());
  // A refused object holds nothing and can go on to take another name.
  EXPECT_EQ(second.Acquire("Other"), Result::Acquired);
  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_EQ(first.Acquire("Tavix Client/1"), Result::Acquired);
}

TEST(SingleInstanceLock, EndsWithTheObject) {
  ScopedEnv env("TAVIX_HOME", MakeTempDir("lock").string());
  {
    SingleInstanceLock scoped;
    ASSERT_EQ(scoped.Acquire("tavix"), Result::Acquired);
  }
  SingleInstanceLock again;
  EXPECT_EQ(again.Acquire("tavix"), Result::Acquired);
}

TEST(SingleInstanceLock, FailsWhenTheFileCannotBeOpened) {
  // The parent folder exists but "missing" was not created, so there is nowhere to put the lock
  // file.
  ScopedEnv env("TAVIX_HOME", (MakeTempDir("lock") / "missing").string());
  SingleInstanceLock lock;
  EXPECT_EQ(lock.Acquire("tavix"), Result::Failed);
  EXPECT_EQ(lock.Acquire(""), Result::Failed);
  EXPECT_FALSE(lock.Held());
}

}  // namespace
