#pragma once
// The main settings the colour and audio panels bind: their looks' pictures and size, and
// the key colour only when the look uses its mask.
#include "ui/skin/SkinRecords.h"

namespace tavix {

template <class Look>
SkinMainSettings PanelSettingsOf(const Look& look) {
  SkinMainSettings settings;
  settings.BackImage_Up = look.BackImage_Up;
  settings.BackImage_Over = look.BackImage_Over;
  settings.BackImage_Down = look.BackImage_Down;
  settings.BackImage_Disable = look.BackImage_Disable;
  settings.MainWindow_Size = look.MainWindow_Size;
  settings.IsUseMask = look.IsUseMask;
  if (look.IsUseMask == 1) settings.MaskColor = look.MaskColor;
  return settings;
}

}  // namespace tavix
