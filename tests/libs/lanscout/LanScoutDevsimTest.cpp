// The search library against the simulator's LAN search role on loopback.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/lanscout/LanScout.h"
#include "sdk/devproto/SearchPackets.h"
#include "sim/devsim/LanSearchResponder.h"
#include "tests/libs/lanscout/LanScoutTestSupport.h"

namespace tavix::lanscout {
namespace {

using namespace devproto;
using devsim::DeviceProfile;
using devsim::LanSearchResponder;
using test::CallbackLog;

DeviceProfile Device(uint8_t last, const std::string& serial, const std::string& password) {
  DeviceProfile d;
  d.serial = serial;
  d.mac = {0x02, 0, 0, 0, 0, last};
  d.password = password;
  d.address = ParseIpv4("127.0.0." + std::to_string(last));
  d.mask = ParseIpv4("255.0.0.0");
  d.gateway = ParseIpv4("127.0.0.254");
  d.servicePort = static_cast<uint16_t>(37000 + last);
  return d;
}

class LanScoutDevsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CallbackLog::Get().Reset();
    ASSERT_TRUE(responder_.Start());
    // The responder is built with port 0, so the port to search is known only once it has started.
    ASSERT_EQ(NET_SetSearchTarget("127.0.0.1", responder_.port()), 1);
  }
  void TearDown() override { NET_FinishOperate(); }

  // Searches and waits for the binary and the text record of every device.
  void SearchAll() {
    // The log keeps the records of earlier searches, so the wait counts from here: two devices
    // with two records each add 4, which makes a second search wait for 8.
    const size_t before = CallbackLog::Get().Records().size();
    ASSERT_EQ(NET_SearchDev(&CallbackLog::OnFound, 7), 1);
    ASSERT_TRUE(CallbackLog::Get().WaitRecords(before + 4));
  }

  const DeviceProfile first_ = Device(11, "A1", "pwA1");
  // A nine-byte password: its login takes the long form.
  const DeviceProfile second_ = Device(12, "B2", "ninechars");
  LanSearchResponder responder_{{"127.0.0.1", 0}, {first_, second_}};
};

TEST_F(LanScoutDevsimTest, SearchFindsEachDeviceOncePerSearch) {
  SearchAll();
  // A login is a round trip through the simulator: every reply sent before it is in.
  EXPECT_GT(NET_LoginDev("admin", "pwA1", 1), 0);
  std::vector<FoundDeviceRecord> records = CallbackLog::Get().Records();
  ASSERT_EQ(records.size(), 4u);
  for (int user : CallbackLog::Get().Users()) EXPECT_EQ(user, 7);

  // Both binary records are expected first, then both text records, in the order of the
  // responder's list: 0 and 1 are binary, 2 and 3 are the text records of the same two devices.
  const DeviceProfile* devices[] = {&first_, &second_};
  for (size_t i = 0; i < 2; ++i) {
    const FoundDeviceRecord& binary = records[i];
    const DeviceProfile& d = *devices[i];
    EXPECT_EQ(binary.address, d.address);
    EXPECT_EQ(binary.mask, d.mask);
    EXPECT_EQ(binary.gateway, d.gateway);
    EXPECT_EQ(binary.port, d.servicePort);
    EXPECT_STREQ(binary.ipText, Ipv4Text(d.address).c_str());
    EXPECT_STREQ(binary.macText, MacText(d.mac).c_str());
    // The text reply has port 0, so it is a device of its own.
    const FoundDeviceRecord& text = records[2 + i];
    EXPECT_EQ(text.address, d.address);
    EXPECT_EQ(text.mask, d.mask);
    EXPECT_EQ(text.gateway, d.gateway);
    EXPECT_EQ(text.port, 0);
    EXPECT_EQ(text.fourth, 0u);
    EXPECT_STREQ(text.macText, MacText(d.mac).c_str());
  }

  // A new search forgets the devices, so they are reported again.
  SearchAll();
  EXPECT_GT(NET_LoginDev("admin", "pwA1", 1), 0);
  EXPECT_EQ(CallbackLog::Get().Records().size(), 8u);
}

TEST_F(LanScoutDevsimTest, LoginGivesTheSpecifiedResults) {
  SearchAll();
  const size_t firstTag = first_.Tag().size();
  const size_t secondTag = second_.Tag().size();
  struct Case {
    const char* user;
    const char* password;
    int device;
    int expected;
  };
  // A successful login returns the number of bytes sent: 32 header bytes, the body and the tag.
  // The short form has no body; the long one adds "admin&&ninechars", 5 + 2 + 9 = 16 bytes, which
  // gives 48 plus the tag. Device numbers start at 1 and the search left four, so 0, 5 and -3 are
  // out of range.
  const Case cases[] = {
      {"admin", "pwA1", 1, static_cast<int>(32 + firstTag)},                             // short form
      {"admin", "ninechars", 2, static_cast<int>(32 + std::strlen("admin&&ninechars") + secondTag)},  // long form
      {"admin", "wrong", 1, -2},                                                          // wrong password
      {"guest", "pwA1", 1, -1},                                                           // unknown user
      {"admin", "pwA1", 2, -2},                                                           // another device's password
      {"admin", "pwA1", 0, NET_ERR_BAD_ARGUMENT},
      {"admin", "pwA1", 5, NET_ERR_BAD_ARGUMENT},
      {"admin", "pwA1", -3, NET_ERR_BAD_ARGUMENT},
      {"admin", "a-password-far-longer-than-the-protocol-allows", 1, NET_ERR_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NET_LoginDev(c.user, c.password, c.device), c.expected) << c.user << "/" << c.password << " #" << c.device;
  }
}

TEST_F(LanScoutDevsimTest, AddressChangeReportsTheDeviceOutcome) {
  // The fixture's responder has no locked device, so a local one takes its place. The library must
  // be given the new port before it searches; device 2 is then the locked one.
  responder_.Stop();
  DeviceProfile locked = Device(13, "C3", "pwC3");
  locked.addressLocked = true;
  LanSearchResponder responder({"127.0.0.1", 0}, {first_, locked});
  ASSERT_TRUE(responder.Start());
  ASSERT_EQ(NET_SetSearchTarget("127.0.0.1", responder.port()), 1);
  SearchAll();

  struct Case {
    const char* address;
    const char* mask;
    int device;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"10.1.2.3", "255.255.0.0", 1, 0, "IP地址修改成功!"},
      {"10.1.2.4", "255.0.255.0", 1, 2, "数据不合法!"},  // not a mask
      {"10.1.2.5", "255.255.0.0", 2, 3, "不能修改!"},
  };
  size_t expected = 0;
  for (const Case& c : cases) {
    // A positive return means just that the request went out; the device's answer comes later
    // through OnModify. Waiting for one more outcome per case makes back() the answer to this
    // request.
    ASSERT_GT(NET_ModifyDevIP(ParseIpv4(c.address), ParseIpv4(c.mask), ParseIpv4("10.1.0.1"), c.device,
                              &CallbackLog::OnModify, 42),
              0);
    ASSERT_TRUE(CallbackLog::Get().WaitModifies(++expected));
    const test::ModifyOutcome outcome = CallbackLog::Get().Modifies().back();
    EXPECT_EQ(outcome.code, c.code) << c.address;
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.user, 42);
  }
  // The second request went to the same device and was refused, so the address from the first is
  // still in place.
  EXPECT_EQ(Ipv4Text(responder.Device(0).address), "10.1.2.3");
  EXPECT_EQ(Ipv4Text(responder.Device(0).mask), "255.255.0.0");
  EXPECT_EQ(Ipv4Text(responder.Device(1).address), Ipv4Text(locked.address));
  // Number 9 is beyond the four devices found. The error comes back as the return value and the
  // callback does not run, so the count stays at 3.
  EXPECT_EQ(NET_ModifyDevIP(0, 0, 0, 9, &CallbackLog::OnModify, 0), NET_ERR_BAD_ARGUMENT);
  EXPECT_EQ(CallbackLog::Get().Modifies().size(), expected);
}

TEST_F(LanScoutDevsimTest, FinishOperateEndsTheSearchAndANewSearchStartsAgain) {
  NET_FinishOperate();  // nothing open: does nothing
  SearchAll();
  NET_FinishOperate();
  // No device number is valid until the next search.
  EXPECT_EQ(NET_LoginDev("admin", "pwA1", 1), NET_ERR_BAD_ARGUMENT);
  NET_FinishOperate();
  SearchAll();
  EXPECT_GT(NET_LoginDev("admin", "pwA1", 1), 0);
  // Ending the search does not empty the log: 4 records from the first search and 4 from the
  // second.
  EXPECT_EQ(CallbackLog::Get().Records().size(), 8u);
}

}  // namespace
}  // namespace tavix::lanscout
