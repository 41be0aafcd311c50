#pragma once
// The main dialog with its children and no login: the generated skin in a fresh program
// folder, a real client core (by default one that reaches no device), the core's user store behind the
// rights checks, recording panels, and a main dialog whose notices, login retries and
// pauses are recorded. Messages are posted to the dialog and delivered at once.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "View/liveview/CVideoDisplay.h"
#include "app/CMainDlg.h"
#include "app/IAutoRunCore.h"
#include "app/IShellCore.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/MessageBox.h"
#include "tests/app/RecordingPanels.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/QuietCoreParts.h"

namespace tavix::test {

struct NoticeCall {
  std::string title;
  std::string text;
  int kind;
  int appearMs;
  int stayMs;
  int disappearMs;
  int spare;
};

// The shell's view of the real core; log rows are recorded.
class CoreShellAdapter : public IShellCore {
 public:
  explicit CoreShellAdapter(CClientCore& core) : core_(core) {}
  CUserStore& Users() override { return core_.Users(); }
  int LoadUserConfig() override { return 0; }
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string&) override {
    logs.push_back({logType, subType, info});
  }
  struct Row {
    int logType;
    int subType;
    std::string info;
  };
  std::vector<Row> logs;

 private:
  CClientCore& core_;
};

class RecordingMainDlg : public CMainDlg {
 public:
  using CMainDlg::CMainDlg;
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override {
    notices.push_back({title, text, kind, appearMs, stayMs, disappearMs, spare});
  }
  void QueueDeviceLoginRetry(const DeviceInfo& device) override { loginRetries.push_back(device.id); }
  void Pause(int ms) override { pauses.push_back(ms); }
  void ToggleFullScreen() override { ++fullScreenToggles; }

  std::vector<NoticeCall> notices;
  std::vector<int> loginRetries;
  std::vector<int> pauses;
  int fullScreenToggles = 0;
};

class MainDlgChildrenFixture : public ::testing::Test {
 protected:
  explicit MainDlgChildrenFixture(CoreParts coreParts = QuietCoreParts())
      : corePtr_(std::make_unique<CClientCore>(skin.Config(), std::move(coreParts))), core(*corePtr_) {
    platform::SetPopupsAllowed(true);
    SetRightsSource(&core.Users(), &skin.Config());
    MainDlgParts parts;
    parts.panels = RecordingPanelsFactory(log, panels);
    dlg = std::make_unique<RecordingMainDlg>(core, skin.Config(), shell, std::move(parts));
    EXPECT_TRUE(dlg->CreateChildren());
  }
  ~MainDlgChildrenFixture() override {
    dlg.reset();
    for (int w = 0; w < core.WindowCount(); ++w) core.CloseVideo(w, -1, 0);
    SetRightsSource(nullptr, nullptr);
    platform::SetPopupsAllowed(true);
  }

  // Logs the super user in, or an operator with the rights.
  void LoginSuperUser() { ASSERT_EQ(core.Users().Login("admin", "qelvo"), 0); }
  // Each call adds a new operator ("op1", "op2", ...).
  void LoginOperator(long rights) {
    UserInfo op;
    op.id = "op" + std::to_string(++operators_);
    op.psw = "Secret_1";
    op.rights = std::to_string(rights);
    op.systemdir = "./op1";
    core.Users().AddUser(op);
    ASSERT_EQ(core.Users().Login(op.id, "Secret_1"), 0);
  }

  // A device in the table, not logged in.
  DeviceInfo AddDevice(int id, int channels, const std::string& title) {
    DeviceInfo d;
    d.id = id;
    SetText(d.title, title);
    SetText(d.ip, "127.0.0.1");
    d.port = 1;
    d.channelCount = channels;
    EXPECT_EQ(core.Devices().AddDevice(d), 0);
    return core.GetDevice(id);
  }

  // Posts to the main dialog and delivers everything posted (re-posts included).
  void Post(uint32_t message, intptr_t w, intptr_t l) {
    ASSERT_TRUE(platform::PostAppMessage(dlg.get(), message, w, l));
    Deliver();
  }
  template <typename T>
  void Post(uint32_t message, intptr_t w, intptr_t l, std::unique_ptr<T> payload) {
    ASSERT_TRUE(platform::PostAppMessage(dlg.get(), message, w, l, std::move(payload)));
    Deliver();
  }
  static void Deliver() {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  }

  vistagrid::CVistagridctrl1& Grid() { return dlg->VideoDisplay()->Grid(); }
  std::vector<ui::ModalCall> Boxes() const { return skin.script.CallsOf(ui::ModalKind::MessageBox); }

  GeneratedSkin skin;
  std::unique_ptr<CClientCore> corePtr_;
  CClientCore& core;
  CoreShellAdapter shell{core};
  PanelLog log;
  RecordingPanelSet panels;
  std::unique_ptr<RecordingMainDlg> dlg;

 private:
  int operators_ = 0;
};

}  // namespace tavix::test
