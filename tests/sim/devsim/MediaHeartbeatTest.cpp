// Media heartbeats: a device sends 0xB1 on a media link that has been quiet for its
// interval, which is at most half the client's 10-second media silence time.
#include <gtest/gtest.h>

#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/LiveStreams.h"
#include "sim/devsim/RecordingService.h"
#include "sim/devsim/RegistrationClient.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim {
namespace {

using test::kWaitMs;
using test::TcpLink;

// Compares the default heartbeat intervals of three kinds of media link with the client's silence
// time, then reads real heartbeats from an idle link. The second test logs in on one connection,
// uses the login id from the reply to bind a second connection as an extra link, and reads what
// the server sends there unasked.
TEST(MediaHeartbeat, DefaultIntervalsAreHalfTheClientsSilenceTime) {
  constexpr int kClientMediaSilenceMs = 10000;
  RecordingService recordings("dev", 1);
  const struct {
    const char* what;
    int ms;
  } cases[] = {
      {"channel links", LiveStreams::Options{}.heartbeatMs},
      {"registration media links", RegistrationClient::Settings{}.mediaHeartbeatMs},
      {"extra links", recordings.heartbeatMs()},
  };
  for (const auto& c : cases) {
    EXPECT_GT(c.ms, 0) << c.what;
    // Half of 10000 is 5000 ms, so an interval of exactly 5000 still passes.
    EXPECT_LE(c.ms, kClientMediaSilenceMs / 2) << c.what;
  }
}

TEST(MediaHeartbeat, AnIdleExtraLinkGetsHeartbeats) {
  DeviceProfile profile;
  profile.channels = 2;
  profile.password = "secret";
  DeviceServer server(DeviceServer::Settings{}, profile);
  // Set before the server starts; at 20 ms the three heartbeats below take only a moment.
  server.recordings().SetHeartbeatMs(20);
  ASSERT_TRUE(server.Start());

  TcpLink main(ConnectTcp("127.0.0.1", server.port(), kWaitMs));
  main.Send(*devproto::EncodeLoginRequest({"admin", "secret", 0}));
  auto login = main.Next();
  ASSERT_TRUE(login);
  auto reply = devproto::DecodeLoginReply(*login);
  ASSERT_TRUE(reply.ok());
  TcpLink extra(ConnectTcp("127.0.0.1", server.port(), kWaitMs));
  // The login id ties this connection to the session opened on main, which stays open until the
  // test ends.
  extra.Send(devproto::EncodeMediaBind({reply->loginId, devproto::MediaLinkKind::Extra, 3}));
  auto bound = extra.Next();
  ASSERT_TRUE(bound);
  ASSERT_EQ(bound->command(), devproto::cmd::kMediaBind);
  ASSERT_EQ(bound->result(), devproto::ResultCode::Ok);

  // Nothing plays: the link carries heartbeats, one after another.
  const std::vector<uint8_t> heartbeat = devproto::EncodeHeartbeatReply().Serialize();
  // Three in a row show that the heartbeat repeats. Whole packets are compared, so anything else
  // arriving on the idle link fails the test.
  for (int i = 0; i < 3; ++i) {
    auto packet = extra.Next();
    ASSERT_TRUE(packet) << "heartbeat " << i;
    EXPECT_EQ(packet->Serialize(), heartbeat);
  }
}

}  // namespace
}  // namespace tavix::devsim
