// The simulated device's service seen from the wire: login, refusals, configuration
// fragments, unknown and no-reply requests, silent and oversized links.
#include <gtest/gtest.h>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::devsim::test {
namespace {

using devproto::Packet;
using devproto::ResultCode;
namespace cmd = devproto::cmd;

// Starts an in-process simulated device with four channels and one password, then talks to it over
// loopback TCP with hand-built packets and checks each reply's command, result and size. The
// fixture owns the server: a test calls Start first, then opens links with Connect or LoggedIn,
// and TearDown stops the server. Replies are read in the order they arrive, so a later heartbeat
// can prove that an earlier request got no answer. The ConfigStore tests at the end need no server
// and check the record store directly, in memory and over a folder.
DeviceProfile Profile() {
  DeviceProfile profile;
  profile.channels = 4;
  profile.password = "secret";
  return profile;
}

class DeviceServerTest : public ::testing::Test {
 protected:
  // A failed ASSERT here returns from Start alone, not from the calling test. Settings left out
  // mean the server's defaults; a test that needs a short silence limit passes its own.
  void Start(DeviceServer::Settings settings = {}) {
    server_ = std::make_unique<DeviceServer>(settings, Profile());
    ASSERT_TRUE(server_->Start());
  }
  // Reads the port from the running server, so Start must have been called before; until then
  // server_ is null.
  TcpLink Connect() { return TcpLink(ConnectTcp("127.0.0.1", server_->port(), kWaitMs)); }
  // A link logged in as admin.
  TcpLink LoggedIn() {
    TcpLink link = Connect();
    link.Send(*devproto::EncodeLoginRequest({"admin", "secret", 0}));
    auto reply = link.Next();
    // EXPECT is used because ASSERT needs a function returning void. The && chain stops at a
    // missing or undecodable reply, so neither is dereferenced; the link is returned even when the
    // login failed.
    EXPECT_TRUE(reply && devproto::DecodeLoginReply(*reply) &&
                devproto::DecodeLoginReply(*reply)->status == devproto::LoginStatus::LoggedIn);
    return link;
  }
  void TearDown() override {
    // A test may end before it has created a server, hence the null check.
    if (server_) server_->Stop();
  }
  std::unique_ptr<DeviceServer> server_;
};

TEST_F(DeviceServerTest, LoginAnswersWithSummaryOrReason) {
  Start();
  struct Case {
    std::string user;
    std::string password;
    devproto::LoginStatus status;
    uint8_t reason;
  };
  // Passwords compare by case, and an empty one counts as wrong, not as missing. The last row
  // pairs an unknown user with the right password, so the refusal must come from the name.
  const std::vector<Case> cases = {
      {"admin", "secret", devproto::LoginStatus::LoggedIn, 0},
      {"admin", "secreT", devproto::LoginStatus::Refused, uint8_t(devproto::LoginRefusal::WrongPassword)},
      {"admin", "", devproto::LoginStatus::Refused, uint8_t(devproto::LoginRefusal::WrongPassword)},
      {"root", "secret", devproto::LoginStatus::Refused, uint8_t(devproto::LoginRefusal::UnknownUser)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + "/" + c.password);
    // Each case gets a fresh link, so an earlier login or refusal can't influence the next answer.
    TcpLink link = Connect();
    link.Send(*devproto::EncodeLoginRequest({c.user, c.password, 0}));
    auto reply = link.Next();
    ASSERT_TRUE(reply);
    auto decoded = devproto::DecodeLoginReply(*reply);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->status, c.status);
    EXPECT_EQ(decoded->reason, c.reason);
    if (c.status == devproto::LoginStatus::LoggedIn) {
      EXPECT_NE(decoded->loginId, 0u);
      EXPECT_EQ(decoded->channels, 4);
      EXPECT_EQ(decoded->summary.channels, 4);
      // 64 bytes are the 32-byte header plus a 32-byte body; a refusal is the bare header, with
      // its reason carried there.
      EXPECT_EQ(reply->size(), 64u);
    } else {
      EXPECT_EQ(reply->size(), 32u);
    }
  }
}

TEST_F(DeviceServerTest, RequestsBeforeLoginAreRefused) {
  Start();
  TcpLink link = Connect();
  // Three requests go out before anything is read. Two replies must come back, for the first and
  // the third, which shows the subscription between them was passed over silently even without a
  // login.
  link.Send(*devproto::EncodeGetConfig(17, devproto::kDeviceWide, 0));
  link.Send(devproto::EncodeSubscribe({devproto::kind::kMotion, false}));  // no reply
  link.Send(devproto::EncodeHeartbeat());
  auto first = link.Next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->command(), cmd::kGetConfigReply);
  EXPECT_EQ(first->result(), ResultCode::NotLoggedIn);
  EXPECT_TRUE(first->body().empty());
  auto second = link.Next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->command(), cmd::kHeartbeatReply);
  EXPECT_EQ(second->result(), ResultCode::NotLoggedIn);
}

TEST_F(DeviceServerTest, UnknownRequestsGetTheirOwnCodeAndNoReplyCommandsNothing) {
  Start();
  TcpLink link = LoggedIn();
  link.Send(Packet(0x83));
  link.Send(Packet(cmd::kPtz));
  // The heartbeat acts as a marker: it is certain to be answered, so if the command before it had
  // produced a reply, that reply would be read in its place.
  link.Send(devproto::EncodeHeartbeat());
  auto unknown = link.Next();
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->command(), 0x83);
  EXPECT_EQ(unknown->result(), ResultCode::NotSupported);
  auto beat = link.Next();
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->command(), cmd::kHeartbeatReply);  // nothing came for the PTZ command
}

TEST_F(DeviceServerTest, LargeRecordsTravelInFragments) {
  Start();
  TcpLink link = LoggedIn();
  std::vector<uint8_t> record;
  uint32_t total = 0;
  // The total is known only from the first reply, so the loop runs once before testing it. Each
  // request's offset is the number of bytes collected so far.
  do {
    link.Send(*devproto::EncodeGetConfig(28, devproto::kDeviceWide, static_cast<uint32_t>(record.size())));
    auto reply = link.Next();
    ASSERT_TRUE(reply);
    auto fragment = devproto::DecodeGetConfigReply(*reply);
    ASSERT_TRUE(fragment);
    ASSERT_EQ(fragment->offset, record.size());
    ASSERT_LE(fragment->data.size(), devproto::kMaxConfigFragment);
    // An empty fragment would leave the offset where it was and the loop would never end, so it
    // fails the test at once.
    ASSERT_FALSE(fragment->data.empty());
    total = fragment->total;
    record.insert(record.end(), fragment->data.begin(), fragment->data.end());
  } while (record.size() < total);
  EXPECT_EQ(total, 131080u);
  // The joined fragments are compared with the record the server holds, which catches wrong or
  // repeated bytes that a size check would miss.
  EXPECT_EQ(record, *server_->config().Get(28, devproto::kDeviceWide));

  // One past the record's 131080 bytes. The three requests that follow the loop separate a bad
  // offset, a known command with no record on that channel, and an unknown command.
  link.Send(*devproto::EncodeGetConfig(28, devproto::kDeviceWide, 131081));
  auto past = link.Next();
  ASSERT_TRUE(past);
  EXPECT_EQ(past->result(), ResultCode::InvalidParameter);
  link.Send(*devproto::EncodeGetConfig(127, 3, 0));
  auto missing = link.Next();
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->result(), ResultCode::NoData);
  link.Send(*devproto::EncodeGetConfig(999, 3, 0));  // a command number the device does not keep
  auto unknown = link.Next();
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->result(), ResultCode::NotSupported);
}

TEST_F(DeviceServerTest, WritesOutOfOrderAreRefusedAndDiscarded) {
  Start();
  TcpLink link = LoggedIn();
  // Builds one piece of a write to command 127 on channel 0: the record's full size, where this
  // piece starts, and how many bytes it carries.
  auto fragment = [](uint32_t total, uint32_t offset, size_t size) {
    devproto::ConfigFragment f;
    f.command = 127;
    f.channel = 0;
    f.total = total;
    f.offset = offset;
    f.data.assign(size, 0x5A);
    return *devproto::EncodeSetConfig(f);
  };
  struct Step {
    Packet request;
    ResultCode result;
  };
  // The steps share one link and depend on their order. After bytes 0 to 99 the next offset must
  // be 100; 150 is refused and drops the partial record, so even a correct 100 then fails.
  // Starting again at 0 and continuing at 100 completes all 200 bytes, after which a complete
  // 180-byte record is refused.
  const std::vector<Step> steps = {
      {fragment(200, 0, 100), ResultCode::Ok},
      {fragment(200, 150, 50), ResultCode::InvalidParameter},  // a gap
      {fragment(200, 100, 100), ResultCode::InvalidParameter},  // the partial record is gone
      {fragment(200, 0, 100), ResultCode::Ok},
      {fragment(200, 100, 100), ResultCode::Ok},
      {fragment(180, 0, 180), ResultCode::InvalidParameter},  // the stored record keeps its size
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    link.Send(steps[i].request);
    auto reply = link.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command(), cmd::kSetConfig);
    EXPECT_EQ(reply->result(), steps[i].result);
  }
  // The refused 180-byte write must not have replaced or shortened the stored record.
  EXPECT_EQ(server_->config().Get(127, 0)->size(), 200u);
}

TEST_F(DeviceServerTest, SubscriptionGetsTheCurrentStateAtOnce) {
  Start();
  TcpLink link = LoggedIn();
  link.Send(devproto::EncodeSubscribe({devproto::kind::kMotion, false}));
  // No motion has been raised yet, so this notification can only be the answer to the subscription
  // itself.
  auto state = link.Next();
  ASSERT_TRUE(state);
  auto notification = devproto::DecodeNotification(*state);
  ASSERT_TRUE(notification);
  EXPECT_EQ(notification->kind, devproto::kind::kMotion);
  EXPECT_EQ(state->size(), 36u);  // a 32-bit mask for up to 32 channels
  // The server's subscriber count is awaited first, because SendNotification is called straight
  // from the test and its return value counts the links it reached.
  ASSERT_TRUE(server_->WaitForSubscribers(devproto::kind::kMotion, 1, kWaitMs));
  // Only channel 2 is set, so the mask read below is 1 << 2 = 4.
  EXPECT_EQ(server_->SendNotification(devproto::kind::kMotion, {0, 0, 1, 0}), 1u);
  auto change = link.Next();
  ASSERT_TRUE(change);
  EXPECT_EQ(devproto::ReadU32(change->body().data()), 4u);
  EXPECT_EQ(server_->SendNotification(devproto::kind::kVideoLoss, {1, 0, 0, 0}), 0u);  // not subscribed
}

TEST_F(DeviceServerTest, SilentAndOversizedLinksAreClosed) {
  DeviceServer::Settings settings;
  // The silent link logs in and then sends nothing, so it passes this 100 ms limit while the test
  // waits.
  settings.silenceMs = 100;
  Start(settings);
  TcpLink silent = LoggedIn();
  EXPECT_TRUE(silent.WaitClosed());

  TcpLink oversized = LoggedIn();
  // A bare header written by hand: the command in byte 0 and a length of 60000 in the word at
  // offset 4, with no body following.
  std::vector<uint8_t> header(32, 0);
  header[0] = cmd::kGetConfig;
  devproto::WriteU32(&header[4], 60000);
  oversized.SendRaw(header);
  EXPECT_TRUE(oversized.WaitClosed());
}

TEST(ConfigStoreTest, LoginRoadDefaultsHaveTheirSizes) {
  // Built without a folder, so the records found are the store's own defaults for the profile.
  const ConfigStore store(Profile());
  const std::vector<std::pair<uint16_t, size_t>> sizes = {{3, 256},  {4, 3076},  {8, 4},    {9, 4932},
                                                          {10, 3076}, {15, 1004}, {17, 280}, {28, 131080}};
  for (const auto& [command, size] : sizes) {
    SCOPED_TRACE(command);
    auto record = store.Get(command, devproto::kDeviceWide);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), size);
  }
  EXPECT_FALSE(store.Get(17, 0));  // per-channel records are separate
}

TEST(ConfigStoreTest, SavedRecordsComeBackFromTheFolder) {
  const std::filesystem::path folder = tavix::test::MakeTempDir("devcfg");
  {
    // The inner scope destroys this store before the second one opens the folder, so whatever the
    // second finds has come from the files.
    ConfigStore store(Profile(), folder);
    EXPECT_TRUE(store.Set(127, 2, std::vector<uint8_t>(180, 7)));
    EXPECT_TRUE(store.Set(17, devproto::kDeviceWide, std::vector<uint8_t>(280, 1)));
    store.Put(125, devproto::kAllChannels, std::vector<uint8_t>(1180, 3));
    // A record that is put and then removed must leave no file behind, or the second store would
    // load it again.
    store.Put(600, 0, {});
    store.Remove(600, 0);
  }
  // Files that are not records of the store are left alone.
  ASSERT_TRUE(tavix::test::WriteFile(folder / "c5_x1.rec", "junk"));
  // 70000 doesn't fit a 16-bit command number; cut to 16 bits it would pass for 4464.
  ASSERT_TRUE(tavix::test::WriteFile(folder / "c70000_dev.rec", "junk"));
  // Read loosely as a number, 007 would become channel 7, which is why Get(5, 7) must find nothing
  // below.
  ASSERT_TRUE(tavix::test::WriteFile(folder / "c5_007.rec", "junk"));
  const ConfigStore again(Profile(), folder);
  EXPECT_EQ(again.Get(127, 2), std::vector<uint8_t>(180, 7));
  EXPECT_EQ(again.Get(17, devproto::kDeviceWide), std::vector<uint8_t>(280, 1));
  EXPECT_EQ(again.Get(125, devproto::kAllChannels), std::vector<uint8_t>(1180, 3));
  EXPECT_FALSE(again.Get(600, 0));
  EXPECT_FALSE(again.Get(5, 7));
  EXPECT_EQ(again.Get(15, devproto::kDeviceWide)->size(), 1004u);  // defaults stay
}

TEST(ConfigStoreTest, RecordsLoadedFromTheFolderKeepTheBounds) {
  const std::filesystem::path folder = tavix::test::MakeTempDir("devcfgbounds");
  ASSERT_TRUE(tavix::test::WriteFile(folder / "c999_dev.rec", "unknown"));
  // One byte over the limit for a single record, under a command number that is otherwise
  // acceptable.
  ASSERT_TRUE(tavix::test::WriteFile(folder / "c7_dev.rec", std::string(ConfigStore::kMaxRecordBytes + 1, 'x')));
  const std::string full(ConfigStore::kMaxRecordBytes, 'y');
  // The division gives how many full-size records fit the whole store; four more guarantee that
  // some can't be loaded.
  const int files = static_cast<int>(ConfigStore::kMaxStoreBytes / full.size()) + 4;
  for (int channel = 0; channel < files; ++channel) {
    ASSERT_TRUE(tavix::test::WriteFile(folder / ConfigStore::FileName(5, channel), full));
  }
  const ConfigStore store(Profile(), folder);
  EXPECT_FALSE(store.Get(999, devproto::kDeviceWide));
  EXPECT_FALSE(store.Get(7, devproto::kDeviceWide));
  EXPECT_LE(store.bytes(), ConfigStore::kMaxStoreBytes);
  int loaded = 0;
  // Counts the records that got in without assuming which: some must load, but not all, so the
  // store neither gives up entirely nor exceeds its limit.
  for (int channel = 0; channel < files; ++channel) loaded += store.Get(5, channel) ? 1 : 0;
  EXPECT_GT(loaded, 0);
  EXPECT_LT(loaded, files);
}

}  // namespace
}  // namespace tavix::devsim::test
