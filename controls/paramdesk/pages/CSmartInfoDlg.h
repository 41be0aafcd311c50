#pragma once
// The S.M.A.R.T. view of one disk (dialog 344): port, model, serial and health, and one
// row per attribute of the answer it is given.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/DiskRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CSmartInfoDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int { kPort = 1032, kModel = 1033, kSerial = 1034, kHealth = 1035, kList = 337 };
  static constexpr int kDialogId = 344;

  CSmartInfoDlg(QWidget* parent, const PageContext& context, const SmartInfoRecord& record);
};

}  // namespace tavix::paramdesk
