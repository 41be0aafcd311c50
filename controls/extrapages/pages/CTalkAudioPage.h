#pragma once
// The talk audio page (type 503, dialog 245): the audio formats a device offers for talk,
// read as one text (extended configuration 43 through command 2000, at most 512 bytes),
// one chosen; a save sends every item back as read with the chosen code. Save waits for
// a read that worked.
#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/DeviceFunctionModel.h"

namespace tavix::extrapages {

class CTalkAudioPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 245;
  enum Id : int {
    kEncodeType = 247, kBitRate = 252, kSampleRate = 244, kSampleBit = 246, kSave = 1, kRefresh = 2,
    kEncodeLabel = 2001, kBitRateLabel, kSampleRateLabel, kSampleBitLabel, kKbps, kHz, kFrame,
  };

  CTalkAudioPage(CExtrapagesCtrl* control, QWidget* parent);

  const talk::Formats& Formats() const { return formats_; }
  int Selected() const { return selected_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void Parse(const std::string& text);
  void ShowValues(int i);
  void OnSave();

  talk::Formats formats_;
  int selected_ = -1;
  bool read_ = false;
};

}  // namespace tavix::extrapages
