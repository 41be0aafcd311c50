#pragma once
// The check the lock and exit prompts share: the typed password against the logged-in
// operator's, exactly; refused without comparing while the throttle makes attempts wait.
#include <string>

namespace tavix {

class CClientConfig;
class CLoginThrottle;
class CUserStore;

enum class PromptCheck { Accepted, Wrong, Waiting };

// With Tavix_VerifyPSW 0 the prompt only confirms: any text is accepted (the box is never
// filled with the password, so the operator just clicks OK).
PromptCheck CheckPromptPassword(const CClientConfig& config, const CUserStore& users, CLoginThrottle& throttle,
                                const std::string& typed);

}  // namespace tavix
