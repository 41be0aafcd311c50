// The record plan's step: records the channels the record schedule names in the background
// (one chain of files each, always of the main stream).
#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/CoreTime.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

// Keeps recordPlans_, one entry per recorded channel, in step with the schedule. Each pass of
// RunRecordPlan asks the scheme for due and idle channels, starts due ones that have no entry,
// moves running ones to a new file when time or disk space calls for it, and then ends idle and no
// longer wanted entries. recordPlanLock_ guards the map, and EndPlanRecordingLocked relies on its
// caller holding it.
constexpr int32_t kPlanMinMovableFileKb = 10;
constexpr int64_t kMinSameDriveFreeMb = 100;
constexpr int64_t kMaxOtherDriveFreeMb = 300;

// Device 12, channel 3 gives 120003. Keys stay distinct only while channels are within 0 to 9999.
int32_t PlanKey(int32_t deviceId, int32_t channel) { return deviceId * 10000 + channel; }

// The field is zeroed first so that a shorter path leaves no tail of the previous one; a path
// beyond 512 bytes is cut.
void PutPlanPath(SubWndInfo& picture, const std::string& path) {
  std::memset(picture.recordPath, 0, sizeof(picture.recordPath));
  std::memcpy(picture.recordPath, path.data(), std::min<size_t>(path.size(), 512));
}

}  // namespace

// The stream is ended before the erase because its picture lives inside the entry. The iterator is
// dead afterwards, so loops must fetch the next one beforehand.
void CClientCore::EndPlanRecordingLocked(std::map<int32_t, VideoWndInfo>::iterator entry) {
  EndStreamRecording(entry->second.pictures[0], 0, 0, 0);
  recordPlans_.erase(entry);
}

// A channel of -1 ends all plan recordings of the device. The result is 0 even when nothing
// matched.
int CClientCore::StopPlanRecords(int deviceId, int channel) {
  CScopedLock lock(recordPlanLock_);
  for (auto it = recordPlans_.begin(); it != recordPlans_.end();) {
    const SubWndInfo& picture = it->second.pictures[0];
    auto next = std::next(it);
    if (picture.deviceId == deviceId && (channel == -1 || picture.channel == channel)) EndPlanRecordingLocked(it);
    it = next;
  }
  return 0;
}

// Returns a copy taken under the lock, so changes to it do not reach the running plan.
std::map<int32_t, VideoWndInfo> CClientCore::PlanRecordings() {
  CScopedLock lock(recordPlanLock_);
  return recordPlans_;
}

int CClientCore::RunRecordPlan(int stop) {
  if (stop == 1) {
    CScopedLock lock(recordPlanLock_);
    while (!recordPlans_.empty()) EndPlanRecordingLocked(recordPlans_.begin());
    return 0;
  }
  const time_t now = platform::WallTime();
  tm local{};
  localtime_r(&now, &local);
  std::vector<RecordChannel> due;
  std::vector<RecordChannel> idle;
  recordScheme_.CheckSchedule(local.tm_wday, local.tm_hour, local.tm_min, local.tm_sec, due, idle);
  // A file length of 0 or less would roll over at every step.
  const int32_t pack = recordScheme_.PackFileRecordTime() > 0 ? recordScheme_.PackFileRecordTime()
                                                              : CRecordScheme::kPackTimes[0];

  CScopedLock lock(recordPlanLock_);
  std::set<int32_t> wanted;
  for (const RecordChannel& channel : due) {
    const DeviceInfo device = devices_.GetDevice(channel.deviceId);
    // Skipping a channel before it enters wanted also ends its running recording in the last loop.
    // This holds for a missing device, a logged-out one, an empty folder and a failed path.
    if (device.id == 0) continue;
    if (device.loggedIn == 0) {
      platform::PostToMainWindow(platform::WM_CONNECTION_LOST, device.id, 0);
      continue;
    }
    std::string folder = SelectRecordFolder(config_.RecordDefalutDir);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty()) continue;
    MakeDirectoryPath(folder + '/');
    std::string path;
    if (BuildRecordFilePath(device, channel.channelIndex, now, "RecordPlan", path, 0, "") != 0) continue;
    const int32_t key = PlanKey(channel.deviceId, channel.channelIndex);
    wanted.insert(key);

    auto found = recordPlans_.find(key);
    if (found == recordPlans_.end()) {
      // The main stream, whatever stream of the channel the windows share.
      int32_t streamType = 0;
      const int32_t handle =
          realPlayShare_.StartRealPlay(device.loginHandle, channel.channelIndex, streamType, true);
      if (handle == 0) continue;
      // On failure the connection just opened is released and the file removed, and with no entry
      // stored the next step tries again.
      if (realPlayShare_.SetRecordFile(handle, path, 1) < 0) {
        realPlayShare_.StopRealPlay(handle);
        DeleteFileIfExists(path);
        continue;
      }
      VideoWndInfo entry;
      SubWndInfo& picture = entry.pictures[0];
      picture.recordBlock.start = LocalNetSdkTime(now);
      picture.deviceId = channel.deviceId;
      picture.channel = channel.channelIndex;
      picture.realPlayHandle = handle;
      picture.kind = kPictureLive;
      PutPlanPath(picture, path);
      recordPlans_.emplace(key, entry);
      continue;
    }

    SubWndInfo& picture = found->second.pictures[0];
    // Whole minutes, rounded down: 59 minutes 59 seconds count as 59, so a pack time of 60 does
    // not roll yet.
    const int64_t minutes =
        (static_cast<int64_t>(now) - static_cast<int64_t>(LocalSecondsOf(picture.recordBlock.start))) / 60;
    bool roll = minutes >= pack;
    // Files of 10 KB or less skip the disk checks, so a file that has just begun is not moved
    // again at once.
    if (!roll && realPlayShare_.GetRecordFileSize(picture.realPlayHandle, picture.recordPath) > kPlanMinMovableFileKb) {
      const std::string current = picture.recordPath;
      const int64_t freeMb = FreeMegabytes(localRecords_.DiskSpace(), current);
      if (localRecords_.DiskSpace().Drive(current) != localRecords_.DiskSpace().Drive(folder)) {
        const int64_t limit = config_.DriveFreeSpaceLimit;
        // A limit of 300 gives 200, so the file moves below 200 MB free; a limit of 600 gives 400,
        // and the cap of 300 decides.
        roll = freeMb < limit / 3 * 2 && freeMb < kMaxOtherDriveFreeMb;
      } else if (freeMb < kMinSameDriveFreeMb) {
        // The chosen folder is on the same full drive, so a new file would not help; the idle loop
        // below ends the recording although it is in wanted.
        idle.push_back(channel);
        continue;
      }
    }
    if (!roll) continue;
    int32_t sizeKb = 0;
    const int32_t switched = realPlayShare_.SwitchRecordFile(picture.realPlayHandle, picture.recordPath, path, &sizeKb);
    // The row is added even if the switch failed, since the old file still exists, and before the
    // erase below destroys picture.
    AddRecordRow(picture, picture.channel, std::max<int32_t>(sizeKb, 0));
    if (switched != 0) {
      realPlayShare_.StopRealPlay(picture.realPlayHandle);
      recordPlans_.erase(found);
      DeleteFileIfExists(path);
      continue;
    }
    // Restarting the clock here makes the next roll-over count from the new file.
    picture.recordBlock.start = LocalNetSdkTime(now);
    PutPlanPath(picture, path);
  }
  for (const RecordChannel& channel : idle) {
    auto found = recordPlans_.find(PlanKey(channel.deviceId, channel.channelIndex));
    if (found != recordPlans_.end()) EndPlanRecordingLocked(found);
  }
  for (auto it = recordPlans_.begin(); it != recordPlans_.end();) {
    auto next = std::next(it);
    if (wanted.count(it->first) == 0) EndPlanRecordingLocked(it);
    it = next;
  }
  return 0;
}

}  // namespace tavix
