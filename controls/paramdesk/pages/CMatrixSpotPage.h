#pragma once
// The spot output page (dialog 9121, "MATRIX SPOT"): whether the spot monitors tour, the
// dwell interval and, for each screen split, the positions that take part.
#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/MatrixPageModel.h"

namespace tavix::paramdesk {

class CMatrixSpotPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 9121;
  static constexpr int32_t kPageCommand = 59;
  enum Id : int { kEnable = 464, kInterval = 440, kAllChoose = 290, kSave = 442, kRefresh = 443, kHeading = 2000 };

  CMatrixSpotPage(QWidget* parent, PageContext context);
  ~CMatrixSpotPage() override;

  void OnRefresh();
  void OnSave();
  void OnAllChoose();
  void ClampInterval();

  const matrix::SpotMatrixRecord& Record() const { return record_; }
  const matrix::SpotLayout& Layout() const { return layout_; }
  // Position buttons shown in each row.
  int ShownButtons(int row) const;

 protected:
  void Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCommand(int id, int code) override;
  void ShowRows();
  void ShowForm();
  matrix::SpotForm ReadForm();
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }

  matrix::SpotMatrixRecord record_{};
  matrix::SpotLayout layout_{};
  matrix::SpotForm form_{};
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
