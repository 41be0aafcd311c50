// The login dialog: the checks and their messages, the growing wait after failures, the
// remembered login by token, Cancel, and its look.
#include <QKeyEvent>

#include "app/CLoginDlg.h"
#include "app/CLoginThrottle.h"
#include "app/ShellText.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/CCtrlColorChange.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

using test::ClickButton;
using test::Translated;

class LoginDlgTest : public test::ShellFixture {
 protected:
  std::unique_ptr<CLoginDlg> MakeDialog() { return std::make_unique<CLoginDlg>(skin.Config(), core, throttle); }

  // Runs the dialog; the driver types the name and password and clicks Login once per
  // attempt, answering each box with OK, and the result is what the dialog ended with.
  int RunWith(CLoginDlg& dialog, std::function<void(CLoginDlg&)> drive) {
    skin.script.QueueDialogDriver([&dialog, drive](QDialog* shown) {
      EXPECT_EQ(shown, &dialog);
      drive(dialog);
      return dialog.isVisible() ? static_cast<int>(platform::IDCANCEL) : dialog.result();
    });
    return dialog.Run();
  }
  void Attempt(CLoginDlg& dialog, const std::string& name, const std::string& password) {
    skin.script.QueueMessageBoxAnswer(platform::IDOK);
    dialog.SkinSet().userName.setText(QString::fromStdString(name));
    dialog.SkinSet().password.setText(QString::fromStdString(password));
    ClickButton(dialog.SkinSet().ok);
  }

  CLoginThrottle throttle;
};

TEST_F(LoginDlgTest, FailuresShowTheirMessageAndTheDialogStaysOpen) {
  struct Case {
    const char* name;
    const char* password;
    const char* message;
  } cases[] = {
      {"admin", "wrong", "Password is wrong!"},
      {"admin", "QELVO", "Password is wrong!"},  // passwords compare exactly
      {"", "qelvo", "Password is wrong!"},       // an empty name is a wrong password, not an unknown user
      {"Admin", "qelvo", "The user does not exist!"},
      {"nobody", "x", "The user does not exist!"},
      {"op1", "secret_1", "Password is wrong!"},
  };
  auto dialog = MakeDialog();
  size_t boxes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.password);
    throttle.Succeeded();  // the wait is tested on its own
    const int result = RunWith(*dialog, [&](CLoginDlg& d) {
      Attempt(d, c.name, c.password);
      EXPECT_TRUE(d.isVisible());
      // Both boxes keep what was typed.
      EXPECT_EQ(d.SkinSet().userName.text().toStdString(), c.name);
      EXPECT_EQ(d.SkinSet().password.text().toStdString(), c.password);
      ClickButton(d.SkinSet().cancel);
    });
    EXPECT_EQ(result, platform::IDCANCEL);
    ExpectBox(boxes++, Translated(c.message));
    EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::MessageBox).back().type,
              platform::MB_OK | platform::MB_ICONINFORMATION);
  }
  EXPECT_EQ(core.reloads, 0);
  EXPECT_EQ(core.Users().CurrentUser().id, "");
  EXPECT_EQ(IniValue("Login_Info", "UserName"), "");
}

TEST_F(LoginDlgTest, AfterThreeFailuresTheWaitDoublesUpToThirtySecondsAndNoTryIsChecked) {
  auto dialog = MakeDialog();
  const int64_t expected[] = {0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
  size_t boxes = 0;
  RunWith(*dialog, [&](CLoginDlg& d) {
    for (size_t i = 0; i < std::size(expected); ++i) {
      SCOPED_TRACE(i);
      Attempt(d, "admin", "wrong");
      ExpectBox(boxes++, Translated("Password is wrong!"));
      EXPECT_EQ(throttle.DelayMs(), expected[i]);
      if (expected[i] == 0) continue;
      // Within the wait even the right password is refused unchecked, with the time left.
      clock.Advance(expected[i] - 1);
      Attempt(d, "admin", "qelvo");
      ExpectBox(boxes++, WaitText(1));
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(core.Users().CurrentUser().id, "");
      clock.Advance(1);
    }
    // Once the wait is over the right password logs in and ends the row.
    Attempt(d, "admin", "qelvo");
  });
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), platform::IDOK);
  EXPECT_EQ(throttle.Failures(), 0);
  EXPECT_EQ(throttle.RemainingMs(), 0);
}

TEST_F(LoginDlgTest, TheWaitTellsTheSecondsLeftAndTheWindowKeepsWorking) {
  auto dialog = MakeDialog();
  RunWith(*dialog, [&](CLoginDlg& d) {
    for (int i = 0; i < 5; ++i) {
      clock.Advance(CLoginThrottle::kMaxDelayMs);  // each try after the wait of the one before
      Attempt(d, "op1", "no");
    }
    ASSERT_EQ(throttle.DelayMs(), 4000);
    clock.Advance(1500);
    Attempt(d, "op1", "Secret_1");
    EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::MessageBox).back().text, WaitText(3));
    // The boxes and the remember switch still answer.
    ClickButton(d.SkinSet().savePassword);
    EXPECT_TRUE(d.SkinSet().savePassword.Checked());
    test::editinput::Type(&d.SkinSet().userName, "x");
    EXPECT_EQ(d.SkinSet().userName.text().toStdString(), "op1x");
    ClickButton(d.SkinSet().cancel);
  });
  EXPECT_EQ(dialog->result(), platform::IDCANCEL);
}

TEST_F(LoginDlgTest, TheSuperUserLogsInWithoutRememberingAnything) {
  auto dialog = MakeDialog();
  const int result = RunWith(*dialog, [&](CLoginDlg& d) {
    EXPECT_TRUE(d.SkinSet().userName.text().isEmpty());
    EXPECT_TRUE(d.SkinSet().password.text().isEmpty());
    EXPECT_FALSE(d.SkinSet().savePassword.Checked());
    Attempt(d, "admin", "qelvo");
  });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_EQ(BoxCount(), 0u);
  EXPECT_EQ(core.reloads, 1);
  EXPECT_EQ(core.Users().CurrentUser().id, "admin");
  EXPECT_EQ(skin.Config().UserDataDir, skin.Config().ProgramDir);
  // The operator is named for the log; no password and no token is kept.
  EXPECT_EQ(IniValue("Login_Info", "UserName"), "admin");
  EXPECT_EQ(IniValue("Login_Info", "Check"), "0");
  EXPECT_EQ(IniValue("Login_Info", "PassWord"), "");
  EXPECT_EQ(IniValue("Login_Info", "LoginToken"), "");
}

TEST_F(LoginDlgTest, AnOperatorLogsIntoTheirOwnFolder) {
  auto dialog = MakeDialog();
  EXPECT_EQ(RunWith(*dialog, [&](CLoginDlg& d) { Attempt(d, "op1", "Secret_1"); }), platform::IDOK);
  EXPECT_EQ(core.Users().CurrentUser().id, "op1");
  EXPECT_EQ(skin.Config().UserDataDir, skin.Config().ProgramDir + "op1/");
  EXPECT_EQ(core.reloads, 1);
}

TEST_F(LoginDlgTest, ARememberedLoginKeepsATokenAndLogsInWithAnEmptyPasswordBox) {
  auto dialog = MakeDialog();
  RunWith(*dialog, [&](CLoginDlg& d) {
    ClickButton(d.SkinSet().savePassword);
    EXPECT_TRUE(d.SkinSet().savePassword.Checked());
    Attempt(d, "op1", "Secret_1");
  });
  ASSERT_EQ(dialog->result(), platform::IDOK);
  const std::string token = IniValue("Login_Info", "LoginToken");
  EXPECT_EQ(IniValue("Login_Info", "Check"), "1");
  EXPECT_EQ(IniValue("Login_Info", "UserName"), "op1");
  EXPECT_EQ(IniValue("Login_Info", "PassWord"), "");
  ASSERT_GE(token.size(), 32u);
  EXPECT_EQ(token.find("Secret"), std::string::npos);

  // The next run (after a log off): the name is there, the password box is empty, and
  // Login with the empty box logs in by the token.
  dialog->SetSuppressAutoLogin(true);
  const int again = RunWith(*dialog, [&](CLoginDlg& d) {
    EXPECT_EQ(d.SkinSet().userName.text().toStdString(), "op1");
    EXPECT_TRUE(d.SkinSet().password.text().isEmpty());
    EXPECT_TRUE(d.SkinSet().savePassword.Checked());
    ClickButton(d.SkinSet().ok);
  });
  EXPECT_EQ(again, platform::IDOK);
  EXPECT_EQ(BoxCount(), 0u);
  EXPECT_EQ(core.reloads, 2);
  EXPECT_EQ(core.Users().CurrentUser().id, "op1");
  // Each login gives a fresh token; the old one no longer logs in.
  const std::string fresh = IniValue("Login_Info", "LoginToken");
  EXPECT_NE(fresh, token);
  EXPECT_EQ(core.Users().LoginWithToken("op1", token), -1);
  EXPECT_EQ(core.Users().LoginWithToken("op1", fresh), 0);
}

TEST_F(LoginDlgTest, AutomaticLoginUsesTheTokenWithoutShowingTheDialogUnlessSuppressed) {
  {
    auto dialog = MakeDialog();
    RunWith(*dialog, [&](CLoginDlg& d) {
      ClickButton(d.SkinSet().savePassword);
      Attempt(d, "admin", "qelvo");
    });
  }
  skin.Config().TavixAutoLogin = 1;
  skin.script.ClearCalls();
  auto dialog = MakeDialog();
  dialog->SetSuppressAutoLogin(true);
  // Suppressed: shown with the name, nothing submitted.
  skin.script.QueueDialogResult(platform::IDCANCEL);
  EXPECT_EQ(dialog->Run(), platform::IDCANCEL);
  EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::Dialog).size(), 1u);
  EXPECT_EQ(dialog->SkinSet().userName.text().toStdString(), "admin");
  EXPECT_EQ(core.reloads, 1);

  dialog->SetSuppressAutoLogin(false);
  EXPECT_EQ(dialog->Run(), platform::IDOK);
  EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::Dialog).size(), 1u);  // not shown
  EXPECT_EQ(core.reloads, 2);
  EXPECT_EQ(core.Users().CurrentUser().id, "admin");
}

TEST_F(LoginDlgTest, UntickingTheBoxDropsTheRememberedToken) {
  auto dialog = MakeDialog();
  RunWith(*dialog, [&](CLoginDlg& d) {
    ClickButton(d.SkinSet().savePassword);
    Attempt(d, "op1", "Secret_1");
  });
  const std::string token = IniValue("Login_Info", "LoginToken");
  ASSERT_FALSE(token.empty());
  RunWith(*dialog, [&](CLoginDlg& d) {
    ClickButton(d.SkinSet().savePassword);  // unticked
    EXPECT_FALSE(d.SkinSet().savePassword.Checked());
    Attempt(d, "op1", "Secret_1");
  });
  EXPECT_EQ(dialog->result(), platform::IDOK);
  EXPECT_EQ(IniValue("Login_Info", "Check"), "0");
  EXPECT_EQ(IniValue("Login_Info", "LoginToken"), "");
  EXPECT_EQ(IniValue("Login_Info", "UserName"), "op1");
  EXPECT_EQ(core.Users().LoginWithToken("op1", token), -1);
  // Neither the configuration nor the account keeps any token.
  EXPECT_EQ(skin.Config().LoginToken, "");
  EXPECT_TRUE(core.Users().FindUser("op1").tokenHash.empty());
  // The next run shows empty boxes, and an empty password box is a wrong password.
  RunWith(*dialog, [&](CLoginDlg& d) {
    EXPECT_TRUE(d.SkinSet().userName.text().isEmpty());
    Attempt(d, "op1", "");
    ClickButton(d.SkinSet().cancel);
  });
  ExpectBox(0, Translated("Password is wrong!"));
}

TEST_F(LoginDlgTest, ATokenThatNoLongerLogsInIsDropped) {
  skin.Config().Check = 1;
  skin.Config().UserName = "op1";
  skin.Config().LoginToken = "0123456789abcdef0123456789abcdef";
  skin.Config().TavixAutoLogin = 1;
  auto dialog = MakeDialog();
  skin.script.QueueMessageBoxAnswer(platform::IDOK);
  // The automatic login fails: the dialog opens with the message over the filled name.
  const int result = RunWith(*dialog, [&](CLoginDlg& d) {
    EXPECT_EQ(d.SkinSet().userName.text().toStdString(), "op1");
    ClickButton(d.SkinSet().cancel);
  });
  EXPECT_EQ(result, platform::IDCANCEL);
  ExpectBox(0, Translated("Password is wrong!"));
  EXPECT_EQ(skin.Config().LoginToken, "");
  EXPECT_EQ(IniValue("Login_Info", "LoginToken"), "");
  EXPECT_EQ(core.reloads, 0);
}

TEST_F(LoginDlgTest, CancelEndsTheDialogAndSavesNothing) {
  auto dialog = MakeDialog();
  const int result = RunWith(*dialog, [&](CLoginDlg& d) {
    ClickButton(d.SkinSet().savePassword);
    d.SkinSet().userName.setText("admin");
    ClickButton(d.SkinSet().cancel);
  });
  EXPECT_EQ(result, platform::IDCANCEL);
  EXPECT_EQ(core.reloads, 0);
  EXPECT_EQ(IniValue("Login_Info", "Check"), "0");
  EXPECT_EQ(IniValue("Login_Info", "UserName"), "");
}

TEST_F(LoginDlgTest, EnterEscapeAndCloseDoNotEndTheDialog) {
  auto dialog = MakeDialog();
  RunWith(*dialog, [&](CLoginDlg& d) {
    d.SkinSet().userName.setText("admin");
    d.SkinSet().password.setText("qelvo");
    for (QWidget* target : std::initializer_list<QWidget*>{&d.SkinSet().password, &d.SkinSet().ok, &d}) {
      for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        test::editinput::Key(target, key);
        EXPECT_TRUE(d.isVisible()) << key;
      }
    }
    d.close();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(core.reloads, 0);
    // The Enter key of the program calls the login action itself.
    d.OnLogin();
  });
  EXPECT_EQ(dialog->result(), platform::IDOK);
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(LoginDlgTest, TheDialogIsShapedAndLegible) {
  auto dialog = MakeDialog();
  RunWith(*dialog, [&](CLoginDlg& d) {
    d.SkinSet().userName.setText("admin");
    d.SkinSet().password.setText("qelvo");
    ClickButton(d.SkinSet().savePassword);
    EXPECT_FALSE(d.mask().isEmpty());
    test::CheckWindowLook(d, "login_dialog");
    ClickButton(d.SkinSet().cancel);
  });
  EXPECT_EQ(BoxCount(), 0u);
  // The edits show the skin's control colours.
  const QPalette palette = dialog->SkinSet().userName.palette();
  EXPECT_EQ(palette.color(QPalette::Base), CCtrlColorChange::ToQColor(ParseColor(skin.Config().Login.MainSettings.Ctl_BackColor)));
  EXPECT_EQ(palette.color(QPalette::Text), CCtrlColorChange::ToQColor(ParseColor(skin.Config().Login.MainSettings.Ctl_TextColor)));
}

}  // namespace
}  // namespace tavix
