// Hostile peers against the device simulator: connection floods, links whose thread cannot
// start, configuration writes that would fill the device, a second bind of a viewer's
// media link, streams whose thread cannot start and a process out of descriptors.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim::hostile {
namespace {

using devproto::Packet;
using devproto::ResultCode;
using devproto::DeviceTime;
using test::kWaitMs;
using test::TcpLink;
namespace cmd = devproto::cmd;

DeviceProfile Profile() {
  DeviceProfile profile;
  profile.channels = 2;
  profile.user = "admin";
  profile.password = "secret";
  return profile;
}

class DevsimHostileTest : public ::testing::Test {
 protected:
  void Start(DeviceServer::Settings settings = {}) {
    server_ = std::make_unique<DeviceServer>(std::move(settings), Profile());
    ASSERT_TRUE(server_->Start());
  }
  TcpLink Connect() const { return TcpLink(ConnectTcp("127.0.0.1", server_->port(), kWaitMs)); }
  // A served link answers a heartbeat (without a session: its reply code and result 4).
  static bool Served(TcpLink& link) {
    link.Send(devproto::EncodeHeartbeat());
    auto reply = link.Next();
    return reply && reply->command() == cmd::kHeartbeatReply;
  }
  static uint32_t Login(TcpLink& link) {
    link.Send(*devproto::EncodeLoginRequest({"admin", "secret", 0}));
    auto reply = link.Next();
    if (!reply) return 0;
    auto login = devproto::DecodeLoginReply(*reply);
    return login && login->status == devproto::LoginStatus::LoggedIn ? login->loginId : 0;
  }
  static ResultCode Bind(TcpLink& link, uint32_t login, uint8_t index,
                         devproto::MediaLinkKind kind = devproto::MediaLinkKind::Channel) {
    link.Send(devproto::EncodeMediaBind({login, kind, index}));
    auto answer = link.Next();
    return answer && answer->command() == cmd::kMediaBind ? answer->result() : ResultCode::Failed;
  }
  // The first packet of `command` on the link, skipping others (bounded).
  static std::optional<Packet> NextOf(TcpLink& link, uint8_t command) {
    for (int i = 0; i < 100; ++i) {
      auto packet = link.Next();
      if (!packet || packet->command() == command) return packet;
    }
    return std::nullopt;
  }
  // The device closes the link; an answer that came first must not be a successful bind.
  static bool ClosedUnbound(TcpLink& link) {
    while (auto packet = link.Next()) {
      if (packet->command() == cmd::kMediaBind && packet->result() == ResultCode::Ok) return false;
    }
    return link.WaitClosed();
  }

  std::unique_ptr<DeviceServer> server_;
};

TEST_F(DevsimHostileTest, EndedLinksAreJoinedAndForgotten) {
  Start();
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    TcpLink link = Connect();
    ASSERT_TRUE(Served(link));
    link.Close();
    ASSERT_TRUE(server_->WaitForLinks(0, kWaitMs)) << server_->links() << " links kept";
  }
}

TEST_F(DevsimHostileTest, ConnectionsOverTheCapAreClosedAndTheOthersServed) {
  DeviceServer::Settings settings;
  settings.maxLinks = 4;
  Start(settings);
  std::vector<TcpLink> links;
  for (int i = 0; i < 10; ++i) links.push_back(Connect());  // accepted in this order
  for (size_t i = 4; i < links.size(); ++i) EXPECT_TRUE(links[i].WaitClosed()) << i;
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Served(links[i])) << i;
  EXPECT_EQ(server_->links(), 4u);
  // A link that ends makes room for the next.
  links[0].Close();
  ASSERT_TRUE(server_->WaitForLinks(3, kWaitMs));
  TcpLink next = Connect();
  EXPECT_TRUE(Served(next));
  EXPECT_EQ(server_->links(), 4u);
}

TEST_F(DevsimHostileTest, ALinkWhoseThreadCannotStartIsClosedAndTheServerGoesOn) {
  Start();
  server_->FailLinkThreadStarts(1);
  TcpLink refused = Connect();
  EXPECT_TRUE(refused.WaitClosed());
  TcpLink next = Connect();
  EXPECT_NE(Login(next), 0u);
  EXPECT_EQ(server_->links(), 1u);
}

// The set result and result of a configuration write, from the first refused fragment.
struct WriteAnswer {
  ResultCode result = ResultCode::Failed;
  uint8_t setResult = 0xFF;
  size_t fragments = 0;  // fragments answered
  bool operator==(const WriteAnswer&) const = default;
};

WriteAnswer WriteRecord(TcpLink& link, uint16_t command, int channel, size_t size, uint8_t fill) {
  WriteAnswer answer;
  const std::vector<uint8_t> record(size, fill);
  size_t offset = 0;
  do {
    devproto::ConfigFragment fragment;
    fragment.command = command;
    fragment.channel = channel;
    fragment.total = static_cast<uint32_t>(size);
    fragment.offset = static_cast<uint32_t>(offset);
    const size_t n = std::min(size - offset, devproto::kMaxConfigFragment);
    fragment.data.assign(record.begin() + static_cast<std::ptrdiff_t>(offset),
                         record.begin() + static_cast<std::ptrdiff_t>(offset + n));
    link.Send(*devproto::EncodeSetConfig(fragment));
    auto reply = link.Next();
    if (!reply || reply->command() != cmd::kSetConfig) return answer;
    ++answer.fragments;
    answer.result = reply->result();
    answer.setResult = reply->U8(8);
    if (answer.result != ResultCode::Ok) return answer;
    offset += n;
  } while (offset < size);
  return answer;
}

TEST_F(DevsimHostileTest, UnknownCommandNumbersAndOversizedRecordsAreRefused) {
  Start();
  TcpLink link = Connect();
  ASSERT_NE(Login(link), 0u);
  struct Case {
    const char* what;
    uint16_t command;
    size_t size;
    WriteAnswer answer;
  };
  const Case cases[] = {
      {"command 0", 0, 4, {ResultCode::NotSupported, 4, 1}},
      {"past the device settings", 501, 4, {ResultCode::NotSupported, 4, 1}},
      {"between the SDK's records", 600, 4, {ResultCode::NotSupported, 4, 1}},
      {"named configuration", 1500, 4, {ResultCode::NotSupported, 4, 1}},
      {"the last number", 0xFFFF, 1 << 20, {ResultCode::NotSupported, 4, 1}},
      {"a record over the size limit", 32, ConfigStore::kMaxRecordBytes + 1, {ResultCode::TooLarge, 3, 1}},
      {"a record at the size limit", 16, ConfigStore::kMaxRecordBytes, {ResultCode::Ok, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteRecord(link, c.command, 0, c.size, 1), c.answer);
    EXPECT_EQ(server_->config().Get(c.command, 0).has_value(), c.answer.result == ResultCode::Ok);
    link.Send(*devproto::EncodeGetConfig(c.command, 0, 0));
    auto reply = link.Next();
    ASSERT_TRUE(reply);
    const bool known = c.answer.result != ResultCode::NotSupported;
    EXPECT_EQ(reply->result(), known ? (c.answer.result == ResultCode::Ok ? ResultCode::Ok : ResultCode::NoData)
                                     : ResultCode::NotSupported);
  }
}

TEST_F(DevsimHostileTest, TheDeviceStoresABoundedTotal) {
  Start();
  TcpLink link = Connect();
  ASSERT_NE(Login(link), 0u);
  const size_t size = ConfigStore::kMaxRecordBytes;
  int stored = 0;
  WriteAnswer refused;
  for (int channel = 0; channel < 100; ++channel) {
    const WriteAnswer answer = WriteRecord(link, 5, channel, size, static_cast<uint8_t>(channel));
    if (answer.result != ResultCode::Ok) {
      refused = answer;
      break;
    }
    ++stored;
  }
  EXPECT_EQ(refused, (WriteAnswer{ResultCode::TooLarge, 1, 1}));  // refused at its first fragment
  EXPECT_GT(stored, 0);
  EXPECT_LE(server_->config().bytes(), ConfigStore::kMaxStoreBytes);
  EXPECT_FALSE(server_->config().Get(5, stored));
  // What was stored stays, and a record may still be rewritten at its size.
  EXPECT_EQ(server_->config().Get(5, 1), std::vector<uint8_t>(size, 1));
  EXPECT_EQ(WriteRecord(link, 5, 0, size, 0xEE).result, ResultCode::Ok);
  EXPECT_EQ(server_->config().Get(5, 0), std::vector<uint8_t>(size, 0xEE));
}

TEST_F(DevsimHostileTest, TheNetworkLibraryReportsTheRefusals) {
  Start();
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  const int32_t login = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "secret", 0, nullptr, nullptr, nullptr);
  ASSERT_GT(login, 0);
  const std::vector<uint8_t> small(4, 1);
  EXPECT_EQ(NetSdk_SetChannelConfig(login, 999, 0, small.data(), 4, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NOT_SUPPORTED);
  const std::vector<uint8_t> big(ConfigStore::kMaxRecordBytes + 1, 1);
  EXPECT_EQ(NetSdk_SetChannelConfig(login, 6, 0, big.data(), static_cast<uint32_t>(big.size()), kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_REFUSED);
  NetSdk_Cleanup();
}

TEST_F(DevsimHostileTest, ATakenMediaIndexIsRefusedAndTheViewerKeepsItsStream) {
  Start();
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  ASSERT_NE(login, 0u);
  TcpLink viewer = Connect();
  ASSERT_EQ(Bind(viewer, login, 1), ResultCode::Ok);
  main.Send(devproto::EncodeLiveChannelRequest({0, 0, true}));
  ASSERT_TRUE(viewer.Next());

  TcpLink thief = Connect();
  EXPECT_EQ(Bind(thief, login, 1), ResultCode::Busy);
  EXPECT_TRUE(thief.WaitClosed());
  int data = 0;
  while (data < 10) {
    auto packet = viewer.Next();
    ASSERT_TRUE(packet) << "the viewer's stream ended after " << data << " packets";
    if (packet->command() == cmd::kLiveData) ++data;
  }
  EXPECT_EQ(server_->live().links(), 1u);

  // A viewer that left frees its index at once.
  viewer.Close();
  TcpLink again = Connect();
  EXPECT_EQ(Bind(again, login, 1), ResultCode::Ok);
}

TEST_F(DevsimHostileTest, LoginIdsDifferBetweenSessionsAndServers) {
  Start();
  DeviceServer other(DeviceServer::Settings{}, Profile());
  ASSERT_TRUE(other.Start());
  TcpLink a = Connect();
  TcpLink b = Connect();
  TcpLink c(ConnectTcp("127.0.0.1", other.port(), kWaitMs));
  const uint32_t ids[] = {Login(a), Login(b), Login(c)};
  for (uint32_t id : ids) EXPECT_NE(id, 0u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[0], ids[2]);
  EXPECT_NE(ids[1], ids[2]);
}

// While it lives, new threads of the process cannot start: their stack cannot be mapped,
// as when the system has no memory or threads left.
class NoNewThreads {
 public:
  NoNewThreads() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t{1} << 60);
    set_ = pthread_setattr_default_np(&attr) == 0;
    pthread_attr_destroy(&attr);
  }
  ~NoNewThreads() {
    if (set_) pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }
  NoNewThreads(const NoNewThreads&) = delete;
  NoNewThreads& operator=(const NoNewThreads&) = delete;
  // True when a thread start fails now.
  static bool Holds() {
    try {
      std::thread([] {}).join();
      return false;
    } catch (const std::system_error&) {
      return true;
    }
  }

 private:
  pthread_attr_t saved_{};
  bool set_ = false;
};

TEST_F(DevsimHostileTest, StreamsWhoseThreadCannotStartAreRefusedAndTheDeviceGoesOn) {
  Start();
  TcpLink main = Connect();
  const uint32_t login = Login(main);
  ASSERT_NE(login, 0u);
  const DeviceTime from{2026, 1, 1, 0, 0, 0};
  const DeviceTime to{2026, 1, 1, 1, 0, 0};
  const Packet liveStart = devproto::EncodeLiveChannelRequest({0, 0, true});
  const Packet playStart = *devproto::EncodePlayStart({0, false, false, from, to, {}});

  {
    // A channel link whose sender thread cannot start is closed.
    TcpLink media = Connect();
    ASSERT_TRUE(Served(media));  // its reader runs before the threads run out
    NoNewThreads exhausted;
    ASSERT_TRUE(NoNewThreads::Holds());
    media.Send(devproto::EncodeMediaBind({login, devproto::MediaLinkKind::Channel, 1}));
    EXPECT_TRUE(ClosedUnbound(media));
  }
  EXPECT_EQ(server_->live().links(), 0u);
  TcpLink media = Connect();
  ASSERT_EQ(Bind(media, login, 1), ResultCode::Ok);
  {
    // A live start whose encoder cannot start leaves no stream; the heartbeat after it is
    // answered, so the device read it.
    NoNewThreads exhausted;
    main.Send(liveStart);
    EXPECT_TRUE(Served(main));
  }
  main.Send(liveStart);
  EXPECT_TRUE(NextOf(media, cmd::kLiveData)) << "live data once threads start again";

  TcpLink extra = Connect();
  ASSERT_EQ(Bind(extra, login, 3, devproto::MediaLinkKind::Extra), ResultCode::Ok);
  {
    // A playback whose thread cannot start closes the extra link.
    NoNewThreads exhausted;
    main.Send(playStart);
    EXPECT_TRUE(Served(main));
    EXPECT_TRUE(ClosedUnbound(extra));
  }
  TcpLink again = Connect();
  ASSERT_EQ(Bind(again, login, 3, devproto::MediaLinkKind::Extra), ResultCode::Ok);
  main.Send(playStart);
  EXPECT_TRUE(NextOf(again, cmd::kPlayData)) << "playback once threads start again";
  EXPECT_EQ(server_->sessions(), 1u);
}

// Restores the descriptor limit of the process.
class DescriptorLimit {
 public:
  DescriptorLimit() { getrlimit(RLIMIT_NOFILE, &saved_); }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
  // Leaves exactly `spare` descriptors free below the limit.
  bool Leave(int spare) const {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // the lowest free number
    if (probe < 0) return false;
    close(probe);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(probe + spare);
    return setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }

 private:
  rlimit saved_{};
};

TEST_F(DevsimHostileTest, OutOfDescriptorsTheAcceptLoopWaitsForALinkToEnd) {
  Start();
  TcpLink first = Connect();
  ASSERT_NE(Login(first), 0u);
  DescriptorLimit limit;
  ASSERT_TRUE(limit.Leave(1));
  const size_t idle = server_->acceptPasses();
  TcpLink waiting = Connect();  // takes the last descriptor: the device cannot accept it
  // Once the accept loop has met the connection, count its passes over many requests.
  for (int i = 0; i < 1000 && server_->acceptPasses() == idle; ++i) ASSERT_TRUE(Served(first));
  ASSERT_GT(server_->acceptPasses(), idle);
  const size_t before = server_->acceptPasses();
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(Served(first)) << i;
  const size_t passes = server_->acceptPasses() - before;
  EXPECT_EQ(server_->links(), 1u);
  // A link that ends frees a descriptor: the waiting connection is served.
  first.Close();
  EXPECT_TRUE(Served(waiting));
  EXPECT_TRUE(server_->WaitForLinks(1, kWaitMs));
  EXPECT_LT(passes, 50u) << "the accept loop spun while it could not accept";
}

}  // namespace
}  // namespace tavix::devsim::hostile
