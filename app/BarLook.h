#pragma once
// The pictures of a bar's look (the shell's bars read them from their skin files) as the
// settings a skin dialog binds.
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

}  // namespace tavix
