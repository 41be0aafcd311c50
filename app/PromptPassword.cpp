/*
 * Decides whether the text typed into a lock or exit prompt is accepted: the form function hands
 * it to the check, which asks the throttle first and reports success or failure back to it.
 */
#include "app/PromptPassword.h"

#include "app/CLoginThrottle.h"
#include "app/ShellText.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "ui/CSkinDialog.h"
#include "ui/CUnlockFormSkin.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

PromptCheck CheckPromptPassword(const CClientConfig& config, const CUserStore& users, CLoginThrottle& throttle,
                                const std::string& typed) {
  // Comes before the comparison, so even the right password is refused during the wait, and an
  // attempt made then is not counted as another failure.
  if (throttle.RemainingMs() > 0) return PromptCheck::Waiting;
  if (config.Tavix_VerifyPSW != 1 || users.CheckCurrentPassword(typed)) {
    throttle.Succeeded();
    return PromptCheck::Accepted;
  }
  throttle.Failed();
  return PromptCheck::Wrong;
}

bool ConfirmPromptPassword(const CClientConfig& config, const CUserStore& users, CLoginThrottle& throttle,
                           CUnlockFormSkin& form) {
  const std::string typed = form.password.text().toStdString();
  // Emptied before the outcome is known, so a refused attempt leaves no text behind in the box.
  form.password.clear();
  switch (CheckPromptPassword(config, users, throttle, typed)) {
    case PromptCheck::Accepted:
      return true;
    case PromptCheck::Wrong:
      form.unlockErr.SetText(Tr("Password is wrong!"));
      break;
    case PromptCheck::Waiting:
      form.unlockErr.SetText(BriefWaitText(throttle.RemainingSeconds()));
      break;
  }
  form.unlockErr.show();
  form.password.setFocus();
  return false;
}

}  // namespace tavix
