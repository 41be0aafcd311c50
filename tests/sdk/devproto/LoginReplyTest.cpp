// The login reply is read by its status byte and its result byte together.
#include <gtest/gtest.h>

#include "sdk/devproto/SessionPackets.h"
#include "tests/sdk/devproto/GoldenFiles.h"

namespace tavix::devproto {
namespace login_reply_test {
namespace {

TEST(DevprotoLoginReply, StatusAndResultBothDecideTheLogin) {
  const struct {
    const char* file;
    LoginStatus status;
    uint8_t reason;
  } cases[] = {
      {"login_reply.hex", LoginStatus::LoggedIn, 0},
      {"login_refused.hex", LoginStatus::Refused, static_cast<uint8_t>(LoginRefusal::WrongPassword)},
      {"login_reply_denied_by_result.hex", LoginStatus::Refused, static_cast<uint8_t>(LoginRefusal::Other)},
      {"login_reply_busy_by_result.hex", LoginStatus::Refused, static_cast<uint8_t>(LoginRefusal::DeviceBusy)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = test::LoadGolden(c.file);
    auto packet = Packet::Parse(bytes.data(), bytes.size());
    ASSERT_TRUE(packet.ok()) << packet.what();
    auto reply = DecodeLoginReply(*packet);
    ASSERT_TRUE(reply.ok()) << reply.what();
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->reason, c.reason);
    if (c.status != LoginStatus::LoggedIn) {
      EXPECT_EQ(reply->loginId, 0u);  // nothing of a session is taken
    }
  }
}

}  // namespace
}  // namespace login_reply_test
}  // namespace tavix::devproto
