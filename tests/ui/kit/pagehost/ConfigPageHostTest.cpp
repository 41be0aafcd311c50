// The page tests' host: its get and save callbacks through the host's command table and
// the network SDK against devsim's store, and what they refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ConfigPageHost.h"

namespace tavix::test {
namespace {

constexpr int32_t kCommand = 35;  // a record kept per channel (one channel's OSD)
constexpr int32_t kChannel = 2;

const std::vector<uint8_t> kSeed = {0x01, 0x02, 0x03, 0x04, 'G', 'a', 't', 'e', 0x00, 0xFF, 0x7F, 0x80};

class ConfigPageHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Start());
    host_.Put(kCommand, kChannel, kSeed);
  }

  int32_t Get(std::vector<uint8_t>& buffer, int32_t channel = kChannel, intptr_t user = -1) {
    return ConfigPageHost::GetCallback()(kCommand, channel, buffer.data(), static_cast<int32_t>(buffer.size()),
                                         user == -1 ? host_.user() : user, 0, 0);
  }
  int32_t Save(std::vector<uint8_t>& buffer, intptr_t user = -1) {
    return ConfigPageHost::SaveCallback()(kCommand, kChannel, buffer.data(), static_cast<int32_t>(buffer.size()),
                                          user == -1 ? host_.user() : user, 0, 0);
  }

  ConfigPageHost host_;
};

TEST_F(ConfigPageHostTest, GetAnswersTheSeededRecordOfItsChannel) {
  std::vector<uint8_t> buffer(kSeed.size(), 0xEE);
  ASSERT_NE(Get(buffer), 0);
  EXPECT_EQ(buffer, kSeed);

  // Another channel keeps its own record.
  const std::vector<uint8_t> other(kSeed.size(), 0x5A);
  host_.Put(kCommand, 0, other);
  ASSERT_NE(Get(buffer, 0), 0);
  EXPECT_EQ(buffer, other);
}

TEST_F(ConfigPageHostTest, SaveReachesTheDeviceByteForByte) {
  std::vector<uint8_t> changed = {0xA0, 0x00, 0x00, 0x01, 'Y', 'a', 'r', 'd', 0x00, 0x00, 0x01, 0xFE};
  const auto beside = host_.Stored(kCommand, 0);  // the device's own record of channel 0
  ASSERT_NE(Save(changed), 0);
  EXPECT_EQ(host_.Stored(kCommand, kChannel), changed);
  EXPECT_EQ(host_.Stored(kCommand, 0), beside);  // nothing written beside it

  std::vector<uint8_t> back(changed.size());
  ASSERT_NE(Get(back), 0);
  EXPECT_EQ(back, changed);
}

// Refused calls answer 0 and leave the caller's buffer and the device's record as they were.
TEST_F(ConfigPageHostTest, WrongSizesAndUnknownLoginsFailAndTouchNothing) {
  struct Case {
    std::string what;
    size_t size;
    bool loggedOut;  // the host's login ended first
    bool noHost;     // the user value names no host
  };
  const Case cases[] = {
      {"one byte short", kSeed.size() - 1, false, false},
      {"one byte long", kSeed.size() + 1, false, false},
      {"much longer", kSeed.size() * 100, false, false},
      {"no host", kSeed.size(), false, true},
      {"logged out", kSeed.size(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.loggedOut) host_.Logout();
    const intptr_t user = c.noHost ? 0 : -1;
    std::vector<uint8_t> read(c.size, 0xEE);
    EXPECT_EQ(Get(read, kChannel, user), 0);
    EXPECT_EQ(read, std::vector<uint8_t>(c.size, 0xEE));
    std::vector<uint8_t> write(c.size, 0x11);
    EXPECT_EQ(Save(write, user), 0);
    EXPECT_EQ(host_.Stored(kCommand, kChannel), kSeed);
  }
}

TEST_F(ConfigPageHostTest, ALoginEndedBehindTheHostFails) {
  ASSERT_EQ(NetSdk_Logout(host_.login()), 1);
  std::vector<uint8_t> read(kSeed.size(), 0xEE);
  EXPECT_EQ(Get(read), 0);
  EXPECT_EQ(read, std::vector<uint8_t>(kSeed.size(), 0xEE));
  std::vector<uint8_t> write(kSeed.size(), 0x11);
  EXPECT_EQ(Save(write), 0);
  EXPECT_EQ(host_.Stored(kCommand, kChannel), kSeed);
}

// A record the device does not hold fails to read and leaves the buffer; a command the
// table has no row for reaches nothing at all.
TEST_F(ConfigPageHostTest, ARecordTheDeviceDoesNotHoldFails) {
  std::vector<uint8_t> read(16, 0xEE);
  EXPECT_EQ(ConfigPageHost::GetCallback()(48, 1, read.data(), 16, host_.user(), 0, 0), 0);
  EXPECT_EQ(read, std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(ConfigPageHost::GetCallback()(301, 1, read.data(), 16, host_.user(), 0, 0), 0);
  EXPECT_EQ(ConfigPageHost::SaveCallback()(301, 1, read.data(), 16, host_.user(), 0, 0), 0);
  EXPECT_EQ(host_.Stored(301, 1), std::nullopt);
  EXPECT_EQ(read, std::vector<uint8_t>(16, 0xEE));
}

}  // namespace
}  // namespace tavix::test
