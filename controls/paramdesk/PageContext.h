#pragma once
// What a page of the control reaches: the configuration manager (null: every read and
// save fails) and the control's translation.
#include <string>

#include "controls/paramdesk/CLangText.h"

namespace tavix::paramdesk {

class CCfgManager;

struct PageContext {
  CCfgManager* manager = nullptr;
  const CLangText* lang = nullptr;
  std::string T(const std::string& text) const { return lang ? lang->Get(text) : text; }
};

}  // namespace tavix::paramdesk
