#pragma once
// The matrix group page (dialog 339): up to four matrix groups, each on or off with a
// toggle button per channel; more than 16 channels page through "<" and ">".
#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/MatrixPageModel.h"

namespace tavix::paramdesk {

class CMatrixPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 339;
  static constexpr int32_t kPageCommand = 58;
  enum Id : int {
    kEnableBase = 464, kNumberBase = 965, kButtonBase = 8200, kFirstPageBase = 8334, kSecondPageBase = 8330,
    kSave = 442, kRefresh = 443,
  };
  static constexpr int Button(int group, int channel) { return kButtonBase + 32 * group + channel; }

  CMatrixPage(QWidget* parent, PageContext context);

  void OnRefresh();
  void OnSave();
  void OnArrow(int group, bool second);

  const matrix::MatrixPageRecord& Record() const { return record_; }
  int PagingCount() const { return paging_; }
  bool HighCapacity() const { return highCapacity_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void HideAll();
  void ShowGroups();
  int OwnChannels();
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }

  matrix::MatrixPageRecord record_{};
  int paging_ = 0;
  bool highCapacity_ = false;
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
