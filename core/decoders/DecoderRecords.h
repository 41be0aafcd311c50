#pragma once
// The network decoder and decoder-server records the core passes through, and the decode
// channel's configuration block. The records hold what the core and the menus read of them
// until the decoders are built.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavix {

inline constexpr int kMaxNvdDisplays = 4;
inline constexpr int kMaxVornDisplays = 32;
inline constexpr int kDisplayNameSize = 257;

// ---- Network decoders: the records the decoder SDK operations carry, and the decoder's
// record. Fixed layouts, little-endian, copied whole.

inline constexpr int kNvdDecodeChannels = 16;
inline constexpr int kNvdTourSlots = 32;
inline constexpr int kNvdTourEntries = 64;
inline constexpr int kNvdTalkFormats = 64;
inline constexpr int kNvdTitleSize = 260;  // a TV output's title: up to 256 characters

namespace nvd_detail {
inline int32_t Word(const uint8_t* bytes, size_t offset) {
  int32_t v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}
inline void SetWord(uint8_t* bytes, size_t offset, int32_t v) { std::memcpy(bytes + offset, &v, sizeof v); }
}  // namespace nvd_detail

// One talk audio format (76 bytes), passed to the SDK unchanged.
struct NvdAudioFormat {
  int32_t encodeType = 0;
  int32_t param1 = 0;
  int32_t param2 = 0;
  char name[64] = {};
};
static_assert(sizeof(NvdAudioFormat) == 76);

// The decoder's talk formats as device configuration command 9 reads them (4,932 bytes).
struct NvdTalkFormats {
  int32_t count = 0;
  NvdAudioFormat formats[kNvdTalkFormats];
  uint8_t reserved[64] = {};
};
static_assert(sizeof(NvdTalkFormats) == 4932);

// A decode channel's source (248 bytes). All zero stops the channel. Texts are
// NUL-padded and may fill their field.
struct NvdDecodeChannelEntry {
  static constexpr size_t kFieldSize = 16;
  char address[kFieldSize] = {};  // dotted IPv4
  uint16_t port = 0;
  uint8_t enable = 0;             // 1: the channel decodes this source
  uint8_t reserved0 = 0;
  char user[kFieldSize] = {};
  char password[kFieldSize] = {};  // a camera password: never log the entry
  int32_t channel = 0;             // the source's channel index
  int32_t streamType = 0;          // 0 main, other extra
  uint8_t rest[188] = {};
};
static_assert(sizeof(NvdDecodeChannelEntry) == 248);
static_assert(offsetof(NvdDecodeChannelEntry, enable) == 18);
static_assert(offsetof(NvdDecodeChannelEntry, user) == 20);
static_assert(offsetof(NvdDecodeChannelEntry, password) == 36);
static_assert(offsetof(NvdDecodeChannelEntry, channel) == 52);
static_assert(offsetof(NvdDecodeChannelEntry, streamType) == 56);

// A TV output's state block (3,996 bytes).
struct NvdOutputState {
  uint8_t bytes[3996] = {};
  // 1 when the output shows one decode channel full screen.
  int32_t FullScreen() const { return nvd_detail::Word(bytes, 8); }
  // The decode channel shown full screen (0..15).
  uint8_t FullScreenChannel() const { return bytes[31]; }
};
static_assert(sizeof(NvdOutputState) == 3996);

// A TV output's adjustment block (channel configuration command 65, 144 bytes).
struct NvdTvOutputBlock {
  uint8_t bytes[144] = {};
};
static_assert(sizeof(NvdTvOutputBlock) == 144);

// The tour of one TV output (136 bytes).
struct NvdTourRecord {
  int32_t interval = 0;    // seconds
  int32_t entryCount = 0;  // at most kNvdTourEntries
  uint8_t slot[kNvdTourEntries] = {};  // item slot per entry
  uint8_t flag[kNvdTourEntries] = {};  // 1: the entry takes part in the tour
};
static_assert(sizeof(NvdTourRecord) == 136);

// One picture of a tour (40 bytes).
struct NvdTourItem {
  int32_t paneCount = 0;     // 1 or 4: also the number of channels that follow
  uint8_t channels[36] = {};  // decode-channel numbers from 0
};
static_assert(sizeof(NvdTourItem) == 40);

// The decoder's description (168 bytes).
struct NvdDecoderInfo {
  uint8_t bytes[168] = {};
  int32_t OutputCount() const { return nvd_detail::Word(bytes, 64); }
  int32_t DecodeChannelCount() const { return nvd_detail::Word(bytes, 68); }
  void SetCounts(int32_t outputs, int32_t decodeChannels) {
    nvd_detail::SetWord(bytes, 64, outputs);
    nvd_detail::SetWord(bytes, 68, decodeChannels);
  }
};
static_assert(sizeof(NvdDecoderInfo) == 168);

// The decoder's configuration block (channel configuration command 64, channel -1; 7,956
// bytes).
struct NvdDecoderConfig {
  static constexpr size_t kTvAdjustByte = 7941;
  static constexpr size_t kTourCapacityByte = 7942;
  uint8_t bytes[7956] = {};
  bool SupportsTvAdjust() const { return bytes[kTvAdjustByte] == 1; }
  // The most entries a decode tour may have; 0: not stated.
  uint8_t TourCapacity() const { return bytes[kTourCapacityByte]; }
};
static_assert(sizeof(NvdDecoderConfig) == 7956);

// The record of one network decoder. Texts are UTF-8, zero-terminated, at most the size
// less one. A new record is all zero; id 0 marks the empty record of a failed look-up.
struct NvdDeviceInfo {
  char title[33] = {};
  char desc[257] = {};
  int32_t id = 0;  // 1001 and up
  char ip[257] = {};       // address or host name
  char localIp[257] = {};  // this computer's address towards the decoder, learnt at login
  char type[33] = {};
  char manufacturer[65] = {};
  char user[9] = {};
  char password[9] = {};
  uint16_t port = 0;
  int32_t loggedIn = 0;
  int32_t loginHandle = 0;
  int32_t talking = 0;
  int32_t decoderTalkHandle = 0;
  int32_t peerTalkHandle = 0;
  int32_t talkFormatSelected[kNvdTalkFormats] = {};
  int32_t DisplayCount = 0;  // TV outputs: from the file, then as the decoder reports them
  NvdTalkFormats talkFormats;
  NvdDecoderConfig decoderConfig;
  NvdDecoderInfo decoderInfo;
  NvdDecodeChannelEntry decodeChannels[kNvdDecodeChannels];
  NvdOutputState outputStates[kMaxNvdDisplays];
  NvdTourItem tourItems[kMaxNvdDisplays][kNvdTourSlots];
  NvdTourRecord tours[kMaxNvdDisplays];
  int32_t decodeChannelInUse[kNvdDecodeChannels] = {};
  char displayTitles[kMaxNvdDisplays][kNvdTitleSize] = {};

  // What the decoder reported at login.
  int32_t OutputCount() const { return decoderInfo.OutputCount(); }
  int32_t DecodeChannelCount() const { return decoderInfo.DecodeChannelCount(); }
  uint8_t TourCapacity() const { return decoderConfig.TourCapacity(); }
};

// The user name a decoder of manufacture type 1 expects at login: each of the eight bytes
// of the field (the zero bytes after a shorter name too) raised by a fixed offset, or only
// the first byte for a name of eight characters. An encoding those decoders expect, not a
// protection. Other types get the name as stored.
std::array<char, 9> NvdLoginUserName(const char (&user)[9], int manufactureType);

// One decoder server of an operator's list ("VORN.xml"). It holds the login password:
// never log it.
struct VornServerInfo {
  int32_t id = 0;  // 0: not found; 1000 or more when listed
  char title[33] = {};
  char ip[257] = {};
  char user[33] = {};
  char password[33] = {};
  int32_t port = 4000;
  int32_t loggedIn = 0;
  int32_t loginHandle = 0;
  int32_t lastError = 0;  // result of the last failed login
  char desc[257] = {};
  char type[33] = "VORN";
  char manufacturer[65] = {};
  int32_t displayCount = 0;  // wall outputs; the list keeps 1 to kMaxVornListDisplays
  char displayNames[kMaxVornDisplays][kDisplayNameSize] = {};  // empty: unnamed
  char localAddress[256] = {};  // the local address the last login left from
  int32_t taskId = 0;           // the last task made for this server
};
// The wall outputs a decoder-server list names.
inline constexpr int kMaxVornListDisplays = 16;

// One source of a decode channel's tour (272 bytes, zeroed before it is filled).
struct DecodeTourEntry {
  char ip[128];        // the source device's address text, zero-terminated
  int32_t port;        // its TCP port
  int32_t channel;     // 1-based
  int32_t subStream;   // the task entry's stream type
  char user[32];       // zero-terminated: at most 31 bytes
  char password[32];   // zero-terminated: at most 31 bytes
  int32_t timeSpan;    // the task entry's stay time in seconds
  uint8_t reserved[64];
};
static_assert(sizeof(DecodeTourEntry) == 272);

// A decode channel's configuration block (configuration command 69, 17,668 bytes). It holds
// source passwords: never log it.
struct DecodeChannelBlock {
  static constexpr int kMaxEntries = 64;
  int32_t entryCount;  // entries in use
  DecodeTourEntry entries[kMaxEntries];
  uint8_t rest[256];   // kept as read
};
static_assert(sizeof(DecodeChannelBlock) == 17668);

// One channel of a decoder-server task window (the library's 128-byte record).
struct VornTaskRecord {
  char address[32] = {};
  int32_t port = 0;
  char user[32] = {};
  char password[32] = {};
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t stayTime = 0;
  int32_t preset = 0;
  int32_t reserved = 0;
  int32_t windowCount = 0;
  int32_t window = 0;
};
static_assert(sizeof(VornTaskRecord) == 128);

}  // namespace tavix
