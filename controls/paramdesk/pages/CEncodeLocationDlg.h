#pragma once
// "Encode Location" (dialog 349): the five place names of a channel's location title.
// Works on a copy of the record; OK writes the names back.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/EncodeRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CEncodeLocationDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int { kProvince = 1074, kCity = 1075, kCountry = 1076, kStation = 1077, kLocation = 1073, kOk = 1, kCancel = 2 };
  static constexpr int kDialogId = 349;
  static constexpr int kSlotBytes = 64;

  CEncodeLocationDlg(QWidget* parent, PageContext context);
  void SetRecord(EncodeLocationRecord* record, int channel);
  int DoModal();
  void OnOk();

 protected:
  void OnCommand(int id, int code) override;

 private:
  EncodeLocationRecord* target_ = nullptr;
  EncodeLocationRecord copy_{};
};

}  // namespace tavix::paramdesk
