// LAN search datagrams: exact lengths, device tags, binary and text replies, login and
// address change.
#include <gtest/gtest.h>

#include "sdk/devproto/SearchPackets.h"
#include "tests/sdk/devproto/GoldenFiles.h"

namespace tavix::devproto {
namespace search_packets_test {
namespace {

// Checks the LAN search datagrams by encoding a record, passing the bytes through ParseDatagram
// and handing the datagram to the decoder for its kind, so a wrong length stops a test before any
// field is read. The binary search reply and the modify reply are also compared with stored golden
// bytes, which pins the layout itself and not just the agreement of encoder and decoder.
// GoldenConfig and kMac feed those comparisons, so a change to either needs new golden files too.
// Splitting of text fields and IPv4 parsing are tested directly on strings.
const std::array<uint8_t, 6> kMac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};

DeviceNetConfig GoldenConfig() {
  DeviceNetConfig c;
  c.SetMac(kMac);
  c.SetName("DVR");
  c.SetAddress(ParseIpv4("192.168.1.64"));
  c.SetMask(ParseIpv4("255.255.255.0"));
  c.SetGateway(ParseIpv4("192.168.1.1"));
  c.SetSerial("SN1");
  c.SetHttpPort(80);
  // 37777 is 0x9391, two different bytes, so a swapped byte order would not go unnoticed.
  c.SetPort(37777);
  c.SetCounts(0, 4, 4, 1);
  return c;
}

TEST(DevprotoSearch, BinaryReplyMatchesTheDocumentedBytes) {
  const std::vector<uint8_t> golden = test::LoadGolden("search_reply_binary.hex");
  auto encoded = EncodeBinarySearchReply(GoldenConfig(), MakeDeviceTag(kMac, "SN1"));
  ASSERT_TRUE(encoded.ok());
  EXPECT_EQ(*encoded, golden);

  // Decoding starts from the golden bytes and not from the encoder's output, so a mistake shared
  // by encoder and decoder cannot cancel out.
  auto datagram = ParseDatagram(golden.data(), golden.size());
  ASSERT_TRUE(datagram.ok()) << datagram.what();
  auto reply = DecodeSearchReply(*datagram);
  ASSERT_TRUE(reply.ok()) << reply.what();
  EXPECT_EQ(reply->config, GoldenConfig());
  EXPECT_EQ(Ipv4Text(reply->config.address()), "192.168.1.64");
  EXPECT_EQ(reply->config.port(), 37777);
  EXPECT_EQ(std::string(reply->tag.begin(), reply->tag.begin() + kMacTextBytes), "00:1a:2b:3c:4d:5e");
}

TEST(DevprotoSearch, ModifyReplyIsToldFromTheRequestByItsShape) {
  const std::vector<uint8_t> golden = test::LoadGolden("modify_reply.hex");
  const std::vector<uint8_t> tag = MakeDeviceTag(kMac, "SN1");
  auto encoded = EncodeModifyReply(3, tag);
  ASSERT_TRUE(encoded.ok());
  EXPECT_EQ(*encoded, golden);
  auto reply = ParseDatagram(golden.data(), golden.size());
  ASSERT_TRUE(reply.ok());
  EXPECT_TRUE(IsModifyReply(*reply));

  auto requestBytes = EncodeModifyRequest(GoldenConfig(), tag);
  ASSERT_TRUE(requestBytes.ok());
  EXPECT_EQ(requestBytes->size(), 120 + tag.size());
  auto request = ParseDatagram(requestBytes->data(), requestBytes->size());
  ASSERT_TRUE(request.ok());
  // A request and a reply built with the same tag must not be confused, so the check has to fail
  // here and hold for the reply above.
  EXPECT_FALSE(IsModifyReply(*request));
  auto config = DecodeModifyRequest(*request);
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(*config, GoldenConfig());
}

TEST(DevprotoSearch, EveryTruncationAndExtensionOfADatagramIsRefused) {
  const std::vector<uint8_t> golden = test::LoadGolden("search_reply_binary.hex");
  for (size_t size = 0; size < golden.size(); ++size) {
    EXPECT_FALSE(ParseDatagram(golden.data(), size).ok()) << size;
  }
  std::vector<uint8_t> longer = golden;
  longer.push_back(0);
  // One extra zero byte is enough: the length must match exactly, and trailing bytes are not
  // ignored.
  EXPECT_EQ(ParseDatagram(longer.data(), longer.size()).error(), DecodeError::LengthMismatch);
}

TEST(DevprotoSearch, TextReplyFields) {
  const std::vector<std::string> fields = {"Gate", "DVR", "SN1", "1.0", "4", "10.0.0.5",
                                           "255.0.0.0", "10.0.0.1", "00:1a:2b:3c:4d:5e", "37777"};
  auto bytes = EncodeTextSearchReply(fields, MakeDeviceTag(kMac, ""));
  ASSERT_TRUE(bytes.ok());
  auto datagram = ParseDatagram(bytes->data(), bytes->size());
  ASSERT_TRUE(datagram.ok());
  auto reply = DecodeSearchReply(*datagram);
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->subCode, kSearchText);
  EXPECT_EQ(reply->fields, fields);

  // A field holding the separator would come back as two fields, "a" and "b", so the encoder
  // refuses it.
  EXPECT_FALSE(EncodeTextSearchReply({"a::b"}, {}).ok());
}

TEST(DevprotoSearch, SplitSearchFieldsRules) {
  struct Case {
    std::string text;
    std::vector<std::string> fields;
  };
  // Two colons separate fields and a single colon is plain text. An empty field is kept at the
  // front or in the middle, but a separator at the end adds none.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a::b", {"a", "b"}},
      {"a::::b", {"a", "", "b"}},
      {"a::", {"a"}},
      {"::a", {"", "a"}},
      {"a:b::c", {"a:b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitSearchFields(c.text), c.fields) << c.text;
}

TEST(DevprotoSearch, LanLoginKeepsCredentialsAndTag) {
  const std::vector<uint8_t> tag = MakeDeviceTag(kMac, "SN1");
  // The pairs have different lengths, 5 and 2 characters against 8 and 9, so a decoder that split
  // at a fixed place would fail one of them.
  for (const auto& [user, password] : {std::pair<std::string, std::string>{"admin", "pw"},
                                       std::pair<std::string, std::string>{"operator", "secret123"}}) {
    auto bytes = EncodeLanLogin({user, password, tag});
    ASSERT_TRUE(bytes.ok());
    // The byte at offset 2 carries the tag's length.
    EXPECT_EQ((*bytes)[2], tag.size());
    auto datagram = ParseDatagram(bytes->data(), bytes->size());
    ASSERT_TRUE(datagram.ok());
    auto login = DecodeLanLogin(*datagram);
    ASSERT_TRUE(login.ok()) << login.what();
    EXPECT_EQ(login->user, user);
    EXPECT_EQ(login->password, password);
    EXPECT_EQ(login->tag, tag);
  }
}

TEST(DevprotoSearch, Ipv4TextRoundTripAndRefusals) {
  EXPECT_EQ(Ipv4Text(ParseIpv4("127.0.0.1")), "127.0.0.1");
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4 ", "1234.1.1.1"}) {
    // Zero is the failure value, so a caller cannot tell bad text from the address 0.0.0.0.
    EXPECT_EQ(ParseIpv4(bad), 0u) << bad;
  }
}

}  // namespace
}  // namespace search_packets_test
}  // namespace tavix::devproto
