/*
 * Turns clicks and menu choices of the management panel into command numbers and carries them out.
 * Buttons and the pop-up menu are both worked out from one MenuPanelState, and RunCommand checks
 * the command against the current state again before it acts. It then goes to the scheme dialog,
 * the device dialog or MainCommand of the base panel.
 */
#include "View/liveview/CMenuManageSettingDlg.h"

#include "config/CClientConfig.h"
#include "platform/Log.h"
#include "ui/ControlIds.h"
#include "ui/IDeviceDlg.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

CMenuManageSettingDlg::CMenuManageSettingDlg(const CClientConfig& config, MenuPanelRoutes routes, QWidget* parent)
    : RightBarMenuPanel(config, std::move(routes), kTemplateId, parent) {
  setObjectName(QStringLiteral("CMenuManageSettingDlg"));
  const ManageMenuLook& look = config.ManageMenuLook;
  Bind(skin_, look.BackImage_Up, look.BackImage_Over, look.BackImage_Down, look.BackImage_Disable,
       look.MainWindow_Size, look.IsUseMask, look.TiltleInfo.Position);
}

CMenuManageSettingDlg::~CMenuManageSettingDlg() = default;

ButtonStates CMenuManageSettingDlg::ButtonStatesOf(const MenuPanelState& state) const {
  return ManageButtonStates(state);
}

void CMenuManageSettingDlg::BuildMenu(ui::MenuModel& menu, const MenuPanelState& state) const {
  BuildManageMenu(menu, state);
}

void CMenuManageSettingDlg::OnCommand(int id, int code) {
  if (code != ui::CDialogControls::kClicked) return;
  if (id == ids::managemenu::kMenu) {
    OpenMenu();
    return;
  }
  // This button opens a menu of its own and skips RunCommand, so the export right has to be
  // checked here.
  if (id == ids::managemenu::kUserConfig) {
    if (!ManageCommandAllowed(menucmd::kExportUserConfig, CurrentState())) return;
    TrackMenu(*UserConfigMenu());
    return;
  }
  const uint32_t command = ManageButtonCommand(id);
  if (command != 0) RunCommand(command);
}

bool CMenuManageSettingDlg::RunCommand(uint32_t command) {
  // The state is asked for again, so a right withdrawn since the buttons were last set still
  // blocks the command.
  if (!ManageCommandAllowed(command, CurrentState())) {
    TAVIX_LOG_WARN("management menu command " + std::to_string(command) + " refused: right missing");
    return false;
  }
  switch (command) {
    case menucmd::kSchemeTaskConfig: {
      // An unset route and a route that returns null end alike: false, and nothing opens.
      ISchemeDlg* scheme = routes_.scheme ? routes_.scheme() : nullptr;
      if (!scheme) return false;
      scheme->OnSchemeManage();
      return true;
    }
    case menucmd::kDeviceManage: {
      IDeviceDlg* devices = routes_.devices ? routes_.devices() : nullptr;
      if (!devices) return false;
      devices->ShowDevManageDlg();
      return true;
    }
    default: return MainCommand(command);
  }
}

}  // namespace tavix
