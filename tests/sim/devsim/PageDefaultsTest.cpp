// What a fresh device answers the configuration control's general and version pages: the
// system attributes, clock, daylight rule, DVR ID, version, languages, vendor and function
// list, and the account rights the page tree asks for.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/WireText.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/HostRecordDefaults.h"

namespace tavix::devsim::test {
namespace {

namespace host = devproto::host;
using devproto::ReadU32;

// Wait in milliseconds for the configuration, state and account calls; the login call takes none.
constexpr int32_t kPageWaitMs = 3000;

// Reads the pages' records through the SDK instead of raw packets, so client and device are tested
// together. The profile holds recognisable values that the tests look for at fixed offsets in the
// returned bytes. The device starts before the login, which needs its port, and the SDK must be
// initialised before it is used.
class PageDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceProfile profile;
    profile.channels = 8;
    profile.name = "Page DVR";
    profile.serial = "SN-0042";
    profile.deviceType = 16;
    profile.password = "secret";
    profile.guestPassword = "guest1";
    server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    login_ = NetSdk_Login("127.0.0.1", server_->port(), "admin", "secret", nullptr, nullptr);
    ASSERT_GT(login_, 0);
  }
  // The client goes first, while its device is still running. GoogleTest calls this even after a
  // fatal failure in SetUp; server_ is set before the first ASSERT there, so Stop has an object to
  // work on.
  void TearDown() override {
    NetSdk_Cleanup();
    server_->Stop();
  }
  // Configuration `command` of the whole device (the host's channel -1).
  std::vector<uint8_t> Configuration(int32_t command, uint32_t size) {
    // The 0xEE fill makes a byte that was not written visible: a zero expected by a test must
    // really have come from the answer.
    std::vector<uint8_t> record(size, 0xEE);
    uint32_t length = 0;
    EXPECT_EQ(NetSdk_GetChannelConfig(login_, command, -1, record.data(), size, &length, kPageWaitMs), 1) << command;
    EXPECT_EQ(length, size) << command;
    return record;
  }
  // Like Configuration, but for numbered blocks, which are read by another SDK call that takes no
  // channel.
  std::vector<uint8_t> Block(int32_t block, uint32_t size) {
    std::vector<uint8_t> record(size, 0xEE);
    uint32_t length = 0;
    EXPECT_EQ(NetSdk_GetDevConfig(login_, block, record.data(), size, &length, kPageWaitMs), 1) << block;
    EXPECT_EQ(length, size) << block;
    return record;
  }
  // The clock record as seconds of a calendar without zones.
  int64_t ClockSeconds() {
    return devproto::CivilSeconds(devproto::DecodeDeviceTime(Configuration(kDeviceClock, 24).data()));
  }
  // Breaks the time into local fields and counts them as if they were UTC, which gives the same
  // zone-free scale as ClockSeconds. In a zone two hours ahead, 12:00 UTC is counted as 14:00.
  static int64_t LocalNow() {
    const time_t now = platform::WallTime();
    tm local{};
    localtime_r(&now, &local);
    return static_cast<int64_t>(timegm(&local));
  }

  std::unique_ptr<DeviceServer> server_;
  int32_t login_ = 0;
};

TEST_F(PageDefaultsTest, RecordsOfTheGeneralAndVersionPages) {
  const std::vector<uint8_t> system = Configuration(kSystemAttributes, 212);
  // The fields follow each other closely: the serial takes bytes 100 to 147, the device type 148,
  // the name 149 to 180 and the channel count 181.
  EXPECT_EQ(devproto::ReadFixedText(&system[100], 48), "SN-0042");
  EXPECT_EQ(system[148], 16);
  EXPECT_EQ(devproto::ReadFixedText(&system[149], 32), "Page DVR");
  EXPECT_EQ(system[181], 8);
  EXPECT_EQ(system[204], 0) << "PAL";
  EXPECT_EQ(system[205], 0) << "year-month-day";

  const std::vector<uint8_t> dst = Configuration(kDaylightRule, 184);
  struct Field {
    size_t at;
    int32_t value;
  };
  // The second row repeats the layout of the first 56 bytes further on: 8, 12, 16, 24 and 28
  // become 64, 68, 72, 80 and 84.
  const Field fields[] = {{4, 1},  {8, 2024},  {12, 3},  {16, 2}, {20, 0}, {24, -1}, {28, 0},
                          {64, 2024}, {68, 10}, {72, 3}, {80, -1}, {84, 0}};
  // The cast is needed for the -1 entries, which ReadU32 returns as 4294967295.
  for (const Field& f : fields) EXPECT_EQ(static_cast<int32_t>(ReadU32(&dst[f.at])), f.value) << f.at;

  EXPECT_EQ(devproto::ReadFixedText(Configuration(kDvrId, 256).data(), 64), "Page DVR");
  const std::vector<uint8_t> version = Block(15, 1004);
  EXPECT_EQ(devproto::ReadFixedText(&version[88], 128), "1.0.0");
  // One packed number: 2024 in the upper 16 bits, then 5 and 17 in a byte each, together
  // 0x07E80511.
  EXPECT_EQ(ReadU32(&version[216]), 2024u << 16 | 5u << 8 | 17u);
  const std::vector<uint8_t> languages = Block(kLanguageBlock, 256);
  EXPECT_EQ(ReadU32(&languages[0]), 3u);
  // The count of 3 is followed by one byte for each language, 0, 1 and 7; the byte after them must
  // be zero, not left unwritten.
  EXPECT_EQ(std::vector<uint8_t>(languages.begin() + 4, languages.begin() + 8), (std::vector<uint8_t>{0, 1, 7, 0}));
  EXPECT_EQ(devproto::ReadFixedText(Block(kVendorBlock, 384).data(), 128), kVendorText);

  std::vector<uint8_t> functions(2048, 0xEE);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_QueryDevState(login_, 26, functions.data(), 2048, &length, kPageWaitMs), 1);
  // Entries are 32 bits wide, so entry 11 starts at byte 44 and entry 30 at byte 120.
  for (int entry : {1, 3, 5, 11}) EXPECT_NE(ReadU32(&functions[4 * entry]), 0u) << entry;
  EXPECT_EQ(ReadU32(&functions[4 * 30]), 0u) << "no per-channel records";
}

TEST_F(PageDefaultsTest, TheClockRecordIsTheDeviceClockAndAValidWriteSetsIt) {
  // Taking the local time before and after the read brackets the device clock without a fixed
  // tolerance.
  const int64_t before = LocalNow();
  const int64_t read = ClockSeconds();
  EXPECT_GE(read, before);
  EXPECT_LE(read, LocalNow());

  devproto::DeviceTime set{2030, 1, 2, 3, 4, 5};
  std::vector<uint8_t> record(24, 0);
  devproto::EncodeDeviceTime(set, record.data());
  const int64_t writtenAt = LocalNow();
  ASSERT_EQ(NetSdk_SetChannelConfig(login_, kDeviceClock, -1, record.data(), 24, kPageWaitMs), 1);
  // How far the clock has run past the written time: 0 within the same second, more if seconds
  // went by. The upper bound is the time measured since the write, so a slow run widens it.
  const int64_t shifted = ClockSeconds() - devproto::CivilSeconds(set);
  EXPECT_GE(shifted, 0);
  EXPECT_LE(shifted, LocalNow() - writtenAt);
  // The offset is fixed at or after writtenAt, so adding the two cannot pass the written time.
  // Written at 1000, applied at 1001 with a target of 5000, the offset is 3999 and the sum 4999.
  EXPECT_EQ(server_->clockOffset() + writtenAt <= devproto::CivilSeconds(set), true);
}

TEST_F(PageDefaultsTest, AdminHoldsEveryPageRightAndGuestAllButGeneralConfig) {
  // The call takes no buffer size, so the buffer must hold the whole account record beforehand.
  std::vector<uint8_t> accounts(118592, 0);
  ASSERT_EQ(NetSdk_Ordinal124(login_, accounts.data(), kPageWaitMs), 1);
  const uint32_t rights = ReadU32(&accounts[host::kRightCountAt]);
  std::vector<std::string> names;
  uint32_t general = 0;
  for (uint32_t i = 0; i < rights; ++i) {
    // A right's entry starts with its 32-bit id and has its name from byte 4. Users list ids
    // alone, so the id of GeneralConfig is kept for the check below.
    const uint8_t* right = &accounts[host::kRightsAt + i * host::kRightEntrySize];
    names.push_back(devproto::ReadFixedText(right + 4, 32));
    if (names.back() == "GeneralConfig") general = ReadU32(right);
  }
  for (const char* page : {"Sysinfo", "MHardisk", "QueryLog", "Config", "GeneralConfig", "EncodeConfig",
                           "RecordConfig", "ComConfig", "NetConfig", "AlarmConfig", "VideoConfig", "PtzConfig",
                           "DefaultConfig", "Alarm", "Record", "Account", "AutoMaintain", "RemoteDevConfig"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), page), names.end()) << page;
  }
  // 0 means that the name was not found, and the comparison by id would then prove nothing.
  ASSERT_NE(general, 0u);
  ASSERT_EQ(ReadU32(&accounts[host::kUserCountAt]), 2u);
  struct Row {
    const char* name;
    uint32_t held;
    bool general;
  };
  // Guest holds two rights fewer than the whole list; the loop looks for one of them,
  // GeneralConfig, by its id.
  const Row rows[] = {{"admin", rights, true}, {"guest", rights - 2, false}};
  for (uint32_t u = 0; u < 2; ++u) {
    const uint8_t* user = &accounts[host::kUsersAt + u * host::kUserEntrySize];
    EXPECT_EQ(devproto::ReadFixedText(user + host::kUserNameAt, 16), rows[u].name);
    const uint32_t held = ReadU32(user + host::kUserRightCountAt);
    EXPECT_EQ(held, rows[u].held) << rows[u].name;
    bool hasGeneral = false;
    for (uint32_t i = 0; i < held; ++i) hasGeneral |= ReadU32(user + host::kUserRightIdsAt + 4 * i) == general;
    EXPECT_EQ(hasGeneral, rows[u].general) << rows[u].name;
  }
  // Shows that the guest account can really log in with the profile's password, while admin is
  // still logged in.
  const int32_t guest = NetSdk_Login("127.0.0.1", server_->port(), "guest", "guest1", nullptr, nullptr);
  EXPECT_GT(guest, 0);
  if (guest > 0) NetSdk_Logout(guest);
}

}  // namespace
}  // namespace tavix::devsim::test
