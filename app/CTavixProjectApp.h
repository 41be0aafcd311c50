#pragma once
// The program from start to end: prepares the program folder and the configuration object,
// installs the keyboard hook, makes sure only one copy runs, checks the decoder library,
// registers the shipped control files, gives the configuration the super user's data
// folder, builds the client core and runs the main dialog (which asks the operator to log
// in). Then it takes everything down again in reverse order.
//
// Nothing is installed for faults: on Linux a crash shows no box, and the tray icon goes
// with the process.
//
// Tests run it in-process with parts of their own: a core, the run of the main dialog, the
// folder the libraries are looked for in, and the modal seam's double installed around Run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CMainDlg.h"

class QWidget;

namespace tavix {

namespace platform {
class SingleInstanceLock;
}
namespace ui {
class KeyboardHook;
}

class CClientConfig;
class CClientCoreShell;
class CLoginDlg;
class IShellCore;

struct ShellParts {
  // Builds the program's core over the configuration object. Empty: the program's own
  // client core.
  std::function<std::unique_ptr<CClientCoreShell>(CClientConfig& config)> core;
  // The main dialog's parts. Empty: the program's own.
  std::function<MainDlgParts()> mainDlgParts;
  // Runs the main dialog that start-up built (it is the application's main window while
  // this runs); the result is the exit code. Empty: CMainDlg::Run.
  std::function<int(CMainDlg& dlg, IShellCore& core, CClientConfig& config)> mainWindow;
  // The folder of the decoder library and the control libraries. Empty: the module folder.
  std::string moduleFolder;
  // The system's version class; below 0: GetOsVersionClass().
  int versionClass = -1;
};

// A control file the program registers at start and the library it maps to.
struct ControlFileEntry {
  const char* name;     // the control file's name ("vistagrid.dsx")
  const char* library;  // the library in the module folder
};

class CTavixProjectApp {
 public:
  // The single-instance lock's name, and the decoder library start-up looks for.
  static constexpr const char* kInstanceName = "Tavix_2009";
  static constexpr const char* kDecoderLibrary = "JqDecode.dso";

  explicit CTavixProjectApp(ShellParts parts = {});
  // Releases the single-instance lock.
  ~CTavixProjectApp();
  CTavixProjectApp(const CTavixProjectApp&) = delete;
  CTavixProjectApp& operator=(const CTavixProjectApp&) = delete;

  // Needs a QApplication. The exit code: the main dialog's; 1 when start-up ends early
  // (program folder, second copy, decoder library, control files; a message was shown).
  int Run();

  // The control files in registration order.
  static const std::vector<ControlFileEntry>& ControlFiles();

  // Start-up steps; false ends start-up (a message was shown).
  bool CheckDecoderLibrary();
  bool RegisterControls();

  // The three key actions of the keyboard hook, each given the window the key arrived at.
  // Escape in the main dialog sends it WM_ESCAPE_KEY; elsewhere nothing.
  void OnEscapeKey(QWidget* active);
  // Opens the help of the active window (see HelpAction).
  void OnHelpKey(QWidget* active);
  // Enter in the main dialog's login dialog logs in.
  void OnEnterKey(QWidget* active);

  // F1 with a help file: nothing when the file does not exist; a compiled help file
  // (".chm", any case) opens the page through ShowHelpTopic, and nothing without a page;
  // any other file is opened through the shell. True when something was opened.
  static bool HelpAction(const std::string& helpFile, const std::string& page);
  // Runs the login action when the active window is the login dialog; true when it ran.
  static bool EnterAction(QWidget* active, CLoginDlg* login);

  // The main dialog while it runs, else null.
  CMainDlg* MainWindow() const { return mainDlg_; }
  // For tests: makes a main dialog of their own the application's main window.
  void SetMainWindow(CMainDlg* dlg) { mainDlg_ = dlg; }
  // The keyboard hook (installed during Run); tests may install it themselves.
  ui::KeyboardHook& KeyHook();

 private:
  std::string ModuleFolder() const;

  ShellParts parts_;
  std::unique_ptr<ui::KeyboardHook> keyHook_;
  std::unique_ptr<platform::SingleInstanceLock> instanceLock_;  // held for the process's life
  CMainDlg* mainDlg_ = nullptr;
};

// The login run of the main window: runs the dialog; after a login writes the operation
// log entry "Login Succeed!" (type 0, sub type 0) and returns true.
bool RunLogin(CLoginDlg& login, IShellCore& core);

}  // namespace tavix
