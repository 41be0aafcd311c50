#pragma once
// The tool menu panel (template 212, "menutool_config.ini"): buttons for the record plan,
// the decoder operation, the health report, the colour and audio pop-ups, the log query,
// the alarm video dialog and the alarm-output pop-up, and a menu button offering them as a
// pop-up menu. Functions the operator may not use are grey and absent from the menu, and
// refused when reached otherwise.
#include "View/liveview/RightBarMenuPanel.h"
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

// Bitmap set of the tool menu: the menu button, the title and eight function buttons.
class CMenuToolSkin : public CLoadBmp {
 public:
  CMenuToolSkin();
  ~CMenuToolSkin() override;

  void Load() override;

  // The record plan button's caption follows this state when the set loads.
  bool recordPlanRunning = false;

  CStaticEx title;
  CxSkinButton menu;
  CxSkinButton recPlan;
  CxSkinButton nvdOperate;
  CxSkinButton devHealth;
  CxSkinButton color;
  CxSkinButton audio;
  CxSkinButton logQuery;
  CxSkinButton alarmLinkVideo;
  CxSkinButton alarmOutputControl;
};

class CMenuToolDlg : public RightBarMenuPanel {
 public:
  static constexpr int kTemplateId = 212;

  CMenuToolDlg(const CClientConfig& config, MenuPanelRoutes routes, QWidget* parent);
  ~CMenuToolDlg() override;

  bool RunCommand(uint32_t command) override;
  CMenuToolSkin& SkinSet() { return skin_; }

 protected:
  ButtonStates ButtonStatesOf(const MenuPanelState& state) const override;
  void BuildMenu(ui::MenuModel& menu, const MenuPanelState& state) const override;
  void OnCommand(int id, int code) override;
  // The record plan button names what it will do now.
  void OnRightsApplied(const MenuPanelState& state) override;

 private:
  void ShowRecordPlanCaption();

  CMenuToolSkin skin_;
};

}  // namespace tavix
