/*
 * Builds the management menu's controls from a list of steps that RunSkinSetSteps carries out on
 * this set. Each step joins a member control with its entry in the ManageMenuLook settings, and
 * button steps add a control id and the shared text colour. Load reads the settings afresh on each
 * call.
 */
#include "ui/CMenuManageSettingSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CMenuManageSettingSkin::CMenuManageSettingSkin() = default;
CMenuManageSettingSkin::~CMenuManageSettingSkin() = default;

void CMenuManageSettingSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const ManageMenuLook& look = config.ManageMenuLook;
  // The button text colour comes from the title bar settings, not from the menu's own, so changing
  // it there also changes these buttons.
  const std::string& colour = config.TitleBarLook.Btn_TextColor;
  namespace id = ids::managemenu;
  // The title's text is read from the settings before translation, whereas the management buttons
  // translate fixed strings written here.
  RunSkinSetSteps(*this, {
      ButtonStep(menu, id::kMenu, look.Menu, "", colour),
      TextStep(title, look.TiltleInfo, Tr(look.TiltleInfo.Text)),
      ButtonStep(schMge, id::kSchMge, look.SchMge, Tr("Scheme Task Config"), colour),
      ButtonStep(recPlan, id::kRecPlan, look.RecPlan, Tr("Record Plan Config"), colour),
      ButtonStep(alarmConfig, id::kAlarmConfig, look.AlarmConfig, Tr("AlarmConfig"), colour),
      ButtonStep(alarmRecordPlanCfg, id::kAlarmRecordPlanCfg, look.AlarmRecordPlanCfg,
                 Tr("Alarm Record Plan Config"), colour),
      ButtonStep(emap, id::kEmap, look.Emap, Tr("EMap Config"), colour),
      ButtonStep(decCardManage, id::kDecCardManage, look.DecCardManage, Tr("DecCard Config"), colour),
      ButtonStep(userManage, id::kUserManage, look.UserManage, Tr("User Manage"), colour),
      ButtonStep(devMge, id::kDevMge, look.DevMge, Tr("Device Manage"), colour),
      ButtonStep(nvdManage, id::kNvdManage, look.NvdManage, Tr("NVD Manage"), colour),
      ButtonStep(vornManage, id::kVORNManage, look.VORNManage, Tr("VORN Manage"), colour),
      ButtonStep(extScreenConfig, id::kExtScreenConfig, look.ExtScreenConfig, Tr("Extend Screen Manage"),
                 colour),
      ButtonStep(userConfig, id::kUserConfig, look.UserConfig, Tr("User Config"), colour),
  });
}

}  // namespace tavix
