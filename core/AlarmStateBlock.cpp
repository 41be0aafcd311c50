// Device messages into the remembered alarm states and records of the alarms that began.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "config/RecordsAlarm.h"
#include "core/DeviceInfo.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

// The codes written into records. They equal the new-style commands 0x2101 to 0x2107 and 0x210a of
// the same kind; the old-style commands 0x1100 to 0x1104 are mapped onto them in Update.
enum AlarmCode : int32_t {
  kOuterAlarm = 0x2101,
  kMotion = 0x2102,
  kVideoLoss = 0x2103,
  kVideoCover = 0x2104,
  kSoundDetect = 0x2105,
  kDiskFull = 0x2106,
  kDiskError = 0x2107,
  kEncoderAlarm = 0x210a,
};

// Fixed layouts of the old-style messages.
constexpr uint32_t kOldStateBytes = 56;
constexpr uint32_t kOldDiskBytes = 4;

// Pads to at least three digits: 7 gives ":007", while 1234 keeps its four.
std::string Numbered(const std::string& word, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return word + ":" + digits;
}

// The working context of one Update call. The time is taken once in the constructor, so all alarms
// that begin in one message carry the same time and time text. It keeps references to the caller's
// title and record list and must not outlive the call.
class Updater {
 public:
  Updater(int32_t deviceId, int32_t channelCount, const std::string& title, int32_t alarmInCount,
          const ChannelInfo* channels, const AlarmChannelInfo* alarmIns, std::vector<AlarmInfoRecord>& out)
      : id_(deviceId),
        channelCount_(std::clamp(channelCount, 0, kMaxDeviceChannels)),
        alarmInCount_(std::clamp(alarmInCount, 0, 256)),
        title_(title),
        channels_(channels),
        alarmIns_(alarmIns),
        out_(out),
        now_(platform::WallTime()) {
    const std::time_t now = static_cast<std::time_t>(now_);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    timeText_ = text;
  }

  // Negative counts were clamped to 0 by the constructor, so Update can convert these to unsigned
  // without getting a huge number.
  int32_t channelCount() const { return channelCount_; }
  int32_t alarmInCount() const { return alarmInCount_; }

  // The remembered state takes the value; an alarm that begins sets the time and is recorded.
  bool Step(int32_t& state, int64_t* time, int32_t value) {
    // The state is stored even when no alarm begins. Only a change from 0 to 1 counts: a repeated
    // 1 is silent, and so is 0 to 2 followed by 2 to 1, because the state has to return to 0
    // first.
    const int32_t old = state;
    state = value;
    if (old != 0 || value != 1) return false;
    if (time != nullptr) *time = now_;
    return true;
  }

  // An unnamed channel at index 0 is called by the translated "Channel" followed by ":001".
  std::string ChannelName(int index) const {
    std::string name;
    if (channels_ != nullptr && index < kMaxDeviceChannels) name = GetText(channels_[index].name);
    return name.empty() ? Numbered(Tr("Channel"), index + 1) : name;
  }

  std::string InputName(int index) const {
    std::string name;
    // The input count may be as high as 256, so the index is checked against the table's limit
    // here; inputs beyond it get a numbered name.
    if (alarmIns_ != nullptr && index < kMaxAlarmInputs) name = GetText(alarmIns_[index].name);
    return name.empty() ? Numbered(Tr("Channel"), index + 1) : name;
  }

  // Appends one record for an alarm that Step found to begin. The code selects the channel key and
  // the wording; a code without a case returns before anything is appended.
  void Emit(int32_t code, int index) {
    AlarmInfoRecord record;
    record.deviceId = id_;
    record.index = index;
    record.alarmCode = code;
    record.state = 1;
    record.time = now_;
    record.timeText = Utf8TruncateBytes(timeText_, kAlarmTimeTextMax);
    const std::string head = "[" + title_ + "]";
    std::string description;
    switch (code) {
      case kOuterAlarm:
        record.channelKey = MakeChannelKey(id_, kChannelAlarmIn, index);
        description = head + "[" + InputName(index) + "] " + Tr("Outer Alarm");
        break;
      case kMotion:
        record.channelKey = MakeChannelKey(id_, kChannelVideo, index);
        description = head + "[" + ChannelName(index) + "] " + Tr("Motion Detect");
        break;
      case kVideoLoss:
        record.channelKey = MakeChannelKey(id_, kChannelVideo, index);
        description = head + "[" + ChannelName(index) + "] " + Tr("Video Lost");
        break;
      case kVideoCover:
        record.channelKey = MakeChannelKey(id_, kChannelVideo, index);
        description = head + "[" + ChannelName(index) + "] " + Tr("Video Cover");
        break;
      case kSoundDetect:
        // Sound, disk and encoder alarms use one key for the whole device, for example 120000 for
        // device 12; the index survives in record.index and, except for a full disk, in the text.
        record.channelKey = id_ * 10000;
        description = head + "[" + Numbered(Tr("Channel"), index + 1) + "] " + Tr("SoundDetectAlarm");
        break;
      case kDiskFull:
        record.channelKey = id_ * 10000;
        description = head + ":" + Tr("DiskFull");
        break;
      case kDiskError:
        record.channelKey = id_ * 10000;
        description = head + "[" + Numbered(Tr("Disk"), index + 1) + "] " + Tr("DiskErrorAlarm");
        break;
      case kEncoderAlarm:
        record.channelKey = id_ * 10000;
        description = head + "[" + Numbered(Tr("Channel"), index + 1) + "] " + Tr("EncoderAlarm");
        break;
      default:
        return;
    }
    record.description = Utf8TruncateBytes(description, kAlarmDescriptionMax);
    out_.push_back(std::move(record));
  }

 private:
  const int32_t id_;
  const int32_t channelCount_;
  const int32_t alarmInCount_;
  const std::string& title_;
  const ChannelInfo* channels_;
  const AlarmChannelInfo* alarmIns_;
  std::vector<AlarmInfoRecord>& out_;
  const int64_t now_;
  std::string timeText_;
};

// A byte of 0xFF becomes -1. Step stores it as a state that is neither 0 nor 1, so it begins no
// alarm and blocks one until a 0 arrives.
int32_t SignedByte(const uint8_t* buffer, uint32_t i) { return static_cast<int8_t>(buffer[i]); }

// Puts the lowest byte first whatever the host's byte order: 01 02 00 00 gives 0x0201, or 513. The
// caller must have checked that four bytes are there.
uint32_t FirstWord(const uint8_t* buffer) {
  return static_cast<uint32_t>(buffer[0]) | (static_cast<uint32_t>(buffer[1]) << 8) |
         (static_cast<uint32_t>(buffer[2]) << 16) | (static_cast<uint32_t>(buffer[3]) << 24);
}

void LogShort(int32_t deviceId, int32_t command, uint32_t length, uint32_t needed) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(command));
  TAVIX_LOG_WARN("device " + std::to_string(deviceId) + ": message " + code + " of " + std::to_string(length) +
                 " bytes is shorter than its " + std::to_string(needed) + "; ignored");
}

}  // namespace

// Selects the message layout by command, passes each value through Step into this block's state
// arrays, and calls Emit for those that went from 0 to 1. Records are appended to out, which is
// not cleared, so the caller can collect several messages.
void AlarmStateBlock::Update(int32_t deviceId, int32_t channelCount, const std::string& title, int32_t alarmInCount,
                             const ChannelInfo* channels, const AlarmChannelInfo* alarmIns, int32_t command,
                             const uint8_t* buffer, uint32_t length, std::vector<AlarmInfoRecord>& out) {
  // A missing buffer counts as an empty message: every branch below then stops at its length check
  // or loops zero times.
  if (buffer == nullptr) length = 0;
  Updater u(deviceId, channelCount, title, alarmInCount, channels, alarmIns, out);
  // Bounded by both the channel count and the message. With 16 channels and 4 bytes, channels 4 to
  // 15 keep their remembered state.
  const uint32_t channelEntries = std::min<uint32_t>(static_cast<uint32_t>(u.channelCount()), length);

  // One byte per channel, read as signed.
  auto perChannel = [&](int32_t* states, int64_t* times, int32_t code) {
    for (uint32_t i = 0; i < channelEntries; ++i) {
      if (u.Step(states[i], times != nullptr ? &times[i] : nullptr, SignedByte(buffer, i))) {
        u.Emit(code, static_cast<int>(i));
      }
    }
  };

  switch (command) {
    case 0x1100: {
      if (length < kOldStateBytes) {
        LogShort(deviceId, command, length, kOldStateBytes);
        return;
      }
      // After the first 8 bytes come three runs of 16: inputs at 8 to 23, motion at 24 to 39 and
      // video loss at 40 to 55, which makes up the 56 bytes checked above.
      const int n = std::min(16, u.channelCount());
      for (int i = 0; i < n; ++i) {
        if (u.Step(externalAlarm[i], &externalAlarmTime[i], buffer[8 + i])) u.Emit(kOuterAlarm, i);
        if (u.Step(motion[i], &motionTime[i], buffer[24 + i])) u.Emit(kMotion, i);
        if (u.Step(videoLoss[i], &videoLossTime[i], buffer[40 + i])) u.Emit(kVideoLoss, i);
      }
      return;
    }
    case 0x1101:
    case 0x2104:
      perChannel(videoCover, videoCoverTime, kVideoCover);
      return;
    case 0x1102:
      if (length < kOldDiskBytes) {
        LogShort(deviceId, command, length, kOldDiskBytes);
        return;
      }
      // The whole word is the state, so only the value 1 begins an alarm; 2 is remembered but not
      // reported.
      if (u.Step(diskFull, nullptr, static_cast<int32_t>(FirstWord(buffer)))) u.Emit(kDiskFull, 0);
      return;
    case 0x1103: {
      if (length < kOldDiskBytes) {
        LogShort(deviceId, command, length, kOldDiskBytes);
        return;
      }
      const uint32_t word = FirstWord(buffer);
      for (int i = 0; i < kMaxAlarmStateDisks; ++i) {
        // One bit per disk, the lowest for disk 0. With no errors remembered, a word of 5 records
        // disks 0 and 2, and a later word of 4 clears disk 0 silently.
        if (u.Step(diskError[i], &diskErrorTime[i], static_cast<int32_t>((word >> i) & 1u))) u.Emit(kDiskError, i);
      }
      return;
    }
    case 0x1104:
    case 0x2105:
      perChannel(soundDetect, soundDetectTime, kSoundDetect);
      return;
    case 0x2101: {
      // This layout has a byte per alarm input, so it is bounded by the input count and not by the
      // channel count as perChannel is.
      const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(u.alarmInCount()), length);
      for (uint32_t i = 0; i < n; ++i) {
        if (u.Step(externalAlarm[i], &externalAlarmTime[i], SignedByte(buffer, i))) {
          u.Emit(kOuterAlarm, static_cast<int>(i));
        }
      }
      return;
    }
    case 0x2102:
      perChannel(motion, motionTime, kMotion);
      return;
    case 0x2103:
      perChannel(videoLoss, videoLossTime, kVideoLoss);
      return;
    case 0x2106:
      // The length test must stay first, since it keeps an empty message from being read.
      if (length >= 1 && u.Step(diskFull, nullptr, SignedByte(buffer, 0))) u.Emit(kDiskFull, 0);
      return;
    case 0x2107: {
      const uint32_t n = std::min<uint32_t>(kMaxAlarmStateDisks, length);
      for (uint32_t i = 0; i < n; ++i) {
        if (u.Step(diskError[i], &diskErrorTime[i], SignedByte(buffer, i))) u.Emit(kDiskError, static_cast<int>(i));
      }
      return;
    }
    case 0x210a:
      perChannel(encoderAlarm, encoderAlarmTime, kEncoderAlarm);
      return;
    default:
      return;  // 0x2108, 0x2109 and any other command change nothing
  }
}

}  // namespace tavix
