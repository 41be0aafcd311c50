// Values survive encoding and decoding for the packets without a golden file, and the
// reply rules (copied header bytes, reply codes) hold.
#include <gtest/gtest.h>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/WireText.h"

namespace tavix::devproto {
namespace round_trip_test {
namespace {

// Sends through bytes, as a link would.
Packet Wire(const Packet& p) {
  const std::vector<uint8_t> bytes = p.Serialize();
  // Parse checks the declared length against the bytes it gets, so each value sent through here
  // tests the header written by the encoder as well as the body.
  auto back = Packet::Parse(bytes.data(), bytes.size());
  EXPECT_TRUE(back.ok());
  return *back;
}

TEST(DevprotoRoundTrip, PlaybackRequests) {
  // The request's flags go with the command: with both false and a time span it is sent as
  // kPlayByTime, with both true and a file record, as below, as kPlayByFile.
  PlayStart byTime{3, false, false, {2026, 12, 17, 8, 0, 0}, {2026, 12, 17, 9, 0, 0}, {}};
  auto p = EncodePlayStart(byTime);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->command(), cmd::kPlayByTime);
  EXPECT_EQ(p->U8(8), 4);  // channel + 1
  EXPECT_EQ(*DecodePlayStart(Wire(*p)), byTime);

  // Here the request's own times stay empty; start and end are carried by the file record.
  PlayStart byFile{3, true, true, {}, {}, {}};
  byFile.file.channelLow = 3;
  byFile.file.start = {2026, 12, 17, 8, 0, 0};
  byFile.file.end = {2026, 12, 17, 8, 10, 0};
  byFile.file.serial = 9;
  p = EncodePlayStart(byFile);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->command(), cmd::kPlayByFile);
  EXPECT_EQ(*DecodePlayStart(Wire(*p)), byFile);

  // A seek holds two alternative targets, and -1 marks one as not given. With 2048 in the second
  // it encodes; with -1 in both there is nowhere to seek to and the encoder refuses.
  const PlaySeek seek{3, -1, 2048};
  EXPECT_EQ(*DecodePlaySeek(Wire(*EncodePlaySeek(seek))), seek);
  EXPECT_FALSE(EncodePlaySeek({3, -1, -1}).ok());

  // A negative speed must come back negative, so the field has to be read as signed.
  const PlayPace pace{3, PaceAction::Speed, -2};
  EXPECT_EQ(*DecodePlayPace(Wire(*EncodePlayPace(pace))), pace);
  EXPECT_EQ(*DecodePlayStop(Wire(*EncodePlayStop(3))), 3);

  // The same packet type serves two events: Data carries bytes, while Position carries numbers and
  // an empty byte list. Both forms must come back whole.
  const PlayData data{3, PlayEvent::Data, ResultCode::Ok, 5, 0, 0, {1, 2, 3}};
  EXPECT_EQ(*DecodePlayData(Wire(*EncodePlayData(data))), data);
  const PlayData position{3, PlayEvent::Position, ResultCode::Ok, 100, 2000, 12, {}};
  EXPECT_EQ(*DecodePlayData(Wire(*EncodePlayData(position))), position);
}

TEST(DevprotoRoundTrip, PtzLiveDataTalk) {
  const PtzCommand ptz{21, 7, true, 4, 0, 0};
  const Packet p = EncodePtz(ptz);
  EXPECT_EQ(p.U8(9), 7);  // the channel byte a proxy rewrites
  EXPECT_EQ(*DecodePtz(Wire(p)), ptz);

  const LiveData live{2, 1, 77, true, std::vector<uint8_t>(100, 9)};
  const Packet l = *EncodeLiveData(live);
  // Byte 28 marks the form of the packet. The decoder has to restore channelForm from it, or the
  // comparison below fails.
  EXPECT_EQ(l.U8(28), kLiveChannelForm);
  EXPECT_EQ(*DecodeLiveData(Wire(l)), live);

  const TalkRequest talk{true, std::vector<uint8_t>(kTalkFormatSize, 1)};
  EXPECT_EQ(*DecodeTalkRequest(Wire(*EncodeTalkRequest(talk))), talk);
  EXPECT_EQ(ReplyCodeFor(cmd::kTalk), cmd::kTalkReply);
}

TEST(DevprotoRoundTrip, ConfigurationRepliesCopyTheRequestHeader) {
  const Packet request = *EncodeGetConfig(127, kAllChannels, 0);
  EXPECT_EQ(request.U8(24), 0xFF);
  EXPECT_EQ(request.U8(25), 0xFF);
  const std::vector<uint8_t> table(2880, 7);
  const Packet reply = *EncodeGetConfigReply(request, ResultCode::Ok, 2880, table);
  // Header bytes 16 to 31 must equal the request's. The loop starts past the body length in bytes
  // 4 to 7, which differs because the reply has a body of its own.
  for (size_t i = 16; i < kHeaderSize; ++i) {
    EXPECT_EQ(reply.U8(i), request.U8(i)) << i;
  }
  auto fragment = DecodeGetConfigReply(Wire(reply));
  ASSERT_TRUE(fragment.ok());
  EXPECT_EQ(fragment->channel, kAllChannels);
  EXPECT_EQ(fragment->data, table);

  const ConfigFragment write{402, 300, 93312, 32768, std::vector<uint8_t>(32768, 1), ResultCode::Ok, 0};
  const Packet set = *EncodeSetConfig(write);
  // The channel field is stored high byte first, the reverse of the body length in bytes 4 to 7. A
  // channel above 255 is used so that both bytes matter and a swap is noticed.
  EXPECT_EQ(set.U8(24), 0x01);  // channel 300 -> field 301 = 0x012D
  EXPECT_EQ(set.U8(25), 0x2D);
  EXPECT_EQ(*DecodeSetConfig(Wire(set)), write);
  // The answer is built from the request packet, which is where the command 402 checked below
  // comes from. The general result and the set result are separate fields and must not be mixed
  // up.
  const Packet answer = EncodeSetConfigReply(set, ResultCode::InvalidParameter, 3);
  EXPECT_TRUE(answer.body().empty());
  auto decoded = DecodeSetConfigReply(Wire(answer));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->setResult, 3);
  EXPECT_EQ(decoded->result, ResultCode::InvalidParameter);
  EXPECT_EQ(decoded->command, 402);
}

TEST(DevprotoRoundTrip, ProxyEmptyAnswerHoldsTheWholeRecord) {
  // The proxy answers command 125 for an offline member: request bytes 8..31 copied,
  // 1,180 zero bytes, total 0.
  const Packet request = *EncodeGetConfig(125, 0, 0);
  // Put together by hand because the total of 0 deliberately disagrees with the 1,180 body bytes.
  // The decoder must accept that and still hand over all the bytes.
  Packet answer(cmd::kGetConfigReply);
  for (size_t i = 8; i < kHeaderSize; ++i) answer.SetU8(i, request.U8(i));
  answer.SetBody(std::vector<uint8_t>(1180));
  auto f = DecodeGetConfigReply(Wire(answer));
  ASSERT_TRUE(f.ok()) << f.what();
  EXPECT_EQ(f->total, 0u);
  EXPECT_EQ(f->data.size(), 1180u);
}

TEST(DevprotoRoundTrip, NamesJoinAndSplit) {
  struct Case {
    std::vector<std::string> names;
    std::string text;
  };
  // Empty names keep their place: four names always need three separators, so two names and two
  // empty ones give "a&&b&&&&" and split back into four. Names are matched to channels by
  // position, and a dropped empty one would shift those after it.
  const Case cases[] = {
      {{"a", "b", "c", "d"}, "a&&b&&c&&d"},
      {{"a", "b", "", ""}, "a&&b&&&&"},
      {{"Gate"}, "Gate"},
      {{"Hof", "Tor"}, "Hof&&Tor"},
  };
  for (const Case& c : cases) {
    auto p = EncodeNamesReply(NamesKind::Channels, ResultCode::Ok, c.names);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(std::string(p->body().begin(), p->body().end()), c.text);
    auto back = DecodeNamesReply(Wire(*p));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->names, c.names);
  }
  // Splitting trims blanks, tabs and line ends around each name. An empty text gives no names at
  // all, not one empty name.
  EXPECT_EQ(SplitNames(" a \t&&\r\nb "), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitNames("").empty());
}

TEST(DevprotoRoundTrip, CutUtf8NeverSplitsASequence) {
  const std::string text = "ab\xC3\xA9\xE6\xB0\xB4";  // a b é 水
  // Indexed by the byte limit. The characters take 1, 1, 2 and 3 bytes, so a limit of 3 would cut
  // the third one and falls back to 2, and limits 4 to 6 all give 4. A limit of 8 exceeds the 7
  // bytes and returns the whole text.
  const size_t expected[] = {0, 1, 2, 2, 4, 4, 4, 7, 7};
  for (size_t max = 0; max <= 8; ++max) EXPECT_EQ(CutUtf8(text, max).size(), expected[max]) << max;
}

// Each of the thirteen device-message layouts reaches the client from its notification
// or old-style report.
TEST(DevprotoRoundTrip, DeviceMessagesFromNotifications) {
  struct Case {
    uint8_t kind;
    std::vector<uint8_t> states;
    size_t entries;
    uint32_t command;
  };
  // Each row goes from states to a notification body, over the wire and back into a message, whose
  // buffer must equal the starting states. The entries column repeats the number of states,
  // because the message builder is told it by its caller.
  const Case notifications[] = {
      {kind::kExternalAlarm, {0, 1}, 2, 0x2101}, {kind::kMotion, {1, 0, 1}, 3, 0x2102},
      {kind::kVideoLoss, {1}, 1, 0x2103},        {kind::kVideoCover, {0, 1}, 2, 0x2104},
      {kind::kSoundDetect, {1, 1}, 2, 0x2105},   {kind::kDiskFull, {1}, 1, 0x2106},
      {kind::kDiskError, {0, 0, 1}, 3, 0x2107},  {kind::kEncoderAlarm, {0, 1}, 2, 0x210a},
  };
  for (const Case& c : notifications) {
    const Packet p = *EncodeNotification({c.kind, NotificationBodyFromStates(c.kind, c.states)});
    auto n = DecodeNotification(Wire(p));
    ASSERT_TRUE(n.ok());
    const DeviceMessage m = MessageFromNotification(*n, c.entries);
    EXPECT_EQ(m.command, c.command);
    EXPECT_EQ(m.buffer, c.states) << int(c.kind);
  }
  // More than 32 channels: one byte per channel, even for the mask kinds.
  std::vector<uint8_t> many(40, 0);
  many[35] = 1;
  EXPECT_EQ(NotificationBodyFromStates(kind::kMotion, many), many);
  // Talk audio is a notification with no device message of its own, which the command 0 expresses.
  EXPECT_EQ(MessageFromNotification({kind::kTalkAudio, {1, 2}}, 2).command, 0u);
  // A notification is never empty: the encoder refuses what the decoder would.
  EXPECT_FALSE(EncodeNotification({kind::kExternalAlarm, {}}).ok());

  const AlarmReport reports[] = {
      {oldmsg::kAlarmState, std::vector<uint8_t>(kOldAlarmStateSize, 0)},
      {oldmsg::kVideoCover, {0, 1, 0, 0}},
      {oldmsg::kDiskFull, {1, 0, 0, 0}},
      {oldmsg::kDiskError, {5, 0, 0, 0}},
      {oldmsg::kSoundDetect, {1}},
  };
  for (const AlarmReport& r : reports) {
    auto p = EncodeAlarmReport(r);
    ASSERT_TRUE(p.ok()) << r.command;
    // A report must not be mistaken for the answer to one, whatever its message kind.
    EXPECT_FALSE(IsAlarmAnswer(*p));
    EXPECT_EQ(*DecodeAlarmReport(Wire(*p)), r);
  }
}

TEST(DevprotoRoundTrip, ReplyCodes) {
  struct Case {
    uint8_t request, reply;
  };
  // The replies follow no arithmetic rule, so they are pinned one by one. Many add 0x10, but 0xA5
  // and 0xA6 have theirs crossed (0xB6 and 0xB5), some codes reply under their own number and
  // others give 0.
  const Case cases[] = {
      {0xA2, 0xB2}, {0xA3, 0xB3}, {0xA4, 0xB4}, {0xA5, 0xB6}, {0xA6, 0xB5}, {0xA8, 0xB8},
      {0xC7, 0xBA}, {0x1D, 0xC0}, {0xCD, 0xE4}, {0xC1, 0xC1}, {0xC6, 0xC6}, {0x11, 0},
      {0x12, 0},    {0x68, 0},    {0xC2, 0},    {0xC9, 0},    {0xC0, 0},    {0x77, 0x77},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplyCodeFor(c.request), c.reply) << int(c.request);
}

}  // namespace
}  // namespace round_trip_test
}  // namespace tavix::devproto

namespace tavix::devproto {
namespace round_trip_test {
namespace {

// A century year is a leap year only when 400 divides it, so 29 February is valid in 2000 but not
// in 2100. The other rows step just outside a range: month 13, day 0 and hour 24.
TEST(DevprotoDeviceTime, DaysFollowTheMonthAndLeapYears) {
  struct Case {
    DeviceTime time;
    bool valid;
  } cases[] = {
      {{2026, 2, 28, 23, 59, 59}, true},
      {{2026, 2, 29, 0, 0, 0}, false},
      {{2024, 2, 29, 0, 0, 0}, true},
      {{2100, 2, 29, 0, 0, 0}, false},
      {{2000, 2, 29, 0, 0, 0}, true},
      {{2026, 2, 30, 0, 0, 0}, false},
      {{2026, 4, 31, 0, 0, 0}, false},
      {{2026, 12, 31, 0, 0, 0}, true},
      {{2026, 13, 1, 0, 0, 0}, false},
      {{2026, 1, 0, 0, 0, 0}, false},
      {{2026, 1, 1, 24, 0, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidDeviceTime(c.time), c.valid)
        << c.time.year << "-" << c.time.month << "-" << c.time.day << " " << c.time.hour;
  }
}

TEST(DeviceTimeTest, CivilSecondsIgnoreTheLocalZone) {
  // The tests run in a zone with summer time: a device clock reading on the change-over
  // night still counts every hour once.
  struct Case {
    DeviceTime time;
    int64_t seconds;
  };
  // The second row by hand: 10957 days from 1970 to 2000 plus 59 to 29 February make 11016 days,
  // or 951782400 seconds, and noon adds 43200. Each row is checked in both directions.
  const std::vector<Case> cases = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{2000, 2, 29, 12, 0, 0}, 951825600},
      {{2026, 3, 29, 2, 30, 0}, 1774751400},  // a local time the zone skips
      {{2026, 10, 25, 2, 30, 0}, 1792895400},  // a local time the zone has twice
      {{2037, 12, 31, 23, 59, 59}, 2145916799},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CivilSeconds(c.time), c.seconds) << c.time.year << "-" << c.time.month << "-" << c.time.day;
    EXPECT_EQ(CivilTime(c.seconds), c.time);
  }
  // Two clock hours apart must be 7200 seconds. A conversion through the local zone would lose the
  // skipped hour and give 3600.
  EXPECT_EQ(CivilSeconds({2026, 3, 29, 3, 0, 0}) - CivilSeconds({2026, 3, 29, 1, 0, 0}), 7200);
}

TEST(SessionPacketsTest, ConstantTimeEqualComparesWholeTexts) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  // A shorter text that is a prefix of the other must not match, whichever side it is on. The text
  // with a zero byte is built with its length, 3, so that it is kept whole; a comparison that
  // stopped at the zero would wrongly find it equal to "a".
  for (const Case& c : {Case{"", "", true}, Case{"abc", "abc", true}, Case{"abc", "abd", false},
                        Case{"abc", "ab", false}, Case{"ab", "abc", false}, Case{std::string("a\0b", 3), "a", false},
                        Case{"ä", "ä", true}}) {
    EXPECT_EQ(ConstantTimeEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(SessionPacketsTest, CredentialsMatchOnlyAsAPair) {
  EXPECT_TRUE(CredentialsMatch("admin", "secret", "admin", "secret"));
  EXPECT_FALSE(CredentialsMatch("admin", "wrong", "admin", "secret"));
  EXPECT_FALSE(CredentialsMatch("root", "secret", "admin", "secret"));
  // Both values are right but swapped. Each must match its own counterpart, so finding the two
  // somewhere among the expected ones is not enough.
  EXPECT_FALSE(CredentialsMatch("secret", "admin", "admin", "secret"));
}

}  // namespace
}  // namespace round_trip_test
}  // namespace tavix::devproto
