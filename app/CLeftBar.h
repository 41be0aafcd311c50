#pragma once
// The decorative strip on the left of the main window, from "LeftBar_config.ini"; a press
// drags the main window.
#include <memory>

#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;
class CLeftBarSkin;
class IMainWindowActions;

class CLeftBar : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 133;

  CLeftBar(IMainWindowActions& main, CClientConfig& config, QWidget* parent = nullptr);
  ~CLeftBar() override;

  bool Create();

 private:
  IMainWindowActions& main_;
  CClientConfig& config_;
  std::unique_ptr<CLeftBarSkin> skin_;
};

}  // namespace tavix
