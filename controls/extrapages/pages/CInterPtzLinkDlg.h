#pragma once
// "PTZ config" (dialog 282): what the PTZ camera of each of up to 16 channels does when the
// event fires (never, preset, auto tour, pattern) and its number. It edits a copy of the
// caller's handler and writes it back only on OK; rows the operator did not touch keep
// their stored link.
#include <array>
#include <cstdint>

#include "controls/extrapages/CInterPageDlg.h"
#include "sdk/devproto/EventLinkRecords.h"

namespace tavix::extrapages {

class CInterPtzLinkDlg final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 282;
  static constexpr int kRows = 16;
  static constexpr int kFirstType = 704;     // row i: 704 + i
  static constexpr int kFirstNumber = 4301;  // row i: 4301 + i
  static constexpr int kLabelIds[kRows] = {320, 1323, 1324, 323, 324, 325, 326, 327,
                                           328, 329,  330,  331, 332, 333, 334, 335};
  enum Header : int { kLeftChannel = 856, kLeftType = 724, kLeftNumber = 722,
                      kRightChannel = 855, kRightType = 725, kRightNumber = 723 };
  static constexpr int kMaxNumber = 255;

  CInterPtzLinkDlg(CExtrapagesCtrl* control, QWidget* owner);

  // Keeps the handler and copies it; null is ignored.
  void SetSource(devproto::eventlink::EventHandler* handler);
  void SetParams(int channelCount, int channel, int mode);
  // Through the modal seam: true when it ended with OK (the handler then holds the links).
  bool DoModal();
  const devproto::eventlink::EventHandler& Working() const { return working_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void Prepare(bool enabled);
  void FillTypes();
  void LoadRows();
  void Confirm();

  int channelCount_ = 0;
  int channel_ = -1;
  int mode_ = -1;
  devproto::eventlink::EventHandler* target_ = nullptr;
  devproto::eventlink::EventHandler working_{};
  std::array<bool, kRows> touched_{};
};

}  // namespace tavix::extrapages
