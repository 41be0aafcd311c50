/*
 * Runs one login from filled boxes to a result. Run fills the boxes through Prepare, tries the
 * remembered token first when the settings ask for it, and opens the modal dialog only if that
 * attempt did not end with IDOK. OnLogin asks the throttle first, then checks a token or a
 * password, and either ends the dialog or leaves it open for another try. The name, the token and
 * the state of the box live in the shared configuration.
 */
#include "app/CLoginDlg.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/CLoginThrottle.h"
#include "app/IShellCore.h"
#include "app/ShellText.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "platform/MessageBox.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ModalService.h"

#include <algorithm>

namespace tavix {

namespace login_id = ids::login;

// The title keeps 36 pixels free at each side: a dialog 400 pixels wide gets a title of 328, and
// one narrower than 72 gets width 0 instead of a negative one.
CLoginDlg::CLoginDlg(CClientConfig& config, IShellCore& core, CLoginThrottle& throttle, QWidget* parent)
    : CSkinDialog(ui::DialogTemplate{}, parent), config_(config), core_(core), throttle_(throttle) {
  BindSkin(skin_, config_.Login.MainSettings, config_.Login.MainSettings.TitleMode, config_.LogoPath);
  // The title in the strip beside the skin's icon, in the skin's caption colours.
  titleText_.Create(QRect(36, 5, std::max(0, width() - 72), 20), this, CStaticEx::kStaticId);
  titleText_.SetBackColor(ParseColor(config_.Login.MainSettings.Ctl_BackColor));
  titleText_.SetTextColor(ParseColor(config_.Login.MainSettings.Btn_TextColor));
  SetDraggable(true);
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::Prepare() {
  const std::string shortName = config_.Tavix_ShortName.empty() ? std::string() : Tr(config_.Tavix_ShortName);
  std::string title = shortName;
  if (!config_.Version.empty()) title += (title.empty() ? "" : " ") + config_.Version;
  setWindowTitle(QString::fromStdString(title));
  titleText_.SetText(title);

  const bool remembered = config_.Check == 1 && !config_.UserName.empty();
  skin_.savePassword.SetChecked(config_.Check == 1);
  skin_.userName.setText(remembered ? QString::fromStdString(config_.UserName) : QString());
  skin_.password.clear();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect place = geometry();
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
  }
  if (remembered) {
    skin_.password.setFocus();
  } else {
    skin_.userName.setFocus();
  }
}

int CLoginDlg::Run() {
  Prepare();
  // Starts as cancel, so the IDOK test after the automatic attempt cannot see the answer of an
  // earlier run.
  setResult(platform::IDCANCEL);
  const bool autoLogin = !suppressAutoLogin_ && config_.TavixAutoLogin == 1 && config_.Check == 1 &&
                         !config_.UserName.empty() && !config_.LoginToken.empty();
  if (autoLogin) {
    // Prepare has just filled in the remembered name and emptied the password box, so OnLogin
    // takes the token route here.
    OnLogin();
    if (result() == platform::IDOK) return platform::IDOK;
  }
  const int answer = ui::RunModalDialog(this);
  return answer == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}

void CLoginDlg::OnCommand(int control, int code) {
  if (code != kClicked) return;
  switch (control) {
    case login_id::kOk: OnLogin(); break;
    case login_id::kCancel: OnCancelLogin(); break;
    case login_id::kSavePassword: OnSavePassword(); break;
    default: break;
  }
}

void CLoginDlg::OnLogin() {
  // A refused attempt returns before Failed is reached, so pressing the button during the wait
  // does not lengthen it.
  if (throttle_.RemainingMs() > 0) {
    ShowMessage(WaitText(throttle_.RemainingSeconds()), platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  const std::string name = skin_.userName.text().toStdString();
  const std::string password = skin_.password.text().toStdString();
  CUserStore& users = core_.Users();
  // An empty password box with the remembered name logs in with the remembered token.
  const bool byToken = password.empty() && config_.Check == 1 && !config_.LoginToken.empty() &&
                       !name.empty() && name == config_.UserName;
  const int outcome = byToken ? users.LoginWithToken(name, config_.LoginToken) : users.Login(name, password);
  if (outcome == 0) {
    throttle_.Succeeded();
    RememberLogin(name);
    config_.SetUserDataDir(name);
    core_.LoadUserConfig();
    EndDialog(platform::IDOK);
    return;
  }
  throttle_.Failed();
  // Without the token, the next try with an empty password box goes to the password check instead
  // of repeating a token that was just refused.
  if (byToken) DropRememberedToken();
  const std::string text = outcome == -1 ? Tr("Password is wrong!") : Tr("The user does not exist!");
  ShowMessage(text, platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CLoginDlg::OnCancelLogin() { EndDialog(platform::IDCANCEL); }

void CLoginDlg::OnSavePassword() {
  // The configuration holds the state and the box is set from it; a value other than 0 turns to 0.
  config_.Check = config_.Check == 0 ? 1 : 0;
  skin_.savePassword.SetChecked(config_.Check == 1);
}

void CLoginDlg::RememberLogin(const std::string& name) {
  CUserStore& users = core_.Users();
  // One login is remembered at a time: an earlier operator's token is of no use any more.
  if (!config_.UserName.empty() && config_.UserName != name) users.ForgetLogin(config_.UserName);
  // Replaced only after the comparison above, which needs the earlier name.
  config_.UserName = name;
  config_.PassWord.clear();
  if (config_.Check == 1) {
    config_.LoginToken = users.RememberLogin();
  } else {
    users.ForgetLogin(name);
    config_.LoginToken.clear();
  }
  config_.SaveRememberedLogin();
}

void CLoginDlg::DropRememberedToken() {
  // Name and box state stay as they are, so the next Prepare still fills in the name.
  core_.Users().ForgetLogin(config_.UserName);
  config_.LoginToken.clear();
  config_.SaveRememberedLogin();
}

}  // namespace tavix
