#pragma once
// Skin groups of the main window, its bars and the panels of its bars: section SkinStyle
// of the main settings file and one skin file per group. Members are named after their
// keys (without trailing blanks); buttons, labels, sliders and lists are groups of their
// stem.
#include <array>
#include <string>

#include "ui/skin/SkinRecords.h"

namespace tavix {

// Section SkinStyle of "Tavix_Config.ini": colours, bar places, video grid area, anchors
// and the menu colours of the owner-drawn menu.
struct MainLayoutLook {
  std::string VideoCtlBGColor;
  std::string SubVideoTitleBGColor;   // listed with the layout keys; no default, no reader of its own
  std::string SubVideoTitleTxtColor;
  std::string TitleBarPos;
  std::string SideBarPos;
  std::string AllFunBarPos;
  std::string MainFunBarPos;
  std::string VideoDialogRect;
  std::string TitleBarAnchor;
  std::string SideBarAnchor;
  std::string AllFunBarAnchor;
  std::string MainFunBarAnchor;
  std::string VideoDialogAnchor;
  std::string MenuBarColor;
  std::string MenuColor;
  std::string MenuBitmapColor;
  std::string MenuSelColor;
  std::string MenuCheckBorderColor;
  std::string MenuCheckBGColor;
};

// The thirteen split-mode buttons of the title and bottom bars, in member order.
inline constexpr std::array<const char*, 13> kSplitButtonStems = {
    "1Win", "4Win", "6Win", "7Win", "8Win", "9Win", "16Win", "13Win", "20Win", "25Win", "36Win", "49Win", "64Win"};

// "TitleBar_config.ini".
struct TitleBarLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  std::string Ctl_BackColor;
  std::string Ctl_TextColor;
  std::string Btn_TextColor;
  int HaveSwitchWindowButton = 0;
  int HaveSystemButton = 0;
  SkinStaticKeys TiltleInfo;
  SkinButtonKeys Lock;
  SkinButtonKeys Close;
  SkinButtonKeys SizeSwitch;
  SkinButtonKeys Minimize;
  SkinButtonKeys Menu;
  SkinButtonKeys ViewQuality;
  SkinButtonKeys RealSmooth;
  std::array<SkinButtonKeys, 13> SplitButtons;  // kSplitButtonStems
  SkinButtonKeys FullScreen;
  SkinButtonKeys About;
};

// "bottom_config.ini".
struct BottomBarLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  int HaveSwitchWindowButton = 0;
  int HaveSystemButton = 0;
  SkinStaticKeys TiltleInfo;
  SkinButtonKeys Close;
  SkinButtonKeys SizeSwitch;
  SkinButtonKeys Minimize;
  SkinButtonKeys Menu;
  SkinButtonKeys ViewQuality;
  SkinButtonKeys RealSmooth;
  std::array<SkinButtonKeys, 13> SplitButtons;  // kSplitButtonStems
  SkinButtonKeys FullScreen;
  SkinButtonKeys About;
  // The five function buttons (MainButtons), each with its caption label (StaticText).
  SkinButtonKeys SchemeRun;
  SkinStaticKeys SchemeRunLabel;
  SkinButtonKeys AlarmRec;
  SkinStaticKeys AlarmRecLabel;
  SkinButtonKeys RecManage;
  SkinStaticKeys RecManageLabel;
  SkinButtonKeys EMap;
  SkinStaticKeys EMapLabel;
  SkinButtonKeys SysConfig;
  SkinStaticKeys SysConfigLabel;
};

// "LeftBar_config.ini".
struct LeftBarLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
};

// "right_config.ini": the bar and the expand button of its collapsible panels.
struct RightBarLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  SkinButtonKeys Deploy;
};

// "PTZ_config.ini". Aux, Flip, Light and Wiper carry an Enable flag.
struct PtzPanelLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  std::string MinWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
  SkinStaticKeys TiltleInfo;
  SkinButtonKeys Aux;
  SkinButtonKeys Flip;
  SkinButtonKeys AutoPan;
  SkinButtonKeys AutoScan;
  SkinButtonKeys Light;
  SkinButtonKeys Wiper;
  SkinStaticKeys Preset;
  SkinSliderKeys ComboPreset;  // section ComboBox
  SkinButtonKeys GoPreset;
  SkinButtonKeys SetupPreset;
  SkinStaticKeys AutoTour;
  SkinSliderKeys ComboAutoTour;
  SkinButtonKeys RunAutoTour;
  SkinButtonKeys SetupAutoTour;
  SkinStaticKeys Pattern;
  SkinSliderKeys ComboPattern;
  SkinButtonKeys RunPattern;
  SkinButtonKeys SetupPattern;
};

// "PTZ8_config.ini": the PTZ pad.
struct PtzPadLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  std::string MinWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
  SkinStaticKeys TiltleInfo;
  SkinStaticKeys Zoom;
  SkinStaticKeys Focus;
  SkinStaticKeys Aperture;
  SkinStaticKeys Step;
  SkinSliderKeys ComboStep;  // section ComboBox
  SkinButtonKeys Lock;
  SkinButtonKeys Up;
  SkinButtonKeys Leftup;
  SkinButtonKeys Left;
  SkinButtonKeys Leftdown;
  SkinButtonKeys Down;
  SkinButtonKeys Rightdown;
  SkinButtonKeys Right;
  SkinButtonKeys Rightup;
  SkinButtonKeys Sit;
  SkinButtonKeys Addzoom;
  SkinButtonKeys Reducezoom;
  SkinButtonKeys Addfocus;
  SkinButtonKeys Reducefocus;
  SkinButtonKeys Addaperture;
  SkinButtonKeys Reduceaperture;
};

// "color_config.ini". Its slider thumb pictures serve the sliders of the audio panel too.
struct ColorPanelLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
  SkinStaticKeys TiltleInfo;
  SkinSliderKeys Brightness;
  SkinSliderKeys Contrast;
  SkinSliderKeys Saturation;
  SkinSliderKeys Hue;
  SkinButtonKeys DefaultValue;
  std::string SliderBackImage_Up;
  std::string SliderBackImage_Over;
  std::string SliderBackImage_Down;
  std::string SliderBackImage_Disable;
  SkinButtonKeys Close;
};

// "audio_config.ini".
struct AudioPanelLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
  SkinStaticKeys TiltleInfo;
  SkinSliderKeys Mic;
  SkinSliderKeys Sound;
  SkinButtonKeys AudioOff;
  SkinButtonKeys Close;
};

// "alarmoutctl_config.ini".
struct AlarmOutPanelLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
  SkinStaticKeys TiltleInfo;
  SkinButtonKeys AlarmOutCtlClose;
  SkinButtonKeys AlarmOutCtlOpen;
  SkinButtonKeys Close;
};

// "DEV_config.ini": the device panel.
struct DevicePanelLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  std::string MinWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
  SkinStaticKeys TiltleInfo;
};

// "SCH_config.ini": the scheme panel.
struct SchemePanelLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
  SkinStaticKeys TiltleInfo;
  SkinButtonKeys SchMge;
  SkinButtonKeys SchRun;
  SkinButtonKeys RecSchRun;
  SkinButtonKeys RecSchStop;
};

// "menutool_config.ini": the tool menu.
struct ToolMenuLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  std::string MinWindow_Size;
  int IsUseMask = 0;
  SkinStaticKeys TiltleInfo;
  SkinButtonKeys Menu;
  SkinButtonKeys RecPlan;
  SkinButtonKeys NvdOperate;
  SkinButtonKeys DevHealth;
  SkinButtonKeys Color;
  SkinButtonKeys Audio;
  SkinButtonKeys AlarmOutputControl;
  SkinButtonKeys LogQuery;
  SkinButtonKeys AlarmLinkVideo;
};

// "menumanagecfg_config.ini": the management menu.
struct ManageMenuLook {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  std::string MinWindow_Size;
  int IsUseMask = 0;
  SkinStaticKeys TiltleInfo;
  SkinButtonKeys Menu;
  SkinButtonKeys SchMge;
  SkinButtonKeys RecPlan;
  SkinButtonKeys AlarmConfig;
  SkinButtonKeys AlarmRecordPlanCfg;
  SkinButtonKeys Emap;
  SkinButtonKeys DecCardManage;
  SkinButtonKeys UserManage;
  SkinButtonKeys DevMge;
  SkinButtonKeys NvdManage;
  SkinButtonKeys VORNManage;
  SkinButtonKeys ExtScreenConfig;
  SkinButtonKeys UserConfig;
};

// "DevInfo_config.ini": the device information page. State lamps are reached by row
// (1 to 3, index row - 1) and lamp index (0 to 15).
struct DeviceInfoPageLook {
  static constexpr int kStateRows = 3;
  static constexpr int kStateLamps = 16;

  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string Window_Rect;
  std::string MainWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
  SkinStaticKeys DevTag;
  SkinStaticKeys DevIp;
  SkinButtonKeys IdeErr;
  SkinButtonKeys IdePoor;
  SkinButtonKeys EncodeErr;
  std::array<std::array<std::string, kStateLamps>, kStateRows> StatePosition;
  std::array<std::array<int, kStateLamps>, kStateRows> StateIsVisible{};
};

}  // namespace tavix
