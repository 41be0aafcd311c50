#pragma once
// The working plan of the record time setting dialog: which devices, channels and
// templates it offers, the template of each day, and the plan it hands back on OK.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/schedules/CRecordScheme.h"
#include "core/schedules/RecordPlanRecords.h"
#include "core/schedules/RecordPlanRows.h"

namespace tavix {

class CChannelPlanSetting {
 public:
  struct ChannelOffer {
    int32_t index = 0;
    std::string name;
    bool operator==(const ChannelOffer&) const = default;
  };
  struct TemplateChoice {
    std::string text;  // built-ins translated
    int32_t id = 0;
    bool operator==(const TemplateChoice&) const = default;
  };
  // What is chosen and locked when the dialog opens.
  struct Preset {
    int32_t deviceId = 0;  // 0: nothing chosen
    bool deviceLocked = false;
    std::optional<int32_t> channel;
    bool channelLocked = false;
  };
  enum class Result { Ok, ChannelEmpty };

  // Copies the plan as the working plan, with its device and channel as the preset. A
  // null plan changes nothing.
  void SetPlan(const RecordTaskInfo* plan, bool adding);
  // The channels of these plans are not offered when adding.
  void SetExistingChannels(const std::vector<RecordTaskInfo>& plans);
  bool Adding() const { return adding_; }
  const RecordTaskInfo& Plan() const { return plan_; }
  // "Adding" or "Modifying", then "Channel", "Record", "Plan", each translated.
  std::string Caption() const;

  // The devices offered: id not 0 and type shown; when modifying only the plan's device.
  std::vector<PlanDevice> OfferedDevices(const std::vector<PlanDevice>& devices) const;
  // The channels of a device offered (at most 256): when adding those without a plan,
  // when modifying only the plan's channel.
  std::vector<ChannelOffer> OfferedChannels(const PlanDevice& device) const;
  // When adding with a preset device that is offered: that device, locked, and a preset
  // channel other than -1 that is offered, locked. When modifying: the plan's device and
  // channel, both locked.
  Preset PresetFor(const std::vector<PlanDevice>& devices) const;

  // Every template with a name and an id above 0, in name order.
  static std::vector<TemplateChoice> TemplateChoices(CRecordScheme& store);
  // The name a day shows: nothing without a template, the translated built-in names, the
  // template's name (empty when it no longer exists).
  std::string DayTemplateText(CRecordScheme& store, int day) const;
  // A day's template; day -1 assigns all seven. Day flags are left as they are.
  void Assign(int day, int32_t templateId);

  // The dialog's OK. When adding, a device and a channel must be chosen and become the
  // plan's. The day flags are set for days whose template has a period with any non-zero
  // field, enable when any day is set; then the plan is copied to out.
  Result Collect(CRecordScheme& store, std::optional<int32_t> deviceId, std::optional<int32_t> channel,
                 RecordTaskInfo& out);
  static std::string Message(Result result);

 private:
  static constexpr int32_t kMaxChannels = 256;

  RecordTaskInfo plan_;
  bool adding_ = true;
  int32_t presetDevice_ = 0;
  int32_t presetChannel_ = -1;
  std::set<RecordChannel> existing_;
};

}  // namespace tavix
