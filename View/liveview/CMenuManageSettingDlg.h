#pragma once
// The management menu panel (template 213, "menumanagecfg_config.ini"): buttons that open
// the configuration and management dialogs, and a menu button offering them as a pop-up
// menu. Buttons follow the operator's rights; a function without its right is grey, absent
// from the menu and refused when reached otherwise.
#include "View/liveview/RightBarMenuPanel.h"
#include "View/liveview/RightBarPanels.h"
#include "ui/CMenuManageSettingSkin.h"

namespace tavix {

class CMenuManageSettingDlg : public RightBarMenuPanel, public IMenuManageSettingDlg {
 public:
  static constexpr int kTemplateId = 213;

  CMenuManageSettingDlg(const CClientConfig& config, MenuPanelRoutes routes, QWidget* parent);
  ~CMenuManageSettingDlg() override;

  QWidget* Window() override { return this; }
  void UpdateRights() override { RightBarMenuPanel::UpdateRights(); }
  bool RunCommand(uint32_t command) override;

 protected:
  ButtonStates ButtonStatesOf(const MenuPanelState& state) const override;
  void BuildMenu(ui::MenuModel& menu, const MenuPanelState& state) const override;
  void OnCommand(int id, int code) override;

 private:
  CMenuManageSettingSkin skin_;
};

}  // namespace tavix
