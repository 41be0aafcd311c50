#pragma once
// "Save as" (dialog 259): the channels the shown channel's settings are copied onto. It
// only collects the choice as a mask (channel k at bit 31 - k); the page copies.
#include <cstdint>

#include "controls/extrapages/CInterPageDlg.h"

namespace tavix::extrapages {

class CInterSaveAsDlg final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 259;
  static constexpr int kAllChannels = 465;
  static constexpr int kFirstChannel = 4041;  // channel k: 4041 + k
  static constexpr int kChannels = 16;

  CInterSaveAsDlg(CExtrapagesCtrl* control, QWidget* owner);

  void SetRange(int sourceChannel, int channelCount, uint32_t allowedMask, int option);
  void SetSource(int sourceChannel) { source_ = sourceChannel; }
  void SetCount(int channelCount) { count_ = channelCount; }
  // Through the modal seam: true when it ended with Save.
  bool DoModal();
  uint32_t GetResult(int* option = nullptr) const {
    if (option) *option = option_;
    return result_;
  }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  uint32_t result_ = 0;
  int count_ = -1;
  int source_ = -1;
  uint32_t allowed_ = 0xFFFFFFFFu;
  int option_ = 1;
};

}  // namespace tavix::extrapages
