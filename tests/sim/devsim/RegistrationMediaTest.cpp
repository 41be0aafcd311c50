// A registered device's live video and PTZ through the registration links, against a
// test peer that plays the registration plug-in.
#include <gtest/gtest.h>

#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/RegistrationMedia.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim {
namespace {

using namespace devproto;

// Goes through login and binding as the plug-in would, then asks for live video on the main link
// and expects the frames on the media link of that channel.
TEST(RegistrationMediaTest, LiveDataGoesOutOnTheChannelsRegistrationLink) {
  test::TcpListener listener;
  DeviceProfile device;
  device.deviceId = "Cam-7";
  device.channels = 2;
  device.password = "pw";
  RegistrationClient::Settings settings;
  settings.serverPort = listener.port();
  RegistrationClient client(settings, device);
  // Built before Start, so it is in place when the first request arrives.
  RegistrationMedia media(device, client);
  ASSERT_TRUE(client.Start());

  auto main = listener.Accept();
  ASSERT_TRUE(main && main->Next());
  main->Send(*EncodeLoginRequest({"admin", "pw", 0}));
  auto answer = main->Next();
  ASSERT_TRUE(answer);
  auto login = DecodeLoginReply(*answer);
  ASSERT_TRUE(login && login->status == LoginStatus::LoggedIn);
  std::vector<test::TcpLink> links;
  // Two channels give links 1 to 3, the last one Extra; link i is stored at position i - 1.
  for (int i = 1; i <= device.channels + 1; ++i) {
    auto link = listener.Accept();
    ASSERT_TRUE(link && link->Next());
    link->Send(EncodeMediaBind({login->loginId, i <= device.channels ? MediaLinkKind::Channel : MediaLinkKind::Extra,
                                static_cast<uint8_t>(i), ResultCode::Ok}));
    ASSERT_TRUE(link->Next());
    links.push_back(std::move(*link));
  }
  ASSERT_TRUE(client.WaitForState(RegistrationClient::State::Online, test::kWaitMs));

  main->Send(EncodePtz({2, 1, false, 0, 5, 0}));
  main->Send(EncodeLiveChannelRequest({1, 1, true}));
  // Channel 1 counts from 0, so its video belongs to link 2, which is links[1].
  auto first = links[1].Next();
  ASSERT_TRUE(first);
  auto data = DecodeLiveData(*first);
  ASSERT_TRUE(data) << data.what();
  EXPECT_EQ(data->channel, 1);
  auto header = DecodeFrameHeader(data->data.data(), data->data.size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->type, uint8_t(FrameType::VideoKey));
  // Requests on one link are handled in order, so once video has arrived the PTZ command has been
  // applied and no wait is needed.
  EXPECT_EQ(media.ptz().lastCommand(1), 2) << "the PTZ command came first on the main link";
  EXPECT_EQ(media.live().viewers(1, 1), 1u);

  main->Send(EncodeLiveChannelRequest({1, 1, false}));
  // The test reads no reply to the stop request, so it waits for the viewer count to fall to 0.
  EXPECT_TRUE(media.live().WaitForViewers(1, 1, 0, test::kWaitMs));
  client.Stop();
}

}  // namespace
}  // namespace tavix::devsim
