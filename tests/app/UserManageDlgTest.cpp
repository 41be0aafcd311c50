// The user manager over the real user store of a fresh program folder: the file it writes,
// the password boxes, the birthday, the folders it prepares and deletes, and the super
// user's check; the forced change of the default super-user password.
#include <QScreen>
#include <QLineEdit>
#include <QPixmap>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/CUserManageDlg.h"
#include "app/DefaultPasswordChange.h"
#include "app/OperatorFolders.h"
#include "app/CPasswordModifyDlg.h"
#include "app/ShellPanels.h"
#include "config/PasswordHash.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/ui/FocusWait.h"
#include "ui/CCtrlColorChange.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// Control ids of the user ID box, the password box, the box that repeats the password, and the
// name box.
constexpr int kId = 1036, kPsw = 1019, kPsw2 = 1024, kName = 1018;

// Gives a test a signed-in super user, a program folder with the files a new operator's folder is
// filled from, and a dialog made on first use. The tests that need other users or settings put
// them in place before they first call Dlg().
class UserManageTest : public ShellFixture {
 protected:
  // The ASSERT macros of gtest return from the function, which a constructor does not allow.
  // Failures here are therefore only reported, and the test body still runs after them.
  UserManageTest() {
    // Not the shipped default: the forced change has its own test.
    EXPECT_EQ(core.Users().ChangePassword("admin", kBuiltInSuperUserPassword, "Root_99"), 0);
    EXPECT_EQ(core.Users().Login("admin", "Root_99"), 0);
    // The content of these files is arbitrary. Their names matter: the add test looks for
    // device.xml, UserLogin.ini and EMapImages/map.bmp again under op2.
    std::ofstream(Program() + "device.xml") << "<devices/>";
    std::ofstream(Program() + "UserLogin.ini") << "[x]\n";
    fs::create_directories(Program() + "EMapImages");
    std::ofstream(Program() + "EMapImages/map.bmp") << "bmp";
  }

  std::string Program() { return skin.Config().ProgramDir; }
  // One dialog serves the whole test, so a test can hide it, open it again and see which state
  // survived.
  CUserManageDlg& Dlg() {
    if (!dlg_) dlg_ = std::make_unique<CUserManageDlg>(core, skin.Config());
    return *dlg_;
  }
  void Type(int id, const std::string& text) { Dlg().Item<QLineEdit>(id)->setText(QString::fromStdString(text)); }
  // Gives -1 for an id that is not listed, which the tests take as the sign of a removed row. Look
  // the row up again after a deletion instead of keeping its number.
  int RowOf(const std::string& id) {
    for (int row = 0; row < Dlg().RowCount(); ++row) {
      if (Dlg().Row(row).id == id) return row;
    }
    return -1;
  }
  // Reads the saved file and not the store in memory, so a user found here was really written. The
  // element belongs to doc, which must outlive the returned pointer. Null means that the file has
  // no such user.
  const tinyxml2::XMLElement* FileUser(tinyxml2::XMLDocument& doc, const std::string& id) {
    EXPECT_EQ(doc.LoadFile(skin.Config().UserInfoFile.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Organization");
    for (auto* el = root ? root->FirstChildElement("user") : nullptr; el; el = el->NextSiblingElement("user")) {
      if (id == el->Attribute("id")) return el;
    }
    return nullptr;
  }

  std::unique_ptr<CUserManageDlg> dlg_;
};

TEST_F(UserManageTest, AddWritesHashedRecordWithRightsAndPreparesFolder) {
  ASSERT_TRUE(Dlg().Open());
  EXPECT_EQ(BoxCount(), 0u) << "the skin is complete: no missing-picture box";
  // OnAdd works in two steps. From browsing it switches to kAdd and leaves the boxes to be filled;
  // the second call below checks them and puts the user in the list. The record reaches the file
  // with OnSave.
  Dlg().OnAdd();
  ASSERT_EQ(Dlg().CurrentMode(), CUserManageDlg::kAdd);
  Type(kId, "op2");
  Type(kPsw, "Pass_2");
  Type(kPsw2, "Pass_2");
  Type(kName, "Operator Two");
  Dlg().CheckDlgButton(1026, 1);  // device manage
  Dlg().CheckDlgButton(1030, 1);  // NVD
  Dlg().OnAdd();
  ASSERT_GE(RowOf("op2"), 0);
  Dlg().grab().save(QString::fromStdString(ShellArtefactDir() + "/user_manage.png"));
  ASSERT_TRUE(Dlg().OnSave());

  // system(nullptr) tells whether there is a command interpreter at all. Without one, or without
  // xmllint, the check is skipped, so the test does not depend on the tool being installed.
  if (std::system(nullptr) && fs::exists("/usr/bin/xmllint")) {
    EXPECT_EQ(std::system(("xmllint --noout '" + skin.Config().UserInfoFile + "'").c_str()), 0);
  }
  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLElement* op2 = FileUser(doc, "op2");
  ASSERT_NE(op2, nullptr);
  // The two ticked boxes make 65, which is 64 + 1: one bit of the rights number for each box.
  EXPECT_STREQ(op2->Attribute("rights"), "65");
  EXPECT_TRUE(IsPasswordHash(op2->Attribute("psw")));
  // No birthday was typed, so the new record gets this date.
  EXPECT_STREQ(op2->Attribute("birthday"), "2000-01-01");
  // Loading again clears doc and frees the element op2 points to, so this line has to come after
  // the last use of op2.
  EXPECT_NE(FileUser(doc, "op1"), nullptr);
  EXPECT_TRUE(fs::is_regular_file(Program() + "op2/device.xml"));
  EXPECT_TRUE(fs::is_regular_file(Program() + "op2/UserLogin.ini"));
  EXPECT_TRUE(fs::is_regular_file(Program() + "op2/EMapImages/map.bmp"));
  EXPECT_EQ(core.Users().Login("op2", "Pass_2"), 0);
  ASSERT_FALSE(core.logs.empty());
  EXPECT_NE(core.logs.back().info.find(Translated("Save succeed!")), std::string::npos);
}

TEST_F(UserManageTest, UpdateKeepsBirthdayAndPasswordWhenBoxesEmpty) {
  // This is a copy, so it outlives the Clear() below. Clearing and adding it again replaces the
  // stored record with one that has a birthday of its own, different from the 2000-01-01 of a new
  // user.
  UserInfo op1 = core.Users().FindUser("op1");
  op1.birthday = "1999-09-09";
  core.Users().Clear();
  core.Users().AddUser(op1);
  ASSERT_EQ(core.Users().Save(""), 0);

  ASSERT_TRUE(Dlg().Open());
  Dlg().SelectRow(RowOf("op1"));
  EXPECT_EQ(Dlg().GetItemText(kPsw), "") << "a password box is never filled from the store";
  EXPECT_EQ(Dlg().GetItemText(kPsw2), "");
  // Like OnAdd, OnUpdate takes two calls: the first enters kUpdate, the second takes the boxes
  // over into the list. The password boxes stay empty in between, which must mean "keep the
  // password" and not "set an empty one".
  Dlg().OnUpdate();
  ASSERT_EQ(Dlg().CurrentMode(), CUserManageDlg::kUpdate);
  Type(kName, "Renamed");
  Dlg().OnUpdate();
  ASSERT_TRUE(Dlg().OnSave());

  const UserInfo stored = core.Users().FindUser("op1");
  EXPECT_EQ(stored.name, "Renamed");
  EXPECT_EQ(stored.birthday, "1999-09-09");
  // The old password still signs in, so neither the empty boxes nor saving the record again
  // changed it.
  EXPECT_EQ(core.Users().Login("op1", "Secret_1"), 0);
}

TEST_F(UserManageTest, DeleteRemovesOnlyTheDeletedOperatorsFolder) {
  // A nested file makes the folder non-empty, so removing it has to work through the whole tree.
  fs::create_directories(Program() + "op1/sub");
  std::ofstream(Program() + "op1/sub/file.txt") << "x";
  UserInfo op2;
  op2.id = "op2";
  op2.psw = "Pass_2";
  op2.systemdir = "./op2";
  core.Users().AddUser(op2);
  ASSERT_EQ(core.Users().Save(""), 0);
  fs::create_directories(Program() + "op2");

  ASSERT_TRUE(Dlg().Open());
  Dlg().SelectRow(RowOf("op1"));
  // Deleting asks for confirmation, so the answer must be queued before OnDelete runs.
  skin.script.QueueMessageBoxAnswer(platform::IDOK);
  Dlg().OnDelete();
  EXPECT_EQ(RowOf("op1"), -1);
  // OnDelete takes the row out of the list; the record and the folder go when the list is saved.
  // The next test relies on the same split.
  ASSERT_TRUE(Dlg().OnSave());

  EXPECT_FALSE(fs::exists(Program() + "op1"));
  EXPECT_TRUE(fs::is_directory(Program() + "op2"));
  EXPECT_TRUE(fs::is_directory(Program() + "EMapImages"));
  EXPECT_TRUE(core.Users().FindUser("op1").id.empty());
}

TEST_F(UserManageTest, DeleteThenReopenWithoutSaveKeepsOperatorAndFolder) {
  fs::create_directories(Program() + "op1");
  ASSERT_TRUE(Dlg().Open());
  Dlg().SelectRow(RowOf("op1"));
  skin.script.QueueMessageBoxAnswer(platform::IDOK);
  Dlg().OnDelete();
  ASSERT_EQ(RowOf("op1"), -1);
  // Hiding without OnSave drops the deletion. Opening again has to rebuild the list from the
  // stored users and forget the pending removal, or the OnSave below would still delete the folder
  // of op1.
  Dlg().hide();  // Cancel
  ASSERT_TRUE(Dlg().Open());
  EXPECT_GE(RowOf("op1"), 0);
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_TRUE(fs::is_directory(Program() + "op1"));
  EXPECT_EQ(core.Users().FindUser("op1").id, "op1");
}

TEST_F(UserManageTest, DeletionOfForeignFoldersIsRefusedAndTheyStay) {
  const fs::path outside = MakeTempDir("outside");
  fs::create_directories(outside / "op3");
  // The link lies inside the program folder but leads out of it. A check of the path's text alone
  // would accept it.
  fs::create_directory_symlink(outside, Program() + "op4");
  fs::create_directories(Program() + "pics");
  // Turns pics into the capture folder: it lies directly in the program folder, as an operator's
  // folder does, yet it must not be deleted with a user.
  skin.Config().CapturePicDefalutDir = Program() + "pics";
  struct Case {
    const char* id;
    std::string systemdir;
    // A path that must still exist after the save.
    std::string survivor;
  };
  // Each record names a folder that is not the operator's own: the shared map folder, an absolute
  // path outside, a link written with a backslash, a path that passes through op1 and climbs back
  // with "..", the capture folder, and the program folder itself. In the last case device.xml
  // shows whether the content survived.
  const Case cases[] = {
      {"EMapImages", "./EMapImages", Program() + "EMapImages"},
      {"op3", (outside / "op3").string(), (outside / "op3").string()},
      {"op4", ".\\op4", (outside).string()},
      {"op5", "./op1/../EMapImages", Program() + "EMapImages"},
      {"pics", "./pics", Program() + "pics"},
      {"op6", "./", Program() + "device.xml"},
  };
  for (const Case& c : cases) {
    UserInfo record;
    record.id = c.id;
    record.psw = "x";
    record.systemdir = c.systemdir;
    core.Users().AddUser(record);
  }
  ASSERT_EQ(core.Users().Save(""), 0);
  ASSERT_TRUE(Dlg().Open());
  // The deletions are collected first, so one OnSave has to deal with six refused folders in a
  // row.
  for (const Case& c : cases) {
    Dlg().SelectRow(RowOf(c.id));
    skin.script.QueueMessageBoxAnswer(platform::IDOK);
    Dlg().OnDelete();
    ASSERT_EQ(RowOf(c.id), -1) << c.id;
  }
  // Refusing a folder does not fail the save: the records go and the folders stay.
  ASSERT_TRUE(Dlg().OnSave());
  for (const Case& c : cases) {
    EXPECT_TRUE(fs::exists(c.survivor)) << c.id << " " << c.systemdir;
    EXPECT_TRUE(core.Users().FindUser(c.id).id.empty()) << c.id;
  }
  // The survivor of op4 is the link's target, so the link itself needs a check of its own;
  // is_symlink looks at the link without following it.
  EXPECT_TRUE(fs::is_symlink(Program() + "op4"));
  EXPECT_TRUE(fs::is_regular_file(Program() + "EMapImages/map.bmp"));
}

TEST_F(UserManageTest, OrdinaryOperatorCannotOpenOrSave) {
  // This login replaces the super user whom the fixture signed in. The dialog is made afterwards.
  ASSERT_EQ(core.Users().Login("op1", "Secret_1"), 0);
  EXPECT_FALSE(Dlg().Open());
  EXPECT_FALSE(Dlg().isVisible());
  EXPECT_EQ(Dlg().RowCount(), 0);
  // The file's time shows that the refused OnSave did not write at all, not even the same content.
  const auto before = fs::last_write_time(skin.Config().UserInfoFile);
  EXPECT_FALSE(Dlg().OnSave());
  EXPECT_EQ(fs::last_write_time(skin.Config().UserInfoFile), before);
  EXPECT_EQ(core.Users().FindUser("op1").id, "op1");
}

TEST_F(UserManageTest, AddRefusesInvalidInput) {
  struct Case {
    const char* id;
    const char* psw;
    const char* psw2;
    std::string box;
  };
  // The order of the checks shows here: two equal empty passwords pass the comparison and fail as
  // empty. "ADMIN" collides with "admin", so the super user's name is compared without regard to
  // case.
  const Case cases[] = {
      {"", "a", "a", Translated("ID is empty!")},
      {"op9", "a", "b", Translated("Two password is different!")},
      {"op9", "", "", Translated("Password is empty!")},
      {"ADMIN", "a", "a", Translated("ID is already existed!")},
      {"op1", "a", "a", Translated("ID is already existed!")},
  };
  ASSERT_TRUE(Dlg().Open());
  // Counts from the boxes shown so far, so the index stays right whatever came before. Starting
  // from 0, the five cases expect boxes 0 to 4.
  size_t boxes = BoxCount();
  for (const Case& c : cases) {
    // A refused add leaves the dialog in kAdd. Another OnAdd at this point would submit the boxes
    // instead of opening them, so the switch is made only when needed.
    if (Dlg().CurrentMode() != CUserManageDlg::kAdd) Dlg().OnAdd();
    Type(kId, c.id);
    Type(kPsw, c.psw);
    Type(kPsw2, c.psw2);
    Dlg().OnAdd();
    ExpectBox(boxes++, c.box);
    EXPECT_EQ(Dlg().CurrentMode(), CUserManageDlg::kAdd) << c.id;
  }
  EXPECT_EQ(RowOf("op9"), -1);
}

// The pointer over a control shows its hint in the prompt line; the edits take the focus
// and normal colours; only the title strip and the edges drag the borderless window.
TEST_F(UserManageTest, HintsColoursAndDraggingByTheEdges) {
  CUserManageDlg& dlg = Dlg();
  ASSERT_TRUE(dlg.Open());
  // Browsing: the read-only boxes show no hint and take the read-only colour.
  const QColor readOnly = CCtrlColorChange::ToQColor(ParseColor(skin.Config().Ctrl_ReadOnlyColor));
  // The colour comes from the palette entry the control paints its background with, so no pixels
  // have to be read.
  EXPECT_EQ(dlg.GetDlgItem(kId)->palette().color(dlg.GetDlgItem(kId)->backgroundRole()), readOnly);
  dlg.OnAdd();
  const std::pair<int, const char*> hints[] = {{kId, "Please input user's ID!"},
                                               {kPsw2, "Please reinput user's password!"},
                                               {1011, "Add user information!"},
                                               {1026, "Please select user's right!"}};
  for (const auto& [control, hint] : hints) {
    QEvent enter(QEvent::Enter);
    // The event goes straight to the control, so the test does not depend on where the real
    // pointer is.
    QCoreApplication::sendEvent(dlg.GetDlgItem(control), &enter);
    EXPECT_EQ(dlg.GetItemText(1856), Translated(hint)) << control;
  }

  auto background = [&](int control) {
    return dlg.GetDlgItem(control)->palette().color(dlg.GetDlgItem(control)->backgroundRole());
  };
  const QColor focus = CCtrlColorChange::ToQColor(ParseColor(skin.Config().Ctrl_FocusColor));
  const QColor normal = CCtrlColorChange::ToQColor(ParseColor(skin.Config().Ctrl_NormalColor));
  // Were the two colours equal, the checks below could not tell a focused box from another.
  ASSERT_NE(focus, normal);
  dlg.show();
  // Qt gives the keyboard focus to a control of the active window, so the window must be active
  // before the focus is awaited.
  ASSERT_TRUE(WaitForActiveWindow(&dlg));
  ASSERT_TRUE(FocusAndWait(dlg.GetDlgItem(kName)));
  EXPECT_EQ(background(kName), focus);
  EXPECT_EQ(background(kId), normal);

  // Presses at a point, drags by (40, 25) with the left button held, releases, and tells whether
  // the window moved. It then puts the window back, so the calls below start from the same place.
  auto press = [&](QPoint at) {
    const QPoint before = dlg.pos();
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), dlg.mapToGlobal(QPointF(at)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &down);
    // Worked out once, before the move: the window may follow the pointer, and mapToGlobal would
    // then give a different point for the release.
    const QPointF to = dlg.mapToGlobal(QPointF(at + QPoint(40, 25)));
    // A move has no button that caused it, hence NoButton, while the held button stands in the
    // next argument. The release below is the other way round.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(40, 25)), to, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at + QPoint(40, 25)), to, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &up);
    const bool moved = dlg.pos() != before;
    dlg.move(before);
    return moved;
  };
  EXPECT_TRUE(press(QPoint(dlg.width() / 2, 12)));                 // the title strip
  EXPECT_TRUE(press(QPoint(4, dlg.height() / 2)));                 // the left edge
  EXPECT_TRUE(press(QPoint(dlg.width() / 2, dlg.height() - 4)));   // the bottom edge
  EXPECT_FALSE(press(QPoint(dlg.width() / 2, dlg.height() / 2)));  // the middle
}

// The ID and password boxes take 32 characters of their set; the texts refuse a quote.
TEST_F(UserManageTest, TheBoxesRefuseA33rdCharacterAndAQuote) {
  CUserManageDlg& dlg = Dlg();
  ASSERT_TRUE(dlg.Open());
  dlg.OnAdd();
  for (int control : {kId, kPsw, kPsw2}) {
    QWidget* edit = dlg.GetDlgItem(control);
    edit->setFocus();
    // Of the 33 characters typed, 32 remain.
    editinput::Type(edit, QString(33, QChar('a')));
    EXPECT_EQ(dlg.Item<QLineEdit>(control)->text().size(), 32) << control;
    editinput::Type(edit, QStringLiteral("-"));
    EXPECT_EQ(dlg.Item<QLineEdit>(control)->text().size(), 32) << control;
  }
  QWidget* name = dlg.GetDlgItem(kName);
  editinput::Type(name, QStringLiteral("a\"b"));
  EXPECT_EQ(dlg.Item<QLineEdit>(kName)->text(), QStringLiteral("ab"));
}

// Uses the shell fixture directly, because UserManageTest replaces the default password before its
// tests run.
class DefaultPasswordTest : public ShellFixture {};

TEST_F(DefaultPasswordTest, SuperUserWithDefaultMustChangeIt) {
  ASSERT_EQ(core.Users().Login("admin", kBuiltInSuperUserPassword), 0);
  ASSERT_TRUE(SuperUserHasDefaultPassword(skin.Config(), core));
  // Four rounds: an empty password, two that differ, the built-in one again, and a good one. The
  // first three are refused with a box each, which gives the three boxes counted below.
  const std::vector<std::pair<std::string, std::string>> answers{
      {"", ""}, {"New_1", "New_2"}, {kBuiltInSuperUserPassword, kBuiltInSuperUserPassword}, {"New_1", "New_1"}};
  size_t asked = 0;
  const bool goesOn = ForceDefaultPasswordChange(skin.Config(), core, [&](std::string& p, std::string& c) {
    // Ends the questions if the good answer is refused too; without it the index would run past
    // the answers.
    if (asked >= answers.size()) return false;
    p = answers[asked].first;
    c = answers[asked].second;
    ++asked;
    return true;
  });
  EXPECT_TRUE(goesOn);
  EXPECT_EQ(asked, 4u);
  EXPECT_EQ(BoxCount(), 3u);
  ExpectBox(0, Translated("The new password can not be empty!"));
  EXPECT_FALSE(SuperUserHasDefaultPassword(skin.Config(), core));
  EXPECT_EQ(core.Users().Login("admin", "New_1"), 0);
  // One entry for four rounds: the refused ones leave no log.
  ASSERT_EQ(core.logs.size(), 1u);
  EXPECT_NE(core.logs[0].info.find(Translated("Succeed!")), std::string::npos) << core.logs[0].info;
  // The settings file holds the password as a hash, recognised by its prefix.
  EXPECT_NE(IniValue("Version_Info", "SUser_PSW").find("$pbkdf2"), std::string::npos);
}

TEST_F(DefaultPasswordTest, GivingUpEndsTheSessionAndOthersAreNotAsked) {
  ASSERT_EQ(core.Users().Login("admin", kBuiltInSuperUserPassword), 0);
  // An asker that returns false gives up: the call returns false and the password stays as it was.
  EXPECT_FALSE(ForceDefaultPasswordChange(skin.Config(), core, [](std::string&, std::string&) { return false; }));
  EXPECT_TRUE(SuperUserHasDefaultPassword(skin.Config(), core));

  ASSERT_EQ(core.Users().Login("op1", "Secret_1"), 0);
  bool asked = false;
  // The assignment notes the call and also returns true. For an ordinary operator the function
  // returns true without asking.
  EXPECT_TRUE(ForceDefaultPasswordChange(skin.Config(), core, [&](std::string&, std::string&) { return asked = true; }));
  EXPECT_FALSE(asked);
}

// The password dialog as the main dialog runs it: Cancel first, then a good change.
class ScriptedPasswordDlg : public IPasswordModify {
 public:
  // The count goes up before the comparison, so run 1 is cancelled and later runs are confirmed.
  int Run(QWidget*) override { return ++runs == 1 ? platform::IDCANCEL : platform::IDOK; }
  std::string GetOldPassword() override { return kBuiltInSuperUserPassword; }
  std::string GetNewPassword() override { return "Dialog_7"; }
  void SetNotice(const std::string& text) override { notice = text; }
  int runs = 0;
  std::string notice;
};

TEST_F(DefaultPasswordTest, PasswordDialogCancelGivesUpAndOkChanges) {
  ASSERT_EQ(core.Users().Login("admin", kBuiltInSuperUserPassword), 0);
  ScriptedPasswordDlg dialog;
  // Both calls share one dialog, so its run count carries over. Two runs in total show that a
  // cancelled dialog is not put up again within the same call.
  EXPECT_FALSE(ForceDefaultPasswordChange(skin.Config(), core, AskThroughPasswordDialog(dialog, nullptr)));
  EXPECT_TRUE(ForceDefaultPasswordChange(skin.Config(), core, AskThroughPasswordDialog(dialog, nullptr)));
  EXPECT_EQ(dialog.runs, 2);
  EXPECT_EQ(dialog.notice, Translated("The built-in password must be changed."));
  EXPECT_EQ(core.Users().Login("admin", "Dialog_7"), 0);
}

// Over an owner not shown yet (the main window before its first show) the dialog is
// centred on the owner's monitor and shows the line it was given.
TEST_F(DefaultPasswordTest, TheForcedChangeIsCentredOnTheMonitorWithItsLine) {
  ASSERT_EQ(core.Users().Login("admin", kBuiltInSuperUserPassword), 0);
  QWidget owner;
  // Tiny and in the corner, so a dialog centred on the owner instead of its monitor would end up
  // far from the expected place.
  owner.setGeometry(0, 0, 10, 10);
  CPasswordModifyDlg dialog(skin.Config(), &core.Users(), &owner);
  QRect shownAt;
  bool lineShown = false;
  std::string line;
  // Runs while the dialog is up, which is when its place and its line can be read. The returned
  // IDCANCEL closes it.
  skin.script.QueueDialogDriver([&](QDialog* shown) {
    shownAt = shown->geometry();
    lineShown = !dialog.Notice().isHidden();
    line = dialog.Notice().Text();
    return static_cast<int>(platform::IDCANCEL);
  });
  EXPECT_FALSE(ForceDefaultPasswordChange(skin.Config(), core, AskThroughPasswordDialog(dialog, &owner)));
  const QRect work = owner.screen()->availableGeometry();
  // The length is |dx| + |dy|, so 2 allows one pixel each way for the rounding of halved sizes.
  EXPECT_LE((shownAt.center() - work.center()).manhattanLength(), 2);
  EXPECT_TRUE(lineShown);
  EXPECT_EQ(line, Translated("The built-in password must be changed."));
}

}  // namespace
}  // namespace tavix::test
