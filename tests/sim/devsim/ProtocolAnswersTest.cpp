// The simulated device's answers at the edges of the protocol: configuration gets of
// records it does not keep or has no data for and at or past a record's end, control
// types and names kinds it does not know, malformed record queries, a long-form login
// without its separator, alarm-output and talk-audio subscriptions, a second talk start,
// a heartbeat on a media link, a playback start for a channel it does not have, a start
// that replaces a stream and a seek while paused.
#include <gtest/gtest.h>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim::test {
namespace {

using devproto::Packet;
using devproto::ResultCode;
namespace cmd = devproto::cmd;
namespace kind = devproto::kind;

// Also gives the index of the extra media link, kChannels + 1 = 3, the first one past the channel
// links. As a constant expression that int may stand in a braced list even where the field is
// narrower.
constexpr uint8_t kChannels = 2;

// Speaks to the device in raw packets, so that the tests can send requests with values the
// encoders do not offer. Most tests log in on a main link and read the answers in the order they
// arrive; one packet left unread would shift the checks after it. Playback and live data come on a
// second link, bound to the session by the login id.
class ProtocolAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceProfile profile;
    profile.channels = kChannels;
    profile.alarmOutputs = 2;
    profile.password = "secret";
    server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
  }
  void TearDown() override { server_->Stop(); }
  TcpLink Connect() const { return TcpLink(ConnectTcp("127.0.0.1", server_->port(), kWaitMs)); }
  // A logged-in main link; its login id in `loginId`.
  TcpLink LoggedIn(uint32_t* loginId = nullptr) {
    TcpLink link = Connect();
    link.Send(*devproto::EncodeLoginRequest({"admin", "secret", 0}));
    auto reply = link.Next();
    // ASSERT works only in functions returning void, so a missing reply is recorded here and the
    // link is returned by hand.
    EXPECT_TRUE(reply);
    if (!reply) return link;
    auto login = devproto::DecodeLoginReply(*reply);
    EXPECT_TRUE(login && login->status == devproto::LoginStatus::LoggedIn);
    // The caller's variable is left alone on failure, which is why callers start it at 0.
    if (loginId && login) *loginId = login->loginId;
    return link;
  }
  // The next packet on the link is the answer to a heartbeat sent now: nothing else came.
  static void ExpectNothingBeforeHeartbeat(TcpLink& link) {
    // A request that is sure to be answered is quicker than waiting out a timeout. Packets of one
    // link are answered in order, so anything sent for an earlier request would be read here in
    // place of the heartbeat's reply.
    link.Send(devproto::EncodeHeartbeat());
    auto next = link.Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->command(), cmd::kHeartbeatReply);
  }
  std::unique_ptr<DeviceServer> server_;
};

TEST_F(ProtocolAnswersTest, ConfigurationGetsAtTheEdges) {
  TcpLink link = LoggedIn();
  // The first three cases tell apart a number the device does not know (NotSupported) from a known
  // one without data, whether never written or written for another channel (NoData). The last two
  // stand around the end of a 280-byte record: offset 280 is a valid read of nothing and still
  // reports the total, while 281 is refused with a total of 0.
  const struct {
    const char* what;
    uint16_t command;
    int channel;
    uint32_t offset;
    ResultCode result;
    uint32_t total;
  } cases[] = {
      {"a command number the device does not keep", 999, devproto::kDeviceWide, 0, ResultCode::NotSupported, 0},
      {"a kept command number never written", 250, devproto::kDeviceWide, 0, ResultCode::NoData, 0},
      {"a kept record for a channel it was never written for", 17, 1, 0, ResultCode::NoData, 0},
      {"the offset at the total", 17, devproto::kDeviceWide, 280, ResultCode::Ok, 280},
      {"the offset past the total", 17, devproto::kDeviceWide, 281, ResultCode::InvalidParameter, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    link.Send(*devproto::EncodeGetConfig(c.command, c.channel, c.offset));
    auto reply = link.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command(), cmd::kGetConfigReply);
    EXPECT_EQ(reply->result(), c.result);
    EXPECT_EQ(reply->U32(12), c.total);
    EXPECT_TRUE(reply->body().empty());
    auto request = devproto::EncodeGetConfig(c.command, c.channel, c.offset);
    EXPECT_TRUE(devproto::ReplyNamesRequest(*request, *reply)) << "command, offset and channel copied";
  }
}

TEST_F(ProtocolAnswersTest, UnknownTypesAndKindsAndMalformedQueriesAreRefusedNamingTheRequest) {
  TcpLink link = LoggedIn();
  // The query is first encoded with ordinary values and the field at byte 12 is then overwritten,
  // so that 0 and 2,001 reach the device whatever the encoder would make of them.
  auto recordQuery = [](uint32_t most) {
    Packet p = *devproto::EncodeRecordQuery({1, 0, 10, {2012, 3, 5, 0, 0, 0}, {2012, 3, 5, 1, 0, 0}, ""});
    p.SetU32(12, most);
    return p;
  };
  // Built from the bare command, with the kind written straight to byte 8.
  auto namesQuery = [](uint8_t namesKind) {
    Packet p(cmd::kNamesQuery);
    p.SetU8(8, namesKind);
    return p;
  };
  // Alarm outputs count from 0, so with the fixture's two outputs number 2 is the first that does
  // not exist. An unknown control type gives NotSupported, whereas a bad value in a known query
  // gives InvalidParameter.
  const struct {
    const char* what;
    Packet request;
    ResultCode result;
  } cases[] = {
      {"control type 77", *devproto::EncodeControl(77, {}), ResultCode::NotSupported},
      {"alarm output 2 of two", *devproto::EncodeControl(101, devproto::EncodeAlarmOutputRecord(2, 1)),
       ResultCode::NoSuchChannel},
      {"names kind 0", namesQuery(0), ResultCode::InvalidParameter},
      {"names kind 4", namesQuery(4), ResultCode::InvalidParameter},
      {"most records wanted 0", recordQuery(0), ResultCode::InvalidParameter},
      {"most records wanted 2,001", recordQuery(2001), ResultCode::InvalidParameter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    link.Send(c.request);
    auto reply = link.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command(), devproto::ReplyCodeFor(c.request.command()));
    EXPECT_EQ(reply->result(), c.result);
    EXPECT_TRUE(reply->body().empty());
    EXPECT_TRUE(devproto::ReplyNamesRequest(c.request, *reply));
    // The query names channel 1, and the packet holds 2 at byte 8 because channels count from 1
    // there.
    if (reply->command() == cmd::kRecordReply) {
      EXPECT_EQ(reply->U8(8), 2) << "the channel field copied";
    }
  }
}

TEST_F(ProtocolAnswersTest, ALongFormLoginWithoutSeparatorIsRefusedWithReasonOther) {
  TcpLink link = Connect();
  // A valid request is encoded first to get its header; the body is then replaced by name and
  // password run together, so nothing shows where the name ends.
  Packet login = *devproto::EncodeLoginRequest({"administrator", "secret", 0});
  const std::string text = "administratorsecret";
  login.SetBody(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  link.Send(login);
  auto reply = link.Next();
  ASSERT_TRUE(reply);
  auto decoded = devproto::DecodeLoginReply(*reply);
  ASSERT_TRUE(decoded);
  // The refusal is an ordinary login reply that decodes, with a status and a reason, not a closed
  // link.
  EXPECT_EQ(decoded->status, devproto::LoginStatus::Refused);
  EXPECT_EQ(decoded->reason, static_cast<uint8_t>(devproto::LoginRefusal::Other));
}

TEST_F(ProtocolAnswersTest, AlarmOutputStatesFollowTheirSubscriptionTalkAudioHasNoState) {
  TcpLink link = LoggedIn();
  // With false the second member subscribes; with true, further down, it cancels.
  link.Send(devproto::EncodeSubscribe({kind::kAlarmOutputs, false}));
  auto state = link.Next();
  ASSERT_TRUE(state);
  ASSERT_EQ(state->command(), cmd::kNotification);
  EXPECT_EQ(state->U8(12), kind::kAlarmOutputs);
  // One byte for each output. The current states come at once on subscribing, before anything has
  // changed.
  EXPECT_EQ(state->body(), (std::vector<uint8_t>{0, 0}));

  link.Send(*devproto::EncodeControl(101, devproto::EncodeAlarmOutputRecord(1, 1)));
  auto reply = link.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command(), cmd::kControlReply);
  auto change = link.Next();
  ASSERT_TRUE(change);
  ASSERT_EQ(change->command(), cmd::kNotification) << "the change follows the reply";
  EXPECT_EQ(change->body(), (std::vector<uint8_t>{0, 1}));

  link.Send(devproto::EncodeSubscribe({kind::kTalkAudio, false}));
  ExpectNothingBeforeHeartbeat(link);
  link.Send(devproto::EncodeSubscribe({kind::kAlarmOutputs, true}));  // no answer either
  // Output 1 really changes from 1 back to 0 here, so the silence after the reply shows that the
  // cancellation took effect.
  link.Send(*devproto::EncodeControl(101, devproto::EncodeAlarmOutputRecord(1, 0)));
  reply = link.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command(), cmd::kControlReply);
  ExpectNothingBeforeHeartbeat(link);
}

// A camera without alarm inputs or disks and a decoder before its first decoding report
// have no state of those kinds: a subscription is answered by nothing, never by an empty
// notification.
TEST_F(ProtocolAnswersTest, AKindWithoutStatesSendsNoEmptyNotification) {
  // The fixture's device is stopped and replaced by one with another profile. It goes into
  // server_, so that TearDown stops the new one.
  server_->Stop();
  DeviceProfile profile;
  profile.channels = kChannels;
  profile.alarmInputs = 0;
  profile.disks = 0;
  profile.decodeChannels = 4;
  profile.password = "secret";
  server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, profile);
  ASSERT_TRUE(server_->Start());
  TcpLink link = LoggedIn();
  for (uint8_t k : {kind::kExternalAlarm, kind::kDiskError, kind::kDecodeAbility}) {
    SCOPED_TRACE(int(k));
    link.Send(devproto::EncodeSubscribe({k, false}));
    ExpectNothingBeforeHeartbeat(link);
  }
  // The link is still subscribed to this kind, so a count of 0 shows that an empty notification is
  // held back and not that nobody listens.
  EXPECT_EQ(server_->SendNotification(kind::kExternalAlarm, {}), 0u);
  // A kind with states still answers at once.
  link.Send(devproto::EncodeSubscribe({kind::kMotion, false}));
  auto state = link.Next();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->command(), cmd::kNotification);
  EXPECT_FALSE(state->body().empty());
}

TEST_F(ProtocolAnswersTest, ASecondTalkStartReplacesTheFormat) {
  // The login id is needed to ask the device itself for the session's talk format.
  uint32_t session = 0;
  TcpLink link = LoggedIn(&session);
  // The two formats differ in their first byte, which is enough to tell which one is in force.
  std::vector<uint8_t> first(devproto::kTalkFormatSize, 0);
  first[0] = 2;
  std::vector<uint8_t> second(devproto::kTalkFormatSize, 0);
  second[0] = 4;
  // The encoder takes a bool for start or stop, so a third action has to be written into byte 8 by
  // hand.
  Packet unknownAction = *devproto::EncodeTalkRequest({false, {}});
  unknownAction.SetU8(8, 2);
  // The steps build on each other and must keep their order: the second start replaces the first
  // format without a stop between them, the unknown action leaves the second format in place, and
  // the stop leaves an empty one.
  const struct {
    Packet request;
    ResultCode result;
    std::vector<uint8_t> format;  // the talk's format afterwards
  } steps[] = {
      {*devproto::EncodeTalkRequest({true, first}), ResultCode::Ok, first},
      {*devproto::EncodeTalkRequest({true, second}), ResultCode::Ok, second},
      {unknownAction, ResultCode::InvalidParameter, second},
      {*devproto::EncodeTalkRequest({false, {}}), ResultCode::Ok, {}},
  };
  for (const auto& step : steps) {
    link.Send(step.request);
    auto reply = link.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command(), cmd::kTalkReply);
    EXPECT_EQ(reply->result(), step.result);
    // Read after the reply has arrived, by which time the device has carried out the request.
    EXPECT_EQ(server_->talk().format(session), step.format);
  }
}

TEST_F(ProtocolAnswersTest, AHeartbeatOnAMediaLinkGetsResultFourAndTheLinkStaysBound) {
  uint32_t session = 0;
  TcpLink main = LoggedIn(&session);
  TcpLink media = Connect();
  media.Send(devproto::EncodeMediaBind({session, devproto::MediaLinkKind::Channel, 1}));
  auto bound = media.Next();
  ASSERT_TRUE(bound);
  ASSERT_EQ(bound->result(), ResultCode::Ok);
  // The link is bound to a logged-in session, but a heartbeat on it is still answered with
  // NotLoggedIn.
  media.Send(devproto::EncodeHeartbeat());
  auto reply = media.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command(), cmd::kHeartbeatReply);
  EXPECT_EQ(reply->result(), ResultCode::NotLoggedIn);
  // Asked for on the main link, delivered on the media link: data arriving there proves that the
  // heartbeat did not undo the binding.
  main.Send(devproto::EncodeLiveChannelRequest({0, 0, true}));
  // Other packets may come before the live data. The limit turns a link that carries nothing else
  // into a failure instead of an endless loop.
  for (int i = 0; i < 50; ++i) {
    auto packet = media.Next();
    ASSERT_TRUE(packet);
    if (packet->command() == cmd::kLiveData) return;
  }
  FAIL() << "no live data on the media link";
}

TEST_F(ProtocolAnswersTest, APlaybackStartForAChannelTheDeviceLacksIsStartedWithResultFive) {
  uint32_t session = 0;
  TcpLink main = LoggedIn(&session);
  TcpLink extra = Connect();
  extra.Send(devproto::EncodeMediaBind({session, devproto::MediaLinkKind::Extra, kChannels + 1}));
  auto bound = extra.Next();
  ASSERT_TRUE(bound);
  ASSERT_EQ(bound->result(), ResultCode::Ok);
  devproto::PlayStart start;
  // The device has two channels, so 5 does not exist. The refusal is expected as a "started" event
  // with an error result on the extra link, where a playing client listens anyway.
  start.channel = 5;
  start.start = {2012, 3, 5, 0, 0, 0};
  start.end = {2012, 3, 5, 1, 0, 0};
  main.Send(*devproto::EncodePlayStart(start));
  for (int i = 0; i < 10; ++i) {
    auto packet = extra.Next();
    ASSERT_TRUE(packet);
    if (packet->command() != cmd::kPlayData) continue;  // media heartbeats
    auto event = devproto::DecodePlayData(*packet);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->event, devproto::PlayEvent::Started);
    EXPECT_EQ(event->result, ResultCode::NoSuchChannel);
    EXPECT_EQ(event->channel, 5);
    return;
  }
  FAIL() << "no \"started\" event";
}

// A new start replaces the channel's stream: the old one says "stopped" and sends nothing
// more before the new one's "started". A seek while paused moves the position; the data
// from there follows the resume.
TEST_F(ProtocolAnswersTest, ANewStartStopsTheOldStreamAndASeekWhilePausedHoldsAfterTheResume) {
  uint32_t session = 0;
  TcpLink main = LoggedIn(&session);
  TcpLink extra = Connect();
  extra.Send(devproto::EncodeMediaBind({session, devproto::MediaLinkKind::Extra, kChannels + 1}));
  auto bound = extra.Next();
  ASSERT_TRUE(bound);
  ASSERT_EQ(bound->result(), ResultCode::Ok);
  devproto::PlayStart start;
  start.start = {2012, 3, 5, 0, 0, 0};
  start.end = {2012, 3, 5, 0, 59, 59};
  // The next playback event of channel 0 (data included); heartbeats are skipped.
  auto next = [&extra]() -> std::optional<devproto::PlayData> {
    // An empty result stands for a link without a further packet, a packet that does not decode,
    // or 1,000 packets without playback data.
    for (int i = 0; i < 1000; ++i) {
      auto packet = extra.Next();
      if (!packet) return std::nullopt;
      if (packet->command() != cmd::kPlayData) continue;
      auto d = devproto::DecodePlayData(*packet);
      if (!d) return std::nullopt;
      return *d;
    }
    return std::nullopt;
  };
  // Throws away other events until the wanted one comes. The test of d comes first because an
  // empty result must not be dereferenced.
  auto waitFor = [&next](devproto::PlayEvent event) -> std::optional<devproto::PlayData> {
    for (int i = 0; i < 1000; ++i) {
      auto d = next();
      if (!d || d->event == event) return d;
    }
    return std::nullopt;
  };

  main.Send(*devproto::EncodePlayStart(start));
  auto started = waitFor(devproto::PlayEvent::Started);
  ASSERT_TRUE(started);
  EXPECT_EQ(started->result, ResultCode::Ok);
  // Data must be flowing before the second start, so that there is a running stream to replace.
  ASSERT_TRUE(waitFor(devproto::PlayEvent::Data));

  main.Send(*devproto::EncodePlayStart(start));  // replaces the running stream
  auto stopped = waitFor(devproto::PlayEvent::Stopped);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->totalKb, started->totalKb);
  // next is used here, not waitFor, which would skip a late packet of the old stream and hide it.
  auto after = next();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->event, devproto::PlayEvent::Started) << "nothing of the old stream after its \"stopped\"";

  main.Send(*devproto::EncodePlayPace({0, devproto::PaceAction::Pause, 0}));
  // 1800 seconds is 00:30:00, about the middle of the requested range. The three commands are sent
  // without waiting between them, so the seek reaches the device during the pause.
  main.Send(*devproto::EncodePlaySeek({0, 1800, -1}));
  main.Send(*devproto::EncodePlayPace({0, devproto::PaceAction::Resume, 0}));
  bool reached = false;
  // Positions from before the pause may still be on their way, so reports are read until one
  // reaches 1798 or 200 have gone by.
  for (int i = 0; i < 200 && !reached; ++i) {
    auto d = waitFor(devproto::PlayEvent::Position);
    ASSERT_TRUE(d);
    reached = d->timeOffset >= 1800 - 2;  // the key frame at or before the target (2 s groups)
  }
  EXPECT_TRUE(reached);
  main.Send(*devproto::EncodePlayStop(0));
  EXPECT_TRUE(waitFor(devproto::PlayEvent::Stopped));
}

}  // namespace
}  // namespace tavix::devsim::test
