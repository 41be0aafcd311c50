// The configuration manager over the real host's command table and devsim in-process:
// the general and version pages' records as a fresh device answers them, and saves that
// reach the device's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/IParamHost.h"
#include "platform/Clock.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/support/ConfigPageHost.h"

namespace tavix::paramdesk {
namespace manager_devsim_test {
namespace {

// The control's side of the host: the page host's callbacks, no host values.
class PageHostControl : public IParamHost {
 public:
  explicit PageHostControl(tavix::test::ConfigPageHost& host) : host_(host) {}
  int32_t CallGetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                      intptr_t extra2) override {
    // The stored user pointer goes between the size and the two extras, so a page host callback
    // can find its own host; the extras pass through unchanged.
    return tavix::test::ConfigPageHost::GetCallback()(command, channel, buffer, size, host_.user(), extra1, extra2);
  }
  int32_t CallSaveParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                       intptr_t extra2) override {
    return tavix::test::ConfigPageHost::SaveCallback()(command, channel, buffer, size, host_.user(), extra1, extra2);
  }
  // An empty answer counts as an absent value, so switches read through this control fall back to
  // their defaults.
  std::string GetConfigValue(const std::string&, const std::string&) override { return {}; }
  void FirePreviewVideo(int32_t, int16_t, bool) override {}

 private:
  tavix::test::ConfigPageHost& host_;
};

// Reads the local calendar fields as if they were UTC, giving a number comparable with
// CivilSeconds of a device clock that carries no zone. At 12:00 in a zone two hours ahead of UTC
// the result is the count for 12:00 UTC, 7200 more than the real epoch time.
int64_t LocalNow() {
  const time_t now = platform::WallTime();
  tm local{};
  localtime_r(&now, &local);
  return static_cast<int64_t>(timegm(&local));
}

// Copies four bytes in the machine's own byte order, which avoids an unaligned read. There is no
// bounds check, so the caller must keep at + 4 within the vector.
int32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Member order matters: control refers to host and manager points at control, so reverse
// destruction ends the manager first, while both are still alive.
struct ManagerDevsimTest : ::testing::Test {
  tavix::test::ConfigPageHost host;
  PageHostControl control{host};
  CCfgManager manager;

  void SetUp() override {
    ASSERT_TRUE(host.Start());
    manager.SetControl(&control);
  }
};

TEST_F(ManagerDevsimTest, AFreshDeviceAnswersTheGeneralAndVersionRecords) {
  // The 0xEE fill makes the expected 0 at byte 4 prove a write, which a zeroed buffer could not.
  std::vector<uint8_t> languages(256, 0xEE);
  ASSERT_EQ(manager.GetParam(18, languages, -1), 1);
  EXPECT_EQ(Word(languages, 0), 3);
  EXPECT_EQ(std::vector<uint8_t>(languages.begin() + 4, languages.begin() + 7), (std::vector<uint8_t>{0, 1, 7}));

  // The device clock moves while the test runs, so its answer is bracketed by two local readings
  // instead of being compared with one.
  const int64_t before = LocalNow();
  std::vector<uint8_t> clock(24, 0);
  ASSERT_EQ(manager.GetParam(16, clock, -1), 1);
  devproto::DeviceTime time{Word(clock, 0), Word(clock, 4), Word(clock, 8), Word(clock, 12), Word(clock, 16),
                            Word(clock, 20)};
  EXPECT_GE(devproto::CivilSeconds(time), before);
  EXPECT_LE(devproto::CivilSeconds(time), LocalNow());

  std::vector<uint8_t> dvrId(256, 0xEE);
  ASSERT_EQ(manager.GetParam(27, dvrId, -1), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(dvrId.data()), devsim::DeviceProfile{}.name.c_str());

  EXPECT_EQ(manager.HasFunction(1), 1);
  EXPECT_EQ(manager.HasFunction(3), 1);
  EXPECT_EQ(manager.HasFunction(30), 0);
  EXPECT_EQ(manager.GetCapability(2), 4);
  EXPECT_EQ(manager.GetCapability(7), devsim::DeviceProfile{}.deviceType);
  EXPECT_EQ(manager.GetRawChannelCount(), 4);
  EXPECT_EQ(manager.GetVendorName(), "Tavix");
}

TEST_F(ManagerDevsimTest, SavesReachTheDevicesBytes) {
  // The DVR ID keeps its UTF-8 bytes and the record's other bytes as read.
  std::vector<uint8_t> dvrId(256, 0);
  ASSERT_EQ(manager.GetParam(27, dvrId, -1), 1);
  // Byte 200 lies outside the 64 bytes rewritten below, so losing it on the way to the device
  // would show.
  dvrId[200] = 0x42;
  const std::vector<uint8_t> before = dvrId;
  std::memset(dvrId.data(), 0, 64);
  // Seven bytes are two for the accented letter and five for "-site"; the memset before leaves
  // zeros behind them as terminator.
  std::memcpy(dvrId.data(), "\xC3\xA9-site", 7);
  ASSERT_EQ(manager.SaveParam(27, dvrId, -1), 1);
  const auto stored = host.Stored(74, -1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, dvrId);
  EXPECT_TRUE(std::equal(before.begin() + 64, before.end(), stored->begin() + 64));
  // A second manager starts with an empty cache, so its read has to come from the device and not
  // from what the first one kept.
  CCfgManager fresh;
  fresh.SetControl(&control);
  std::vector<uint8_t> again(256, 0);
  ASSERT_EQ(fresh.GetParam(27, again, -1), 1);
  EXPECT_EQ(again, dvrId);

  // "Sync PC": the device clock takes the time sent.
  const int64_t sentAt = LocalNow();
  devproto::DeviceTime now = devproto::CivilTime(sentAt);
  const int32_t words[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
  std::vector<uint8_t> clock(24, 0);
  std::memcpy(clock.data(), words, 24);
  ASSERT_EQ(manager.SaveParam(16, clock, -1), 1);
  // The offset is the sent time minus the device's time on arrival, so it is zero or slightly
  // negative. Sent at 100 and applied at 101 gives -1, and with answeredBy at 102 the lower bound
  // is -2.
  const int64_t answeredBy = LocalNow();
  EXPECT_LE(host.device().clockOffset(), 0);
  EXPECT_GE(host.device().clockOffset(), sentAt - answeredBy);
}

}  // namespace
}  // namespace manager_devsim_test
}  // namespace tavix::paramdesk

namespace tavix::paramdesk {
namespace manager_devsim_test {
namespace {

// A recorder of type 28 with 8 of its 16 channels remote: its own channels are 8, also
// when no capability was asked for before.
TEST(ManagerRemoteChannelsTest, TheChannelCountLeavesOutTheRemoteChannelsWithoutAnEarlierCapabilityRead) {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.deviceType = 28;
  profile.channels = 16;
  profile.remoteChannels = 8;
  tavix::test::ConfigPageHost host(profile);
  ASSERT_TRUE(host.Start());
  PageHostControl control{host};
  CCfgManager manager;
  manager.SetControl(&control);
  std::vector<uint8_t> languages(256, 0);
  ASSERT_EQ(manager.GetParam(18, languages, -1), 1);
  // The raw count still includes the remote channels; GetChannelCount below takes them off, 16 - 8
  // = 8.
  ASSERT_EQ(manager.GetRawChannelCount(), 16);
  EXPECT_EQ(manager.GetChannelCount(), 8);
}

}  // namespace
}  // namespace manager_devsim_test
}  // namespace tavix::paramdesk
