/*
 * Keeps the alarm record plans in memory, moves them to and from XML, and finds the channels to
 * record for an alarm at a given time. A load replaces the whole list; edits stay in memory until
 * Save, except RemoveDevice, which saves by itself. The calls nest while locked: RemoveDevice
 * calls Save and Save calls WriteDocument, each taking lock_ again, so lock_ must be one that its
 * own thread can enter repeatedly.
 */
#include "config/CAlarmRecordPlanStore.h"

#include <algorithm>

#include "config/internal/XmlStoreIo.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

CAlarmRecordPlanStore::CAlarmRecordPlanStore() { lock_.Init(); }

void CAlarmRecordPlanStore::SetDeviceLookup(DeviceLookup lookup) {
  CScopedLock guard(lock_);
  lookup_ = std::move(lookup);
}

// Until SetDeviceLookup has supplied a function no device counts as existing. Pruning before that
// would drop all plans except those of device 0.
bool CAlarmRecordPlanStore::LookUp(int deviceId, PlanDeviceInfo& out) const {
  return lookup_ && lookup_(deviceId, out);
}

int CAlarmRecordPlanStore::LoadFile(const std::string& path) {
  // The path is remembered even when the load then fails, so a later Save with an empty path still
  // has a target.
  path_ = ResolveStorePath(path);
  return Load(path_);
}

int CAlarmRecordPlanStore::Load(const std::string& path) {
  tinyxml2::XMLDocument doc;
  XmlFileStatus status = ReadXmlStoreFile(ResolveStorePath(path), doc);
  {
    CScopedLock guard(lock_);
    // The list is emptied whatever the status, so plans of an earlier file never mix with this
    // one. Only the unreadable case blocks Save; a malformed file does not.
    plans_.clear();
    loadFailed_ = status == XmlFileStatus::Unreadable;
  }
  if (status == XmlFileStatus::Unreadable || status == XmlFileStatus::Malformed) return -1;
  if (status != XmlFileStatus::Ok) return 0;
  return ReadDocument(doc);
}

int CAlarmRecordPlanStore::ReadDocument(const tinyxml2::XMLDocument& doc) {
  CScopedLock guard(lock_);
  plans_.clear();
  const tinyxml2::XMLElement* root = doc.FirstChildElement("AlarmRecordScheme");
  // A document without the root element is valid and leaves the list empty.
  if (!root) return 0;
  for (const tinyxml2::XMLElement* info = root->FirstChildElement("AlarmRecordPlanInfo"); info;
       info = info->NextSiblingElement("AlarmRecordPlanInfo")) {
    AlarmPlanItem plan;
    plan.deviceId = IntAttributeOr0(info, "AlarmDevID");
    plan.channelIndex = IntAttributeOr0(info, "ChannelIndex");
    plan.alarmType = IntAttributeOr0(info, "AlarmType");
    if (const tinyxml2::XMLElement* week = info->FirstChildElement("WeekDay")) {
      for (const tinyxml2::XMLElement* day = week->FirstChildElement("WeekDayInfo"); day;
           day = day->NextSiblingElement("WeekDayInfo")) {
        // Day and period go to the slot named by their stored index, not by their position in the
        // file. Slots the file leaves out keep their initial value.
        const int d = IntAttributeOr0(day, "WeekDay");
        for (const tinyxml2::XMLElement* period = day->FirstChildElement("PeriodList"); period;
             period = period->NextSiblingElement("PeriodList")) {
          const int p = IntAttributeOr0(period, "PeriodIndex");
          // The table has 7 days of 6 periods; an index outside it is skipped, since it would
          // write beyond the array.
          if (d < 0 || d >= 7 || p < 0 || p >= 6) continue;
          AlarmPeriod& slot = plan.periods[static_cast<size_t>(d)][static_cast<size_t>(p)];
          slot.fromHour = static_cast<uint8_t>(IntAttributeOr0(period, "FHour"));
          slot.fromMinute = static_cast<uint8_t>(IntAttributeOr0(period, "FMinute"));
          slot.toHour = static_cast<uint8_t>(IntAttributeOr0(period, "THour"));
          slot.toMinute = static_cast<uint8_t>(IntAttributeOr0(period, "TMinute"));
        }
      }
    }
    if (const tinyxml2::XMLElement* records = info->FirstChildElement("AlarmRecord")) {
      for (const tinyxml2::XMLElement* r = records->FirstChildElement("Record"); r;
           r = r->NextSiblingElement("Record")) {
        plan.targets.push_back(AlarmRecordTarget{IntAttributeOr0(r, "DevID"), IntAttributeOr0(r, "ChannelIndex"),
                                                 IntAttributeOr0(r, "Stay"), IntAttributeOr0(r, "PrePos")});
      }
    }
    plans_.push_back(std::move(plan));
  }
  return 0;
}

int CAlarmRecordPlanStore::Save(const std::string& path) {
  std::string target = path.empty() ? path_ : path;
  if (target.empty()) return -2;
  tinyxml2::XMLDocument doc;
  CScopedLock guard(lock_);
  // After an unreadable load the list is empty, and writing it would replace the operator's plans
  // with nothing. The lock stays held until the file is written, so no edit falls between the
  // document and the file.
  if (loadFailed_) return kXmlLoadFailed;
  WriteDocument(doc);
  return WriteXmlStoreFile(ResolveStorePath(target), doc) ? 0 : kXmlFileFailed;
}

void CAlarmRecordPlanStore::WriteDocument(tinyxml2::XMLDocument& doc) {
  CScopedLock guard(lock_);
  StartXmlStoreDocument(doc, true);
  tinyxml2::XMLElement* root = doc.NewElement("AlarmRecordScheme");
  doc.InsertEndChild(root);
  for (const AlarmPlanItem& plan : plans_) {
    tinyxml2::XMLElement* info = root->InsertNewChildElement("AlarmRecordPlanInfo");
    // The cast writes a negative id as a large positive number: -1 becomes 4294967295.
    info->SetAttribute("AlarmDevID", static_cast<unsigned>(plan.deviceId));
    info->SetAttribute("ChannelIndex", plan.channelIndex);
    info->SetAttribute("AlarmType", plan.alarmType);
    tinyxml2::XMLElement* week = info->InsertNewChildElement("WeekDay");
    // Unused slots are written too, so each plan takes 42 PeriodList elements.
    for (int d = 0; d < 7; ++d) {
      tinyxml2::XMLElement* day = week->InsertNewChildElement("WeekDayInfo");
      day->SetAttribute("WeekDay", d);
      for (int p = 0; p < 6; ++p) {
        const AlarmPeriod& slot = plan.periods[static_cast<size_t>(d)][static_cast<size_t>(p)];
        tinyxml2::XMLElement* period = day->InsertNewChildElement("PeriodList");
        period->SetAttribute("PeriodIndex", p);
        period->SetAttribute("FHour", static_cast<int>(slot.fromHour));
        period->SetAttribute("FMinute", static_cast<int>(slot.fromMinute));
        period->SetAttribute("THour", static_cast<int>(slot.toHour));
        period->SetAttribute("TMinute", static_cast<int>(slot.toMinute));
      }
    }
    tinyxml2::XMLElement* records = info->InsertNewChildElement("AlarmRecord");
    for (const AlarmRecordTarget& t : plan.targets) {
      tinyxml2::XMLElement* r = records->InsertNewChildElement("Record");
      r->SetAttribute("DevID", static_cast<unsigned>(t.deviceId));
      r->SetAttribute("ChannelIndex", t.channelIndex);
      r->SetAttribute("Stay", t.stay);
      r->SetAttribute("PrePos", t.preset);
    }
  }
}

// Hands out a copy, which stays valid after the lock is released. If a file held two plans for one
// source, the first one wins.
int CAlarmRecordPlanStore::GetPlan(int deviceId, int channel, int alarmType, AlarmPlanItem& out) {
  CScopedLock guard(lock_);
  for (const AlarmPlanItem& plan : plans_) {
    if (plan.deviceId == deviceId && plan.channelIndex == channel && plan.alarmType == alarmType) {
      out = plan;
      return 0;
    }
  }
  return -1;
}

// Replaces the first plan of the same source or appends a new one, which keeps one plan per
// source. Nothing is written to disk.
int CAlarmRecordPlanStore::SetPlan(const AlarmPlanItem& plan) {
  CScopedLock guard(lock_);
  for (AlarmPlanItem& stored : plans_) {
    if (stored.SameSource(plan)) {
      stored = plan;
      return 0;
    }
  }
  plans_.push_back(plan);
  return 0;
}

int CAlarmRecordPlanStore::MatchTime(int deviceId, int channel, int alarmType, int weekDay, int hour, int minute,
                                     int /*second*/, std::vector<AlarmRecordTarget>& out) {
  AlarmPlanItem plan;
  // GetPlan copies the plan under the lock, so the search below works on that copy without holding
  // it.
  if (GetPlan(deviceId, channel, alarmType, plan) != 0) return -1;
  if (weekDay < 0 || weekDay > 6) return -1;
  const int t = hour * 60 + minute;
  for (const AlarmPeriod& period : plan.periods[static_cast<size_t>(weekDay)]) {
    const int start = period.fromHour * 60 + period.fromMinute;
    const int end = period.toHour * 60 + period.toMinute;
    // A slot from 0:00 to 0:00 counts as unused; otherwise every empty slot would match at
    // midnight.
    if (start == 0 && end == 0) continue;
    // Times are minutes of the day: 8:00 to 18:00 is 480 to 1080, so 18:00 matches and 18:01
    // (1081) does not. A span across midnight has to be stored as two periods on two days. On
    // failure out is left as it was.
    if (start <= t && t <= end) {
      out = plan.targets;
      return 0;
    }
  }
  return -1;
}

// Works on the plan passed in and takes no lock itself; PruneRecords calls it with the lock held.
// For a device with 4 channels the indexes 0 to 3 stay.
int CAlarmRecordPlanStore::RemoveMissingDevices(AlarmPlanItem& plan) {
  std::erase_if(plan.targets, [this](const AlarmRecordTarget& t) {
    PlanDeviceInfo info;
    return !LookUp(t.deviceId, info) || t.channelIndex < 0 || t.channelIndex >= info.channelCount;
  });
  return static_cast<int>(plan.targets.size());
}

int CAlarmRecordPlanStore::PruneRecords(const AlarmPlanItem& plan) {
  CScopedLock guard(lock_);
  // A device id of -1 asks for a check of the whole list. Any other id only replaces the stored
  // plan of that source, without adding one when there is none, and device 0 is left alone.
  if (plan.deviceId != -1) {
    for (AlarmPlanItem& stored : plans_) {
      if (stored.SameSource(plan) && stored.deviceId != 0) {
        stored = plan;
        break;
      }
    }
    return 0;
  }
  std::erase_if(plans_, [this](AlarmPlanItem& stored) {
    // Plans of device 0 are kept without asking the lookup.
    if (stored.deviceId == 0) return false;
    PlanDeviceInfo info;
    if (!LookUp(stored.deviceId, info)) return true;
    if (stored.targets.empty()) return true;
    // For alarm type 2 the index counts the device's alarm inputs, for other types its channels.
    const int bound = stored.alarmType == 2 ? info.alarmInCount : info.channelCount;
    if (stored.channelIndex < 0 || stored.channelIndex >= bound) return true;
    // This also trims the plans that stay: of three targets with one missing, two remain. The plan
    // goes only when none is left.
    return RemoveMissingDevices(stored) == 0;
  });
  return 0;
}

int CAlarmRecordPlanStore::RemoveDevice(int deviceId) {
  CScopedLock guard(lock_);
  std::erase_if(plans_, [deviceId](AlarmPlanItem& plan) {
    if (plan.deviceId == deviceId) return true;
    const size_t removed =
        std::erase_if(plan.targets, [deviceId](const AlarmRecordTarget& t) { return t.deviceId == deviceId; });
    // The test on removed spares plans that had no targets before this call.
    return removed > 0 && plan.targets.empty();
  });
  // Without a remembered path the removal stays in memory and counts as success.
  if (path_.empty()) return 0;
  return Save(path_);
}

std::vector<AlarmPlanItem> CAlarmRecordPlanStore::Plans() {
  CScopedLock guard(lock_);
  return plans_;
}

// Replaces the list in memory only. It does not lift the block on Save after an unreadable load.
void CAlarmRecordPlanStore::SetPlans(const std::vector<AlarmPlanItem>& plans) {
  CScopedLock guard(lock_);
  plans_ = plans;
}

}  // namespace tavix
