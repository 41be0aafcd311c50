/*
 * Keeps a session from going on while the super user still has the built-in password. The check
 * combines the logged-in operator from the user store with the hash and password fields of the
 * configuration. The loop asks, validates and stores until that check turns false, so a stored
 * change has to show up in the same configuration object.
 */
#include "app/DefaultPasswordChange.h"

#include "app/IShellCore.h"
#include "app/ShellPanels.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "config/PasswordHash.h"
#include "platform/MessageBox.h"
#include "ui/CSkinDialog.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

void Refuse(const std::string& text) {
  ui::ModalMessageBox(nullptr, Tr(text), Tr("Tavix"), platform::MB_OK | platform::MB_ICONWARNING);
}

}  // namespace

bool SuperUserHasDefaultPassword(const CClientConfig& config, const IShellCore& core) {
  const UserInfo& current = const_cast<IShellCore&>(core).Users().CurrentUser();
  if (current.loggedIn != 1 || !IsSuperUserId(current.id, config)) return false;
  return VerifyPassword(config.SUser_PSWHash, config.SUser_PSW, kBuiltInSuperUserPassword);
}

bool ForceDefaultPasswordChange(CClientConfig& config, IShellCore& core, const AskNewPassword& ask) {
  // The condition runs again after each attempt, so a result of 0 does not end the loop by itself:
  // the stored password must stop verifying against the default.
  while (SuperUserHasDefaultPassword(config, core)) {
    std::string password, confirmation;
    // An empty callback counts as giving up; without this test, calling it would throw.
    if (!ask || !ask(password, confirmation)) return false;
    if (password.empty()) {
      Refuse("The new password can not be empty!");
    } else if (password != confirmation) {
      // The comparison is exact, so case and trailing spaces count.
      Refuse("Two password is different!");
    } else if (password.size() > 32) {
      // size() counts bytes: 32 pass, 33 are refused, and a character encoded in several bytes
      // uses up several of them.
      Refuse("Password length can not be more than 32!");
    } else if (password == kBuiltInSuperUserPassword) {
      Refuse("The default password must be changed!");
    } else {
      // The default can stand in as the old password because the loop condition has just verified
      // it.
      const int result = core.Users().ChangePassword(config.SUser_ID, kBuiltInSuperUserPassword, password);
      core.WriteAppLog(0, 2, Tr("Password Modify") + " " + Tr(result == 0 ? "Succeed!" : "Failed!"),
                       "");
      if (result != 0) Refuse("Password Modify Failed!");
    }
  }
  return true;
}

// The returned function keeps a reference to the dialog and the bare owner pointer, so both must
// outlive it.
AskNewPassword AskThroughPasswordDialog(IPasswordModify& dialog, QWidget* owner) {
  return [&dialog, owner](std::string& newPassword, std::string& confirmation) {
    dialog.SetNotice(Tr("The built-in password must be changed."));
    if (dialog.Run(owner) != platform::IDOK) return false;
    newPassword = confirmation = dialog.GetNewPassword();
    return true;
  };
}

}  // namespace tavix
