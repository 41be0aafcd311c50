// The search library against hand-made datagrams: which datagrams count as replies, and
// what the requests look like on the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include "libs/lanscout/LanScout.h"
#include "sdk/devproto/SearchPackets.h"
#include "tests/libs/lanscout/LanScoutTestSupport.h"

namespace tavix::lanscout {
namespace {

using namespace devproto;
using test::CallbackLog;
using test::ScriptedDevice;
using Bytes = std::vector<uint8_t>;

// Plays the device by hand: the tests read the library's requests from a ScriptedDevice socket,
// check their bytes and answer with replies that are valid, malformed or from the wrong device.
// Most tests first call Search or FindOneDevice, which take the two search queries off the socket
// so that the next Receive yields the login or modify request. A login blocks until its reply
// comes, so it runs in std::async while the test thread answers; an address change returns after
// sending and reports through a callback. To show that a datagram was ignored, a marker reply is
// sent after it and waited for.
const Bytes kTag = MakeDeviceTag({0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, "SER1");
// Differs from kTag in MAC and serial, so a reply that carries it belongs to another device. The
// marker device uses it too.
const Bytes kOtherTag = MakeDeviceTag({0x02, 0x66, 0x77, 0x88, 0x99, 0xAA}, "SER2");

DeviceNetConfig Config(const char* address, uint16_t port) {
  DeviceNetConfig c;
  c.SetAddress(ParseIpv4(address));
  c.SetMask(ParseIpv4("255.255.255.0"));
  c.SetGateway(ParseIpv4("192.168.1.1"));
  // The DNS address comes out as the record's "fourth" field.
  c.SetDns(ParseIpv4("8.8.4.4"));
  c.SetPort(port);
  return c;
}

// A raw datagram: header bytes as given, then body and tag; bytes 2 and 4..7 as given too.
Bytes Raw(uint8_t command, uint8_t tagLength, uint32_t bodyLength, const Bytes& rest, uint8_t subCode = 0) {
  Bytes d(32, 0);
  d[0] = command;
  d[1] = 1;
  d[2] = tagLength;
  // The length is copied in host byte order, which puts its lowest byte at 4 on a little-endian
  // machine. It is not checked against the bytes that follow, so a test can make the two disagree.
  std::memcpy(d.data() + 4, &bodyLength, 4);
  d[16] = subCode;
  d.insert(d.end(), rest.begin(), rest.end());
  return d;
}

Bytes Join(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

Bytes TextReply(const std::string& text, const Bytes& tag) {
  // The tag follows the text directly, with no terminator between them; the two lengths in the
  // header tell where one ends and the other begins.
  return Raw(0xB3, static_cast<uint8_t>(tag.size()), static_cast<uint32_t>(text.size()),
             Join(Bytes(text.begin(), text.end()), tag), kSearchText);
}

class LanScoutReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CallbackLog::Get().Reset();
    ASSERT_EQ(NET_SetSearchTarget("127.0.0.1", device_.port()), 1);
  }
  void TearDown() override { NET_FinishOperate(); }

  // Starts a search and takes both queries off the wire.
  void Search() {
    ASSERT_EQ(NET_SearchDev(&CallbackLog::OnFound, 3), 1);
    // The binary query has to arrive before the text query. Both must be read here, or a later
    // Receive would return a query in place of the request under test.
    for (uint8_t subCode : {kSearchBinary, kSearchText}) {
      auto query = device_.Receive();
      ASSERT_TRUE(query.has_value());
      ASSERT_EQ(*query, EncodeSearchQuery(subCode));
    }
  }
  // Makes the library hold one device (number 1) with kTag.
  void FindOneDevice() {
    Search();
    device_.Reply(*EncodeBinarySearchReply(Config("192.168.1.20", 37777), kTag));
    ASSERT_TRUE(CallbackLog::Get().WaitRecords(1));
  }
  // A marker device whose record shows that everything sent before it was handled.
  void SendMarkerAndWait(size_t expectedRecords) {
    // The expected count is the total since SetUp and includes the marker itself. The marker must
    // also be the last record, so it has to be sent after the datagrams under test.
    device_.Reply(*EncodeBinarySearchReply(Config("10.9.9.9", 1), kOtherTag));
    ASSERT_TRUE(CallbackLog::Get().WaitRecords(expectedRecords));
    EXPECT_STREQ(CallbackLog::Get().Records().back().ipText, "10.9.9.9");
  }

  ScriptedDevice device_;
};

TEST_F(LanScoutReplyTest, OnlyWellFormedSearchRepliesMakeRecords) {
  Search();
  const Bytes good = *EncodeBinarySearchReply(Config("192.168.1.20", 37777), kTag);
  Bytes longer = good;
  // One byte more than the header's lengths account for.
  longer.push_back(0);
  Bytes badSubCode = good;
  badSubCode[16] = 5;
  // The header length matches the 87 bytes that follow, but the configuration block takes 88, so
  // it is one byte short.
  const Bytes shortBody = Raw(0xB3, 0, 87, Bytes(87, 0), kSearchBinary);
  Bytes hugeBody = good;
  hugeBody[7] = 0xFF;  // a body length far past the datagram
  Bytes ownQuery = EncodeSearchQuery(kSearchBinary);
  // The last entry starts with the reply command but, at 10 bytes, is shorter than the 32-byte
  // header.
  const Bytes malformed[] = {longer, badSubCode, shortBody, hugeBody, ownQuery, Bytes(10, 0xB3)};
  for (const Bytes& d : malformed) device_.Reply(d);
  // Three equal replies make one record, which with the marker gives the 2 awaited below.
  for (int i = 0; i < 3; ++i) device_.Reply(good);  // the same device answering again
  SendMarkerAndWait(2);

  const std::vector<FoundDeviceRecord> records = CallbackLog::Get().Records();
  ASSERT_EQ(records.size(), 2u);
  const FoundDeviceRecord& r = records[0];
  EXPECT_STREQ(r.ipText, "192.168.1.20");
  EXPECT_EQ(r.port, 37777);
  EXPECT_EQ(r.fourth, ParseIpv4("8.8.4.4"));
  EXPECT_STREQ(r.macText, "02:11:22:33:44:55");
  EXPECT_EQ(CallbackLog::Get().Users(), (std::vector<int>{3, 3}));
}

TEST_F(LanScoutReplyTest, TextRepliesUseFieldsSixToNine) {
  Search();
  struct Case {
    std::string text;
    bool found;
    const char* ip;
    const char* mask;
    const char* gateway;
    const char* mac;
  };
  const Case cases[] = {
      {"dvr::DVR::S1::1.0::4::192.168.1.108::255.255.255.0::192.168.1.1::00:11:22:33:44:55::37777", true,
       "192.168.1.108", "255.255.255.0", "192.168.1.1", "00:11:22:33:44:55"},
      // an empty field between two separators still counts as a field
      {"::DVR::S2::1.0::4::192.168.1.109::255.255.0.0::::aa:bb:cc:dd:ee:ff", true, "192.168.1.109", "255.255.0.0",
       "0.0.0.0", "aa:bb:cc:dd:ee:ff"},
      {"a::b::c::d::e", false, "", "", "", ""},            // fewer than six fields
      {"a::b::c::d::e::::255.0.0.0", false, "", "", "", ""},  // empty address
      {"a::b::c::d::e::0.0.0.0::255.0.0.0", false, "", "", "", ""},
      {"a::b::c::d::e::not-an-address", false, "", "", "", ""},
  };
  size_t expected = 0;
  for (const Case& c : cases) {
    // The replies share one tag, yet the two usable ones make separate records because their
    // addresses differ.
    device_.Reply(TextReply(c.text, kTag));
    if (c.found) ++expected;
  }
  SendMarkerAndWait(expected + 1);
  const std::vector<FoundDeviceRecord> records = CallbackLog::Get().Records();
  ASSERT_EQ(records.size(), expected + 1);
  size_t i = 0;
  for (const Case& c : cases) {
    if (!c.found) continue;
    // The index moves on just for the cases that made a record, as the rejected ones left no gap
    // in the log.
    const FoundDeviceRecord& r = records[i++];
    EXPECT_STREQ(r.ipText, c.ip);
    EXPECT_EQ(Ipv4Text(r.mask), c.mask);
    EXPECT_EQ(Ipv4Text(r.gateway), c.gateway);
    EXPECT_STREQ(r.macText, c.mac);
    EXPECT_EQ(r.port, 0);
  }
}

TEST_F(LanScoutReplyTest, LoginRequestFormsOnTheWire) {
  FindOneDevice();
  struct Case {
    std::string user, password;
    bool shortForm;
  };
  // The short form has room for 8 bytes each at offsets 8 and 16, which the first case fills
  // exactly. A ninth password byte forces the long form, whose body is then 8 + 2 + 9 = 19 bytes.
  // Empty strings still use the short form.
  const Case cases[] = {{"admin123", "pass5678", true}, {"admin123", "pass56789", false}, {"", "", true}};
  for (const Case& c : cases) {
    auto result = std::async(std::launch::async, [&] { return NET_LoginDev(c.user.c_str(), c.password.c_str(), 1); });
    auto request = device_.Receive();
    ASSERT_TRUE(request.has_value());
    const Bytes& d = *request;
    ASSERT_GE(d.size(), 32u);
    EXPECT_EQ(d[0], 0xA0);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(d[2], kTag.size());
    // In both forms the tag is the last part of the datagram, so it is compared from the end.
    EXPECT_EQ(Bytes(d.end() - static_cast<std::ptrdiff_t>(kTag.size()), d.end()), kTag);
    if (c.shortForm) {
      EXPECT_EQ(d.size(), 32 + kTag.size());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data() + 8), c.user.size()), c.user);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data() + 16), c.password.size()), c.password);
    } else {
      const std::string body = c.user + "&&" + c.password;
      // Compares the low byte of the body length, which is enough for a body under 256 bytes.
      EXPECT_EQ(d[4], body.size());
      EXPECT_EQ(std::string(d.begin() + 32, d.begin() + 32 + static_cast<std::ptrdiff_t>(body.size())), body);
    }
    // The login call is still waiting; without this reply the result would not be the byte count.
    device_.Reply(*EncodeLanLoginReply({0, 0, kTag}));
    EXPECT_EQ(result.get(), static_cast<int>(d.size()));
  }
}

TEST_F(LanScoutReplyTest, LoginReplyStatusAndReasonMapToResults) {
  FindOneDevice();
  struct Case {
    uint8_t status, reason;
    int expected;  // 0: the number of bytes sent
  };
  // The reason matters when the status is 1: reason 1 gives -2, and the unlisted reason 9 gives
  // -7, the same as reason 2. Status 3 has a result of its own, while status 7 counts as success
  // like 0.
  const Case cases[] = {{0, 0, 0}, {1, 0, -1}, {1, 1, -2}, {1, 2, -7}, {1, 3, -3}, {1, 4, -4},
                        {1, 5, -5}, {1, 6, -6}, {1, 9, -7}, {3, 0, -8}, {7, 0, 0}};
  for (const Case& c : cases) {
    auto result = std::async(std::launch::async, [] { return NET_LoginDev("admin", "pw", 1); });
    auto request = device_.Receive();
    ASSERT_TRUE(request.has_value());
    device_.Reply(*EncodeLanLoginReply({c.status, c.reason, kTag}));
    const int expected = c.expected == 0 ? static_cast<int>(request->size()) : c.expected;
    EXPECT_EQ(result.get(), expected) << int(c.status) << "/" << int(c.reason);
  }
}

TEST_F(LanScoutReplyTest, OnlyTheLoggedInDevicesReplyCounts) {
  FindOneDevice();
  auto result = std::async(std::launch::async, [] { return NET_LoginDev("admin", "pw", 1); });
  auto request = device_.Receive();
  ASSERT_TRUE(request.has_value());
  // This echo carries the right tag, so its command byte is what rules it out.
  device_.Reply(*request);                                              // our own request coming back
  // If this refusal were taken, the login would return -2 and not the byte count.
  device_.Reply(*EncodeLanLoginReply({1, 1, kOtherTag}));               // another device
  device_.Reply(Raw(0xB0, static_cast<uint8_t>(kTag.size()), 4, Join(Bytes{1, 1, 1, 1}, kTag)));  // not the shape
  device_.Reply(*EncodeLanLoginReply({0, 0, kTag}));
  EXPECT_EQ(result.get(), static_cast<int>(request->size()));
}

TEST_F(LanScoutReplyTest, AddressChangeTakesOnlyTheModifiedDevicesReply) {
  FindOneDevice();
  ASSERT_GT(NET_ModifyDevIP(ParseIpv4("10.0.0.7"), ParseIpv4("255.0.0.0"), ParseIpv4("10.0.0.1"), 1,
                            &CallbackLog::OnModify, 9),
            0);
  auto request = device_.Receive();
  ASSERT_TRUE(request.has_value());
  auto datagram = ParseDatagram(request->data(), request->size());
  ASSERT_TRUE(datagram.ok());
  // 32 header bytes and the 88-byte configuration block, then the tag.
  EXPECT_EQ(request->size(), 120 + kTag.size());
  EXPECT_EQ((*datagram).header[16], 2);
  auto config = DecodeModifyRequest(*datagram);
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(Ipv4Text(config->address()), "10.0.0.7");
  EXPECT_EQ(Ipv4Text(config->mask()), "255.0.0.0");
  EXPECT_EQ(Ipv4Text(config->gateway()), "10.0.0.1");
  // The port was not passed to NET_ModifyDevIP; it comes from the block the device sent in its
  // search reply.
  EXPECT_EQ(config->port(), 37777);  // the rest of the block goes back unchanged
  EXPECT_EQ(datagram->tag, kTag);

  device_.Reply(*request);                              // a 0xC1 request is not a modify reply
  // Taking this one would report success, code 0, where the test expects 3.
  device_.Reply(*EncodeModifyReply(0, kOtherTag));      // a device that was not asked
  // Status 4 on the wire reaches the callback as code 3.
  device_.Reply(*EncodeModifyReply(4, kTag));
  device_.Reply(*EncodeModifyReply(0, kTag));           // a second answer: nothing awaits it
  // One record for the found device and one for the marker. Waiting for it ensures that the second
  // answer was handled before the outcomes are counted.
  SendMarkerAndWait(2);
  ASSERT_TRUE(CallbackLog::Get().WaitModifies(1));
  const std::vector<test::ModifyOutcome> outcomes = CallbackLog::Get().Modifies();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].code, 3);
  EXPECT_EQ(outcomes[0].text, "不能修改!");
  EXPECT_EQ(outcomes[0].user, 9);
}

// A device found at 127.0.0.2: login and modify replies count only from its address and
// the search port; replies of other senders are dropped and counted, even with its tag.
TEST(LanScoutSenderTest, RepliesFromOtherSendersAreRefused) {
  // This test has no fixture, so the destructor closes the search, also when an ASSERT returns
  // early. Being declared first it is destroyed last, after the sockets and the pending login.
  struct Finish {
    ~Finish() { NET_FinishOperate(); }
  } finish;
  CallbackLog::Get().Reset();
  ScriptedDevice device("127.0.0.2");
  ASSERT_TRUE(device.bound());
  ASSERT_EQ(NET_SetSearchTarget("127.0.0.2", device.port()), 1);
  ASSERT_EQ(NET_SearchDev(&CallbackLog::OnFound, 0), 1);
  ASSERT_TRUE(device.Receive().has_value());
  ASSERT_TRUE(device.Receive().has_value());
  device.Reply(*EncodeBinarySearchReply(Config("127.0.0.2", 37777), kTag));
  ASSERT_TRUE(CallbackLog::Get().WaitRecords(1));

  ScriptedDevice otherPort("127.0.0.1");
  ScriptedDevice sameAddressOtherPort("127.0.0.2");
  // Has the right port but the wrong address, the reverse of the sender above. The port may
  // already be taken, in which case the bind fails and the test goes on with two senders.
  ScriptedDevice otherAddressSearchPort("127.0.0.1", device.port());
  std::vector<const ScriptedDevice*> spoofers = {&otherPort, &sameAddressOtherPort};
  if (otherAddressSearchPort.bound()) spoofers.push_back(&otherAddressSearchPort);

  auto login = std::async(std::launch::async, [] { return NET_LoginDev("admin", "pw", 1); });
  ASSERT_TRUE(device.Receive().has_value());
  for (const ScriptedDevice* spoofer : spoofers) {
    // Each sender claims success twice, once with the device's own tag and once with an empty one.
    // Accepting either would make the login return a positive byte count and not -2.
    spoofer->ReplyTo(device.peer(), *EncodeLanLoginReply({0, 0, kTag}));
    spoofer->ReplyTo(device.peer(), *EncodeLanLoginReply({0, 0, {}}));
  }
  device.Reply(*EncodeLanLoginReply({1, 1, kTag}));  // the device itself refuses
  EXPECT_EQ(login.get(), -2);
  EXPECT_EQ(NET_GetForeignReplies(), static_cast<int64_t>(2 * spoofers.size()));

  ASSERT_GT(NET_ModifyDevIP(ParseIpv4("127.0.0.3"), ParseIpv4("255.0.0.0"), ParseIpv4("127.0.0.1"), 1,
                            &CallbackLog::OnModify, 5),
            0);
  ASSERT_TRUE(device.Receive().has_value());
  for (const ScriptedDevice* spoofer : spoofers) {
    spoofer->ReplyTo(device.peer(), *EncodeModifyReply(0, kTag));
    spoofer->ReplyTo(device.peer(), *EncodeModifyReply(0, {}));
  }
  device.Reply(*EncodeModifyReply(4, kTag));
  ASSERT_TRUE(CallbackLog::Get().WaitModifies(1));
  const std::vector<test::ModifyOutcome> outcomes = CallbackLog::Get().Modifies();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].code, 3);
  // The count runs on from the login: two more replies per sender make four, so 12 in total with
  // three senders.
  EXPECT_EQ(NET_GetForeignReplies(), static_cast<int64_t>(4 * spoofers.size()));
}

TEST_F(LanScoutReplyTest, SearchTargetRefusesBadValuesAndKeepsTheOldOne) {
  EXPECT_EQ(NET_SetSearchTarget(nullptr, 5050), -1);
  EXPECT_EQ(NET_SetSearchTarget("not an address", 5050), -1);
  EXPECT_EQ(NET_SetSearchTarget("127.0.0.1", 0), -1);
  // One more than the largest 16-bit port number; cut down to 16 bits it would become 0.
  EXPECT_EQ(NET_SetSearchTarget("127.0.0.1", 65536), -1);
  Search();  // still reaches the device set in SetUp
}

}  // namespace
}  // namespace tavix::lanscout
