// A device server serving its registration road: a test peer plays the registration
// plug-in, and what it gets back on the registration links is compared with a direct
// login to the same server.
#include <gtest/gtest.h>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/DemoSet.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim::test {
namespace {

using namespace devproto;

// Used for the server and for the registration client alike, so both roads share the same channels
// and credentials.
DeviceProfile TwoChannels() {
  DeviceProfile d;
  d.deviceId = "Reg-2";
  d.channels = 2;
  d.alarmInputs = 2;
  d.user = "admin";
  d.password = "pw";
  return d;
}

// The next packet with the given command, skipping heartbeats and anything else.
std::optional<Packet> NextOf(TcpLink& link, uint8_t command) {
  // Packets passed over are gone, so tests must wait for packets in the order they arrive. An
  // empty result means that the link gave no further packet.
  while (auto packet = link.Next()) {
    if (packet->command() == command) return packet;
  }
  return std::nullopt;
}

// The server and the registration client run side by side, and listener_ takes the links that the
// client opens. Register() plays the other end and fills main_ and media_, so it has to succeed
// before a test uses them.
class DeviceServerRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    RegistrationClient::Settings settings;
    settings.serverPort = listener_.port();
    // Kept short because one test drops the device and expects it to register again within the
    // wait for a new link.
    settings.reconnectDelayMs = 10;
    client_ = std::make_unique<RegistrationClient>(settings, TwoChannels());
    // Attached before the client starts, so that the first registration link is already served by
    // this server.
    server_.AttachRegistration(*client_);
    ASSERT_TRUE(client_->Start());
  }
  // The client stops first, while the server it is attached to is still running.
  void TearDown() override {
    client_->Stop();
    server_.Stop();
  }

  // Plays the plug-in: takes the main link, logs in and binds media links 1..n+1.
  bool Register() {
    // Old links are dropped first, so the function can be called again after a session has ended.
    main_.reset();
    if (auto accepted = listener_.Accept()) main_.emplace(std::move(*accepted));
    // The device speaks first on a new link. Its registration packet has to be read here, or it
    // would be taken for the login answer below.
    if (!main_ || !main_->Next()) return false;
    main_->Send(*EncodeLoginRequest({"admin", "pw", 0}));
    auto answer = main_->Next();
    if (!answer) return false;
    auto login = DecodeLoginReply(*answer);
    if (!login || login->status != LoginStatus::LoggedIn) return false;
    media_.clear();
    // Two channels need three media links: 1 and 2 for the channels and 3 as the extra one. Each
    // is bound with the login id from the main link and stored in that order, so link i is
    // media_[i - 1].
    for (int i = 1; i <= 3; ++i) {
      auto link = listener_.Accept();
      if (!link || !link->Next()) return false;
      link->Send(EncodeMediaBind({login->loginId, i <= 2 ? MediaLinkKind::Channel : MediaLinkKind::Extra,
                                  static_cast<uint8_t>(i), ResultCode::Ok}));
      if (!link->Next()) return false;
      media_.push_back(std::move(*link));
    }
    return client_->WaitForState(RegistrationClient::State::Online, kWaitMs);
  }

  TcpLink DirectLogin() {
    TcpLink link(ConnectTcp("127.0.0.1", server_.port(), kWaitMs));
    link.Send(*EncodeLoginRequest({"admin", "pw", 0}));
    EXPECT_TRUE(link.Next());
    return link;
  }

  DeviceServer server_{DeviceServer::Settings{}, TwoChannels()};
  TcpListener listener_;
  std::unique_ptr<RegistrationClient> client_;
  std::optional<TcpLink> main_;
  std::vector<TcpLink> media_;
};

TEST_F(DeviceServerRegistrationTest, ForwardedRequestsGetTheAnswersOfADirectLogin) {
  ASSERT_TRUE(Register());
  TcpLink direct = DirectLogin();
  // Both sessions must be in place before answers are compared, the direct one and the one over
  // the registration road.
  ASSERT_TRUE(server_.WaitForSessions(2, kWaitMs)) << "the registration session counts as a session";
  struct Case {
    const char* what;
    Packet request;
  };
  const std::vector<Case> cases = {
      {"stream capabilities", *EncodeGetConfig(17, 0, 0)},
      {"protocol level", *EncodeGetConfig(8, 0, 0)},
      {"version", *EncodeGetConfig(15, 0, 0)},
      {"state 0x101", EncodeStateQuery(kStateMultiPicture)},
      {"channel names", EncodeNamesQuery(NamesKind::Channels)},
      {"alarm input names", EncodeNamesQuery(NamesKind::AlarmInputs)},
      {"alarm output states", *EncodeControl(5, {})},
      {"unknown request", Packet(0x83)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    direct.Send(c.request);
    main_->Send(c.request);
    auto expected = direct.Next();
    // The direct link's answer sets the command to wait for, so heartbeats on the main link are
    // skipped. Without a direct answer the command is 0 and the check below fails.
    auto got = NextOf(*main_, expected ? expected->command() : 0);
    ASSERT_TRUE(expected && got);
    EXPECT_EQ(got->Serialize(), expected->Serialize());
  }
  // A rename over the registration road shows on the direct link.
  main_->Send(*EncodeSetChannelNames({"Gate", "Yard"}));
  // The answer is awaited before the server's names are read, since the rename is handled on the
  // other side of the link.
  ASSERT_TRUE(NextOf(*main_, cmd::kSetChannelNames));
  EXPECT_EQ(server_.channelNames(), (std::vector<std::string>{"Gate", "Yard"}));
}

TEST_F(DeviceServerRegistrationTest, MessagesLiveAndPlaybackUseTheRegistrationLinks) {
  ASSERT_TRUE(Register());
  main_->Send(EncodeSubscribe({kind::kMotion, false}));
  // The first notification, with the current state, has to be taken off the link here. Otherwise
  // the wait after SendNotification would return it in place of the change.
  auto current = NextOf(*main_, cmd::kNotification);
  ASSERT_TRUE(current) << "the current state right after the subscription";
  ASSERT_TRUE(server_.WaitForSubscribers(kind::kMotion, 1, kWaitMs));
  EXPECT_EQ(server_.SendNotification(kind::kMotion, {0, 1}), 1u);
  auto change = NextOf(*main_, cmd::kNotification);
  ASSERT_TRUE(change);
  auto decoded = DecodeNotification(*change);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->kind, kind::kMotion);
  EXPECT_EQ(decoded->body, NotificationBodyFromStates(kind::kMotion, {0, 1}));

  // Sent just before the live request on the same link. Once live data arrives, the earlier PTZ
  // command has been handled too, so the check further down needs no wait of its own.
  main_->Send(EncodePtz({2, 1, false, 0, 5, 0}));
  main_->Send(EncodeLiveChannelRequest({1, 0, true}));
  // Channels count from 0 and links from 1, so channel 1 uses link 2, which is media_[1].
  auto data = NextOf(media_[1], cmd::kLiveData);
  ASSERT_TRUE(data) << "live data of channel 1 on registration link 2";
  auto live = DecodeLiveData(*data);
  ASSERT_TRUE(live) << live.what();
  EXPECT_EQ(live->channel, 1);
  auto header = DecodeFrameHeader(live->data.data(), live->data.size());
  ASSERT_TRUE(header) << header.what();
  EXPECT_EQ(header->type, uint8_t(FrameType::VideoKey));
  EXPECT_EQ(server_.ptz().lastCommand(1), 2) << "the PTZ command came first on the main link";

  const DeviceTime from{2026, 1, 1, 0, 0, 0};
  const DeviceTime to{2026, 1, 1, 1, 0, 0};
  main_->Send(*EncodePlayStart({0, false, false, from, to, {}}));
  auto event = NextOf(media_[2], cmd::kPlayData);
  ASSERT_TRUE(event) << "playback events on the extra link n + 1";
  auto play = DecodePlayData(*event);
  ASSERT_TRUE(play) << play.what();
  EXPECT_EQ(play->event, PlayEvent::Started);
}

TEST_F(DeviceServerRegistrationTest, AnEndedSessionLeavesNothingAndAFaultCutsTheRoad) {
  ASSERT_TRUE(Register());
  main_->Send(EncodeLiveChannelRequest({0, 0, true}));
  // The viewer must be there before the link is closed, or the later wait for no viewers would
  // prove nothing.
  ASSERT_TRUE(server_.live().WaitForViewers(0, 0, 1, kWaitMs));
  main_->Close();  // the plug-in drops the device: its session ends
  ASSERT_TRUE(server_.WaitForSessions(0, kWaitMs));
  EXPECT_TRUE(server_.live().WaitForViewers(0, 0, 0, kWaitMs));

  ASSERT_TRUE(Register()) << "the device registers again";
  // Waits for the new session, so that DropLinks has exactly one to cut.
  ASSERT_TRUE(server_.WaitForSessions(1, kWaitMs));
  EXPECT_EQ(server_.DropLinks(), 1u);
  EXPECT_TRUE(main_->WaitClosed());
  ASSERT_TRUE(server_.WaitForSessions(0, kWaitMs));
}

TEST(DemoSetRegistrationTest, RegisteredDevicesAnswerAsTheirServers) {
  TcpListener listener;
  DemoSet::Settings settings;
  settings.registerAddress = "127.0.0.1";
  settings.registerPort = listener.port();
  // A single device is enough here, and it means that the one accepted link belongs to server(0).
  DemoSet set(settings, {DemoSet::DemonstrationDevices().front()});
  ASSERT_TRUE(set.Start());
  auto main = listener.Accept();
  ASSERT_TRUE(main && main->Next());
  main->Send(*EncodeLoginRequest({"admin", "demo", 0}));
  ASSERT_TRUE(NextOf(*main, cmd::kLoginReply));
  main->Send(EncodeNamesQuery(NamesKind::Channels));
  auto reply = NextOf(*main, cmd::kNamesReply);
  ASSERT_TRUE(reply);
  auto names = DecodeNamesReply(*reply);
  ASSERT_TRUE(names) << names.what();
  EXPECT_EQ(names->result, ResultCode::Ok);
  // The names are compared with the server's own list, so the answer must come from the server
  // behind the registration link and not from the profile's defaults.
  EXPECT_EQ(names->names, set.server(0).channelNames());
  set.Stop();
}

}  // namespace
}  // namespace tavix::devsim::test
