#pragma once
// The auto maintenance page (dialog 238): the day and hour the device reboots itself and
// the age after which it deletes old files.
#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/AutoMaintainModel.h"

namespace tavix::paramdesk {

class CAutoMaintainPage final : public CParamPage {
 public:
  enum Id : int {
    kRebootDay = 680,
    kRebootHour = 427,
    kDelete = 419,
    kDays = 435,
    kDeleteLabel = 969,
    kDaysLead = 801,
    kDaysUnit = 800,
    kSave = 270,
    kRefresh = 678,
    kDefault = 269,
    kTitle = 878,
  };
  static constexpr int kDialogId = 238;

  CAutoMaintainPage(QWidget* parent, PageContext context);
  void OnSave();
  void OnRefresh();
  bool Loaded() const { return loaded_; }

 protected:
  void Load() override;

 private:
  void ResetControls(bool enable);
  void ShowRecord();
  void ReadRecord();
  void ShowDaysRow(bool show);
  void OnCommand(int id, int code) override;

  maintain::AutoMaintainRecord record_{};
  bool loaded_ = false;
  bool hideDelete_ = false;
};

}  // namespace tavix::paramdesk
