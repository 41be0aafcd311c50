/*
 * Translates live video, PTZ, playback and talk messages between plain structs and wire packets.
 * Small fields sit at fixed header offsets from byte 8 on, while masks of streams, file records,
 * time spans, audio formats and media chunks travel in the body. Decoders check the command first,
 * because the same header bytes mean different things under different commands, then check sizes
 * and ranges before building the struct. Failures come back as a DecodeError with a text, and the
 * functions share no state, so an encoder and its decoder must be changed together.
 */
#include "sdk/devproto/MediaPackets.h"

#include <cstring>

#include "sdk/devproto/ByteOrder.h"

namespace tavix::devproto {

namespace {

constexpr size_t kChannelFormSize = 72;
// The offsets below count from the body, so packet byte 32 is body byte 0 and the body must be
// exactly this long.
constexpr size_t kChannelFormBody = kChannelFormSize - kHeaderSize;

// Body offsets of the channel form.
constexpr size_t kFormChannel = 0;     // packet 32..35
constexpr size_t kFormStream = 12;     // packet 44..47
constexpr size_t kFormStreamCopy = 20; // packet 52..55
constexpr size_t kFormStart = 24;      // packet 56

// Playback packets carry the channel plus one in byte 8: 0 travels as 1 and 254 as 255. Channel
// 255 is refused because it would wrap to 0, the value ReadChannelField rejects.
Result<uint8_t> ChannelField(int channel) {
  if (channel < 0 || channel > 254) return {DecodeError::BadField, "channel out of range"};
  return static_cast<uint8_t>(channel + 1);
}

// Undoes ChannelField. Zero has to fail here, or the caller would receive channel -1.
Result<int> ReadChannelField(const Packet& p) {
  if (p.U8(8) == 0) return {DecodeError::BadField, "channel field 0"};
  return p.U8(8) - 1;
}

}  // namespace

Packet EncodeLiveMaskRequest(const LiveMaskRequest& r) {
  Packet p(cmd::kLiveStart);
  for (size_t i = 0; i < kMaskChannels; ++i) p.SetU8(8 + i, r.actions[i]);
  // The presence of the body is what tells the receiver that stream types were given; without it
  // the packet is the bare header.
  if (r.streams) p.SetBody(r.streams->data(), kMaskChannels);
  return p;
}

// Shares its command with the mask form, so the marker in byte 28 is what makes the receiver read
// the body as a channel request. The channel goes out 0-based here, unlike in the playback
// packets.
Packet EncodeLiveChannelRequest(const LiveChannelRequest& r) {
  Packet p(cmd::kLiveStart);
  p.SetU8(28, kLiveChannelForm);
  std::vector<uint8_t> body(kChannelFormBody);
  WriteU32(body.data() + kFormChannel, r.channel);
  WriteU32(body.data() + kFormStream, r.streamType);
  // Both copies must hold the same value, since DecodeLiveChannelRequest reads only this second
  // one.
  WriteU32(body.data() + kFormStreamCopy, r.streamType);
  body[kFormStart] = r.start ? 1 : 0;
  p.SetBody(std::move(body));
  return p;
}

bool IsLiveChannelForm(const Packet& p) { return p.command() == cmd::kLiveStart && p.U8(28) == kLiveChannelForm; }

Result<LiveMaskRequest> DecodeLiveMaskRequest(const Packet& p) {
  // The channel form is turned away before the size test, so it is reported as a different request
  // and not as a mask of bad length.
  if (p.command() != cmd::kLiveStart || IsLiveChannelForm(p)) return {DecodeError::WrongCommand, "not a live mask request"};
  if (!p.body().empty() && p.body().size() != kMaskChannels) {
    return {DecodeError::LengthMismatch, "live mask request of neither 32 nor 48 bytes"};
  }
  LiveMaskRequest r;
  for (size_t i = 0; i < kMaskChannels; ++i) r.actions[i] = p.U8(8 + i);
  // An absent body leaves streams unset, which differs from sixteen zeros: those would name the
  // main stream for each channel.
  if (!p.body().empty()) {
    std::array<uint8_t, kMaskChannels> streams{};
    std::memcpy(streams.data(), p.body().data(), kMaskChannels);
    r.streams = streams;
  }
  return r;
}

Result<LiveChannelRequest> DecodeLiveChannelRequest(const Packet& p) {
  if (!IsLiveChannelForm(p)) return {DecodeError::WrongCommand, "not a live channel request"};
  // This size check must stay ahead of the reads below, which index the raw body pointer up to
  // byte 24.
  if (p.body().size() != kChannelFormBody) return {DecodeError::LengthMismatch, "live channel request is not 72 bytes"};
  const uint8_t* b = p.body().data();
  if (b[kFormStart] > 1) return {DecodeError::BadField, "live channel request neither starts nor stops"};
  return LiveChannelRequest{ReadU32(b + kFormChannel), ReadU32(b + kFormStreamCopy), b[kFormStart] == 1};
}

Result<Packet> EncodeLiveData(const LiveData& d) {
  if (d.data.empty() || d.data.size() > kMaxBodySize) return {DecodeError::Oversized, "live chunk must have 1..51,168 bytes"};
  Packet p(cmd::kLiveData);
  p.SetU8(8, d.channel);
  p.SetU8(9, d.streamType);
  p.SetU32(12, d.sequence);
  // Tells the receiver which request form the stream belongs to; DecodeLiveData treats a value
  // other than the marker as the mask form.
  p.SetU8(28, d.channelForm ? kLiveChannelForm : 0);
  p.SetBody(d.data);
  return p;
}

Result<LiveData> DecodeLiveData(const Packet& p) {
  if (p.command() != cmd::kLiveData) return {DecodeError::WrongCommand, "not live data"};
  if (p.body().empty()) return {DecodeError::Truncated, "live data without a chunk"};
  if (p.body().size() > kMaxBodySize) return {DecodeError::Oversized, "live chunk too large"};
  return LiveData{p.U8(8), p.U8(9), p.U32(12), p.U8(28) == kLiveChannelForm, p.body()};
}

// Applies the same checks as the Packet overload but hands out the body pointer instead of a
// copied vector, so the result must not outlive the packet's buffer.
Result<LiveDataView> DecodeLiveData(const PacketView& p) {
  if (p.command() != cmd::kLiveData) return {DecodeError::WrongCommand, "not live data"};
  if (p.bodySize == 0) return {DecodeError::Truncated, "live data without a chunk"};
  if (p.bodySize > kMaxBodySize) return {DecodeError::Oversized, "live chunk too large"};
  return LiveDataView{p.U8(8), p.U8(9), p.U32(12), p.U8(28) == kLiveChannelForm, p.body, p.bodySize};
}

Packet EncodePtz(const PtzCommand& c) {
  Packet p(cmd::kPtz);
  p.SetU8(8, c.command);
  // The channel is written unshifted here, without the plus one of the playback commands.
  p.SetU8(9, c.channel);
  p.SetU8(10, c.stop ? 1 : 0);
  p.SetU32(12, c.param1);
  p.SetU32(16, c.param2);
  p.SetU32(20, c.param3);
  return p;
}

Result<PtzCommand> DecodePtz(const Packet& p) {
  if (p.command() != cmd::kPtz) return {DecodeError::WrongCommand, "not a PTZ command"};
  if (!p.body().empty()) return {DecodeError::LengthMismatch, "PTZ command with a body"};
  if (p.U8(10) > 1) return {DecodeError::BadField, "PTZ stop flag neither 0 nor 1"};
  return PtzCommand{p.U8(8), p.U8(9), p.U8(10) == 1, p.U32(12), p.U32(16), p.U32(20)};
}

// The command itself tells the receiver which body follows: one file record, or a start time
// followed by an end time. Only the members matching byFile are read, so the others may stay at
// their defaults.
Result<Packet> EncodePlayStart(const PlayStart& s) {
  auto field = ChannelField(s.channel);
  if (!field) return {field.error(), field.what()};
  Packet p(s.byFile ? cmd::kPlayByFile : cmd::kPlayByTime);
  p.SetU8(8, *field);
  p.SetU8(9, s.download ? 1 : 0);
  std::vector<uint8_t> body;
  if (s.byFile) {
    body.resize(kWireRecordSize);
    if (!EncodeWireRecord(s.file, body.data())) return {DecodeError::BadField, "invalid file record"};
  } else {
    // Both times are validated before any byte is written, so a bad span yields an error and no
    // packet.
    if (!IsValidDeviceTime(s.start) || !IsValidDeviceTime(s.end)) return {DecodeError::BadField, "invalid time in span"};
    body.resize(2 * kDeviceTimeSize);
    EncodeDeviceTime(s.start, body.data());
    EncodeDeviceTime(s.end, body.data() + kDeviceTimeSize);
  }
  p.SetBody(std::move(body));
  return p;
}

Result<PlayStart> DecodePlayStart(const Packet& p) {
  if (p.command() != cmd::kPlayByTime && p.command() != cmd::kPlayByFile) {
    return {DecodeError::WrongCommand, "not a playback start"};
  }
  auto channel = ReadChannelField(p);
  if (!channel) return {channel.error(), channel.what()};
  if (p.U8(9) > 1) return {DecodeError::BadField, "playback mode neither play nor download"};
  PlayStart s;
  s.channel = *channel;
  s.download = p.U8(9) == 1;
  s.byFile = p.command() == cmd::kPlayByFile;
  if (s.byFile) {
    // The record and time decoders get a bare pointer without a length, so the exact size has to
    // be established first, here and for the span below.
    if (p.body().size() != kWireRecordSize) return {DecodeError::LengthMismatch, "file record is not 24 bytes"};
    auto record = DecodeWireRecord(p.body().data());
    if (!record) return {record.error(), record.what()};
    s.file = *record;
    return s;
  }
  if (p.body().size() != 2 * kDeviceTimeSize) return {DecodeError::LengthMismatch, "time span is not 48 bytes"};
  s.start = DecodeDeviceTime(p.body().data());
  s.end = DecodeDeviceTime(p.body().data() + kDeviceTimeSize);
  // The raw bytes must be decoded before validity can be judged, so s is returned only once both
  // times pass.
  if (!IsValidDeviceTime(s.start) || !IsValidDeviceTime(s.end)) return {DecodeError::BadField, "invalid time in span"};
  return s;
}

Result<Packet> EncodePlayStop(int channel) {
  auto field = ChannelField(channel);
  if (!field) return {field.error(), field.what()};
  Packet p(cmd::kPlayStop);
  p.SetU8(8, *field);
  return p;
}

Result<int> DecodePlayStop(const Packet& p) {
  if (p.command() != cmd::kPlayStop) return {DecodeError::WrongCommand, "not a playback stop"};
  return ReadChannelField(p);
}

Result<Packet> EncodePlaySeek(const PlaySeek& s) {
  auto field = ChannelField(s.channel);
  if (!field) return {field.error(), field.what()};
  // One target is enough, and a negative value marks the unused one. Seeking to 90 seconds sends
  // 90 in bytes 12..15 and, with positionKb at -1, 0xFFFFFFFF in bytes 16..19.
  if (s.timeOffset < 0 && s.positionKb < 0) return {DecodeError::BadField, "seek without a target"};
  Packet p(cmd::kPlaySeek);
  p.SetU8(8, *field);
  p.SetU32(12, static_cast<uint32_t>(s.timeOffset));
  p.SetU32(16, static_cast<uint32_t>(s.positionKb));
  return p;
}

Result<PlaySeek> DecodePlaySeek(const Packet& p) {
  if (p.command() != cmd::kPlaySeek) return {DecodeError::WrongCommand, "not a playback seek"};
  auto channel = ReadChannelField(p);
  if (!channel) return {channel.error(), channel.what()};
  PlaySeek s{*channel, static_cast<int32_t>(p.U32(12)), static_cast<int32_t>(p.U32(16))};
  // The cast above turns 0xFFFFFFFF back into -1, the one negative value accepted, and at least
  // one of the two targets must be 0 or more.
  if (s.timeOffset < -1 || s.positionKb < -1 || (s.timeOffset < 0 && s.positionKb < 0)) {
    return {DecodeError::BadField, "seek without a valid target"};
  }
  return s;
}

Result<Packet> EncodePlayPace(const PlayPace& pace) {
  auto field = ChannelField(pace.channel);
  if (!field) return {field.error(), field.what()};
  // The range applies to pause and resume as well, so their speed must also lie within it; the
  // default 0 does. A speed of -2 travels as 0xFFFFFFFE and is cast back by DecodePlayPace.
  if (pace.speed < -4 || pace.speed > 4) return {DecodeError::BadField, "speed out of range"};
  Packet p(cmd::kPlayPace);
  p.SetU8(8, *field);
  p.SetU8(9, static_cast<uint8_t>(pace.action));
  p.SetU32(12, static_cast<uint32_t>(pace.speed));
  return p;
}

Result<PlayPace> DecodePlayPace(const Packet& p) {
  if (p.command() != cmd::kPlayPace) return {DecodeError::WrongCommand, "not a playback pace"};
  auto channel = ReadChannelField(p);
  if (!channel) return {channel.error(), channel.what()};
  const uint8_t action = p.U8(9);
  // Checked before the cast below, so that a PaceAction never holds a number without an
  // enumerator.
  if (action < 1 || action > 3) return {DecodeError::BadField, "unknown pace action"};
  const int32_t speed = static_cast<int32_t>(p.U32(12));
  if (speed < -4 || speed > 4) return {DecodeError::BadField, "speed out of range"};
  return PlayPace{*channel, static_cast<PaceAction>(action), speed};
}

Result<Packet> EncodePlayData(const PlayData& d) {
  auto field = ChannelField(d.channel);
  if (!field) return {field.error(), field.what()};
  if (d.data.size() > kMaxBodySize) return {DecodeError::Oversized, "playback chunk too large"};
  // Equal sides mean a contradiction: a data event without bytes, or another event with some. The
  // decoder repeats the test, so a receiver can rely on a chunk being present exactly when the
  // event is Data.
  if ((d.event == PlayEvent::Data) == d.data.empty()) return {DecodeError::BadField, "only data events carry bytes"};
  Packet p(cmd::kPlayData);
  p.SetResult(d.result);
  p.SetU8(8, *field);
  p.SetU8(9, static_cast<uint8_t>(d.event));
  p.SetU32(12, d.counter);
  p.SetU32(16, d.totalKb);
  p.SetU32(20, d.timeOffset);
  p.SetBody(d.data);
  return p;
}

Result<PlayData> DecodePlayData(const Packet& p) {
  if (p.command() != cmd::kPlayData) return {DecodeError::WrongCommand, "not playback data"};
  auto channel = ReadChannelField(p);
  if (!channel) return {channel.error(), channel.what()};
  const uint8_t event = p.U8(9);
  // The bound is the last PlayEvent value, Stopped; a new event needs it raised, or its packets
  // are refused here.
  if (event > 4) return {DecodeError::BadField, "unknown playback event"};
  PlayData d{*channel, static_cast<PlayEvent>(event), p.result(), p.U32(12), p.U32(16), p.U32(20), p.body()};
  if ((d.event == PlayEvent::Data) == d.data.empty()) return {DecodeError::BadField, "only data events carry bytes"};
  return d;
}

Result<Packet> EncodeTalkRequest(const TalkRequest& r) {
  // The condition picks the rule by direction: a start must bring the full format, a stop must
  // bring nothing. DecodeTalkRequest applies the same test to the received body.
  if (r.start ? r.format.size() != kTalkFormatSize : !r.format.empty()) {
    return {DecodeError::LengthMismatch, "talk start needs the 76-byte format, stop none"};
  }
  Packet p(cmd::kTalk);
  p.SetU8(8, r.start ? 1 : 0);
  p.SetBody(r.format);
  return p;
}

Result<TalkRequest> DecodeTalkRequest(const Packet& p) {
  if (p.command() != cmd::kTalk) return {DecodeError::WrongCommand, "not a talk request"};
  if (p.U8(8) > 1) return {DecodeError::BadField, "talk neither starts nor stops"};
  TalkRequest r{p.U8(8) == 1, p.body()};
  if (r.start ? r.format.size() != kTalkFormatSize : !r.format.empty()) {
    return {DecodeError::LengthMismatch, "talk start needs the 76-byte format, stop none"};
  }
  return r;
}

Packet EncodeTalkReply(ResultCode result) { return MakeBareReply(cmd::kTalkReply, result); }

Result<Packet> EncodeTalkAudio(const std::vector<uint8_t>& audio) {
  // Longer audio is refused and not split, so the caller has to cut it into chunks that fit one
  // body.
  if (audio.empty() || audio.size() > kMaxBodySize) return {DecodeError::Oversized, "talk audio must have 1..51,168 bytes"};
  Packet p(cmd::kTalkAudio);
  p.SetBody(audio);
  return p;
}

}  // namespace tavix::devproto
