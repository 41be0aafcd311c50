/*
 * Keeps a right-bar panel's buttons and pop-up menu in line with a state worked out from the
 * configuration and the routes. Bind skins the panel, notes the title strip and enables the
 * buttons; OpenMenu works the state out afresh, so the menu fits the moment it opens. A menu
 * choice goes to the derived class's RunCommand, a click on the title strip to the togglePanel
 * route.
 */
#include "View/liveview/RightBarMenuPanel.h"

#include <QCursor>
#include <QMouseEvent>

#include "View/liveview/RightBarPanels.h"
#include "config/CClientConfig.h"
#include "platform/Log.h"
#include "ui/CLoadBmp.h"
#include "ui/kit/ModalService.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

// The configuration is held by reference and must outlive the panel; the routes are moved in.
RightBarMenuPanel::RightBarMenuPanel(const CClientConfig& config, MenuPanelRoutes routes, int panelId, QWidget* parent)
    : CSkinDialog({}, parent), config_(config), routes_(std::move(routes)), panelId_(panelId) {
  // Makes the dialog a plain child inside its parent instead of a window of its own.
  setWindowFlags(Qt::Widget);
  hide();
}

RightBarMenuPanel::~RightBarMenuPanel() = default;

void RightBarMenuPanel::Bind(CLoadBmp& skin, const std::string& up, const std::string& over, const std::string& down,
                             const std::string& disable, const std::string& size, int isUseMask,
                             const std::string& titlePosition) {
  SkinMainSettings settings;
  settings.BackImage_Up = up;
  settings.BackImage_Over = over;
  settings.BackImage_Down = down;
  settings.BackImage_Disable = disable;
  settings.MainWindow_Size = size;
  settings.IsUseMask = isUseMask;  // the menus cut no window region: no mask colour
  BindSkin(skin, settings, 0, config_.LogoPath);
  const CRect title = ParseRect(titlePosition);
  titleTop_ = title.top;
  titleBottom_ = title.bottom;
  UpdateRights();
}

MenuPanelState RightBarMenuPanel::CurrentState() const {
  // Every route may be unset, and the scheme route may also return null; each such case counts as
  // "no" in the state.
  ISchemeDlg* scheme = routes_.scheme ? routes_.scheme() : nullptr;
  return CurrentMenuPanelState(config_, scheme != nullptr && scheme->RecordPlanRunning(),
                               routes_.alarmVideoInUse && routes_.alarmVideoInUse(),
                               routes_.decodeCard && routes_.decodeCard());
}

void RightBarMenuPanel::UpdateRights() {
  const MenuPanelState state = CurrentState();
  // The buttons and the hook get the same snapshot, and the hook runs last, so a derived class can
  // still adjust what was enabled here.
  for (const auto& [id, enabled] : ButtonStatesOf(state)) EnableItem(id, enabled);
  OnRightsApplied(state);
}

void RightBarMenuPanel::TrackMenu(const ui::MenuModel& menu) {
  const uint32_t chosen = ui::ModalTrackMenu(menu, QCursor::pos(), this);
  // 0 stands for a menu closed without a choice, so no menu item may use it as its id.
  if (chosen != 0) RunCommand(chosen);
}

void RightBarMenuPanel::OpenMenu() {
  ui::MenuModel menu;
  BuildMenu(menu, CurrentState());
  TrackMenu(menu);
}

bool RightBarMenuPanel::MainCommand(uint32_t command) {
  if (!routes_.mainCommand) return false;
  // The route answers 0 for success, which becomes true here.
  return routes_.mainCommand(command) == 0;
}

void RightBarMenuPanel::mousePressEvent(QMouseEvent* event) {
  const int y = event->position().toPoint().y();
  // Both edges are excluded: a strip from 0 to 30 reacts to y 1 to 29. Before Bind both edges are
  // 0, so no click matches. A matching click does not reach the base class.
  if (event->button() == Qt::LeftButton && y > titleTop_ && y < titleBottom_) {
    if (routes_.togglePanel) routes_.togglePanel(panelId_);
    event->accept();
    return;
  }
  CSkinDialog::mousePressEvent(event);
}

}  // namespace tavix
