/*
 * A click goes through OnCommand to SwitchAllOutputs, which checks the operator's right, looks up
 * the receiver and posts it a message asking for the switch.
 */
#include "View/liveview/CAlarmOutputControlDlg.h"

#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "ui/ControlIds.h"
#include "ui/LookSettings.h"
#include "ui/kit/CDialogControls.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

CAlarmOutputControlDlg::CAlarmOutputControlDlg(const CClientConfig& config, Target target, QWidget* parent)
    : CSkinDialog({}, parent), target_(std::move(target)) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setObjectName(QStringLiteral("CAlarmOutputControlDlg"));
  BindSkin(skin_, MaskedPicturesOf(config.AlarmOutPanelLook), 0, config.LogoPath);
  SetDraggable(true);
  hide();
}

CAlarmOutputControlDlg::~CAlarmOutputControlDlg() = default;

bool CAlarmOutputControlDlg::SwitchAllOutputs(bool on) {
  if (!HasRight(RIGHT_ALARM_CONFIG)) {
    TAVIX_LOG_WARN("switching every alarm output refused: the operator lacks its right");
    return false;
  }
  // The receiver is asked for on each call and not stored, so it may appear or vanish while this
  // dialog exists.
  QObject* target = target_ ? target_() : nullptr;
  if (target == nullptr) return false;
  // The result is that of posting the message, not of the switching itself.
  return platform::PostAppMessage(target, platform::WM_ALL_ALARM_OUTPUTS, on ? 1 : 0, 0);
}

void CAlarmOutputControlDlg::OnCommand(int id, int code) {
  if (code != ui::CDialogControls::kClicked) return;
  switch (id) {
    case ids::alarmout::kClose: hide(); break;
    // The result is dropped here, so a refusal for lack of the right shows only in the log.
    case ids::alarmout::kOutputsOn: SwitchAllOutputs(true); break;
    case ids::alarmout::kOutputsOff: SwitchAllOutputs(false); break;
    default: break;
  }
}

}  // namespace tavix
