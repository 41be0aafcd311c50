// Alarm recording: channels recorded to local files for a number of seconds after an
// alarm, without a window. Two lists (alarm-plan and alarm-link actions), each entry holding
// its own reference on the channel's shared stream; the 1-second step ends, rolls over or
// stops them, and every finished file leaves a row in the recording index.
#include <algorithm>
#include <cstring>
#include <string>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/CoreTime.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

// Records channels to files for a limited time after an alarm. StartAlarmRecording serves both
// lists: it extends an entry that has the same action, or starts a stream, gives it a file and
// appends an entry. CheckAlarmRecordList walks a list under its lock and ends expired entries,
// moves long ones to a new file, or stops them when space runs out. StopAlarmRecordList ends
// entries by device and channel. An entry that leaves a list gives back its stream through
// StopRealPlay, so the two steps belong together.
constexpr int64_t kMaxExtendSeconds = 3600;
// An action with this preset value moves no camera when its recording starts.
constexpr int32_t kNoPreset = 255;
constexpr int32_t kPtzGotoPreset = 10;

// The low 32 bits of the monotonic millisecond clock, as an action's word 9 keeps them.
int32_t LowTick() { return static_cast<int32_t>(static_cast<uint32_t>(platform::MonotonicMs() & 0xFFFFFFFF)); }

// Clears the whole field first, so a shorter path leaves no tail of the previous one. At most 512
// bytes are copied.
void PutPath(SubWndInfo& picture, const std::string& path) {
  std::memset(picture.recordPath, 0, sizeof(picture.recordPath));
  std::memcpy(picture.recordPath, path.data(), std::min<size_t>(path.size(), 512));
}

// The comparison is strict: with 30 stay seconds an entry is still alive at 30000 ms and expired
// at 30001 ms. A negative stay time counts as 0.
bool Expired(const AlarmLinkAction& action, int32_t tick) {
  const int64_t seconds = std::max<int32_t>(action[AlarmLinkAction::kStaySeconds], 0);
  return static_cast<int64_t>(TickElapsed(tick, action[AlarmLinkAction::kTick])) > seconds * 1000;
}

}  // namespace

// Maps the action's alarm type to the row type of the recording index. The numbers do not run in
// step: type 2 gives 103 and type 3 gives 100, and an unlisted type gives 3.
int CClientCore::AlarmRecordType(const AlarmLinkAction& action) {
  switch (action[AlarmLinkAction::kAlarmType]) {
    case 1: return 101;
    case 2: return 103;
    case 3: return 100;
    case 4: return 102;
    default: return 3;
  }
}

// Adds the index row for the file still named in the entry's picture, so it has to run before that
// path is replaced. With source 0 the alarm device and channel are written as 0.
int CClientCore::WriteAlarmRecordRow(const VideoWndInfo& entry, int32_t sizeKb, int source) {
  const SubWndInfo& picture = entry.pictures[0];
  const int32_t sourceDevice = source != 0 ? entry.alarmAction[AlarmLinkAction::kAlarmDevice] : 0;
  const int32_t sourceChannel = source != 0 ? entry.alarmAction[AlarmLinkAction::kAlarmChannel] : 0;
  return AddRecordRow(picture, picture.channel, sizeKb, AlarmRecordType(entry.alarmAction), sourceDevice,
                      sourceChannel);
}

// Finishes the file before the stream reference is given back, because the recording hangs on that
// stream's handle. The caller removes the list entry.
void CClientCore::EndStreamRecording(const SubWndInfo& picture, int32_t rowType, int32_t sourceDevice,
                                     int32_t sourceChannel) {
  FinishPictureRecording(picture, picture.channel, rowType, sourceDevice, sourceChannel);
  realPlayShare_.StopRealPlay(picture.realPlayHandle);
}

int CClientCore::StartAlarmRecord(const AlarmLinkAction& action) {
  return StartAlarmRecording(alarmPlanRecords_, action, false);
}

int CClientCore::StartAlarmLinkRecord(const AlarmLinkAction& action) {
  return StartAlarmRecording(alarmLinkRecords_, action, true);
}

int CClientCore::StartAlarmRecording(AlarmRecordList& list, const AlarmLinkAction& action, bool link) {
  const int32_t deviceId = action[AlarmLinkAction::kDevice];
  const int32_t channel = action[AlarmLinkAction::kChannel];
  const DeviceInfo device = devices_.GetDevice(deviceId);
  if (device.id == 0 || device.loggedIn == 0 || channel < 0 || channel >= device.channelCount) return -1;
  {
    CScopedLock lock(list.lock);
    for (VideoWndInfo& entry : list.entries) {
      if (!entry.alarmAction.SameAs(action)) continue;
      const int64_t elapsed = static_cast<int64_t>(platform::WallTime()) -
                              static_cast<int64_t>(LocalSecondsOf(entry.pictures[0].recordBlock.start));
      // The stay time counts from the start of the recording, so the time already recorded is
      // added to the new one. With 30 seconds asked for and a repeat 12 seconds in, the entry gets
      // 42 and ends 30 seconds after the repeat. The clamp keeps a wall clock that was set back or
      // far forward from shortening the time or adding more than an hour.
      entry.alarmAction[AlarmLinkAction::kStaySeconds] =
          action[AlarmLinkAction::kStaySeconds] + static_cast<int32_t>(std::clamp<int64_t>(elapsed, 0, kMaxExtendSeconds));
      return 0;
    }
  }
  const time_t now = platform::WallTime();
  std::string path;
  const std::string info = link ? std::string() : GetAlarmTypeName(action);
  if (BuildRecordFilePath(device, channel, now, "AlarmRecord", path, 0, info) != 0) return -1;
  int32_t streamType = 0;
  const int32_t handle = realPlayShare_.StartRealPlay(device.loginHandle, channel, streamType);
  // A handle of 0 means no stream was started, so there is nothing to give back here.
  if (handle == 0) return -1;
  // From here on the stream reference is held, so a failure must release it and remove the file
  // that may have been begun.
  if (realPlayShare_.SetRecordFile(handle, path, 1) < 0) {
    realPlayShare_.StopRealPlay(handle);
    DeleteFileIfExists(path);
    return -1;
  }
  VideoWndInfo entry;
  SubWndInfo& picture = entry.pictures[0];
  picture.recordBlock.start = LocalNetSdkTime(now);
  picture.deviceId = deviceId;
  picture.channel = channel;
  picture.realPlayHandle = handle;
  picture.kind = kPictureLive;
  PutPath(picture, path);
  entry.alarmAction = action;
  // Replaces the tick that came with the action, so the stay time runs from the start of this
  // recording.
  entry.alarmAction[AlarmLinkAction::kTick] = LowTick();
  {
    CScopedLock lock(list.lock);
    list.entries.push_back(entry);
  }
  if (action[AlarmLinkAction::kPreset] != kNoPreset) {
    sdkCall_.PtzControl(device.loginHandle, channel, kPtzGotoPreset, 0, action[AlarmLinkAction::kPreset], 0, 0);
  }
  return 0;
}

int CClientCore::CheckAlarmRecords() { return CheckAlarmRecordList(alarmPlanRecords_); }
int CClientCore::CheckAlarmLinkRecords() { return CheckAlarmRecordList(alarmLinkRecords_); }

// One pass over a list. The clock and tick are read once, so all entries are judged against the
// same moment.
int CClientCore::CheckAlarmRecordList(AlarmRecordList& list) {
  CScopedLock lock(list.lock);
  const time_t now = platform::WallTime();
  const int32_t tick = LowTick();
  for (auto it = list.entries.begin(); it != list.entries.end();) {
    VideoWndInfo& entry = *it;
    SubWndInfo& picture = entry.pictures[0];
    const AlarmLinkAction& action = entry.alarmAction;
    // Ends the current entry and returns the iterator after it. The references picture and action
    // are dead once this has run, so each caller goes straight to the next pass.
    const auto end = [&] {
      EndStreamRecording(picture, AlarmRecordType(action), action[AlarmLinkAction::kAlarmDevice],
                         action[AlarmLinkAction::kAlarmChannel]);
      return list.entries.erase(it);
    };
    if (Expired(action, tick)) {
      it = end();
      continue;
    }
    int noSpace = 0;
    if (IsRollOverDue(entry, noSpace) == 1) {
      const DeviceInfo device = devices_.GetDevice(action[AlarmLinkAction::kDevice]);
      std::string next;
      // Without a path for the next file the recording cannot go on, so it is ended in the old
      // file.
      if (BuildRecordFilePath(device, action[AlarmLinkAction::kChannel], now, "AlarmRecord", next, 0,
                              GetAlarmTypeName(action)) != 0) {
        it = end();
        continue;
      }
      int32_t sizeKb = 0;
      const int32_t switched = realPlayShare_.SwitchRecordFile(picture.realPlayHandle, picture.recordPath, next, &sizeKb);
      // The row is written whether or not the switch worked, as the old file is finished either
      // way. It must come before PutPath and the new start time, which would make the row describe
      // the next file. A negative size is stored as 0.
      WriteAlarmRecordRow(entry, std::max<int32_t>(sizeKb, 0), 1);
      if (switched != 0) {
        // The next file holds nothing but a copy of the old file's tail.
        DeleteFileIfExists(next);
        // The row for the old file exists already, so the stream is released directly;
        // EndStreamRecording would finish the recording a second time.
        realPlayShare_.StopRealPlay(picture.realPlayHandle);
        it = list.entries.erase(it);
        continue;
      }
      PutPath(picture, next);
      picture.recordBlock.start = LocalNetSdkTime(now);
      // The deadline stays: whole seconds move from the record seconds to the start tick.
      const uint32_t whole = TickElapsed(tick, action[AlarmLinkAction::kTick]) / 1000;
      // With 60 stay seconds, start tick 5000 and tick 25400, whole is 20: the stay time becomes
      // 40 and the start tick 25000, so the deadline is 65000 as before. The odd 400 ms stay in
      // the tick difference. This also keeps the stay time in line with the new file start, from
      // which a repeated alarm measures the elapsed time.
      entry.alarmAction[AlarmLinkAction::kStaySeconds] -= static_cast<int32_t>(whole);
      entry.alarmAction[AlarmLinkAction::kTick] =
          static_cast<int32_t>(static_cast<uint32_t>(action[AlarmLinkAction::kTick]) + whole * 1000u);
    } else if (noSpace == 1) {
      it = end();
      continue;
    }
    ++it;
  }
  return 0;
}

int CClientCore::StopAlarmRecords(int deviceId, int channel) {
  return StopAlarmRecordList(alarmPlanRecords_, deviceId, channel);
}

int CClientCore::StopAlarmLinkRecords(int deviceId, int channel) {
  return StopAlarmRecordList(alarmLinkRecords_, deviceId, channel);
}

// A device or channel of -1 matches any value, so -1 for both empties the list. The predicate
// itself ends the recording before it reports the entry for removal.
int CClientCore::StopAlarmRecordList(AlarmRecordList& list, int deviceId, int channel) {
  CScopedLock lock(list.lock);
  std::erase_if(list.entries, [&](const VideoWndInfo& entry) {
    const SubWndInfo& picture = entry.pictures[0];
    if ((deviceId != -1 && picture.deviceId != deviceId) || (channel != -1 && picture.channel != channel)) return false;
    const AlarmLinkAction& action = entry.alarmAction;
    EndStreamRecording(picture, AlarmRecordType(action), action[AlarmLinkAction::kAlarmDevice],
                       action[AlarmLinkAction::kAlarmChannel]);
    return true;
  });
  return 0;
}

// Returns a copy made under the lock, so the caller can walk it while the list changes.
std::vector<VideoWndInfo> CClientCore::AlarmRecordings(int link) {
  AlarmRecordList& list = link != 0 ? alarmLinkRecords_ : alarmPlanRecords_;
  CScopedLock lock(list.lock);
  return list.entries;
}

}  // namespace tavix
