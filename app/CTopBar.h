#pragma once
// The title strip of the main window: window buttons (exit, maximise/restore, minimise,
// main menu, lock), the view quality and smoothness menus, the split and full-screen
// buttons and the about box, from "TitleBar_config.ini". Its clicks act on the main
// window; a press drags the main window; a double click left of the menu button
// maximises or restores it.
#include <functional>
#include <memory>
#include <string>

#include "app/CMainWindowBar.h"
#include "ui/CSkinDialog.h"
#include "ui/ControlIds.h"
#include "ui/CWndResizeInfo.h"

class QMouseEvent;
class QResizeEvent;

namespace tavix {

class CClientConfig;
class CTitleBarSkin;
class IMainWindowActions;

class CTopBar : public CMainWindowBar {
 public:
  static constexpr int kTemplateId = 132;
  // Items of the 64-window menu: n * n + kSplitMenuBase for "n X n".
  static constexpr int kSplitMenuBase = ids::titlebar::kSplitMenuBase;

  // Without an exit prompt the exit button leaves the program running.
  CTopBar(IMainWindowActions& main, CClientConfig& config, QWidget* parent = nullptr, ExitPrompt exitPrompt = {});
  ~CTopBar() override;

  // Binds the skin and makes the buttons and their layout; false when the bar cannot be made.
  bool Create();

  // The buttons both bars share (view quality and smoothness menus, split modes, full
  // screen, about box): runs the one with the id; false for any other id.
  static bool RunSharedButton(int id, IMainWindowActions& main, const CClientConfig& config, QWidget* bar);
  // The split mode of a split button (2464 to 2475); 0 for any other id.
  static int SplitModeOf(int id);
  // The 64-window button: "n X n" for n = 8 to 12 within VideoWndMax; with more than one
  // entry the operator chooses (0 when the menu is dismissed), else 64.
  static int ChooseLargeSplit(const CClientConfig& config, QWidget* bar);

  CTitleBarSkin& SkinSet() { return *skin_; }

 protected:
  void OnCommand(int id, int code) override;

 private:
  void RegisterLayout();

  CClientConfig& config_;
  std::unique_ptr<CTitleBarSkin> skin_;
};

}  // namespace tavix
