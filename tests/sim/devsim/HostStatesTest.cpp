// What the simulated device answers the configuration host beside the login road: every
// record the host reads at its size on a fresh device, the switchable long time-outs and
// mail test, the records it keeps for the whole device whatever channel asks, the host's
// configurations that share a number with a login road block, and the online users with
// their rejection and shield.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/WireText.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/webjson/WebJson.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim::test {
namespace {

namespace host = devproto::host;

// Runs the simulated device in process and questions it through the NetSdk client calls, as a
// configuration host would. SetUp starts the server, initialises the SDK and logs in as admin; the
// tests share that login, and TearDown cleans up the SDK before stopping the server. Some tests
// change the device's state directly through server_ and then check what the client reads back.
// Shield times follow clockMs_, which a test moves by hand, so expiry needs no waiting.
// OnlineUsers and UserControl translate between plain values and the fixed byte layouts of the
// records.
class HostStatesTest : public ::testing::Test {
 protected:
  // The server must be running before its port is used for the login. A failed ASSERT here makes
  // the framework skip the test body but still run TearDown.
  void SetUp() override {
    DeviceProfile profile;
    profile.channels = 4;
    profile.password = "secret";
    // Comes back in the network record, where a test reads the port and expects this value.
    profile.httpPort = 8080;
    DeviceServer::Settings settings;
    // The server asks this function for the time instead of reading a real clock, so shields age
    // only when a test advances clockMs_.
    settings.shieldClockMs = [this] { return clockMs_.load(); };
    server_ = std::make_unique<DeviceServer>(settings, profile);
    ASSERT_TRUE(server_->Start());
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    login_ = NetSdk_Login("127.0.0.1", server_->port(), "admin", "secret", nullptr, nullptr);
    ASSERT_GT(login_, 0);
  }
  void TearDown() override {
    NetSdk_Cleanup();
    server_->Stop();
  }
  // Adds a user of group "user" (id 2) with a password.
  void AddUser(const std::string& name, const std::string& password) {
    // The entry starts zeroed, so fields not written below are sent as zero. The request goes out
    // on the admin login, which must therefore still be open.
    std::vector<uint8_t> entry(host::kUserEntrySize, 0);
    devproto::WriteU32(&entry[host::kUserGroupIdAt], 2);
    devproto::WriteFixedText(&entry[host::kUserNameAt], host::kEntryNameBytes, name);
    devproto::WriteFixedText(&entry[host::kUserPasswordAt], host::kEntryNameBytes, password);
    ASSERT_EQ(NetSdk_OperateUser(login_, NETSDK_USER_ADD_USER, entry.data(), nullptr, kWaitMs), 1)
        << std::hex << NetSdk_GetLastError();
  }
  // The defaulted comparison lets whole lists be compared with EXPECT_EQ, so the order of the
  // users counts as well as their fields.
  struct Online {
    std::string address, user, group;
    bool operator==(const Online&) const = default;
  };
  std::vector<Online> OnlineUsers() {
    // The record has a fixed size whatever the number of users: a 32-bit count, then the entries
    // from byte 4. Entry i starts at 4 + i * kOnlineUserEntry.
    std::vector<uint8_t> record(host::kOnlineUsersSize, 0);
    uint32_t length = 0;
    EXPECT_EQ(NetSdk_GetDevConfig(login_, host::kOnlineUsersBlock, record.data(), host::kOnlineUsersSize, &length,
                                  kWaitMs),
              1);
    EXPECT_EQ(length, host::kOnlineUsersSize);
    std::vector<Online> users;
    // The count comes from the reply, so it is capped at the number of entries the record has room
    // for; a larger count would read past the buffer.
    for (uint32_t i = 0; i < devproto::ReadU32(record.data()) && i < host::kMaxOnlineUsers; ++i) {
      const uint8_t* entry = &record[4 + i * host::kOnlineUserEntry];
      users.push_back({devproto::ReadFixedText(entry, 16), devproto::ReadFixedText(entry + host::kOnlineUserNameAt, 32),
                       devproto::ReadFixedText(entry + host::kOnlineGroupNameAt, 32)});
    }
    return users;
  }
  // A reject (channel 214) or shield (215) request naming one login.
  static std::vector<uint8_t> UserControl(bool shield, const std::string& user, uint32_t seconds) {
    // Both requests share a layout: a count of 1, then one entry from byte 4 that begins with the
    // address. The field offsets are relative to the entry, hence the added 4. Only a shield
    // carries seconds; for a reject the argument is ignored.
    std::vector<uint8_t> record(shield ? host::kShieldSize : host::kRejectSize, 0);
    devproto::WriteU32(record.data(), 1);
    devproto::WriteFixedText(&record[4], 16, "127.0.0.1");
    devproto::WriteFixedText(&record[4 + host::kControlGroupAt], 32, "user");
    devproto::WriteFixedText(&record[4 + host::kControlUserAt], 32, user);
    if (shield) devproto::WriteU32(&record[4 + host::kShieldSecondsAt], seconds);
    return record;
  }

  // Atomic because the test advances it while the server is running and may read it. Declared
  // before server_, so it is destroyed after the server whose clock function uses it.
  std::atomic<int64_t> clockMs_{1000000};
  std::unique_ptr<DeviceServer> server_;
  int32_t login_ = 0;
};

TEST_F(HostStatesTest, EveryRecordTheHostReadsAnswersAtItsSize) {
  // The road picks the client call used for the query. The same number can name different records
  // on different roads: 15 is 19416 bytes as a channel configuration and 1004 as a block.
  enum class Road { State, Channel, Block, Extended };
  struct Case {
    Road road;
    int32_t number;
    int32_t channel;
    uint32_t size;
  };
  // Matches the profile's four channels. Sizes written as n * something hold one part for each
  // channel, so 13 answers 4 * 56 = 224 bytes, and 20 answers all 4 * 4752 = 19008 even when asked
  // on channel 2.
  const uint32_t n = 4;
  const std::vector<Case> cases = {
      // Device states.
      {Road::State, 18, 0, 4}, {Road::State, 26, 0, 2048}, {Road::State, 212, 0, 68}, {Road::State, 258, 0, 4},
      {Road::State, 289, 0, 48}, {Road::State, 337, 0, 6276}, {Road::State, 353, 0, 20},
      // Configurations of the whole device, asked on every channel (-1) or the operator's (0).
      {Road::Channel, 1, -1, 212}, {Road::Channel, 1, 0, 212}, {Road::Channel, 2, -1, 1852},
      {Road::Channel, 6, -1, 1916}, {Road::Channel, 7, 0, 142956}, {Road::Channel, 11, -1, 1256},
      {Road::Channel, 12, -1, 9448}, {Road::Channel, 13, -1, n * 56}, {Road::Channel, 14, -1, 344},
      {Road::Channel, 18, -1, 12}, {Road::Channel, 19, -1, 8}, {Road::Channel, 20, 2, n * 4752},
      {Road::Channel, 21, -1, 200}, {Road::Channel, 22, 0, 1184}, {Road::Channel, 23, -1, 1136},
      {Road::Channel, 24, -1, n * 132}, {Road::Channel, 25, -1, 34184}, {Road::Channel, 26, -1, 4980},
      {Road::Channel, 27, -1, 1382}, {Road::Channel, 29, -1, 308}, {Road::Channel, 30, -1, 26760},
      {Road::Channel, 31, -1, n * 396}, {Road::Channel, 33, -1, 184}, {Road::Channel, 34, -1, 1232},
      {Road::Channel, 36, -1, 1092}, {Road::Channel, 37, -1, 6740}, {Road::Channel, 38, -1, 268},
      {Road::Channel, 41, -1, 3468}, {Road::Channel, 42, -1, 3468}, {Road::Channel, 49, -1, 4},
      {Road::Channel, 50, 0, 24644}, {Road::Channel, 51, 0, 24644}, {Road::Channel, 52, -1, 54528},
      {Road::Channel, 53, -1, 6276}, {Road::Channel, 54, -1, 9796}, {Road::Channel, 55, -1, 1544},
      {Road::Channel, 56, -1, 72}, {Road::Channel, 57, -1, 68352}, {Road::Channel, 58, -1, 68352},
      {Road::Channel, 59, -1, 101248}, {Road::Channel, 60, -1, 68352}, {Road::Channel, 61, -1, 68352},
      {Road::Channel, 62, -1, 6408}, {Road::Channel, 63, -1, 960}, {Road::Channel, 64, -1, 7956},
      {Road::Channel, 66, -1, 532}, {Road::Channel, 67, -1, 1316}, {Road::Channel, 68, -1, 304},
      {Road::Channel, 70, -1, 1560}, {Road::Channel, 71, -1, 110856}, {Road::Channel, 72, -1, 103424},
      {Road::Channel, 73, 1, 4480}, {Road::Channel, 74, -1, 256}, {Road::Channel, 75, -1, 1544},
      {Road::Channel, 80, -1, 19416}, {Road::Channel, 81, -1, 324}, {Road::Channel, 120, -1, 8},
      // Per channel, and the host's configurations of the login road's numbers (-1).
      {Road::Channel, 35, 3, 820}, {Road::Channel, 48, 2, 2400}, {Road::Channel, 3, -1, n * 340},
      {Road::Channel, 5, -1, n * 1184}, {Road::Channel, 8, -1, 24}, {Road::Channel, 10, -1, 20},
      {Road::Channel, 15, -1, 19416}, {Road::Channel, 17, -1, n * 904}, {Road::Channel, 28, -1, 288},
      // Device blocks: the login road's, then those at 3000 + n.
      {Road::Block, 4, 0, 3076}, {Road::Block, 8, 0, 4}, {Road::Block, 9, 0, 4932}, {Road::Block, 10, 0, 3076},
      {Road::Block, 15, 0, 1004}, {Road::Block, 17, 0, 280}, {Road::Block, 14, 0, n * 136},
      {Road::Block, 16, 0, 256}, {Road::Block, 18, 0, 384}, {Road::Block, 21, 0, 5508}, {Road::Block, 22, 0, 176},
      {Road::Block, 23, 0, 280}, {Road::Block, 30, 0, 1552}, {Road::Block, 31, 0, 36}, {Road::Block, 32, 0, 6496},
      {Road::Block, 34, 0, 41604}, {Road::Block, 36, 0, 144}, {Road::Block, 37, 0, 128},
      // Extended configurations; platform access records by page type.
      {Road::Extended, 49, 2, 5120}, {Road::Channel, 16, 10, 152}, {Road::Extended, 190, 11, 1212},
      {Road::Extended, 190, 53, 1568}, {Road::Extended, 190, 37, 4096},
      {Road::Extended, 43, -1, static_cast<uint32_t>(std::strlen(kDefaultTalkFormats))},
      {Road::Extended, 43, 1, static_cast<uint32_t>(std::strlen(kDefaultTalkFormats))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("road " + std::to_string(static_cast<int>(c.road)) + " number " + std::to_string(c.number) +
                 " channel " + std::to_string(c.channel));
    // 163840 bytes, more than the largest record in the table (142956), so the length reported is
    // the record's own and not a limit set by the buffer.
    std::vector<uint8_t> buffer(160 * 1024);
    const auto size = static_cast<uint32_t>(buffer.size());
    uint32_t length = 0;
    int32_t done = 0;
    // State and block queries take no channel, so the channel column has no effect on those rows.
    switch (c.road) {
      case Road::State: done = NetSdk_QueryDevState(login_, c.number, buffer.data(), size, &length, kWaitMs); break;
      case Road::Channel:
        done = NetSdk_GetChannelConfig(login_, c.number, c.channel, buffer.data(), size, &length, kWaitMs);
        break;
      case Road::Block: done = NetSdk_GetDevConfig(login_, c.number, buffer.data(), size, &length, kWaitMs); break;
      case Road::Extended:
        done = NetSdk_GetDevConfigEx(login_, c.number, c.channel, 0, buffer.data(), size, &length, kWaitMs);
        break;
    }
    // The length is meaningful only after a successful call, so a failed query stops the test here
    // and shows the SDK's error in hexadecimal.
    ASSERT_EQ(done, 1) << std::hex << NetSdk_GetLastError();
    EXPECT_EQ(length, c.size);
  }
  // Blocks travel apart from the configurations of their numbers.
  const auto trace = server_->trace();
  // The trace tells the two kinds apart: block 36 was asked for as 3036 and block 34 as 3034,
  // while configuration 36 kept its number. Block 15 belongs to the login road and travels as
  // plain 15.
  for (const char* entry : {"config 3036", "config 3034", "config 15", "config 36"}) {
    EXPECT_NE(std::find(trace.begin(), trace.end(), entry), trace.end()) << entry;
  }
  // Every named configuration the host reads converts to its record.
  struct Named {
    const char* name;
    int32_t channel;
    uint32_t size;
  };
  // Each name is tested in two stages: the device's text is fetched, then parsed into a record of
  // exactly the given size. A default that is valid text but doesn't fit the record still fails.
  for (const Named& c : {Named{"Alarm", 1, 1920}, Named{"NetAlarm", 1, 1920}, Named{"MotionDetect", 1, 2916},
                         Named{"LossDetect", 1, 1880}, Named{"BlindDetect", 1, 1884}, Named{"SnapInfo", 1, 5272},
                         Named{"NAS", 0, 25752}, Named{"WaterMark", 1, 4112}, Named{"Ptz", 1, 3232},
                         Named{"Record", 1, 1192}, Named{"Encode", 3, 1572}, Named{"DspEncodeCap", 1, 280},
                         Named{"SystemAttr", 1, 212}, Named{"VideoAnalyseSource", 2, 44}, Named{"SpotMatrix", 1, 392},
                         Named{"HolidaySchedule", 1, 7296}, Named{"HealthMail", 1, 8},
                         Named{"StorageNotExist", 0, 700}, Named{"StorageFailure", 0, 700},
                         Named{"StorageLowSpace", 0, 704}, Named{"NetAbort", 0, 700}, Named{"IPConflict", 0, 700}}) {
    SCOPED_TRACE(c.name);
    std::string text(24576, '\0');
    int32_t error = 0;
    ASSERT_EQ(NetSdk_GetJsonConfig(login_, c.name, c.channel, text.data(), 24576, &error, kWaitMs), 1) << error;
    std::vector<uint8_t> record(c.size);
    EXPECT_EQ(WEB_CLIENT_ParseData(c.name, text.c_str(), record.data(), c.size, &error), 1) << error;
  }
  // Defaults are made when read: none is kept.
  EXPECT_FALSE(server_->config().Get(7, devproto::kDeviceWide));
  // Reading 7 and 15 above must not have stored anything, otherwise a mere query would turn a
  // default into a saved record.
  EXPECT_FALSE(server_->config().Get(15, devproto::kAllChannels));

  std::vector<uint8_t> network(1852);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, kNetwork, -1, network.data(), 1852, &length, kWaitMs), 1);
  // Shows that the default is built from the device's profile, not from a fixed table: the port is
  // the one given in SetUp.
  EXPECT_EQ(devproto::ReadU16(&network[kNetworkHttpPortAt]), 8080);
  // Zero-filled so the text is terminated for the string comparison even if the reply carries no
  // terminator of its own.
  char platforms[1024] = {};
  ASSERT_EQ(NetSdk_GetDevConfig(login_, kPlatformListBlock, platforms, sizeof platforms, &length, kWaitMs), 1);
  EXPECT_STREQ(platforms, kPlatformList);
  char vendor[kVendorSize] = {};
  ASSERT_EQ(NetSdk_GetDevConfig(login_, kVendorBlock, vendor, sizeof vendor, &length, kWaitMs), 1);
  EXPECT_STREQ(vendor, kVendorText);
  // A block number past 999 names nothing.
  EXPECT_EQ(NetSdk_GetDevConfig(login_, 1000, vendor, sizeof vendor, &length, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
}

TEST_F(HostStatesTest, LongTimeOutsAndTheMailTestAreSwitched) {
  // Starts at 7 so that reading 0 proves the answer was written; a zero start would also pass if
  // the buffer were left untouched.
  uint32_t word = 7;
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_QueryDevState(login_, 258, &word, 4, &length, kWaitMs), 1);
  EXPECT_EQ(word, 0u);
  // The four bytes are the number 1 in little-endian order, and the second query must see the
  // change without a new login.
  server_->SetState(258, {1, 0, 0, 0});
  ASSERT_EQ(NetSdk_QueryDevState(login_, 258, &word, 4, &length, kWaitMs), 1);
  EXPECT_EQ(word, 1u);

  // The result is chosen on the server and read back from the first word of the 36-byte block.
  server_->SetMailTestResult(3);
  std::vector<uint8_t> mail(36);
  ASSERT_EQ(NetSdk_GetDevConfig(login_, kMailTestBlock, mail.data(), 36, &length, kWaitMs), 1);
  EXPECT_EQ(devproto::ReadU32(mail.data()), 3u);
}

TEST_F(HostStatesTest, DeviceWideCommandsAnswerOneRecordOnAnyChannel) {
  // Written on every channel (-1), read on channel 0 and 3: one record.
  std::vector<uint8_t> system(212, 0);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, 1, 0, system.data(), 212, &length, kWaitMs), 1);
  // Altering one byte of the default makes the written record recognisable; if the default were
  // sent back unchanged, the reads below couldn't tell a kept record from a lost one.
  system[20] = 0x5A;
  ASSERT_EQ(NetSdk_SetChannelConfig(login_, 1, -1, system.data(), 212, kWaitMs), 1);
  // -1 is the channel the record was written on; 0 and 3 must reach the same copy and not a
  // default of their own.
  for (int32_t channel : {-1, 0, 3}) {
    std::vector<uint8_t> back(212, 0);
    ASSERT_EQ(NetSdk_GetChannelConfig(login_, 1, channel, back.data(), 212, &length, kWaitMs), 1);
    EXPECT_EQ(back, system) << channel;
  }
  // A record answered by its default keeps the default's size.
  const std::vector<uint8_t> wrong(4, 1);
  // Command 20 has not been written, so its default sets the size: 4 * 4752 = 19008 bytes are
  // expected and 4 are refused.
  EXPECT_EQ(NetSdk_SetChannelConfig(login_, 20, 3, wrong.data(), 4, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  // Command 35 is kept per channel: channel 0 keeps the device's own record.
  const std::vector<uint8_t> own(820, 0x77);
  std::vector<uint8_t> first(820, 0);
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, 35, 0, first.data(), 820, &length, kWaitMs), 1);
  // Makes sure the pattern differs from channel 0's record; if they were equal, the checks below
  // couldn't show that the channels are separate.
  ASSERT_NE(first, own);
  ASSERT_EQ(NetSdk_SetChannelConfig(login_, 35, 3, own.data(), 820, kWaitMs), 1);
  std::vector<uint8_t> back(820, 0);
  // Channel 0 is read again after the write to channel 3 and must be unchanged, then channel 3
  // must return the new bytes.
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, 35, 0, back.data(), 820, &length, kWaitMs), 1);
  EXPECT_EQ(back, first);
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, 35, 3, back.data(), 820, &length, kWaitMs), 1);
  EXPECT_EQ(back, own);
}

TEST_F(HostStatesTest, HostConfigurationsAndLoginRoadBlocksKeepTheirOwnBytes) {
  struct Case {
    int32_t number;
    uint32_t configurationSize;
    uint32_t blockSize;
  };
  // The two sizes differ in every pair, for instance 4 * 340 = 1360 against 256 for number 3, so
  // mixing up the records would already show in the length.
  for (const Case& c : {Case{15, 19416, 1004}, Case{28, 288, 131080}, Case{8, 24, 4}, Case{3, 4 * 340, 256}}) {
    SCOPED_TRACE(c.number);
    std::vector<uint8_t> block(c.blockSize);
    uint32_t length = 0;
    // The block is read before the configuration is written, to have something to compare with
    // afterwards.
    ASSERT_EQ(NetSdk_GetDevConfig(login_, c.number, block.data(), c.blockSize, &length, kWaitMs), 1);
    const std::vector<uint8_t> written(c.configurationSize, 0xC3);
    ASSERT_EQ(NetSdk_SetChannelConfig(login_, c.number, -1, written.data(), c.configurationSize, kWaitMs), 1);
    std::vector<uint8_t> back(c.configurationSize);
    ASSERT_EQ(NetSdk_GetChannelConfig(login_, c.number, -1, back.data(), c.configurationSize, &length, kWaitMs), 1);
    EXPECT_EQ(back, written);
    // The write under the same number must leave the block as it was, byte for byte.
    std::vector<uint8_t> blockAfter(c.blockSize);
    ASSERT_EQ(NetSdk_GetDevConfig(login_, c.number, blockAfter.data(), c.blockSize, &length, kWaitMs), 1);
    EXPECT_EQ(blockAfter, block);
  }
  // Block 36 (144 bytes) and configuration 36 (1,092) are two records.
  std::vector<uint8_t> wireless(1092, 0x11);
  ASSERT_EQ(NetSdk_SetChannelConfig(login_, 36, -1, wireless.data(), 1092, kWaitMs), 1);
  // Filled with 0xFF so that the expected zeros must come from the device; neither an untouched
  // buffer nor the 0x11 bytes just written could pass.
  std::vector<uint8_t> disk(144, 0xFF);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetDevConfig(login_, 36, disk.data(), 144, &length, kWaitMs), 1);
  EXPECT_EQ(disk, std::vector<uint8_t>(144, 0));
}

TEST_F(HostStatesTest, OnlineUsersAreTheLiveLoginsAndARejectDropsOne) {
  AddUser("guest", "pw1");
  const int32_t guest = NetSdk_Login("127.0.0.1", server_->port(), "guest", "pw1", nullptr, nullptr);
  ASSERT_GT(guest, 0);
  // The comparison is ordered: admin logged in first and is listed first. The guest's group reads
  // "user" because AddUser gave it group id 2.
  const std::vector<Online> both = {{"127.0.0.1", "admin", "admin"}, {"127.0.0.1", "guest", "user"}};
  EXPECT_EQ(OnlineUsers(), both);

  // A record of another size is refused; then the reject names the guest.
  const std::vector<uint8_t> reject = UserControl(false, "guest", 0);
  EXPECT_EQ(NetSdk_SetDevConfigEx(login_, host::kUserControlNumber, host::kRejectChannel, 0, reject.data(), 1000,
                                  kWaitMs),
            0);
  // The same bytes are accepted once the size is right, so the refusal before was about the size
  // and not the content.
  ASSERT_EQ(NetSdk_SetDevConfigEx(login_, host::kUserControlNumber, host::kRejectChannel, 0, reject.data(),
                                  host::kRejectSize, kWaitMs),
            1);
  // The dropped session may end a little after the call returns, so the list is read only when one
  // session is left.
  ASSERT_TRUE(server_->WaitForSessions(1, kWaitMs));
  EXPECT_EQ(OnlineUsers(), (std::vector<Online>{{"127.0.0.1", "admin", "admin"}}));
  // A rejected user may log in again at once.
  EXPECT_GT(NetSdk_Login("127.0.0.1", server_->port(), "guest", "pw1", nullptr, nullptr), 0);
}

TEST_F(HostStatesTest, AShieldRefusesTheAddressForItsSeconds) {
  AddUser("guest", "pw1");
  ASSERT_GT(NetSdk_Login("127.0.0.1", server_->port(), "guest", "pw1", nullptr, nullptr), 0);
  // 30 seconds are 30000 ms on the test clock, which stands still at 1000000 until a step moves
  // it.
  const std::vector<uint8_t> shield = UserControl(true, "guest", 30);
  ASSERT_EQ(NetSdk_SetDevConfigEx(login_, host::kUserControlNumber, host::kShieldChannel, 0, shield.data(),
                                  host::kShieldSize, kWaitMs),
            1);
  ASSERT_TRUE(server_->WaitForSessions(1, kWaitMs));  // the shielded login is dropped, the asker stays
  EXPECT_TRUE(server_->IsShielded("127.0.0.1"));

  struct Step {
    int64_t advanceMs;
    bool admitted;
  };
  // Each advance adds to the one before: the clock reads 1000000, then 1029999, then 1030000. The
  // shield still holds in its last millisecond and is over exactly 30000 ms after it began.
  for (const Step& step : {Step{0, false}, Step{29999, false}, Step{1, true}}) {
    clockMs_ += step.advanceMs;
    SCOPED_TRACE(clockMs_.load());
    int32_t error = 0;
    const int32_t again = NetSdk_Login("127.0.0.1", server_->port(), "guest", "pw1", nullptr, &error);
    // A positive handle means the login was admitted. The name and password are right in each
    // step, so only the shield can decide the outcome.
    EXPECT_EQ(again > 0, step.admitted);
    if (again > 0) NetSdk_Logout(again);
  }
  // The query must agree with the login result: once the time is up, the address no longer counts
  // as shielded.
  EXPECT_FALSE(server_->IsShielded("127.0.0.1"));
}

}  // namespace
}  // namespace tavix::devsim::test
