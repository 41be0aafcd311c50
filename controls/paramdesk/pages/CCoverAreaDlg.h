#pragma once
// "Cover-Area" (dialog 237): the privacy rectangles of one channel drawn over its live
// video. One rectangle on older devices, up to 16 areas on devices with cover blocks;
// stored in picture units. The preview runs while the dialog shows, in the picture area
// under the see-through grid (the host plays the channel there).
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/EncodeRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::configkit {
class CRegionGridWnd;
}

namespace tavix::paramdesk {

class CCoverAreaDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int { kGrid = 2025, kDelete = 588, kClean = 589, kPreview = 590, kOk = 471, kCancel = 470 };
  static constexpr int kDialogId = 237;
  static constexpr int kGridWidth = 528;
  static constexpr int kGridHeight = 432;
  // Rectangles of fewer pixels are no area.
  static constexpr int kMinPixels = 9;

  CCoverAreaDlg(QWidget* parent, PageContext context);
  ~CCoverAreaDlg() override;

  void SetChannel(int channel) { channel_ = channel; }
  void SetAreas(CoverAreaBlock* block);
  void SetRect(CoverRectBlock* block);
  // Runs the dialog through the modal seam: IDOK or IDCANCEL.
  int DoModal();

  configkit::CRegionGridWnd* Grid() const { return grid_; }
  bool Previewing() const { return previewing_; }
  // The picture area's window handle the preview plays in.
  int32_t Surface() const;
  void OnOk();

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void done(int result) override;

 private:
  void LoadRects();
  void TogglePreview();
  void StopPreview();

  PageContext context_;
  QWidget* picture_ = nullptr;
  configkit::CRegionGridWnd* grid_ = nullptr;
  CoverAreaBlock* areas_ = nullptr;
  CoverRectBlock* rect_ = nullptr;
  int channel_ = -1;
  bool previewing_ = false;
};

}  // namespace tavix::paramdesk
