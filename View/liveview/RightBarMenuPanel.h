#pragma once
// The common part of the tool and management menu panels: a skinned child of the right
// bar whose title strip expands or collapses it, whose buttons follow the operator's
// rights, and whose menu button offers the same functions as a pop-up menu through the
// modal seam.
#include <cstdint>
#include <string>

#include "View/liveview/RightBarMenus.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;
class CLoadBmp;

class RightBarMenuPanel : public CSkinDialog {
 public:
  RightBarMenuPanel(const CClientConfig& config, MenuPanelRoutes routes, int panelId, QWidget* parent);
  ~RightBarMenuPanel() override;

  int PanelId() const { return panelId_; }
  // The state of the menus now: the operator's rights, settings and facts of the routes.
  MenuPanelState CurrentState() const;
  // Runs a command of the panel; false when it is refused (right, setting) or unknown.
  virtual bool RunCommand(uint32_t command) = 0;
  // Enables the buttons by the operator's rights.
  void UpdateRights();

 protected:
  // Binds the skin from the file's pictures, size and mask flag, then applies the rights.
  void Bind(CLoadBmp& skin, const std::string& up, const std::string& over, const std::string& down,
            const std::string& disable, const std::string& size, int isUseMask, const std::string& titlePosition);
  virtual ButtonStates ButtonStatesOf(const MenuPanelState& state) const = 0;
  // After the rights were applied (the state may have changed since).
  virtual void OnRightsApplied(const MenuPanelState&) {}
  // Builds the pop-up menu of the menu button.
  virtual void BuildMenu(ui::MenuModel& menu, const MenuPanelState& state) const = 0;
  // Tracks the menu at the cursor and runs the chosen command (none: nothing).
  void TrackMenu(const ui::MenuModel& menu);
  void OpenMenu();
  // Routes to the main dialog; false when it has no route or refused.
  bool MainCommand(uint32_t command);

  void mousePressEvent(QMouseEvent* event) override;

  const CClientConfig& config_;
  MenuPanelRoutes routes_;

 private:
  int panelId_;
  int titleTop_ = 0;
  int titleBottom_ = 0;
};

}  // namespace tavix
