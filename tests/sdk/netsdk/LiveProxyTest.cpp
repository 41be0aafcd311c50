// A login through the proxy (login type 2) as the client sees it: the proxy's link id
// quoted in the media bind, its 32-byte bind answer, heartbeats on the media link, and live
// data arriving on the sub link of the channel.
#include <gtest/gtest.h>

#include <future>

#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/SyntheticVideo.h"
#include "tests/sdk/netsdk/LiveFixture.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::netsdk::test {
namespace {

using namespace devproto;

TEST(LiveProxyTest, MediaLinksAreBoundWithTheProxysLinkId) {
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  devsim::test::TcpListener proxy;
  constexpr uint32_t kLinkId = 0x0A0B0C0D;

  auto login = std::async(std::launch::async, [&] {
    return NetSdk_LoginEx("127.0.0.1", proxy.port(), "admin", "pw", 2, nullptr, nullptr, nullptr);
  });
  auto main = proxy.Accept();
  ASSERT_TRUE(main);
  auto request = main->Next();
  ASSERT_TRUE(request);
  auto credentials = DecodeLoginRequest(*request);
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->user, "admin");
  LoginReply reply;
  reply.status = LoginStatus::LoggedIn;
  reply.channels = 8;  // the combined device
  reply.loginId = kLinkId;
  reply.summary.channels = 4;
  main->Send(EncodeLoginReply(reply));
  const int32_t handle = login.get();
  ASSERT_GT(handle, 0);

  RealDataLog log;
  auto started = std::async(std::launch::async, [&] {
    const int32_t play = NetSdk_StartRealPlay(handle, 6, 0, 0);  // a channel of the second member
    if (play > 0) NetSdk_SetRealDataCallback(play, &RealDataLog::Callback, reinterpret_cast<intptr_t>(&log));
    return play;
  });
  auto media = proxy.Accept();
  ASSERT_TRUE(media);
  auto bind = media->Next();
  ASSERT_TRUE(bind);
  auto decoded = DecodeMediaBind(*bind);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->loginId, kLinkId);
  EXPECT_EQ(decoded->kind, MediaLinkKind::Channel);
  EXPECT_EQ(decoded->index, 7);
  EXPECT_EQ(bind->U8(3), kRequestMarker);
  media->Send(EncodeMediaBindAnswer(*bind, ResultCode::Ok));
  const int32_t play = started.get();
  ASSERT_GT(play, 0) << std::hex << NetSdk_GetLastError();

  auto live = main->Next();
  ASSERT_TRUE(live);
  auto start = DecodeLiveChannelRequest(*live);
  ASSERT_TRUE(start);
  EXPECT_EQ(*start, (LiveChannelRequest{6, 0, true}));

  devsim::SyntheticVideoOptions options;
  options.channel = 6;
  options.width = 96;
  options.height = 64;
  auto video = devsim::SyntheticVideo::Create(options);
  ASSERT_TRUE(video);
  devsim::SyntheticFrame frame;
  ASSERT_TRUE(video->Encode(1781870400000, &frame));
  media->Send(EncodeHeartbeatReply());  // the proxy's heartbeat on its sub links
  // The frame in two chunks, as the proxy passes the device's chunks on.
  const size_t half = frame.bytes.size() / 2;
  media->Send(*EncodeLiveData({6, 0, 0, true, {frame.bytes.begin(), frame.bytes.begin() + half}}));
  media->Send(*EncodeLiveData({6, 0, 1, true, {frame.bytes.begin() + half, frame.bytes.end()}}));
  ASSERT_TRUE(log.WaitCalls(1));
  EXPECT_EQ(log.headers().front().channel, 6);
  EXPECT_EQ(log.headers().front().type, uint8_t(FrameType::VideoKey));

  ASSERT_EQ(NetSdk_StopRealPlay(play), 1);
  auto stop = main->Next();
  ASSERT_TRUE(stop);
  auto stopped = DecodeLiveChannelRequest(*stop);
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(stopped->start);
  EXPECT_TRUE(media->WaitClosed());
  NetSdk_Cleanup();
}

}  // namespace
}  // namespace tavix::netsdk::test
