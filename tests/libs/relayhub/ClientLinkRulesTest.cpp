// The proxy's client-link rules: the login check, its refusals, the checks on a
// plug-in's verdict, against packets written by hand.
#include <gtest/gtest.h>

#include "ProxyTestSupport.h"
#include "libs/relayhub/ClientLinkRules.h"
#include "sdk/devproto/SessionPackets.h"

namespace tavix::relayhub::test {
namespace {

std::vector<uint8_t> Bytes(const devproto::Packet& packet) { return packet.Serialize(); }

// The table covers three stages: a packet that is no login at all, a login whose body cannot be
// taken apart, and a login that reads well but carries other credentials. Acceptance needs user
// and password to match in full, letter case included.
TEST(ClientLinkRulesTest, LoginIsAcceptedOnlyWithTheDeviceCredentials) {
  const std::string user = "admin";
  const std::string password = "s3cret-pass";
  std::vector<uint8_t> truncatedLong = Bytes(LoginPacket("operator-with-long-name", password));
  truncatedLong.pop_back();  // the body is one byte short of its declared length
  // Byte 4 is set to 5 to match the five characters added below, so the declared length is right
  // and the missing separator is what makes the body malformed.
  std::vector<uint8_t> noSeparator = Bytes(LoginPacket("a", "b"));
  noSeparator[4] = 5;
  for (char c : std::string("admin")) noSeparator.push_back(static_cast<uint8_t>(c));
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    LoginVerdict verdict;
  };
  // The password rows are near misses: a changed letter case at the end, one extra character, and
  // a right beginning that stops early. A comparison over the shorter length alone would accept
  // the last two.
  const std::vector<Case> cases = {
      {"long form, right", Bytes(LoginPacket(user, password)), LoginVerdict::Accepted},
      {"short form golden, other device", LoadHex(GoldenPath("../../../sdk/devproto/golden/login_short.hex")),
       LoginVerdict::Refused},
      {"wrong password", Bytes(LoginPacket(user, "s3cret-pasS")), LoginVerdict::Refused},
      {"password longer", Bytes(LoginPacket(user, password + "x")), LoginVerdict::Refused},
      {"password shorter", Bytes(LoginPacket(user, "s3cret")), LoginVerdict::Refused},
      {"wrong user", Bytes(LoginPacket("Admin", password)), LoginVerdict::Refused},
      {"empty credentials", Bytes(LoginPacket("", "")), LoginVerdict::Refused},
      {"truncated body", truncatedLong, LoginVerdict::Malformed},
      {"body without separator", noSeparator, LoginVerdict::Malformed},
      {"heartbeat", Bytes(devproto::EncodeHeartbeat()), LoginVerdict::NotLogin},
      {"short header", {0xA0, 1, 0, 0x50}, LoginVerdict::NotLogin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckClientLogin(c.packet.data(), c.packet.size(), user, password), c.verdict);
  }
  // The table saw these same bytes refused. Checked against the credentials they carry they are
  // accepted, so that refusal came from the credentials and not from the short form.
  const std::vector<uint8_t> shortForm = LoadHex(GoldenPath("../../../sdk/devproto/golden/login_short.hex"));
  ASSERT_EQ(shortForm.size(), 32u);
  EXPECT_EQ(CheckClientLogin(shortForm.data(), shortForm.size(), "admin", "12345"), LoginVerdict::Accepted);
  // The length claims 32 bytes, so the null pointer itself has to be caught before a byte is read.
  EXPECT_EQ(CheckClientLogin(nullptr, 32, user, password), LoginVerdict::NotLogin);
}

TEST(ClientLinkRulesTest, RefusalsMatchTheHandWrittenPackets) {
  EXPECT_EQ(LoginRefusal(LoginVerdict::Refused), LoadHex(GoldenPath("login_refused_wrong.hex")));
  EXPECT_EQ(LoginRefusal(LoginVerdict::Malformed), LoadHex(GoldenPath("login_refused_malformed.hex")));
  EXPECT_EQ(LoginNotPossible(), LoadHex(GoldenPath("login_not_possible.hex")));
  EXPECT_EQ(NotLoggedInReply(devproto::cmd::kNamesQuery), LoadHex(GoldenPath("not_logged_in_names.hex")));
  // Requests that get no reply get no refusal either.
  EXPECT_TRUE(NotLoggedInReply(devproto::cmd::kPtz).empty());
  EXPECT_TRUE(NotLoggedInReply(devproto::cmd::kLiveStart).empty());
}

TEST(ClientLinkRulesTest, MediaBindGoldenDecodesToItsLinkAndSubId) {
  const std::vector<uint8_t> bytes = LoadHex(GoldenPath("media_bind_sub1.hex"));
  auto packet = devproto::Packet::Parse(bytes.data(), bytes.size());
  ASSERT_TRUE(packet);
  auto bind = devproto::DecodeMediaBind(*packet);
  ASSERT_TRUE(bind);
  EXPECT_EQ(bind->loginId, 0x11223344u);
  EXPECT_EQ(bind->index, 1);
  EXPECT_TRUE(IsValidSubId(bind->index));
}

TEST(ClientLinkRulesTest, PluginVerdictsAreKeptWithinBounds) {
  struct Case {
    int32_t replyLength;
    bool kept;
    int32_t after;
  };
  // Lengths from 0 to 512 pass unchanged. The others are refused and also set to 0: 513 gives
  // false and leaves 0, so no out-of-range length stays in the result.
  for (const Case& c : {Case{0, true, 0}, Case{32, true, 32}, Case{512, true, 512}, Case{513, false, 0},
                        Case{-1, false, 0}, Case{INT32_MIN, false, 0}}) {
    SCOPED_TRACE(c.replyLength);
    ProxyCommandResult result{};
    result.replyLength = c.replyLength;
    EXPECT_EQ(SanitizeCommandResult(result), c.kept);
    EXPECT_EQ(result.replyLength, c.after);
  }
  struct SubCase {
    int32_t id;
    bool valid;
  };
  // Valid ids run from 1 to 255; 0 and 256 are the nearest values outside.
  for (const SubCase& c : {SubCase{0, false}, SubCase{1, true}, SubCase{255, true}, SubCase{256, false},
                           SubCase{-1, false}}) {
    EXPECT_EQ(IsValidSubId(c.id), c.valid) << c.id;
  }
}

}  // namespace
}  // namespace tavix::relayhub::test
