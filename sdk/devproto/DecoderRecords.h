#pragma once
// Byte layouts of the network decoder's records, as the SDK hands them to callers and as
// devices keep them (docs/device-protocol.md, "Network decoders"). Little-endian, no
// padding beyond what the layouts name.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::nvd {

// The device type code of a network decoder (login summary).
inline constexpr uint8_t kDeviceType = 40;

inline constexpr int kMaxOutputs = 4;
inline constexpr int kMaxDecodeChannels = 16;
inline constexpr int kMaxTourEntries = 64;
inline constexpr int kTourItemSlots = 32;
inline constexpr int kMaxDecodeTourEntries = 64;
inline constexpr int kMaxMargin = 100;

// Configuration command numbers of a decoder (NetSdk_Get/SetChannelConfig).
inline constexpr uint16_t kConfigCommand = 64;      // device-wide, channel -1
inline constexpr uint16_t kTvOutCommand = 65;       // channel = TV output
inline constexpr uint16_t kDecodeTourCommand = 69;  // channel = decode channel

// Decoder description (168 bytes).
struct DecoderInfo {
  char model[32];        // 0
  char serial[32];       // 32
  int32_t outputs;       // 64: TV outputs
  int32_t channels;      // 68: decode channels
  int32_t capacity;      // 72: sources decoded at once
  uint8_t reserved[92];  // 76
};
static_assert(sizeof(DecoderInfo) == 168 && offsetof(DecoderInfo, outputs) == 64 &&
              offsetof(DecoderInfo, channels) == 68, "decoder description layout");

// Decode-channel entry (248 bytes). All zero stops the channel.
struct DecodeChannelEntry {
  char address[16];       // 0: dotted IPv4 of the source, NUL-padded
  uint16_t port;          // 16
  uint8_t enable;         // 18: 1 = decode this source
  uint8_t reserved0;      // 19
  char user[16];          // 20
  char password[16];      // 36
  int32_t channel;        // 52: source channel index, from 0
  int32_t stream;         // 56: 0 main, non-zero extra
  int32_t state;          // 60: the decoder's answer (ChannelState)
  uint8_t reserved[184];  // 64
};
static_assert(sizeof(DecodeChannelEntry) == 248 && offsetof(DecodeChannelEntry, enable) == 18 &&
              offsetof(DecodeChannelEntry, user) == 20 && offsetof(DecodeChannelEntry, password) == 36 &&
              offsetof(DecodeChannelEntry, channel) == 52 && offsetof(DecodeChannelEntry, stream) == 56,
              "decode-channel entry layout");

// What a decode channel does (entry byte 60, output state pane states).
enum ChannelState : int32_t {
  kChannelIdle = 0,
  kChannelConnecting = 1,
  kChannelDecoding = 2,
  kChannelNoSignal = 3,
  kChannelOverCapacity = 4,  // waits for a free decoding place
};

// TV-output state (3,996 bytes).
struct OutputState {
  int32_t output;            // 0
  int32_t panes;             // 4: 1 or 4
  int32_t fullScreen;        // 8: 1 = one decode channel full screen
  int32_t tourRunning;       // 12: 1 while the output's tour steps its pictures
  int32_t tourPicture;       // 16: tour entry shown (while running)
  uint8_t reserved0[11];     // 20
  uint8_t fullChannel;       // 31: the full-screen decode channel
  uint8_t paneChannels[4];   // 32: decode channel of each pane (0xFF: none)
  int32_t paneStates[4];     // 36: ChannelState of each pane's channel
  uint32_t paneFrames[4];    // 52: pictures decoded for each pane's channel
  uint8_t reserved[3928];    // 68
};
static_assert(sizeof(OutputState) == 3996 && offsetof(OutputState, fullScreen) == 8 &&
              offsetof(OutputState, fullChannel) == 31, "output state layout");

// TV-output block (144 bytes, configuration 65): margins 0..100 pixels of the output.
struct TvOutBlock {
  int32_t top;             // 0
  int32_t bottom;          // 4
  int32_t left;            // 8
  int32_t right;           // 12
  uint8_t further[128];    // 16: kept as written
};
static_assert(sizeof(TvOutBlock) == 144, "TV-output block layout");

// Tour of one TV output (136 bytes).
struct TourRecord {
  int32_t interval;      // 0: seconds
  int32_t count;         // 4: entries, 0..64
  uint8_t itemSlots[64];  // 8: item slot of each entry (not "slots": a Qt keyword)
  uint8_t flags[64];     // 72: 1 = the entry takes part
};
static_assert(sizeof(TourRecord) == 136 && offsetof(TourRecord, flags) == 72, "tour layout");

// One picture of a tour (40 bytes).
struct TourItem {
  int32_t panes;          // 0: 1 or 4, also the number of channels that follow
  uint8_t channels[36];   // 4: decode channels, from 0
};
static_assert(sizeof(TourItem) == 40, "tour item layout");

// One entry of a decode tour (272 bytes).
struct DecodeTourEntry {
  char address[128];     // 0
  int32_t port;          // 128
  int32_t channel;       // 132: from 1
  int32_t stream;        // 136: 0 main, 1 extra
  char user[32];         // 140
  char password[32];     // 172
  int32_t stay;          // 204: seconds, 10..120
  uint8_t zero[64];      // 208
};
static_assert(sizeof(DecodeTourEntry) == 272 && offsetof(DecodeTourEntry, stay) == 204, "decode tour entry layout");

// Decode tour of one decode channel (17,668 bytes, configuration 69).
struct DecodeTourBlock {
  int32_t count;                       // 0: 0..64
  DecodeTourEntry entries[64];         // 4
  uint8_t unused[256];                 // 17412
};
static_assert(sizeof(DecodeTourBlock) == 17668 && offsetof(DecodeTourBlock, unused) == 17412,
              "decode tour block layout");
inline constexpr int kMinStaySeconds = 10;
inline constexpr int kMaxStaySeconds = 120;

// Decoder configuration (7,956 bytes, configuration 64, channel -1).
struct DecoderConfig {
  uint8_t reserved[7941];
  uint8_t tvAdjust;        // 7941: 1 = the TV margins can be adjusted
  uint8_t tourCapacity;    // 7942: most entries of a decode tour (0 = not stated)
  uint8_t rest[13];
};
static_assert(sizeof(DecoderConfig) == 7956 && offsetof(DecoderConfig, tvAdjust) == 7941 &&
              offsetof(DecoderConfig, tourCapacity) == 7942, "decoder configuration layout");

}  // namespace tavix::devproto::nvd
