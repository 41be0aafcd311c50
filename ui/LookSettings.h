#pragma once
// The skin settings of a window's look (a record of the skin readers): its four pictures
// and size; with the mask, its key colour when the look asks for one; and the title bar's
// control colours, which the main window's panels share.
#include "config/CClientConfig.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

template <class Look>
SkinMainSettings PicturesOf(const Look& look) {
  SkinMainSettings settings;
  settings.BackImage_Up = look.BackImage_Up;
  settings.BackImage_Over = look.BackImage_Over;
  settings.BackImage_Down = look.BackImage_Down;
  settings.BackImage_Disable = look.BackImage_Disable;
  settings.MainWindow_Size = look.MainWindow_Size;
  return settings;
}

// The pictures with the mask flag, and the key colour when the flag is 1.
template <class Look>
SkinMainSettings MaskedPicturesOf(const Look& look) {
  SkinMainSettings settings = PicturesOf(look);
  settings.IsUseMask = look.IsUseMask;
  if (look.IsUseMask == 1) settings.MaskColor = look.MaskColor;
  return settings;
}

// The settings with the title bar's control and button colours.
inline SkinMainSettings WithTitleColours(SkinMainSettings settings, const CClientConfig& config) {
  settings.Ctl_BackColor = config.TitleBarLook.Ctl_BackColor;
  settings.Ctl_TextColor = config.TitleBarLook.Ctl_TextColor;
  settings.Btn_TextColor = config.TitleBarLook.Btn_TextColor;
  return settings;
}

}  // namespace tavix
