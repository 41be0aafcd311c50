/*
 * Turns a record plan into the choices a dialog can offer, and the dialog's answers back into a
 * finished plan. SetPlan and SetExistingChannels come first, because the caption, the offers and
 * the preset are worked out from the working plan, the adding flag and the set of taken channels.
 * Assign then changes template ids only, and Collect derives the day flags from those templates
 * before it hands out a copy. Templates are read from the store passed in, and nothing here writes
 * to it.
 */
#include "core/schedules/CChannelPlanSetting.h"

#include <algorithm>

#include "core/schedules/PlanTexts.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

bool AnyNonZero(const RecordDayPeriods& periods) {
  return std::any_of(periods.begin(), periods.end(), [](const RecordPeriod& p) {
    return p.fromHour != 0 || p.fromMinute != 0 || p.toHour != 0 || p.toMinute != 0;
  });
}

}  // namespace

void CChannelPlanSetting::SetPlan(const RecordTaskInfo* plan, bool adding) {
  if (plan == nullptr) return;
  plan_ = *plan;
  adding_ = adding;
  // Kept apart from plan_ because Collect overwrites the plan's device and channel when adding,
  // while the preset stays as it was given.
  presetDevice_ = plan->deviceId;
  presetChannel_ = plan->channelIndex;
}

void CChannelPlanSetting::SetExistingChannels(const std::vector<RecordTaskInfo>& plans) {
  existing_.clear();
  for (const RecordTaskInfo& plan : plans) existing_.insert(RecordChannel{plan.deviceId, plan.channelIndex});
}

std::string CChannelPlanSetting::Caption() const {
  return Tr(adding_ ? plan_texts::kAdding : plan_texts::kModifying) + Tr(plan_texts::kChannel) +
         Tr(plan_texts::kRecord) + Tr(plan_texts::kPlan);
}

std::vector<PlanDevice> CChannelPlanSetting::OfferedDevices(const std::vector<PlanDevice>& devices) const {
  std::vector<PlanDevice> offered;
  for (const PlanDevice& device : devices) {
    if (device.id == 0 || !device.typeShown) continue;
    if (!adding_ && device.id != plan_.deviceId) continue;
    offered.push_back(device);
  }
  return offered;
}

std::vector<CChannelPlanSetting::ChannelOffer> CChannelPlanSetting::OfferedChannels(const PlanDevice& device) const {
  std::vector<ChannelOffer> offered;
  const int32_t count = std::min(static_cast<int32_t>(device.channelNames.size()), kMaxChannels);
  for (int32_t c = 0; c < count; ++c) {
    // With plans on channels 0 and 2 of a device that has four channel names, adding offers 1 and
    // 3.
    const bool offer = adding_ ? existing_.count(RecordChannel{device.id, c}) == 0
                               : device.id == plan_.deviceId && c == plan_.channelIndex;
    if (offer) offered.push_back(ChannelOffer{c, device.channelNames[static_cast<size_t>(c)]});
  }
  return offered;
}

CChannelPlanSetting::Preset CChannelPlanSetting::PresetFor(const std::vector<PlanDevice>& devices) const {
  Preset preset;
  const std::vector<PlanDevice> offered = OfferedDevices(devices);
  // Searching the offered devices instead of the full list keeps a hidden device, or id 0, from
  // being locked in.
  const PlanDevice* device = FindPlanDevice(offered, adding_ ? presetDevice_ : plan_.deviceId);
  if (device == nullptr) return preset;
  preset.deviceId = device->id;
  preset.deviceLocked = true;
  const int32_t channel = adding_ ? presetChannel_ : plan_.channelIndex;
  // A channel of -1 can match no offer, since indexes start at 0, so this check only spares
  // building the list.
  if (!adding_ || channel != -1) {
    const std::vector<ChannelOffer> channels = OfferedChannels(*device);
    if (std::any_of(channels.begin(), channels.end(),
                    [channel](const ChannelOffer& c) { return c.index == channel; })) {
      preset.channel = channel;
      preset.channelLocked = true;
    }
  }
  return preset;
}

std::vector<CChannelPlanSetting::TemplateChoice> CChannelPlanSetting::TemplateChoices(CRecordScheme& store) {
  std::vector<RecordPlanTemplet> templates;
  store.GetTemplates(std::string(), templates);
  std::vector<TemplateChoice> choices;
  for (const RecordPlanTemplet& templet : templates) {
    if (templet.name.empty() || templet.id <= 0) continue;
    std::string text = templet.name;
    // Only the shown text changes; the order stays that of the stored names, not of the
    // translations.
    if (templet.id == kEmptyTempletId) text = Tr(kEmptyTempletName);
    if (templet.id == kFullDayTempletId) text = Tr(kFullDayTempletName);
    choices.push_back(TemplateChoice{text, templet.id});
  }
  return choices;
}

std::string CChannelPlanSetting::DayTemplateText(CRecordScheme& store, int day) const {
  if (day < 0 || day >= kRecordWeekDays) return {};
  const int32_t id = plan_.dayTemplate[static_cast<size_t>(day)];
  if (id < 1) return {};
  if (id == kEmptyTempletId) return Tr(kEmptyTempletName);
  if (id == kFullDayTempletId) return Tr(kFullDayTempletName);
  return store.GetTemplateById(id).name;
}

void CChannelPlanSetting::Assign(int day, int32_t templateId) {
  if (day == -1) {
    // The id is not checked against the store; Collect looks it up later to decide the day flags.
    plan_.dayTemplate.fill(templateId);
  } else if (day >= 0 && day < kRecordWeekDays) {
    plan_.dayTemplate[static_cast<size_t>(day)] = templateId;
  }
}

CChannelPlanSetting::Result CChannelPlanSetting::Collect(CRecordScheme& store, std::optional<int32_t> deviceId,
                                                         std::optional<int32_t> channel, RecordTaskInfo& out) {
  if (adding_) {
    // Returns before anything is written, so plan_ and out keep their values. When modifying, both
    // arguments are ignored.
    if (!deviceId || !channel) return Result::ChannelEmpty;
    plan_.deviceId = *deviceId;
    plan_.channelIndex = *channel;
  }
  bool any = false;
  for (size_t d = 0; d < plan_.dayTemplate.size(); ++d) {
    const int32_t id = plan_.dayTemplate[d];
    // With template 5 running 08:00 to 18:00 on day 1 and id 0 on the other days, dayEnable
    // becomes 0,1,0,0,0,0,0 and enable becomes 1.
    const bool used = id > 0 && AnyNonZero(store.GetTemplateById(id).periods);
    plan_.dayEnable[d] = used ? 1 : 0;
    any = any || used;
  }
  plan_.enable = any ? 1 : 0;
  // The periods in this copy are still those given to SetPlan; CRecordScheme::AddPlan refills them
  // from the template ids.
  out = plan_;
  return Result::Ok;
}

std::string CChannelPlanSetting::Message(Result result) {
  return result == Result::ChannelEmpty ? Tr(plan_texts::kChannelEmpty) : std::string();
}

}  // namespace tavix
