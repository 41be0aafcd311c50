#pragma once
// The control table of the general settings dialog (541 x 367 dialog units): the
// controls under their ids in five groups, the hidden e-map, re-login and download
// controls, the hint line and the buttons. Captions that start with '*' are shown with the
// star before their translation.
#include <vector>

#include "ui/kit/DialogTemplate.h"

namespace tavix::sysconfig {

struct StarredCaption {
  int id;
  const char* english;
};

ui::DialogTemplate MakeSystemConfigTemplate();
// The controls whose caption carries the restart star.
const std::vector<StarredCaption>& StarredCaptions();

}  // namespace tavix::sysconfig
