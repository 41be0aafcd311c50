#pragma once
// The record schedule store: the record plans of all channels and the operator's time
// templates, kept in "RecordPlan.xml", and the question the plan recorder asks every few
// seconds: which channels must record now.
//
// Two locks: the plan lock guards the plans and the file name, the template lock the
// templates. When both are needed the plan lock is taken first.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/schedules/RecordPlanRecords.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CRecordScheme {
 public:
  static constexpr int32_t kDefaultMaxPlanCount = 300;
  static constexpr int32_t kConfiguredPlanCountDefault = 30;  // what a limit of 0 or less means
  static constexpr std::array<int32_t, 4> kPackTimes = {15, 30, 45, 60};  // minutes

  // Save results besides 0.
  static constexpr int kNoFileName = -2;
  static constexpr int kWriteFailed = -102;
  static constexpr int kLoadFailed = -103;  // refused: the last load could not read its file

  CRecordScheme();
  ~CRecordScheme();
  CRecordScheme(const CRecordScheme&) = delete;
  CRecordScheme& operator=(const CRecordScheme&) = delete;

  // Plans.

  // The number of plans AddPlan accepts; 0 or less gives 30.
  void SetMaxPlanCount(int32_t limit);
  int32_t MaxPlanCount();
  // 1 when a plan is stored for the channel, else 0.
  int PlanExists(const RecordChannel& key);
  // 0 and a copy of the plan as stored (not refreshed); -1 when there is none.
  int GetPlan(const RecordChannel& key, RecordTaskInfo& out);
  // Stores a copy of the plan under the key: the plan's device and channel are set to the
  // key's, and its periods, day flags and enable are refreshed from its templates first.
  // 0; -1 when the key is taken or the store holds as many plans as the limit.
  int AddPlan(const RecordChannel& key, RecordTaskInfo& plan);
  int AddChannelPlan(int32_t deviceId, int32_t channelIndex, RecordTaskInfo& plan);
  void ClearPlans();
  size_t PlanCount();
  // Refreshes every plan from its templates and appends a copy of each, in key order; 0.
  int GetAllPlans(std::vector<RecordTaskInfo>& out);
  // Removes the plans of that device only. When one was removed, saves to the remembered
  // file and returns the save's result (0, or a Save failure code); otherwise 0, and the
  // file is not touched.
  int RemoveDevice(int32_t deviceId);
  // Appends every plan's channel, in key order, to exactly one list: record when a period
  // of that week day (0 Sunday .. 6 Saturday) is active at hour:minute:second, else idle.
  // A period is active from 10 seconds before its begin minute to the last second of its
  // end minute; a period ending at 00:00 never is. In the last 10 seconds of a day a period
  // of the next day beginning at 00:00 counts too. 0; -1 when there is no plan; -2 (with a
  // warning, lists untouched) for a week day outside 0..6.
  int CheckSchedule(int weekDay, int hour, int minute, int second, std::vector<RecordChannel>& record,
                    std::vector<RecordChannel>& idle);
  // 1 when any day of any plan names the template, else 0.
  int IsTemplateUsed(int32_t templateId);

  // Length of plan recording files, in minutes, and its index in kPackTimes.

  // Stores the minutes; when they are an entry of kPackTimes also that entry's index.
  void SetPackFileRecordTime(int32_t minutes);
  // Takes the index into 0..3 and sets the minutes to that entry.
  void SetPackTimeIndex(int32_t index);
  int32_t PackFileRecordTime() const { return packFileRecordTime_.load(); }
  int32_t PackTimeIndex() const { return packTimeIndex_.load(); }
  int32_t AutoBestow() const { return autoBestow_.load(); }
  void SetAutoBestow(int32_t value) { autoBestow_.store(value); }

  // Templates.

  // The template with that id (the last by name when several carry it), or the empty
  // template.
  RecordPlanTemplet GetTemplateById(int32_t id);
  // An empty name appends every template in name order, else the one of that name. 0 when
  // something was appended, else -1.
  int GetTemplates(const std::string& name, std::vector<RecordPlanTemplet>& out);
  int TemplateIdExists(int32_t id);
  int TemplateNameExists(const std::string& name);
  // Removes every template, the built-in ones too, and resets the largest id to 0.
  void ClearTemplates();
  // Id 0: a new template, given the largest id plus one; -1 when the name is taken or 20
  // templates are stored. Other ids: stored under the name, replacing one of that name; -1
  // when the id is new and 20 templates are stored. 0 on success.
  int SetTemplate(RecordPlanTemplet templet);

  // File.

  // Remembers the name (a leading ".\" or "./" names the program folder) and loads it.
  int LoadFile(const std::string& fileName);
  // Replaces the plans (and, unless the file is empty or fails, the templates) with the
  // file's. 0, also for a missing file (no plans, the built-in templates) or an empty one
  // (no plans, templates kept). -1 when the file is there but cannot be read (saves are
  // then refused until a load succeeds) or is not well-formed XML (it is set aside as
  // "<path>.bad-<time>" so that no save replaces it); the store then holds no plans and
  // its templates are kept. Days and periods whose index or time is out of range are
  // skipped with a warning.
  int Load(const std::string& path);
  // Writes every plan and the user templates, replacing the file whole or not at all. An
  // empty name writes to the remembered file. 0; kNoFileName; kWriteFailed; kLoadFailed.
  int Save(const std::string& fileName = std::string());
  std::string FileName();

 private:
  using PlanMap = std::map<RecordChannel, RecordTaskInfo>;
  using TemplateMap = std::map<std::string, RecordPlanTemplet>;

  // These take the template lock; the callers hold the plan lock.
  void RefreshPlan(RecordTaskInfo& plan);
  void ResetBuiltInTemplates();
  // The periods of the template with that id; empty ones for an unknown id.
  RecordDayPeriods FindTemplatePeriods(int32_t id);

  CSectionLock planLock_;
  int32_t maxPlanCount_ = kDefaultMaxPlanCount;  // guarded by planLock_
  PlanMap plans_;                                // guarded by planLock_
  std::string fileName_;                         // guarded by planLock_
  bool loadFailed_ = false;                      // guarded by planLock_

  std::atomic<int32_t> packFileRecordTime_{0};
  std::atomic<int32_t> packTimeIndex_{0};
  std::atomic<int32_t> autoBestow_{0};

  CSectionLock templateLock_;
  int32_t largestTemplateId_ = 0;  // guarded by templateLock_
  TemplateMap templates_;          // guarded by templateLock_
};

}  // namespace tavix
