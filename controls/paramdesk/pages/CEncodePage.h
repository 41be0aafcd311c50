#pragma once
// The encode page (dialog 209): channel by channel, the channel name, the main and extra
// streams (video and audio, compression, resolution, frame rate, bit-rate control, bit
// rate, quality, I-frame interval), the titles, the cover mode and areas, the picture
// colour and the watermark. Every channel lives in one page record (page commands 19, 21
// and 62 fill parts of it); a save writes all channels back in one task batch. What a
// stream may take follows the limits of encode::.
#include <array>
#include <memory>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/EncodeLimits.h"
#include "controls/paramdesk/model/EncodeRecords.h"
#include "controls/paramdesk/model/SystemRecords.h"

namespace tavix::paramdesk {

class CEncodePage final : public CParamPage {
 public:
  enum Id : int {
    kChannel = 501, kChannelName = 435, kMainStream = 1557, kMainCompression = 1560, kMainVideo = 1138,
    kMainAudio = 1139, kMainResolution = 1561, kMainFrameRate = 1559, kMainRateControl = 1558,
    kMainQuality = 1562, kMainQualityLabel = 495, kMainBitRate = 1572, kMainCustom = 440, kMainRangeLabel = 762,
    kMainRange = 763, kMainBitRateLabel = 759, kMainIFrame = 814, kMainIFrameLabel = 816, kMainIFrameRange = 818,
    kExtraStream = 1566, kExtraStreamLabel = 667, kExtraCompression = 1569, kExtraCompressionLabel = 1078,
    kExtraVideo = 1140, kExtraAudio = 1141, kExtraAvLabel = 668, kExtraResolution = 1570, kExtraFrameRate = 1568,
    kExtraRateControl = 1567, kExtraQuality = 1571, kExtraResolutionLabel = 672, kExtraFrameRateLabel = 670,
    kExtraRateControlLabel = 669, kExtraQualityLabel = 673, kExtraBitRate = 1573, kExtraCustom = 441,
    kExtraBitRateLabel = 760, kExtraRangeLabel = 761, kExtraRange = 764, kExtraIFrame = 815, kExtraIFrameLabel = 817,
    kExtraIFrameRange = 819, kAudioEdit = 465, kColourLabel = 822, kColourSet = 470, kWaterMark = 464,
    kWaterMarkSet = 471, kOverlayLabel = 500, kOverlayLine = 681, kCoverLabel = 502, kCoverMode = 1565,
    kCoverSet = 468, kTimeShow = 283, kTimeSet = 469, kChannelShow = 284, kChannelSet = 467, kLocationShow = 285,
    kLocationSet = 472, kLocationLabel = 823, kLocationEdit = 473, kSave = 270, kRefresh = 678, kCopy = 555,
    kDefault = 269,
  };
  static constexpr int kDialogId = 209;
  static constexpr int kNameBytes = 31;

  CEncodePage(QWidget* parent, PageContext context);
  ~CEncodePage() override;

  bool Loaded() const { return loaded_; }
  bool PerChannel() const { return perChannel_; }
  int CurrentChannel() const { return channel_; }
  const EncodePageRecord& Record() const { return *record_; }
  EncodeLocationRecord& Location(int channel) { return locations_->at(static_cast<size_t>(channel & 31)); }
  // The page's 32 read marks of page commands 19 and 62 (per-channel mode).
  const std::array<uint32_t, 32>& EncodeMarks() const { return marks19_; }

  void OnSave();
  void OnRefresh();
  void OnCopy();
  void OnCoverArea();
  void OnColour();
  void OnWaterMarkSet();
  void OnLocation();
  void OnOsd(int id);

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StreamFormat& Main();
  StreamFormat& Extra();
  encode::Cursor At(bool main) const;
  bool ExtrasInUse() const;
  std::vector<int32_t> AddTableTasks(class CParamTaskDlg& batch, int tableKind);
  void ResetControls(bool enable);
  void FillChannels();
  void ApplyDeviceKindRules();
  void ShowExtraStreamControls(bool show);
  void OnChannelChange();
  void EnsureChannelLoaded(int channel);
  void StoreChannel();
  void FillFrameRates(bool main);
  void ShowStream(bool main);
  void SaveStream(bool main);
  void ShowBitRate(bool main);
  void ShowQualityRule(bool main);
  void OnResolution(bool main);
  void OnFrameRate(bool main);
  void OnVideo(bool main);
  void OnAudio(bool main);
  void OnBitRateList(bool main);
  void OnCustomEdit(bool main);
  void OnIFrameEdit(bool main);
  void OnCoverModeChange();
  void ApplyCoverMode();
  void OnMainStreamChange();
  bool VehicleLocked() const;
  void LockVehicleLists();
  void MirrorVehicleStream();
  void FilterName();

  std::unique_ptr<EncodePageRecord> record_;
  std::unique_ptr<std::array<EncodeLocationRecord, 32>> locations_;
  std::unique_ptr<DspEncodeTableRecord> table_;
  VersionPageRecord version_{};
  std::array<uint8_t, 2048> functions_{};
  std::array<uint32_t, 32> marks19_{};
  std::array<uint32_t, 32> marks62_{};
  encode::Switches limits_;
  bool perChannel_ = false;
  int rawChannels_ = 0;
  int channelCount_ = 0;
  bool loaded_ = false;
  int channel_ = -1;
  int mainIndex_ = 0;
  int extraIndex_ = 0;
  encode::BitRange mainBounds_{0, 4096};
  encode::BitRange extraBounds_{0, 4096};
  bool mainAudioKept_ = true;
  bool extraAudioKept_ = true;
  bool audioEditSwitch_ = false;
  bool iFrameSwitch_ = false;
  bool showLocation_ = false;
  bool vehicle_ = false;  // "FUNC_Show_Vehicle_TYPE" is 1
  bool encode8Read_ = false;
  bool filling_ = false;
};

}  // namespace tavix::paramdesk
