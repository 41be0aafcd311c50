#pragma once
// "Encode Color" (dialog 222): brightness, contrast, saturation, hue and gain of a
// channel's two picture periods, each 0..100; the device's colour capabilities say which
// settings exist. Works on a copy; OK writes the 72 bytes back.
#include <array>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/EncodeRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CEncodeColorDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int {
    kBrightness = 1565, kContrast = 1568, kSaturation = 1566, kHue = 1567, kGain = 439, kGainEnable = 464,
    kBrightness2 = 1569, kContrast2 = 1570, kSaturation2 = 1571, kHue2 = 1572, kGain2 = 440, kGainEnable2 = 465,
    kGainRange = 1019, kOk = 1, kCancel = 2,
  };
  static constexpr int kDialogId = 222;

  CEncodeColorDlg(QWidget* parent, PageContext context);
  // The periods edited (a null pointer only keeps the channel).
  void SetPeriods(PicturePeriod* periods, int channel);
  int DoModal();
  // OK: false (the range message shown) when a value is outside 0..100.
  bool OnOk();

 protected:
  void OnCommand(int id, int code) override;

 private:
  void ShowValues();

  PageContext context_;
  PicturePeriod* target_ = nullptr;
  std::array<PicturePeriod, 2> copy_{};
  int channel_ = -1;
};

}  // namespace tavix::paramdesk
