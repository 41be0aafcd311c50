// Members going offline and coming back: loss of a link, take-over by a new main link.
#include <gtest/gtest.h>

#include "tests/libs/enrollee/EnrolleeRig.h"

namespace tavix::enrollee::test {
namespace {

TEST(EnrolleeLifecycle, LostDeviceGoesOfflineAndComesBack) {
  LogCapture log;
  PluginRig rig({{"LIFE", 2}});
  {
    SimDevice device("LIFE", 2, rig.port());
    ASSERT_TRUE(device.Start());
    ASSERT_TRUE(device.WaitOnline());
    ASSERT_TRUE(rig.WaitStates({0, 1}));
  }  // the device goes away
  ASSERT_TRUE(rig.WaitStates({0, 1, 0}));
  EXPECT_TRUE(log.WaitFor({"\"LIFE\" lost a link"}));
  // Under load its first registration can still meet the old link's close: it tries again
  // soon rather than after the minute the other devices here wait.
  // How many reports follow depends on how often it met that close: the event awaited is
  // the device online again, not a count of reports.
  SimDevice again("LIFE", 2, rig.port(), "admin", "secret", 200);
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitOnline());
  EXPECT_TRUE(rig.WaitStates([](const std::vector<int>& s) { return s.size() >= 4 && s.back() == 1; }))
      << ::testing::PrintToString(rig.States());
  const std::vector<int> states = rig.States();
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 3), (std::vector<int>{0, 1, 0}));
  for (int s : states) EXPECT_TRUE(s == 0 || s == 1) << s;
}

class CombinedLife : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(first.WaitOnline());
    ASSERT_TRUE(second.WaitOnline());
    ASSERT_TRUE(rig.WaitStates({0, 1, 0, 1}));
    Bytes subscribe = Header(0x68);
    subscribe[8] = 1;
    subscribe[12] = 3;
    ASSERT_EQ(rig.Send(subscribe, 70), 0);
    ASSERT_TRUE(first.WaitRequest([](const Packet& p) { return p.command() == 0x68; }));
  }
  // Member 0's video-loss report of "nothing lost", as the client gets it.
  uint32_t CombinedVideoLoss() {
    rig.ClearDeliveries();
    Packet report(0x69);
    report.SetU8(12, 3);
    report.SetBody(std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(first.Send(0, report));
    Delivery d;
    EXPECT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0x69; }, &d));
    return d.packet.size() == 36 ? GetU32(d.packet, 32) : 0xDEADu;
  }

  LogCapture log;
  PluginRig rig{{{"C0", 4}, {"C1", 4}}};
  SimDevice first{"C0", 4, rig.port()};
  SimDevice second{"C1", 4, rig.port()};
};

TEST_F(CombinedLife, MemberOfflineMarksItsChannelsLost) {
  EXPECT_EQ(CombinedVideoLoss(), 0u);
  second.Stop();
  ASSERT_TRUE(log.WaitFor({"\"C1\" lost a link; all its links are closed"}));
  EXPECT_EQ(CombinedVideoLoss(), 0xF0u);
  EXPECT_EQ(rig.States(), (std::vector<int>{0, 1, 0, 1}));  // member 0 keeps the device online
}

// A second main link waits while the member's link lives and takes over once it is gone.
TEST_F(CombinedLife, SecondMainLinkTakesOverOnlyOnceTheFirstIsGone) {
  SimDevice successor("C1", 4, rig.port(), "admin", "secret", 50);
  ASSERT_TRUE(successor.Start());
  EXPECT_TRUE(log.WaitFor({"\"C1\"", "main link registration from 127.0.0.1:", "refused: the main link from",
                           "is alive"}));
  EXPECT_EQ(rig.States(), (std::vector<int>{0, 1, 0, 1}));
  second.Stop();
  ASSERT_TRUE(successor.WaitOnline());
  ASSERT_TRUE(rig.WaitStates({0, 1, 0, 1, 0, 1}));
  // Requests for member 1's channels reach the new device.
  Fence(rig, successor, 5, 77);
}

}  // namespace
}  // namespace tavix::enrollee::test
