// The auto-registration role against a test peer that plays the registration plug-in.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/RegistrationClient.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim {
namespace {

using namespace devproto;
using State = RegistrationClient::State;

// The id, user and password must agree with what AcceptAndLogin expects and sends. Two channels
// mean three media links, as one extra link follows the channels.
DeviceProfile TwoChannelDevice() {
  DeviceProfile d;
  d.deviceId = "Yard-Recorder";
  d.channels = 2;
  d.user = "admin";
  d.password = "pw";
  return d;
}

// The device is the side that connects, so the fixture owns the listener and plays the plug-in. A
// session is built in a fixed order: AcceptAndLogin takes the main link and obtains the login id,
// then BindMediaLinks uses that id on the links that follow.
class RegistrationClientTest : public ::testing::Test {
 protected:
  RegistrationClient::Settings Settings() const {
    RegistrationClient::Settings s;
    s.serverPort = listener_.port();
    // Kept short because several tests wait for the device to come back after a lost or refused
    // session.
    s.reconnectDelayMs = 10;
    return s;
  }

  // Plays the plug-in up to the login reply; returns the main link.
  std::optional<test::TcpLink> AcceptAndLogin(const std::string& password, LoginReply& reply) {
    // The device speaks first and names itself on link 0. Only then does the peer send a login
    // request, over the connection the device opened.
    auto main = listener_.Accept();
    if (!main) return std::nullopt;
    auto registration = main->Next();
    EXPECT_TRUE(registration.has_value());
    if (!registration) return std::nullopt;
    auto named = DecodeRegistration(*registration);
    EXPECT_TRUE(named.ok()) << named.what();
    EXPECT_EQ(named->deviceId, "Yard-Recorder");
    EXPECT_EQ(named->linkIndex, 0);
    main->Send(*EncodeLoginRequest({"admin", password, 0}));
    auto answer = main->Next();
    EXPECT_TRUE(answer.has_value());
    if (!answer) return std::nullopt;
    auto decoded = DecodeLoginReply(*answer);
    EXPECT_TRUE(decoded.ok()) << decoded.what();
    // A reply that cannot be decoded leaves the caller's value as it was. The link is returned for
    // a refused login too, so callers must look at the status.
    if (decoded.ok()) reply = *decoded;
    return main;
  }

  // Accepts media links 1..n+1 and binds each with `loginId`.
  std::vector<test::TcpLink> BindMediaLinks(uint32_t loginId, int channels) {
    std::vector<test::TcpLink> media;
    // For two channels, links 1 and 2 are bound as Channel and link 3 as Extra. They must arrive
    // in index order, and each is bound before the next is accepted.
    for (int i = 1; i <= channels + 1; ++i) {
      auto link = listener_.Accept();
      EXPECT_TRUE(link.has_value()) << i;
      if (!link) break;
      auto registration = DecodeRegistration(*link->Next());
      EXPECT_TRUE(registration.ok());
      EXPECT_EQ(registration->linkIndex, i);
      // The device confirms by echoing the bind, so the decoded answer must equal what was sent.
      const MediaBind bind{loginId, i <= channels ? MediaLinkKind::Channel : MediaLinkKind::Extra,
                           static_cast<uint8_t>(i), ResultCode::Ok};
      link->Send(EncodeMediaBind(bind));
      auto answer = link->Next();
      EXPECT_TRUE(answer.has_value());
      auto decoded = DecodeMediaBind(*answer);
      EXPECT_TRUE(decoded.ok());
      EXPECT_EQ(*decoded, bind);
      // Link i ends up at position i - 1, which the tests rely on when they pick a link.
      media.push_back(std::move(*link));
    }
    return media;
  }

  // As a fixture member it outlives the client, which is local to each test body, so the port
  // stays open until the client is gone.
  test::TcpListener listener_;
};

TEST_F(RegistrationClientTest, RegistersLogsInAndBindsEveryMediaLink) {
  RegistrationClient client(Settings(), TwoChannelDevice());
  ASSERT_TRUE(client.Start());
  LoginReply reply;
  auto main = AcceptAndLogin("pw", reply);
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(reply.status, LoginStatus::LoggedIn);
  EXPECT_EQ(reply.channels, 2);
  EXPECT_NE(reply.loginId, 0u);
  EXPECT_EQ(reply.summary.channels, 2);
  EXPECT_EQ(EncodeLoginReply(reply).size(), 64u);  // a plug-in stores at most 64 bytes

  auto media = BindMediaLinks(reply.loginId, 2);
  ASSERT_EQ(media.size(), 3u);
  ASSERT_TRUE(client.WaitForState(State::Online, test::kWaitMs));
  EXPECT_EQ(client.loginId(), reply.loginId);

  // Heartbeats are answered; requests without a reply get none; unknown ones "not supported".
  main->Send(EncodePtz({1, 0, false, 3, 0, 0}));
  // With no request handler set, this query is refused with NotSupported. It follows the PTZ
  // command on the same link, so finding its reply first shows that the PTZ command got none.
  main->Send(EncodeStateQuery(kStateMultiPicture));
  main->Send(EncodeHeartbeat());
  auto first = main->Next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->command(), cmd::kStateReply);
  EXPECT_EQ(first->result(), ResultCode::NotSupported);
  auto second = main->Next();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->command(), cmd::kHeartbeatReply);

  // Data sent by the device reach the media link of their index.
  LiveData live{1, 0, 0, false, {1, 2, 3}};
  // Index 2 is the second media link, media[1], as the main link has index 0.
  ASSERT_TRUE(client.Send(2, *EncodeLiveData(live)));
  auto data = media[1].Next();
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(*DecodeLiveData(*data), live);
  client.Stop();
  EXPECT_EQ(client.state(), State::Stopped);
}

TEST_F(RegistrationClientTest, RequestHandlerAnswersForwardedRequests) {
  RegistrationClient client(Settings(), TwoChannelDevice());
  // Requests the handler does not serve are passed to NotSupported by the handler itself. It is
  // set before Start, so no request can arrive ahead of it.
  client.SetRequestHandler([](const Packet& request) -> std::vector<Packet> {
    if (request.command() != cmd::kStateQuery) return RegistrationClient::NotSupported(request);
    return {*EncodeStateReply(kStateMultiPicture, ResultCode::Ok, std::vector<uint8_t>(12, 1))};
  });
  ASSERT_TRUE(client.Start());
  LoginReply reply;
  auto main = AcceptAndLogin("pw", reply);
  ASSERT_TRUE(main.has_value());
  auto media = BindMediaLinks(reply.loginId, 2);
  ASSERT_TRUE(client.WaitForState(State::Online, test::kWaitMs));
  main->Send(EncodeStateQuery(kStateMultiPicture));
  auto answer = main->Next();
  ASSERT_TRUE(answer.has_value());
  auto state = DecodeStateReply(*answer);
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(state->record, std::vector<uint8_t>(12, 1));
}

TEST_F(RegistrationClientTest, WrongPasswordIsRefusedAndTheDeviceRegistersAgain) {
  RegistrationClient client(Settings(), TwoChannelDevice());
  ASSERT_TRUE(client.Start());
  LoginReply reply;
  auto main = AcceptAndLogin("wrong", reply);
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(reply.status, LoginStatus::Refused);
  EXPECT_EQ(reply.reason, static_cast<uint8_t>(LoginRefusal::WrongPassword));
  // The refusal is sent before the device closes the link, so the peer learns the reason first.
  EXPECT_TRUE(main->WaitClosed());
  // It comes back on a new main link, and this time the login succeeds.
  auto again = AcceptAndLogin("pw", reply);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(reply.status, LoginStatus::LoggedIn);
}

TEST_F(RegistrationClientTest, BindWithAnotherLoginIdClosesTheSession) {
  RegistrationClient client(Settings(), TwoChannelDevice());
  ASSERT_TRUE(client.Start());
  LoginReply reply;
  auto main = AcceptAndLogin("pw", reply);
  ASSERT_TRUE(main.has_value());
  auto link = listener_.Accept();
  ASSERT_TRUE(link.has_value());
  ASSERT_TRUE(link->Next().has_value());  // its registration
  // Adding 1 gives an id that is sure to differ from the one this session was given.
  link->Send(EncodeMediaBind({reply.loginId + 1, MediaLinkKind::Channel, 1, ResultCode::Ok}));
  auto answer = link->Next();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->result(), ResultCode::NotLoggedIn);
  // One bad bind ends the whole session: the main link closes too, although nothing was wrong on
  // it.
  EXPECT_TRUE(main->WaitClosed());
  EXPECT_NE(client.state(), State::Online);
}

TEST_F(RegistrationClientTest, LostLinkStartsANewSession) {
  RegistrationClient client(Settings(), TwoChannelDevice());
  ASSERT_TRUE(client.Start());
  LoginReply reply;
  auto main = AcceptAndLogin("pw", reply);
  ASSERT_TRUE(main.has_value());
  auto media = BindMediaLinks(reply.loginId, 2);
  // Waits for a count of sessions rather than for Online, because after a drop the state alone
  // could not tell the second session from the first.
  ASSERT_TRUE(client.WaitForSessions(1, test::kWaitMs));
  media[0].Close();  // one media link drops: the device starts over
  auto again = AcceptAndLogin("pw", reply);
  ASSERT_TRUE(again.has_value());
  // The second login has overwritten reply, so these links are bound with the new session's id.
  auto media2 = BindMediaLinks(reply.loginId, 2);
  ASSERT_TRUE(client.WaitForSessions(2, test::kWaitMs));
  EXPECT_EQ(client.loginId(), reply.loginId);
}

TEST_F(RegistrationClientTest, OversizedPacketFromThePeerClosesTheLink) {
  RegistrationClient client(Settings(), TwoChannelDevice());
  ASSERT_TRUE(client.Start());
  LoginReply reply;
  auto main = AcceptAndLogin("pw", reply);
  ASSERT_TRUE(main.has_value());
  auto media = listener_.Accept();  // media link 1 registers meanwhile
  // Taking this link now lets the test see it close as well. Left waiting in the listener, it
  // would be accepted by AcceptAndLogin below in place of the new main link.
  ASSERT_TRUE(media.has_value());
  ASSERT_TRUE(media->Next().has_value());
  std::vector<uint8_t> bytes = Packet(cmd::kSetConfig).Serialize();
  // This byte of the length counts units of 65536, so 0x10 declares 16 * 65536 = 1048576 bytes.
  bytes[6] = 0x10;  // declares a body of 1 MiB: built by hand, the codec never would
  main->SendRaw(bytes);
  EXPECT_TRUE(main->WaitClosed());
  EXPECT_TRUE(media->WaitClosed());
  auto again = AcceptAndLogin("pw", reply);  // and registers afresh
  EXPECT_TRUE(again.has_value());
}

// One login of a fresh client against its own listener: the login id, 0 when it failed.
uint32_t LoginOnce() {
  // Each call has its own listener, so a parent and its forked child cannot accept each other's
  // connections. Failures are returned as 0 instead of asserted, since the child has no way to
  // report an assertion to the parent's test run.
  test::TcpListener listener;
  RegistrationClient::Settings settings;
  settings.serverPort = listener.port();
  RegistrationClient client(settings, TwoChannelDevice());
  if (!client.Start()) return 0;
  auto main = listener.Accept();
  if (!main || !main->Next()) return 0;
  main->Send(*EncodeLoginRequest({"admin", "pw", 0}));
  auto answer = main->Next();
  client.Stop();
  // A missing answer is turned into a decoding error, so the line below handles both kinds of
  // failure.
  auto reply = answer ? DecodeLoginReply(*answer) : Result<LoginReply>(DecodeError::Truncated, "no reply");
  return reply.ok() && reply->status == LoginStatus::LoggedIn ? reply->loginId : 0;
}

TEST(RegistrationClientIds, LoginIdsDifferBetweenClientsAndInAForkedProcess) {
  const uint32_t first = LoginOnce();
  const uint32_t second = LoginOnce();
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);

  // A forked copy of the process shares every bit of its memory: its next login id must
  // still differ from the parent's next one.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Forked after two logins, so whatever state the ids are made from already exists and is copied
  // into the child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    const uint32_t id = LoginOnce();
    const bool written = write(fds[1], &id, sizeof id) == static_cast<ssize_t>(sizeof id);
    // Leaves at once, so the child neither goes on to run the remaining tests nor repeats the
    // parent's exit handlers.
    _exit(written ? 0 : 1);
  }
  // With the parent's write end closed, a child that dies without writing causes end of file: poll
  // returns and the read comes up short instead of waiting out the time.
  close(fds[1]);
  const uint32_t mine = LoginOnce();
  uint32_t theirs = 0;
  pollfd p{fds[0], POLLIN, 0};
  const bool answered = poll(&p, 1, 2 * test::kWaitMs) == 1 && read(fds[0], &theirs, sizeof theirs) == sizeof theirs;
  close(fds[0]);
  // A child that gave no answer may be stuck, and waitpid would then block for good. The
  // assertions follow the cleanup, so a failing one leaves no child process behind.
  if (!answered) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(answered);
  ASSERT_NE(mine, 0u);
  ASSERT_NE(theirs, 0u);
  EXPECT_NE(mine, theirs);
}

TEST(RegistrationClientSettings, RefusesDevicesItCannotRegister) {
  DeviceProfile none = TwoChannelDevice();
  none.channels = 0;
  RegistrationClient client({}, none);
  // A profile without channels is accepted by the constructor and turned down here.
  EXPECT_FALSE(client.Start());
}

}  // namespace
}  // namespace tavix::devsim
