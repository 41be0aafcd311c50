// The configuration host's operations against devsim: named (JSON) configurations,
// account operations, the recording state, extended configurations and control records.
#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"
#include "tests/sdk/netsdk/ScriptedDevice.h"

namespace tavix::netsdk::test {
namespace {

namespace json = devproto::json;
namespace host = devproto::host;
using devproto::ReadU32;
using devproto::WriteU32;

// A record of the name whose integer fields hold distinct values (seed + field index).
std::vector<uint8_t> MarkedRecord(const json::NameInfo& info, uint32_t seed) {
  std::vector<uint8_t> record(info.recordSize, 0);
  uint32_t count = 0;
  const WebJsonField* fields = WEB_CLIENT_Fields(info.name, &count);
  for (uint32_t i = 0; i < count; ++i) {
    if (fields[i].kind == WEBJSON_U32 || fields[i].kind == WEBJSON_I32) WriteU32(&record[fields[i].offset], seed + i);
    if (fields[i].kind == WEBJSON_U8) record[fields[i].offset] = static_cast<uint8_t>(seed + i);
  }
  return record;
}

std::string Pack(const json::NameInfo& info, const std::vector<uint8_t>& record) {
  std::string text(WEBJSON_MAX_TEXT, '\0');
  EXPECT_EQ(WEB_CLIENT_PacketData(info.name, record.data(), info.recordSize, text.data(), WEBJSON_MAX_TEXT), 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

class NetSdkHostTest : public NetSdkTest {
 protected:
  void SetUp() override {
    NetSdkTest::SetUp();
    login_ = Login();
    ASSERT_GT(login_, 0);
  }

  std::vector<uint8_t> ReadBack(const json::NameInfo& info, int32_t channel) {
    std::vector<char> text(WEBJSON_MAX_TEXT, 'x');
    int32_t error = -1;
    EXPECT_EQ(NetSdk_GetJsonConfig(login_, info.name, channel, text.data(), WEBJSON_MAX_TEXT, &error, kWaitMs), 1)
        << std::hex << error;
    std::vector<uint8_t> record(info.recordSize, 0);
    int32_t parse = -1;
    EXPECT_EQ(WEB_CLIENT_ParseData(info.name, text.data(), record.data(), info.recordSize, &parse), 1) << parse;
    return record;
  }

  std::vector<uint8_t> Accounts() {
    std::vector<uint8_t> record(host::kAccountsSize);
    EXPECT_EQ(NetSdk_Ordinal124(login_, record.data(), kWaitMs), 1);
    return record;
  }

  int32_t login_ = 0;
};

TEST_F(NetSdkHostTest, EveryNameIsWrittenAndReadBackOnItsChannels) {
  for (size_t index = 0; index < json::kNameCount; ++index) {
    const json::NameInfo& info = json::kNames[index];
    SCOPED_TRACE(info.name);
    for (const int32_t channel : {0, 5}) {
      const auto record = MarkedRecord(info, static_cast<uint32_t>(100 * index + channel + 1));
      const std::string text = Pack(info, record);
      int32_t error = -1;
      int32_t restart = -1;
      ASSERT_EQ(NetSdk_SetJsonConfig(login_, info.name, channel, text.c_str(), static_cast<uint32_t>(text.size() + 1),
                                     &error, &restart, kWaitMs),
                1)
          << std::hex << error;
      EXPECT_EQ(error, 0);
      EXPECT_EQ(restart, 0);
      EXPECT_EQ(ReadBack(info, channel), record);
    }
    // Per-channel names keep each channel's record; device-wide ones keep the last write,
    // whatever channel reads it.
    const auto onZero = MarkedRecord(info, static_cast<uint32_t>(100 * index + 1));
    const auto onFive = MarkedRecord(info, static_cast<uint32_t>(100 * index + 6));
    EXPECT_EQ(ReadBack(info, 0), info.perChannel ? onZero : onFive);
    if (!info.perChannel) {
      const std::string text = Pack(info, onZero);
      int32_t error = 0;
      int32_t restart = 0;
      ASSERT_EQ(NetSdk_SetJsonConfig(login_, info.name, 0, text.c_str(), static_cast<uint32_t>(text.size() + 1),
                                     &error, &restart, kWaitMs),
                1);
      EXPECT_EQ(ReadBack(info, 1), onZero);
    }
  }
}

TEST_F(NetSdkHostTest, AFreshDeviceAnswersEveryNameAndTheTextMustFit) {
  for (const auto& info : json::kNames) {
    SCOPED_TRACE(info.name);
    std::vector<char> text(WEBJSON_MAX_TEXT);
    ASSERT_EQ(NetSdk_GetJsonConfig(login_, info.name, 1, text.data(), WEBJSON_MAX_TEXT, nullptr, kWaitMs), 1);
    const uint32_t length = static_cast<uint32_t>(std::strlen(text.data()));
    std::vector<uint8_t> record(info.recordSize);
    int32_t parse = -1;
    ASSERT_EQ(WEB_CLIENT_ParseData(info.name, text.data(), record.data(), info.recordSize, &parse), 1) << parse;
    if (info.perChannel && std::string(info.name) != "VideoAnalyseSource" && std::string(info.name) != "DspEncodeCap" &&
        std::string(info.name) != "SnapInfo" && std::string(info.name) != "Ptz") {
      EXPECT_EQ(ReadU32(record.data()), 2u) << "the channel word";
    }
    int32_t error = 0;
    std::vector<char> small(length, 'x');
    EXPECT_EQ(NetSdk_GetJsonConfig(login_, info.name, 1, small.data(), length, &error, kWaitMs), 0);
    EXPECT_EQ(error, NETSDK_ERR_BUFFER_SMALL);
    EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BUFFER_SMALL);
    std::vector<char> exact(length + 1, 'x');
    EXPECT_EQ(NetSdk_GetJsonConfig(login_, info.name, 1, exact.data(), length + 1, &error, kWaitMs), 1);
    EXPECT_EQ(std::string(exact.data()), std::string(text.data()));
  }
}

TEST_F(NetSdkHostTest, BadTextsAndArgumentsAreRefused) {
  const std::string good = Pack(json::kNames[json::IndexOf("HealthMail")], std::vector<uint8_t>(8, 0));
  std::vector<char> before(4096);
  ASSERT_EQ(NetSdk_GetJsonConfig(login_, "HealthMail", 0, before.data(), 4096, nullptr, kWaitMs), 1);
  struct Case {
    const char* what;
    const char* name;
    int32_t channel;
    std::string text;
    uint32_t capacity;
    int32_t error;
  };
  const std::vector<Case> cases = {
      {"no NUL within the capacity", "HealthMail", 0, good, static_cast<uint32_t>(good.size()),
       NETSDK_ERR_BAD_ARGUMENT},
      {"unknown name", "Nothing", 0, good, static_cast<uint32_t>(good.size() + 1), NETSDK_ERR_BAD_ARGUMENT},
      {"per-channel name without a channel", "Encode", -1, good, static_cast<uint32_t>(good.size() + 1),
       NETSDK_ERR_BAD_ARGUMENT},
      {"another name's text", "NetAbort", 0, good, static_cast<uint32_t>(good.size() + 1), NETSDK_ERR_BAD_ARGUMENT},
      {"not JSON", "HealthMail", 0, "{\"name\":", 9, NETSDK_ERR_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t error = 0;
    int32_t restart = 0;
    EXPECT_EQ(NetSdk_SetJsonConfig(login_, c.name, c.channel, c.text.c_str(), c.capacity, &error, &restart, kWaitMs), 0);
    EXPECT_EQ(error, c.error);
  }
  // Nothing reached the device's record.
  std::vector<char> text(4096);
  ASSERT_EQ(NetSdk_GetJsonConfig(login_, "HealthMail", 0, text.data(), 4096, nullptr, kWaitMs), 1);
  EXPECT_EQ(std::string(text.data()), std::string(before.data()));
}

// Account entries as 20.116 lays them out.
std::vector<uint8_t> Group(const char* name, std::vector<uint32_t> rights) {
  std::vector<uint8_t> entry(host::kGroupEntrySize, 0);
  std::strncpy(reinterpret_cast<char*>(&entry[host::kGroupNameAt]), name, host::kEntryNameBytes - 1);
  WriteU32(&entry[host::kGroupRightCountAt], static_cast<uint32_t>(rights.size()));
  for (size_t i = 0; i < rights.size(); ++i) WriteU32(&entry[host::kGroupRightIdsAt + 4 * i], rights[i]);
  return entry;
}

std::vector<uint8_t> User(const char* name, const char* password, uint32_t group, std::vector<uint32_t> rights) {
  std::vector<uint8_t> entry(host::kUserEntrySize, 0);
  WriteU32(&entry[host::kUserGroupIdAt], group);
  std::strncpy(reinterpret_cast<char*>(&entry[host::kUserNameAt]), name, host::kEntryNameBytes - 1);
  std::strncpy(reinterpret_cast<char*>(&entry[host::kUserPasswordAt]), password, host::kEntryNameBytes - 1);
  WriteU32(&entry[host::kUserRightCountAt], static_cast<uint32_t>(rights.size()));
  for (size_t i = 0; i < rights.size(); ++i) WriteU32(&entry[host::kUserRightIdsAt + 4 * i], rights[i]);
  return entry;
}

std::string Name(const std::vector<uint8_t>& record, size_t at) {
  return std::string(reinterpret_cast<const char*>(&record[at]), strnlen(reinterpret_cast<const char*>(&record[at]), 16));
}

TEST_F(NetSdkHostTest, AccountOperationsChangeTheDevicesRecord) {
  const size_t group3 = host::kGroupsAt + 2 * host::kGroupEntrySize;
  const size_t user2 = host::kUsersAt + host::kUserEntrySize;
  // 0 add a group, 2 modify it (new, old), 3 add a user, 5 modify the user, 6 change his
  // password, 4 delete him, 1 delete the group.
  ASSERT_EQ(NetSdk_OperateUser(login_, 0, Group("guards", {2}).data(), nullptr, kWaitMs), 1);
  auto record = Accounts();
  EXPECT_EQ(ReadU32(&record[host::kGroupCountAt]), 3u);
  EXPECT_EQ(Name(record, group3 + host::kGroupNameAt), "guards");
  EXPECT_EQ(ReadU32(&record[group3]), 3u) << "the device gives the id";
  const uint32_t guards = ReadU32(&record[group3]);

  ASSERT_EQ(NetSdk_OperateUserEx(login_, 2, Group("watch", {2, 3}).data(), Group("guards", {2}).data(), kWaitMs), 1);
  record = Accounts();
  EXPECT_EQ(Name(record, group3 + host::kGroupNameAt), "watch");
  EXPECT_EQ(ReadU32(&record[group3 + host::kGroupRightCountAt]), 2u);
  EXPECT_EQ(ReadU32(&record[group3 + host::kGroupRightIdsAt + 4]), 3u);

  ASSERT_EQ(NetSdk_OperateUser(login_, 3, User("mia", "first1", guards, {2}).data(), nullptr, kWaitMs), 1);
  record = Accounts();
  EXPECT_EQ(ReadU32(&record[host::kUserCountAt]), 2u);
  EXPECT_EQ(Name(record, user2 + host::kUserNameAt), "mia");
  EXPECT_EQ(ReadU32(&record[user2 + host::kUserGroupIdAt]), guards);
  EXPECT_EQ(Name(record, user2 + host::kUserPasswordAt), "") << "the device keeps passwords to itself";

  ASSERT_EQ(NetSdk_OperateUser(login_, 5, User("mia", "", guards, {2, 3}).data(), User("mia", "", guards, {2}).data(),
                               kWaitMs),
            1);
  record = Accounts();
  EXPECT_EQ(ReadU32(&record[user2 + host::kUserRightCountAt]), 2u);

  EXPECT_EQ(NetSdk_OperateUser(login_, 6, User("mia", "second2", guards, {}).data(),
                               User("mia", "wrong", guards, {}).data(), kWaitMs),
            0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_OLD_PASSWORD);
  ASSERT_EQ(NetSdk_OperateUser(login_, 6, User("mia", "second2", guards, {}).data(),
                               User("mia", "first1", guards, {}).data(), kWaitMs),
            1);
  EXPECT_EQ(NetSdk_LoginEx("127.0.0.1", server_->port(), "mia", "first1", 0, nullptr, nullptr, nullptr), 0);
  const int32_t mia = NetSdk_LoginEx("127.0.0.1", server_->port(), "mia", "second2", 0, nullptr, nullptr, nullptr);
  EXPECT_GT(mia, 0);
  // mia holds Monitor and Replay, not Account.
  EXPECT_EQ(NetSdk_OperateUser(mia, 0, Group("own", {}).data(), nullptr, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NO_RIGHT);
  NetSdk_Logout(mia);

  ASSERT_EQ(NetSdk_OperateUser(login_, 4, User("mia", "", guards, {}).data(), nullptr, kWaitMs), 1);
  ASSERT_EQ(NetSdk_OperateUser(login_, 1, Group("watch", {}).data(), nullptr, kWaitMs), 1);
  record = Accounts();
  EXPECT_EQ(ReadU32(&record[host::kUserCountAt]), 1u);
  EXPECT_EQ(ReadU32(&record[host::kGroupCountAt]), 2u);
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + group3, record.begin() + group3 + host::kGroupEntrySize),
            std::vector<uint8_t>(host::kGroupEntrySize, 0));
}

TEST_F(NetSdkHostTest, AccountLimitsAndArgumentsAreRefused) {
  for (int i = 2; i < 20; ++i) {
    ASSERT_EQ(NetSdk_OperateUser(login_, 0, Group(("g" + std::to_string(i)).c_str(), {}).data(), nullptr, kWaitMs), 1);
  }
  EXPECT_EQ(NetSdk_OperateUser(login_, 0, Group("g20", {}).data(), nullptr, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_GROUPS_FULL);
  for (int i = 1; i < 200; ++i) {
    ASSERT_EQ(NetSdk_OperateUser(login_, 3, User(("u" + std::to_string(i)).c_str(), "pw", 2, {}).data(), nullptr,
                                 kWaitMs),
              1);
  }
  EXPECT_EQ(NetSdk_OperateUser(login_, 3, User("u200", "pw", 2, {}).data(), nullptr, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_GROUP_USERS_FULL);
  EXPECT_EQ(ReadU32(&Accounts()[host::kUserCountAt]), 200u);

  const auto entry = User("x", "", 2, {});
  EXPECT_EQ(NetSdk_OperateUser(login_, 7, entry.data(), nullptr, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  EXPECT_EQ(NetSdk_OperateUser(login_, 5, entry.data(), nullptr, kWaitMs), 0) << "modify needs the old entry";
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  EXPECT_EQ(NetSdk_OperateUser(login_, 3, User("u1", "pw", 2, {}).data(), nullptr, kWaitMs), 0) << "a name twice";
  // The record itself cannot be written past the rights check.
  const auto record = Accounts();
  EXPECT_EQ(NetSdk_SetChannelConfig(login_, host::kAccounts, -1, record.data(), host::kAccountsSize, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_REFUSED);
}

TEST_F(NetSdkHostTest, SetRecordStateChangesOnlyTheGivenChannels) {
  std::vector<uint8_t> before(256);
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i % 3);
  server_->config().Put(3, devproto::kDeviceWide, before);
  const uint8_t states[8] = {1, 1, 1, 1, 2, 2, 2, 2};
  ASSERT_EQ(NetSdk_SetRecordState(login_, states, sizeof states), 1);
  std::vector<uint8_t> expected = before;
  std::memcpy(expected.data(), states, sizeof states);
  EXPECT_EQ(*server_->config().Get(3, devproto::kDeviceWide), expected);

  // A reader may ask for its first channels only.
  uint8_t first[4] = {};
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_QueryRecordState(login_, first, sizeof first, &length, kWaitMs), 1);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(NetSdk_SetRecordState(login_, states, 0), 0);
  EXPECT_EQ(NetSdk_SetRecordState(login_, std::vector<uint8_t>(257).data(), 257), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
}

TEST_F(NetSdkHostTest, ExtendedConfigurationsKeepApartFromPlainOnes) {
  const uint32_t word = 0x01020304;
  ASSERT_EQ(NetSdk_SetChannelConfig(login_, 49, 0, &word, 4, kWaitMs), 1);
  std::vector<char> upnp(devproto::extended::kUpnpTextSize, 0);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetDevConfigEx(login_, 49, 0, 0, upnp.data(), 5120, &length, kWaitMs), 1);
  EXPECT_EQ(length, 5120u);
  std::vector<uint8_t> record(972);
  ASSERT_EQ(WEB_CLIENT_ParseData("UPNP", upnp.data(), record.data(), 972, nullptr), 1);
  record[0] = 1;  // UPnP on
  ASSERT_EQ(WEB_CLIENT_PacketData("UPNP", record.data(), 972, upnp.data(), 5120), 1);
  ASSERT_EQ(NetSdk_SetDevConfigEx(login_, 49, 0, 0, upnp.data(), 5120, kWaitMs), 1);
  uint32_t back = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(login_, 49, 0, &back, 4, &length, kWaitMs), 1);
  EXPECT_EQ(back, word);
  EXPECT_EQ(server_->config().Get(devproto::extended::kCommandBase + 49, 0)->size(), 5120u);
  EXPECT_EQ(NetSdk_GetDevConfigEx(login_, 1000, 0, 0, upnp.data(), 5120, &length, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
}

TEST_F(NetSdkHostTest, ControlRecordsTravelAtTheirSizes) {
  std::vector<uint8_t> big(2000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(NetSdk_ControlDevice(login_, 210, big.data(), kWaitMs), 1);
  EXPECT_EQ(server_->lastControl(210), std::vector<uint8_t>(big.begin(), big.begin() + 1676));
  const uint8_t disk[12] = {1, 0, 0, 0, 2};
  ASSERT_EQ(NetSdk_ControlDevice(login_, 2, disk, kWaitMs), 1);
  EXPECT_EQ(server_->lastControl(2), std::vector<uint8_t>(disk, disk + 12));
  EXPECT_EQ(server_->reboots(), 0u) << "a disk operation is no shut-down";
  const int32_t zero = 0;
  ASSERT_EQ(NetSdk_ControlDevice(login_, 112, &zero, kWaitMs), 1);
  EXPECT_EQ(server_->lastControl(112).size(), 4u);
  EXPECT_EQ(NetSdk_ControlDevice(login_, 110, nullptr, kWaitMs), 0) << "110 needs its word";
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  EXPECT_EQ(NetSdk_ControlDevice(login_, 4, &zero, kWaitMs), 0) << "type 4 takes no record";
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
}

// A device that answers every text with an empty reply.
TEST_F(NetSdkTest, AnEmptyJsonReplyIsAFailureWithItsCode) {
  ScriptedDevice device([&](const devproto::Packet& request) -> std::vector<devproto::Packet> {
    if (request.command() != devproto::cmd::kGetConfig) return {};
    auto reply = devproto::EncodeGetConfigReply(request, devproto::ResultCode::Ok, 0, {});
    if (!reply) return {};
    return {*reply};
  });
  int32_t error = 0;
  const int32_t login = NetSdk_Login("127.0.0.1", device.port(), "admin", "demo", nullptr, &error);
  ASSERT_GT(login, 0);
  char text[4096];
  std::memset(text, 'x', sizeof(text));
  EXPECT_EQ(NetSdk_GetJsonConfig(login, json::kNames[0].name, 0, text, sizeof(text), &error, 2000), 0);
  EXPECT_EQ(error, NETSDK_ERR_NO_DATA);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NO_DATA);
  EXPECT_EQ(text[0], 'x');  // the caller's buffer is untouched
  NetSdk_Logout(login);
}

}  // namespace
}  // namespace tavix::netsdk::test
