#pragma once
// The operator's armed alarms ("AlarmEnable.xml"): per-type flags and week plans, per-device
// arming of inputs, disk and channels, and carried per-source week plans. No lock of its
// own: the owner guards every call.
#include <map>
#include <memory>
#include <string>

#include <tinyxml2.h>

#include "config/RecordsAlarmEnable.h"

namespace tavix {

class CAlarmEnableConfig {
 public:
  CAlarmEnableConfig() = default;
  CAlarmEnableConfig(const CAlarmEnableConfig&) = delete;
  CAlarmEnableConfig& operator=(const CAlarmEnableConfig&) = delete;

  // 0; -101 no path; -102 the file cannot be read or parsed (store unchanged; an unparsable
  // file is set aside); -201 no "AlarmEnable"; -202 no "ByType"; -203 no "ByDevice"; -401,
  // -402 a required attribute missing. An error keeps what was read before it.
  int Load(const std::string& path);
  // 0; -101 no path; -102 the file cannot be written; -103 refused while the last load found
  // a file it could not read (until a load reads its file or finds none).
  int Save(const std::string& path) const;

  // The load and save steps on a parsed document (Load and Save use them).
  int ReadDocument(const tinyxml2::XMLDocument& doc);
  void WriteDocument(tinyxml2::XMLDocument& doc) const;

  uint8_t IsTypeEnabled(int type) const;
  void SetTypeEnabled(int type, uint8_t flag);
  // 0 and the value of day 1..7 (1 = Sunday); -2 for another day; -1 when the type has no plan.
  int GetTypeDay(int type, int day, int& value) const;
  void SetTypeDay(int type, int value, int day);

  AlarmEnableDevice* FindDevice(const std::string& id);
  const AlarmEnableDevice* FindDevice(const std::string& id) const;
  // A new record in place of any under the same id; nullptr when the id is empty or longer
  // than 31 characters (it would not survive a save and load).
  AlarmEnableDevice* AddDevice(const std::string& id);
  int RemoveDevice(const std::string& id);
  // 0; -1 without a source. The receiver becomes a deep copy.
  int CopyFrom(const CAlarmEnableConfig* source);

  const std::map<int, AlarmTypePlan>& TypePlans() const { return typePlans_; }
  const std::map<std::string, std::unique_ptr<AlarmEnableDevice>>& Devices() const { return devices_; }
  std::map<std::string, AlarmWeekInfoExt>& WeekPlans() { return weekPlans_; }
  const std::map<std::string, AlarmWeekInfoExt>& WeekPlans() const { return weekPlans_; }

 private:
  std::map<int, AlarmTypePlan> typePlans_;
  std::map<std::string, std::unique_ptr<AlarmEnableDevice>> devices_;
  std::map<std::string, AlarmWeekInfoExt> weekPlans_;
  bool loadFailed_ = false;  // the last load could not read its file
};

}  // namespace tavix
