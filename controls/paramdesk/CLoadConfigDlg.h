#pragma once
// The "Load Config..." window the host shows while it logs in and the tree is built: a
// top-level window (template 333) with a progress bar (837) and its percent text (893).
// It lives on the UI thread from ShowProgress to the end of the next tree build.
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CLoadConfigDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 333;
  static constexpr int kBarId = 837;
  static constexpr int kPercentId = 893;

  // title: the translated "Load Config...".
  explicit CLoadConfigDlg(const std::string& title);
  // The bar at position (0..100) and its text "n%"; the bar is shown.
  void SetPos(int position);
  int Pos() const;
};

}  // namespace tavix::paramdesk
