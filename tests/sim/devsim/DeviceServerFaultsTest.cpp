// Fault injection and the alarm names of the simulated device, seen from the wire.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim::test {
namespace {

using devproto::Packet;

// Three alarm inputs against two channels make a reply for the wrong one of these kinds stand out
// by its length. The password has to match the one the tests log in with; the user name is left at
// the profile's default.
DeviceProfile FaultsProfile() {
  DeviceProfile profile;
  profile.channels = 2;
  profile.alarmInputs = 3;
  profile.alarmOutputs = 2;
  profile.password = "pw";
  return profile;
}

// Every byte the peer sends until it closes the link (bounded by kWaitMs per read).
std::vector<uint8_t> ReadUntilClosed(int fd, bool* closed) {
  std::vector<uint8_t> bytes;
  *closed = false;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    // On a timeout the function returns with closed still false, so a silent link can be told from
    // a closed one.
    if (poll(&p, 1, kWaitMs) != 1) return bytes;
    uint8_t buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    // An orderly close gives 0 and a reset gives ECONNRESET; both count as closed. A reset is to
    // be expected when a side closes while bytes sent to it are still unread.
    if (n <= 0) {
      *closed = n == 0 || errno == ECONNRESET;
      return bytes;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

// Exactly `count` bytes, or fewer when the link closes or stays silent for kWaitMs.
std::vector<uint8_t> ReadExactly(int fd, size_t count) {
  std::vector<uint8_t> bytes;
  while (bytes.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) != 1) break;
    uint8_t buffer[4096];
    // Asks for no more than is still missing, so later bytes stay in the socket for the next read.
    // The oversized header test relies on this to part the login reply from what follows.
    const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

class DeviceServerFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, FaultsProfile());
    ASSERT_TRUE(server_->Start());
  }
  // Runs after a failed assertion in the test body too, so the server is stopped in that case as
  // well.
  void TearDown() override { server_->Stop(); }
  // Opens a link and logs in with the profile's credentials. It returns a value, so a bad reply is
  // recorded with EXPECT and the link is handed back all the same.
  TcpLink LoggedIn() {
    TcpLink link(ConnectTcp("127.0.0.1", server_->port(), kWaitMs));
    link.Send(*devproto::EncodeLoginRequest({"admin", "pw", 0}));
    auto reply = link.Next();
    EXPECT_TRUE(reply && devproto::DecodeLoginReply(*reply) &&
                devproto::DecodeLoginReply(*reply)->status == devproto::LoginStatus::LoggedIn);
    return link;
  }
  // Takes the next packet as the answer, so nothing else may be waiting on the link. Failures come
  // back as marker texts, which then show up in the caller's comparison of names.
  std::vector<std::string> Names(TcpLink& link, devproto::NamesKind kind) {
    link.Send(devproto::EncodeNamesQuery(kind));
    auto reply = link.Next();
    if (!reply) return {"<no reply>"};
    auto names = devproto::DecodeNamesReply(*reply);
    if (!names || names->kind != kind || reply->result() != devproto::ResultCode::Ok) return {"<bad reply>"};
    return names->names;
  }
  std::unique_ptr<DeviceServer> server_;
};

TEST_F(DeviceServerFaultsTest, NamesQueryServesChannelAndAlarmNames) {
  TcpLink link = LoggedIn();
  struct Case {
    devproto::NamesKind kind;
    std::vector<std::string> expected;
  };
  const std::vector<Case> defaults = {
      {devproto::NamesKind::Channels, {"Channel 1", "Channel 2"}},
      {devproto::NamesKind::AlarmInputs, {"Alarm In 1", "Alarm In 2", "Alarm In 3"}},
      {devproto::NamesKind::AlarmOutputs, {"Alarm Out 1", "Alarm Out 2"}},
  };
  for (const Case& c : defaults) EXPECT_EQ(Names(link, c.kind), c.expected) << int(c.kind);

  // 40 bytes of two-byte characters: cut to 30 bytes, never inside a character.
  std::string longName;
  for (int i = 0; i < 20; ++i) longName += "\xC3\xA9";
  // Two names for three inputs: the third keeps its default name. The outputs below get one name
  // too many, and the extra one is dropped.
  server_->SetAlarmInputNames({"Gate", longName});
  server_->SetAlarmOutputNames({"Siren", "Lamp", "dropped: the device has two outputs"});
  const std::vector<Case> named = {
      {devproto::NamesKind::AlarmInputs, {"Gate", longName.substr(0, 30), "Alarm In 3"}},
      {devproto::NamesKind::AlarmOutputs, {"Siren", "Lamp"}},
  };
  for (const Case& c : named) EXPECT_EQ(Names(link, c.kind), c.expected) << int(c.kind);
  // The server reports the names as it serves them, already cut and filled up with defaults, not
  // as they were passed in.
  EXPECT_EQ(server_->alarmInputNames(), named[0].expected);
}

// A refused names query copies the names kind (byte 8), so the client reads the result
// instead of taking the reply for a malformed one.
TEST_F(DeviceServerFaultsTest, RefusedNamesQueriesKeepTheirKind) {
  TcpLink anonymous(ConnectTcp("127.0.0.1", server_->port(), kWaitMs));
  TcpLink main = LoggedIn();
  struct Case {
    const char* what;
    TcpLink* link;
    uint8_t kind;
    devproto::ResultCode result;
  };
  // The unknown kind is sent on the logged-in link, because without a login the answer would be
  // NotLoggedIn and the check of the kind would not show.
  const Case cases[] = {
      {"channel names before a login", &anonymous, 1, devproto::ResultCode::NotLoggedIn},
      {"alarm input names before a login", &anonymous, 2, devproto::ResultCode::NotLoggedIn},
      {"alarm output names before a login", &anonymous, 3, devproto::ResultCode::NotLoggedIn},
      {"an unknown kind", &main, 9, devproto::ResultCode::InvalidParameter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built by hand so that byte 8 can hold 9, which none of the named kinds used here stands for.
    Packet query(devproto::cmd::kNamesQuery);
    query.SetU8(8, c.kind);
    c.link->Send(query);
    auto reply = c.link->Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command(), devproto::cmd::kNamesReply);
    EXPECT_EQ(reply->result(), c.result);
    EXPECT_EQ(reply->U8(8), c.kind);
    EXPECT_TRUE(reply->body().empty());
    // Kinds 1 to 3 must also pass the client's decoder, which has to hand over the refusal as a
    // result instead of failing on the empty body.
    if (c.kind <= 3) {
      auto decoded = devproto::DecodeNamesReply(*reply);
      ASSERT_TRUE(decoded) << decoded.what();
      EXPECT_EQ(decoded->result, c.result);
    }
  }
}

TEST_F(DeviceServerFaultsTest, MalformedReportIsRefusedByTheCodecAndTheLinkStaysUp) {
  TcpLink link = LoggedIn();
  // The client may have its login reply before the session is counted, and the next line expects
  // exactly one session to be reached.
  ASSERT_TRUE(server_->WaitForSessions(1, kWaitMs));
  EXPECT_EQ(server_->SendMalformed(), 1u);
  auto packet = link.Next();
  ASSERT_TRUE(packet);
  // The packet arrives whole and byte for byte, so its framing is intact and it is the report
  // decoder that has to refuse it. The heartbeat afterwards shows that both directions still work.
  EXPECT_EQ(packet->Serialize(), DeviceServer::MalformedPacket());
  EXPECT_FALSE(devproto::DecodeAlarmReport(*packet)) << "the codec must refuse the malformed report";
  link.Send(devproto::EncodeHeartbeat());
  auto answer = link.Next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->command(), devproto::cmd::kHeartbeatReply);
}

TEST_F(DeviceServerFaultsTest, OversizedHeaderBreaksTheReceiversSplitter) {
  const int fd = ConnectTcp("127.0.0.1", server_->port(), kWaitMs);
  ASSERT_GE(fd, 0);
  const auto login = devproto::EncodeLoginRequest({"admin", "pw", 0})->Serialize();
  ASSERT_EQ(send(fd, login.data(), login.size(), MSG_NOSIGNAL), static_cast<ssize_t>(login.size()));
  // Reading exactly the 64 bytes of the reply also makes sure that the login has been answered
  // before the oversized packet is asked for.
  std::vector<uint8_t> bytes = ReadExactly(fd, 64);  // the login reply
  EXPECT_EQ(server_->SendOversized(), 1u);
  const std::vector<uint8_t> oversized = ReadExactly(fd, DeviceServer::OversizedPacket().size());
  close(fd);
  EXPECT_EQ(oversized, DeviceServer::OversizedPacket());
  bytes.insert(bytes.end(), oversized.begin(), oversized.end());
  devproto::PacketSplitter splitter;
  // The splitter gets both packets in one piece. It must still deliver the login reply in front
  // and fail only when it reaches the oversized header.
  splitter.Feed(bytes.data(), bytes.size());
  Packet p;
  ASSERT_EQ(splitter.Next(p), devproto::PacketSplitter::State::Ready);
  EXPECT_EQ(p.command(), devproto::cmd::kLoginReply);
  EXPECT_EQ(splitter.Next(p), devproto::PacketSplitter::State::Failed);
}

TEST_F(DeviceServerFaultsTest, LinksAreCutAfterTheByteBudget) {
  const size_t loginReply = 64;
  const size_t heartbeatReply = 32;
  struct Case {
    std::optional<uint64_t> budget;
    size_t heartbeats;
    size_t expectedBytes;
    bool expectClosed;
  };
  // The budget counts bytes sent by the server: 64 for the login reply and 32 per heartbeat
  // answer. A budget of 130 covers 64 + 2 * 32 = 128, so the link stays open. A budget of 100 ends
  // 4 bytes into the second answer, since 64 + 32 = 96.
  const std::vector<Case> cases = {
      {40, 0, 40, true},                                        // cut inside the login reply
      {64, 1, 64, true},                                        // the login reply exactly
      {130, 2, 128, false},                                     // room left: nothing cut
      {100, 2, 100, true},                                      // cut inside the second answer
      {std::nullopt, 3, loginReply + 3 * heartbeatReply, false},  // limit lifted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget ? std::to_string(*c.budget) : "none");
    // Set before connecting, so the login reply already counts. The call replaces the previous
    // case's budget, and nullopt removes it.
    server_->DropAfterBytes(c.budget);
    const int fd = ConnectTcp("127.0.0.1", server_->port(), kWaitMs);
    ASSERT_GE(fd, 0);
    // Login and heartbeats go out in one send, because a later send could meet a link that the
    // server has already cut.
    std::vector<uint8_t> out = devproto::EncodeLoginRequest({"admin", "pw", 0})->Serialize();
    for (size_t i = 0; i < c.heartbeats; ++i) {
      const auto hb = devproto::EncodeHeartbeat().Serialize();
      out.insert(out.end(), hb.begin(), hb.end());
    }
    ASSERT_EQ(send(fd, out.data(), out.size(), MSG_NOSIGNAL), static_cast<ssize_t>(out.size()));
    // A link that stays open would keep ReadUntilClosed waiting until its timeout, so here the
    // expected number of bytes is read instead.
    if (!c.expectClosed) {
      // Everything answered; then close from here to end the read.
      EXPECT_EQ(ReadExactly(fd, c.expectedBytes).size(), c.expectedBytes);
      close(fd);
      continue;
    }
    bool closed = false;
    const std::vector<uint8_t> got = ReadUntilClosed(fd, &closed);
    close(fd);
    EXPECT_TRUE(closed);
    EXPECT_EQ(got.size(), c.expectedBytes);
  }
}

}  // namespace
}  // namespace tavix::devsim::test
