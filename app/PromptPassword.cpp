#include "app/PromptPassword.h"

#include "app/CLoginThrottle.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"

namespace tavix {

PromptCheck CheckPromptPassword(const CClientConfig& config, const CUserStore& users, CLoginThrottle& throttle,
                                const std::string& typed) {
  if (throttle.RemainingMs() > 0) return PromptCheck::Waiting;
  if (config.Tavix_VerifyPSW != 1 || users.CheckCurrentPassword(typed)) {
    throttle.Succeeded();
    return PromptCheck::Accepted;
  }
  throttle.Failed();
  return PromptCheck::Wrong;
}

}  // namespace tavix
