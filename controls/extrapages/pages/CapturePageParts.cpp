#include "controls/extrapages/pages/CapturePageParts.h"

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CInterPageDlg.h"
#include "platform/MessageBox.h"

namespace tavix::extrapages {

void ShowFieldError(CInterPageDlg& page, const ui::FieldError& error) {
  CExtrapagesCtrl* control = page.Control();
  const std::string text = ui::FieldErrorText(error, [control](const std::string& english) {
    return control ? control->Translate(english) : english;
  });
  page.ShowMessage(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace tavix::extrapages
