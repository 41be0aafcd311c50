/*
 * Runs the program from start-up to teardown and handles its three global keys. Run goes through
 * the start-up checks in a fixed order, builds the core and then the main dialog over it, and
 * undoes this in reverse. While the main dialog exists, mainDlg_ points to it; the key handlers do
 * nothing when it is null. The configuration object is shared by the core, the dialog and the
 * rights source, so it is destroyed after all of them have let go of it.
 */
#include "app/CTavixProjectApp.h"

#include <QCoreApplication>
#include <filesystem>
#include <string>

#include "app/CClientCoreShell.h"
#include "app/CLoginDlg.h"
#include "app/IAutoRunCore.h"
#include "app/IShellCore.h"
#include "app/ProgramFolder.h"
#include "app/ProgramPanels.h"
#include "app/SignalExit.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "platform/SingleInstance.h"
#include "platform/com/ControlRegistration.h"
#include "ui/CSkinDialog.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/base/Product.h"
#include "ui/base/SystemUtils.h"
#include "ui/kit/ContextHelp.h"
#include "ui/kit/KeyboardHook.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

std::unique_ptr<CClientCoreShell> MakeProgramCore(CClientConfig& config) {
  return std::make_unique<CClientCoreShell>(std::make_unique<CClientCore>(config), config);
}

// Platform message boxes go through the modal seam while the shell runs.
class SeamScope {
 public:
  SeamScope() : previous_(ui::InstallModalSeam()) {}
  // Puts back the handler that was in place before, so scopes must end in the reverse order of
  // their start. Copying is deleted because a copy would restore it a second time.
  ~SeamScope() { platform::SetMessageBoxHandler(previous_); }
  SeamScope(const SeamScope&) = delete;
  SeamScope& operator=(const SeamScope&) = delete;

 private:
  platform::MessageBoxHandler previous_;
};

void ErrorBox(const std::string& text) {
  ui::ModalMessageBox(nullptr, text, Tr(kProductName), platform::MB_OK | platform::MB_ICONERROR);
}

}  // namespace

CTavixProjectApp::CTavixProjectApp(ShellParts parts) : parts_(std::move(parts)) {}
CTavixProjectApp::~CTavixProjectApp() = default;

bool RunLogin(CLoginDlg& login, IShellCore& core) {
  // A cancelled login returns before the log call, so the operation log gets an entry for a
  // successful one only.
  if (login.Run() != platform::IDOK) return false;
  core.WriteAppLog(0, 0, Tr("Login Succeed!"), std::string());
  return true;
}

const std::vector<ControlFileEntry>& CTavixProjectApp::ControlFiles() {
  static const std::vector<ControlFileEntry> files = {
      {"atlaseditor.dsx", "libatlaseditor.so"}, {"atlasviewer.dsx", "libatlasviewer.so"},
      {"vistagrid.dsx", "libvistagrid.so"},     {"paramdesk.dsx", "libparamdesk.so"},
      {"extrapages.dsx", "libextrapages.so"},   {"lenssetup.dsx", "liblenssetup.so"},
      {"lenspanel.dsx", "liblenspanel.so"},     {"optionhost.dsx", "liboptionhost.so"},
      {"chronosel.dsx", "libchronosel.so"},
  };
  return files;
}

std::string CTavixProjectApp::ModuleFolder() const {
  std::string folder = parts_.moduleFolder.empty() ? platform::ModuleFolder() : parts_.moduleFolder;
  // The closing slash lets callers append a file name directly. An empty folder stays empty, as a
  // lone slash would point at the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Built on first use and then kept. The actions capture this, so the application object must
// outlive the installed hook.
ui::KeyboardHook& CTavixProjectApp::KeyHook() {
  if (!keyHook_) {
    ui::KeyboardHook::Actions actions;
    actions.escape = [this](QWidget* active) { OnEscapeKey(active); };
    actions.help = [this](QWidget* active) { OnHelpKey(active); };
    actions.enter = [this](QWidget* active) { OnEnterKey(active); };
    keyHook_ = std::make_unique<ui::KeyboardHook>(std::move(actions));
  }
  return *keyHook_;
}

bool CTavixProjectApp::CheckDecoderLibrary() {
  // Only looked for; the play library is linked, not loaded from this file.
  const std::string message = Tr("Can't find ") + " " + kDecoderLibrary;
  return FileExistsInFolder(kDecoderLibrary, ModuleFolder(), message) == 1;
}

bool CTavixProjectApp::RegisterControls() {
  const int versionClass = parts_.versionClass >= 0 ? parts_.versionClass : GetOsVersionClass();
  // A version class above 2 needs no registration and counts as success; class 2 goes through the
  // whole list. A class of 0 or more in the parts replaces the system's own.
  if (versionClass > 2) return true;
  const std::string folder = ModuleFolder();
  for (const ControlFileEntry& file : ControlFiles()) {
    const com::ControlRegistrationResult result = com::RegisterControlFile(folder + file.library);
    // The first library that fails ends the loop, so the operator sees one error box and not one
    // for each remaining file.
    if (!result.Ok()) {
      TAVIX_LOG_ERROR(std::string(file.name) + " not registered: " + result.detail);
      ErrorBox(file.name + Tr("Loaded Faild!"));
      return false;
    }
  }
  return true;
}

void CTavixProjectApp::OnEscapeKey(QWidget* active) {
  // The key must have arrived at the main dialog itself; any other window, a child included, is
  // ignored.
  if (!mainDlg_ || active != mainDlg_) return;
  platform::AppMessageEvent message(platform::WM_ESCAPE_KEY, 0, 0);
  // sendEvent delivers before it returns and takes no ownership, so the event can live on the
  // stack. postEvent would need one from the heap.
  QCoreApplication::sendEvent(mainDlg_, &message);
}

bool CTavixProjectApp::HelpAction(const std::string& helpFile, const std::string& page) {
  std::error_code error;
  // With the error_code overload a path that can't be examined reads as no regular file instead of
  // throwing.
  if (helpFile.empty() || !std::filesystem::is_regular_file(helpFile, error)) return false;
  // "guide.chm" without a page returns false, while "guide.pdf" is opened and its page argument
  // ignored.
  if (ui::IsCompiledHelpFile(helpFile)) return !page.empty() && ui::ShowHelpTopic(helpFile, page);
  return ui::ShowHelpTopic(helpFile, std::string());
}

void CTavixProjectApp::OnHelpKey(QWidget* active) {
  if (!mainDlg_) return;
  const std::string& helpFile = mainDlg_->Config().CurHelpFile;
  const std::string page = ui::IsCompiledHelpFile(helpFile) ? mainDlg_->HelpPageOf(active) : std::string();
  HelpAction(helpFile, page);
}

bool CTavixProjectApp::EnterAction(QWidget* active, CLoginDlg* login) {
  if (!login || !active || active != static_cast<QWidget*>(login)) return false;
  login->OnLogin();
  return true;
}

void CTavixProjectApp::OnEnterKey(QWidget* active) {
  if (!mainDlg_) return;
  EnterAction(active, mainDlg_->ActiveLoginDialog());
}

int CTavixProjectApp::Run() {
  // Declared first, so the seam is in place for the error box just below and is the last local to
  // go.
  SeamScope seam;
  std::string error;
  // This comes before the configuration object and the hook are set up, so the early return has
  // neither to take down.
  if (!PrepareProgramFolder(platform::ProgramFolder(), platform::ModuleFolder() + "resources/", error)) {
    TAVIX_LOG_ERROR(error);
    ui::ModalMessageBox(nullptr, error, "Tavix", platform::MB_OK | platform::MB_ICONERROR);
    return 1;
  }
  CClientConfig* config = CClientConfig::Instance();
  CSkinDialog::ApplyProgramPalette(config->Login.MainSettings);
  // Stays 1 unless the main dialog runs and supplies its own code.
  int exitCode = 1;
  // KeyHook() creates keyHook_, which the teardown at the end dereferences without a test.
  KeyHook().Install();
  // The text is translated before the lock is taken.
  const std::string running = Tr("Tavix Is Running!");
  // The order matters because && stops at the first failure: a second copy neither looks for the
  // decoder library nor registers controls. The lock goes into a member and so remains held after
  // Run returns.
  if (CreateSingleInstanceMutex(kInstanceName, instanceLock_, running) && CheckDecoderLibrary() &&
      RegisterControls()) {
    // Until an operator logs in, the operator files are the super user's.
    config->SetUserDataDir(config->SUser_ID);
    std::unique_ptr<CClientCoreShell> core = parts_.core ? parts_.core(*config) : MakeProgramCore(*config);
    // The rights source points into the core, so it is reset below before the core is destroyed at
    // the end of this block.
    SetRightsSource(&core->Users(), config);
    {
      MainDlgParts dlgParts = parts_.mainDlgParts ? parts_.mainDlgParts() : MainDlgParts{};
      // Supplied parts that name no panels still get the program's own.
      if (!dlgParts.panels) dlgParts.panels = &ProgramPanelsFor;
      CMainDlg dlg(core->Core(), *config, *core, std::move(dlgParts));
      mainDlg_ = &dlg;
      // Declared after dlg, which it captures by reference, so it is destroyed first and can't
      // call a dialog that is gone.
      SignalExit signalExit([&dlg](int) { dlg.EndOnSignal(); });
      exitCode = parts_.mainWindow ? parts_.mainWindow(dlg, *core, *config) : dlg.Run();
      // Cleared while dlg still exists, so a key arriving during its destruction finds no main
      // dialog.
      mainDlg_ = nullptr;
    }
    SetRightsSource(nullptr, nullptr);
  }
  keyHook_->Remove();
  // The core and the dialog were given the configuration by reference; both have left their scopes
  // by now.
  CClientConfig::Destroy();
  CInitLanguage::ReleaseInstance();
  return exitCode;
}

}  // namespace tavix
