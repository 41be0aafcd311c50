// Devices of many channels seen through the network library: names, renames, the record
// configuration of every channel, video only for the channels watched, recordings around
// the device clock, and the trace of what the device saw.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/support/NetSdkRecorder.h"

namespace tavix::devsim::test {
namespace {

// Runs a simulated device server with up to 255 channels and drives it through the C interface of
// the network library, as a client program would. Start brings up the server, initialises the
// library and logs in; a test then acts through login_ and looks at the device's side of the same
// action through server_. Some effects reach the server a little after the library call returns,
// so tests wait for them, for at most kWaitMs, before they compare state.
constexpr int kWaitMs = tavix::test::kDeviceWaitMs;

// The channel count is narrowed to eight bits, so 255 is the largest that fits and 256 would
// become 0. User and password must match those the logins below send.
DeviceProfile Large(int channels) {
  DeviceProfile p;
  p.deviceType = 31;
  p.channels = static_cast<uint8_t>(channels);
  p.alarmInputs = 0;
  p.alarmOutputs = 0;
  p.user = "admin";
  p.password = "12345";
  return p;
}

class LargeDevice : public ::testing::Test {
 protected:
  // Called by the test and not from SetUp, because each test picks its own channel count. The
  // server has to be running first, as its port is needed for the login. A failed ASSERT leaves
  // only this method, and the test body would still go on.
  void Start(int channels) {
    server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, Large(channels));
    ASSERT_TRUE(server_->Start());
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    NetSdkDeviceInfo info{};
    login_ = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, &info, nullptr);
    ASSERT_GT(login_, 0);
    ASSERT_EQ(info.channels, channels);
  }
  void TearDown() override {
    // The library is closed while the server still runs, so its sessions end before the device
    // goes away. server_ is null when a test stops before creating one.
    NetSdk_Cleanup();
    if (server_) server_->Stop();
  }
  std::unique_ptr<DeviceServer> server_;
  int32_t login_ = 0;
};

TEST_F(LargeDevice, ServesNamesAndTakesARenameOfChannel150) {
  Start(255);
  // A name takes 32 bytes, so 255 names fill 8160 of these 8192 bytes.
  std::vector<char> names(8192, 0);
  int32_t count = 0;
  ASSERT_EQ(NetSdk_QueryChannelNames(login_, names.data(), 8192, &count, kWaitMs), 1);
  ASSERT_EQ(count, 255);
  // Default names count from one while slots count from zero: slot 254, at byte 8128, holds
  // "Channel 255".
  EXPECT_STREQ(&names[254 * 32], "Channel 255");
  // Eleven letters and the terminator fit the 32-byte slot. The whole table is then written back,
  // and slot 151 shows that the neighbour kept its name.
  std::strcpy(&names[150 * 32], "Loading bay");
  ASSERT_EQ(NetSdk_SetChannelNames(login_, names.data(), 255 * 32), 1) << std::hex << NetSdk_GetLastError();
  EXPECT_EQ(server_->channelNames()[150], "Loading bay");
  EXPECT_EQ(server_->channelNames()[151], "Channel 152");
}

TEST_F(LargeDevice, RecordConfigurationOfEveryChannelRecordsByScheduleAllDay) {
  Start(160);
  // Room for 256 entries although the device has 160, so the length check below proves that the
  // device's channel count decides how much comes back. Channel -1 asks for all channels at once.
  std::vector<uint8_t> record(256 * block::kRecordConfigEntry);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, block::kRecordConfig, -1, record.data(),
                                    static_cast<uint32_t>(record.size()), &length, kWaitMs),
            1)
      << std::hex << NetSdk_GetLastError();
  ASSERT_EQ(length, 160 * block::kRecordConfigEntry);
  for (size_t channel : {size_t{0}, size_t{150}, size_t{159}}) {
    SCOPED_TRACE(channel);
    const uint8_t* entry = &record[channel * block::kRecordConfigEntry];
    for (size_t day = 0; day < 7; ++day) {
      // An entry has 4 bytes before its seven days, and each day holds kRecordConfigPeriods
      // periods. The first period of a day is read: its state at offset 0, its end hour at 16 and
      // its end second at 24. Offset 28 is already the start of the second period.
      const uint8_t* period = entry + 4 + day * block::kRecordConfigPeriods * block::kRecordConfigPeriodBytes;
      EXPECT_EQ(devproto::ReadU32(period), block::kRecordConfigScheduled);
      EXPECT_EQ(devproto::ReadU32(period + 16), 23u);
      EXPECT_EQ(devproto::ReadU32(period + 24), 59u);
      EXPECT_EQ(devproto::ReadU32(period + 28), 0u) << "the second period is empty";
    }
  }
}

TEST_F(LargeDevice, RecordConfigurationCanBeWrittenBackWithinTheRecordLimit) {
  Start(110);
  std::vector<uint8_t> record(110 * block::kRecordConfigEntry);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, block::kRecordConfig, -1, record.data(),
                                    static_cast<uint32_t>(record.size()), &length, kWaitMs),
            1);
  // Clears the first word of the first period of channel 100. Without a change, the comparison at
  // the end would hold even if the write had done nothing.
  devproto::WriteU32(&record[100 * block::kRecordConfigEntry + 4], 0);
  ASSERT_EQ(NetSdk_SetChannelConfig(login_, block::kRecordConfig, -1, record.data(), length, kWaitMs), 1)
      << std::hex << NetSdk_GetLastError();
  EXPECT_EQ(server_->config().Get(block::kRecordConfig, devproto::kAllChannels), record);
}

TEST_F(LargeDevice, GeneratesVideoOnlyForTheChannelWatched) {
  Start(200);
  EXPECT_EQ(server_->live().runningEncoders(), 0u);
  const int32_t play = NetSdk_StartRealPlay(login_, 180, 0, 0);
  ASSERT_GT(play, 0) << std::hex << NetSdk_GetLastError();
  // The viewer is registered on the server's side, so the encoder count means something only after
  // this wait.
  ASSERT_TRUE(server_->live().WaitForViewers(180, 0, 1, kWaitMs));
  EXPECT_EQ(server_->live().runningEncoders(), 1u);
  EXPECT_EQ(NetSdk_StopRealPlay(play), 1);
  EXPECT_TRUE(server_->live().WaitForViewers(180, 0, 0, kWaitMs));
}

TEST_F(LargeDevice, RecordingsLieAroundTheDeviceClockWhereverItIsSet) {
  Start(16);
  const NetSdkTime moved{2031, 5, 4, 12, 0, 0};
  ASSERT_EQ(NetSdk_SetDeviceTime(login_, &moved), 1);
  NetSdkTime now{};
  ASSERT_EQ(NetSdk_QueryDeviceTime(login_, &now, kWaitMs), 1);
  // Only the year is compared, because the device clock keeps running after it is set.
  ASSERT_EQ(now.year, 2031);
  // The health check's window: the device time -10 to +10 minutes.
  NetSdkTime from = now;
  NetSdkTime to = now;
  // The minutes are held within the current hour and not carried over. At 12:04 the window would
  // start at 12:00, and at 12:55 it would end at 12:59. Just after the clock is set to 12:00:00 it
  // runs from 12:00 to 12:10.
  from.minute = now.minute >= 10 ? now.minute - 10 : 0;
  to.minute = now.minute <= 49 ? now.minute + 10 : 59;
  for (int channel : {0, 7, 15}) {
    SCOPED_TRACE(channel);
    std::vector<NetSdkRecordFile> files(200);
    int32_t count = 0;
    // The buffer size is given in bytes, while count comes back in records.
    ASSERT_EQ(NetSdk_QueryRecordFile(login_, channel, 0, &from, &to, nullptr, files.data(),
                                     static_cast<uint32_t>(files.size() * sizeof(NetSdkRecordFile)), &count,
                                     kWaitMs, 0),
              1);
    ASSERT_GT(count, 0);
    bool regular = false;
    // One file of type 0 in the window is enough; files of other types may lie beside it.
    for (int i = 0; i < count; ++i) regular = regular || files[static_cast<size_t>(i)].recordType == 0;
    EXPECT_TRUE(regular);
  }
}

TEST_F(LargeDevice, TraceListsConnectionTestsLoginsRequestsAndTheLogout) {
  // Start is not used here, because the connection test and the refused login have to come before
  // the first accepted login.
  server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, Large(4));
  ASSERT_TRUE(server_->Start());
  int probe = ConnectTcp("127.0.0.1", server_->port(), kWaitMs);  // a connection test
  ASSERT_GE(probe, 0);
  // Closed without a byte sent, which the device traces as "probe" and not as a login.
  CloseSocket(probe);
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  int32_t error = 0;
  EXPECT_EQ(NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "wrong", 0, nullptr, nullptr, &error), 0);
  const int32_t login = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, nullptr, &error);
  ASSERT_GT(login, 0);
  std::vector<uint8_t> buffer(1004);
  uint32_t length = 0;
  EXPECT_EQ(NetSdk_GetDevConfig(login, 15, buffer.data(), 1004, &length, kWaitMs), 1);
  EXPECT_EQ(NetSdk_QueryDevState(login, 0x101, buffer.data(), 12, &length, kWaitMs), 1);
  EXPECT_EQ(NetSdk_Ordinal8(login), 1);
  EXPECT_EQ(NetSdk_Logout(login), 1);
  ASSERT_TRUE(server_->WaitForTrace("logout", kWaitMs));
  // Both entries are awaited since the server writes them in its own time; comparing earlier could
  // miss one.
  ASSERT_TRUE(server_->WaitForTrace("probe", kWaitMs));
  // The whole list is compared, so an extra, missing or misplaced entry fails. State request 0x101
  // appears in decimal, as 257.
  EXPECT_EQ(server_->trace(), (std::vector<std::string>{"probe", "login refused", "login", "config 15", "state 257",
                                                         "alarms", "logout"}));
  // The refused login is listed too, which is why the user appears twice.
  EXPECT_EQ(server_->loginUsers(), (std::vector<std::string>{"admin", "admin"}));
  server_->ClearTrace();
  EXPECT_TRUE(server_->trace().empty());
}

}  // namespace
}  // namespace tavix::devsim::test
