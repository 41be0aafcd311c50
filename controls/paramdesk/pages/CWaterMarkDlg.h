#pragma once
// "WMK. Setting" (dialog 264): the stream and kind of a channel's watermark and its text
// (digits and letters only). Works on a copy; OK writes the block back.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/EncodeRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CWaterMarkDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int { kStream = 1563, kType = 1560, kText = 435, kOk = 1, kCancel = 2 };
  static constexpr int kDialogId = 264;
  static constexpr int kTextChars = 85;

  CWaterMarkDlg(QWidget* parent, PageContext context);
  void SetBlock(WaterMarkBlock* block, int channel);
  int DoModal();
  // False (the box shown) for an empty text.
  bool OnOk();

 protected:
  void OnCommand(int id, int code) override;

 private:
  void FilterText();

  PageContext context_;
  WaterMarkBlock* target_ = nullptr;
  WaterMarkBlock copy_{};
  bool filtering_ = false;
};

}  // namespace tavix::paramdesk
