// The LAN search role answers searches, logins and address changes on loopback.
#include <gtest/gtest.h>

#include "sdk/devproto/SearchPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/LanSearchResponder.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim {
namespace {

using namespace devproto;

// Sends search, login and address-change datagrams over loopback UDP to a responder that plays two
// devices, and checks the answers. The fixture starts a fresh responder for each test; it is given
// port 0, so tests send to the port it reports. Device returns the same profile for the same
// arguments, which lets a test work out a tag, MAC or password without asking the responder.
// Receive hands out replies in the order they arrive, so a test that expects several has to read
// them in that order.
DeviceProfile Device(uint8_t last, const std::string& serial) {
  DeviceProfile d;
  d.name = "Dev" + serial;
  d.serial = serial;
  d.mac = {0x02, 0, 0, 0, 0, last};
  d.password = "pw" + serial;
  d.address = ParseIpv4("127.0.0." + std::to_string(last));
  d.mask = ParseIpv4("255.0.0.0");
  d.gateway = ParseIpv4("127.0.0.254");
  d.servicePort = static_cast<uint16_t>(37000 + last);
  return d;
}

class LanSearchResponderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(responder_.Start()); }

  // A datagram that is missing or does not parse fails the test but still yields a default
  // SearchDatagram. ASSERT cannot be used here because the function returns a value, so the caller
  // goes on and its own checks run on the default one.
  SearchDatagram Receive() {
    auto bytes = peer_.Receive();
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return {};
    auto d = ParseDatagram(bytes->data(), bytes->size());
    EXPECT_TRUE(d.ok()) << d.what();
    return d.ok() ? *d : SearchDatagram{};
  }

  LanSearchResponder responder_{{"127.0.0.1", 0}, {Device(11, "A1"), Device(12, "B2")}};
  test::UdpPeer peer_;
};

TEST_F(LanSearchResponderTest, BinarySearchAnswersOncePerDevice) {
  peer_.SendTo(responder_.port(), EncodeSearchQuery(kSearchBinary));
  for (const auto& [last, serial] : {std::pair<int, const char*>{11, "A1"}, {12, "B2"}}) {
    auto reply = DecodeSearchReply(Receive());
    ASSERT_TRUE(reply.ok()) << reply.what();
    EXPECT_EQ(Ipv4Text(reply->config.address()), "127.0.0." + std::to_string(last));
    EXPECT_EQ(reply->config.port(), 37000 + last);
    EXPECT_EQ(reply->tag, Device(static_cast<uint8_t>(last), serial).Tag());
  }
}

TEST_F(LanSearchResponderTest, TextSearchCarriesAddressFieldsSixToNine) {
  peer_.SendTo(responder_.port(), EncodeSearchQuery(kSearchText));
  auto reply = DecodeSearchReply(Receive());
  ASSERT_TRUE(reply.ok());
  // Fields six to nine, counted from one, are indexes 5 to 8. This must be an ASSERT, since the
  // lines below would index past a shorter list.
  ASSERT_EQ(reply->fields.size(), 10u);
  EXPECT_EQ(reply->fields[5], "127.0.0.11");
  EXPECT_EQ(reply->fields[6], "255.0.0.0");
  EXPECT_EQ(reply->fields[7], "127.0.0.254");
  EXPECT_EQ(reply->fields[8], MacText(Device(11, "A1").mac));
  Receive();  // the second device
}

TEST_F(LanSearchResponderTest, LoginIsCheckedForTheTaggedDevice) {
  struct Case {
    std::string user, password;
    uint8_t status, reason;
  };
  // Every case carries the tag of B2. The password pwA1 is valid, but for the other device, so its
  // refusal shows that the password is compared with that of the tagged device alone.
  const Case cases[] = {
      {"admin", "pwB2", 0, 0},
      {"admin", "pwA1", 1, static_cast<uint8_t>(LoginRefusal::WrongPassword)},
      {"guest", "pwB2", 1, static_cast<uint8_t>(LoginRefusal::UnknownUser)},
  };
  const std::vector<uint8_t> tag = Device(12, "B2").Tag();
  for (const Case& c : cases) {
    peer_.SendTo(responder_.port(), *EncodeLanLogin({c.user, c.password, tag}));
    auto reply = DecodeLanLoginReply(Receive());
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->status, c.status) << c.password;
    EXPECT_EQ(reply->reason, c.reason) << c.password;
    EXPECT_EQ(reply->tag, tag);
  }
}

TEST_F(LanSearchResponderTest, AddressChangeIsValidatedAndApplied) {
  const DeviceProfile target = Device(11, "A1");
  struct Case {
    const char* address;
    const char* mask;
    uint8_t result;
  };
  // Each refused case differs from the accepted one in a single value: the first in its address,
  // the second in its mask, whose set bits are not contiguous. The accepted change comes last.
  const Case cases[] = {
      {"0.0.0.0", "255.255.255.0", 3},
      {"127.0.0.99", "255.0.255.0", 3},
      {"127.0.0.99", "255.255.255.0", 0},
  };
  for (const Case& c : cases) {
    DeviceNetConfig config = target.NetConfig();
    config.SetAddress(ParseIpv4(c.address));
    config.SetMask(ParseIpv4(c.mask));
    peer_.SendTo(responder_.port(), *EncodeModifyRequest(config, target.Tag()));
    const SearchDatagram reply = Receive();
    EXPECT_TRUE(IsModifyReply(reply));
    EXPECT_EQ(reply.header[8], c.result) << c.address << " " << c.mask;
  }
  EXPECT_EQ(Ipv4Text(responder_.Device(0).address), "127.0.0.99");
  // Only the tagged device moves; the other keeps the address it started with.
  EXPECT_EQ(Ipv4Text(responder_.Device(1).address), "127.0.0.12");
}

TEST_F(LanSearchResponderTest, RepliesMalformedAndForeignDatagramsGetNoAnswer) {
  const std::vector<uint8_t> tag = Device(11, "A1").Tag();
  peer_.SendTo(responder_.port(), *EncodeModifyReply(0, tag));  // a reply, as if our own echo
  std::vector<uint8_t> truncated = EncodeSearchQuery(kSearchBinary);
  truncated.pop_back();
  peer_.SendTo(responder_.port(), truncated);
  peer_.SendTo(responder_.port(), *EncodeLanLogin({"admin", "pwA1", {'x'}}));  // unknown tag
  // The next datagram that comes back answers the search sent after them.
  peer_.SendTo(responder_.port(), EncodeSearchQuery(kSearchBinary));
  const SearchDatagram first = Receive();
  EXPECT_EQ(first.command(), cmd::kGetConfigReply);
  // Three datagrams went unanswered but one counts as refused, so being ignored and being refused
  // are different things. The count is read after the search reply, when the earlier datagrams
  // have been dealt with.
  EXPECT_EQ(responder_.refusedCount(), 1u);
}

}  // namespace
}  // namespace tavix::devsim
