// The device session's own sends: a send the socket refuses ends the link as a failed send,
// not as one that ran out of time. The session's sources are compiled in here, as the
// library keeps them internal.
#include "sdk/netsdk/DeviceSession.cpp"  // NOLINT
#include "sdk/netsdk/SocketLink.cpp"     // NOLINT

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "NetSdkFixture.h"
#include "platform/Log.h"

namespace tavix::netsdk::test {
namespace session_send_test {
namespace {

class SessionSendTest : public NetSdkTest {};

TEST_F(SessionSendTest, ASendTheSocketRefusesIsLoggedAsAFailedSend) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;
  bool inSink = false, release = false;
  auto previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  });

  DeviceSession session("127.0.0.1", server_->port());
  int32_t loginError = 0;
  ASSERT_EQ(session.Login("admin", "12345", 0, kWaitMs, 1, loginError), NETSDK_NOERROR);
  DeviceSession::Sink sink;
  // The receiving thread is held in its GPS callback, so it does not see the device go
  // first: the next sends meet the closed socket themselves.
  sink.gps = [&](std::vector<uint8_t>) {
    std::unique_lock<std::mutex> lock(mutex);
    inSink = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  };
  session.Start(std::move(sink), DeviceSession::Timing{});
  ASSERT_EQ(server_->SendGpsReport(), 1u);
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return inSink; }));
  }
  ASSERT_EQ(server_->DropLinks(), 1u);
  // The first bytes after the device closed are taken; its reset refuses the next ones.
  int32_t sent = NETSDK_NOERROR;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (sent == NETSDK_NOERROR && std::chrono::steady_clock::now() < until) sent = session.Send(devproto::EncodeHeartbeat());
  EXPECT_EQ(sent, NETSDK_ERR_LINK_LOST);
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
    changed.notify_all();
  }
  session.Close();
  platform::SetLogSink(previous);
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("lost: send failed")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(has("not finished in time")) << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace session_send_test
}  // namespace tavix::netsdk::test
