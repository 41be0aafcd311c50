// The role of a connection on the simulated device: a main link or a bound media link keeps
// its role whatever it sends later, and a connection that takes no role within the login
// deadline is closed.
#include <gtest/gtest.h>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim {
namespace {

using devproto::Packet;
using devproto::ResultCode;
using test::kWaitMs;
using test::TcpLink;
namespace cmd = devproto::cmd;

class ConnectionRoleTest : public ::testing::Test {
 protected:
  void Start(DeviceServer::Settings settings = {}) {
    DeviceProfile profile;
    profile.channels = 2;
    profile.password = "secret";
    server_ = std::make_unique<DeviceServer>(std::move(settings), profile);
    ASSERT_TRUE(server_->Start());
  }
  TcpLink Connect() const { return TcpLink(ConnectTcp("127.0.0.1", server_->port(), kWaitMs)); }
  static std::optional<devproto::LoginReply> SendLogin(TcpLink& link, const char* password) {
    link.Send(*devproto::EncodeLoginRequest({"admin", password, 0}));
    auto reply = link.Next();
    if (!reply || reply->command() != cmd::kLoginReply) return std::nullopt;
    auto login = devproto::DecodeLoginReply(*reply);
    if (!login) return std::nullopt;
    return *login;
  }
  static uint32_t Login(TcpLink& link) {
    auto login = SendLogin(link, "secret");
    return login && login->status == devproto::LoginStatus::LoggedIn ? login->loginId : 0;
  }
  static ResultCode Bind(TcpLink& link, uint32_t login, uint8_t index) {
    link.Send(devproto::EncodeMediaBind({login, devproto::MediaLinkKind::Channel, index}));
    auto answer = link.Next();
    return answer && answer->command() == cmd::kMediaBind ? answer->result() : ResultCode::Failed;
  }
  // The main link still serves its session: a heartbeat gets its answer with result 0.
  static bool MainServes(TcpLink& main) {
    main.Send(devproto::EncodeHeartbeat());
    auto reply = main.Next();
    return reply && reply->command() == cmd::kHeartbeatReply && reply->result() == ResultCode::Ok;
  }
  // Live data of channel 0 reaches the media link.
  static bool LiveDataArrives(TcpLink& main, TcpLink& media) {
    main.Send(devproto::EncodeLiveChannelRequest({0, 0, true}));
    for (int i = 0; i < 50; ++i) {
      auto packet = media.Next();
      if (!packet) return false;
      if (packet->command() == cmd::kLiveData) return true;
    }
    return false;
  }

  std::unique_ptr<DeviceServer> server_;
};

TEST_F(ConnectionRoleTest, AMainLinkKeepsItsRole) {
  Start();
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  ASSERT_NE(login, 0u);
  struct Case {
    const char* what;
    Packet request;
    uint8_t reply;
  };
  Packet malformedBind(cmd::kMediaBind);
  malformedBind.SetBody(std::vector<uint8_t>(4, 0));
  const Case cases[] = {
      {"a second login", *devproto::EncodeLoginRequest({"admin", "secret", 0}), cmd::kLoginReply},
      {"a bind of its own login id", devproto::EncodeMediaBind({login, devproto::MediaLinkKind::Channel, 1}),
       cmd::kMediaBind},
      {"a bind of an unknown login id", devproto::EncodeMediaBind({login + 1, devproto::MediaLinkKind::Channel, 1}),
       cmd::kMediaBind},
      {"a malformed bind", malformedBind, cmd::kMediaBind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main.Send(c.request);
    auto reply = main.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command(), c.reply);
    if (c.reply == cmd::kLoginReply) {
      EXPECT_EQ(reply->result(), ResultCode::Failed);
      EXPECT_EQ(reply->U8(8), static_cast<uint8_t>(devproto::LoginStatus::NotPossible));
    } else {
      EXPECT_EQ(reply->result(), ResultCode::InvalidParameter);
    }
    EXPECT_TRUE(MainServes(main));
    EXPECT_EQ(server_->sessions(), 1u);
  }
  // Its session still binds media links and streams on them.
  TcpLink media = Connect();
  ASSERT_EQ(Bind(media, login, 1), ResultCode::Ok);
  EXPECT_TRUE(LiveDataArrives(main, media));
}

TEST_F(ConnectionRoleTest, AMediaLinkKeepsItsRole) {
  Start();
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  ASSERT_NE(login, 0u);
  TcpLink media = Connect();
  ASSERT_EQ(Bind(media, login, 1), ResultCode::Ok);

  // A login on the bound link is refused with status 3 and makes no session.
  auto refused = SendLogin(media, "secret");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, devproto::LoginStatus::NotPossible);
  EXPECT_EQ(server_->sessions(), 1u);
  // A second bind, to another index, is refused too.
  EXPECT_EQ(Bind(media, login, 2), ResultCode::InvalidParameter);
  // The link stays bound to channel 0 of the session.
  EXPECT_EQ(server_->live().links(), 1u);
  EXPECT_TRUE(LiveDataArrives(main, media));
  EXPECT_TRUE(MainServes(main));
}

// Before a role, requests get result 4 with the fields the refusal table copies.
TEST_F(ConnectionRoleTest, RefusalsBeforeARoleCopyWhatWasAsked) {
  Start();
  TcpLink link = Connect();
  auto config = devproto::EncodeGetConfig(1005, 1, 64);
  ASSERT_TRUE(config);
  link.Send(*config);
  auto reply = link.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command(), cmd::kGetConfigReply);
  EXPECT_EQ(reply->result(), ResultCode::NotLoggedIn);
  for (size_t i = 16; i < 32; ++i) EXPECT_EQ(reply->U8(i), config->U8(i)) << "byte " << i;
  EXPECT_EQ(reply->U32(12), 0u);  // total
  Packet state = devproto::EncodeStateQuery(devproto::kStateMultiPicture);
  link.Send(state);
  reply = link.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), ResultCode::NotLoggedIn);
  EXPECT_EQ(reply->U32(12), devproto::kStateMultiPicture);
  // An unknown code has a reply code, its own.
  link.Send(Packet(0x77));
  reply = link.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command(), 0x77);
  EXPECT_EQ(reply->result(), ResultCode::NotLoggedIn);
}

// A bind is answered by the first of its checks that fails: form, login id, index, taken.
TEST_F(ConnectionRoleTest, BindChecksRunInOrder) {
  Start();
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  ASSERT_NE(login, 0u);
  TcpLink holder = Connect();
  ASSERT_EQ(Bind(holder, login, 1), ResultCode::Ok);
  struct Case {
    const char* what;
    uint32_t login;
    uint8_t kind;
    uint8_t index;
    ResultCode result;
  };
  const uint32_t unknown = login + 100;
  const Case cases[] = {
      {"bad kind, unknown login id", unknown, 5, 1, ResultCode::InvalidParameter},
      {"unknown login id, index out of range", unknown, 1, 9, ResultCode::NotLoggedIn},
      {"channel index out of range", login, 1, 3, ResultCode::InvalidParameter},
      {"extra link index not channels + 1", login, 2, 1, ResultCode::InvalidParameter},
      {"index taken", login, 1, 1, ResultCode::Busy},
      {"free index", login, 1, 2, ResultCode::Ok},
  };
  std::vector<TcpLink> links;
  for (const Case& c : cases) {
    Packet bind = devproto::EncodeMediaBind({c.login, devproto::MediaLinkKind::Channel, 1});
    bind.SetU8(12, c.kind);
    bind.SetU8(13, c.index);
    links.push_back(Connect());
    links.back().Send(bind);
    auto answer = links.back().Next();
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->command(), cmd::kMediaBind) << c.what;
    EXPECT_EQ(answer->result(), c.result) << c.what;
  }
  EXPECT_TRUE(MainServes(main));
}

TEST_F(ConnectionRoleTest, AConnectionWithoutARoleIsClosedAtTheLoginDeadline) {
  DeviceServer::Settings settings;
  settings.loginDeadlineMs = 200;
  Start(settings);
  // A main link and a media link take their roles in time and stay.
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  ASSERT_NE(login, 0u);
  TcpLink media = Connect();
  ASSERT_EQ(Bind(media, login, 1), ResultCode::Ok);

  // Accepted after them: once these are closed, the deadline of the first two has passed.
  struct Case {
    const char* what;
    std::vector<Packet> packets;
  };
  const Case cases[] = {
      {"silent", {}},
      {"a heartbeat only", {devproto::EncodeHeartbeat()}},
      {"a refused login", {*devproto::EncodeLoginRequest({"admin", "wrong", 0})}},
  };
  std::vector<TcpLink> idle;
  for (const Case& c : cases) {
    idle.push_back(Connect());
    for (const Packet& p : c.packets) {
      idle.back().Send(p);
      ASSERT_TRUE(idle.back().Next()) << c.what;  // answered, still without a role
    }
  }
  for (size_t i = 0; i < idle.size(); ++i) EXPECT_TRUE(idle[i].WaitClosed()) << cases[i].what;

  EXPECT_TRUE(MainServes(main));
  EXPECT_EQ(server_->sessions(), 1u);
  EXPECT_EQ(server_->live().links(), 1u);
  EXPECT_TRUE(LiveDataArrives(main, media));
  ASSERT_TRUE(server_->WaitForLinks(2, kWaitMs));
}

}  // namespace
}  // namespace tavix::devsim
