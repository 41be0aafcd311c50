// Device messages through the message callback, the disconnect callback, logout from inside
// a callback, and malformed packets from the device.
#include <atomic>
#include <future>
#include <random>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/Packet.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"

namespace tavix::netsdk::test {
namespace {

namespace kind = devproto::kind;

// LoginWithNotifications waits for a subscriber of each kind listed here and for as many first
// messages as the list is long. A kind that NetSdk_Ordinal85 does not subscribe to would make that
// login fail for the tests that use it.
constexpr uint8_t kNewKinds[] = {kind::kExternalAlarm, kind::kMotion,   kind::kVideoLoss, kind::kVideoCover,
                                 kind::kSoundDetect,   kind::kDiskFull, kind::kDiskError, kind::kEncoderAlarm};

// Adds a login that is already subscribed and whose recorder is empty, so that a test can count
// its own messages from zero.
class MessageTest : public NetSdkTest {
 protected:
  // Logs in and subscribes with NetSdk_Ordinal85; the device's first state messages (one
  // per kind) are awaited and cleared.
  int32_t LoginWithNotifications() {
    const int32_t login = Login();
    // Failures come back as 0, which the callers turn into a test failure with ASSERT_GT. The
    // ASSERT macros cannot be used here, because they need a function that returns void.
    if (login <= 0 || NetSdk_Ordinal85(login) != 1) return 0;
    for (uint8_t k : kNewKinds) {
      if (!server_->WaitForSubscribers(k, 1, kWaitMs)) return 0;
    }
    // The first messages have to be in before Clear. One that came later would be counted among
    // the messages of the test itself.
    if (!recorder_.WaitMessages(std::size(kNewKinds))) return 0;
    recorder_.Clear();
    return login;
  }
};

TEST_F(MessageTest, EveryNotificationLayoutReachesTheCallback) {
  const int32_t login = LoginWithNotifications();
  ASSERT_GT(login, 0);
  struct Case {
    uint8_t kind;
    std::vector<uint8_t> states;
    int32_t command;
    std::vector<uint8_t> buffer;
  };
  // Each case gives the states the device sends, then the command and the bytes the callback must
  // see. Messages are compared by index, so they also have to arrive in the order of this table.
  const std::vector<Case> cases = {
      {kind::kExternalAlarm, {0, 1, 0, 1}, 0x2101, {0, 1, 0, 1}},
      {kind::kMotion, {0, 1, 1, 0}, 0x2102, {0, 1, 1, 0}},  // a mask on the wire
      {kind::kVideoLoss, {1, 0, 0, 0}, 0x2103, {1, 0, 0, 0}},
      {kind::kVideoCover, {0, 0, 0, 1}, 0x2104, {0, 0, 0, 1}},
      {kind::kSoundDetect, {0, 0, 1, 0}, 0x2105, {0, 0, 1, 0}},
      {kind::kDiskFull, {1}, 0x2106, {1}},
      {kind::kDiskError, {0, 1}, 0x2107, {0, 1}},
      {kind::kEncoderAlarm, {2, 0, 0, 1}, 0x210a, {2, 0, 0, 1}},
  };
  // The expected 1 stands for the single subscribed login.
  for (const Case& c : cases) ASSERT_EQ(server_->SendNotification(c.kind, c.states), 1u);
  ASSERT_TRUE(recorder_.WaitMessages(cases.size()));
  const auto messages = recorder_.messages();
  // An exact count, so that a message delivered twice fails here too.
  ASSERT_EQ(messages.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].command);
    EXPECT_EQ(messages[i].command, cases[i].command);
    EXPECT_EQ(messages[i].login, login);
    EXPECT_EQ(messages[i].buffer, cases[i].buffer);
    EXPECT_EQ(messages[i].address, "127.0.0.1");
    EXPECT_EQ(messages[i].port, server_->port());
    EXPECT_EQ(messages[i].thread, messages[0].thread);  // one SDK thread
  }
  // The callback does not run on the thread that made the SDK calls, so what a hook shares with
  // its test needs care.
  EXPECT_NE(messages[0].thread, std::this_thread::get_id());
  EXPECT_EQ(recorder_.maxRunning(), 1);  // one at a time
}

TEST_F(NetSdkTest, EveryOldStyleAlarmLayoutReachesTheCallback) {
  // The bytes are a little-endian 4. The test reads the block back through the login and checks
  // the level before it subscribes with NetSdk_Ordinal8.
  server_->config().Put(8, devproto::kDeviceWide, {4, 0, 0, 0});  // protocol level below 5
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  std::vector<uint8_t> level(4);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetDevConfig(login, 8, level.data(), 4, &length, 1000), 1);
  ASSERT_LT(devproto::ReadU32(level.data()), 5u);
  ASSERT_EQ(NetSdk_Ordinal8(login), 1);
  // Subscribers of the old-style reports are counted under 0 instead of under a notification kind.
  ASSERT_TRUE(server_->WaitForSubscribers(0, 1, kWaitMs));

  // A 0x1100 report needs exactly this much room: MalformedPacketsFromTheDeviceAreRefused sends
  // one with 10 bytes and expects it to be dropped.
  std::vector<uint8_t> state(56, 0);
  state[8] = 1;   // external alarm of channel 0
  state[25] = 1;  // motion of channel 1
  struct Case {
    uint32_t command;
    std::vector<uint8_t> buffer;
  };
  const std::vector<Case> cases = {
      {0x1100, state}, {0x1101, {0, 1, 0, 0}}, {0x1102, {1, 0, 0, 0}}, {0x1103, {5, 0, 0, 0}}, {0x1104, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) ASSERT_EQ(server_->SendAlarmReport(c.command, c.buffer), 1u);
  ASSERT_TRUE(recorder_.WaitMessages(cases.size()));
  const auto messages = recorder_.messages();
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(messages[i].command, static_cast<int32_t>(cases[i].command));
    EXPECT_EQ(messages[i].buffer, cases[i].buffer);
  }
}

TEST_F(MessageTest, LogoutFromInsideTheMessageCallbackEndsTheLogin) {
  const int32_t login = LoginWithNotifications();
  ASSERT_GT(login, 0);
  std::promise<int32_t> result;
  auto done = result.get_future();
  bool once = false;
  recorder_.SetHook([&](const ReceivedMessage& m) {
    // A promise takes a value only once and a second set_value would throw, so later messages
    // leave the hook here.
    if (once) return;
    once = true;
    result.set_value(NetSdk_Logout(m.login));
  });
  ASSERT_EQ(server_->SendNotification(kind::kMotion, {1, 0, 0, 0}), 1u);
  // A logout that waited for the running callback would be waiting for itself. The bounded wait
  // turns such a deadlock into a failure of this line.
  ASSERT_EQ(done.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
  EXPECT_EQ(done.get(), 1);
  EXPECT_TRUE(server_->WaitForSessions(0, kWaitMs));
  EXPECT_EQ(NetSdk_Logout(login), 0);  // already gone
  EXPECT_TRUE(recorder_.disconnects().empty());  // a logout is not a lost link
}

TEST_F(MessageTest, UnsettingTheCallbackWaitsForTheRunningOne) {
  const int32_t login = LoginWithNotifications();
  ASSERT_GT(login, 0);
  std::promise<void> entered;
  std::promise<void> release;
  auto releaseFuture = release.get_future().share();
  bool first = true;
  // The first message blocks inside the callback until release is set. The plain bool is enough
  // because callbacks run one at a time.
  recorder_.SetHook([&](const ReceivedMessage&) {
    if (!first) return;
    first = false;
    entered.set_value();
    releaseFuture.wait();
  });
  ASSERT_EQ(server_->SendNotification(kind::kVideoLoss, {1, 1, 0, 0}), 1u);
  // Only once the hook has signalled is a callback known to be running. Unsetting earlier would
  // prove nothing.
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
  // The call blocks until the callback returns, so it needs a thread of its own. Without
  // std::launch::async it might be deferred, and wait_for would then not report a time-out.
  auto unset = std::async(std::launch::async, [] { return NetSdk_SetMessageCallback(nullptr, 0); });
  // While the callback runs the unsetting call cannot have returned.
  EXPECT_EQ(unset.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(unset.get(), 1);
  // Read after the unsetting call has returned, when the blocked message has been recorded and the
  // count can no longer grow.
  const size_t seen = recorder_.messages().size();
  EXPECT_EQ(seen, 1u);
  // No callback starts afterwards.
  ASSERT_EQ(server_->SendNotification(kind::kVideoLoss, {0, 0, 0, 0}), 1u);
  uint8_t buffer[12];
  uint32_t length = 0;
  // The device sent the notification before this answer, so once the query succeeds the
  // notification has already reached the client. That makes the count below meaningful without a
  // sleep.
  ASSERT_EQ(NetSdk_QueryDevState(login, 0x101, buffer, sizeof buffer, &length, 1000), 1);  // after the notification
  NetSdk_Logout(login);
  EXPECT_EQ(recorder_.messages().size(), seen);
}

TEST_F(NetSdkTest, DroppedLinkIsReportedToTheDisconnectCallback) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  // The server must know the session before DropLinks, or there might be no link to drop yet.
  ASSERT_TRUE(server_->WaitForSessions(1, kWaitMs));
  EXPECT_EQ(server_->DropLinks(), 1u);
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  const auto reports = recorder_.disconnects();
  EXPECT_EQ(reports[0].login, login);
  EXPECT_EQ(reports[0].address, "127.0.0.1");
  EXPECT_EQ(reports[0].port, server_->port());
  // The handle stays until logout; its requests fail as a lost link.
  uint8_t buffer[12];
  uint32_t length = 0;
  EXPECT_EQ(NetSdk_QueryDevState(login, 0x101, buffer, sizeof buffer, &length, 1000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_LINK_LOST);
  // Logout succeeds although the link is gone, because it releases the handle.
  EXPECT_EQ(NetSdk_Logout(login), 1);
}

TEST_F(MessageTest, MalformedPacketsFromTheDeviceAreRefused) {
  const int32_t login = LoginWithNotifications();
  ASSERT_GT(login, 0);
  devproto::Packet emptyNotification(devproto::cmd::kNotification);
  // The kind is set but no states follow, so there is nothing to hand to the callback.
  emptyNotification.SetU8(12, kind::kMotion);
  devproto::Packet shortReport(devproto::cmd::kAlarmAnswer);
  shortReport.SetU8(8, devproto::kAlarmReportMark);
  shortReport.SetU32(12, 0x1100);
  shortReport.SetBody(std::vector<uint8_t>(10, 1));  // 0x1100 needs 56 bytes
  devproto::Packet strayReply(devproto::cmd::kGetConfigReply);  // answers no request
  for (const devproto::Packet& bad : {emptyNotification, shortReport, strayReply}) {
    ASSERT_EQ(server_->SendRaw(bad.Serialize()), 1u);
  }
  // Sent after the three bad packets on the same link, so its arrival shows that they have been
  // dealt with and that none of them produced a message before it.
  ASSERT_EQ(server_->SendNotification(kind::kVideoCover, {0, 1, 0, 0}), 1u);
  ASSERT_TRUE(recorder_.WaitMessages(1));
  // Only the good message arrived, and the link still answers.
  const auto messages = recorder_.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].command, 0x2104);
  std::vector<uint8_t> caps(280);
  uint32_t length = 0;
  EXPECT_EQ(NetSdk_GetDevConfig(login, 17, caps.data(), 280, &length, 1000), 1);

  // A header announcing more than a packet may hold ends the link.
  std::vector<uint8_t> oversized(32, 0);
  oversized[0] = devproto::cmd::kNotification;
  // The length at offset 4 announces 1,048,576 bytes. The packets above were merely dropped, but
  // this one costs the login its link.
  devproto::WriteU32(&oversized[4], 0x00100000);
  ASSERT_EQ(server_->SendRaw(oversized), 1u);
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  EXPECT_EQ(recorder_.disconnects()[0].login, login);
}

TEST_F(NetSdkTest, LogoutFromInsideTheDisconnectCallback) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  std::atomic<int32_t> result{-1};
  // The hook runs while the lost link is being reported and must be able to release that very
  // handle without blocking. The final logout then finds it gone and returns 0.
  recorder_.SetDisconnectHook([&](int32_t lost) { result = NetSdk_Logout(lost); });
  ASSERT_EQ(server_->DropLinks(), 1u);
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(NetSdk_Logout(login), 0);
}

TEST_F(NetSdkTest, GarbageFromTheDeviceNeverCrashesTheClient) {
  // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
  std::mt19937 random(20261217);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const int32_t login = Login();
    ASSERT_GT(login, 0);
    ASSERT_TRUE(server_->WaitForSessions(1, kWaitMs));
    std::vector<uint8_t> bytes(1 + random() % 200);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    // Half the rounds start with a code the client reads: notification, alarm report, state reply.
    static constexpr uint8_t kCodes[] = {0x69, 0xC0, 0xB5};
    // Round 0 starts with 0x69, round 2 with 0xC0, round 4 with 0xB5, and round 6 with 0x69 again.
    // Odd rounds keep their random first byte.
    if (round % 2 == 0) bytes[0] = kCodes[(round / 2) % 3];
    server_->SendRaw(bytes);
    // Whatever the bytes did, the handle still answers or reports a lost link.
    uint8_t buffer[12];
    uint32_t length = 0;
    // The query may also succeed, when the bytes did no harm. Only a failure has to be one of the
    // three listed errors.
    if (NetSdk_QueryDevState(login, 0x101, buffer, sizeof buffer, &length, 300) == 0) {
      const int32_t error = NetSdk_GetLastError();
      EXPECT_TRUE(error == NETSDK_ERR_LINK_LOST || error == NETSDK_ERR_TIMEOUT || error == NETSDK_ERR_MALFORMED)
          << error;
    }
    EXPECT_EQ(NetSdk_Logout(login), 1);
    // Without this wait the next round's wait for one session could be met by the session that is
    // just ending.
    ASSERT_TRUE(server_->WaitForSessions(0, kWaitMs));
  }
}

TEST_F(NetSdkTest, CleanupEndsEveryLogin) {
  ASSERT_GT(Login(), 0);
  ASSERT_GT(Login(), 0);
  ASSERT_TRUE(server_->WaitForSessions(2, kWaitMs));
  // Both logins end without a logout of their own, and as with a logout, neither counts as a lost
  // link.
  NetSdk_Cleanup();
  EXPECT_TRUE(server_->WaitForSessions(0, kWaitMs));
  EXPECT_TRUE(recorder_.disconnects().empty());
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);  // starts again
  EXPECT_GT(Login(), 0);
}

}  // namespace
}  // namespace tavix::netsdk::test
