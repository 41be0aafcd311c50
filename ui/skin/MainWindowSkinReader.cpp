/*
 * Describes, for each skin group of the main window, which settings keys belong to which members
 * of its record, and loads the groups from their files. Each ...Keys function builds a
 * SkinKeyTable over the record it is given, and LoadMainWindowSkin passes that table to
 * ReadSkinKeys with the matching file. The table is the link between a key and its member, so the
 * record has to outlive it. Helpers in the unnamed namespace add the runs of keys that several
 * groups share. Key names must stay exactly as the files spell them, including trailing blanks and
 * the case of single letters.
 */
#include "ui/skin/MainWindowSkinReader.h"

#include "ui/base/FileUtils.h"
#include "ui/skin/SkinReaders.h"

namespace tavix {

namespace {

constexpr const char* kMS = kSkinMainSettings;
constexpr const char* kST = kSkinStaticText;

// A title label of a main-window file (StaticText, position default "0,0,0,0").
void AddTitleLabel(SkinKeyTable& t, SkinStaticKeys& s) { AddStatic(t, kST, "TiltleInfo", s, kEmptyRect); }

// A main-window button (MainButtons, position default "0,0,0,0").
void AddPanelButton(SkinKeyTable& t, const std::string& stem, SkinButtonKeys& b) {
  AddButton(t, stem, b, kEmptyRect);
}

// A button whose position and visibility keys end in blanks (the PTZ panel's function
// buttons); the Enable flag follows when asked for.
void AddBlankKeyButton(SkinKeyTable& t, const std::string& positionKey, const std::string& visibleKey,
                       const std::string& stem, SkinButtonKeys& b, bool withEnable) {
  // Both names come in whole because the number of blanks varies by button, while the tip and
  // Enable keys are put together from the plain stem.
  AddText(t, kSkinMainButtons, positionKey, b.Position, kEmptyRect);
  AddFlag(t, kSkinMainButtons, visibleKey, b.IsVisible);
  AddText(t, kSkinMainButtons, stem + "_TipText", b.TipText);
  // Without the flag b.Enable gets no entry, so reading the table leaves that member alone;
  // AutoPan and AutoScan are added this way.
  if (withEnable) AddFlag(t, kSkinMainButtons, stem + "_Enable", b.Enable);
}

// The system, split and picture buttons shared by the title and bottom bars, without Lock.
template <typename Look>
void AddBarButtons(SkinKeyTable& t, Look& r) {
  AddPanelButton(t, "Close", r.Close);
  AddPanelButton(t, "SizeSwitch", r.SizeSwitch);
  AddPanelButton(t, "Minimize", r.Minimize);
  AddPanelButton(t, "Menu", r.Menu);
  AddPanelButton(t, "ViewQuality", r.ViewQuality);
  AddPanelButton(t, "RealSmooth", r.RealSmooth);
  // Stem and button are paired by index alone, and the order is not numeric: index 6 is "16Win"
  // and index 7 is "13Win". Sorting the stems without moving the users of SplitButtons would give
  // buttons each other's settings.
  for (size_t i = 0; i < kSplitButtonStems.size(); ++i) AddPanelButton(t, kSplitButtonStems[i], r.SplitButtons[i]);
  AddPanelButton(t, "FullScreen", r.FullScreen);
  AddPanelButton(t, "About", r.About);
}

// Pictures, MainWindow_Size, MinWindow_Size when given, IsUseMask, and "MaskColor " for the
// groups that have it (the two menus have not).
template <typename Look>
void AddPanelWindow(SkinKeyTable& t, Look& r, std::string* minWindowSize) {
  AddPictures(t, kMS, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable);
  AddText(t, kMS, "MainWindow_Size", r.MainWindow_Size);
  // The colour, audio, alarm output and scheme panels pass null here, as their records have no
  // MinWindow_Size member.
  if (minWindowSize) AddText(t, kMS, "MinWindow_Size", *minWindowSize);
  AddFlag(t, kMS, "IsUseMask", r.IsUseMask);
  // The test is made at compile time for each record type, so a record without MaskColor still
  // compiles. Adding or removing that member is enough to add or drop the key, with no change at
  // the call.
  if constexpr (requires { r.MaskColor; }) AddText(t, kMS, "MaskColor ", r.MaskColor);
}

}  // namespace

// Covers 13 of the record's 19 members; the six menu colours are left to MainMenuColorKeys. A new
// member needs an entry in one of the two tables, or it is never filled from the file.
SkinKeyTable MainLayoutLookKeys(MainLayoutLook& r) {
  SkinKeyTable t;
  AddText(t, kSkinStyle, "VideoCtlBGColor", r.VideoCtlBGColor, "27,27,27");
  AddText(t, kSkinStyle, "SubVideoTitleBGColor", r.SubVideoTitleBGColor);
  AddText(t, kSkinStyle, "SubVideoTitleTxtColor", r.SubVideoTitleTxtColor);
  AddText(t, kSkinStyle, "TitleBarPos", r.TitleBarPos, "0,0");
  AddText(t, kSkinStyle, "SideBarPos", r.SideBarPos, "0,30");
  AddText(t, kSkinStyle, "AllFunBarPos", r.AllFunBarPos, "862,30");
  AddText(t, kSkinStyle, "MainFunBarPos", r.MainFunBarPos, "0,639");
  AddText(t, kSkinStyle, "VideoDialogRect", r.VideoDialogRect, "46,30,816,623");
  AddText(t, kSkinStyle, "TitleBarAnchor", r.TitleBarAnchor, "1,0,1,1,0,0");
  AddText(t, kSkinStyle, "SideBarAnchor", r.SideBarAnchor, "1,1,1,0,0,0");
  AddText(t, kSkinStyle, "AllFunBarAnchor", r.AllFunBarAnchor, "1,1,0,1,0,0");
  AddText(t, kSkinStyle, "MainFunBarAnchor", r.MainFunBarAnchor, "0,1,1,1,0,0");
  AddText(t, kSkinStyle, "VideoDialogAnchor", r.VideoDialogAnchor, "1,1,1,1,0,0");
  return t;
}

// Fills the same record from the same section as MainLayoutLookKeys, but the two tables share no
// member, so neither read overwrites the other's values.
SkinKeyTable MainMenuColorKeys(MainLayoutLook& r) {
  SkinKeyTable t;
  AddText(t, kSkinStyle, "MenuBarColor", r.MenuBarColor, "0,0,0");
  // This default and the one for MenuCheckBGColor have blanks after the commas and the others have
  // none, so code that splits these colours must accept both forms.
  AddText(t, kSkinStyle, "MenuColor", r.MenuColor, "50, 50, 50");
  AddText(t, kSkinStyle, "MenuBitmapColor", r.MenuBitmapColor, "40,40,40");
  AddText(t, kSkinStyle, "MenuSelColor", r.MenuSelColor, "7,75,197");
  AddText(t, kSkinStyle, "MenuCheckBorderColor", r.MenuCheckBorderColor, "100,100,100");
  AddText(t, kSkinStyle, "MenuCheckBGColor", r.MenuCheckBGColor, "192, 192, 192");
  return t;
}

SkinKeyTable TitleBarLookKeys(TitleBarLook& r) {
  SkinKeyTable t;
  AddPictures(t, kMS, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable);
  AddText(t, kMS, "MainWindow_Size", r.MainWindow_Size);
  AddText(t, kMS, "Ctl_BackColor", r.Ctl_BackColor);
  AddText(t, kMS, "Ctl_TextColor", r.Ctl_TextColor);
  AddText(t, kMS, "Btn_TextColor", r.Btn_TextColor, kDefaultButtonTextColor);
  // The two defaults are the reverse of the bottom bar's: with no keys in either file, the title
  // bar has the system buttons and the bottom bar has the switch button.
  AddFlag(t, kMS, "HaveSwitchWindowButton", r.HaveSwitchWindowButton, 0);
  AddFlag(t, kMS, "HaveSystemButton", r.HaveSystemButton, 1);
  AddTitleLabel(t, r.TiltleInfo);
  // Added apart from the shared buttons because BottomBarLook has no Lock member, and
  // AddBarButtons has to compile for both records.
  AddPanelButton(t, "Lock", r.Lock);
  AddBarButtons(t, r);
  return t;
}

SkinKeyTable BottomBarLookKeys(BottomBarLook& r) {
  SkinKeyTable t;
  AddPictures(t, kMS, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable);
  AddText(t, kMS, "MainWindow_Size", r.MainWindow_Size);
  AddFlag(t, kMS, "HaveSwitchWindowButton", r.HaveSwitchWindowButton, 1);
  AddFlag(t, kMS, "HaveSystemButton", r.HaveSystemButton, 0);
  AddTitleLabel(t, r.TiltleInfo);
  AddBarButtons(t, r);
  // Each row ties one stem to a button and its caption label. The pointers lead into r and are
  // followed only in the loop below.
  const std::pair<const char*, std::pair<SkinButtonKeys*, SkinStaticKeys*>> functions[] = {
      {"SchemeRun", {&r.SchemeRun, &r.SchemeRunLabel}},
      {"AlarmRec", {&r.AlarmRec, &r.AlarmRecLabel}},
      {"RecManage", {&r.RecManage, &r.RecManageLabel}},
      {"EMap", {&r.EMap, &r.EMapLabel}},
      {"SysConfig", {&r.SysConfig, &r.SysConfigLabel}},
  };
  // Button and label use the same stem; the section keeps them apart, MainButtons for the one and
  // StaticText for the other.
  for (const auto& [stem, parts] : functions) {
    AddPanelButton(t, stem, *parts.first);
    AddStatic(t, kST, stem, *parts.second, kEmptyRect);
  }
  return t;
}

// This bar has no mask, title label or buttons, so pictures and size are all its file is asked
// for.
SkinKeyTable LeftBarLookKeys(LeftBarLook& r) {
  SkinKeyTable t;
  AddPictures(t, kMS, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable);
  AddText(t, kMS, "MainWindow_Size", r.MainWindow_Size);
  return t;
}

// Like the left bar, with one button more.
SkinKeyTable RightBarLookKeys(RightBarLook& r) {
  SkinKeyTable t;
  AddPictures(t, kMS, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable);
  AddText(t, kMS, "MainWindow_Size", r.MainWindow_Size);
  AddPanelButton(t, "Deploy", r.Deploy);
  return t;
}

// The function buttons go through AddBlankKeyButton; the Go, Run and Setup buttons have regular
// keys and use AddPanelButton.
SkinKeyTable PtzPanelLookKeys(PtzPanelLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, &r.MinWindow_Size);
  AddTitleLabel(t, r.TiltleInfo);
  AddBlankKeyButton(t, "Aux_Position ", "Aux_IsVisible ", "Aux", r.Aux, true);
  // Two blanks end this position key, where the other five buttons have one; trimming or evening
  // them out would change the name that is looked up.
  AddBlankKeyButton(t, "Flip_Position  ", "Flip_IsVisible ", "Flip", r.Flip, true);
  AddBlankKeyButton(t, "AutoPan_Position ", "AutoPan_IsVisible ", "AutoPan", r.AutoPan, false);
  AddBlankKeyButton(t, "AutoScan_Position ", "AutoScan_IsVisible ", "AutoScan", r.AutoScan, false);
  AddBlankKeyButton(t, "Light_Position ", "Light_IsVisible ", "Light", r.Light, true);
  AddBlankKeyButton(t, "Wiper_Position ", "Wiper_IsVisible ", "Wiper", r.Wiper, true);
  AddStatic(t, kST, "Preset", r.Preset, kEmptyRect);
  // "Preset" is also the stem of the label above. The section separates the two, and the values
  // land in different members, Preset and ComboPreset. The suffix has a lower-case v here, unlike
  // the "_IsVisible" of the colour and audio sliders.
  AddSlider(t, kSkinComboBox, "Preset", r.ComboPreset, "_Isvisible");
  AddPanelButton(t, "GoPreset", r.GoPreset);
  AddPanelButton(t, "SetupPreset", r.SetupPreset);
  AddStatic(t, kST, "AutoTour", r.AutoTour, kEmptyRect);
  AddSlider(t, kSkinComboBox, "AutoTour", r.ComboAutoTour, "_Isvisible");
  AddPanelButton(t, "RunAutoTour", r.RunAutoTour);
  AddPanelButton(t, "SetupAutoTour", r.SetupAutoTour);
  AddStatic(t, kST, "Pattern", r.Pattern, kEmptyRect);
  AddSlider(t, kSkinComboBox, "Pattern", r.ComboPattern, "_Isvisible");
  AddPanelButton(t, "RunPattern", r.RunPattern);
  AddPanelButton(t, "SetupPattern", r.SetupPattern);
  return t;
}

// Step has a label and a combo box under one stem, in the same way as Preset, AutoTour and Pattern
// on the PTZ panel.
SkinKeyTable PtzPadLookKeys(PtzPadLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, &r.MinWindow_Size);
  AddTitleLabel(t, r.TiltleInfo);
  AddStatic(t, kST, "Zoom", r.Zoom, kEmptyRect);
  AddStatic(t, kST, "Focus", r.Focus, kEmptyRect);
  AddStatic(t, kST, "Aperture", r.Aperture, kEmptyRect);
  AddStatic(t, kST, "Step", r.Step, kEmptyRect);
  AddSlider(t, kSkinComboBox, "Step", r.ComboStep, "_Isvisible");
  // A button added to PtzPadLook needs a row here as well; the compiler does not notice a missing
  // one, and the member would keep its initial values.
  const std::pair<const char*, SkinButtonKeys*> buttons[] = {
      {"Lock", &r.Lock},           {"Up", &r.Up},
      {"Leftup", &r.Leftup},       {"Left", &r.Left},
      {"Leftdown", &r.Leftdown},   {"Down", &r.Down},
      {"Rightdown", &r.Rightdown}, {"Right", &r.Right},
      {"Rightup", &r.Rightup},     {"Sit", &r.Sit},
      {"Addzoom", &r.Addzoom},     {"Reducezoom", &r.Reducezoom},
      {"Addfocus", &r.Addfocus},   {"Reducefocus", &r.Reducefocus},
      {"Addaperture", &r.Addaperture}, {"Reduceaperture", &r.Reduceaperture},
  };
  for (const auto& [stem, b] : buttons) AddPanelButton(t, stem, *b);
  return t;
}

SkinKeyTable ColorPanelLookKeys(ColorPanelLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, nullptr);
  AddTitleLabel(t, r.TiltleInfo);
  AddSlider(t, kSkinSliders, "Brightness", r.Brightness, "_IsVisible");
  AddSlider(t, kSkinSliders, "Contrast", r.Contrast, "_IsVisible");
  // The saturation slider's flag follows the other sliders' key form.
  AddSlider(t, kSkinSliders, "Saturation", r.Saturation, "_IsVisible");
  AddSlider(t, kSkinSliders, "Hue", r.Hue, "_IsVisible");
  AddPanelButton(t, "DefaultValue", r.DefaultValue);
  // The caption has an entry of its own beside the button's general keys, and AddTranslated is
  // given the English text for it.
  AddTranslated(t, kSkinMainButtons, "DefaultValue_Text", r.DefaultValue.Text, "Default");
  // The second set of pictures in this table: the first comes from the main settings section
  // through AddPanelWindow, this one from the sliders' section, so each set has its own four
  // members.
  AddPictures(t, kSkinSliders, r.SliderBackImage_Up, r.SliderBackImage_Over, r.SliderBackImage_Down,
              r.SliderBackImage_Disable);
  AddPanelButton(t, "Close", r.Close);
  return t;
}

// The record has no thumb pictures of its own, so unlike the colour panel its table takes nothing
// but the two sliders from the sliders' section.
SkinKeyTable AudioPanelLookKeys(AudioPanelLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, nullptr);
  AddTitleLabel(t, r.TiltleInfo);
  AddSlider(t, kSkinSliders, "Mic", r.Mic, "_IsVisible");
  AddSlider(t, kSkinSliders, "Sound", r.Sound, "_IsVisible");
  AddPanelButton(t, "AudioOff", r.AudioOff);
  AddTranslated(t, kSkinMainButtons, "AudioOff_Text", r.AudioOff.Text, "Close Alarm Sound");
  AddPanelButton(t, "Close", r.Close);
  return t;
}

// Built like the audio panel, but with two captioned buttons and no sliders.
SkinKeyTable AlarmOutPanelLookKeys(AlarmOutPanelLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, nullptr);
  AddTitleLabel(t, r.TiltleInfo);
  AddPanelButton(t, "AlarmOutCtlClose", r.AlarmOutCtlClose);
  AddTranslated(t, kSkinMainButtons, "AlarmOutCtlClose_Text", r.AlarmOutCtlClose.Text, "Close Alarm Sound");
  AddPanelButton(t, "AlarmOutCtlOpen", r.AlarmOutCtlOpen);
  AddTranslated(t, kSkinMainButtons, "AlarmOutCtlOpen_Text", r.AlarmOutCtlOpen.Text, "Close Alarm Sound");
  AddPanelButton(t, "Close", r.Close);
  return t;
}

// Window keys and title label are the whole group; the record has no buttons.
SkinKeyTable DevicePanelLookKeys(DevicePanelLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, &r.MinWindow_Size);
  AddTitleLabel(t, r.TiltleInfo);
  return t;
}

// The four scheme buttons have regular keys, and no caption is added for them through
// AddTranslated.
SkinKeyTable SchemePanelLookKeys(SchemePanelLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, nullptr);
  AddTitleLabel(t, r.TiltleInfo);
  AddPanelButton(t, "SchMge", r.SchMge);
  AddPanelButton(t, "SchRun", r.SchRun);
  AddPanelButton(t, "RecSchRun", r.RecSchRun);
  AddPanelButton(t, "RecSchStop", r.RecSchStop);
  return t;
}

// MaskColor is missing from this record, so AddPanelWindow leaves that key out. The stems Menu and
// RecPlan also occur in the management menu, but each menu has its own file and record.
SkinKeyTable ToolMenuLookKeys(ToolMenuLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, &r.MinWindow_Size);
  AddTitleLabel(t, r.TiltleInfo);
  const std::pair<const char*, SkinButtonKeys*> buttons[] = {
      {"Menu", &r.Menu},
      {"RecPlan", &r.RecPlan},
      {"NvdOperate", &r.NvdOperate},
      {"DevHealth", &r.DevHealth},
      {"Color", &r.Color},
      {"Audio", &r.Audio},
      {"AlarmOutputControl", &r.AlarmOutputControl},
      {"LogQuery", &r.LogQuery},
      {"AlarmLinkVideo", &r.AlarmLinkVideo},
  };
  for (const auto& [stem, b] : buttons) AddPanelButton(t, stem, *b);
  return t;
}

// The stem is "Emap" here but "EMap" in the bottom bar's table; each follows its own file, so the
// two must not be made alike.
SkinKeyTable ManageMenuLookKeys(ManageMenuLook& r) {
  SkinKeyTable t;
  AddPanelWindow(t, r, &r.MinWindow_Size);
  AddTitleLabel(t, r.TiltleInfo);
  const std::pair<const char*, SkinButtonKeys*> buttons[] = {
      {"Menu", &r.Menu},
      {"SchMge", &r.SchMge},
      {"RecPlan", &r.RecPlan},
      {"AlarmConfig", &r.AlarmConfig},
      {"AlarmRecordPlanCfg", &r.AlarmRecordPlanCfg},
      {"Emap", &r.Emap},
      {"DecCardManage", &r.DecCardManage},
      {"UserManage", &r.UserManage},
      {"DevMge", &r.DevMge},
      {"NvdManage", &r.NvdManage},
      {"VORNManage", &r.VORNManage},
  };
  for (const auto& [stem, b] : buttons) AddPanelButton(t, stem, *b);
  // Spelt apart from the rest: two keys with a trailing blank, the flag with a lower-case v.
  AddText(t, kSkinMainButtons, "ExtScreenConfig_Position ", r.ExtScreenConfig.Position, kEmptyRect);
  // This button gets three entries, for position, visibility and tip. Its Text and Enable members
  // have none, unlike a button with a full set of keys.
  AddFlag(t, kSkinMainButtons, "ExtScreenConfig_Isvisible", r.ExtScreenConfig.IsVisible);
  AddText(t, kSkinMainButtons, "ExtScreenConfig_TipText ", r.ExtScreenConfig.TipText);
  AddPanelButton(t, "UserConfig", r.UserConfig);
  return t;
}

// Row 2, lamp 5 and "Position" give "State_2_5_Position". Rows count from 1 and lamps from 0, and
// the numbers are not padded.
std::string StateLampKey(int row, int index, const std::string& property) {
  return "State_" + std::to_string(row) + "_" + std::to_string(index) + "_" + property;
}

SkinKeyTable DeviceInfoPageLookKeys(DeviceInfoPageLook& r) {
  SkinKeyTable t;
  AddPictures(t, kMS, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable);
  // The window keys are written out because they differ from AddPanelWindow's: there is a
  // Window_Rect, and MainWindow_Size has a default rectangle.
  AddText(t, kMS, "Window_Rect", r.Window_Rect, kEmptyRect);
  AddText(t, kMS, "MainWindow_Size", r.MainWindow_Size, kEmptyRect);
  AddFlag(t, kMS, "IsUseMask", r.IsUseMask);
  AddText(t, kMS, "MaskColor ", r.MaskColor);
  // These labels are spelt out instead of using AddStatic: the text and colour keys end in a
  // blank, the position and visibility keys do not, as in "DevTag_Position" beside "DevTag_Text ".
  const std::pair<const char*, SkinStaticKeys*> labels[] = {{"DevTag", &r.DevTag}, {"DevIp", &r.DevIp}};
  for (const auto& [stem, s] : labels) {
    const std::string st = stem;
    AddText(t, kST, st + "_Position", s->Position, kEmptyRect);
    AddFlag(t, kST, st + "_Isvisible", s->Isvisible);
    AddText(t, kST, st + "_Text ", s->Text);
    AddText(t, kST, st + "_BackColor ", s->BackColor);
    AddText(t, kST, st + "_TextColor ", s->TextColor);
  }
  AddPanelButton(t, "IdeErr", r.IdeErr);
  AddPanelButton(t, "IdePoor", r.IdePoor);
  AddPanelButton(t, "EncodeErr", r.EncodeErr);
  // Adds 3 x 16 lamps with two keys each, 96 entries in all. The row is 1-based in the key and
  // 0-based in the arrays: row 3, lamp 15 is "State_3_15_Position" and goes to
  // StatePosition[2][15].
  for (int row = 1; row <= DeviceInfoPageLook::kStateRows; ++row) {
    for (int i = 0; i < DeviceInfoPageLook::kStateLamps; ++i) {
      AddText(t, kSkinMainButtons, StateLampKey(row, i, "Position"), r.StatePosition[row - 1][i]);
      AddFlag(t, kSkinMainButtons, StateLampKey(row, i, "IsVisible"), r.StateIsVisible[row - 1][i]);
    }
  }
  return t;
}

// Each call builds a table over a part of out and reads it at once, so no table outlives the
// settings it points into. Table and file name must be kept in step: keys such as MainWindow_Size
// occur in many of these files, and a swapped name would still find values, only those of another
// group.
void LoadMainWindowSkin(const SkinFiles& files, const std::string& skinFolder, SkinSettings& out) {
  // The logo has no key in these tables; its path is put together from the skin folder and a fixed
  // file name.
  out.LogoPath = JoinPath(skinFolder, "JQ_log.bmp");
  ReadSkinKeys(MainLayoutLookKeys(out.MainLayoutLook), files.MainIni(), skinFolder);
  // The list colours also come from the main settings file, but through their own loader, which is
  // not given the skin folder.
  LoadListViewColors(files.MainIni(), out.ListViewColors);
  ReadSkinKeys(MainMenuColorKeys(out.MainLayoutLook), files.MainIni(), skinFolder);
  ReadSkinKeys(TitleBarLookKeys(out.TitleBarLook), files.File("TitleBar_config.ini"), skinFolder);
  ReadSkinKeys(LeftBarLookKeys(out.LeftBarLook), files.File("LeftBar_config.ini"), skinFolder);
  ReadSkinKeys(RightBarLookKeys(out.RightBarLook), files.File("right_config.ini"), skinFolder);
  ReadSkinKeys(PtzPanelLookKeys(out.PtzPanelLook), files.File("PTZ_config.ini"), skinFolder);
  ReadSkinKeys(PtzPadLookKeys(out.PtzPadLook), files.File("PTZ8_config.ini"), skinFolder);
  ReadSkinKeys(ColorPanelLookKeys(out.ColorPanelLook), files.File("color_config.ini"), skinFolder);
  ReadSkinKeys(AudioPanelLookKeys(out.AudioPanelLook), files.File("audio_config.ini"), skinFolder);
  ReadSkinKeys(AlarmOutPanelLookKeys(out.AlarmOutPanelLook), files.File("alarmoutctl_config.ini"), skinFolder);
  ReadSkinKeys(DevicePanelLookKeys(out.DevicePanelLook), files.File("DEV_config.ini"), skinFolder);
  ReadSkinKeys(SchemePanelLookKeys(out.SchemePanelLook), files.File("SCH_config.ini"), skinFolder);
  ReadSkinKeys(ToolMenuLookKeys(out.ToolMenuLook), files.File("menutool_config.ini"), skinFolder);
  ReadSkinKeys(ManageMenuLookKeys(out.ManageMenuLook), files.File("menumanagecfg_config.ini"), skinFolder);
  ReadSkinKeys(BottomBarLookKeys(out.BottomBarLook), files.File("bottom_config.ini"), skinFolder);
  ReadSkinKeys(DeviceInfoPageLookKeys(out.DeviceInfoPageLook), files.File("DevInfo_config.ini"), skinFolder);
}

}  // namespace tavix
