/*
 * Fills the alarm output panel's set from the client configuration. Load takes the panel's look,
 * the title bar's caption colour and the captions from the language table, and hands them to
 * RunSkinSetSteps as one list of steps.
 */
#include "ui/CAlarmOutputControlSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CAlarmOutputControlSkin::CAlarmOutputControlSkin() = default;
CAlarmOutputControlSkin::~CAlarmOutputControlSkin() = default;

void CAlarmOutputControlSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const AlarmOutPanelLook& look = config.AlarmOutPanelLook;
  const std::string& colour = config.TitleBarLook.Btn_TextColor;  // not the panel's own file
  CInitLanguage* language = CInitLanguage::GetInstance();
  namespace id = ids::alarmout;
  // Captions are looked up while this list is built, so they are in the language current at the
  // time of the call.
  RunSkinSetSteps(*this, {
      ButtonStep(close, id::kClose, look.Close, "", colour),
      TextStep(title, look.TiltleInfo, language->GetString(look.TiltleInfo.Text)),
      ButtonStep(alarmOutCtlClose, id::kOutputsOff, look.AlarmOutCtlClose, language->GetString(look.AlarmOutCtlClose.Text),
                 colour),
      ButtonStep(alarmOutCtlOpen, id::kOutputsOn, look.AlarmOutCtlOpen, language->GetString(look.AlarmOutCtlOpen.Text),
                 colour),
  });
}

}  // namespace tavix
