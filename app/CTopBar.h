#pragma once
// The title strip of the main window: window buttons (exit, maximise/restore, minimise,
// main menu, lock), the view quality and smoothness menus, the split and full-screen
// buttons and the about box, from "TitleBar_config.ini". Its clicks act on the main
// window; a press drags the main window.
#include <memory>

#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;
class CTitleBarSkin;
class IMainWindowActions;

class CTopBar : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 132;

  CTopBar(IMainWindowActions& main, CClientConfig& config, QWidget* parent = nullptr);
  ~CTopBar() override;

  // Binds the skin and makes the buttons; false when the bar cannot be made.
  bool Create();

 protected:
  void OnCommand(int id, int code) override;

 private:
  IMainWindowActions& main_;
  CClientConfig& config_;
  std::unique_ptr<CTitleBarSkin> skin_;
};

}  // namespace tavix
