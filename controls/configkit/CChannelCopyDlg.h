#pragma once
// "Save as": the operator ticks the channels that receive the shown channel's settings.
// The dialog only collects the choice as a mask, channel k at bit 31 - k; the page copies.
#include <cstdint>

#include "ui/kit/CTemplateDialog.h"

namespace tavix::configkit {

class CChannelCopyDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 239;
  static constexpr int kAllChannels = 465;
  static constexpr int kFirstChannel = 4041;  // channel k is 4041 + k
  static constexpr int kMaxChannels = 32;

  static ui::DialogTemplate Template();

  explicit CChannelCopyDlg(QWidget* parent = nullptr);
  ~CChannelCopyDlg() override;

  // Before DoModal. The pages pass the shown channel, the channel count, -1 and 1.
  void SetRange(int sourceChannel, int channelCount, uint32_t enabledMask, int passValue);
  // Lays the buttons out and runs the dialog through the modal seam; IDOK or IDCANCEL.
  int DoModal();
  // The chosen mask (0 after Cancel) and the value passed in.
  int GetResult(uint32_t* mask, int* value) const;

  // Channel buttons shown, the source checked and disabled.
  void InitChannels();

 protected:
  void OnCommand(int id, int code) override;

 private:
  uint32_t resultMask_ = 0;
  int channelCount_ = -1;
  int sourceChannel_ = -1;
  uint32_t enabledMask_ = 0xFFFFFFFFu;
  int passValue_ = 1;
};

}  // namespace tavix::configkit
