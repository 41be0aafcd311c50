// The UI-thread check of the device call queue: a post from another thread stops the test
// build at once, naming the file and line of the check; the UI thread posts as before.
#include <gtest/gtest.h>

#include <thread>

#include "ui/DeviceCallQueue.h"

namespace tavix::test {
namespace {

TEST(UiThreadCheckTest, APostOffTheUiThreadAbortsNamingTheCheck) {
#if TAVIX_THREAD_CHECKS
  // Worker threads are running: the child starts the program afresh instead of forking them
  // (a fork copies locks other threads hold, and the child can wait on them for ever).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DeviceCallQueue queue("checked calls");
  EXPECT_TRUE(queue.Post([] {}));
  EXPECT_DEATH(
      {
        std::thread poster([&queue] { queue.Post([] {}); });
        poster.join();
      },
      "DeviceCallQueue\\.cpp:[0-9]+: Post called off the UI thread");
  EXPECT_TRUE(queue.WaitIdle(5000));
#else
  GTEST_SKIP() << "built without the UI-thread checks";
#endif
}

}  // namespace
}  // namespace tavix::test
