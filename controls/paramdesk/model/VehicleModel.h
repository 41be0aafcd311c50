#pragma once
// The vehicle page without a window: the vehicle record (configuration 66) and one
// overlay slot a channel (configuration 35 and the channel count the manager adds), the
// form and its checks, the speed clamps and the board text limit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/devproto/RemoteLayouts.h"

namespace tavix::paramdesk::vehicle {

namespace layout = devproto::layout::remote;

inline constexpr int kMaxChannels = 16;
inline constexpr int kDelayMaxMinutes = 65536;
inline constexpr int kSpeedMax = 1000;
inline constexpr int kSpeedDelayMax = 300;
inline constexpr size_t kBoardTextBytes = 10;
inline constexpr size_t kGpsTextBytes = 63;
// Alarm bits 1..5: front door, back door, turn left, turn right, brake; 0 and 6 are kept.
inline constexpr int kAlarmBits = 5;
inline constexpr uint32_t kKeptAlarmBits = (1u << 0) | (1u << 6);

#pragma pack(push, 1)
struct OverlaySlot {
  layout::ChannelOsdRecord osd;
  uint8_t channelCount;  // the system record's, added by the manager
  uint8_t reserved821[3];
};
#pragma pack(pop)
static_assert(sizeof(OverlaySlot) == 824);
static_assert(offsetof(OverlaySlot, channelCount) == 820);

// Channels the page offers from the first channel's slot: at most 16.
int ChannelCount(const OverlaySlot& probe);

struct VehicleForm {
  bool bootEnable = false;
  int bootHour = 0;
  bool shutdownEnable = false;
  int shutdownHour = 0;
  int delayMinutes = 0;
  bool noDiskReboot = false;
  bool overSpeedEnable = false;
  bool lowSpeedEnable = false;
  int overSpeed = 0;
  int lowSpeed = 0;
  int overSpeedDelay = 0;
  int lowSpeedDelay = 0;
  std::array<bool, kAlarmBits> alarms{};
  bool operator==(const VehicleForm&) const = default;
};

struct ChannelForm {
  bool boardInStream = false;
  bool gpsInStream = false;
  bool boardOnPreview = false;
  bool gpsOnPreview = false;
  std::string boardText;
  std::string gpsText;
  bool operator==(const ChannelForm&) const = default;
};

VehicleForm FormOf(const layout::VehicleRecord& record);
ChannelForm ChannelFormOf(const OverlaySlot& slot);

enum class Result { Ok, DelayOutOfRange, OverSpeedOutOfRange, LowSpeedOutOfRange, OverDelayOutOfRange, LowDelayOutOfRange };
struct Check {
  Result result = Result::Ok;
  int low = 0;
  int high = 0;
};
// The form's range checks, before anything is stored.
Check Validate(const VehicleForm& form);
// Writes a form that passed Validate: hours × 3600, minutes × 60, the reboot byte 1 or 2,
// speeds, and the alarm bits (0 and 6 kept, above 5 cleared).
void Apply(layout::VehicleRecord& record, const VehicleForm& form);
// A channel's overlays from the form: both on-preview flags 1, the in-stream flags, the
// GPS text (at most 63 bytes).
void StoreChannel(OverlaySlot& slot, const ChannelForm& form);
// The board text into the slot's board item (cleared first; at most 10 bytes).
void PutBoardText(OverlaySlot& slot, const std::string& text);

// Speed clamps while typing: over speed 1..1000; low speed 0..1000 and below the over speed.
int ClampOverSpeed(int value);
int ClampLowSpeed(int value, int overSpeed);
// The board text held to 10 bytes of UTF-8 by dropping its last characters.
std::string LimitBoardText(const std::string& text);

}  // namespace tavix::paramdesk::vehicle
