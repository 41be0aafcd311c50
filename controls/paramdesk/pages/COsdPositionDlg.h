#pragma once
// The position of a title over live video (dialog 881) and its transparency: the title's
// label is dragged over the channel's picture; a moved label gives the title's new top
// left corner in picture units, an unmoved one keeps the stored position exactly.
#include <QRect>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/EncodeRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::configkit {
class CDragLabelWnd;
}

namespace tavix::paramdesk {

class COsdPositionDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int { kPreview = 5346, kTransparencyLabel = 879, kTransparency = 880, kOk = 471, kCancel = 470 };
  static constexpr int kDialogId = 881;
  static constexpr int kRangeX = 328;  // 530 - the label's 200 pixels, less the border
  static constexpr int kRangeY = 402;

  COsdPositionDlg(QWidget* parent, PageContext context);
  ~COsdPositionDlg() override;
  void SetOsd(OsdBlock* block, int channel, const std::string& title);
  int DoModal();
  void OnOk();
  configkit::CDragLabelWnd* Preview() const { return preview_; }

 protected:
  void OnCommand(int id, int code) override;
  void done(int result) override;

 private:
  void StopVideo();

  PageContext context_;
  configkit::CDragLabelWnd* preview_ = nullptr;
  OsdBlock* target_ = nullptr;
  OsdBlock copy_{};
  QRect placed_;
  int channel_ = -1;
  bool playing_ = false;
};

}  // namespace tavix::paramdesk
