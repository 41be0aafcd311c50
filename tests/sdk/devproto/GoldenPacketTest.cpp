// Packets built by the codec match the hand-written bytes of the protocol document, and
// the hand-written bytes decode to the values they were written from.
#include <gtest/gtest.h>

#include <functional>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "tests/sdk/devproto/GoldenFiles.h"

namespace tavix::devproto {
namespace golden_packet_test {
namespace {

using test::LoadGolden;

// The login_reply case uses this summary twice, as the encoder's input and as the value the
// decoded summary must equal. A changed field therefore needs the matching bytes changed in
// login_reply.hex.
DeviceSummary GoldenSummary() {
  DeviceSummary s;
  s.alarmInputs = 4;
  s.alarmOutputs = 2;
  s.channels = 16;
  s.channelsCopy = 16;
  s.disks = 1;
  s.talkChannels = 1;
  s.serial = "TVX0001";
  return s;
}

// Shared by both directions of the record_reply case, so it has to agree with record_reply.hex in
// every field. The times are inclusive to the second: 8:00:00 to 8:14:59 is the last second before
// 8:15.
WireRecord GoldenRecord() {
  WireRecord r;
  r.channelLow = 5;
  r.recordType = 1;
  r.start = {2026, 12, 17, 8, 0, 0};
  r.end = {2026, 12, 17, 8, 14, 59};
  r.sizeKb = 20480;
  r.serial = 42;
  return r;
}

// Unwraps an encoder's result inside an expression. A fatal assertion needs a void function, so a
// failed encode is recorded with EXPECT and an empty packet is returned; the byte comparison in
// the calling test then runs on that packet instead of reading a missing value.
Packet Must(Result<Packet> r) {
  EXPECT_TRUE(r.ok()) << r.what();
  return r.ok() ? *r : Packet();
}

// Ties one golden file to both directions: encode must give exactly its bytes, and check must
// accept the packet parsed from them. The two table tests each use one of the functions, so a new
// row is covered both ways at once.
struct GoldenCase {
  const char* file;
  std::function<Packet()> encode;
  // Decodes the golden packet and checks what it carries.
  std::function<void(const Packet&)> check;
};

// The single table behind both tests. The check functions return void, so a fatal assertion in one
// leaves only that function, and the loop in DocumentedBytesDecode goes on to the next file.
std::vector<GoldenCase> Cases() {
  return {
      {"login_short.hex", [] { return Must(EncodeLoginRequest({"admin", "12345", 0})); },
       [](const Packet& p) {
         auto r = DecodeLoginRequest(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(*r, (LoginRequest{"admin", "12345", 0}));
       }},
      {"login_long.hex", [] { return Must(EncodeLoginRequest({"operator", "secret123", 0})); },
       [](const Packet& p) {
         auto r = DecodeLoginRequest(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(*r, (LoginRequest{"operator", "secret123", 0}));
       }},
      {"login_reply.hex",
       [] { return EncodeLoginReply({LoginStatus::LoggedIn, 0, 16, 0x12345678, GoldenSummary()}); },
       [](const Packet& p) {
         auto r = DecodeLoginReply(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(r->loginId, 0x12345678u);
         EXPECT_EQ(r->channels, 16);
         EXPECT_EQ(r->summary, GoldenSummary());
       }},
      {"login_refused.hex",
       [] {
         return EncodeLoginReply({LoginStatus::Refused, static_cast<uint8_t>(LoginRefusal::WrongPassword), 0, 0, {}});
       },
       [](const Packet& p) {
         auto r = DecodeLoginReply(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(r->status, LoginStatus::Refused);
         // The reason travels as a plain byte. The encoder side casts LoginRefusal::WrongPassword
         // into the same field, so that enumerator has to keep the value 1 for both directions to
         // agree with the file.
         EXPECT_EQ(r->reason, 1);
       }},
      {"heartbeat.hex", [] { return EncodeHeartbeat(); },
       [](const Packet& p) { EXPECT_EQ(p.command(), cmd::kHeartbeat); }},
      {"media_bind_extra.hex", [] { return EncodeMediaBind({0x12345678, MediaLinkKind::Extra, 17, ResultCode::Ok}); },
       [](const Packet& p) {
         auto r = DecodeMediaBind(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(*r, (MediaBind{0x12345678, MediaLinkKind::Extra, 17, ResultCode::Ok}));
       }},
      {"registration_media.hex", [] { return Must(EncodeRegistration({"CAM-7", 3})); },
       [](const Packet& p) {
         auto r = DecodeRegistration(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(*r, (Registration{"CAM-7", 3}));
       }},
      {"get_config_125.hex", [] { return Must(EncodeGetConfig(125, 2, 0)); },
       [](const Packet& p) {
         auto r = DecodeGetConfig(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(r->command, 125);
         EXPECT_EQ(r->channel, 2);
         EXPECT_EQ(r->offset, 0u);
       }},
      {"get_config_reply.hex",
       [] { return Must(EncodeGetConfigReply(Must(EncodeGetConfig(8, kDeviceWide, 0)), ResultCode::Ok, 4, {5, 0, 0, 0})); },
       [](const Packet& p) {
         // The command 8 and the channel were given only to the request packet that the reply was
         // built from, so these checks also show that the reply carries them over. The total of 4
         // equals the size of the data: the whole value fits in one fragment.
         auto r = DecodeGetConfigReply(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(r->command, 8);
         EXPECT_EQ(r->channel, kDeviceWide);
         EXPECT_EQ(r->total, 4u);
         EXPECT_EQ(r->data, (std::vector<uint8_t>{5, 0, 0, 0}));
       }},
      {"live_mask_48.hex",
       [] {
         LiveMaskRequest r;
         // Every action starts as 2 and only index 3 becomes 1, so a mask read one place off shows
         // up: the check below wants 1 at index 3 and 2 at index 4.
         r.actions.fill(2);
         r.actions[3] = 1;
         // The empty braces zero the array. Without them the fifteen entries not set here would be
         // indeterminate and the encoded bytes could not be compared with a file.
         std::array<uint8_t, 16> streams{};
         streams[3] = 1;
         r.streams = streams;
         return EncodeLiveMaskRequest(r);
       },
       [](const Packet& p) {
         auto r = DecodeLiveMaskRequest(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(r->actions[3], 1);
         EXPECT_EQ(r->actions[4], 2);
         // The stream list is optional in the request, so its presence has to be established
         // before it is dereferenced.
         ASSERT_TRUE(r->streams.has_value());
         EXPECT_EQ((*r->streams)[3], 1);
       }},
      {"live_channel.hex", [] { return EncodeLiveChannelRequest({20, 1, true}); },
       [](const Packet& p) {
         auto r = DecodeLiveChannelRequest(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(*r, (LiveChannelRequest{20, 1, true}));
       }},
      {"record_reply.hex", [] { return Must(EncodeRecordReply(5, ResultCode::Ok, {GoldenRecord()})); },
       [](const Packet& p) {
         auto r = DecodeRecordReply(p);
         ASSERT_TRUE(r.ok()) << r.what();
         EXPECT_EQ(r->channel, 5);
         ASSERT_EQ(r->records.size(), 1u);
         EXPECT_EQ(r->records[0], GoldenRecord());
       }},
      {"notification_motion.hex",
       [] {
         return Must(EncodeNotification({kind::kMotion, NotificationBodyFromStates(kind::kMotion, {0, 1, 1, 0})}));
       },
       [](const Packet& p) {
         auto n = DecodeNotification(p);
         ASSERT_TRUE(n.ok()) << n.what();
         // The caller supplies the number of entries, here 4, and the message buffer comes back
         // with one byte per entry, the same states the encoder side started from.
         const DeviceMessage m = MessageFromNotification(*n, 4);
         EXPECT_EQ(m.command, 0x2102u);
         EXPECT_EQ(m.buffer, (std::vector<uint8_t>{0, 1, 1, 0}));
       }},
      {"alarm_answer.hex", [] { return EncodeAlarmAnswer(); },
       [](const Packet& p) { EXPECT_TRUE(IsAlarmAnswer(p)); }},
  };
}

TEST(DevprotoGolden, EncodersProduceTheDocumentedBytes) {
  for (const GoldenCase& c : Cases()) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> golden = LoadGolden(c.file);
    // LoadGolden gives an empty vector when the file cannot be opened. This stops the test there
    // with a clear size failure; as a fatal assertion in the test body it also skips the remaining
    // cases.
    ASSERT_GE(golden.size(), kHeaderSize);
    EXPECT_EQ(c.encode().Serialize(), golden);
  }
}

TEST(DevprotoGolden, DocumentedBytesDecode) {
  for (const GoldenCase& c : Cases()) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> golden = LoadGolden(c.file);
    auto packet = Packet::Parse(golden.data(), golden.size());
    ASSERT_TRUE(packet.ok()) << packet.what();
    c.check(*packet);
  }
}

TEST(DevprotoGolden, StreamFrameMatchesTheDocumentedHeader) {
  const std::vector<uint8_t> golden = LoadGolden("frame_key.hex");
  FrameHeader h;
  h.type = static_cast<uint8_t>(FrameType::VideoKey);
  h.codec = static_cast<uint8_t>(FrameCodec::H264);
  h.width = 704;
  h.height = 576;
  // This value needs more than 32 bits, so a timestamp cut to 32 bits anywhere in encoding or
  // decoding would fail the comparison.
  h.timestampMs = 1800000000000;
  h.frameNumber = 7;
  h.fps = 25;
  const uint8_t payload[] = {0, 0, 0, 1};
  auto encoded = EncodeFrame(h, payload, sizeof payload);
  ASSERT_TRUE(encoded.ok());
  EXPECT_EQ(*encoded, golden);

  auto decoded = DecodeFrameHeader(golden.data(), golden.size());
  ASSERT_TRUE(decoded.ok()) << decoded.what();
  // The header passed to the encoder left the payload length unset, while the decoded one reports
  // the 4 payload bytes. The expected header gets that length only now, before the two are
  // compared as a whole.
  h.payloadLength = 4;
  EXPECT_EQ(*decoded, h);
}

}  // namespace
}  // namespace golden_packet_test
}  // namespace tavix::devproto
