#pragma once
// The program from start to end: prepares the program folder, builds the configuration
// object and the client core, asks the operator to log in (Cancel ends the program with
// exit code 0 and writes nothing), writes "Login Succeed!" to the operation log, runs the
// main window, and takes everything down again in reverse order.
//
// Tests run it in-process with parts of their own: a core, a main window, and the modal
// seam's double installed around Run.
#include <functional>
#include <memory>

namespace tavix {

class CClientConfig;
class CLoginDlg;
class IShellCore;

struct ShellParts {
  // Builds the core's shell view over the configuration object. Empty: the program's own
  // client core.
  std::function<std::unique_ptr<IShellCore>(CClientConfig& config)> core;
  // Runs the main window after the login; its result is the exit code. Empty: the program
  // ends after the login.
  std::function<int(IShellCore& core, CClientConfig& config, CLoginDlg& login)> mainWindow;
};

class CTavixProjectApp {
 public:
  explicit CTavixProjectApp(ShellParts parts = {});
  ~CTavixProjectApp();
  CTavixProjectApp(const CTavixProjectApp&) = delete;
  CTavixProjectApp& operator=(const CTavixProjectApp&) = delete;

  // Needs a QApplication. The exit code: 0 after a cancelled login or a normal end, 1 when
  // the program folder cannot be prepared.
  int Run();

 private:
  ShellParts parts_;
};

// The login run of the main window: runs the dialog; after a login writes the operation
// log entry "Login Succeed!" (type 0, sub type 0) and returns true.
bool RunLogin(CLoginDlg& login, IShellCore& core);

}  // namespace tavix
