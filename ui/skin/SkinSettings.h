#pragma once
// Every skin record of the program, one per skin file (the record management reader fills
// three), plus the main window's groups, its logo path and the list-view colours.
#include <string>

#include "ui/skin/MainWindowLooks.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

struct SkinSettings {
  // The login, exit, unlock and unlock-child dialogs, the progress dialog and the main
  // dialog's own MainSettings.
  SkinLoginRecord Login;
  SkinUnlockRecord ExitSoft;
  SkinUnlockRecord Unlock;
  SkinUnlockChildRecord UnlockChild;
  SkinProgressRecord Progress;
  SkinMainDialogRecord MainDialog;

  // The main window: logo, section SkinStyle, list-view colours and the bar and panel groups.
  std::string LogoPath;
  ::tavix::MainLayoutLook MainLayoutLook;
  SkinListViewColors ListViewColors;
  ::tavix::TitleBarLook TitleBarLook;
  ::tavix::LeftBarLook LeftBarLook;
  ::tavix::RightBarLook RightBarLook;
  ::tavix::PtzPanelLook PtzPanelLook;
  ::tavix::PtzPadLook PtzPadLook;
  ::tavix::ColorPanelLook ColorPanelLook;
  ::tavix::AudioPanelLook AudioPanelLook;
  ::tavix::AlarmOutPanelLook AlarmOutPanelLook;
  ::tavix::DevicePanelLook DevicePanelLook;
  ::tavix::SchemePanelLook SchemePanelLook;
  ::tavix::ToolMenuLook ToolMenuLook;
  ::tavix::ManageMenuLook ManageMenuLook;
  ::tavix::BottomBarLook BottomBarLook;
  ::tavix::DeviceInfoPageLook DeviceInfoPageLook;

  // Title-bar dialogs, named after their readers (LoadSkin<Name>).
  SkinTitleButtons SysCfg;
  SkinTitleButtons DevMge;
  SkinTitleButtons DevHealth;
  SkinTitleButtons SchMge;
  SkinTitleButtons AlarmConfig;
  SkinTitleButtons ProjectEdit;
  SkinTitleButtons TaskEdit;
  SkinTitleButtons AlarmPopup;
  SkinTitleButtons Emap;
  SkinTitleButtons EmapMge;
  SkinTitleButtons UserManage;
  SkinPswModifyRecord PswModify;
  SkinTitleButtons RecordManage;
  SkinPlayBarRecord PlayBar;      // "play.ini"
  SkinPlayBarExRecord PlayBarEx;  // "play_ex.ini"
  SkinTitleButtons DevCfg;
  SkinTitleButtons Upgrade;
  SkinTitleButtons DecCardManage;
  SkinTitleButtons RecPlan;
  SkinTitleButtons NvdManage;
  SkinTitleButtons NvdOperate;
  SkinTitleButtons NvdQuery;
  SkinTitleButtons NvdTour;
  SkinTitleButtons VornOperate;
  SkinTitleButtons VornManage;
  SkinTitleButtons TitleInfo;  // "AlarmLinkVideoDlg_config.ini"
  // The three dialog-frame records.
  SkinTitleButtons AlarmRecCfg;   // "AlarmRecCfg_config.ini"
  SkinTitleButtons LogQueryDlg;   // "LogQueryDlg_config.ini"
  SkinTitleButtons EmapVideoDlg;  // "EmapVideoDlg_config.ini"
};

}  // namespace tavix
