// Device clock, alarm outputs and restart through the device control request.
#include <ctime>

#include "platform/CivilTime.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"

namespace tavix::netsdk::test {
namespace {

// Runs clock, alarm output and restart requests over a fresh login in each test, checking return
// values and, where a call is refused, the last error. Seconds turns a clock reading into one
// number so that two readings can be subtracted.
int64_t Seconds(const NetSdkTime& t) {
  return platform::UtcCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

TEST_F(NetSdkTest, DeviceClockIsSetAndReadBack) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  const NetSdkTime set{2031, 2, 28, 23, 59, 30};
  ASSERT_EQ(NetSdk_SetDeviceTime(login, &set), 1);
  NetSdkTime read{};
  ASSERT_EQ(NetSdk_QueryDeviceTime(login, &read, 1000), 1);
  // Subtracting seconds rather than comparing fields matters here: 30 seconds after the set time
  // the date is already 1 March.
  const int64_t drift = Seconds(read) - Seconds(set);
  EXPECT_GE(drift, 0);
  EXPECT_LT(drift, 60);  // the device clock runs on from the time set

  const NetSdkTime invalid{2031, 13, 1, 12, 0, 0};
  EXPECT_EQ(NetSdk_SetDeviceTime(login, &invalid), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
}

TEST_F(NetSdkTest, AlarmOutputsSwitchByControlType101) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  struct Case {
    uint32_t output;
    uint32_t state;
    int32_t result;
    int32_t error;
  };
  const std::vector<Case> cases = {
      {1, 1, 1, NETSDK_NOERROR},
      {0, 1, 1, NETSDK_NOERROR},
      {1, 0, 1, NETSDK_NOERROR},
      {2, 1, 0, NETSDK_ERR_REFUSED},  // the device has two outputs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::vector<uint8_t> record = devproto::EncodeAlarmOutputRecord(c.output, c.state);
    EXPECT_EQ(NetSdk_ControlDevice(login, 101, record.data(), 1000), c.result);
    EXPECT_EQ(NetSdk_GetLastError(), c.error);
  }
  // The cases build on each other: output 1 goes on, output 0 goes on, output 1 goes off, and the
  // refused case changes nothing, which leaves {1, 0}.
  EXPECT_EQ(server_->alarmOutputs(), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(NetSdk_ControlDevice(login, 199, nullptr, 1000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NOT_SUPPORTED);
}

TEST_F(NetSdkTest, RebootIsAnsweredAndTheLinkThenDrops) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  EXPECT_EQ(NetSdk_RebootDevice(login), 1);
  EXPECT_EQ(server_->reboots(), 1u);
  // The drop arrives separately from the reboot answer, so wait for it before indexing
  // disconnects(). The login still has to be logged out afterwards.
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  EXPECT_EQ(recorder_.disconnects()[0].login, login);
  EXPECT_EQ(NetSdk_Logout(login), 1);
}

}  // namespace
}  // namespace tavix::netsdk::test
