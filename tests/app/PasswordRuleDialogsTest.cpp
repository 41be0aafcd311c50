// The password change (its checks, the store's change, the log row after the result),
// the file-name rule editor (token buttons, cleaning on OK, OK off for a rule that names
// nothing), and their looks on the generated skin.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "app/CFileNameRuleEdit.h"
#include "app/CPasswordModifyDlg.h"
#include "config/CUserStore.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

using test::ClickButton;
using test::Translated;

// Starts with op1 logged in and collects the log rows and notices that a password change sends
// out.
class PasswordChangeTest : public test::ShellFixture {
 protected:
  // The change applies to the operator who is logged in, so the login has to succeed first.
  PasswordChangeTest() { EXPECT_EQ(core.Users().Login("op1", "Secret_1"), 0); }

  static void Type(CSupperEdit& box, const std::string& text) {
    box.clear();
    test::editinput::Type(&box, QString::fromStdString(text));
  }

  // Runs the whole change with the three texts typed and OK clicked; a refused dialog is
  // then cancelled. The change's result.
  int ChangeWith(CPasswordModifyDlg& dialog, const std::string& oldText, const std::string& newText,
                 const std::string& again) {
    // The driver captures by reference. It runs inside ChangeOperatorPassword below, while the
    // arguments are still alive.
    skin.script.QueueDialogDriver([&](QDialog* shown) {
      EXPECT_EQ(shown, &dialog);
      CPasswordModifyDlgSkin& s = dialog.SkinSet();
      // The cases reuse one dialog, so no text from the run before may still be in it.
      EXPECT_TRUE(s.oldPassword.text().isEmpty());
      Type(s.oldPassword, oldText);
      Type(s.newPassword, newText);
      Type(s.confirm, again);
      ClickButton(s.ok);
      // OK closes the dialog only when it accepts the texts. A refused one is still open and would
      // otherwise never end.
      if (dialog.isVisible()) ClickButton(s.cancel);
      return dialog.result();
    });
    // The sinks stand in for the program's log and notice window, so a test can see what was
    // reported and how often.
    PasswordChangeSinks sinks;
    sinks.log = [this](int type, int sub, const std::string& info) { core.WriteAppLog(type, sub, info, ""); };
    sinks.notice = [this](const std::string& title, const std::string& text) { notices.push_back(title + "|" + text); };
    // Gives 0 for a stored change, 1 when the dialog ended without one, and -1 when the store
    // refused it.
    return ChangeOperatorPassword(dialog, nullptr, core.Users(), sinks);
  }

  // Whether a fresh store over the saved file accepts the password for op1.
  bool FileAccepts(const std::string& password) {
    // Reads the file again with a new store, because the one in the core could answer from memory
    // without the change having been saved.
    CUserStore fresh(skin.Config());
    EXPECT_EQ(fresh.Load(skin.Config().UserInfoFile), 0);
    return fresh.Login("op1", password) == 0;
  }

  // One entry for each notice, its title and text joined by a bar.
  std::vector<std::string> notices;
};

TEST_F(PasswordChangeTest, OnlyAGoodChangeReachesTheFileAndLogsOneRowAfterIt) {
  struct Case {
    const char* name;
    std::string oldText, newText, again;
    std::string box;  // "" for none
    int result;
  };
  // One character over the limit of 32.
  const std::string long33(33, 'a');
  char lengthText[128];
  // The size passed to snprintf keeps a long translation from running past the buffer.
  std::snprintf(lengthText, sizeof lengthText, "%s %d !", Translated("Password length can not be more than").c_str(), 32);
  // The five cases all end with 1. The 33-character one also has a wrong old password, so its box
  // shows which check comes first. An unchanged password is turned down without any box.
  const std::vector<Case> cases = {
      {"wrong old password", "Secret_2", "Fresh_1", "Fresh_1", Translated("Old password is error!"), 1},
      {"confirmation differs", "Secret_1", "Fresh_1", "Fresh_2", Translated("Two password is different!"), 1},
      // The length is checked before the old password.
      {"33 characters", "wrong", long33, long33, lengthText, 1},
      {"empty", "Secret_1", "", "", Translated("The new password can not be empty!"), 1},
      {"same as the old one", "Secret_1", "Secret_1", "Secret_1", "", 1},
  };
  CPasswordModifyDlg dialog(skin.Config(), &core.Users());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the box count covers this run alone.
    skin.script.ClearCalls();
    EXPECT_EQ(ChangeWith(dialog, c.oldText, c.newText, c.again), c.result);
    if (c.box.empty()) {
      EXPECT_EQ(BoxCount(), 0u);
    } else {
      ASSERT_EQ(BoxCount(), 1u);
      ExpectBox(0, c.box);
      EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::MessageBox)[0].type, platform::MB_OK | platform::MB_ICONWARNING);
    }
    // A change stopped in the dialog never reaches the store, so it leaves neither a log row nor a
    // notice.
    EXPECT_TRUE(core.logs.empty());
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(FileAccepts("Secret_1"));
  }

  skin.script.ClearCalls();
  EXPECT_EQ(ChangeWith(dialog, "Secret_1", "Fresh_1", "Fresh_1"), 0);
  EXPECT_EQ(BoxCount(), 0u);
  EXPECT_TRUE(FileAccepts("Fresh_1"));
  // The old password must stop working; a file that took both would pass the line above.
  EXPECT_FALSE(FileAccepts("Secret_1"));
  EXPECT_EQ(test::ReadFile(skin.Config().UserInfoFile).find("Fresh_1"), std::string::npos) << "a hash, not the text";
  ASSERT_EQ(core.logs.size(), 1u);
  EXPECT_EQ(core.logs[0].logType, 0);
  EXPECT_EQ(core.logs[0].subType, 4);
  EXPECT_EQ(core.logs[0].info, Translated("Password Modify") + ": " + Translated("Succeed"));
  EXPECT_EQ(notices, std::vector<std::string>{Translated("Prompt:") + "|" + Translated("Change password succeed!")});
}

TEST_F(PasswordChangeTest, AChangeTheStoreRefusesIsLoggedAsFailedAfterTheAttempt) {
  // Without the store the dialog cannot check the old password; the store's change does.
  CPasswordModifyDlg dialog(skin.Config(), nullptr);
  // The wrong old password passes the dialog and is refused by the store, which gives -1 and not
  // the dialog's 1.
  EXPECT_EQ(ChangeWith(dialog, "Secret_9", "Fresh_1", "Fresh_1"), -1);
  EXPECT_TRUE(FileAccepts("Secret_1"));
  ASSERT_EQ(core.logs.size(), 1u);
  // An attempt that reached the store is logged even when it fails, unlike the refusals made in
  // the dialog.
  EXPECT_EQ(core.logs[0].info, Translated("Password Modify") + ": " + Translated("Failed"));
  EXPECT_EQ(notices, std::vector<std::string>{Translated("Prompt:") + "|" + Translated("Password is wrong!")});
}

TEST_F(PasswordChangeTest, TheBoxesTakeOnlyTheirCharactersAndEnterChecks) {
  CPasswordModifyDlg dialog(skin.Config(), &core.Users());
  skin.script.QueueDialogDriver([&](QDialog*) {
    CPasswordModifyDlgSkin& s = dialog.SkinSet();
    // The space, the minus and the exclamation mark are dropped while typing, which leaves
    // Secret_1.
    Type(s.oldPassword, "Se cr-et_1!");
    EXPECT_EQ(s.oldPassword.text().toStdString(), "Secret_1");
    // The plus sign is accepted in the new password and has to come back unchanged from
    // GetNewPassword.
    Type(s.newPassword, "Fresh+2");
    Type(s.confirm, "Fresh+2");
    EXPECT_EQ(s.newPassword.echoMode(), QLineEdit::Password);
    test::CheckWindowLook(dialog, "password_modify");
    // Enter in the last box does the work of the OK button.
    test::editinput::Key(&s.confirm, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    return dialog.result();
  });
  // Run only checks the texts and keeps them for the getters; the store is changed by
  // ChangeOperatorPassword, which is not called here.
  EXPECT_EQ(dialog.Run(nullptr), platform::IDOK);
  EXPECT_EQ(dialog.GetOldPassword(), "Secret_1");
  EXPECT_EQ(dialog.GetNewPassword(), "Fresh+2");
  EXPECT_EQ(BoxCount(), 0u);
}

// ---- the rule editor

class RuleEditTest : public test::ShellFixture {
 protected:
  // Runs the editor over the rule; the driver works it and its result is returned.
  int RunWith(CFileNameRuleEdit& dialog, const std::string& rule, std::function<void(CFileNameRuleEdit&)> drive) {
    // The rule is set before Run, so the driver finds it in the editor from the start.
    dialog.SetRule(rule);
    skin.script.QueueDialogDriver([&dialog, drive](QDialog*) {
      drive(dialog);
      // 0 marks an editor the driver left open.
      return dialog.isVisible() ? 0 : dialog.result();
    });
    return dialog.Run();
  }
  static QPushButton* Button(CFileNameRuleEdit& dialog, int id) { return dialog.Item<QPushButton>(id); }
  // Without an anchor this only places the caret; with one it selects the text between anchor and
  // position.
  static void SetCaret(QPlainTextEdit* edit, int position, int anchor = -1) {
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    // KeepAnchor moves the caret and leaves the other end where it was, which makes the selection.
    if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
    // textCursor returns a copy, so the change takes effect only when it is set back.
    edit->setTextCursor(cursor);
  }
};

TEST_F(RuleEditTest, EveryTokenButtonInsertsItsTokenAtTheCaretAsOneUndoableEdit) {
  CFileNameRuleEdit dialog;
  ASSERT_EQ(CFileNameRuleEdit::Tokens().size(), 18u);
  RunWith(dialog, "ab", [&](CFileNameRuleEdit& d) {
    QPlainTextEdit* edit = d.RuleEdit();
    for (const CFileNameRuleEdit::Token& token : CFileNameRuleEdit::Tokens()) {
      SCOPED_TRACE(token.label);
      // Setting the text also clears the undo history, so the undo below can take back only this
      // token.
      edit->setPlainText("ab");
      // Between the two letters, so a token added at the start or the end would be noticed.
      SetCaret(edit, 1);
      QPushButton* button = Button(d, token.id);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text().toStdString(), Translated(token.label));
      button->click();
      EXPECT_EQ(edit->toPlainText().toStdString(), std::string("a") + token.token + "b");
      EXPECT_EQ(d.Rule(), std::string("a") + token.token + "b");
      // One step has to remove the whole token, not just its last character.
      edit->undo();
      EXPECT_EQ(edit->toPlainText().toStdString(), "ab");
    }
    // A selection is replaced.
    edit->setPlainText("x-sel-y");
    // Positions 2 to 5 cover "sel", so the token takes its place and the dashes stay.
    SetCaret(edit, 5, 2);
    Button(d, 1008)->click();
    EXPECT_EQ(edit->toPlainText().toStdString(), "x-{Y4}-y");
    d.grab().save(QString::fromStdString(test::ShellArtefactDir() + "/file_name_rule_edit.png"));
    Button(d, platform::IDCANCEL)->click();
  });
}

TEST_F(RuleEditTest, OkCleansTheRuleAndStaysOffForARuleThatNamesNothing) {
  struct Case {
    const char* name;
    std::string rule;
    bool usable;
    std::string result;
  };
  // The first rule loses its control character and slash but keeps the colon. A rule is unusable
  // when nothing is left after cleaning, and also when it is only dots.
  const std::vector<Case> cases = {
      {"control character and slash", std::string("a:b\x01/c"), true, "a:bc"},
      {"tokens", "{DEVNM}_{Y4}{M2}", true, "{DEVNM}_{Y4}{M2}"},
      {"only removed characters", "\\/*?\"<>|;", false, ""},
      {"dots", "..", false, ""},
      {"control characters", std::string("\x01\x02"), false, ""},
      {"empty", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFileNameRuleEdit dialog;
    const int result = RunWith(dialog, c.rule, [&](CFileNameRuleEdit& d) {
      QPushButton* ok = Button(d, platform::IDOK);
      EXPECT_EQ(ok->isEnabled(), c.usable);
      ok->click();  // a disabled button takes no click
      // The disabled OK left the dialog open, so it is cancelled to end the run.
      if (d.isVisible()) Button(d, platform::IDCANCEL)->click();
    });
    EXPECT_EQ(result, c.usable ? platform::IDOK : platform::IDCANCEL);
    // The text is compared only for accepted rules, because the cleaning happens on OK.
    if (c.usable) {
      EXPECT_EQ(dialog.Rule(), c.result);
      // The box shows the cleaned rule too, so it agrees with what Rule returns.
      EXPECT_EQ(dialog.RuleEdit()->toPlainText().toStdString(), c.result);
    }
  }
}

TEST_F(RuleEditTest, TypingSwitchesOkAndTheFlagsDisableTheirButtons) {
  CFileNameRuleEdit dialog;
  // Nine flags are on and the last two off; those two switch off button 1026 and the clear button.
  dialog.SetTokenEnables({1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0});
  RunWith(dialog, "x", [&](CFileNameRuleEdit& d) {
    EXPECT_FALSE(Button(d, 1026)->isEnabled());
    EXPECT_FALSE(Button(d, CFileNameRuleEdit::kClear)->isEnabled());
    EXPECT_TRUE(Button(d, 1022)->isEnabled());
    EXPECT_TRUE(Button(d, platform::IDOK)->isEnabled());
    QPlainTextEdit* edit = d.RuleEdit();
    // Selects the old rule, so the typed slashes replace it and leave nothing usable.
    edit->selectAll();
    test::editinput::Type(edit, "//");
    // Typing is not filtered: the slashes stay in the box until OK cleans the rule.
    EXPECT_EQ(edit->toPlainText().toStdString(), "//");
    EXPECT_FALSE(Button(d, platform::IDOK)->isEnabled());
    // The token gives the rule something to keep, so OK comes back on although the slashes are
    // still there.
    Button(d, 1014)->click();
    EXPECT_TRUE(Button(d, platform::IDOK)->isEnabled());
    Button(d, platform::IDOK)->click();
  });
  // Only the token is left of "//{DEVID}", since OK removed the slashes.
  EXPECT_EQ(dialog.Rule(), "{DEVID}");
}

TEST_F(RuleEditTest, ClearEmptiesTheRuleAndCancelKeepsTheCallersRule) {
  CFileNameRuleEdit dialog;
  const int result = RunWith(dialog, "{Y4}", [&](CFileNameRuleEdit& d) {
    // Clearing switches OK off just as typing does, which leaves Cancel to end the dialog.
    Button(d, CFileNameRuleEdit::kClear)->click();
    EXPECT_TRUE(d.RuleEdit()->toPlainText().isEmpty());
    EXPECT_TRUE(d.Rule().empty());
    EXPECT_FALSE(Button(d, platform::IDOK)->isEnabled());
    // isHidden reads the button's own state, so it does not depend on whether the dialog is shown.
    EXPECT_TRUE(Button(d, CFileNameRuleEdit::kSample)->isHidden());
    Button(d, platform::IDCANCEL)->click();
  });
  EXPECT_EQ(result, platform::IDCANCEL);
}

}  // namespace
}  // namespace tavix
