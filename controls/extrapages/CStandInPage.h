#pragma once
// The page of a type that is not built yet: its dialog id and class, and the translated
// line saying that the window is not built yet. It reads nothing.
#include <string>

#include "controls/extrapages/CInterPageDlg.h"

namespace tavix::extrapages {

class CStandInPage final : public CInterPageDlg {
 public:
  static constexpr int kFrameId = 1001;
  static constexpr int kLineId = 1002;

  CStandInPage(int type, int dialogId, const std::string& className, CExtrapagesCtrl* control, QWidget* parent);
  int Type() const { return type_; }

 private:
  int type_;
};

}  // namespace tavix::extrapages
