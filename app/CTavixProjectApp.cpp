#include "app/CTavixProjectApp.h"

#include <string>

#include "app/CClientCoreShell.h"
#include "app/CLoginDlg.h"
#include "app/CLoginThrottle.h"
#include "app/IShellCore.h"
#include "config/OperatorRights.h"
#include "app/ProgramFolder.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ui/ModalService.h"
#include "ui/CSkinDialog.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

std::unique_ptr<IShellCore> MakeProgramCore(CClientConfig& config) {
  return std::make_unique<CClientCoreShell>(std::make_unique<CClientCore>(config), config);
}

// Platform message boxes go through the modal seam while the shell runs.
class SeamScope {
 public:
  SeamScope() : previous_(ui::InstallModalSeam()) {}
  ~SeamScope() { platform::SetMessageBoxHandler(previous_); }
  SeamScope(const SeamScope&) = delete;
  SeamScope& operator=(const SeamScope&) = delete;

 private:
  platform::MessageBoxHandler previous_;
};

}  // namespace

CTavixProjectApp::CTavixProjectApp(ShellParts parts) : parts_(std::move(parts)) {}
CTavixProjectApp::~CTavixProjectApp() = default;

bool RunLogin(CLoginDlg& login, IShellCore& core) {
  if (login.Run() != platform::IDOK) return false;
  core.WriteAppLog(0, 0, CSkinDialog::Tr("Login Succeed!"), std::string());
  return true;
}

int CTavixProjectApp::Run() {
  SeamScope seam;
  std::string error;
  if (!PrepareProgramFolder(platform::ProgramFolder(), platform::ModuleFolder() + "resources/", error)) {
    TAVIX_LOG_ERROR(error);
    ui::ModalMessageBox(nullptr, error, "Tavix", platform::MB_OK | platform::MB_ICONERROR);
    return 1;
  }
  CClientConfig* config = CClientConfig::Instance();
  // Until an operator logs in, the operator files are the super user's.
  config->SetUserDataDir(config->SUser_ID);
  int exitCode = 0;
  {
    std::unique_ptr<IShellCore> core = parts_.core ? parts_.core(*config) : MakeProgramCore(*config);
    SetRightsSource(&core->Users(), config);
    {
      CLoginThrottle throttle;
      CLoginDlg login(*config, *core, throttle);
      if (RunLogin(login, *core) && parts_.mainWindow) exitCode = parts_.mainWindow(*core, *config, login);
    }
    SetRightsSource(nullptr, nullptr);
  }
  CClientConfig::Destroy();
  CInitLanguage::ReleaseInstance();
  return exitCode;
}

}  // namespace tavix
