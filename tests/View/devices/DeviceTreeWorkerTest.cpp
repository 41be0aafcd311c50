// The panel's ordered device calls: a stalled device holds no window up (the queue itself
// is tested in tests/ui/DeviceCallQueueTest.cpp).
#include <gtest/gtest.h>

#include "View/devices/DeviceTreeMenus.h"
#include "tests/View/devices/DeviceTreeFixture.h"

namespace tavix::test {
namespace {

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
