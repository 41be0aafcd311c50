// The program run in-process over the client core, with the modal seam's double: start-up
// reaches the main dialog, whose login (run here as the main dialog runs it) writes its
// operation-log row, Cancel ends with 0 and writes none, and the program folder is
// prepared (created, seeded) at start, outside the module folder.
#include <sys/stat.h>

#include <QApplication>
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <filesystem>
#include <memory>

#include "app/CClientCoreShell.h"
#include "app/CLoginDlg.h"
#include "app/CLoginThrottle.h"
#include "app/CMainDlg.h"
#include "app/CTavixProjectApp.h"
#include "config/CClientConfig.h"
#include "config/CLogDb.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "tests/BuildPaths.h"
#include "tests/app/StartupSupport.h"
#include "tests/support/EditInput.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SkinProgram.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = TAVIX_RESOURCES_DIR;

// Runs CTavixProjectApp in full but replaces its core, module folder and main window through
// ShellParts. Dialogs and message boxes are answered by script, so each test must queue its
// answers before Run.
class ShellAppTest : public ::testing::Test {
 protected:
  // A program folder as the program's launcher seeds it: the settings file, the skin and
  // the cursor of the build's resources.
  static fs::path SeededFolder() {
    return test::MakeSkinProgram("shellhome");
  }

  ShellParts Parts() {
    ShellParts parts;
    parts.core = [](CClientConfig& config) {
      CoreParts core;
      core.netSdk = &test::QuietSdkApi();
      core.proxy = &test::QuietProxyApi();
      core.vorn = &test::QuietVornApi();
      return std::make_unique<CClientCoreShell>(std::make_unique<CClientCore>(config, std::move(core)), config);
    };
    parts.moduleFolder = module.Path();
    // The main dialog's login, then what the main window sees.
    parts.mainWindow = [this](CMainDlg& dlg, IShellCore& core, CClientConfig& config) {
      // Compares addresses: the dialog must work on the very config object the program passes
      // here, not on an equal copy.
      EXPECT_EQ(&dlg.Config(), &config);
      CLoginThrottle throttle;
      CLoginDlg login(config, core, throttle);
      if (!RunLogin(login, core)) return 0;
      ++mainWindows;
      // The rights are copied into the fixture here because they can be asked only while the shell
      // lives; after Run the checks answer for nobody.
      superUser = IsSuperUser();
      canReboot = HasRight(RIGHT_DEVICE_REBOOT);
      loggedIn = core.Users().CurrentUser().id;
      // A value unlike the 0 of a cancelled login and the 1 of a failed start, so a test can tell
      // from Run's result that the main window was reached.
      return 7;
    };
    return parts;
  }

  // Answers the login dialog: types the name and password and clicks Login, or Cancel.
  void QueueLogin(const std::string& name, const std::string& password) {
    // The driver runs later, when the dialog is shown, so it captures the texts by value.
    // EXPECT_NE does not stop the function, which is why the null check follows. The value
    // returned is the dialog's own result after the click.
    script.QueueDialogDriver([name, password](QDialog* shown) {
      auto* login = dynamic_cast<CLoginDlg*>(shown);
      EXPECT_NE(login, nullptr);
      if (!login) return 0;
      login->SkinSet().userName.setText(QString::fromStdString(name));
      login->SkinSet().password.setText(QString::fromStdString(password));
      test::editinput::Click(&login->SkinSet().ok, Qt::LeftButton);
      return login->result();
    });
  }
  void QueueCancel() {
    // Works like the login driver but clicks Cancel and leaves both fields as they are.
    script.QueueDialogDriver([](QDialog* shown) {
      auto* login = dynamic_cast<CLoginDlg*>(shown);
      EXPECT_NE(login, nullptr);
      if (login) test::editinput::Click(&login->SkinSet().cancel, Qt::LeftButton);
      return login ? login->result() : 0;
    });
  }

  // The operation-log rows of the folder's log database in the months the run touched.
  static std::vector<LogEntry> LogRows(const fs::path& program, time_t from, time_t to) {
    // Opens a database object of its own on the program's Log folder, so the rows are read from
    // what was stored and not from the program's memory.
    CLogDb db;
    db.SetBaseDir((program / "Log").string() + "/");
    std::vector<LogEntry> rows;
    std::set<std::pair<int, int>> months;
    for (const time_t t : {from, to}) {
      struct tm local {};
      localtime_r(&t, &local);
      // Skips the second time when both fall in one month, otherwise its rows would be counted
      // twice. A run that starts on the last evening of January and ends in February queries both
      // months.
      if (!months.insert({local.tm_year + 1900, local.tm_mon + 1}).second) continue;
      LogQuery query;
      query.year = local.tm_year + 1900;
      query.month = local.tm_mon + 1;
      EXPECT_EQ(db.Query(query), 0);
      rows.insert(rows.end(), query.results.begin(), query.results.end());
    }
    return rows;
  }

  // Declared before scope, which points at it; members are destroyed in reverse, so the scope ends
  // while the script still exists.
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
  test::StartupModuleFolder module;
  // These start values remain when the main window is not reached, so 0 here proves that the login
  // did not go through.
  int mainWindows = 0;
  bool superUser = false;
  bool canReboot = false;
  std::string loggedIn;
};

TEST_F(ShellAppTest, TheSuperUserLogsInAndTheLogHoldsLoginSucceed) {
  const fs::path program = SeededFolder();
  test::ScopedEnv home("TAVIX_HOME", program.string());
  QueueLogin("admin", "qelvo");
  // Taken just before and after Run, the two times bound the row's time stamp and tell LogRows
  // which months to read.
  const time_t from = std::time(nullptr);
  EXPECT_EQ(CTavixProjectApp(Parts()).Run(), 7);
  const time_t to = std::time(nullptr);
  EXPECT_EQ(mainWindows, 1);
  EXPECT_EQ(loggedIn, "admin");
  EXPECT_TRUE(superUser);
  EXPECT_TRUE(canReboot);
  // The checks answer for nobody once the shell is gone.
  EXPECT_FALSE(HasRight(RIGHT_DEVICE_MANAGE));
  EXPECT_TRUE(script.CallsOf(ui::ModalKind::MessageBox).empty());

  const std::vector<LogEntry> rows = LogRows(program, from, to);
  // ASSERT, not EXPECT, because the lines below index rows[0], which would be invalid on an empty
  // list.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].logType, 0);
  EXPECT_EQ(rows[0].subType, 0);
  EXPECT_EQ(rows[0].information, "Login Succeed!");
  EXPECT_EQ(rows[0].userId, "admin");
  EXPECT_GE(rows[0].updateTime, from);
  EXPECT_LE(rows[0].updateTime, to);
  EXPECT_EQ(rows[0].startTime, rows[0].updateTime);
}

TEST_F(ShellAppTest, CancelEndsWithZeroAndWritesNoRow) {
  const fs::path program = SeededFolder();
  test::ScopedEnv home("TAVIX_HOME", program.string());
  QueueCancel();
  const time_t from = std::time(nullptr);
  EXPECT_EQ(CTavixProjectApp(Parts()).Run(), 0);
  EXPECT_EQ(mainWindows, 0);
  EXPECT_TRUE(LogRows(program, from, std::time(nullptr)).empty());
  EXPECT_EQ(platform::GetPrivateProfileString("Login_Info", "UserName", "<none>", 1024,
                                              (program / "Tavix_Config.ini").string()),
            "");
}

TEST_F(ShellAppTest, AWrongPasswordKeepsTheProgramAtTheLogin) {
  const fs::path program = SeededFolder();
  test::ScopedEnv home("TAVIX_HOME", program.string());
  // Queued ahead because the box opens inside the first click, while the dialog's driver is still
  // running.
  script.QueueMessageBoxAnswer(platform::IDOK);
  script.QueueDialogDriver([](QDialog* shown) {
    auto* login = dynamic_cast<CLoginDlg*>(shown);
    if (!login) return 0;
    login->SkinSet().userName.setText("admin");
    login->SkinSet().password.setText("nope");
    test::editinput::Click(&login->SkinSet().ok, Qt::LeftButton);
    // The dialog must survive the failed attempt. Only the password is typed again, and the 7 from
    // Run then shows that the second click logged in through the same dialog.
    EXPECT_TRUE(login->isVisible());
    login->SkinSet().password.setText("qelvo");
    test::editinput::Click(&login->SkinSet().ok, Qt::LeftButton);
    return login->result();
  });
  EXPECT_EQ(CTavixProjectApp(Parts()).Run(), 7);
  const std::vector<ui::ModalCall> boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Password is wrong!");
  EXPECT_EQ(boxes[0].caption, "Tavix");
}

TEST_F(ShellAppTest, WithoutTavixHomeTheProgramFolderIsTheUsersDataFolder) {
  const fs::path home = test::MakeTempDir("userhome");
  // nullopt unsets the variable for the test. With TAVIX_HOME and XDG_DATA_HOME both gone, the
  // folder must come from HOME, which points at an empty temporary folder and keeps the real
  // user's data out of it.
  test::ScopedEnv tavixHome("TAVIX_HOME", std::nullopt);
  test::ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
  test::ScopedEnv userHome("HOME", home.string());
  const fs::path folder = home / ".local" / "share" / "tavix";
  ASSERT_FALSE(fs::exists(folder));
  // The test binary's folder may already hold a settings file, so its presence is noted before the
  // run and compared afterwards instead of being expected to be absent. The contents are not
  // compared.
  const bool moduleHadSettings = fs::exists(fs::path(platform::ModuleFolder()) / "Tavix_Config.ini");
  // The test binary's folder ships no skin: the login reports its missing picture.
  script.QueueMessageBoxAnswer(platform::IDOK);
  script.QueueDialogResult(platform::IDCANCEL);
  EXPECT_EQ(CTavixProjectApp(Parts()).Run(), 0);
  ASSERT_TRUE(fs::is_directory(folder));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: the owner has full access, group
  // and others have none.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The settings were saved there, and nothing was written beside the executable.
  EXPECT_TRUE(fs::exists(folder / "Tavix_Config.ini"));
  EXPECT_EQ(fs::exists(fs::path(platform::ModuleFolder()) / "Tavix_Config.ini"), moduleHadSettings);
}

TEST_F(ShellAppTest, AProgramFolderThatCannotBeMadeEndsWithAMessage) {
  const fs::path base = test::MakeTempDir("blocked");
  // A plain file stands where a parent folder would have to be, so creating the path below it
  // fails whatever rights the test runs with.
  ASSERT_TRUE(test::WriteFile(base / "file", "x"));
  test::ScopedEnv home("TAVIX_HOME", (base / "file" / "tavix").string());
  script.QueueMessageBoxAnswer(platform::IDOK);
  EXPECT_EQ(CTavixProjectApp(Parts()).Run(), 1);
  const std::vector<ui::ModalCall> boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find((base / "file" / "tavix").string()), std::string::npos) << boxes[0].text;
  // The type also carries button bits, so only the icon part is compared.
  EXPECT_EQ(boxes[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
  // No dialog was opened at all, so the program ended before the login and not because of it.
  EXPECT_TRUE(script.CallsOf(ui::ModalKind::Dialog).empty());
  EXPECT_EQ(mainWindows, 0);
}

}  // namespace
}  // namespace tavix
