// The registration pages' two text blocks on hand-written texts: what each reads, what
// stays cleared, when a read fails, and the bytes the writers give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/extrapages/model/RegistrationTexts.h"

namespace tavix::extrapages {
namespace {

// No terminator is added, so the readers have to stop at the size of the vector.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
// Checks on the way that the writer gives a block of 4096 bytes. The text is taken up to the first
// zero, with strnlen bounding the search if there is none.
std::string Written(const std::vector<uint8_t>& block) {
  EXPECT_EQ(block.size(), 4096u);
  return std::string(reinterpret_cast<const char*>(block.data()), strnlen(reinterpret_cast<const char*>(block.data()), block.size()));
}
// A field can be filled to its last byte without a terminator, so the length is bounded by the
// array size.
template <size_t N>
std::string Field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Builds one Enable line, sixteen ChannelIP lines and the tail. Only the second channel's value
// can be chosen; channel n otherwise holds 10.0.0.n.
std::string ChannelIpText(const std::string& channel2, const std::string& tail = "SnapPort:8200\r\n\r\n") {
  std::string text = "Enable:1\r\n";
  for (int n = 1; n <= 16; ++n) {
    text += "ChannelIP:" + (n == 2 ? channel2 : "10.0.0." + std::to_string(n)) + "\r\n";
  }
  return text + tail;
}

TEST(ChannelIpText, ReadsTheKeysInOrderAndLeavesTheRestClearedAfterAMissingOne) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t enable;
    int channelsRead;
    uint32_t port;
  };
  const std::string full = ChannelIpText("1.1.1.1&&2.2.2.2");
  std::string noFifth = full;
  noFifth.erase(noFifth.find("ChannelIP:10.0.0.5"), 10);  // its key gone
  // Reading stops at the first key or value it can't take, and what follows stays cleared. That is
  // why the port is 0 in the fifth-key case although its SnapPort line is there, and why a
  // 128-byte value in channel 2 leaves one channel read.
  const std::vector<Case> cases = {
      {"whole", full, 1, 16, 8200},
      {"no Enable line", full.substr(full.find("\r\n") + 2), 0, 0, 0},
      {"fifth key missing: the later keys move up, the last is not found", noFifth, 1, 15, 0},
      {"a value of 128 bytes", ChannelIpText(std::string(128, '1')), 1, 1, 0},
      {"no port", ChannelIpText("1.1.1.1", ""), 1, 16, 0},
      {"empty", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelIpBlock block;
    ReadChannelIpText(Bytes(c.text), block);
    // The unary plus hands the macro a plain value instead of a reference to the member.
    EXPECT_EQ(+block.enable, c.enable);
    EXPECT_EQ(+block.snapPort, c.port);
    for (int n = 0; n < 16; ++n) {
      // The channels from channelsRead on must be empty, and the ones before it must not be.
      EXPECT_EQ(Field(block.channels[n].raw).empty(), n >= c.channelsRead) << "channel " << n + 1;
    }
  }
  ChannelIpBlock block;
  ReadChannelIpText(Bytes(full), block);
  // The value is kept twice: raw as it stood in the text, and split at "&&" into parts.
  EXPECT_EQ(Field(block.channels[1].raw), "1.1.1.1&&2.2.2.2");
  EXPECT_EQ(Field(block.channels[1].parts[0]), "1.1.1.1");
  EXPECT_EQ(Field(block.channels[1].parts[1]), "2.2.2.2");
  EXPECT_EQ(Field(block.channels[1].parts[2]), "");
}

TEST(ChannelIpText, WritesEveryChannelKeepingTheValuesAsReadUnlessAPartChanged) {
  const std::string text = ChannelIpText("1.1.1.1");
  ChannelIpBlock block;
  ReadChannelIpText(Bytes(text), block);
  // With the parts unchanged, the text comes back byte for byte, including the closing empty line.
  EXPECT_EQ(Written(WriteChannelIpText(block)), text);
  // Channel 2 given four parts, the third blank.
  std::memset(block.channels[1].parts, 0, sizeof block.channels[1].parts);
  std::strcpy(block.channels[1].parts[0], "1.1.1.1");
  std::strcpy(block.channels[1].parts[1], "2.2.2.2");
  std::strcpy(block.channels[1].parts[3], "4.4.4.4");
  EXPECT_EQ(Written(WriteChannelIpText(block)), ChannelIpText("1.1.1.1&&2.2.2.2&&0.0.0.0&&4.4.4.4"));
}

std::string UaText(const std::string& middle = "") {
  return "Enable:1\r\nVideoProtocol:1\r\niCompanyId:37\r\nPort:5060\r\n" + middle + "bReg:1\r\nszDeviceId:A\r\nDeviceua:ua\r\n";
}

TEST(ChannelUaText, ReadsKnownKeysAnywhereAndChannelsInTheirOrder) {
  ChannelUaBlock block;
  // The second bReg and the second szDeviceId both go to channel 1, even with a DLProtocol line
  // between them. The unknown key is skipped without failing the read.
  ASSERT_TRUE(ReadChannelUaText(Bytes("Port:65\r\nbReg:-1\r\nUnknown:x\r\nszDeviceId:B1\r\nbReg:1\r\nDLProtocol:7\r\n"
                                      "szDeviceId:B2\r\nHost:1.2.3.4\r\n\r\nPort:99\r\n"),
                                block));
  EXPECT_EQ(+block.port, 65) << "reading ends at the empty line";
  EXPECT_EQ(+block.channels[0].reg, -1);
  EXPECT_EQ(+block.channels[1].reg, 1);
  EXPECT_EQ(Field(block.channels[0].deviceId), "B1");
  EXPECT_EQ(Field(block.channels[1].deviceId), "B2");
  // The text says 7; the field takes 1.
  EXPECT_EQ(+block.dlProtocol, 1u);
  EXPECT_EQ(Field(block.host), "1.2.3.4");
  // A 24-byte device ID fills its field.
  ASSERT_TRUE(ReadChannelUaText(Bytes("szDeviceId:" + std::string(30, 'D') + "\r\n"), block));
  // The 30 characters are cut to 24, which leaves no room for a terminator. The string is built
  // with an explicit length because reading up to a zero would run past the field.
  EXPECT_EQ(std::string(block.channels[0].deviceId, 24), std::string(24, 'D'));
}

TEST(ChannelUaText, ALineWithoutAColonOrATextWithoutALineEndDoesNotRead) {
  ChannelUaBlock block;
  EXPECT_FALSE(ReadChannelUaText(Bytes("Enable:1\r\nPort:80\r\nbroken\r\nMainID:x\r\n"), block));
  EXPECT_EQ(+block.port, 80) << "what was read so far stays";
  // Without a line end there is no complete line, so this fails just as the empty text does.
  EXPECT_FALSE(ReadChannelUaText(Bytes("Enable:1"), block));
  EXPECT_FALSE(ReadChannelUaText(Bytes(""), block));
  // Text after the last line end is ignored.
  ASSERT_TRUE(ReadChannelUaText(Bytes("Port:81\r\nEnable:1"), block));
  EXPECT_EQ(+block.port, 81);
  // The first text in this test had set Enable to 1. The 0 shows that a new read clears the block
  // and that the unfinished last line was not taken.
  EXPECT_EQ(+block.enable, 0);
}

TEST(ChannelUaText, WritesTheLinesInTheirOrderWithTheLimits) {
  ChannelUaBlock block;
  ASSERT_TRUE(ReadChannelUaText(Bytes(UaText()), block));
  // Above the limit: the writer puts 102400 in the text.
  block.maxBitRate = 200000;
  block.channels[2].reg = -1;
  const std::string written = Written(WriteChannelUaText(block));
  // The order is the writer's own, and empty values still get their line.
  std::string expected = "Enable:1\r\nVideoProtocol:1\r\niCompanyId:37\r\nPort:5060\r\nbDelayEnable:0\r\nbNMEnable:0\r\n"
                         "MainID:\r\nHost:\r\nTR69ServeURL:\r\nTR69ServerUserName:\r\nTR69ServerPassWord:\r\n";
  // All sixteen channels are written although only the first was read; the -1 set on index 2 must
  // come out with its sign.
  for (int n = 0; n < 16; ++n) {
    expected += "bReg:" + std::string(n == 0 ? "1" : n == 2 ? "-1" : "0") + "\r\nszDeviceId:" + (n == 0 ? "A" : "") +
                "\r\nDeviceua:" + (n == 0 ? "ua" : "") + "\r\n";
  }
  expected += "DLProtocol:0\r\nMaxBitRate:102400\r\nQosCaps:0\r\nNetInterface:0\r\n";
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace tavix::extrapages
