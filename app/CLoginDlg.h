#pragma once
// The login dialog: the operator's name and password are checked against the super user
// of the settings or the user store. On success the login is remembered as the operator
// chose, the configuration moves to the operator's folder and the core reloads the
// operator's files; the dialog ends with IDOK. Cancel ends it with IDCANCEL.
//
// A remembered login keeps the operator's name and a token (CUserStore::RememberLogin),
// never a password: with the remember box ticked the name box is filled and an empty
// password box logs in with the token; the password box always starts empty. The token is
// kept only while the box is ticked at a successful login, and dropped otherwise (also
// when it no longer logs in). After repeated failures further attempts wait (the
// throttle), without blocking the window.
#include <string>

#include "ui/CLoginSkin.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;
class CLoginThrottle;
class IShellCore;

class CLoginDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 129;

  CLoginDlg(CClientConfig& config, IShellCore& core, CLoginThrottle& throttle, QWidget* parent = nullptr);
  ~CLoginDlg() override;

  // True keeps the next runs from logging in by themselves.
  void SetSuppressAutoLogin(bool suppress) { suppressAutoLogin_ = suppress; }
  bool SuppressAutoLogin() const { return suppressAutoLogin_; }

  // One login: fills the boxes, logs in by itself when the remembered login is set to do
  // so (IDOK without showing the dialog), else runs the dialog through the modal seam.
  // IDOK after a login, IDCANCEL otherwise.
  int Run();

  // The login action: button 2301, the automatic login and the Enter key.
  void OnLogin();

  CLoginSkin& SkinSet() { return skin_; }
  // The window title shown in the skin's title strip.
  const CStaticEx& TitleText() const { return titleText_; }

 protected:
  void OnCommand(int id, int code) override;

 private:
  void Prepare();
  void OnCancelLogin();
  void OnSavePassword();
  // Remembers the login as the box says (token or nothing) and saves it.
  void RememberLogin(const std::string& name);
  void DropRememberedToken();

  CClientConfig& config_;
  IShellCore& core_;
  CLoginThrottle& throttle_;
  CLoginSkin skin_;
  CStaticEx titleText_;
  bool suppressAutoLogin_ = false;
};

}  // namespace tavix
