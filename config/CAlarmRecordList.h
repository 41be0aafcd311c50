#pragma once
// The most recent device alarms by kind, in memory only: ten bounded first-in first-out
// lists for the alarm pop-up. Every operation holds the list lock.
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "config/RecordsAlarm.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CAlarmRecordList {
 public:
  // For an alarm type: true with its view flag (list the alarm) and sound file when the type
  // has settings. Called with the list lock held.
  using NoticeLookup = std::function<bool(int alarmType, int& view, std::string& soundFile)>;

  static constexpr int kDefaultCapacity = 200;
  static constexpr int kMaxCapacity = 5000;

  CAlarmRecordList();
  CAlarmRecordList(const CAlarmRecordList&) = delete;
  CAlarmRecordList& operator=(const CAlarmRecordList&) = delete;

  void SetNoticeLookup(NoticeLookup lookup);
  // Above 5000 gives 5000, below 1 gives 200; the lists are trimmed to it.
  void SetCapacity(int count);
  int Capacity();
  // Stores the record; returns the sound file of a listed alarm that began, else empty.
  std::string Add(int alarmCode, const AlarmInfoRecord& record);
  // Appends, oldest first, the records of the selected list (0x2101..0x2107 and 0x210A their
  // kind, 0 other alarms, -1 all alarms) of the device (every device for 0).
  void Query(int selector, int deviceId, std::vector<AlarmInfoRecord>& out);

 private:
  static int KindList(int alarmCode);
  void DropFromAll(const AlarmInfoRecord& dropped);

  CSectionLock lock_;
  int capacity_ = kDefaultCapacity;                     // guarded by lock_
  std::array<std::deque<AlarmInfoRecord>, 10> lists_;  // guarded by lock_
  NoticeLookup lookup_;                                 // guarded by lock_
};

}  // namespace tavix
