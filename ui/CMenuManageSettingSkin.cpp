#include "ui/CMenuManageSettingSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {
std::string GetString(const std::string& text) { return CInitLanguage::GetInstance()->GetString(text); }
}  // namespace

CMenuManageSettingSkin::CMenuManageSettingSkin() = default;
CMenuManageSettingSkin::~CMenuManageSettingSkin() = default;

void CMenuManageSettingSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const ManageMenuLook& look = config.ManageMenuLook;
  const std::string& colour = config.TitleBarLook.Btn_TextColor;
  namespace id = ids::managemenu;
  RunSkinSetSteps(*this, {
      ButtonStep(menu, id::kMenu, look.Menu, "", colour),
      TextStep(title, look.TiltleInfo, GetString(look.TiltleInfo.Text)),
      ButtonStep(schMge, id::kSchMge, look.SchMge, GetString("Scheme Task Config"), colour),
      ButtonStep(recPlan, id::kRecPlan, look.RecPlan, GetString("Record Plan Config"), colour),
      ButtonStep(alarmConfig, id::kAlarmConfig, look.AlarmConfig, GetString("AlarmConfig"), colour),
      ButtonStep(alarmRecordPlanCfg, id::kAlarmRecordPlanCfg, look.AlarmRecordPlanCfg,
                 GetString("Alarm Record Plan Config"), colour),
      ButtonStep(emap, id::kEmap, look.Emap, GetString("EMap Config"), colour),
      ButtonStep(decCardManage, id::kDecCardManage, look.DecCardManage, GetString("DecCard Config"), colour),
      ButtonStep(userManage, id::kUserManage, look.UserManage, GetString("User Manage"), colour),
      ButtonStep(devMge, id::kDevMge, look.DevMge, GetString("Device Manage"), colour),
      ButtonStep(nvdManage, id::kNvdManage, look.NvdManage, GetString("NVD Manage"), colour),
      ButtonStep(vornManage, id::kVORNManage, look.VORNManage, GetString("VORN Manage"), colour),
      ButtonStep(extScreenConfig, id::kExtScreenConfig, look.ExtScreenConfig, GetString("Extend Screen Manage"),
                 colour),
      ButtonStep(userConfig, id::kUserConfig, look.UserConfig, GetString("User Config"), colour),
  });
}

}  // namespace tavix
