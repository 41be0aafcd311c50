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
  SimDevice again("LIFE", 2, rig.port());
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitOnline());
  EXPECT_TRUE(rig.WaitStates({0, 1, 0, 0, 1}));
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

TEST_F(CombinedLife, SecondMainLinkTakesOverAndIsLogged) {
  SimDevice intruder("C1", 4, rig.port());
  ASSERT_TRUE(intruder.Start());
  EXPECT_TRUE(log.WaitFor({"\"C1\"", "a new main link from 127.0.0.1:", "takes over from 127.0.0.1:",
                           "(member was online)"}));
  ASSERT_TRUE(intruder.WaitOnline());
  ASSERT_TRUE(rig.WaitStates({0, 1, 0, 1, 0, 1}));
  // The old device's links were closed.
  EXPECT_TRUE(second.client().WaitForState(devsim::RegistrationClient::State::Connecting, kWaitMs));
  // The member's channels counted as lost while it was away.
  EXPECT_EQ(CombinedVideoLoss(), 0xF0u);
  // Requests for member 1's channels reach the new device.
  Fence(rig, intruder, 5, 77);
}

}  // namespace
}  // namespace tavix::enrollee::test
