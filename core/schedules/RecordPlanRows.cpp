/*
 * Keeps an editable list of channel plans, with device and channel titles beside each plan, and
 * works out what a day line shows. Reload fills rows_ from the store and keeps a copy of the
 * device list; AddOrUpdate, Delete and Refresh then work without the store, and Commit replaces
 * the store's plans by the rows. A plan is identified by device id and channel index together, and
 * AddOrUpdate adds no second row for a listed pair. Channel indexes count from 0, shown numbers
 * from 1.
 */
#include "core/schedules/RecordPlanRows.h"

#include <algorithm>
#include <cstdio>

#include "core/schedules/PlanTexts.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

constexpr size_t kMaxChannelName = 32;

// The format must hold exactly one int conversion; longer results are cut to 63 characters.
std::string Numbered(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string ChannelNameOf(const PlanDevice& device, int32_t channel) {
  if (channel < 0 || channel >= static_cast<int32_t>(device.channelNames.size())) return {};
  return device.channelNames[static_cast<size_t>(channel)];
}

// The channel's name, or "Channel%03d" when it has none.
std::string NamedChannel(const PlanDevice& device, int32_t channel) {
  std::string name = ChannelNameOf(device, channel);
  if (name.empty()) name = Numbered("Channel%03d", channel + 1).substr(0, kMaxChannelName);
  return name;
}

}  // namespace

// The pointer leads into the caller's vector and is valid only until that vector changes or goes
// away.
const PlanDevice* FindPlanDevice(const std::vector<PlanDevice>& devices, int32_t id) {
  const auto it = std::find_if(devices.begin(), devices.end(), [id](const PlanDevice& d) { return d.id == id; });
  return it != devices.end() ? &*it : nullptr;
}

int32_t RecordPlanLimit(int32_t configured) {
  return configured > 0 ? configured : CRecordScheme::kConfiguredPlanCountDefault;
}

std::vector<std::pair<int, int>> PlanDayRanges(CRecordScheme& store, const RecordTaskInfo& plan, int day) {
  std::vector<std::pair<int, int>> ranges;
  if (day < 0 || day >= kRecordWeekDays) return ranges;
  const size_t d = static_cast<size_t>(day);
  if (plan.dayTemplate[d] <= 0 || plan.dayEnable[d] != 1) return ranges;
  // The periods come from the store's template, not from the copy inside plan, so a changed
  // template shows on the next call.
  for (const RecordPeriod& p : store.GetTemplateById(plan.dayTemplate[d]).periods) {
    const int begin = p.fromHour * 60 + p.fromMinute;
    int end = p.toHour * 60 + p.toMinute;
    if (begin >= end) continue;
    // A one-minute period is drawn two cells wide: 08:00 to 08:01 gives 480 to 482, end excluded.
    // 23:58 to 23:59 ends at 1440, which SetRange still accepts.
    if (end - begin == 1) ++end;
    ranges.emplace_back(begin, end);
  }
  return ranges;
}

// Clears every row but draws on row 0, so line needs at least one row to show anything.
void ShowPlanDay(CRecordScheme& store, const RecordTaskInfo& plan, int day, CDayLineCells& line) {
  line.ClearRows(-1);
  for (const auto& [from, to] : PlanDayRanges(store, plan, day)) line.SetRange(from, to, kPlanLineColor, 0);
}

void CRecordPlanRows::Reload(CRecordScheme& store, const std::vector<PlanDevice>& devices) {
  devices_ = devices;
  rows_.clear();
  std::vector<RecordTaskInfo> plans;
  store.GetAllPlans(plans);
  for (const RecordTaskInfo& plan : plans) {
    Row row;
    row.plan = plan;
    // A plan whose device is not in the list keeps its row with empty titles. If the device is
    // still absent later, Refresh removes the row and Commit leaves the plan out.
    if (const PlanDevice* device = FindPlanDevice(devices_, plan.deviceId)) {
      row.deviceTitle = device->title;
      row.channelName = ChannelNameOf(*device, plan.channelIndex);
      if (row.channelName.empty()) row.channelName = Tr(plan_texts::kChannel) + std::to_string(plan.channelIndex + 1);
    }
    rows_.push_back(std::move(row));
  }
}

int CRecordPlanRows::Find(int32_t deviceId, int32_t channelIndex) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].plan.deviceId == deviceId && rows_[i].plan.channelIndex == channelIndex) return static_cast<int>(i);
  }
  return -1;
}

std::vector<RecordTaskInfo> CRecordPlanRows::Plans() const {
  std::vector<RecordTaskInfo> plans;
  for (const Row& row : rows_) plans.push_back(row.plan);
  return plans;
}

CRecordPlanRows::EditRequest CRecordPlanRows::AddNew(int32_t configuredLimit) const {
  EditRequest request;
  if (rows_.size() >= static_cast<size_t>(RecordPlanLimit(configuredLimit))) request.kind = EditRequest::Kind::Limit;
  return request;
}

CRecordPlanRows::EditRequest CRecordPlanRows::OpenForChannel(int32_t deviceId, int32_t channelIndex,
                                                             int32_t configuredLimit) const {
  const int row = Find(deviceId, channelIndex);
  // A channel that is already listed opens for change even when the list is full; the limit is
  // tested only for a new one.
  if (row >= 0) {
    EditRequest request;
    request.kind = EditRequest::Kind::Modify;
    request.row = row;
    request.plan = rows_[static_cast<size_t>(row)].plan;
    return request;
  }
  EditRequest request = AddNew(configuredLimit);
  request.plan.deviceId = deviceId;
  request.plan.channelIndex = channelIndex;
  return request;
}

// Returns the row's index, or -1 with the reason in why. The plan limit is not tested here; AddNew
// and OpenForChannel report it beforehand.
int CRecordPlanRows::AddOrUpdate(const RecordTaskInfo& plan, bool replace, Result* why) {
  Result result = Result::Ok;
  int index = -1;
  if (plan.deviceId <= 0 || plan.channelIndex < 0) {
    result = Result::Invalid;
  } else if (const int found = Find(plan.deviceId, plan.channelIndex); found >= 0) {
    if (replace) {
      // The key is the same, so the row's titles still fit and only the plan changes.
      rows_[static_cast<size_t>(found)].plan = plan;
      index = found;
    } else {
      result = Result::AlreadyListed;
    }
  } else {
    Row row;
    row.plan = plan;
    for (PlanDevice& device : devices_) {
      if (device.id != plan.deviceId) continue;
      for (size_t c = 0; c < device.channelNames.size(); ++c) {
        // Fills each unnamed channel in the kept device list: the names "Gate" and "" become
        // "Gate" and "Channel002".
        if (device.channelNames[c].empty()) device.channelNames[c] = NamedChannel(device, static_cast<int32_t>(c));
      }
      row.deviceTitle = device.title;
      row.channelName = NamedChannel(device, plan.channelIndex);
      break;
    }
    rows_.push_back(std::move(row));
    index = static_cast<int>(rows_.size()) - 1;
  }
  if (why != nullptr) *why = result;
  return index;
}

bool CRecordPlanRows::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return false;
  rows_.erase(rows_.begin() + index);
  return true;
}

int CRecordPlanRows::Refresh(const std::vector<PlanDevice>& devices, int selected) {
  int next = selected >= 0 && selected < static_cast<int>(rows_.size()) ? selected : -1;
  bool selectedDropped = false;
  std::vector<Row> kept;
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    const PlanDevice* device = FindPlanDevice(devices, row.plan.deviceId);
    const bool stays = device != nullptr && row.plan.channelIndex >= 0 &&
                       row.plan.channelIndex < static_cast<int32_t>(device->channelNames.size());
    if (stays) {
      row.deviceTitle = device->title;
      row.channelName = NamedChannel(*device, row.plan.channelIndex);
      // Must be read before the push_back: the size is the index this row is about to get.
      if (static_cast<int>(i) == selected) next = static_cast<int>(kept.size());
      kept.push_back(std::move(row));
    } else if (static_cast<int>(i) == selected) {
      selectedDropped = true;
      next = static_cast<int>(kept.size());  // the row that moves into its place
    }
  }
  rows_ = std::move(kept);
  if (next < 0) return -1;
  if (rows_.empty()) return -1;
  // With rows A, B, C and B dropped, next is 1 and C takes the selection; with C dropped, next is
  // 2 and is pulled back to 1, row B.
  if (selectedDropped) return std::min(next, static_cast<int>(rows_.size()) - 1);
  return next;
}

CRecordPlanRows::Result CRecordPlanRows::Commit(CRecordScheme& store, const std::vector<PlanDevice>& devices,
                                                int32_t packTimeIndex, int32_t autoBestow, int* saveResult) const {
  if (saveResult != nullptr) *saveResult = 0;
  // Clearing first makes deleted rows vanish from the store, since the loop below only adds.
  store.ClearPlans();
  store.SetPackTimeIndex(packTimeIndex);
  store.SetAutoBestow(autoBestow);
  int refused = 0;
  for (const Row& row : rows_) {
    if (FindPlanDevice(devices, row.plan.deviceId) == nullptr) continue;  // device deleted: dropped
    RecordTaskInfo plan = row.plan;
    if (store.AddChannelPlan(plan.deviceId, plan.channelIndex, plan) != 0) ++refused;
  }
  // Saves even if some plans were refused; a failed save outranks them in the result.
  const int saved = store.Save(std::string());
  if (saveResult != nullptr) *saveResult = saved;
  if (saved != 0) return Result::SaveFailed;
  return refused != 0 ? Result::NotStored : Result::Ok;
}

// Index 0 gives "001" and index 999 gives "1000", since the width is only a minimum.
std::string CRecordPlanRows::RowNumberText(int index) { return Numbered("%03d", index + 1); }

std::string CRecordPlanRows::ChannelNumberText(int32_t channelIndex) { return Numbered("%03d", channelIndex + 1); }

std::string CRecordPlanRows::Message(Result result) {
  switch (result) {
    case Result::Ok:
    // Invalid has no text, so a caller must look at the result itself to notice it.
    case Result::Invalid:
      return {};
    case Result::AlreadyListed:
      return Tr(plan_texts::kAlreadyListed);
    case Result::PlanLimit:
      return Tr(plan_texts::kPlanLimit);
    case Result::NotStored:
      return Tr(plan_texts::kPlansNotStored);
    case Result::SaveFailed:
      return Tr(plan_texts::kSaveFailed);
  }
  return {};
}

}  // namespace tavix
