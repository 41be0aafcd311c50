/*
 * Fills the options that make the shared PTZ-link dialog behave like the control's own pages.
 * Several are callbacks that run later and keep the raw control pointer, so the control must
 * outlive their use.
 */
#include "controls/extrapages/pages/PtzLinkOptions.h"

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/PageTranslate.h"

namespace tavix::extrapages {

configkit::PtzLinkOptions PtzLinkOptions(CExtrapagesCtrl* control, int mode) {
  configkit::PtzLinkOptions o;
  o.layout = configkit::PtzLinkOptions::Layout::TwoColumns;
  o.translate = [control](const char* english) { return control ? control->Translate(english) : std::string(english); };
  // Left unset without a control, since this callback has no null test of its own.
  if (control) {
    o.translateWindow = [control](QWidget* window, const ui::DialogTemplate& source) {
      TranslatePageWindow(window, control->Lang(), &source);
    };
  }
  o.switchOn = [control](const char* key) { return control && control->GetSwitch("CfgFunction", key); };
  // With mode 0 the host switch is not even asked.
  o.restrictedList = [control, mode] { return mode != 0 && control && control->GetSwitch("CfgFunction", "FUNC_MD2PTZ"); };
  o.clampEdit = [](QLineEdit* edit) { CPageHelper().ClampEditNumber(edit, 0, configkit::ptzlink::kMaxNumber); };
  o.badNumber = configkit::ptzlink::BadNumber::Zero;
  o.clampShown = false;
  o.loadOnShow = true;
  o.pageKeys = true;
  o.objectName = "CInterPtzLinkDlg";
  return o;
}

}  // namespace tavix::extrapages
