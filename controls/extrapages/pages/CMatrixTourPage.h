#pragma once
// The matrix tour page (type 507, dialog 430, "Video Matrix"): for each matrix group (at
// most 16) of configuration 11 whether it tours its channels on the matrix output, the
// dwell in seconds (5..300) and the channels taking part. Groups keep their edits while
// the operator moves between them; one save sends the record.
#include "controls/extrapages/CInterPageDlg.h"
#include "sdk/devproto/ServiceLayouts.h"

namespace tavix::extrapages {

class CMatrixTourPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 430;
  static constexpr int32_t kCommand = devproto::layout::kMatrixConfig;
  static constexpr int kChannelBoxes = 16;
  static constexpr int kMinInterval = 5;
  static constexpr int kMaxInterval = 300;
  static constexpr int kDefaultChannels = 16;
  enum Id : int {
    kGroup = 305, kTour = 306, kFirstChannel = 2070, kInterval = 296, kSave = 431, kRefresh = 432,
    kGroupLabel = 2001, kIntervalLabel, kHint, kChannelLabel, kFrame,
  };

  CMatrixTourPage(CExtrapagesCtrl* control, QWidget* parent);

  const devproto::layout::MatrixConfigRecord& Record() const { return record_; }
  int ShownGroup() const { return shownGroup_; }
  int ChannelCount() const { return channels_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void OnGroupChange();
  void ShowGroup(int g);
  bool StoreGroup(int g);
  void OnSave();

  devproto::layout::MatrixConfigRecord record_{};
  int shownGroup_ = -1;
  int channels_ = kDefaultChannels;
};

}  // namespace tavix::extrapages
