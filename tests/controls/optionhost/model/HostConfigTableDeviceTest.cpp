// The host's command table against devsim in-process (the page tests' host): what reaches
// the device's store, what comes back into the caller's buffer, and the account messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "sdk/webjson/WebJson.h"
#include "sim/devsim/ConfigStore.h"
#include "tests/support/ConfigPageHost.h"

namespace tavix::test {
namespace {

constexpr int32_t kEncode = 412;
constexpr uint32_t kEncodeSlice = 1572;
constexpr int32_t kEncodeSize = 50304;
constexpr uint16_t kEncodeText = 1010;  // the device's record number of "Encode"
constexpr uint16_t kPtzText = 1008;
constexpr size_t kWidthAt = 64;  // mainFormat[0].width

devsim::DeviceProfile EightChannels() {
  devsim::DeviceProfile profile = ConfigPageHost::DefaultProfile();
  profile.channels = 8;
  return profile;
}

uint32_t U32(const uint8_t* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, 4);
  return value;
}
void PutU32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

// The record the device keeps under a named configuration's number, parsed.
std::optional<std::vector<uint8_t>> StoredRecord(ConfigPageHost& host, uint16_t number, const char* name,
                                                 int channel) {
  const auto text = host.Stored(number, channel);
  if (!text) return std::nullopt;
  std::string terminated(text->begin(), text->end());
  std::vector<uint8_t> record(WEB_CLIENT_RecordSize(name));
  int32_t error = 0;
  if (!WEB_CLIENT_ParseData(name, terminated.c_str(), record.data(), static_cast<uint32_t>(record.size()), &error)) {
    ADD_FAILURE() << "the device keeps a text that does not parse: " << error;
    return std::nullopt;
  }
  return record;
}

class HostConfigTableDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Start());
    host_.table().SetTranslate([](const std::string& key) { return key; });
    host_.table().SetNotice(
        [this](const std::string& caption, const std::string& text) { notices_.push_back(caption + "|" + text); });
  }
  int32_t Get(int32_t command, int32_t channel, std::vector<uint8_t>& buffer) {
    return ConfigPageHost::GetCallback()(command, channel, buffer.data(), static_cast<int32_t>(buffer.size()),
                                         host_.user(), 0, 0);
  }
  int32_t Save(int32_t command, int32_t channel, std::vector<uint8_t>& buffer) {
    return ConfigPageHost::SaveCallback()(command, channel, buffer.data(), static_cast<int32_t>(buffer.size()),
                                          host_.user(), 0, 0);
  }

  ConfigPageHost host_{EightChannels()};
  std::vector<std::string> notices_;
};

// Per-channel named configurations: a read fills its channel's record only; a save sends
// the filled records, each on its channel with its channel word, and nothing else.
TEST_F(HostConfigTableDeviceTest, PerChannelRecordsGoChannelByChannel) {
  std::vector<uint8_t> read(kEncodeSize, 0xEE);
  ASSERT_EQ(Get(kEncode, 5, read), 1);
  const size_t from = 5 * kEncodeSlice;  // 7860
  const size_t to = from + kEncodeSlice;  // 9432
  EXPECT_EQ(from, 7860u);
  for (size_t i = 0; i < read.size(); ++i) {
    if (i < from || i >= to) {
      ASSERT_EQ(read[i], 0xEE) << "byte " << i;
    }
  }
  EXPECT_EQ(U32(&read[from]), 6u);  // the device's zero text names channel 5 + 1
  EXPECT_EQ(std::vector<uint8_t>(read.begin() + from + 4, read.begin() + to), std::vector<uint8_t>(kEncodeSlice - 4, 0));

  struct Case {
    std::string what;
    int32_t command;
    uint32_t slice;
    int32_t size;
    std::vector<int> filled;
    std::vector<int> unpackable;  // filled channels whose name is not clean text
    int32_t answer;
  };
  const Case cases[] = {
      {"Encode of channel 3 only", kEncode, kEncodeSlice, kEncodeSize, {3}, {}, 1},
      {"Ptz all zero", 409, 3232, 142956, {}, {}, 1},
      {"a failing channel of three", kEncode, kEncodeSlice, kEncodeSize, {0, 1, 6}, {1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigPageHost host(EightChannels());
    ASSERT_TRUE(host.Start());
    std::vector<uint8_t> records(static_cast<size_t>(c.size), 0);
    for (int channel : c.filled) {
      uint8_t* record = &records[static_cast<size_t>(channel) * c.slice];
      if (c.command == kEncode) PutU32(record + kWidthAt, 704 + static_cast<uint32_t>(channel));
      else record[100] = 1;
    }
    for (int channel : c.unpackable) records[static_cast<size_t>(channel) * c.slice + 4] = 0xFF;
    EXPECT_EQ(ConfigPageHost::SaveCallback()(c.command, -1, records.data(), c.size, host.user(), 0, 0), c.answer);
    const uint16_t number = c.command == kEncode ? kEncodeText : kPtzText;
    const char* name = c.command == kEncode ? "Encode" : "Ptz";
    for (int channel = 0; channel < 8; ++channel) {
      SCOPED_TRACE("channel " + std::to_string(channel));
      const bool sent = std::count(c.filled.begin(), c.filled.end(), channel) &&
                        !std::count(c.unpackable.begin(), c.unpackable.end(), channel);
      const auto stored = StoredRecord(host, number, name, channel);
      ASSERT_EQ(stored.has_value(), sent);
      if (!sent) continue;
      EXPECT_EQ(U32(stored->data()), static_cast<uint32_t>(channel + 1));
      EXPECT_EQ(U32(stored->data() + kWidthAt), 704u + static_cast<uint32_t>(channel));
    }
  }
}

// Accounts: users are added until the device holds 200; the next one shows the device's
// refusal as the account message and answers 1, so the page adds no message of its own.
TEST_F(HostConfigTableDeviceTest, TheUserPastTwoHundredShowsTheMessage) {
  std::vector<uint8_t> accounts(118592, 0);
  ASSERT_EQ(Get(500, -1, accounts), 1);
  const uint32_t start = U32(&accounts[15928]);
  ASSERT_LT(start, 200u);
  const auto add = [this](uint32_t n) {
    std::vector<uint8_t> user(512, 0);
    PutU32(&user[4], 2);  // the group "user"
    const std::string name = "u" + std::to_string(n);
    std::memcpy(&user[8], name.data(), name.size());
    std::memcpy(&user[24], "pw12345", 7);
    return Save(500, 0x10003, user);
  };
  for (uint32_t n = start; n < 200; ++n) ASSERT_EQ(add(n), 1) << "user " << n;
  EXPECT_TRUE(notices_.empty());
  ASSERT_EQ(Get(500, -1, accounts), 1);
  EXPECT_EQ(U32(&accounts[15928]), 200u);

  EXPECT_EQ(add(200), 1);
  EXPECT_EQ(notices_, std::vector<std::string>{"Info|User number is full in current group, cann't continue."});
  ASSERT_EQ(Get(500, -1, accounts), 1);
  EXPECT_EQ(U32(&accounts[15928]), 200u);
}

// Reads the table refuses before the device is asked, and a device-wide row whose record
// is of another size.
TEST_F(HostConfigTableDeviceTest, RefusedReadsLeaveTheBufferAlone) {
  struct Case {
    std::string what;
    int32_t command;
    int32_t channel;
    size_t size;
  };
  const Case cases[] = {
      {"the whole log into 1000 bytes", 121, -1, 1000},
      {"Encode of channel 32", kEncode, 32, 60000},
      {"the system record, a byte short", 1, -1, 211},
      {"the system record, a byte long", 1, -1, 213},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> buffer(c.size, 0xEE);
    EXPECT_EQ(Get(c.command, c.channel, buffer), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(c.size, 0xEE));
  }
  std::vector<uint8_t> log(98304, 0xEE);
  EXPECT_EQ(Get(121, -1, log), 1);
}

// Records of the whole device go with channel -1 and keep their own bytes: configuration
// 15 and block 15 are two records, and a page assembling channel 2 reads the one record.
TEST_F(HostConfigTableDeviceTest, WholeDeviceRecordsAndBlocksKeepTheirOwnBytes) {
  std::vector<uint8_t> system(212, 0xEE);
  ASSERT_EQ(Get(1, 2, system), 1);
  EXPECT_EQ(system[181], 8);  // the channel count
  std::vector<uint8_t> again(212, 0);
  ASSERT_EQ(Get(1, -1, again), 1);
  EXPECT_EQ(again, system);

  std::vector<uint8_t> ftp(19416);
  for (size_t i = 0; i < ftp.size(); ++i) ftp[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_EQ(Save(15, 3, ftp), 1);
  std::vector<uint8_t> version(1004, 0xEE);
  ASSERT_EQ(Get(201, -1, version), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&version[88]), "1.0.0");
  std::vector<uint8_t> back(19416, 0);
  ASSERT_EQ(Get(15, -1, back), 1);
  EXPECT_EQ(back, ftp);

  // The automatic logout, 8 bytes.
  std::vector<uint8_t> logout = {1, 0, 0, 0, 30, 0, 0, 0};
  ASSERT_EQ(Save(120, -1, logout), 1);
  std::vector<uint8_t> logoutBack(8, 0);
  ASSERT_EQ(Get(120, 5, logoutBack), 1);
  EXPECT_EQ(logoutBack, logout);

  std::vector<uint8_t> disk(144, 0xEE);
  EXPECT_EQ(Get(136, -1, disk), 1);
  std::vector<uint8_t> vendor(384, 0);
  ASSERT_EQ(Get(205, -1, vendor), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(vendor.data()), "Tavix");
}

// The online users list the live logins; a reject drops the other login of that user.
TEST_F(HostConfigTableDeviceTest, OnlineUsersAndReject) {
  int32_t error = 0;
  const int32_t second =
      NetSdk_LoginEx("127.0.0.1", host_.device().port(), "admin", "12345", 0, nullptr, nullptr, &error);
  ASSERT_GT(second, 0);
  std::vector<uint8_t> users(41604, 0);
  ASSERT_EQ(Get(2002, -1, users), 1);
  ASSERT_EQ(U32(users.data()), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&users[4]), "127.0.0.1");
  EXPECT_STREQ(reinterpret_cast<const char*>(&users[4 + 16]), "admin");

  std::vector<uint8_t> reject(1700, 0);
  PutU32(reject.data(), 1);
  std::memcpy(&reject[4], "127.0.0.1", 9);
  std::memcpy(&reject[4 + 16], "admin", 5);
  std::memcpy(&reject[4 + 48], "admin", 5);
  EXPECT_EQ(Get(2001, 214, reject), 1);
  ASSERT_EQ(Get(2002, -1, users), 1);
  EXPECT_EQ(U32(users.data()), 1u);  // the table's own login stays
  std::vector<uint8_t> wrongSize(1740, 0);
  EXPECT_EQ(Get(2001, 214, wrongSize), 0);
  NetSdk_Logout(second);
}

// The device's state 258 chooses the long waits.
TEST_F(HostConfigTableDeviceTest, TheDevicesWaitStateChoosesLongWaits) {
  const auto& sdk = optionhost::RealHostSdkApi();
  EXPECT_FALSE(optionhost::CHostConfigTable::QueryLongTimeouts(sdk, host_.login()));
  host_.device().SetState(258, {1, 0, 0, 0});
  EXPECT_TRUE(optionhost::CHostConfigTable::QueryLongTimeouts(sdk, host_.login()));
  host_.device().SetState(258, {1, 0, 0});
  EXPECT_FALSE(optionhost::CHostConfigTable::QueryLongTimeouts(sdk, host_.login()));
}

// A hostile device: a record of a fixed size answered empty, one byte short, half or four
// bytes long is a failed read that leaves the caller's bytes, and a save of what the caller
// holds then is the caller's own; the device's write log holds only that write.
TEST_F(HostConfigTableDeviceTest, HostileAnswersOfFixedRecordsAreFailedReads) {
  using Shape = devsim::ConfigStore::ReadShape;
  devsim::ConfigStore& store = host_.device().config();
  struct Row {
    int32_t command;
    int32_t size;
  };
  // Configuration 57 (68,352 bytes), a record the device answers with zeros of its size,
  // and 3, whose size follows the channel count (8 x 340).
  const Row rows[] = {{57, 68352}, {74, 256}, {3, 8 * 340}};
  for (const Row& row : rows) {
    for (Shape shape : {Shape::Empty, Shape::OneShort, Shape::Half, Shape::FourLonger}) {
      SCOPED_TRACE(std::to_string(row.command) + " shape " + std::to_string(static_cast<int>(shape)));
      store.ShapeReads(static_cast<uint16_t>(row.command), shape);
      std::vector<uint8_t> buffer(static_cast<size_t>(row.size), 0xEE);
      EXPECT_EQ(Get(row.command, -1, buffer), 0);
      EXPECT_EQ(buffer, std::vector<uint8_t>(static_cast<size_t>(row.size), 0xEE));
      store.ShapeReads(static_cast<uint16_t>(row.command), Shape::Whole);
    }
    std::vector<uint8_t> whole(static_cast<size_t>(row.size), 0xEE);
    EXPECT_EQ(Get(row.command, -1, whole), 1) << row.command;
  }
  store.ClearWriteLog();
  std::vector<uint8_t> record(256, 0x31);
  ASSERT_EQ(Save(74, -1, record), 1);
  const auto log = store.WriteLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].command, 74);
  EXPECT_EQ(log[0].bytes, record);
}

}  // namespace
}  // namespace tavix::test
