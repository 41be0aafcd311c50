// The proxy server with one device behind the test plug-in: client logins, forwarding,
// media links, link closing rules, time-outs, device state and stop/restart.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ProxyBench.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/netsdk/NetSdk.h"

namespace tavix::relayhub::test {
namespace {

using devproto::Packet;

// Built by a second connection that wants to join the client whose login returned linkId; index is
// the sub id it asks for. The proxy answers with the same command and carries the link id at byte
// 8 and the sub id at byte 13, which is where the tests look.
Packet MediaBindPacket(uint32_t linkId, uint8_t index) {
  return devproto::EncodeMediaBind({linkId, devproto::MediaLinkKind::Channel, index, devproto::ResultCode::Ok});
}

// Takes a new status snapshot on every call, so it can be polled through WaitUntil. A failed query
// is recorded as a test failure but does not end the test.
int32_t ClientCount(ProxyBench& bench) {
  ProxyDeviceStatus status{};
  EXPECT_EQ(bench.server().QueryStatus(bench.handle(), &status), 1);
  return status.clientCount;
}

// GoogleTest makes a new fixture object for each test, so each one gets its own bench. A failed
// Start is fatal in SetUp, and the test body is then skipped.
class ProxyServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bench.Start()); }
  ProxyBench bench;
};

TEST_F(ProxyServerTest, LoginWithTheDeviceCredentialsIsAnsweredWithTheLinkId) {
  RawClient client;
  ASSERT_TRUE(client.Connect(bench.clientPort()));
  ASSERT_TRUE(client.Send(LoginPacket(bench.config().user, bench.config().password)));
  auto reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command(), devproto::cmd::kLoginReply);
  // A successful login is answered with 64 bytes; a refusal is only 32 bytes long.
  EXPECT_EQ(reply->size(), 64u);
  EXPECT_EQ(reply->U8(8), 0);                     // logged in
  EXPECT_EQ(reply->U8(10), bench.config().channels);
  EXPECT_NE(reply->U32(16), 0u);                  // the client's link id
  // Polled, so the test does not depend on the client being counted by the time its reply has been
  // read.
  EXPECT_TRUE(WaitUntil([&] { return ClientCount(bench) == 1; }));
  ProxyDeviceStatus status{};
  ASSERT_EQ(bench.server().QueryStatus(bench.handle(), &status), 1);
  EXPECT_STREQ(status.clients[0].ip, "127.0.0.1");
  EXPECT_EQ(status.deviceOpen, 1);
  EXPECT_EQ(status.listening, 1);
  EXPECT_EQ(status.deviceInfo, bench.config().channels);
}

TEST_F(ProxyServerTest, WrongLoginsAreRefusedAndBindNothing) {
  std::vector<uint8_t> noSeparator = LoginPacket("a", "b").Serialize();
  noSeparator[4] = 9;  // long form whose body has no "&&"
  // Nine characters, the same as the length put in byte 4. The packet is therefore complete and is
  // refused for its content; with a shorter tail the proxy could go on waiting for the rest.
  const std::string tail = "adminpass";
  noSeparator.insert(noSeparator.end(), tail.begin(), tail.end());
  // reason is byte 9 of the refusal. A wrong user and a wrong password both give 1, so the reply
  // does not tell which of them was wrong; 2 stands for a login that cannot be split into user and
  // password.
  struct Case {
    const char* what;
    std::vector<uint8_t> login;
    uint8_t reason;
  };
  const std::vector<Case> cases = {
      {"wrong password", LoginPacket(bench.config().user, "guess").Serialize(), 1},
      {"wrong user", LoginPacket("root", bench.config().password).Serialize(), 1},
      {"empty password", LoginPacket(bench.config().user, "").Serialize(), 1},
      {"password prefix", LoginPacket(bench.config().user, "s3cret").Serialize(), 1},
      {"malformed", noSeparator, 2},
  };
  // Each case uses a connection of its own, so a refusal cannot influence the case after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client;
    ASSERT_TRUE(client.Connect(bench.clientPort()));
    ASSERT_TRUE(client.Send(c.login));
    auto reply = client.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command(), devproto::cmd::kLoginReply);
    EXPECT_EQ(reply->size(), 32u);
    EXPECT_EQ(reply->U8(8), 1);  // refused
    EXPECT_EQ(reply->U8(9), c.reason);
    // Still unbound: a request gets "not logged in" and never reaches the device.
    ASSERT_TRUE(client.Send(devproto::EncodeNamesQuery(devproto::NamesKind::Channels)));
    auto refused = client.Read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->command(), devproto::cmd::kNamesReply);
    EXPECT_EQ(refused->result(), devproto::ResultCode::NotLoggedIn);
    EXPECT_EQ(ClientCount(bench), 0);
  }
  // Checked after the loop, so it covers all five cases: neither the refused logins nor the names
  // queries sent after them were passed on to the device.
  EXPECT_EQ(bench.hooks().sendDataCalls(), 0);
}

TEST_F(ProxyServerTest, ASecondLoginOnALoggedInLinkIsNotPossible) {
  RawClient client;
  ASSERT_TRUE(client.Connect(bench.clientPort()));
  ASSERT_NE(bench.Login(client), 0u);
  ASSERT_TRUE(client.Send(LoginPacket(bench.config().user, bench.config().password)));
  auto reply = client.Read();
  ASSERT_TRUE(reply);
  // Byte 8 has three outcomes in these tests: 0 for accepted, 1 for refused and 3 for a link that
  // is logged in already. The credentials sent here are correct, so only the state of the link can
  // be the cause.
  EXPECT_EQ(reply->U8(8), 3);
  EXPECT_TRUE(WaitUntil([&] { return ClientCount(bench) == 1; }));
}

TEST_F(ProxyServerTest, RequestsAreForwardedAndRepliesComeBack) {
  bench.device().SetChannelNames({"Gate", "Yard", "Hall", "Door"});
  RawClient client;
  ASSERT_TRUE(client.Connect(bench.clientPort()));
  ASSERT_NE(bench.Login(client), 0u);
  // Three rounds on one connection: bytes left over from one reply, or a reply delivered twice,
  // would show up as a wrong packet in the next round.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(client.Send(devproto::EncodeNamesQuery(devproto::NamesKind::Channels)));
    auto reply = client.Read();
    ASSERT_TRUE(reply);
    auto names = devproto::DecodeNamesReply(*reply);
    ASSERT_TRUE(names) << names.what();
    EXPECT_EQ(names->names, (std::vector<std::string>{"Gate", "Yard", "Hall", "Door"}));
  }
  // The heartbeat is answered by the plug-in itself.
  ASSERT_TRUE(client.Send(devproto::EncodeHeartbeat()));
  auto heartbeat = client.Read();
  ASSERT_TRUE(heartbeat);
  EXPECT_EQ(heartbeat->command(), devproto::cmd::kHeartbeatReply);
}

TEST_F(ProxyServerTest, MediaLinksBindUnderTheirSubIdAndGetTheirData) {
  RawClient main;
  ASSERT_TRUE(main.Connect(bench.clientPort()));
  // Login gives the link id from the reply, with 0 meaning failure. Media connections name this id
  // to join the client.
  const uint32_t linkId = bench.Login(main);
  ASSERT_NE(linkId, 0u);
  RawClient media;
  ASSERT_TRUE(media.Connect(bench.clientPort()));
  ASSERT_TRUE(media.Send(MediaBindPacket(linkId, 1)));
  auto answer = media.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->command(), devproto::cmd::kMediaBind);
  EXPECT_EQ(answer->U32(8), linkId);
  EXPECT_EQ(answer->U8(13), 1);

  // Device data by (link id, sub id), handed over with and without copy.
  for (int copy : {0, 1}) {
    SCOPED_TRACE(copy);
    const Packet toMedia = devproto::MakeBareReply(0xBC, devproto::ResultCode::Ok);
    const std::vector<uint8_t> bytes = toMedia.Serialize();
    // The arguments are link id, sub id, data, size and copy flag, and 0 is returned on success.
    // Sub id 1 addresses the media link, sub id 0 the main link of the same client. The buffer
    // stays alive until the packet has been read back, which matters in the round without copy.
    ASSERT_EQ(bench.hooks().deliver(linkId, 1, bytes.data(), static_cast<int32_t>(bytes.size()), copy), 0);
    auto data = media.Read();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->command(), 0xBC);
    // A command other than the 0xBC sent to the media link, so data that ends up on the wrong one
    // of the two links is noticed.
    const std::vector<uint8_t> mainBytes = devproto::EncodeHeartbeatReply().Serialize();
    ASSERT_EQ(bench.hooks().deliver(linkId, 0, mainBytes.data(), static_cast<int32_t>(mainBytes.size()), copy), 0);
    auto onMain = main.Read();
    ASSERT_TRUE(onMain);
    EXPECT_EQ(onMain->command(), devproto::cmd::kHeartbeatReply);
  }
  // Sub links are not clients of their own.
  EXPECT_EQ(ClientCount(bench), 1);
}

TEST_F(ProxyServerTest, ATakenOrInvalidSubIdLeavesTheLinkUnbound) {
  RawClient main;
  ASSERT_TRUE(main.Connect(bench.clientPort()));
  const uint32_t linkId = bench.Login(main);
  ASSERT_NE(linkId, 0u);
  RawClient first;
  ASSERT_TRUE(first.Connect(bench.clientPort()));
  ASSERT_TRUE(first.Send(MediaBindPacket(linkId, 2)));
  // Waiting for the answer makes sure sub id 2 is taken before the first case asks for it.
  ASSERT_TRUE(first.Read());
  struct Case {
    const char* what;
    uint32_t linkId;
    uint8_t index;
    devproto::ResultCode result;
  };
  // Sub id 0 belongs to the main link, and 0xFF is -1 when read as a signed byte. The XOR with a
  // constant other than zero always gives an id different from linkId, the only client logged in
  // here. Each cause has its own result code, except that the two invalid sub ids share one.
  for (const Case& c : {Case{"taken", linkId, 2, devproto::ResultCode::Busy},
                        Case{"sub id 0", linkId, 0, devproto::ResultCode::InvalidParameter},
                        Case{"negative", linkId, 0xFF, devproto::ResultCode::InvalidParameter},
                        Case{"unknown client", linkId ^ 0x5A5A5A5Au, 3, devproto::ResultCode::NotLoggedIn}}) {
    SCOPED_TRACE(c.what);
    RawClient second;
    ASSERT_TRUE(second.Connect(bench.clientPort()));
    ASSERT_TRUE(second.Send(MediaBindPacket(c.linkId, c.index)));
    auto refusal = second.Read();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->command(), devproto::cmd::kMediaBind);
    EXPECT_EQ(refusal->result(), c.result);
    EXPECT_EQ(refusal->U8(13), c.index);
    // An unbound link gets nothing addressed to the group.
    const std::vector<uint8_t> bytes = devproto::MakeBareReply(0xBC, devproto::ResultCode::Ok).Serialize();
    // Always addressed to the real client, even in the case that named an unknown one. With index
    // 2 the packet has to reach first, which holds that sub id, and not second; with index 0 it is
    // meant for the main link.
    bench.hooks().deliver(linkId, c.index, bytes.data(), static_cast<int32_t>(bytes.size()), 1);
    if (c.index == 2) {
      auto data = first.Read();
      ASSERT_TRUE(data);
      EXPECT_EQ(data->command(), 0xBC);
    }
    // Checking that nothing comes takes the whole timeout, so it is kept at 200 ms; the four cases
    // add up to about 0.8 seconds.
    EXPECT_FALSE(second.Read(200));
  }
}

TEST_F(ProxyServerTest, ClosingTheMainLinkClosesItsSubLinksAndSendsOneCloseCommand) {
  RawClient main;
  ASSERT_TRUE(main.Connect(bench.clientPort()));
  const uint32_t linkId = bench.Login(main);
  ASSERT_NE(linkId, 0u);
  // Held by pointer because RawClient can be neither copied nor moved, which a vector of objects
  // would need in order to grow.
  std::vector<std::unique_ptr<RawClient>> media;
  for (uint8_t index = 1; index <= 3; ++index) {
    media.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(media.back()->Connect(bench.clientPort()));
    ASSERT_TRUE(media.back()->Send(MediaBindPacket(linkId, index)));
    // The answer shows that this link is bound. Without it the main link could be closed while a
    // bind is still on its way, and that link would not belong to the group.
    ASSERT_TRUE(media.back()->Read());
  }
  main.Close();
  for (auto& link : media) EXPECT_TRUE(link->WaitClosed());
  // Four connections end here, but the device is told once, with the id of the main link; the
  // three sub links cause no commands of their own.
  EXPECT_TRUE(WaitUntil([&] { return bench.hooks().closeCommands() == 1; }));
  EXPECT_EQ(bench.hooks().lastClosedLink(), linkId);
  EXPECT_EQ(ClientCount(bench), 0);
}

TEST_F(ProxyServerTest, StatusListsOneEntryPerMainLink) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(clients.back()->Connect(bench.clientPort()));
    ASSERT_NE(bench.Login(*clients.back()), 0u);
  }
  // Connected but never logged in. It must not appear in the status, so the count stays at 3 and
  // the fourth entry below keeps port 0.
  RawClient unbound;
  ASSERT_TRUE(unbound.Connect(bench.clientPort()));
  EXPECT_TRUE(WaitUntil([&] { return ClientCount(bench) == 3; }));
  ProxyDeviceStatus status{};
  ASSERT_EQ(bench.server().QueryStatus(bench.handle(), &status), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(status.clients[i].ip, "127.0.0.1");
    EXPECT_GT(status.clients[i].port, 0);
  }
  EXPECT_EQ(status.clients[3].port, 0);
}

TEST_F(ProxyServerTest, AHeaderDeclaringMoreThanThePacketBufferClosesTheLink) {
  RawClient client;
  ASSERT_TRUE(client.Connect(bench.clientPort()));
  ASSERT_NE(bench.Login(client), 0u);
  std::vector<uint8_t> header(32, 0);
  header[0] = 0xA8;
  const uint32_t body = 100000;
  // The body length sits in bytes 4 to 7 of the 32-byte header.
  std::memcpy(header.data() + 4, &body, 4);
  // Only the header is sent. The link has to close on the declared length alone, as none of the
  // 100000 body bytes ever follow.
  ASSERT_TRUE(client.Send(header));
  EXPECT_TRUE(client.WaitClosed());
  EXPECT_TRUE(WaitUntil([&] { return ClientCount(bench) == 0; }));
}

TEST_F(ProxyServerTest, AReceiveBufferThatStaysFullClosesTheLink) {
  RawClient client;
  ASSERT_TRUE(client.Connect(bench.clientPort()));
  ASSERT_NE(bench.Login(client), 0u);
  bench.hooks().holdParse(1);  // the link's packets are not taken any more
  // Gives the held parser one packet to stop on. waitHeld then confirms that it has stopped, so
  // none of the flood can be taken before the buffer fills.
  ASSERT_TRUE(client.Send(devproto::EncodeHeartbeat()));
  ASSERT_EQ(bench.hooks().waitHeld(10000), 1);
  // Far more than the link buffers: the link refuses, then closes rather than drop bytes.
  const std::vector<uint8_t> heartbeat = devproto::EncodeHeartbeat().Serialize();
  std::vector<uint8_t> flood;
  // With a header of 32 bytes in each packet, 8000 heartbeats come to at least 256,000 bytes.
  for (int i = 0; i < 8000; ++i) flood.insert(flood.end(), heartbeat.begin(), heartbeat.end());
  // Send blocks once the socket buffers are full, so it runs on its own thread while this one
  // watches for the close. Its result is not checked, because it fails when the proxy closes the
  // link in the middle of the flood.
  std::thread writer([&] { client.Send(flood); });
  EXPECT_TRUE(client.WaitClosed(30000));
  // Released before the join: had the link stayed open, the writer could be stuck in Send until
  // the proxy takes bytes again.
  bench.hooks().holdParse(0);
  writer.join();
  EXPECT_TRUE(WaitUntil([&] { return ClientCount(bench) == 0; }));
}

TEST_F(ProxyServerTest, RequestsOnlyReachTheDeviceFromALoggedInMainLink) {
  RawClient main;
  ASSERT_TRUE(main.Connect(bench.clientPort()));
  const uint32_t linkId = bench.Login(main);
  ASSERT_NE(linkId, 0u);
  // The login itself is passed on once, after its reply.
  ASSERT_TRUE(WaitUntil([&] { return bench.hooks().sendDataCalls() == 1; }));
  // Taken only after the login has been counted, so a late forward of the login cannot be mistaken
  // for the media link's request further down.
  const int forwardedLogin = bench.hooks().sendDataCalls();
  RawClient media;
  ASSERT_TRUE(media.Connect(bench.clientPort()));
  ASSERT_TRUE(media.Send(MediaBindPacket(linkId, 1)));
  ASSERT_TRUE(media.Read());
  // The media link is bound to a logged-in client, yet a request on it is refused in the same way
  // as one from a stranger: only the main link may talk to the device.
  ASSERT_TRUE(media.Send(devproto::EncodeNamesQuery(devproto::NamesKind::Channels)));
  auto refused = media.Read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->result(), devproto::ResultCode::NotLoggedIn);
  EXPECT_EQ(bench.hooks().sendDataCalls(), forwardedLogin);
}

TEST_F(ProxyServerTest, DeviceOfflineClosesItsClientsAndOnlineListensAgain) {
  RawClient client;
  ASSERT_TRUE(client.Connect(bench.clientPort()));
  ASSERT_NE(bench.Login(client), 0u);
  // State 0 reports the device as offline, state 1 as online.
  ASSERT_EQ(bench.hooks().reportState(0), 0);
  EXPECT_TRUE(client.WaitClosed());
  EXPECT_EQ(bench.clientPort(), 0);
  ProxyDeviceStatus status{};
  // The handle stays valid while the device is offline; only its listener and its clients are
  // gone, and the client port reads 0 until the device is back.
  ASSERT_EQ(bench.server().QueryStatus(bench.handle(), &status), 1);
  EXPECT_EQ(status.deviceOpen, 0);
  EXPECT_EQ(status.listening, 0);
  ASSERT_EQ(bench.hooks().reportState(1), 0);
  ASSERT_NE(bench.clientPort(), 0);
  RawClient again;
  ASSERT_TRUE(again.Connect(bench.clientPort()));
  EXPECT_NE(bench.Login(again), 0u);
}

TEST_F(ProxyServerTest, NetworkSdkLogsInThroughTheProxyOnlyWithTheDeviceCredentials) {
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  NetSdkDeviceInfo info{};
  int32_t error = -1;
  const int32_t login = NetSdk_LoginEx("127.0.0.1", bench.clientPort(), bench.config().user.c_str(),
                                       bench.config().password.c_str(), 0, nullptr, &info, &error);
  // An EXPECT, not an ASSERT: a failed login must still reach NetSdk_Cleanup at the end. For the
  // same reason the logout further down depends on login being positive.
  EXPECT_GT(login, 0);
  EXPECT_EQ(info.channels, bench.config().channels);
  // Set back to a value that is not expected, so the check below can pass only if the second call
  // writes the error itself.
  error = -1;
  EXPECT_EQ(NetSdk_LoginEx("127.0.0.1", bench.clientPort(), bench.config().user.c_str(), "nope", 0, nullptr,
                           nullptr, &error),
            0);
  EXPECT_EQ(error, NETSDK_LOGIN_WRONG_PASSWORD);
  if (login > 0) NetSdk_Logout(login);
  NetSdk_Cleanup();
}

// Time-outs run on the platform clock; the test moves it and runs the timer step itself.
class ProxyTimeoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the proxy starts, so every time it notes from then on comes from the manual
    // clock. previous_ is set before anything can fail, and TearDown runs even when SetUp fails.
    previous_ = platform::SetClockSource(&clock);
    ASSERT_TRUE(bench.Start());
  }
  void TearDown() override { platform::SetClockSource(previous_); }

  // Declared before bench and so destroyed after it.
  platform::ManualClock clock{1000000, 0};
  ProxyBench bench;

 private:
  platform::IClockSource* previous_ = nullptr;
};

TEST_F(ProxyTimeoutTest, AClientThatDoesNotLogInWithinTenSecondsIsClosed) {
  RawClient idle;
  ASSERT_TRUE(idle.Connect(bench.clientPort()));
  RawClient loggedIn;
  ASSERT_TRUE(loggedIn.Connect(bench.clientPort()));
  ASSERT_NE(bench.Login(loggedIn), 0u);
  ASSERT_TRUE(WaitUntil([&] { return bench.server().ClientPort(bench.handle()) != 0; }));
  clock.Advance(9000);
  bench.server().RunTimers();
  EXPECT_FALSE(idle.WaitClosed(200));
  // 9000 + 1001 = 10001 ms since the connection was made, just past the ten-second limit; the step
  // before stayed one second below it.
  clock.Advance(1001);
  bench.server().RunTimers();
  EXPECT_TRUE(idle.WaitClosed());
  // The logged-in client stays.
  ASSERT_TRUE(loggedIn.Send(devproto::EncodeHeartbeat()));
  auto reply = loggedIn.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command(), devproto::cmd::kHeartbeatReply);
}

TEST_F(ProxyTimeoutTest, ASilentMainLinkIsClosedWhileItsSubLinkGetsHeartbeats) {
  RawClient main;
  ASSERT_TRUE(main.Connect(bench.clientPort()));
  const uint32_t linkId = bench.Login(main);
  ASSERT_NE(linkId, 0u);
  RawClient media;
  ASSERT_TRUE(media.Connect(bench.clientPort()));
  ASSERT_TRUE(media.Send(MediaBindPacket(linkId, 1)));
  ASSERT_TRUE(media.Read());
  clock.Advance(5001);
  bench.server().RunTimers();
  auto heartbeat = media.Read();
  ASSERT_TRUE(heartbeat);
  EXPECT_EQ(heartbeat->command(), devproto::cmd::kHeartbeatReply);
  // The heartbeat is compared byte by byte with the stored file, so a change in any header field
  // is noticed, not just a wrong command.
  EXPECT_EQ(heartbeat->Serialize(), LoadHex(GoldenPath("sub_heartbeat.hex")));
  // The next one follows 5 seconds later: a client's 10-second silence check never fires.
  clock.Advance(5001);
  bench.server().RunTimers();
  auto next = media.Read();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->command(), devproto::cmd::kHeartbeatReply);
  // By now 10002 ms have passed without a word from the main link. It stays open, since the
  // ten-second limit is for clients that have not logged in.
  EXPECT_FALSE(main.WaitClosed(200));
  // 10002 + 51000 = 61002 ms of silence on the main link since its login. Heartbeats sent to the
  // sub link do not count as activity of the main link.
  clock.Advance(51000);
  bench.server().RunTimers();
  EXPECT_TRUE(main.WaitClosed());
  EXPECT_TRUE(media.WaitClosed());  // with its main link
}

// Does not use the fixture, since it stops and starts the server itself and adds the device a
// second time.
TEST(ProxyLifecycleTest, StopAndRestartWithClientsConnectedAndDataFlowingEndsEveryThread) {
  ProxyBench bench;
  ASSERT_TRUE(bench.Start());
  std::vector<std::unique_ptr<RawClient>> clients;
  std::vector<uint32_t> links;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(clients.back()->Connect(bench.clientPort()));
    links.push_back(bench.Login(*clients.back()));
    ASSERT_NE(links.back(), 0u);
  }
  std::atomic<bool> pumping{true};
  std::atomic<int> delivered{0};
  // The pump keeps calling deliver while Stop runs and after it has returned, and counts only the
  // calls that were accepted. The data is handed over without copy, so the buffer belongs to the
  // thread and lives until the pump ends, which is after Stop.
  std::thread pump([&] {
    const std::vector<uint8_t> bytes = devproto::MakeBareReply(0xBC, devproto::ResultCode::Ok).Serialize();
    while (pumping) {
      for (uint32_t link : links) {
        if (bench.hooks().deliver(link, 0, bytes.data(), static_cast<int32_t>(bytes.size()), 0) == 0) ++delivered;
      }
    }
  });
  // More than 100 accepted deliveries show that data is really flowing when Stop is called.
  ASSERT_TRUE(WaitUntil([&] { return delivered.load() > 100; }));
  EXPECT_EQ(bench.server().Stop(), 1);  // every thread ended within its bound
  EXPECT_FALSE(bench.server().running());
  for (auto& client : clients) EXPECT_TRUE(client->WaitClosed());
  pumping = false;
  pump.join();

  // A new start makes a new engine and reloads the plug-ins.
  ASSERT_EQ(bench.server().Start(), 1);
  const ProxyDeviceRecord record = MakeRecord(bench.device().port(), bench.config().user, bench.config().password,
                                              "DEV-0001", 0, bench.config().channels);
  // The device simulator ran on through the restart, so its port is still good, but the device has
  // to be added again and gets a new handle. The record asks for client port 0, so the port in use
  // is read back from the server.
  const int32_t handle = bench.server().AddDevice(static_cast<int>(PluginKind::Enrollee), &record, 1);
  ASSERT_GT(handle, 0);
  // A valid handle does not yet mean that the listener is open, so the port is polled until it is
  // no longer 0.
  ASSERT_TRUE(WaitUntil([&] { return bench.server().ClientPort(handle) != 0; }));
  RawClient again;
  ASSERT_TRUE(again.Connect(bench.server().ClientPort(handle)));
  ASSERT_TRUE(again.Send(LoginPacket(bench.config().user, bench.config().password)));
  auto reply = again.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->U8(8), 0);
  EXPECT_EQ(bench.server().Stop(), 1);
}

}  // namespace
}  // namespace tavix::relayhub::test
