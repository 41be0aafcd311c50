// The panel's ordered worker: calls run in order on one thread that is not the caller's,
// results come back on the context's thread, and a stalled device holds no window up.
#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <thread>

#include "View/devices/DeviceCallWorker.h"
#include "View/devices/DeviceTreeMenus.h"
#include "tests/View/devices/DeviceTreeFixture.h"

namespace tavix::test {
namespace {

TEST(DeviceTreeWorkerTest, CallsRunInOrderOffTheCallersThreadAndReportBackOnIt) {
  QObject context;
  std::vector<int> ran, reported;
  std::vector<std::thread::id> threads, reportThreads;
  {
    DeviceCallWorker worker;
    for (int i = 0; i < 20; ++i) {
      worker.Post(
          [&, i] {
            ran.push_back(i);
            threads.push_back(std::this_thread::get_id());
            return i * 2;
          },
          &context,
          [&](int result) {
            reportThreads.push_back(std::this_thread::get_id());
            reported.push_back(result);
          });
    }
    worker.WaitIdle();
    EXPECT_TRUE(reported.empty());  // results wait for the context's thread
  }
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(ran.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(reported[static_cast<size_t>(i)], i * 2);
    EXPECT_NE(threads[static_cast<size_t>(i)], std::this_thread::get_id());
    EXPECT_EQ(reportThreads[static_cast<size_t>(i)], std::this_thread::get_id());
  }
}

class DeviceTreeStallTest : public DeviceTreeFixture {};

TEST_F(DeviceTreeStallTest, AStalledDeviceDoesNotHoldTheTreeUp) {
  StartDemo();
  MakePanel();
  QTreeWidgetItem* output = Item({"DVR", "Demo DVR 4", "Alarm Output", "AlarmOutputChannel1"});
  Server(1001).SetStalled(true);
  script_.QueueMenuAnswer(devtree::kCmdOutputOpen);
  panel_->OnRClickTree(PointOf(output));
  // Back at once: the switch waits for the device on the worker, the image for its result.
  EXPECT_EQ(CDeviceDlg::ImageOf(output), CDeviceDlg::kImgOutputOff);
  Server(1001).SetStalled(false);
  Drain();
  EXPECT_EQ(Server(1001).alarmOutputs(), std::vector<uint8_t>{1});
  EXPECT_EQ(CDeviceDlg::ImageOf(output), CDeviceDlg::kImgOutputOn);
}

}  // namespace
}  // namespace tavix::test
