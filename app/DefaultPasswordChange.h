#pragma once
// The super user's password still being the built-in default after a login: the password
// change opens at once, and only a successful change lets the session go on.
#include <functional>
#include <string>

class QWidget;

namespace tavix {

class CClientConfig;
class IPasswordModify;
class IShellCore;

// True when the logged-in operator is the super user and the stored super-user password
// still verifies against the built-in default.
bool SuperUserHasDefaultPassword(const CClientConfig& config, const IShellCore& core);

// Asks for a new password: true with the new password and its confirmation filled, false
// when the operator gave up (the program then ends).
using AskNewPassword = std::function<bool(std::string& newPassword, std::string& confirmation)>;

// Nothing to do (true) unless SuperUserHasDefaultPassword. Otherwise asks until a new
// password is stored: an empty one, a differing confirmation, one longer than 32
// characters or the default itself is refused with a message box and asked again. Each
// attempt at the store is logged after its result. False when the operator gave up.
bool ForceDefaultPasswordChange(CClientConfig& config, IShellCore& core, const AskNewPassword& ask);

// Asks through the password change dialog, run modally over the owner: its new password
// serves as both texts (the dialog compares its two boxes itself); Cancel gives up.
AskNewPassword AskThroughPasswordDialog(IPasswordModify& dialog, QWidget* owner);

}  // namespace tavix
