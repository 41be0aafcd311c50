// The screen lock and the exit confirmation: wrong and right passwords, the wait after
// failures, the boxes that never start with the password, the extended screens that come
// back only after the unlock, and their looks.
#include <QWidget>

#include "app/CExitSoftDlg.h"
#include "app/CLoginThrottle.h"
#include "app/CUnlockDlg.h"
#include "app/ShellText.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

using test::ClickButton;
using test::Translated;

// Logs op1 in and shows an anchor window of known size. The tests work the dialogs through queued
// drivers, which stand in for the user while a modal call runs.
class PasswordPromptsTest : public test::ShellFixture {
 protected:
  PasswordPromptsTest() {
    EXPECT_EQ(core.Users().Login("op1", "Secret_1"), 0);
    // Without a frame the window's geometry is also its outer rectangle, so positions can be
    // compared exactly.
    anchor.setWindowFlags(Qt::FramelessWindowHint);
    // The lower right corner is at (1123, 832), since QRect counts the last pixel inside: 100 +
    // 1024 - 1 and 80 + 753 - 1.
    anchor.setGeometry(100, 80, 1024, 753);
    anchor.show();
  }

  // Runs the lock; the driver works the dialog, and the result is what it ended with.
  int LockWith(CUnlockDlg& dialog, std::function<void(CUnlockDlg&)> drive) {
    // Queued before Lock, because Lock returns only after the driver has done its work.
    skin.script.QueueDialogDriver([&dialog, drive](QDialog* shown) {
      EXPECT_EQ(shown, &dialog);
      drive(dialog);
      // 0 marks a dialog the driver left open, so a refused password does not leave the test
      // waiting.
      return dialog.isVisible() ? 0 : dialog.result();
    });
    return dialog.Lock();
  }
  // The same arrangement as LockWith, for the exit box and its Run.
  int ExitWith(CExitSoftDlg& dialog, std::function<void(CExitSoftDlg&)> drive) {
    skin.script.QueueDialogDriver([&dialog, drive](QDialog* shown) {
      EXPECT_EQ(shown, &dialog);
      drive(dialog);
      return dialog.isVisible() ? 0 : dialog.result();
    });
    return dialog.Run();
  }
  static void Type(CSupperEdit& box, const std::string& text) {
    // Emptied first, so each text is typed on its own and not after a leftover.
    box.clear();
    test::editinput::Type(&box, QString::fromStdString(text));
  }

  QWidget anchor;
  // Outlives the dialogs of a test and is handed to each of them, so failures add up from one
  // dialog to the next.
  CLoginThrottle throttle;
  std::vector<bool> extScreens;  // the modal switches, in order
};

TEST_F(PasswordPromptsTest, TheLockEndsOnlyWithTheRightPasswordAndFreesTheExtendedScreensAfterIt) {
  CUnlockDlg dialog(skin.Config(), core.Users(), throttle, &anchor);
  dialog.SetAnchorWindow(&anchor);
  // Each switch is recorded in order, so the test can tell when the screens were freed as well as
  // whether they were.
  dialog.SetExtScreensModal([this](bool modal) { extScreens.push_back(modal); });
  CUnlockDlgSkin& s = dialog.SkinSet();
  const int result = LockWith(dialog, [&](CUnlockDlg& d) {
    // Collapsed: the panel at the anchor's lower right corner, with the operator's id.
    EXPECT_EQ(extScreens, std::vector<bool>{true});
    EXPECT_FALSE(d.Expanded());
    EXPECT_TRUE(d.Panel().isVisible());
    EXPECT_FALSE(s.password.isVisible());
    // Compares with the anchor's last pixel, here (1123, 832); a dialog merely centred on the
    // anchor would fail.
    EXPECT_EQ(d.geometry().bottomRight(), anchor.geometry().bottomRight());
    EXPECT_EQ(d.size(), d.Panel().size());
    EXPECT_EQ(d.Panel().SkinSet().second.Text(), "op1");
    test::CheckWindowLook(d, "unlock_collapsed");

    ClickButton(d.Panel().SkinSet().unlock);
    EXPECT_TRUE(d.Expanded());
    EXPECT_FALSE(d.Panel().isVisible());
    EXPECT_TRUE(s.password.isVisible());
    EXPECT_TRUE(s.password.text().isEmpty());
    EXPECT_EQ(s.userName.text().toStdString(), "op1");
    EXPECT_EQ(d.geometry(), d.ExpandedRect());
    // Halving odd sizes can move a centre by a pixel on each axis, hence the 2.
    EXPECT_LE((d.ExpandedRect().center() - anchor.geometry().center()).manhattanLength(), 2);
    // Expanding frees nothing: the screens stay off until the password is right.
    EXPECT_EQ(extScreens, std::vector<bool>{true});

    // The second text differs from the real password only in case, and the empty one must be
    // refused like a wrong one.
    for (const char* wrong : {"wrong", "secret_1", ""}) {
      Type(s.password, wrong);
      ClickButton(s.ok);
      EXPECT_TRUE(d.isVisible()) << wrong;
      EXPECT_TRUE(s.unlockErr.isVisible());
      EXPECT_EQ(s.unlockErr.Text(), Translated("Password is wrong!"));
      // A refused text is not kept, so the next attempt starts from an empty box.
      EXPECT_TRUE(s.password.text().isEmpty());
    }
    test::CheckWindowLook(d, "unlock_expanded_wrong");

    // Collapsing keeps the lock; expanding again starts with an empty box.
    ClickButton(s.cancel);
    EXPECT_FALSE(d.Expanded());
    EXPECT_EQ(d.geometry(), d.CompactRect());
    EXPECT_FALSE(s.unlockErr.isVisible());
    ClickButton(d.Panel().SkinSet().unlock);
    EXPECT_TRUE(s.password.text().isEmpty());
    EXPECT_FALSE(s.unlockErr.isVisible());
    EXPECT_EQ(extScreens, std::vector<bool>{true});

    // The wrong attempts above may have started a wait. Moving the clock by the longest one lets
    // the right password be checked at once.
    clock.Advance(CLoginThrottle::kMaxDelayMs);
    Type(s.password, "Secret_1");
    ClickButton(s.ok);
  });
  EXPECT_EQ(result, platform::IDOK);
  // The false comes once, after the dialog has ended with the right password; expanding and
  // collapsing added no entry.
  EXPECT_EQ(extScreens, (std::vector<bool>{true, false}));
  // Refusals are shown in the dialog's own line, never in a message box.
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(PasswordPromptsTest, AfterThreeWrongPasswordsTheLockWaitsBeforeItChecksAgain) {
  CUnlockDlg dialog(skin.Config(), core.Users(), throttle, &anchor);
  dialog.SetAnchorWindow(&anchor);
  CUnlockDlgSkin& s = dialog.SkinSet();
  const int result = LockWith(dialog, [&](CUnlockDlg& d) {
    ClickButton(d.Panel().SkinSet().unlock);
    // The third failure in a row is the one that starts the wait.
    for (int i = 0; i < 3; ++i) {
      Type(s.password, "wrong");
      ClickButton(s.ok);
    }
    EXPECT_EQ(throttle.DelayMs(), 1000);
    // Within the wait the right password is not checked; the line says how long to wait.
    Type(s.password, "Secret_1");
    ClickButton(s.ok);
    EXPECT_TRUE(d.isVisible());
    // The delay of 1000 ms is shown in seconds, so the text is the one for 1.
    EXPECT_EQ(s.unlockErr.Text(), BriefWaitText(1));
    EXPECT_TRUE(s.password.text().isEmpty());
    test::CheckWindowLook(d, "unlock_expanded_wait");
    // Exactly the delay is enough. The attempt made during the wait did not lengthen it, or this
    // advance would fall short.
    clock.Advance(1000);
    Type(s.password, "Secret_1");
    ClickButton(s.ok);
  });
  EXPECT_EQ(result, platform::IDOK);
  // A successful unlock clears the count, so earlier mistakes do not burden the next dialog.
  EXPECT_EQ(throttle.Failures(), 0);
}

TEST_F(PasswordPromptsTest, WithoutAnAnchorTheLockStaysCentred) {
  // The window is still passed to the constructor, but SetAnchorWindow is not called, and only
  // that call gives the panel a corner to sit in.
  CUnlockDlg dialog(skin.Config(), core.Users(), throttle, &anchor);
  LockWith(dialog, [&](CUnlockDlg& d) {
    EXPECT_EQ(d.CompactRect(), d.ExpandedRect());
    EXPECT_EQ(d.geometry(), d.ExpandedRect());
    EXPECT_TRUE(d.Panel().isVisible());
    ClickButton(d.Panel().SkinSet().unlock);
    // With no corner both states share one rectangle, so expanding does not move the lock.
    EXPECT_EQ(d.geometry(), d.ExpandedRect());
    Type(d.SkinSet().password, "Secret_1");
    ClickButton(d.SkinSet().ok);
  });
  EXPECT_EQ(dialog.result(), platform::IDOK);
}

TEST_F(PasswordPromptsTest, EnterAndEscapeDoNothingInTheLock) {
  CUnlockDlg unlock(skin.Config(), core.Users(), throttle, &anchor);
  LockWith(unlock, [&](CUnlockDlg& d) {
    ClickButton(d.Panel().SkinSet().unlock);
    // The right password is already in the box, so an Enter that pressed OK would unlock and fail
    // the test.
    d.SkinSet().password.setText("Secret_1");
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
      // Each key goes to the box and to the dialog itself, because QDialog has its own handling of
      // Enter and Escape.
      test::editinput::Key(&d.SkinSet().password, key);
      test::editinput::Key(&d, key);
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.Expanded());
    // Succeeds without typing again, which shows that the keys left the text in the box alone.
    ClickButton(d.SkinSet().ok);
  });
  EXPECT_EQ(unlock.result(), platform::IDOK);
}

TEST_F(PasswordPromptsTest, EnterInTheExitBoxPressesOkAndEscapeDoesNothing) {
  CExitSoftDlg exit(skin.Config(), core.Users(), throttle, &anchor);
  ExitWith(exit, [&](CExitSoftDlg& d) {
    d.SkinSet().password.setText("Secret_1");
    test::editinput::Key(&d.SkinSet().password, Qt::Key_Escape);
    test::editinput::Key(&d, Qt::Key_Escape);
    // Closing the window is refused like Escape; the exit box ends only through its buttons or
    // Enter.
    d.close();
    EXPECT_TRUE(d.isVisible());
    // A wrong password first: the error line proves that Enter runs the check and does not simply
    // accept.
    Type(d.SkinSet().password, "Wrong_1");
    test::editinput::Key(&d.SkinSet().password, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.SkinSet().unlockErr.isVisible());
    Type(d.SkinSet().password, "Secret_1");
    test::editinput::Key(&d.SkinSet().password, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(exit.result(), platform::IDOK);
}

TEST_F(PasswordPromptsTest, TheExitConfirmationChecksThePasswordAndCancelEndsIt) {
  CExitSoftDlg dialog(skin.Config(), core.Users(), throttle, &anchor);
  dialog.SetTitle(Translated("Exit"));
  CExitSoftDlgSkin& s = dialog.SkinSet();
  const int result = ExitWith(dialog, [&](CExitSoftDlg& d) {
    EXPECT_EQ(s.userName.text().toStdString(), "op1");
    EXPECT_FALSE(s.userName.isEnabled());
    EXPECT_TRUE(s.password.text().isEmpty());
    EXPECT_EQ(s.title.Text(), Translated("Exit"));
    EXPECT_FALSE(s.unlockErr.isVisible());
    EXPECT_LE((d.geometry().center() - anchor.geometry().center()).manhattanLength(), 2);
    test::CheckWindowLook(d, "exit_confirmation");
    // Differs from the real password only in case and must be refused.
    Type(s.password, "SECRET_1");
    ClickButton(s.ok);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(s.unlockErr.isVisible());
    EXPECT_TRUE(s.password.text().isEmpty());
    test::CheckWindowLook(d, "exit_confirmation_wrong");
    // One failure starts no wait, so the right password is taken without moving the clock.
    Type(s.password, "Secret_1");
    ClickButton(s.ok);
  });
  EXPECT_EQ(result, platform::IDOK);

  CExitSoftDlg again(skin.Config(), core.Users(), throttle, &anchor);
  again.SetTitle(Translated("Logoff"));
  // Cancel needs no password and gives IDCANCEL, unlike the lock, where it only collapses the
  // window.
  EXPECT_EQ(ExitWith(again, [&](CExitSoftDlg& d) { ClickButton(d.SkinSet().cancel); }), platform::IDCANCEL);
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(PasswordPromptsTest, TheWaitOutlivesTheExitDialog) {
  // One failure in each of three dialogs. Only the shared throttle can add them up to the three
  // that start the wait.
  for (int i = 0; i < 3; ++i) {
    CExitSoftDlg dialog(skin.Config(), core.Users(), throttle, &anchor);
    ExitWith(dialog, [&](CExitSoftDlg& d) {
      Type(d.SkinSet().password, "wrong");
      ClickButton(d.SkinSet().ok);
      ClickButton(d.SkinSet().cancel);
    });
  }
  // A new dialog does not start a fresh row of attempts.
  CExitSoftDlg dialog(skin.Config(), core.Users(), throttle, &anchor);
  ExitWith(dialog, [&](CExitSoftDlg& d) {
    // The right password, refused because the wait is still running; the same text is accepted
    // after the clock has moved.
    Type(d.SkinSet().password, "Secret_1");
    ClickButton(d.SkinSet().ok);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.SkinSet().unlockErr.Text(), BriefWaitText(1));
    clock.Advance(1000);
    Type(d.SkinSet().password, "Secret_1");
    ClickButton(d.SkinSet().ok);
  });
  EXPECT_EQ(dialog.result(), platform::IDOK);
}

TEST_F(PasswordPromptsTest, WithVerificationOffTheBoxesStayEmptyAndOkConfirms) {
  // Changed before the dialogs are built, so they see the setting from the start.
  skin.Config().Tavix_VerifyPSW = 0;
  CUnlockDlg unlock(skin.Config(), core.Users(), throttle, &anchor);
  EXPECT_EQ(LockWith(unlock,
                     [&](CUnlockDlg& d) {
                       // The panel still has to be expanded first; only the password check falls
                       // away.
                       ClickButton(d.Panel().SkinSet().unlock);
                       EXPECT_TRUE(d.SkinSet().password.text().isEmpty());
                       ClickButton(d.SkinSet().ok);
                     }),
            platform::IDOK);
  CExitSoftDlg exit(skin.Config(), core.Users(), throttle, &anchor);
  EXPECT_EQ(ExitWith(exit,
                     [&](CExitSoftDlg& d) {
                       EXPECT_TRUE(d.SkinSet().password.text().isEmpty());
                       ClickButton(d.SkinSet().ok);
                     }),
            platform::IDOK);
}

TEST_F(PasswordPromptsTest, NobodyLoggedInUnlocksNothing) {
  core.Users().Login("op1", "bad");  // a failed login leaves nobody logged in
  CUnlockDlg dialog(skin.Config(), core.Users(), throttle, &anchor);
  LockWith(dialog, [&](CUnlockDlg& d) {
    ClickButton(d.Panel().SkinSet().unlock);
    // The password that was right for op1 opens nothing without a login, and neither does an empty
    // box.
    for (const char* typed : {"", "Secret_1"}) {
      d.SkinSet().password.setText(typed);
      ClickButton(d.SkinSet().ok);
      EXPECT_TRUE(d.isVisible()) << typed;
    }
  });
}

}  // namespace
}  // namespace tavix
