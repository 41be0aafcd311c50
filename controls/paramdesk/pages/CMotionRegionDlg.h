#pragma once
// "Motion Detect" (dialog 265): the watched cells of one channel's detection region, marked
// on a cell grid over the channel's live picture. The picture area's handle goes to the
// host with the preview request (start when the dialog shows, stop when it ends, is hidden
// or destroyed); the host plays the channel into a surface it registers under that handle.
// The caller's 32 x 32 region is written only on OK.
#include <cstdint>
#include <string>

#include "controls/paramdesk/PageContext.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CCellGridWnd;

class CMotionRegionDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 265;
  enum Id : int { kPicture = 677, kGrid = 2024, kOk = 443, kCancel = 467, kView = 444 };
  static constexpr int kRegionBytes = 32 * 32;
  // Unset cells over the picture.
  static constexpr uint8_t kOffRed = 100, kOffGreen = 100, kOffBlue = 255;

  CMotionRegionDlg(QWidget* parent, PageContext context);
  ~CMotionRegionDlg() override;

  void SetChannel(int channel) { channel_ = static_cast<int16_t>(channel); }
  // The caller's region (1,024 bytes, row after row of 32), its grid size (low 16 bits
  // used) and the dialog's caption; a null region binds nothing.
  void SetRegion(uint8_t* region, int32_t rows, int32_t columns, const std::string& title);
  // Loads the grid and runs the dialog through the modal seam: IDOK or IDCANCEL.
  int DoModal();

  CCellGridWnd* Grid() const { return grid_; }
  QWidget* Picture() const { return picture_; }
  // The picture area's handle the preview plays in.
  int32_t Surface() const;
  bool Previewing() const { return previewing_; }
  void OnOk();

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void LoadGrid();
  void Layout();
  void StartPreview();
  void StopPreview();

  PageContext context_;
  QWidget* picture_ = nullptr;
  CCellGridWnd* grid_ = nullptr;
  uint8_t* region_ = nullptr;
  int16_t rows_ = 0, columns_ = 0;
  int16_t channel_ = 0;
  bool previewing_ = false;
};

}  // namespace tavix::paramdesk
