#pragma once
// The decorative strip on the left of the main window, from "LeftBar_config.ini"; a press
// drags the main window.
#include <memory>

#include "ui/BarDrag.h"
#include "ui/CSkinDialog.h"

class QMouseEvent;

namespace tavix {

class CClientConfig;
class CLeftBarSkin;
class IMainWindowActions;

class CLeftBar : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 133;

  CLeftBar(IMainWindowActions& main, CClientConfig& config, QWidget* parent = nullptr);
  ~CLeftBar() override;

  // Binds the skin (a missing picture is reported, the bar is made all the same).
  bool Create();

  CLeftBarSkin& SkinSet() { return *skin_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  IMainWindowActions& main_;
  CClientConfig& config_;
  std::unique_ptr<CLeftBarSkin> skin_;
  BarDrag drag_;
};

}  // namespace tavix
