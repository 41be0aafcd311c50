#pragma once
// The main window's skin reader: section SkinStyle of the main settings file and the skin
// files of the bars and panels, into the main-window groups of SkinSettings.
#include <string>

#include "ui/skin/MainWindowLooks.h"
#include "ui/skin/SkinFiles.h"
#include "ui/skin/SkinKeyTable.h"
#include "ui/skin/SkinSettings.h"

namespace tavix {

// Key tables, one per group. Section SkinStyle is read in two runs around the list-view
// colours: the layout keys up to VideoDialogAnchor, then the menu colours.
SkinKeyTable MainLayoutLookKeys(MainLayoutLook& r);
SkinKeyTable MainMenuColorKeys(MainLayoutLook& r);
SkinKeyTable TitleBarLookKeys(TitleBarLook& r);
SkinKeyTable LeftBarLookKeys(LeftBarLook& r);
SkinKeyTable RightBarLookKeys(RightBarLook& r);
SkinKeyTable PtzPanelLookKeys(PtzPanelLook& r);
SkinKeyTable PtzPadLookKeys(PtzPadLook& r);
SkinKeyTable ColorPanelLookKeys(ColorPanelLook& r);
SkinKeyTable AudioPanelLookKeys(AudioPanelLook& r);
SkinKeyTable AlarmOutPanelLookKeys(AlarmOutPanelLook& r);
SkinKeyTable DevicePanelLookKeys(DevicePanelLook& r);
SkinKeyTable SchemePanelLookKeys(SchemePanelLook& r);
SkinKeyTable ToolMenuLookKeys(ToolMenuLook& r);
SkinKeyTable ManageMenuLookKeys(ManageMenuLook& r);
SkinKeyTable BottomBarLookKeys(BottomBarLook& r);
SkinKeyTable DeviceInfoPageLookKeys(DeviceInfoPageLook& r);

// The key of a state lamp of the device information page: "State_<row>_<index>_<property>".
std::string StateLampKey(int row, int index, const std::string& property);

// Fills LogoPath (skin folder + "JQ_log.bmp"), MainLayoutLook, ListViewColors and the bar
// and panel groups; writes nothing else.
void LoadMainWindowSkin(const SkinFiles& files, const std::string& skinFolder, SkinSettings& out);

}  // namespace tavix
