#pragma once
// The bitmap sets of the title-bar dialogs: each is CTitleDialogSkin bound to its row.
#include "ui/CTitleDialogSkin.h"

namespace tavix {

template <TitleDialog kDialog>
class TitleDialogSkin : public CTitleDialogSkin {
 public:
  TitleDialogSkin() : CTitleDialogSkin(kDialog) {}
};

using CDevHealthDlgSkin = TitleDialogSkin<TitleDialog::DevHealth>;  // device health
using CLogQueryDlgSkin = TitleDialogSkin<TitleDialog::LogQuery>;  // log query
using CDeviceAlarmPopupSkin = TitleDialogSkin<TitleDialog::AlarmPopup>;  // alarm pop-up
using CAlarmLinkVideoSkin = TitleDialogSkin<TitleDialog::AlarmLinkVideo>;  // alarm-linked video
using CAlarmPlanDlgSkin = TitleDialogSkin<TitleDialog::AlarmPlan>;  // alarm plan
using CDevManageSkin = TitleDialogSkin<TitleDialog::DevManage>;  // device list editor
using CDecodeCardManageDlgSkin = TitleDialogSkin<TitleDialog::DecodeCardManage>;  // decode-card management
using CTaskEditSkin = TitleDialogSkin<TitleDialog::TaskEdit>;  // monitor task editor
using CSchemeManageSkin = TitleDialogSkin<TitleDialog::SchemeManage>;  // scheme management
using CProjectEditSkin = TitleDialogSkin<TitleDialog::ProjectEdit>;  // project editor
using CRecordPlanSkin = TitleDialogSkin<TitleDialog::RecordPlan>;  // record plan
using CUpgradeDlgSkin = TitleDialogSkin<TitleDialog::Upgrade>;  // firmware upgrade
using CUserManageDlgSkin = TitleDialogSkin<TitleDialog::UserManage>;  // user accounts
using CVORNManageDlgSkin = TitleDialogSkin<TitleDialog::VornManage>;  // decoder-server list
using CNvdTourDlgSkin = TitleDialogSkin<TitleDialog::NvdTour>;  // NVD tours
using CNvdOperateDlgSkin = TitleDialogSkin<TitleDialog::NvdOperate>;  // NVD operation
using CNvdManageDlgSkin = TitleDialogSkin<TitleDialog::NvdManage>;  // NVD list editor
using CAlarmConfigDlgSkin = TitleDialogSkin<TitleDialog::AlarmConfig>;  // alarm configuration
using CDevConfigSkin = TitleDialogSkin<TitleDialog::DevConfig>;  // device configuration window
using CEmapVideoDlgSkin = TitleDialogSkin<TitleDialog::EmapVideo>;  // e-map video
using CEmapManageDlgSkin = TitleDialogSkin<TitleDialog::EmapManage>;  // e-map management
using CEmapDlgSkin = TitleDialogSkin<TitleDialog::Emap>;  // e-map page
using CSystemConfigSkin = TitleDialogSkin<TitleDialog::SystemConfig>;  // system configuration

}  // namespace tavix
