#pragma once
// The check the lock and exit prompts share: the typed password against the logged-in
// operator's, exactly; refused without comparing while the throttle makes attempts wait.
#include <string>

namespace tavix {

class CClientConfig;
class CLoginThrottle;
class CUnlockFormSkin;
class CUserStore;

enum class PromptCheck { Accepted, Wrong, Waiting };

// With Tavix_VerifyPSW 0 the prompt only confirms: any text is accepted (the box is never
// filled with the password, so the operator just clicks OK).
PromptCheck CheckPromptPassword(const CClientConfig& config, const CUserStore& users, CLoginThrottle& throttle,
                                const std::string& typed);

// The lock's and exit prompt's OK: takes and clears the typed password, checks it and, when
// it is refused, shows why on the form's error line and gives the box the focus again.
// True when accepted.
bool ConfirmPromptPassword(const CClientConfig& config, const CUserStore& users, CLoginThrottle& throttle,
                           CUnlockFormSkin& form);

}  // namespace tavix
