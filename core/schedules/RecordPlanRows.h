#pragma once
// The rows of the record plan list: one copy of a plan per planned channel, the texts a
// row shows, the add, delete and refresh rules, and the write-back into the record
// schedule store. Also the minutes a plan's day line shows.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/schedules/CRecordScheme.h"
#include "core/schedules/DayTimeLine.h"
#include "core/schedules/RecordPlanRecords.h"

namespace tavix {

// What the plan editors need of a device: id, title, whether its type is offered as a
// source, and the names of its channels (their count is the channel count).
struct PlanDevice {
  int32_t id = 0;
  std::string title;
  bool typeShown = true;
  std::vector<std::string> channelNames;
};

// The device of that id in the list, or null.
const PlanDevice* FindPlanDevice(const std::vector<PlanDevice>& devices, int32_t id);

// The plan limit as the configuration gives it: 0 or less means 30.
int32_t RecordPlanLimit(int32_t configured);

// The ranges (from, to excluded) a day line colours for one day of a plan: the current
// periods of the day's template when the day has a template and its flag is set, each
// period that begins before it ends; a one-minute period is drawn two minutes long.
std::vector<std::pair<int, int>> PlanDayRanges(CRecordScheme& store, const RecordTaskInfo& plan, int day);
// Clears the line and colours the day's ranges in kPlanLineColor.
void ShowPlanDay(CRecordScheme& store, const RecordTaskInfo& plan, int day, CDayLineCells& line);

class CRecordPlanRows {
 public:
  struct Row {
    RecordTaskInfo plan;
    std::string deviceTitle;
    std::string channelName;
  };

  // What opening the plan editor for a request does.
  struct EditRequest {
    enum class Kind { Modify, Add, Limit };
    Kind kind = Kind::Add;
    int row = -1;  // the row edited, for Modify
    RecordTaskInfo plan;
  };

  enum class Result {
    Ok,
    Invalid,        // no device or a negative channel
    AlreadyListed,  // the channel has a row
    PlanLimit,      // the list holds as many rows as the plan limit
    NotStored,      // the store refused some plans at Commit (its limit)
    SaveFailed,     // the store could not write its file
  };

  // Rebuilds the rows from the store's plans (refreshed from their templates) in key
  // order, and remembers the device list (ordered by title) for AddOrUpdate.
  void Reload(CRecordScheme& store, const std::vector<PlanDevice>& devices);
  const std::vector<Row>& Rows() const { return rows_; }
  size_t Count() const { return rows_.size(); }
  // The row of that channel, or -1.
  int Find(int32_t deviceId, int32_t channelIndex) const;
  // The plans of all rows, for the editor's offer of channels without a plan.
  std::vector<RecordTaskInfo> Plans() const;

  // "Add": a new, all-zero plan in adding mode, or Limit at the configured limit.
  EditRequest AddNew(int32_t configuredLimit) const;
  // The plan of that channel in modifying mode when it has a row; otherwise a new plan of
  // that device and channel in adding mode, or Limit.
  EditRequest OpenForChannel(int32_t deviceId, int32_t channelIndex, int32_t configuredLimit) const;

  // Appends a row for the plan, or with replace copies it into the row of the same
  // channel. The row's index, or -1 with the reason in why.
  int AddOrUpdate(const RecordTaskInfo& plan, bool replace, Result* why = nullptr);
  // Deletes a row; false for a bad index. The rows after it move up one number.
  bool Delete(int index);
  // Re-reads titles and channel names from the device table and drops the rows whose
  // device is gone or whose channel is beyond its count. Returns the row selected after
  // it: the same row when it stays, the one now at its place when it was dropped (the
  // last one when it was the last), -1 when none.
  int Refresh(const std::vector<PlanDevice>& devices, int selected);

  // The dialog's OK: replaces the store's plans by the rows whose device is still in the
  // device table, sets the pack time and AutoBestow, and saves the store. The store's Save
  // result goes to saveResult when given.
  Result Commit(CRecordScheme& store, const std::vector<PlanDevice>& devices, int32_t packTimeIndex, int32_t autoBestow,
                int* saveResult = nullptr) const;

  // "%03d" of the 1-based row number and of the 1-based channel number.
  static std::string RowNumberText(int index);
  static std::string ChannelNumberText(int32_t channelIndex);
  // The translated message for a result other than Ok.
  static std::string Message(Result result);

 private:
  std::vector<Row> rows_;
  std::vector<PlanDevice> devices_;  // of the last Reload
};

}  // namespace tavix
