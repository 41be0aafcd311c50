/*
 * Sorts incoming device alarms into bounded queues: one for each of eight alarm codes, one for
 * alarms outside the four configurable codes, and one merged queue of everything listed. The
 * merged queue has no limit of its own; a record leaves it when it leaves the queue that governs
 * it. Query copies records out of one queue, and the lock is held throughout, also while the
 * notice lookup runs.
 */
#include "config/CAlarmRecordList.h"

#include <algorithm>

#include "ui/base/CScopedLock.h"

namespace tavix {
namespace {

constexpr int kOtherList = 8;
constexpr int kAllList = 9;

// The merged list holds its own copy of a record, so the two are matched by value; the state is
// not compared.
bool SameAlarm(const AlarmInfoRecord& a, const AlarmInfoRecord& b) {
  return a.deviceId == b.deviceId && a.index == b.index && a.alarmCode == b.alarmCode && a.timeText == b.timeText;
}

}  // namespace

CAlarmRecordList::CAlarmRecordList() { lock_.Init(); }

void CAlarmRecordList::SetNoticeLookup(NoticeLookup lookup) {
  CScopedLock guard(lock_);
  lookup_ = std::move(lookup);
}

// Gives -1 for codes without a list, 0x2108 and 0x2109 among them. Query uses the same mapping for
// its selector.
int CAlarmRecordList::KindList(int alarmCode) {
  switch (alarmCode) {
    case 0x2101: return 0;
    case 0x2102: return 1;
    case 0x2103: return 2;
    case 0x2104: return 3;
    case 0x2105: return 4;
    case 0x2106: return 5;
    case 0x2107: return 6;
    case 0x210A: return 7;
    default: return -1;
  }
}

// The caller holds lock_. Only the oldest match goes, so one of two equal records stays.
void CAlarmRecordList::DropFromAll(const AlarmInfoRecord& dropped) {
  auto& all = lists_[kAllList];
  auto it = std::find_if(all.begin(), all.end(), [&](const AlarmInfoRecord& r) { return SameAlarm(r, dropped); });
  if (it != all.end()) all.erase(it);
}

void CAlarmRecordList::SetCapacity(int count) {
  CScopedLock guard(lock_);
  capacity_ = count > kMaxCapacity ? kMaxCapacity : (count < 1 ? kDefaultCapacity : count);
  std::vector<AlarmInfoRecord> removed;
  for (int i = 0; i <= kOtherList; ++i) {
    auto& list = lists_[static_cast<size_t>(i)];
    while (static_cast<int>(list.size()) > capacity_) {
      removed.push_back(list.front());
      list.pop_front();
    }
  }
  for (const AlarmInfoRecord& record : removed) DropFromAll(record);
}

int CAlarmRecordList::Capacity() {
  CScopedLock guard(lock_);
  return capacity_;
}

std::string CAlarmRecordList::Add(int alarmCode, const AlarmInfoRecord& record) {
  CScopedLock guard(lock_);
  std::string result;
  bool haveDropped = false;
  AlarmInfoRecord dropped;
  const int kind = KindList(alarmCode);
  // These four codes obey the operator's notice settings. With the view flag 0 the record enters
  // no list at all and no sound is returned.
  if (alarmCode >= 0x2101 && alarmCode <= 0x2104) {
    static constexpr int kTypes[] = {2, 3, 1, 4};  // input, motion, video loss, cover
    int view = 1;
    std::string sound;
    // Without a lookup or settings the alarm is listed silently; the reset discards whatever a
    // failed lookup wrote.
    if (lookup_ && !lookup_(kTypes[alarmCode - 0x2101], view, sound)) {
      view = 1;
      sound.clear();
    }
    if (view) {
      auto& list = lists_[static_cast<size_t>(kind)];
      list.push_back(record);
      lists_[kAllList].push_back(record);
      if (static_cast<int>(list.size()) > capacity_) {
        dropped = list.front();
        list.pop_front();
        haveDropped = true;
      }
      if (!sound.empty() && record.state == 1) result = sound;
    }
  } else {
    // 0x2105 to 0x2107 and 0x210A are stored in their own list and in the list of other alarms.
    // Only the latter decides when the merged list lets go.
    if (kind >= 0) {
      auto& list = lists_[static_cast<size_t>(kind)];
      list.push_back(record);
      if (static_cast<int>(list.size()) > capacity_) list.pop_front();
    }
    auto& other = lists_[kOtherList];
    other.push_back(record);
    lists_[kAllList].push_back(record);
    if (static_cast<int>(other.size()) > capacity_) {
      dropped = other.front();
      other.pop_front();
      haveDropped = true;
    }
  }
  // This keeps the merged list within five times the capacity, 1000 records at the default of 200.
  if (haveDropped) DropFromAll(dropped);
  return result;
}

void CAlarmRecordList::Query(int selector, int deviceId, std::vector<AlarmInfoRecord>& out) {
  CScopedLock guard(lock_);
  int list = KindList(selector);
  if (selector == 0) list = kOtherList;
  if (selector == -1) list = kAllList;
  // An unknown selector appends nothing.
  if (list < 0) return;
  for (const AlarmInfoRecord& record : lists_[static_cast<size_t>(list)]) {
    if (deviceId == 0 || record.deviceId == deviceId) out.push_back(record);
  }
}

}  // namespace tavix
