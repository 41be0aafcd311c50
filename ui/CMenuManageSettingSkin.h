#pragma once
// Bitmap set of the management menu ("menumanagecfg_config.ini"): the menu button, the
// title and twelve buttons that open the management dialogs, each with a fixed caption.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CMenuManageSettingSkin : public CLoadBmp {
 public:
  CMenuManageSettingSkin();
  ~CMenuManageSettingSkin() override;

  void Load() override;

  CStaticEx title;
  CxSkinButton menu;
  CxSkinButton schMge;
  CxSkinButton recPlan;
  CxSkinButton alarmConfig;
  CxSkinButton alarmRecordPlanCfg;
  CxSkinButton emap;
  CxSkinButton decCardManage;
  CxSkinButton userManage;
  CxSkinButton devMge;
  CxSkinButton nvdManage;
  CxSkinButton vornManage;
  CxSkinButton extScreenConfig;
  CxSkinButton userConfig;
};

}  // namespace tavix
