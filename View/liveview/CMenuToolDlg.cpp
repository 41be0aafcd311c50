/*
 * Loads the skin of the tool menu panel, maps its buttons to commands and carries those out
 * through the scheme dialog, the device dialog, callback routes or the base panel. Whether the
 * record plan runs is the state that ties the parts together: it decides which command the plan
 * button sends, and a copy in the skin decides its caption. The copy must be set before the skin
 * is bound; later, OnRightsApplied keeps it level with the panel state.
 */
#include "View/liveview/CMenuToolDlg.h"

#include "View/liveview/RightBarPanels.h"
#include "config/CClientConfig.h"
#include "platform/Log.h"
#include "ui/IDeviceDlg.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

namespace {
std::string RecordPlanCaption(bool running) {
  return Tr(running ? "Stop Record Plan" : "Start Record Plan");
}
}  // namespace

CMenuToolSkin::CMenuToolSkin() = default;
CMenuToolSkin::~CMenuToolSkin() = default;

void CMenuToolSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const ToolMenuLook& look = config.ToolMenuLook;
  const std::string& colour = config.TitleBarLook.Btn_TextColor;
  // BuildMenu takes its texts from ToolMenuTextsOf as well, so a button and its menu item read
  // alike.
  const ToolMenuTexts texts = ToolMenuTextsOf(config);
  namespace id = ids::toolmenu;
  RunSkinSetSteps(*this, {
      ButtonStep(menu, id::kMenu, look.Menu, "", colour),
      TextStep(title, look.TiltleInfo, Tr(look.TiltleInfo.Text)),
      ButtonStep(recPlan, id::kRecPlan, look.RecPlan, RecordPlanCaption(recordPlanRunning), colour),
      ButtonStep(nvdOperate, id::kNvdOperate, look.NvdOperate, Tr("VAROvadori"), colour),
      ButtonStep(devHealth, id::kDevHealth, look.DevHealth, Tr("Health Report"), colour),
      ButtonStep(color, id::kColor, look.Color, texts.colour, colour),
      ButtonStep(audio, id::kAudio, look.Audio, texts.audio, colour),
      ButtonStep(logQuery, id::kLogQuery, look.LogQuery, texts.logQuery, colour),
      ButtonStep(alarmLinkVideo, id::kAlarmLinkVideo, look.AlarmLinkVideo, texts.alarmLinkVideo, colour),
      ButtonStep(alarmOutputControl, id::kAlarmOutputControl, look.AlarmOutputControl, texts.alarmOutputs, colour),
  });
}

CMenuToolDlg::CMenuToolDlg(const CClientConfig& config, MenuPanelRoutes routes, QWidget* parent)
    : RightBarMenuPanel(config, std::move(routes), kTemplateId, parent) {
  setObjectName(QStringLiteral("CMenuToolDlg"));
  // Must come before Bind, since Load builds the plan button's caption from this flag. Left at
  // false while a plan runs, the button would offer "Start Record Plan".
  skin_.recordPlanRunning = CurrentState().recordPlanRunning;
  const ToolMenuLook& look = config.ToolMenuLook;
  Bind(skin_, look.BackImage_Up, look.BackImage_Over, look.BackImage_Down, look.BackImage_Disable,
       look.MainWindow_Size, look.IsUseMask, look.TiltleInfo.Position);
}

CMenuToolDlg::~CMenuToolDlg() = default;

ButtonStates CMenuToolDlg::ButtonStatesOf(const MenuPanelState& state) const { return ToolButtonStates(state); }

void CMenuToolDlg::BuildMenu(ui::MenuModel& menu, const MenuPanelState& state) const {
  BuildToolMenu(menu, state, ToolMenuTextsOf(config_));
}

void CMenuToolDlg::OnCommand(int id, int code) {
  if (code != ui::CDialogControls::kClicked) return;
  if (id == ids::toolmenu::kMenu) {
    OpenMenu();
    return;
  }
  // The plan button has one id but two commands, so the running state picks start or stop at the
  // moment of the click.
  const uint32_t command = ToolButtonCommand(id, CurrentState().recordPlanRunning);
  if (command != 0) RunCommand(command);
}

bool CMenuToolDlg::RunCommand(uint32_t command) {
  const MenuPanelState state = CurrentState();
  if (!ToolCommandAllowed(command, state)) {
    TAVIX_LOG_WARN("tool menu command " + std::to_string(command) + " refused: right or setting missing");
    return false;
  }
  ISchemeDlg* scheme = routes_.scheme ? routes_.scheme() : nullptr;
  IDeviceDlg* devices = routes_.devices ? routes_.devices() : nullptr;
  // Calling an empty std::function throws, so a route that was not set is reported as false
  // instead.
  const auto call = [](const std::function<void()>& route) {
    if (!route) return false;
    route();
    return true;
  };
  switch (command) {
    case menucmd::kStartRecordPlan:
    case menucmd::kStopRecordPlan:
      if (!scheme) return false;
      // The command decides between start and stop, not the current state, so a menu item does
      // what its text said even if the plan changed while the menu was open.
      if (command == menucmd::kStopRecordPlan) {
        scheme->StopRecordPlan();
      } else {
        scheme->StartRecordPlan();
      }
      // Reads the state afresh after the call: if the plan did not change, the caption stays as it
      // was.
      ShowRecordPlanCaption();
      return true;
    case menucmd::kHealthReport:
      if (!devices) return false;
      devices->ShowHealthReport();
      return true;
    case menucmd::kColour: return call(routes_.showColour);
    case menucmd::kAudio: return call(routes_.showAudio);
    case menucmd::kAlarmOutputs: return call(routes_.showAlarmOutputs);
    case menucmd::kNvdOperate:
    case menucmd::kLogQuery:
    case menucmd::kAlarmLinkVideo: return MainCommand(command);
    default: return false;
  }
}

void CMenuToolDlg::ShowRecordPlanCaption() { OnRightsApplied(CurrentState()); }

void CMenuToolDlg::OnRightsApplied(const MenuPanelState& state) {
  // Flag and caption change together, and only on a difference. With the flag false and a state of
  // true, the flag becomes true and the button reads "Stop Record Plan"; the next call with true
  // returns here.
  if (skin_.recordPlanRunning == state.recordPlanRunning) return;
  skin_.recordPlanRunning = state.recordPlanRunning;
  skin_.recPlan.SetButtonText(RecordPlanCaption(state.recordPlanRunning));
}

}  // namespace tavix
