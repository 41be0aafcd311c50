#pragma once
// The device record of the device table and the records inside it. Plain fixed-size
// records, always copied whole. Texts are UTF-8, zero-terminated; a capacity counts the
// terminator, and a text that does not fit is cut at a character boundary (SetText).
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

inline constexpr int kMaxDeviceChannels = 256;
inline constexpr int kMaxAlarmInputs = 128;
inline constexpr int kMaxAlarmOutputs = 64;
inline constexpr int kMaxTalkFormats = 64;
inline constexpr int kMaxAlarmStateDisks = 32;
inline constexpr int kMinDeviceId = 1000;
inline constexpr int kMaxDeviceId = 10000;
inline constexpr uint16_t kDefaultDevicePort = 37777;
inline constexpr uint16_t kDefaultDdnsPort = 7070;

// Copies text into a fixed field, cut so that it fits with its terminator and never
// inside a UTF-8 sequence; the rest of the field is zeroed.
void SetFixedText(char* field, size_t capacity, std::string_view text);
template <size_t N>
void SetText(char (&field)[N], std::string_view text) { SetFixedText(field, N, text); }
// The text of a fixed field up to its terminator (or its capacity when none).
template <size_t N>
std::string GetText(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }

// ChannelKey: device id * 10000 + kind * 1000 + index.
enum ChannelKind : int { kChannelVideo = 0, kChannelAlarmIn = 1, kChannelAlarmOut = 4 };
constexpr int32_t MakeChannelKey(int32_t deviceId, int kind, int index) {
  return deviceId * 10000 + kind * 1000 + index;
}
constexpr int32_t ChannelKeyDevice(int32_t key) { return key / 10000; }
constexpr int ChannelKeyKind(int32_t key) { return (key % 10000 - key % 1000) / 1000; }
constexpr int ChannelKeyIndex(int32_t key) { return key % 1000; }

struct ChannelInfo {
  char name[33] = {};
  int32_t key = 0;
  int32_t reserved[4] = {};
  int32_t mainStream = 0;    // bit 0 of the block-17 stream word
  int32_t extraStreams = 0;  // bits 1 and 2 of the same word: 2, 4 or 6
};

struct AlarmChannelInfo {
  char name[33] = {};
  int32_t key = 0;
  int32_t state = 0;  // outputs: 1 = switched on by this client
};

// One talk format as configuration block 9 returns it; the first word is the encoding.
struct TalkFormat {
  uint8_t bytes[76] = {};
  int32_t Encoding() const {
    int32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
  }
};
static_assert(sizeof(TalkFormat) == 76);

struct TalkFormatList {
  int32_t count = 0;
  TalkFormat entries[kMaxTalkFormats];
};

struct AlarmInfoRecord;

// The device's remembered alarm states; a state is 0 idle, 1 alarm, others kept as sent;
// a time is the second of the last change to 1.
struct AlarmStateBlock {
  int32_t externalAlarm[256] = {};
  int64_t externalAlarmTime[256] = {};
  int32_t motion[256] = {};
  int64_t motionTime[256] = {};
  int32_t videoLoss[256] = {};
  int64_t videoLossTime[256] = {};
  int32_t videoCover[256] = {};
  int64_t videoCoverTime[256] = {};
  int32_t soundDetect[256] = {};
  int64_t soundDetectTime[256] = {};
  int32_t diskFull = 0;
  int32_t diskError[kMaxAlarmStateDisks] = {};
  int64_t diskErrorTime[kMaxAlarmStateDisks] = {};
  int32_t encoderAlarm[256] = {};
  int64_t encoderAlarmTime[256] = {};

  void Clear() { *this = AlarmStateBlock{}; }

  // Takes a device message into the block and appends one record per alarm that began
  // (0 -> 1), in the order the message lists them (AlarmStateBlock.cpp).
  void Update(int32_t deviceId, int32_t channelCount, const std::string& title, int32_t alarmInCount,
              const ChannelInfo* channels, const AlarmChannelInfo* alarmIns, int32_t command,
              const uint8_t* buffer, uint32_t length, std::vector<AlarmInfoRecord>& out);
};

struct DeviceInfo {
  char title[33] = {};
  char desc[257] = {};
  int32_t id = 0;  // 0: a copy of a device that is not in the table
  char ip[257] = {};
  char type[33] = {};
  char manufacturer[65] = {};
  char model[33] = {};
  char user[9] = {};
  char password[9] = {};
  int32_t useDdns = 0;
  char ddnsIp[257] = {};
  uint16_t ddnsPort = kDefaultDdnsPort;
  char ddnsDevName[173] = {};
  uint16_t port = kDefaultDevicePort;
  int32_t loggedIn = 0;
  int32_t loginHandle = 0;
  int32_t channelCount = 0;
  int32_t talking = 0;
  int32_t talkHandle = 0;
  TalkFormatList talkFormats;
  int32_t talkFormatInUse[kMaxTalkFormats] = {};
  int32_t multiPlay = 0;
  int32_t multiPlayExtra[2] = {};
  int32_t typeFlag15 = 0;
  ChannelInfo channels[kMaxDeviceChannels];
  int32_t alarmInCount = 0;
  AlarmChannelInfo alarmIns[kMaxAlarmInputs];
  int32_t alarmOutCount = 0;
  AlarmChannelInfo alarmOuts[kMaxAlarmOutputs];
  AlarmStateBlock alarmState;
  int32_t diskFreeMB = 0;
  int32_t diskTotalMB = 0;
  int32_t diskCount = 0;
  uint8_t recordState[kMaxDeviceChannels] = {};
  int64_t loginTime = 0;
  int64_t offlineTime = 0;
  int32_t lastError = 0;
  int32_t streamCapsRead = 0;
  int32_t loginType = 0;  // 2: through the local device proxy
  char cardSn[33] = {};

  // Resets the run-time fields of a login; offlineTime becomes now (seconds).
  void ResetLoginState(int64_t now);
};

}  // namespace tavix
