#pragma once
// The camera settings page (type 505, dialog 253, "IpcCC"): per channel (at most 16) the
// exposure mode, backlight, colour to black and white, mirror and flip, auto lens, white
// balance and the signal format of configuration 24; which choices each list offers comes
// from the camera capability (204, the first 136 bytes). An auto lens that is on takes
// "Auto" off the exposure list; the stored exposure index always counts from the full list.
#include <array>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/DeviceFunctionModel.h"

namespace tavix::extrapages {

class CCameraPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 253;
  enum Id : int {
    kChannel = 1544, kExposure = 1652, kBacklight = 1969, kColor = 1898, kMirror = 2104, kFlip = 2105,
    kAutoLens = 312, kAutoLensLabel = 301, kWhiteBalance = 319, kWhiteBalanceLabel = 302,
    kSignal = 322, kSignalLabel = 303, kSave = 237, kRefresh = 235,
    kChannelLabel = 2001, kExposureLabel, kBacklightLabel, kColorLabel, kFrame,
  };

  CCameraPage(CExtrapagesCtrl* control, QWidget* parent);

  const camera::Record& Channel(int c) const { return records_[static_cast<size_t>(c)]; }
  const camera::Capability& Capability() const { return capability_; }
  int ChannelCount() const { return channels_; }
  int CurrentChannel() const { return current_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void FillLists();
  void FillExposure();
  void ShowChannel(int c);
  void StoreChannel(int c);
  void OnChannelChange();
  // keepSelection: after a load or a channel change the shown exposure stays.
  void ApplyAutoLens(bool keepSelection);
  void OnSave();
  std::string T(const std::string& text) const;

  std::array<camera::Record, camera::kMaxChannels> records_{};
  camera::Capability capability_{};
  std::array<int, camera::kMaxChannels> offsets_{};
  int channels_ = camera::kMaxChannels;
  int list204_ = 0;
  int current_ = 0;
  bool read_ = false;
};

}  // namespace tavix::extrapages
