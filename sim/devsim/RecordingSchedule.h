#pragma once
// The recordings a simulated device holds: a deterministic schedule of record files per
// channel and day, computed rather than stored, so record queries have answers and every
// file can be streamed on demand. Times are device-local seconds: the calendar fields of
// the device clock counted as if they were UTC (no daylight steps).
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"

namespace tavix::devsim {

struct RecordingPlan {
  int periodSeconds = 600;          // one file starts every period from midnight (60 .. 86,400)
  int fileSeconds = 600;            // recorded seconds of each file (1 .. period)
  uint32_t bytesPerSecond = 32768;  // size estimate of the recorded stream, for sizes in KB
};

struct RecordedFile {
  int channel = 0;
  uint8_t type = 0;  // 0 regular, 1 alarm, 2 motion
  int64_t start = 0;  // device-local seconds of the first second
  int64_t end = 0;    // device-local seconds where the file ends (exclusive)
  uint32_t serial = 0;
  uint32_t sizeKb = 0;
  bool operator==(const RecordedFile&) const = default;
};

class RecordingSchedule {
 public:
  static constexpr int kMaxChannels = 32;

  explicit RecordingSchedule(int channels);

  // Plans outside the limits are refused (false) and the old plan stays.
  bool SetPlan(const RecordingPlan& plan);
  RecordingPlan plan() const;
  // A channel (-1: every channel) records nothing on the day of `day`.
  void ClearDay(int channel, const devproto::DeviceTime& day);
  // A channel (-1: every channel) holds no file that starts before `seconds` (its disk was
  // formatted then).
  void ClearUntil(int channel, int64_t seconds);

  // Files of the channel that overlap [from, to] (start <= to and end > from), in time
  // order, at most `max`. Type 0 asks for every type, else that type only.
  std::vector<RecordedFile> Find(int channel, int64_t from, int64_t to, uint8_t type, size_t max) const;
  // The file with that serial on the channel, if the schedule holds it.
  std::optional<RecordedFile> FindBySerial(int channel, uint32_t serial) const;

  static int64_t ToLocalSeconds(const devproto::DeviceTime& time);
  static devproto::DeviceTime FromLocalSeconds(int64_t seconds);

 private:
  RecordedFile FileAt(int channel, int64_t day, int index, const RecordingPlan& plan) const;
  bool DayCleared(int channel, int64_t day) const;  // mutex_ held

  const int channels_;
  mutable std::mutex mutex_;
  RecordingPlan plan_;                            // guarded by mutex_
  std::set<std::pair<int, int64_t>> clearedDays_;  // guarded by mutex_: (channel or -1, day number)
  std::map<int, int64_t> clearedUntil_;             // guarded by mutex_: channel or -1 -> seconds
  bool Gone(const RecordedFile& file) const;       // mutex_ held
};

}  // namespace tavix::devsim
