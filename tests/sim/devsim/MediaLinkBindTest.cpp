// Media links of direct sessions: binding by login id, refusals, data on the bound link,
// and the end of a session closing its media links.
#include <gtest/gtest.h>

#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim {
namespace {

using test::kWaitMs;
using test::TcpLink;

// Starts a two-channel simulated device for each test and talks to it over TCP links on 127.0.0.1.
// A main link logs in first, and the login id it gets back is what ties further links to that
// session when they bind as media links. Live data then arrives on the bound link, while requests
// keep going out on the main one.
class MediaLinkBindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceProfile profile;
    profile.channels = 2;
    profile.password = "secret";
    server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
  }
  TcpLink Connect() { return TcpLink(ConnectTcp("127.0.0.1", server_->port(), kWaitMs)); }
  // A missing reply is turned into a Truncated result, so that no answer and an undecodable one
  // end in the same check. Both return 0.
  uint32_t Login(TcpLink& main) {
    main.Send(*devproto::EncodeLoginRequest({"admin", "secret", 0}));
    auto reply = main.Next();
    auto decoded = reply ? devproto::DecodeLoginReply(*reply)
                         : devproto::Result<devproto::LoginReply>(devproto::DecodeError::Truncated, "none");
    EXPECT_TRUE(decoded);
    return decoded ? decoded->loginId : 0;
  }
  // Without an answer this returns Failed, a result that no caller here expects, so the caller's
  // own comparison fails as well.
  devproto::ResultCode Bind(TcpLink& link, uint32_t login, devproto::MediaLinkKind kind, uint8_t index) {
    link.Send(devproto::EncodeMediaBind({login, kind, index}));
    auto answer = link.Next();
    EXPECT_TRUE(answer && answer->command() == devproto::cmd::kMediaBind);
    return answer ? answer->result() : devproto::ResultCode::Failed;
  }
  std::unique_ptr<DeviceServer> server_;
};

TEST_F(MediaLinkBindTest, BindsAreCheckedAndRefusedLinksClosed) {
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  struct Case {
    const char* what;
    uint32_t login;
    devproto::MediaLinkKind kind;
    uint8_t index;
    devproto::ResultCode result;
  };
  // With two channels, channel links take the indexes 1 and 2, and 3 is the extra link. Index 3 is
  // therefore refused as Channel but accepted as Extra, and index 1 is refused as Extra.
  const Case cases[] = {
      {"unknown login id", login + 1, devproto::MediaLinkKind::Channel, 1, devproto::ResultCode::NotLoggedIn},
      {"channel link past the channels", login, devproto::MediaLinkKind::Channel, 3,
       devproto::ResultCode::InvalidParameter},
      {"channel link 0", login, devproto::MediaLinkKind::Channel, 0, devproto::ResultCode::InvalidParameter},
      {"extra link at a channel index", login, devproto::MediaLinkKind::Extra, 1,
       devproto::ResultCode::InvalidParameter},
      {"channel 2", login, devproto::MediaLinkKind::Channel, 2, devproto::ResultCode::Ok},
      {"extra link", login, devproto::MediaLinkKind::Extra, 3, devproto::ResultCode::Ok},
  };
  for (const auto& c : cases) {
    // A new link for each case, because the device closes a refused one.
    TcpLink media = Connect();
    EXPECT_EQ(Bind(media, c.login, c.kind, c.index), c.result) << c.what;
    if (c.result != devproto::ResultCode::Ok) {
      EXPECT_TRUE(media.WaitClosed()) << c.what;
    }
  }
}

TEST_F(MediaLinkBindTest, LiveDataComesOnTheChannelLinkUntilTheSessionEnds) {
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  TcpLink media = Connect();
  // Bind indexes count channels from 1, while live requests and data packets count from 0: link 2
  // carries the channel 1 asked for below.
  ASSERT_EQ(Bind(media, login, devproto::MediaLinkKind::Channel, 2), devproto::ResultCode::Ok);
  main.Send(devproto::EncodeLiveChannelRequest({1, 1, true}));
  auto first = media.Next();
  ASSERT_TRUE(first);
  auto data = devproto::DecodeLiveData(*first);
  ASSERT_TRUE(data) << data.what();
  EXPECT_EQ(data->channel, 1);
  EXPECT_EQ(data->streamType, 1);
  EXPECT_TRUE(data->channelForm);
  auto header = devproto::DecodeFrameHeader(data->data.data(), data->data.size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->type, uint8_t(devproto::FrameType::VideoKey));
  EXPECT_EQ(header->width, 352);

  main.Close();  // the session ends: its media links close and the stream stops
  // The device notices the closed main link in its own time, so the test waits for the viewers of
  // channel 1, stream 1 to fall to 0.
  EXPECT_TRUE(server_->live().WaitForViewers(1, 1, 0, kWaitMs));
  while (media.Next()) {
  }  // what was on its way, then the end
  EXPECT_EQ(server_->live().links(), 0u);
}

TEST_F(MediaLinkBindTest, PtzAndTalkReachTheDevice) {
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  // 0 is what Login returns on failure; the talk check below needs a real id.
  ASSERT_NE(login, 0u);
  main.Send(devproto::EncodePtz({3, 1, false, 0, 6, 0}));
  auto talk = devproto::EncodeTalkRequest({true, std::vector<uint8_t>(76, 0)});
  main.Send(*talk);
  auto reply = main.Next();  // also proves the PTZ command before it was taken
  ASSERT_TRUE(reply && reply->command() == devproto::cmd::kTalkReply);
  EXPECT_EQ(reply->result(), devproto::ResultCode::Ok);
  EXPECT_EQ(server_->ptz().lastCommand(1), 3);
  EXPECT_TRUE(server_->talk().talking(login));
  main.Send(*devproto::EncodeTalkAudio(std::vector<uint8_t>(320, 0x55)));
  // Talk audio is checked by the device's byte count, since no reply is read for it.
  EXPECT_TRUE(server_->talk().WaitForBytes(320, kWaitMs));
}

}  // namespace
}  // namespace tavix::devsim
