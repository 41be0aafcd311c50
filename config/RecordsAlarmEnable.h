#pragma once
// Records of the alarm enable store: per-type week plans, per-device arming and the
// carried per-source week plans.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace tavix {

// One alarm type: the armed flag (low byte) and a time-template id per week day.
struct AlarmTypePlan {
  int32_t enable = 0;
  std::array<int32_t, 7> day{};  // Sunday..Saturday
  bool operator==(const AlarmTypePlan&) const = default;
};

// Arming of one video channel; each flag 0 or 1.
struct AlarmChannelFlags {
  uint8_t channel = 0;
  uint8_t motion = 0;
  uint8_t lost = 0;
  uint8_t cover = 0;
  uint8_t ivs = 0;
  bool operator==(const AlarmChannelFlags&) const = default;
  bool AnySet() const { return motion || lost || cover || ivs; }
};

// Arming of one device: disk alarm, 256 alarm inputs and 256 video channels. Indexes are
// taken by their low byte, so no index reaches outside the tables.
class AlarmEnableDevice {
 public:
  explicit AlarmEnableDevice(std::string id = {}) : id_(std::move(id)) {
    for (int i = 0; i < 256; ++i) channels_[static_cast<size_t>(i)].channel = static_cast<uint8_t>(i);
  }

  const std::string& Id() const { return id_; }
  uint8_t DiskArmed() const { return disk_; }
  void SetDiskArmed(uint8_t flag) { disk_ = flag; }
  uint8_t InputArmed(int index) const { return inputs_[static_cast<uint8_t>(index)]; }
  void SetInputArmed(int index, uint8_t flag) { inputs_[static_cast<uint8_t>(index)] = flag; }
  AlarmChannelFlags& Channel(int index) { return channels_[static_cast<uint8_t>(index)]; }
  const AlarmChannelFlags& Channel(int index) const { return channels_[static_cast<uint8_t>(index)]; }

  bool operator==(const AlarmEnableDevice&) const = default;

 private:
  std::string id_;
  uint8_t disk_ = 0;
  std::array<uint8_t, 256> inputs_{};
  std::array<AlarmChannelFlags, 256> channels_{};
};

// A per-source week plan the store only carries from file to file.
struct AlarmWeekInfoExt {
  std::string alarmId;
  std::array<int32_t, 7> day{};  // Sunday..Saturday
  bool operator==(const AlarmWeekInfoExt&) const = default;
};

inline constexpr size_t kAlarmEnableIdMax = 31;  // characters of a device id or alarm id

}  // namespace tavix
