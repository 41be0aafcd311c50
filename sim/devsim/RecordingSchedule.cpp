/*
 * Computes a channel's record files from a day and an index within that day, so no list of files
 * is kept. Find walks days and indexes while FindBySerial takes a serial apart; both build the
 * file through FileAt and leave out what ClearDay and ClearUntil have marked. The plan and both
 * clearing tables share one mutex, which a lookup holds until it has its answer, so one answer
 * follows one plan.
 */
#include "sim/devsim/RecordingSchedule.h"

#include <algorithm>
#include <ctime>

namespace tavix::devsim {

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kDay2000 = 10957;  // days from 1970-01-01 to 2000-01-01
// Keeps the index below 1440, so a serial can carry it as its lowest digit; SetPlan holds the
// period to 60 seconds or more for this.
constexpr int kMaxFilesPerDay = 1440;

// Rounds down for negative times too: second -1 gives day -1, where plain division would give day
// 0.
int64_t DayOf(int64_t seconds) { return seconds >= 0 ? seconds / kDay : (seconds - kDay + 1) / kDay; }

// Mostly regular recordings, with motion and alarm files in a fixed pattern per channel.
uint8_t TypeOf(int channel, int index) {
  // The channel shifts the pattern: motion falls on index 2 of channel 0 but on index 1 of channel
  // 1.
  switch ((index + channel) % 6) {
    case 2: return 2;
    case 5: return 1;
    default: return 0;
  }
}

}  // namespace

RecordingSchedule::RecordingSchedule(int channels) : channels_(channels) {}

bool RecordingSchedule::SetPlan(const RecordingPlan& plan) {
  if (plan.periodSeconds < kDay / kMaxFilesPerDay || plan.periodSeconds > kDay || plan.fileSeconds < 1 ||
      plan.fileSeconds > plan.periodSeconds || plan.bytesPerSecond == 0) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  plan_ = plan;
  return true;
}

RecordingPlan RecordingSchedule::plan() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plan_;
}

void RecordingSchedule::ClearDay(int channel, const devproto::DeviceTime& day) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Every negative channel becomes the key -1, which DayCleared checks beside the channel's own.
  clearedDays_.insert({channel < 0 ? -1 : channel, DayOf(ToLocalSeconds(day))});
}

void RecordingSchedule::ClearUntil(int channel, int64_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t& until = clearedUntil_[channel < 0 ? -1 : channel];
  // The limit only moves forward; a new entry starts at 0.
  until = std::max(until, seconds);
}

bool RecordingSchedule::Gone(const RecordedFile& file) const {
  for (int key : {-1, file.channel}) {
    auto it = clearedUntil_.find(key);
    if (it != clearedUntil_.end() && file.start < it->second) return true;
  }
  return false;
}

bool RecordingSchedule::DayCleared(int channel, int64_t day) const {
  return clearedDays_.count({-1, day}) != 0 || clearedDays_.count({channel, day}) != 0;
}

RecordedFile RecordingSchedule::FileAt(int channel, int64_t day, int index, const RecordingPlan& plan) const {
  RecordedFile file;
  file.channel = channel;
  file.type = TypeOf(channel, index);
  file.start = day * kDay + static_cast<int64_t>(index) * plan.periodSeconds;
  // A file never runs past midnight: with a period and length of 50,000 seconds, the second file
  // ends at 86,400, not 100,000.
  file.end = std::min(file.start + plan.fileSeconds, (day + 1) * kDay);
  const int64_t dayNumber = day - kDay2000;
  // Day 1 after 2000-01-01, channel 2, index 3 gives (1 * 32 + 2) * 1440 + 3 = 48,963.
  // FindBySerial undoes these steps, so both must change together.
  file.serial = static_cast<uint32_t>((static_cast<uint64_t>(dayNumber) * kMaxChannels + static_cast<uint64_t>(channel)) *
                                          kMaxFilesPerDay +
                                      static_cast<uint64_t>(index));
  file.sizeKb = static_cast<uint32_t>(static_cast<uint64_t>(file.end - file.start) * plan.bytesPerSecond / 1024);
  return file;
}

std::vector<RecordedFile> RecordingSchedule::Find(int channel, int64_t from, int64_t to, uint8_t type,
                                                  size_t max) const {
  std::vector<RecordedFile> found;
  if (channel < 0 || channel >= channels_ || channel >= kMaxChannels || to < from || max == 0) return found;
  std::lock_guard<std::mutex> lock(mutex_);
  const RecordingPlan plan = plan_;
  // Rounded up so that a short last slot counts: a period of 50,000 seconds gives 2 files.
  const int perDay = static_cast<int>((kDay + plan.periodSeconds - 1) / plan.periodSeconds);
  // Days before 2000 hold nothing: serial numbers count from there.
  for (int64_t day = std::max(DayOf(from), kDay2000); day <= DayOf(to) && found.size() < max; ++day) {
    if (DayCleared(channel, day)) continue;
    const int64_t dayStart = day * kDay;
    int first = 0;
    if (from > dayStart) first = static_cast<int>((from - dayStart) / plan.periodSeconds);
    // Begins one slot before the one that holds `from`; the end test drops it if it is over by
    // then.
    for (int index = std::max(first - 1, 0); index < perDay && found.size() < max; ++index) {
      const RecordedFile file = FileAt(channel, day, index, plan);
      if (file.start > to) break;
      if (file.end <= from) continue;
      if (type != 0 && file.type != type) continue;
      if (Gone(file)) continue;
      found.push_back(file);
    }
  }
  return found;
}

std::optional<RecordedFile> RecordingSchedule::FindBySerial(int channel, uint32_t serial) const {
  const int index = static_cast<int>(serial % kMaxFilesPerDay);
  const uint32_t rest = serial / kMaxFilesPerDay;
  if (static_cast<int>(rest % kMaxChannels) != channel || channel >= channels_) return std::nullopt;
  const int64_t day = static_cast<int64_t>(rest / kMaxChannels) + kDay2000;
  std::lock_guard<std::mutex> lock(mutex_);
  const RecordingPlan plan = plan_;
  // An index can lie past midnight under the current plan: with 600-second periods only 0 to 143
  // exist.
  if (static_cast<int64_t>(index) * plan.periodSeconds >= kDay || DayCleared(channel, day)) return std::nullopt;
  // Built from the current plan, so a serial handed out before a plan change can come back with
  // another start time.
  const RecordedFile file = FileAt(channel, day, index, plan);
  if (Gone(file)) return std::nullopt;
  return file;
}

int64_t RecordingSchedule::ToLocalSeconds(const devproto::DeviceTime& t) {
  return devproto::CivilSeconds(t);
}

devproto::DeviceTime RecordingSchedule::FromLocalSeconds(int64_t seconds) {
  return devproto::CivilTime(seconds);
}

}  // namespace tavix::devsim
