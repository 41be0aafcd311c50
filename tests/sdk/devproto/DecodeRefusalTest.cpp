// Malformed packets are refused with the reason, never read past their bytes.
#include <gtest/gtest.h>

#include <functional>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "tests/sdk/devproto/GoldenFiles.h"

namespace tavix::devproto {
namespace decode_refusal_test {
namespace {

// Feeds decoders packets with one thing wrong and compares the exact error, then checks the
// encoders' limits and the forms of the login request. Many cases load a recorded packet that
// parses, then overwrite a field or the body; others build the packet from its command number.
// Each table row holds a lambda, so a packet is made only when its row runs, and a shared helper
// reduces results of different types to one error value. The last test sends logins through
// encoder and decoder and compares what comes back. This loader returns an empty packet after a
// reported failure, because a fatal assertion cannot be used in a function that returns a value.
Packet FromGolden(const char* file) {
  const std::vector<uint8_t> bytes = test::LoadGolden(file);
  auto p = Packet::Parse(bytes.data(), bytes.size());
  EXPECT_TRUE(p.ok()) << file;
  return p.ok() ? *p : Packet();
}

template <class T>
DecodeError ErrorOf(const Result<T>& r) {
  // A packet that is wrongly accepted shows up as None, which then differs from the error the row
  // expects.
  return r.ok() ? DecodeError::None : r.error();
}

struct RefusalCase {
  const char* name;
  std::function<DecodeError()> decode;
  DecodeError expected;
};

TEST(DevprotoRefusal, MalformedPacketsAreRefused) {
  const RefusalCase cases[] = {
      {"login reply of 48 bytes",
       [] {
         Packet p = FromGolden("login_reply.hex");
         // 16 bytes of body behind the 32-byte header make the 48.
         p.SetBody(std::vector<uint8_t>(16));
         return ErrorOf(DecodeLoginReply(p));
       },
       DecodeError::LengthMismatch},
      {"login reply with login id 0",
       [] {
         Packet p = FromGolden("login_reply.hex");
         // Only the login id is changed, so the length checks still pass and the field check has
         // to catch it.
         p.SetU32(16, 0);
         return ErrorOf(DecodeLoginReply(p));
       },
       DecodeError::BadField},
      {"long login without separator",
       [] {
         Packet p = FromGolden("login_long.hex");
         p.SetBody(std::vector<uint8_t>{'a', 'b', 'c'});
         return ErrorOf(DecodeLoginRequest(p));
       },
       DecodeError::BadField},
      {"long login of 64 bytes",
       [] {
         Packet p = FromGolden("login_long.hex");
         // 31 + 2 + 31 = 64 bytes of text, one more than the longest login that the last test
         // sends successfully.
         std::string text = std::string(31, 'u') + "&&" + std::string(31, 'p');
         p.SetBody(reinterpret_cast<const uint8_t*>(text.data()), text.size());
         return ErrorOf(DecodeLoginRequest(p));
       },
       DecodeError::Oversized},
      {"registration with mark 6",
       [] {
         Packet p = FromGolden("registration_media.hex");
         // The mark is treated as part of what identifies the message, so a wrong one is reported
         // as WrongCommand and not as a bad field.
         p.SetU8(8, 6);
         return ErrorOf(DecodeRegistration(p));
       },
       DecodeError::WrongCommand},
      {"registration of 1,024 bytes",
       [] {
         Packet p = FromGolden("registration_media.hex");
         // The header is subtracted so that the whole packet, not the body, comes to 1,024 bytes.
         p.SetBody(std::vector<uint8_t>(1024 - kHeaderSize, 'x'));
         return ErrorOf(DecodeRegistration(p));
       },
       DecodeError::Oversized},
      {"registration for link 41",
       [] {
         Packet p = FromGolden("registration_media.hex");
         p.SetU8(28, 41);
         return ErrorOf(DecodeRegistration(p));
       },
       DecodeError::BadField},
      {"media bind of kind 3",
       [] {
         Packet p = FromGolden("media_bind_extra.hex");
         p.SetU8(12, 3);
         return ErrorOf(DecodeMediaBind(p));
       },
       DecodeError::BadField},
      {"record reply whose count exceeds the body",
       [] {
         Packet p = FromGolden("record_reply.hex");
         p.SetU32(12, 2);
         return ErrorOf(DecodeRecordReply(p));
       },
       DecodeError::LengthMismatch},
      {"record reply with a huge count",
       [] {
         Packet p = FromGolden("record_reply.hex");
         // The expected error is Oversized, so the count has to be bounded before it is
         // multiplied: the wrapped product of 8 would make a tiny body look plausible.
         p.SetU32(12, 0x0AAAAAAB);  // times 24 wraps a 32-bit product to 8
         return ErrorOf(DecodeRecordReply(p));
       },
       DecodeError::Oversized},
      {"record with month 13",
       [] {
         Packet p = FromGolden("record_reply.hex");
         std::vector<uint8_t> body = p.body();
         // Patches the month of the first record in place; the body keeps its length, so only the
         // date check can refuse it.
         body[3] = 13;
         p.SetBody(body);
         return ErrorOf(DecodeRecordReply(p));
       },
       DecodeError::BadField},
      {"configuration fragment past its total",
       [] {
         Packet p = FromGolden("get_config_reply.hex");
         // Moves the fragment's offset to 1 while its total and bytes stay, so its end lies beyond
         // the total.
         p.SetU32(20, 1);
         return ErrorOf(DecodeGetConfigReply(p));
       },
       DecodeError::BadField},
      {"configuration fragment with offset near 2^32",
       [] {
         Packet p = FromGolden("get_config_reply.hex");
         p.SetU32(12, 0xFFFFFFFF);
         // The total is 2^32 - 1 and the offset one less. Adding the body size in 32 bits would
         // wrap round to a small number that seems to fit, so the check must not rely on such a
         // sum.
         p.SetU32(20, 0xFFFFFFFE);
         return ErrorOf(DecodeGetConfigReply(p));
       },
       DecodeError::BadField},
      {"configuration fragment above 32 KB",
       [] {
         Packet p = FromGolden("get_config_reply.hex");
         // The total is raised above the fragment's size, so that the fragment's own limit is the
         // only rule broken.
         p.SetU32(12, 40000);
         p.SetBody(std::vector<uint8_t>(kMaxConfigFragment + 1));
         return ErrorOf(DecodeGetConfigReply(p));
       },
       DecodeError::Oversized},
      {"live channel form of 71 bytes",
       [] {
         Packet p = FromGolden("live_channel.hex");
         std::vector<uint8_t> body = p.body();
         // Drops one byte from a valid form: the length has to match exactly, not merely be large
         // enough.
         body.pop_back();
         p.SetBody(body);
         return ErrorOf(DecodeLiveChannelRequest(p));
       },
       DecodeError::LengthMismatch},
      {"live mask of 40 bytes",
       [] {
         Packet p = FromGolden("live_mask_48.hex");
         p.SetBody(std::vector<uint8_t>(8));
         return ErrorOf(DecodeLiveMaskRequest(p));
       },
       DecodeError::LengthMismatch},
      {"live data without a chunk",
       [] { return ErrorOf(DecodeLiveData(Packet(cmd::kLiveData))); },
       DecodeError::Truncated},
      {"state 0x101 of 8 bytes",
       [] {
         // The encoder accepts this body, so the length rule for the state is tested on the
         // decoding side.
         auto p = EncodeStateReply(kStateMultiPicture, ResultCode::Ok, std::vector<uint8_t>(8));
         return ErrorOf(DecodeStateReply(*p));
       },
       DecodeError::LengthMismatch},
      {"time control with a short body",
       [] {
         Packet p(cmd::kControl);
         p.SetU32(12, static_cast<uint32_t>(ControlType::SetTime));
         p.SetBody(std::vector<uint8_t>(20));
         return ErrorOf(DecodeControl(p));
       },
       DecodeError::LengthMismatch},
      {"alarm output record not starting with 12",
       [] {
         Packet p(cmd::kControl);
         p.SetU32(12, static_cast<uint32_t>(ControlType::SetAlarmOutput));
         // All twelve bytes are zero, so the leading field reads 0 where 12 is required.
         p.SetBody(std::vector<uint8_t>(12));
         return ErrorOf(DecodeControl(p));
       },
       DecodeError::BadField},
      {"old-style alarm state of 55 bytes",
       [] {
         Packet p(cmd::kAlarmAnswer);
         p.SetU8(8, kAlarmReportMark);
         p.SetU32(12, oldmsg::kAlarmState);
         p.SetBody(std::vector<uint8_t>(55));
         return ErrorOf(DecodeAlarmReport(p));
       },
       DecodeError::LengthMismatch},
      {"names with a NUL",
       [] {
         Packet p(cmd::kNamesReply);
         p.SetU8(8, 1);
         // The NUL sits between two letters, so cutting the text at it would silently lose the
         // rest; the decoder refuses instead.
         p.SetBody(std::vector<uint8_t>{'a', 0, 'b'});
         return ErrorOf(DecodeNamesReply(p));
       },
       DecodeError::BadText},
      {"playback data event with bytes",
       [] {
         Packet p(cmd::kPlayData);
         p.SetU8(8, 1);
         p.SetU8(9, static_cast<uint8_t>(PlayEvent::End));
         // An End event is a bare signal and may not carry data, so three bytes of body are an
         // error.
         p.SetBody(std::vector<uint8_t>(3));
         return ErrorOf(DecodePlayData(p));
       },
       DecodeError::BadField},
      {"playback for channel field 0",
       [] { return ErrorOf(DecodePlayStop(Packet(cmd::kPlayStop))); },
       DecodeError::BadField},
      {"device log count beyond the body",
       [] {
         Packet p(cmd::kDeviceLogReply);
         // One entry is announced but the body is empty.
         p.SetU32(12, 1);
         return ErrorOf(DecodeDeviceLogReply(p));
       },
       DecodeError::LengthMismatch},
      {"wrong command",
       [] { return ErrorOf(DecodeLoginReply(FromGolden("heartbeat.hex"))); },
       DecodeError::WrongCommand},
  };
  for (const RefusalCase& c : cases) {
    // The case name is printed on failure, as the line number would be the same for each row.
    EXPECT_EQ(c.decode(), c.expected) << c.name;
  }
}

TEST(DevprotoRefusal, EncodersRefuseValuesTheLayoutCannotCarry) {
  struct Case {
    const char* name;
    // Only success or refusal is compared here, not the reason for it.
    std::function<bool()> encodes;
  };
  // The values lie just past a limit or break a rule of the text form: "&&" separates names, so it
  // may not occur inside one. The configuration fragment has offset 2 and three bytes, ending at 5
  // in a total of 4.
  const Case cases[] = {
      {"user name of 32 bytes", [] { return EncodeLoginRequest({std::string(32, 'u'), "p", 0}).ok(); }},
      {"long login text of 64 bytes",
       [] { return EncodeLoginRequest({std::string(31, 'u'), std::string(31, 'p'), 0}).ok(); }},
      {"user name with &&", [] { return EncodeLoginRequest({"a&&b", "p", 0}).ok(); }},
      {"device id of 128 bytes", [] { return EncodeRegistration({std::string(128, 'd'), 0}).ok(); }},
      {"empty device id", [] { return EncodeRegistration({"", 0}).ok(); }},
      {"name of 32 bytes", [] { return EncodeNamesReply(NamesKind::Channels, ResultCode::Ok, {std::string(32, 'n')}).ok(); }},
      {"name with &&", [] { return EncodeSetChannelNames({"a&&b"}).ok(); }},
      {"record query for 2,001 records",
       [] { return EncodeRecordQuery({0, 0, 2001, {2026, 1, 1, 0, 0, 0}, {2026, 1, 2, 0, 0, 0}, ""}).ok(); }},
      {"record of year 1999",
       [] {
         WireRecord r;
         // Only the start lies in 1999; the end is in 2000, so a single date out of range is
         // enough for a refusal.
         r.start = {1999, 1, 1, 0, 0, 0};
         r.end = {2000, 1, 1, 0, 0, 0};
         return EncodeRecordReply(0, ResultCode::Ok, {r}).ok();
       }},
      {"live chunk above the limit",
       [] {
         LiveData d;
         d.data.assign(kMaxBodySize + 1, 0);
         return EncodeLiveData(d).ok();
       }},
      {"configuration fragment past the total",
       [] { return EncodeSetConfig({17, kDeviceWide, 4, 2, {1, 2, 3}, ResultCode::Ok, 0}).ok(); }},
      {"talk start without format", [] { return EncodeTalkRequest({true, {}}).ok(); }},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.encodes()) << c.name;
}

TEST(DevprotoRefusal, LoginEdgeLengthsPickTheirForm) {
  struct Case {
    std::string user, password;
    size_t body;
  };
  // Names and passwords of up to 8 bytes travel in the header and leave the body empty. One byte
  // more in either switches to text joined by "&&": 8 + 2 + 9 = 19, 31 + 2 + 0 = 33 and 30 + 2 +
  // 31 = 63.
  const Case cases[] = {
      {"admin", "12345678", 0},
      {"12345678", "123456789", 19},
      {std::string(31, 'u'), "", 33},
      {std::string(30, 'u'), std::string(31, 'p'), 63},
  };
  for (const Case& c : cases) {
    auto p = EncodeLoginRequest({c.user, c.password, 0});
    ASSERT_TRUE(p.ok()) << c.user;
    EXPECT_EQ(p->body().size(), c.body);
    // Decoding has to recognise the form by itself, and an empty password must come back empty.
    auto back = DecodeLoginRequest(*p);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->user, c.user);
    EXPECT_EQ(back->password, c.password);
  }
}

}  // namespace
}  // namespace decode_refusal_test
}  // namespace tavix::devproto
