#pragma once
// The talk encoding page (type 511, dialog 431, "EXTEND_CFG_Talk Encode"): the talk
// encodings a device offers (210, block 9, read only) and the one it uses with, for AMR,
// its bit rate (configuration 38). A stored encoding the list does not offer is kept.
#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/DeviceFunctionModel.h"

namespace tavix::extrapages {

class CTalkEncodePage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 431;
  enum Id : int {
    kTalkEncode = 313, kAmr = 318, kAmrLabel = 324, kSave = 1, kRefresh = 2, kEncodeLabel = 2001, kFrame,
  };

  CTalkEncodePage(CExtrapagesCtrl* control, QWidget* parent);

  const talk::EncodeRecord& Record() const { return record_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void OnEncodeChange();
  void OnSave();

  talk::EncodeRecord record_{};
  bool read_ = false;
};

}  // namespace tavix::extrapages
