// A device that leaves a request unanswered, answers late or stops reading its socket:
// the login ends as a lost link instead of hanging or handing a reply to the wrong call.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "sdk/devproto/Protocol.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"

namespace tavix::netsdk::test {
namespace {

constexpr uint32_t kMultiPicture = 0x101;
constexpr int kShortWaitMs = 200;

class SessionHostileTest : public NetSdkTest {
 protected:
  void TearDown() override {
    NetSdkNetworkParam param{};
    param.words[0] = 3000;  // the library's default wait, for the tests that follow
    NetSdk_SetNetworkParam(&param);
    NetSdkTest::TearDown();
  }

  // The state query (0xA6 → 0xB5); 1 with the three words the device holds now.
  static int32_t QueryState(int32_t login, int waitMs, uint32_t* first = nullptr) {
    uint8_t buffer[12] = {};
    uint32_t length = 0;
    const int32_t ok = NetSdk_QueryDevState(login, kMultiPicture, buffer, sizeof buffer, &length, waitMs);
    if (first) *first = static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
                        static_cast<uint32_t>(buffer[2]) << 16 | static_cast<uint32_t>(buffer[3]) << 24;
    return ok;
  }
};

TEST_F(SessionHostileTest, UnansweredRequestEndsTheLoginAndTheNextLoginIsAnswered) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  server_->SwallowRequests(devproto::cmd::kStateQuery, 1);
  EXPECT_EQ(QueryState(login, kShortWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_TIMEOUT);
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  EXPECT_EQ(recorder_.disconnects()[0].login, login);
  // The old login refuses at once: nothing it sends could be told apart from the lost reply.
  EXPECT_EQ(QueryState(login, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_LINK_LOST);
  ASSERT_EQ(NetSdk_Logout(login), 1);

  const int32_t again = Login();
  ASSERT_GT(again, 0);
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    server_->SetMultiPicture({i + 1, 9, 16});
    uint32_t first = 0;
    ASSERT_EQ(QueryState(again, kWaitMs, &first), 1);
    EXPECT_EQ(first, i + 1);  // its own reply, not an older one
  }
  EXPECT_EQ(recorder_.disconnects().size(), 1u);
}

TEST_F(SessionHostileTest, TimedOutRequestFailsTheOtherWaitingRequestsAtOnce) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  server_->SetStalled(true);  // holds every request; answers them in order when it ends
  int32_t otherResult = -1;
  int32_t otherError = 0;
  // A request of the same code with a long wait; whether it is sent before or after the
  // short one, it must never wait for (or take) the late reply of the short one.
  std::thread other([&] {
    otherResult = QueryState(login, kWaitMs);
    otherError = NetSdk_GetLastError();
  });
  EXPECT_EQ(QueryState(login, kShortWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_TIMEOUT);
  other.join();
  server_->SetStalled(false);
  EXPECT_EQ(otherResult, 0);
  EXPECT_EQ(otherError, NETSDK_ERR_LINK_LOST);
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  EXPECT_EQ(QueryState(login, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_LINK_LOST);
}

TEST_F(SessionHostileTest, DeviceThatStopsReadingEndsABlockedSendInItsWait) {
  // The wait of operations without one of their own, sends without a reply included.
  NetSdkNetworkParam param{};
  param.words[0] = kShortWaitMs;
  ASSERT_EQ(NetSdk_SetNetworkParam(&param), 1);
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  ASSERT_TRUE(server_->WaitForSessions(1, kWaitMs));
  ASSERT_EQ(server_->StopReading(), 1u);
  // PTZ commands get no reply: they pile up in the socket buffers until a send blocks.
  constexpr size_t kMaxCommands = 4u << 20;
  size_t sent = 0;
  int32_t result = 1;
  while (sent < kMaxCommands && (result = NetSdk_PtzControl(login, 0, 1, 0, 0, 0, 0)) == 1) ++sent;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_TIMEOUT);
  EXPECT_GT(sent, 0u);
  RecordProperty("commands_before_the_block", static_cast<int>(sent));
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  EXPECT_EQ(recorder_.disconnects()[0].login, login);
  // The link is gone: a request with a long wait fails at once, a send as well.
  EXPECT_EQ(QueryState(login, 60000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_LINK_LOST);
  EXPECT_EQ(NetSdk_PtzControl(login, 0, 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_LINK_LOST);
  ASSERT_EQ(NetSdk_Logout(login), 1);
  ASSERT_GT(Login(), 0);  // a new link is read again
}

}  // namespace
}  // namespace tavix::netsdk::test
