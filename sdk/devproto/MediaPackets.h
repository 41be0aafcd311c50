#pragma once
// Live video (0x11 / 0xBC), PTZ (0x12), playback and download (0xC2, 0xCB, 0xC9, 0xCA,
// 0xCC / 0xBB) and talk (0xCD / 0xE4, 0xCE).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sdk/devproto/Packet.h"
#include "sdk/devproto/RecordPackets.h"

namespace tavix::devproto {

inline constexpr uint8_t kLiveChannelForm = 10;
inline constexpr size_t kMaskChannels = 16;

enum class LiveAction : uint8_t { Stop = 0, Start = 1, NoChange = 2 };
enum class StreamType : uint8_t { Main = 0, Extra1 = 1, Extra2 = 2 };

// 0x11, mask form: one action per channel 0..15; with streams, the 48-byte form.
struct LiveMaskRequest {
  std::array<uint8_t, kMaskChannels> actions{};  // LiveAction values
  std::optional<std::array<uint8_t, kMaskChannels>> streams;
  bool operator==(const LiveMaskRequest&) const = default;
};

// 0x11, channel form (byte 28 = 10, 72 bytes).
struct LiveChannelRequest {
  uint32_t channel = 0;
  uint32_t streamType = 0;
  bool start = true;
  bool operator==(const LiveChannelRequest&) const = default;
};

Packet EncodeLiveMaskRequest(const LiveMaskRequest& request);
Packet EncodeLiveChannelRequest(const LiveChannelRequest& request);
bool IsLiveChannelForm(const Packet& packet);
Result<LiveMaskRequest> DecodeLiveMaskRequest(const Packet& packet);
// Reads the stream type from bytes 52..55 (the copy a proxy keeps in step).
Result<LiveChannelRequest> DecodeLiveChannelRequest(const Packet& packet);

// 0xBC live data: one chunk of the device stream.
struct LiveData {
  uint8_t channel = 0;
  uint8_t streamType = 0;
  uint32_t sequence = 0;
  bool channelForm = false;
  std::vector<uint8_t> data;
  bool operator==(const LiveData&) const = default;
};

Result<Packet> EncodeLiveData(const LiveData& data);
// A chunk must have 1..51,168 bytes.
Result<LiveData> DecodeLiveData(const Packet& packet);

// The same fields with the chunk read in place, for the receive path: `data` points into
// the packet's body and is valid as long as the body is.
struct LiveDataView {
  uint8_t channel = 0;
  uint8_t streamType = 0;
  uint32_t sequence = 0;
  bool channelForm = false;
  const uint8_t* data = nullptr;
  size_t size = 0;
};
Result<LiveDataView> DecodeLiveData(const PacketView& packet);

// 0x12 PTZ.
struct PtzCommand {
  uint8_t command = 0;
  uint8_t channel = 0;
  bool stop = false;
  uint32_t param1 = 0, param2 = 0, param3 = 0;
  bool operator==(const PtzCommand&) const = default;
};
Packet EncodePtz(const PtzCommand& command);
Result<PtzCommand> DecodePtz(const Packet& packet);

// --- playback and download ---
struct PlayStart {
  int channel = 0;  // 0-based; sent as channel + 1
  bool download = false;
  bool byFile = false;
  DeviceTime start;   // by time
  DeviceTime end;     // by time
  WireRecord file;    // by file
  bool operator==(const PlayStart&) const = default;
};
Result<Packet> EncodePlayStart(const PlayStart& start);
Result<PlayStart> DecodePlayStart(const Packet& packet);

Result<Packet> EncodePlayStop(int channel);
Result<int> DecodePlayStop(const Packet& packet);

struct PlaySeek {
  int channel = 0;
  int32_t timeOffset = -1;  // seconds from the start of the span
  int32_t positionKb = -1;
  bool operator==(const PlaySeek&) const = default;
};
Result<Packet> EncodePlaySeek(const PlaySeek& seek);
Result<PlaySeek> DecodePlaySeek(const Packet& packet);

enum class PaceAction : uint8_t { Pause = 1, Resume = 2, Speed = 3 };
struct PlayPace {
  int channel = 0;
  PaceAction action = PaceAction::Pause;
  int32_t speed = 0;  // -4..4
  bool operator==(const PlayPace&) const = default;
};
Result<Packet> EncodePlayPace(const PlayPace& pace);
Result<PlayPace> DecodePlayPace(const Packet& packet);

enum class PlayEvent : uint8_t { Data = 0, End = 1, Position = 2, Started = 3, Stopped = 4 };
struct PlayData {
  int channel = 0;
  PlayEvent event = PlayEvent::Data;
  ResultCode result = ResultCode::Ok;
  uint32_t counter = 0;  // data: chunk sequence; position: KB sent
  uint32_t totalKb = 0;
  uint32_t timeOffset = 0;
  std::vector<uint8_t> data;
  bool operator==(const PlayData&) const = default;
};
Result<Packet> EncodePlayData(const PlayData& data);
Result<PlayData> DecodePlayData(const Packet& packet);

// --- talk ---
inline constexpr size_t kTalkFormatSize = 76;
struct TalkRequest {
  bool start = true;
  std::vector<uint8_t> format;  // 76 bytes when starting
  bool operator==(const TalkRequest&) const = default;
};
Result<Packet> EncodeTalkRequest(const TalkRequest& request);
Result<TalkRequest> DecodeTalkRequest(const Packet& packet);
Packet EncodeTalkReply(ResultCode result);
Result<Packet> EncodeTalkAudio(const std::vector<uint8_t>& audio);

}  // namespace tavix::devproto
