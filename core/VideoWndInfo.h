#pragma once
// The records of the core's video windows: one window (VideoWndInfo) with up to 16
// pictures (SubWndInfo), the alarm action a window may show, the copied-video-info block,
// the scheme tour entries, the playback file lists and the queued real-data blocks. The
// records are plain fixed-size structures: the core changes them in place and hands whole
// copies to the windows.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/records/CRecordQuery.h"
#include "sdk/netsdk/NetSdk.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

inline constexpr int kMainWindowTableSize = 121;
inline constexpr int kPlaybackWindowCount = 16;
inline constexpr int kAlarmWindowTableSize = 36;
inline constexpr int kEmapWindowCount = 1;
inline constexpr int kPicturesPerWindow = 16;

// Picture kinds.
inline constexpr int32_t kPictureEmpty = 0;
inline constexpr int32_t kPictureLive = 1;          // a device channel below 1000
inline constexpr int32_t kPictureMultiView = 2;     // pictures x 1000 + first channel
inline constexpr int32_t kPictureNetPlayback = 3;   // by time or by file
inline constexpr int32_t kPictureLocalFile = 5;

// Last PTZ command when none is running.
inline constexpr int32_t kNoPtzCommand = 128;

// Window tables named in WM_USER + 112's state word.
inline constexpr int32_t kTableMain = 0;
inline constexpr int32_t kTablePlayback = 1;
inline constexpr int32_t kTableAlarm = 2;
inline constexpr int32_t kTableEmap = 3;
inline constexpr int32_t kWindowStateReset = 256;
inline constexpr int32_t kWindowStateClearText = 65536;

// One alarm action: 14 words (see the word names).
struct AlarmLinkAction {
  enum Word : int {
    kDevice = 0,
    kChannel = 1,
    kPreset = 2,
    kStaySeconds = 3,
    kWindow = 4,
    kResumeTask = 5,
    kNotice = 6,
    kView = 7,
    kStay = 8,
    kTick = 9,   // low 32 bits of the monotonic millisecond clock
    kAction = 10,
    kAlarmDevice = 11,
    kAlarmChannel = 12,
    kAlarmType = 13,
  };
  std::array<int32_t, 14> words{};

  int32_t& operator[](int i) { return words[static_cast<size_t>(i)]; }
  int32_t operator[](int i) const { return words[static_cast<size_t>(i)]; }
  bool Empty() const { return words[kDevice] == 0; }
  // The identity of an action: words 0, 1 and 11 to 13.
  bool SameAs(const AlarmLinkAction& other) const {
    return words[kDevice] == other.words[kDevice] && words[kChannel] == other.words[kChannel] &&
           SameAlarm(other);
  }
  bool SameAlarm(const AlarmLinkAction& other) const {
    return words[kAlarmDevice] == other.words[kAlarmDevice] &&
           words[kAlarmChannel] == other.words[kAlarmChannel] && words[kAlarmType] == other.words[kAlarmType];
  }
};

// One pending alarm-video entry: kinds 0 and 1 stay until removed, 3 waits for a window,
// any other kind is dropped by the next take. Its time is the monotonic clock in ms.
struct ActiveAlarmAction {
  AlarmLinkAction action{};
  int32_t kind = 0;
  int64_t timeMs = 0;
  // Kind, linked device and channel, and the alarm's device, index and type.
  bool SameKey(int32_t otherKind, const AlarmLinkAction& other) const {
    return kind == otherKind && action.SameAs(other);
  }
};

// Milliseconds elapsed between two 32-bit ticks (word 9), by modular difference, so a
// wrap of the low bits between the two does not matter.
inline uint32_t TickElapsed(int32_t now, int32_t then) {
  return static_cast<uint32_t>(now) - static_cast<uint32_t>(then);
}

// One picture of a window.
struct SubWndInfo {
  int32_t reserved = 0;
  int32_t decodeCardChannel = 0;  // -1: the region has no channel and is never opened
  int32_t port = -1;              // play port, or the decode-card channel handle
  intptr_t playbackWindow = 0;    // playback windows: the display window handle
  int32_t kind = kPictureEmpty;
  int32_t deviceId = 0;
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t realPlayHandle = 0;     // shared live stream or replay handle; 0: nothing plays
  int32_t lastPtzCommand = kNoPtzCommand;
  char recordName[68] = {};       // "Record" for a manual recording; empty: not recording
  NetSdkRecordFile recordBlock{}; // record-file record; live recordings keep their start here
  char recordPath[516] = {};
  // Playback words: done KB, total KB, bytes fed to the port, paused flag, speed level.
  int64_t doneKb = 0;
  int64_t totalKb = 0;
  int64_t bytesFed = 0;
  int32_t paused = 0;
  int32_t speedLevel = 3;

  // The picture's reset: everything but the stream type, the total KB and the speed level.
  void Reset() {
    const int32_t keepStream = streamType;
    const int64_t keepTotal = totalKb;
    const int32_t keepSpeed = speedLevel;
    *this = SubWndInfo{};
    streamType = keepStream;
    totalKb = keepTotal;
    speedLevel = keepSpeed;
  }
  bool HasStream() const { return realPlayHandle != 0; }
  bool IsRecording() const { return recordName[0] != '\0'; }
};

// One window: up to 16 pictures.
struct VideoWndInfo {
  int32_t decodeCard = 0;
  int32_t displayChannel = -1;
  std::array<SubWndInfo, kPicturesPerWindow> pictures{};
  int32_t pictureCount = 1;
  int32_t maxPictureCount = 1;
  int32_t schemeFlag = 0;
  int32_t pictureQuality = 0;
  int32_t fluency = 3;
  int32_t savedPictureCount = 0;
  std::array<SubWndInfo, kPicturesPerWindow> savedPictures{};
  int32_t alarmFlag = 0;
  AlarmLinkAction alarmAction{};
};

// What "Copy Video Info" stores for a later paste.
struct CopiedVideoEntry {
  int32_t deviceId = 0;
  int32_t channel = 0;
};
struct CopiedVideoInfo {
  CopiedVideoEntry head{};
  std::array<CopiedVideoEntry, kMainWindowTableSize> entries{};
  int32_t reserved0 = 0;
  int32_t capacity = kMainWindowTableSize;
  int32_t reserved1 = 0;
};

// One channel entry of a running monitor scheme for one main window.
struct SchemeChannelItem {
  int32_t deviceId = 0;
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t dwellSeconds = 0;
  int32_t preset = -1;
  int32_t switchedTick = 0;  // low 32 bits of the monotonic millisecond clock; 0: not started
};

// The request of a day query, as the record dialogs fill it.
struct DayQueryRequest {
  intptr_t notifyWindow = 0;
  NetSdkTime start{};
  NetSdkTime end{};
  int32_t deviceId = 0;
  int32_t channel = 0;
  int32_t notifyValue = 0;
};

// One second per byte: 127 nothing known, 126 nothing to the end of the day, else a type
// (RecordDayMap, of the record-day query).
inline constexpr size_t kRecordDaySeconds = 86400;

// The record-day query's request of one playback window (its map behind its block lock,
// dayMapLock), with the span the record pages asked for.
struct RecordQueryState : RecordQueryRequest {
  DayQueryRequest dayQuery{};
  uint8_t byTime = 0;
};

// The files of one playback window, played one after the other.
struct PlaybackFileList {
  CSectionLock lock;
  std::vector<SubWndInfo> items;  // guarded by lock
  int32_t current = 0;            // guarded by lock
  DayQueryRequest request{};
  RecordQueryState query;
};

}  // namespace tavix
