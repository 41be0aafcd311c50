// Start-up: one copy only, the decoder library, the control files in their order (the
// first failure ends start-up with its message, later files stay unregistered), the super
// user's folder, the main dialog as the main window, and the keyboard hook's three keys.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CClientCoreShell.h"
#include "app/CLoginDlg.h"
#include "app/CLoginThrottle.h"
#include "app/CMainDlg.h"
#include "app/CTavixProjectApp.h"
#include "config/CClientConfig.h"
#include "config/CMonitorStateFile.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "platform/ShellOpen.h"
#include "platform/SingleInstance.h"
#include "platform/com/ComRegistry.h"
#include "tests/BuildPaths.h"
#include "tests/app/StartupSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/KeyboardHook.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

const fs::path kResourceFolder = TAVIX_RESOURCES_DIR;
// The test binary's own folder, where the fixture libraries lie. It is worked out during static
// initialisation, before main runs.
const fs::path kTests = platform::ModuleFolder();

// The class ids of the program's controls, by control file.
const std::map<std::string, std::string> kClassIds = {
    {"atlaseditor.dsx", "{A4FF7CCD-EF06-4258-A69D-E5A99C960F71}"},
    {"atlasviewer.dsx", "{2C6396FA-6345-45DD-A540-A5FEDEA76209}"},
    {"paramdesk.dsx", "{36882C4A-564B-4A12-9358-715302D152EC}"},
    {"extrapages.dsx", "{BE47FCE2-A985-48FD-89DA-D1FD77742227}"},
    {"lenssetup.dsx", "{4A75457C-9F57-4E9B-A128-89523F5044B4}"},
    {"lenspanel.dsx", "{F46D1E93-5CC3-4E1E-836E-369779FFD061}"},
    {"optionhost.dsx", "{58A60D5B-23AE-4161-B25C-7054DA44FE5C}"},
    {"chronosel.dsx", "{990BA5F0-FA53-4925-9402-5CA695D0EDE2}"},
};

// Gives the fully encoded form that the launcher receives, so the strings can be compared
// directly; a space in a path, for example, becomes %20.
std::string Url(const fs::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

// A key as the window system delivers it, to the widget's window.
void Key(QWidget& top, QEvent::Type type, int key) {
  // Asking for the id forces the native window into being. A widget that was never shown may have
  // none, and windowHandle() would then return null.
  top.winId();
  QKeyEvent event(type, key, Qt::NoModifier);
  QCoreApplication::sendEvent(top.windowHandle(), &event);
}

// Records the application messages and key events a widget receives.
class Receiver : public QObject {
 public:
  // An event filter sees an event before the watched object does. Qt drops the filter when the
  // receiver is destroyed, so a receiver may live shorter than its widget.
  explicit Receiver(QObject* watched) { watched->installEventFilter(this); }
  std::vector<uint32_t> messages;
  std::vector<std::pair<QEvent::Type, int>> keys;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (const platform::AppMessageEvent* message = platform::AppMessageEvent::From(event)) {
      messages.push_back(message->message());
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      keys.emplace_back(event->type(), static_cast<QKeyEvent*>(event)->key());
    }
    // Lets the event go on to the widget, so recording does not change what the test observes.
    return false;
  }
};

// Runs the whole application object against a temporary program folder, with scripted message
// boxes and a launcher that only records. A test builds its parts with Parts(), may set
// inMainWindow to act while the main dialog exists, and calls Run(). It then checks the exit code,
// the boxes and the registry file.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    // The settings are a private copy, so a run can change them freely. The skin folder is only a
    // link, so anything written below it would land in the shared resources.
    fs::copy_file(kResourceFolder / "Tavix_Config.ini", program / "Tavix_Config.ini");
    fs::create_directory_symlink(kResourceFolder / "Skin", program / "Skin");
    previousLauncher_ =
        platform::SetProcessLauncher([this](const std::string&, const std::vector<std::string>& args) {
          // Keeps only the arguments, not the program's name, and reports success without starting
          // anything.
          opened.insert(opened.end(), args.begin(), args.end());
          return true;
        });
  }
  // The installed launcher captures this fixture, so the previous one has to be back before the
  // fixture is gone.
  ~StartupTest() override { platform::SetProcessLauncher(std::move(previousLauncher_)); }

  // The program's parts over a quiet core; the main dialog's run is the test's.
  ShellParts Parts(const std::string& moduleFolder) {
    ShellParts parts;
    // A factory, not a finished core, because the core needs the configuration, which the
    // application hands over when it calls this.
    parts.core = [](CClientConfig& config) {
      CoreParts core;
      core.netSdk = &test::QuietSdkApi();
      core.proxy = &test::QuietProxyApi();
      core.vorn = &test::QuietVornApi();
      return std::make_unique<CClientCoreShell>(std::make_unique<CClientCore>(config, std::move(core)), config);
    };
    parts.moduleFolder = moduleFolder;
    // Stands in for the main dialog's own run and is called from inside Run(), so app_ is set
    // here. The checks at its start hold for each test that gets this far; the test's own step
    // comes after them. Its result 5 becomes the exit code, which tells a full start from a failed
    // one, which gives 1.
    parts.mainWindow = [this](CMainDlg& dlg, IShellCore&, CClientConfig& config) {
      ++mainWindows;
      EXPECT_EQ(app_->MainWindow(), &dlg);
      EXPECT_EQ(config.UserDataDir, config.ProgramDir);  // the super user's folder
      EXPECT_TRUE(app_->KeyHook().Installed());
      // The lock refuses a second holder even within the same process, so no second program is
      // needed to show that it is held.
      platform::SingleInstanceLock second;
      EXPECT_EQ(second.Acquire(CTavixProjectApp::kInstanceName), platform::SingleInstanceLock::Result::AlreadyRunning);
      if (inMainWindow) inMainWindow(dlg, config);
      return 5;
    };
    return parts;
  }

  // Runs one application from construction to destruction. app_ is valid only while app.Run() is
  // active, which is when the main window callback reads it. The two checks afterwards show that
  // Run() itself clears the main window and removes the hook, since the application object still
  // exists at that point.
  int Run(ShellParts parts) {
    CTavixProjectApp app(std::move(parts));
    app_ = &app;
    const int code = app.Run();
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_FALSE(app.KeyHook().Installed());
    app_ = nullptr;
    return code;
  }

  // The controls whose classes the registry file holds.
  std::set<std::string> Registered() {
    // Reads the registry file as an ini file, with one section per class id. A missing section or
    // file gives the empty default and is not counted. The video grid has no entry in kClassIds,
    // so its registration does not show up here.
    std::set<std::string> names;
    for (const auto& [name, id] : kClassIds) {
      const std::string library = platform::GetPrivateProfileString("CLSID\\" + id, "InprocServer32", "", 1024,
                                                                    (program / com::kRegistryFileName).string());
      if (!library.empty()) names.insert(name);
    }
    return names;
  }

  std::vector<ui::ModalCall> Boxes() { return script.CallsOf(ui::ModalKind::MessageBox); }

  // The order of these members matters. The folder must exist before TAVIX_HOME points to it, and
  // the script before the scope that installs it; destruction undoes them in reverse.
  fs::path program = test::MakeTempDir("startuphome");
  test::ScopedEnv home{"TAVIX_HOME", program.string()};
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
  // Optional step for a test; when left empty, the main window callback makes just its own checks.
  std::function<void(CMainDlg&, CClientConfig&)> inMainWindow;
  int mainWindows = 0;
  std::vector<std::string> opened;
  CTavixProjectApp* app_ = nullptr;

 private:
  platform::ProcessLauncher previousLauncher_;
};

TEST_F(StartupTest, AFullStartRegistersEveryControlAndRunsTheMainDialog) {
  test::StartupModuleFolder module;
  EXPECT_EQ(Run(Parts(module.Path())), 5);
  EXPECT_EQ(mainWindows, 1);
  EXPECT_TRUE(Boxes().empty());
  std::set<std::string> all;
  for (const auto& entry : kClassIds) all.insert(entry.first);
  EXPECT_EQ(Registered(), all);
  // Each class maps to its library in the module folder.
  EXPECT_EQ(com::LookupClassLibrary(kClassIds.at("optionhost.dsx")), module.Path() + "liboptionhost.so");
  // The lock ends with the program.
  platform::SingleInstanceLock next;
  // Run() has destroyed its application by now, so the name can be taken again.
  EXPECT_EQ(next.Acquire(CTavixProjectApp::kInstanceName), platform::SingleInstanceLock::Result::Acquired);
}

TEST_F(StartupTest, ASecondCopyShowsTavixIsRunningAndStartsNothing) {
  test::StartupModuleFolder module;
  // The test itself plays the first copy by holding the lock throughout the run.
  platform::SingleInstanceLock first;
  ASSERT_EQ(first.Acquire(CTavixProjectApp::kInstanceName), platform::SingleInstanceLock::Result::Acquired);
  EXPECT_EQ(Run(Parts(module.Path())), 1);
  EXPECT_EQ(mainWindows, 0);
  const std::vector<ui::ModalCall> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Tr("Tavix Is Running!"));
  // The type also carries other flags such as the buttons, so the icon bits are masked out before
  // comparing.
  EXPECT_EQ(boxes[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
  // No dialog at all means that start-up ended before the login was offered.
  EXPECT_TRUE(script.CallsOf(ui::ModalKind::Dialog).empty());
  EXPECT_TRUE(Registered().empty());
  EXPECT_TRUE(first.Held());  // the first copy is undisturbed
}

TEST_F(StartupTest, TheFirstMissingPieceEndsStartUpWithItsMessage) {
  const fs::path noEntry = kTests / "libfixture_control_noentry.so";
  const fs::path fails = kTests / "libfixture_control_fails.so";
  struct Case {
    const char* title;
    std::map<std::string, fs::path> replace;
    bool decoderLibrary;
    std::string message;
    // Holds the files that come before the failing one in the program's order. With the video grid
    // missing, these are the two atlas files; with lenssetup.dsx failing, paramdesk.dsx and
    // extrapages.dsx are added, because they follow the grid. The grid itself is not listed, since
    // Registered() does not know it.
    std::set<std::string> registered;
  } cases[] = {
      {"no decoder library", {}, false, "Can't find JqDecode.dso", {}},  // the language file's texts are trimmed
      {"no registration entry",
       {{"lenssetup.dsx", noEntry}},
       true,
       "lenssetup.dsxLoaded Faild!",
       {"atlaseditor.dsx", "atlasviewer.dsx", "paramdesk.dsx", "extrapages.dsx"}},
      {"registration fails", {{"atlaseditor.dsx", fails}}, true, "atlaseditor.dsxLoaded Faild!", {}},
      {"video grid missing", {{"vistagrid.dsx", fs::path()}}, true, "vistagrid.dsxLoaded Faild!",
       {"atlaseditor.dsx", "atlasviewer.dsx"}},
      {"last file missing",
       {{"chronosel.dsx", fs::path()}},
       true,
       "chronosel.dsxLoaded Faild!",
       {"atlaseditor.dsx", "atlasviewer.dsx", "paramdesk.dsx", "extrapages.dsx", "lenssetup.dsx", "lenspanel.dsx",
        "optionhost.dsx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // All cases share one program folder, so classes registered by the previous case would
    // otherwise be counted again.
    fs::remove(program / com::kRegistryFileName);
    // The script collects calls across runs; without this the second case would find two boxes.
    script.ClearCalls();
    test::StartupModuleFolder module(c.replace, c.decoderLibrary);
    EXPECT_EQ(Run(Parts(module.Path())), 1);
    EXPECT_EQ(mainWindows, 0);
    const std::vector<ui::ModalCall> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
    EXPECT_EQ(Registered(), c.registered);
  }
}

TEST_F(StartupTest, AboveVersionClassTwoNoControlFileIsRegistered) {
  std::map<std::string, fs::path> none;
  // Leaves every control file out of the module folder. Any attempt to load one would bring up an
  // error box and exit code 1, so a result of 5 proves that the step was skipped.
  for (const ControlFileEntry& file : CTavixProjectApp::ControlFiles()) none[file.name] = fs::path();
  test::StartupModuleFolder module(none);
  ShellParts parts = Parts(module.Path());
  parts.versionClass = 3;
  EXPECT_EQ(Run(std::move(parts)), 5);
  EXPECT_EQ(mainWindows, 1);
  EXPECT_TRUE(Boxes().empty());
  // Stricter than an empty Registered(): the registry file must not have been created at all.
  EXPECT_FALSE(fs::exists(program / com::kRegistryFileName));
}

TEST_F(StartupTest, EscapeInTheMainDialogSendsItTheEscapeMessageAndElsewhereNothing) {
  test::StartupModuleFolder module;
  inMainWindow = [](CMainDlg& dlg, CClientConfig&) {
    Receiver main(&dlg);
    QDialog other;
    // The message depends on which window gets the key, not just on the main dialog being there.
    Key(other, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(main.messages.empty());
    // Escape acts on the press only, unlike F1 and Enter below, which act on the release.
    Key(dlg, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_TRUE(main.messages.empty());
    Key(dlg, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(main.messages, std::vector<uint32_t>{platform::WM_ESCAPE_KEY});  // sent, not posted
  };
  EXPECT_EQ(Run(Parts(module.Path())), 5);
  EXPECT_EQ(mainWindows, 1);
}

TEST_F(StartupTest, F1OpensTheMainDialogsTabledPageAndEnterReleasesAreConsumed) {
  test::StartupModuleFolder module;
  const fs::path help = test::MakeTempDir("help");
  // Capturing by reference works because the function is called inside Run(), while these locals
  // still exist. A failed ASSERT leaves only this function, and the run then ends normally with
  // the failure recorded.
  inMainWindow = [&](CMainDlg& dlg, CClientConfig& config) {
    config.CurHelpFile = (help / "Tavix.chm").string();
    ASSERT_TRUE(test::WriteFile(help / "Tavix.chm", "chm"));
    const std::string page = "InterFace.htm";
    // Pages are looked up in a folder beside the help file that bears its name without the
    // extension: Tavix.chm leads to Tavix/InterFace.htm.
    ASSERT_TRUE(test::WriteFile(help / "Tavix" / page, "<html/>"));
    Key(dlg, QEvent::KeyRelease, Qt::Key_F1);
    EXPECT_EQ(opened, std::vector<std::string>{Url(help / "Tavix" / page)});

    // A window that is none of the table's opens nothing.
    opened.clear();
    QDialog other;
    Key(other, QEvent::KeyRelease, Qt::Key_F1);
    EXPECT_TRUE(opened.empty());

    // Enter: the press reaches the window, the release never does.
    Receiver keys(&dlg);
    Key(dlg, QEvent::KeyPress, Qt::Key_Return);
    Key(dlg, QEvent::KeyRelease, Qt::Key_Return);
    Key(dlg, QEvent::KeyRelease, Qt::Key_Enter);
    // Return and the keypad's Enter are different key codes in Qt, and both releases must be held
    // back. Of the three events sent, just the first press remains.
    const std::vector<std::pair<QEvent::Type, int>> expected = {{QEvent::KeyPress, Qt::Key_Return}};
    EXPECT_EQ(keys.keys, expected);
  };
  EXPECT_EQ(Run(Parts(module.Path())), 5);
  EXPECT_EQ(mainWindows, 1);
}

TEST_F(StartupTest, TheHelpActionOpensCompiledHelpByPageAndOtherFilesThroughTheShell) {
  const fs::path help = test::MakeTempDir("helpfiles");
  ASSERT_TRUE(test::WriteFile(help / "Tavix.CHM", "chm"));
  ASSERT_TRUE(test::WriteFile(help / "Tavix" / "Ptz.htm", "<html/>"));
  ASSERT_TRUE(test::WriteFile(help / "lower.chm", "chm"));
  ASSERT_TRUE(test::WriteFile(help / "lower" / "InterFace.htm", "<html/>"));
  ASSERT_TRUE(test::WriteFile(help / "Manual.pdf", "pdf"));
  fs::create_directories(help / "Folder.chm");
  // The page matters only for compiled help, which is recognised by its extension in either case.
  // Manual.pdf opens as itself with or without a page. An empty expected text means that nothing
  // may be opened.
  struct Case {
    fs::path file;
    std::string page;
    std::string expected;
  } cases[] = {
      {help / "Tavix.CHM", "Ptz.htm", Url(help / "Tavix" / "Ptz.htm")},
      {help / "lower.chm", "InterFace.htm", Url(help / "lower" / "InterFace.htm")},  // lower case works
      {help / "Tavix.CHM", "", ""},                                                  // no matching window
      {help / "Manual.pdf", "Ptz.htm", Url(help / "Manual.pdf")},                    // through the shell
      {help / "Manual.pdf", "", Url(help / "Manual.pdf")},
      {help / "Missing.chm", "Ptz.htm", ""},                                         // no file: nothing
      {help / "Missing.pdf", "", ""},
      {help / "Folder.chm", "Ptz.htm", ""},                                          // not a file
      {"", "Ptz.htm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + " " + c.page);
    opened.clear();
    // The result must agree with what happened: true exactly when something was handed to the
    // launcher.
    EXPECT_EQ(CTavixProjectApp::HelpAction(c.file.string(), c.page), !c.expected.empty());
    EXPECT_EQ(opened, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
  }
}

// Enter in the login dialog runs its login action; in any other window it does not.
class StartupEnterTest : public test::ShellFixture {};

TEST_F(StartupEnterTest, EnterInTheLoginDialogLogsIn) {
  CLoginThrottle throttle;
  CLoginDlg login(skin.Config(), core, throttle);
  QDialog other;
  login.SkinSet().userName.setText("admin");
  login.SkinSet().password.setText("qelvo");
  // Three refusals: another window has the key, there is no login dialog, or there is no window.
  // The fields are already filled in, so a login run by mistake would show up as a current user.
  EXPECT_FALSE(CTavixProjectApp::EnterAction(&other, &login));
  EXPECT_FALSE(CTavixProjectApp::EnterAction(&login, nullptr));
  EXPECT_FALSE(CTavixProjectApp::EnterAction(nullptr, &login));
  EXPECT_EQ(core.Users().CurrentUser().id, "");
  // The login completes within the call, so the user and the dialog's result can be checked
  // straight away.
  EXPECT_TRUE(CTavixProjectApp::EnterAction(&login, &login));
  EXPECT_EQ(core.Users().CurrentUser().id, "admin");
  EXPECT_EQ(login.result(), platform::IDOK);
}

TEST_F(StartupEnterTest, WithoutAMainDialogTheKeysDoNothingButEnterIsStillConsumed) {
  CTavixProjectApp app;
  // This application is never run, so it has no main dialog, and the hook has to be installed by
  // hand.
  ASSERT_TRUE(app.KeyHook().Install());
  CLoginThrottle throttle;
  CLoginDlg login(skin.Config(), core, throttle);
  login.SkinSet().userName.setText("admin");
  login.SkinSet().password.setText("qelvo");
  Receiver keys(&login);
  Key(login, QEvent::KeyPress, Qt::Key_Escape);
  Key(login, QEvent::KeyRelease, Qt::Key_F1);
  Key(login, QEvent::KeyRelease, Qt::Key_Return);
  EXPECT_TRUE(keys.messages.empty());
  EXPECT_EQ(core.Users().CurrentUser().id, "");
  EXPECT_EQ(BoxCount(), 0u);
  // Escape and F1 pass through to the dialog untouched. The Return release is missing because the
  // hook takes it even when it has no action to run.
  const std::vector<std::pair<QEvent::Type, int>> expected = {{QEvent::KeyPress, Qt::Key_Escape},
                                                              {QEvent::KeyRelease, Qt::Key_F1}};
  EXPECT_EQ(keys.keys, expected);
  // Run() normally removes the hook; here the test has to do it.
  app.KeyHook().Remove();
}

// The last monitor state make run seeds: a nine-window split with the demonstration
// channels in windows 0 to 8 (recorder 1001 channels 1-4, recorder 1002 channels 1-4, the
// camera 1003).
TEST(DemoMonitorStateTest, TheDemoStateBindsNineWindowsToTheDemoChannels) {
  CMonitorStateFile file;
  ASSERT_EQ(file.Load(std::string(TAVIX_SOURCE_DIR) + "/resources/demo/LastMonitor.xml"), 0);
  EXPECT_EQ(file.windowType, 9);
  EXPECT_EQ(file.fullWindow, 0);
  const int devices[] = {1001, 1001, 1001, 1001, 1002, 1002, 1002, 1002, 1003};
  // Channel ids count from zero, so a recorder's channel 1 is stored as 0. Window 4, for example,
  // shows device 1002 with channel 0, the first channel of the second recorder.
  const int channels[] = {0, 1, 2, 3, 0, 1, 2, 3, 0};
  for (int w = 0; w < 9; ++w) {
    // A fresh list for each window, so the size of 1 counts this window's items alone.
    std::vector<MonitorWndItem> items;
    file.GetWindows(w, -1, items);
    ASSERT_EQ(items.size(), 1u) << w;
    EXPECT_EQ(items[0].windowIndex, w);
    EXPECT_EQ(items[0].subWindow, 0);
    EXPECT_EQ(items[0].deviceId, devices[w]);
    EXPECT_EQ(items[0].channelId, channels[w]);
  }
  std::vector<MonitorWndItem> none;
  // Index 9 is the first one past the nine windows, and asking for it simply yields no items.
  file.GetWindows(9, -1, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace tavix
