// The UI-thread check of the device call queue: a post from another thread stops the test
// build at once, naming the file and line of the check; the UI thread posts as before.
#include <gtest/gtest.h>

#include <thread>

#include "ui/DeviceCallQueue.h"

namespace tavix::test {
namespace {

TEST(UiThreadCheckTest, APostOffTheUiThreadAbortsNamingTheCheck) {
#if TAVIX_THREAD_CHECKS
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
