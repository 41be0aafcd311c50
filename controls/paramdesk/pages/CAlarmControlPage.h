#pragma once
// The manual alarm control page (dialog 330): the alarm outputs and wireless outputs
// switched by hand, the working mode of each alarm output where the device has modes, and
// on devices below protocol level 5 the state of the alarm inputs.
#include <span>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/ManualControlModel.h"

namespace tavix::paramdesk {

class CAlarmControlPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 330;
  enum Id : int {
    kKind = 418, kFirstToggle = 7082, kFirstState = 7182,
    kModeLabel = 601, kScheduleLabel = 602, kManualLabel = 604, kStopLabel = 605, kStatesLabel = 883, kAllLabel = 1777,
    kFirstColumnNumber = 1761, kFirstRadio = 1701, kLastRadio = 1751,
    kApplyOutputs = 800, kRefreshOutputs = 801, kInputGroup = 550, kFirstInput = 7767,
    kApplyInputs = 802, kRefreshInputs = 803,
  };
  enum Kind : int { kNone = -1, kAlarmOut = 0, kInfraredOut = 1 };
  static constexpr int kOutputCommand = 49, kWirelessCommand = 50, kInputCommand = 51, kModeCommand = 53;
  // Column 0 is "All"; output k is column k + 1.
  static constexpr int RadioId(int column, int row) { return kFirstRadio + 3 * column + row; }

  CAlarmControlPage(QWidget* parent, PageContext context);

  void OnKindChange();
  void OnApplyOutputs();
  void OnRefreshOutputs();
  void OnApplyInputs();
  void OnRefreshInputs();
  void OnModeClick(int id);

  const manual::ManualControlPageRecord& Record() const { return record_; }
  int CurrentKind() const { return kind_; }
  bool ModeView() const { return kind_ == kAlarmOut && record_.modesValid != 0; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void RebuildKinds();
  void ShowOutputs();
  void ShowInputs();
  void StoreInputs();
  void RecountAll();
  int KindCount(int kind) const;
  bool KindValid(int kind) const;
  uint16_t* States(int kind);
  void ShowGrid(bool show, int count);
  bool InputsUsable() const;
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }

  manual::ManualControlPageRecord record_{};
  int kind_ = kNone;
  bool hideModes_ = false;
};

}  // namespace tavix::paramdesk
