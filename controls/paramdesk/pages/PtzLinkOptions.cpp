/*
 * Fills the options of the PTZ-link dialog mostly with callbacks, so the switches are looked up
 * when a callback runs, not when the options are built.
 */
#include "controls/paramdesk/pages/PtzLinkOptions.h"

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"

namespace tavix::paramdesk {

configkit::PtzLinkOptions PtzLinkOptions(const PageContext& context, bool restrict) {
  configkit::PtzLinkOptions o;
  o.layout = configkit::PtzLinkOptions::Layout::FourGroups;
  // The context is captured by copy because the returned options outlive this call's reference.
  o.translate = [context](const char* english) { return context.T(english); };
  // The lambdas keep this bare pointer, so the manager must outlive the options. With null,
  // switchOn answers true and restrictedList false.
  CCfgManager* m = context.manager;
  o.switchOn = [m](const char* key) { return !m || m->GetSwitchDefaultOn("CfgFunction", key) != 0; };
  o.restrictedList = [m, restrict] { return restrict && m && m->GetSwitchDefaultOff("CfgFunction", "FUNC_MD2PTZ") != 0; };
  o.clampEdit = [](QLineEdit* edit) { helpers::ClampEditNumber(edit, 0, configkit::ptzlink::kMaxNumber); };
  o.badNumber = configkit::ptzlink::BadNumber::Keep;
  o.clampShown = true;
  return o;
}

}  // namespace tavix::paramdesk
