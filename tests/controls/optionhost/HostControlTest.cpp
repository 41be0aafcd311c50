// The configuration host control with fake page controls: the dispatch sequence of a UI
// build, the teardown order, the show requests before the window exists, release, the
// pop-up, the platform pages, the HD variant and the SDK presets.
#include <gtest/gtest.h>

#include <QDialog>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

#include "controls/hdstubs/CLensPanelCtrl.h"
#include "controls/hdstubs/CLensSetupCtrl.h"
#include "controls/optionhost/CParamdesk.h"
#include "tests/controls/optionhost/HostFixture.h"
#include "tests/support/Artefacts.h"

namespace tavix::optionhost::test {
namespace {

using tavix::test::Await;

class HostControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    CallLog().clear();
    FakePageControl::makePages = true;
    languageFile_ = (std::filesystem::path(std::getenv("TAVIX_HOME")) / "English.ini").string();
    std::ofstream(languageFile_) << "[String]\nConfiguration=Konfiguration\nEXTEND_CFG_IP Filter=IP filter\n";
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NetSdk_Cleanup();
  }
  std::string languageFile_;
};

// The build after the device configuration window's take-over, call by call.
TEST_F(HostControlTest, TakeOverBuildCallsThePairInOrder) {
  FakePair fakes;
  Device device;
  HostWindow host;
  const int32_t login = device.Login();
  ASSERT_EQ(host.Call(kShowCfgUI, {int64_t{0}, int64_t{256}}), 0);
  ASSERT_EQ(host.Call(kSetLoginHandleIni, {int64_t{login}, std::string("admin"), languageFile_, WindowParams("")}), 1);
  CallLog().clear();
  ASSERT_EQ(host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}}), 0);
  const std::string lang = "\"" + languageFile_ + "\"";
  const std::vector<std::string> golden = {
      "paramdesk made",
      "extrapages made",
      "paramdesk 6 set",
      "extrapages 1 set",
      "paramdesk 7 set",
      "extrapages 2 set",
      "paramdesk 13 set",
      "extrapages 8 set",
      "paramdesk 5 " + lang,
      "extrapages 3 " + lang,
      "paramdesk 8 \"admin\"",
      "extrapages 4",
      "paramdesk 3",
      "paramdesk 10 -1",
      // devsim's capabilities: the sniffer (the first form: no rule file, so neither of
      // its switches), auto registration, wireless and the matrix, each with the
      // administrator's "NetConfig" right where a row asks for it; the two "hide" switches
      // are off and both of their pages come.
      "extrapages 6 502 wnd",
      "paramdesk 9 1 wnd \"Sniffer\"",
      "extrapages 6 501 wnd",
      "paramdesk 9 2 wnd \"Auto Register\"",
      "extrapages 6 500 wnd",
      "paramdesk 9 3 wnd \"Wireless\"",
      "extrapages 6 507 wnd",
      "paramdesk 9 4 wnd \"Video Matrix\"",
      "extrapages 6 510 wnd",
      "paramdesk 9 5 wnd \"IP filter\"",
      "extrapages 6 511 wnd",
      "paramdesk 9 6 wnd \"EXTEND_CFG_Talk Encode\"",
      // The device answers the talk format text and the automatic logout record.
      "extrapages 6 503 wnd", "paramdesk 9 7 wnd \"Talk Audio\"", "extrapages 6 521 wnd",
      "paramdesk 9 8 wnd \"Auto Logout\"",
      "paramdesk 12 0 0",
  };
  EXPECT_EQ(CallLog(), golden);
  EXPECT_EQ(host.Control().Variant(), "");
  EXPECT_TRUE(FakePageControl::Of("paramdesk")->Widget()->isVisible());
  // No rule file came (no web server): every configuration value reads empty.
  ConfigValueBackcall value = FakePageControl::Of("paramdesk")->configValue.callback;
  ASSERT_NE(value, nullptr);
  char text[2048];
  std::memset(text, 'x', sizeof text);
  value(text, sizeof text, "CfgFunction", "FUNC_Save_Notice");
  EXPECT_EQ(text[0], '\0');
  EXPECT_FALSE(FakePageControl::Of("extrapages")->Widget()->isVisible());
}

// Every rebuild, and every device change, nulls the old pair's callbacks before its
// windows go; nothing of an old pair stays.
TEST_F(HostControlTest, RebuildsNullTheOldCallbacksBeforeTheWindowsGo) {
  FakePair fakes;
  Device first;
  Device second;
  HostWindow host;
  const int32_t logins[2] = {first.Login(), second.Login()};
  for (int cycle = 0; cycle < 20; ++cycle) {
    const int32_t login = logins[cycle % 2];
    ASSERT_EQ(host.Call(kSetLoginHandleIni, {int64_t{login}, std::string("admin"), languageFile_, WindowParams("")}),
              1);
    CallLog().clear();
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (cycle == 0) continue;
    const std::vector<std::string>& log = CallLog();
    auto at = [&](const std::string& line) {
      return static_cast<int>(std::find(log.begin(), log.end(), line) - log.begin());
    };
    const int gone = std::min(at("paramdesk gone"), at("extrapages gone"));
    ASSERT_LT(gone, static_cast<int>(log.size())) << "cycle " << cycle;
    for (const char* nulled : {"paramdesk 10 -1", "paramdesk 6 null", "paramdesk 7 null", "paramdesk 13 null",
                               "extrapages 1 null", "extrapages 2 null", "extrapages 8 null"}) {
      EXPECT_LT(at(nulled), gone) << nulled << " in cycle " << cycle;
    }
    EXPECT_LT(gone, at("paramdesk made")) << "cycle " << cycle;
    ASSERT_NE(FakePageControl::Of("paramdesk"), nullptr);
    EXPECT_EQ(FakePageControl::Of("paramdesk")->get.user, reinterpret_cast<intptr_t>(&host.Control()));
  }
  EXPECT_EQ(host.Control().LoginHandle(), logins[1]);
}

// A show before the window exists is kept and replayed when it appears; release keeps the
// login and a later show builds again.
TEST_F(HostControlTest, PendingShowAndReleaseKeepTheLogin) {
  FakePair fakes;
  Device device;
  HostWindow host(false);
  const int32_t login = device.Login();
  host.Call(kSetLoginHandleIni, {int64_t{login}, std::string("admin"), languageFile_, WindowParams("")});
  host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
  EXPECT_EQ(host.Control().PendingShow(), 1);
  EXPECT_EQ(FakePageControl::Of("paramdesk"), nullptr);
  host.Show();
  ASSERT_TRUE(Await([] { return FakePageControl::Of("paramdesk") != nullptr; }, 10000));
  EXPECT_EQ(host.Control().PendingShow(), -1);

  host.Call(kShowCfgUI, {int64_t{0}, int64_t{-1}});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(host.Control().Hosted(), nullptr);
  EXPECT_EQ(FakePageControl::Of("paramdesk"), nullptr);
  EXPECT_EQ(host.Control().LoginHandle(), login);
  host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
  ASSERT_NE(FakePageControl::Of("paramdesk"), nullptr);
  EXPECT_EQ(host.Control().Table().Login(), login) << "the table still serves the login";
}

// A release before the window appears cancels the waiting show: nothing is built later.
TEST_F(HostControlTest, AReleaseCancelsAShowWaitingForTheWindow) {
  FakePair fakes;
  Device device;
  HostWindow host(false);
  host.Call(kSetLoginHandleIni, {int64_t{device.Login()}, std::string("admin"), languageFile_, WindowParams("")});
  host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
  ASSERT_EQ(host.Control().PendingShow(), 1);
  host.Call(kShowCfgUI, {int64_t{0}, int64_t{-1}});
  EXPECT_EQ(host.Control().PendingShow(), -1);
  host.Show();
  Await([] { return FakePageControl::Of("paramdesk") != nullptr; }, 500);
  EXPECT_EQ(FakePageControl::Of("paramdesk"), nullptr);
  EXPECT_EQ(host.Control().Hosted(), nullptr);
}

// Mode 1 and 257: the translated "Configuration" pop-up builds the pair 100 ms after it is
// shown, in its own client area; the control's size changes leave it alone.
TEST_F(HostControlTest, PopupModesBuildInThePopup) {
  FakePair fakes;
  Device device;
  for (int mode : {1, 257}) {
    HostWindow host;
    host.Call(kSetLoginHandleIni, {int64_t{device.Login()}, std::string("admin"), languageFile_, WindowParams("")});
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{mode}});
    CConfigPopupDlg* popup = host.Control().Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->windowTitle().toStdString(), "Konfiguration");
    EXPECT_EQ(popup->property("tavixTemplateId").toInt(), 204);
    ASSERT_TRUE(Await([&] { return FakePageControl::Of("paramdesk") != nullptr; }, 10000));
    QWidget* pages = FakePageControl::Of("paramdesk")->Widget();
    EXPECT_EQ(pages->parentWidget(), popup);
    EXPECT_EQ(pages->geometry(), popup->rect());
    host.Control().resize(300, 200);
    EXPECT_EQ(pages->geometry(), popup->rect());
    // A page's preview request in the pop-up reaches the host too (taken-over login).
    FakePageControl::Of("paramdesk")->FirePreview(9, 0, 3, 1);
    EXPECT_EQ(host.events, std::vector<std::string>{"1 9 0 3 1"});
    if (mode == 1) {
      popup->resize(700, 480);
      const QString name = QString("optionhost_popup.png");
      popup->grab().save(QString::fromStdString((tavix::test::ArtefactFolder("optionhost") / name.toStdString()).string()));
    }
  }
}

// SDK calls counted: InitSDK once only, SetNetworkParam's presets, and the platform pages
// of mode 256 from the device's platform list.
std::vector<std::string> g_sdkCalls;
std::string g_ddnsAnswer;
NetSdkNetworkParam g_lastParam{};
const HostSdkApi& CountingSdk() {
  static const HostSdkApi api = [] {
    HostSdkApi a;
    a.Init = [](NetSdkDisconnectCallback, intptr_t) {
      g_sdkCalls.push_back("init");
      return int32_t{1};
    };
    a.Cleanup = [] { g_sdkCalls.push_back("cleanup"); };
    a.SetNetworkParam = [](const NetSdkNetworkParam* param) {
      g_lastParam = *param;
      return int32_t{1};
    };
    // A device that answers only its platform list "2:a&&10:b".
    a.GetDevConfig = [](int32_t, int32_t block, void* buffer, uint32_t size, uint32_t* length, int32_t) {
      if (block != 13 || size < 16) return int32_t{0};
      std::memcpy(buffer, "2:a&&10:b", 10);
      if (length) *length = 10;
      return int32_t{1};
    };
    a.GetChannelConfig = [](int32_t, int32_t, int32_t, void*, uint32_t, uint32_t*, int32_t) { return int32_t{0}; };
    a.QueryDevState = [](int32_t, int32_t, void*, uint32_t, uint32_t*, int32_t) { return int32_t{0}; };
    a.Ordinal124 = [](int32_t, void*, int32_t) { return int32_t{0}; };
    // Every account change refused: the group is full.
    a.OperateUser = [](int32_t, int32_t, const void*, const void*, int32_t) { return int32_t{0}; };
    a.GetLastError = [] { return int32_t{NETSDK_ERR_GROUP_USERS_FULL}; };
    // Logins that always succeed, with a new handle each time.
    a.Login = [](const char* address, uint16_t, const char*, const char*, NetSdkDeviceInfo*, int32_t*) {
      static int32_t next = 100;
      g_sdkCalls.push_back(std::string("login ") + address);
      return ++next;
    };
    a.Logout = [](int32_t login) {
      g_sdkCalls.push_back("logout " + std::to_string(login));
      return int32_t{1};
    };
    a.QueryDdnsAddress = [](const char*, uint16_t, const char*, int32_t, int32_t, int32_t, char* address) {
      std::snprintf(address, 1024, "%s", g_ddnsAnswer.c_str());
      return int32_t{g_ddnsAnswer.empty() ? 0 : 1};
    };
    return a;
  }();
  return api;
}

TEST_F(HostControlTest, SdkPresetsAndPlatformPages) {
  FakePair fakes;
  COptionHostCtrl::SetSdkApi(&CountingSdk());
  {
    HostWindow host;
    g_sdkCalls.clear();
    EXPECT_EQ(host.Call(kInitSDK, {int64_t{0}, int64_t{0}}), 0);
    EXPECT_EQ(host.Call(kInitSDK, {int64_t{0}, int64_t{0}}), 0);
    EXPECT_EQ(g_sdkCalls, std::vector<std::string>{"init"});
    EXPECT_EQ(host.Call(kSetLoginHandle, {int64_t{5}, std::string("admin"), languageFile_}), 0)
        << "no take-over while the control owns the SDK";
    struct Row {
      int type;
      int32_t wait, connect, tries, fourth;
    };
    for (const Row& row : std::vector<Row>{{0, 5000, 2000, 2, 50},
                                           {1, 3000, 1500, 1, 10},
                                           {2, 8000, 3000, 3, 100},
                                           {3, 13000, 5000, 5, 1000},
                                           {4, 40000, 15000, 8, 2000},
                                           {7, 5000, 2000, 2, 50}}) {
      g_lastParam = {};
      host.Call(kSetNetworkParam, {int64_t{row.type}, int64_t{0}});
      const NetSdkNetworkParam expected{{row.wait, row.connect, row.tries, row.fourth}};
      EXPECT_EQ(std::memcmp(&g_lastParam, &expected, sizeof expected), 0) << "type " << row.type;
    }
    EXPECT_EQ(host.Call(kCleanupSDK, {}), 0);
    EXPECT_EQ(g_sdkCalls, (std::vector<std::string>{"init", "cleanup"}));

    // Taken over (the SDK is the host's now): mode 256 inserts the platform pages first.
    ASSERT_EQ(host.Call(kSetLoginHandle, {int64_t{5}, std::string("admin"), languageFile_}), 1);
    CallLog().clear();
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{256}});
    std::vector<int64_t> types;
    for (const std::string& line : CallLog()) {
      if (line.rfind("extrapages 6 ", 0) == 0) types.push_back(std::stoll(line.substr(13)));
    }
    EXPECT_EQ(types, (std::vector<int64_t>{1, 5, 510, 511}));
  }
  COptionHostCtrl::SetSdkApi(nullptr);
}

// The own logins: a DDNS answer must name a host before the credentials go to it, and a
// new plain login logs the control's older one out first.
TEST_F(HostControlTest, OwnLoginsCheckDdnsAnswersAndReplaceOlderLogins) {
  COptionHostCtrl::SetSdkApi(&CountingSdk());
  {
    HostWindow host;
    ASSERT_EQ(host.Call(kInitSDK, {int64_t{0}, int64_t{0}}), 0);
    struct Row {
      std::string answer;
      int64_t result;
    };
    const std::vector<Row> rows = {
        {"127.0.0.1", 0},           {"localhost", 0},     {"", -3},
        {"127.0.0.1;reboot", -3},   {"-bad-.example", -3}, {std::string(70, 'a') + ".example", -3},
        {"a..b", -3},               {"10.0.0.256", -3},
    };
    for (const Row& row : rows) {
      g_ddnsAnswer = row.answer;
      g_sdkCalls.clear();
      const int64_t result =
          host.Call(kLoginDeviceExByDDNS, {std::string("127.0.0.1"), int64_t{5500}, std::string("dvr"), int64_t{37777},
                                           std::string("admin"), std::string("secret"), int64_t{0}, std::string()});
      EXPECT_EQ(result, row.result) << row.answer;
      const bool loggedIn = std::find(g_sdkCalls.begin(), g_sdkCalls.end(), "login " + row.answer) != g_sdkCalls.end();
      EXPECT_EQ(loggedIn, row.result == 0) << row.answer;
    }
    host.Call(kLogoutDevice, {int64_t{0}});
    g_sdkCalls.clear();
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(host.Call(kLoginDeviceEx, {std::string("127.0.0.1"), int64_t{37777}, std::string("admin"),
                                           std::string("secret"), int64_t{0}, std::string()}),
                0);
    }
    const int32_t second = host.Control().LoginHandle();
    EXPECT_EQ(g_sdkCalls, (std::vector<std::string>{"login 127.0.0.1", "logout " + std::to_string(second - 1),
                                                    "login 127.0.0.1"}));
    EXPECT_EQ(host.Control().ParamText(), "127.0.0.1");
  }
  COptionHostCtrl::SetSdkApi(nullptr);
}

// An account message of a save runs on the UI thread while the calling worker waits, and
// directly when the save comes on the UI thread; a release gives a waiting one up.
TEST_F(HostControlTest, AccountMessagesRunOnTheUiThread) {
  FakePair fakes;
  COptionHostCtrl::SetSdkApi(&CountingSdk());
  {
    ui::ScriptedModalService modal;
    ui::ScopedModalService scoped(&modal);
    std::vector<bool> onUi;
    modal.QueueMessageBoxAnswer([&](const ui::ModalCall&) {
      onUi.push_back(ui::OnUiThread());
      return int{platform::IDOK};
    });
    modal.QueueMessageBoxAnswer([&](const ui::ModalCall&) {
      onUi.push_back(ui::OnUiThread());
      return int{platform::IDOK};
    });
    HostWindow host;
    ASSERT_EQ(host.Call(kSetLoginHandle, {int64_t{5}, std::string("admin"), languageFile_}), 1);
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    FakePageControl* pages = FakePageControl::Of("paramdesk");
    ASSERT_NE(pages, nullptr);
    constexpr int32_t kAddUser = 0x10003;
    std::vector<uint8_t> user(512, 0);
    std::atomic<int32_t> fromWorker{-1};
    std::thread worker([&] { fromWorker = pages->Save(500, kAddUser, user); });
    ASSERT_TRUE(Await([&] { return fromWorker.load() != -1; }, 10000));
    worker.join();
    EXPECT_EQ(fromWorker.load(), 1);
    EXPECT_EQ(pages->Save(500, kAddUser, user), 1);
    const std::vector<ui::ModalCall> calls = modal.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_EQ(calls.size(), 2u);
    for (const ui::ModalCall& call : calls) {
      EXPECT_EQ(call.caption, "Info");
      EXPECT_EQ(call.text, "User number is full in current group, cann't continue.");
      EXPECT_EQ(call.owner.data(), &host.Control());
    }
    EXPECT_EQ(onUi, (std::vector<bool>{true, true}));

    // A worker waiting while the pages are released returns at once; its box never shows.
    fromWorker = -1;
    std::thread waiting([&] { fromWorker = pages->Save(500, kAddUser, user); });
    // Without running the events (they would show the box): until the worker waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host.Control().NoticesWaiting() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    EXPECT_EQ(host.Control().NoticesWaiting(), 1);
    host.Call(kShowCfgUI, {int64_t{0}, int64_t{-1}});
    waiting.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(modal.CallsOf(ui::ModalKind::MessageBox).size(), 2u);
  }
  COptionHostCtrl::SetSdkApi(nullptr);
}

// "OcxTag" OCX_IPC_HD makes the HD stand-ins, which take the callbacks and show "not
// available" translated.
TEST_F(HostControlTest, OcxTagMakesTheHdStandIns) {
  ui::RegisterControlClass(lenssetup::kClassId, [](QWidget* parent) {
    return std::unique_ptr<ui::ControlHandle>(
        ui::DispatchControlClass<hdstubs::CLensSetupCtrl>::Instance()->CreateControl(parent));
  });
  ui::RegisterControlClass(lenspanel::kClassId, [](QWidget* parent) {
    return std::unique_ptr<ui::ControlHandle>(
        ui::DispatchControlClass<hdstubs::CLensPanelCtrl>::Instance()->CreateControl(parent));
  });
  std::ofstream(languageFile_, std::ios::app) << "not available=HD pages are not available here\n";
  {
    Device device;
    HostWindow host;
    const std::string params = "Exparam[]=IP[:]127.0.0.1\r\nOcxTag[:]OCX_IPC_HD\r\n";
    host.Call(kSetLoginHandleIni, {int64_t{device.Login()}, std::string("admin"), languageFile_, params});
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    EXPECT_EQ(host.Control().Variant(), "OCX_IPC_HD");
    auto* setup = dynamic_cast<hdstubs::CLensSetupCtrl*>(host.Control().Hosted()->ConfigurationWindow());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->property("tavixControlId").toInt(), 9799);
    EXPECT_EQ(setup->text().toStdString(), "HD pages are not available here");
    EXPECT_NE(setup->getCallback.callback, nullptr);
    EXPECT_EQ(setup->saveCallback.callback, &COptionHostCtrl::SaveParmAdapter);
    EXPECT_EQ(setup->user, "admin");
    hdstubs::CLensPanelCtrl* panel = nullptr;
    for (QObject* child : host.Control().children()) {
      if (auto* found = dynamic_cast<hdstubs::CLensPanelCtrl*>(child)) panel = found;
    }
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->property("tavixControlId").toInt(), 9798);
    EXPECT_NE(panel->preview.callback, nullptr);
    EXPECT_NE(panel->jsonGet.callback, nullptr);
    host.window.grab().save(
        QString::fromStdString((tavix::test::ArtefactFolder("optionhost") / "optionhost_hd_standin.png").string()));
    host.Call(kShowCfgUI, {int64_t{0}, int64_t{-1}});
    EXPECT_EQ(panel->preview.callback, nullptr) << "unregistered before the windows go";
    EXPECT_EQ(panel->jsonSet.callback, nullptr);
  }
  ui::UnregisterControlClass(lenssetup::kClassId);
  ui::UnregisterControlClass(lenspanel::kClassId);
}

// The control and the HD stand-ins as the program has them: registered from their files,
// made by class id, the stand-ins found by the host through the registry.
TEST_F(HostControlTest, LoadedFromItsRegisteredFile) {
  const std::string folder = platform::ModuleFolder();
  for (const char* file : {"optionhost.dsx", "lenssetup.dsx", "lenspanel.dsx"}) {
    ASSERT_TRUE(com::RegisterControlFile(folder + file).Ok()) << file;
  }
  {
    Device device;
    QWidget window;
    window.resize(640, 420);
    std::unique_ptr<ui::ControlHandle> control = ui::CreateControlByClassId(kClassId, &window);
    ASSERT_NE(control, nullptr);
    control->Widget()->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(Await([&] { return static_cast<COptionHostCtrl*>(control->Widget())->WindowExists(); }, 5000));
    const std::string params = "Exparam[]=IP[:]127.0.0.1\r\nOcxTag[:]OCX_IPC_HD\r\n";
    ui::ControlValue result;
    ASSERT_TRUE(control->Call(kSetLoginHandleIni, {int64_t{device.Login()}, std::string("admin"), languageFile_, params},
                              &result));
    EXPECT_EQ(ui::ControlInt(result), 1);
    ASSERT_TRUE(control->Call(kShowCfgUI, {int64_t{1}, int64_t{0}}, &result));
    // Made once the rule file's fetch (after the take-over) has ended.
    QWidget* pages = nullptr;
    ASSERT_TRUE(Await([&] { return (pages = control->Widget()->findChild<QWidget*>("CLensSetupCtrl")) != nullptr; },
                      15000))
        << "the stand-in came from its registered file";
    EXPECT_TRUE(pages->isVisible());
    EXPECT_TRUE(control->Call(kShowCfgUI, {int64_t{0}, int64_t{-1}}, &result));
  }
  for (const char* id : {kClassId, lenssetup::kClassId, lenspanel::kClassId}) TavixUnregisterClass(id);
}

// The control with the fakes, and without page controls ("Control not installed").
TEST_F(HostControlTest, Pictures) {
  Device device;
  for (bool withFakes : {true, false}) {
    std::unique_ptr<FakePair> fakes = withFakes ? std::make_unique<FakePair>() : nullptr;
    HostWindow host;
    host.Call(kSetLoginHandleIni, {int64_t{device.Login()}, std::string("admin"), languageFile_, WindowParams("")});
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    QWidget* pages = host.Control().Hosted()->ConfigurationWindow();
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isVisible());
    if (!withFakes) {
      EXPECT_EQ(pages->objectName().toStdString(), "NotInstalledArea");
    }
    const std::string name = withFakes ? "optionhost_fakes.png" : "optionhost_not_installed.png";
    EXPECT_TRUE(host.window.grab().save(
        QString::fromStdString((tavix::test::ArtefactFolder("optionhost") / name).string())));
  }
}

}  // namespace
}  // namespace tavix::optionhost::test

namespace tavix::optionhost::test {
namespace {

// A page the configuration control has no slot for is logged with its name and slot, once
// while the control lives.
TEST(HostRefusedPageTest, APageWithoutASlotIsLoggedOnceByName) {
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  std::vector<std::string> lines;
  const platform::LogSink previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    if (line.find("no slot") != std::string::npos) lines.push_back(line);
  });
  {
    FakePair fakes;
    FakePageControl::insertLimit = 6;  // the sixth page on (talk encode, talk audio, auto logout) has none
    Device device;
    HostWindow host;
    host.Call(kSetLoginHandleIni, {int64_t{device.Login()}, std::string("admin"), std::string(), WindowParams("")});
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
  }
  FakePageControl::insertLimit = 1000;
  platform::SetLogSink(previous);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  NetSdk_Cleanup();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("slot 6 for the page \"EXTEND_CFG_Talk Encode\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"Talk Audio\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"Auto Logout\""), std::string::npos) << lines[2];
}

// The progress display of the configuration control: the wrapper forwards both members with
// their argument and gives back the control's answer.
TEST(ParamdeskWrapperTest, ProgressMembersReachTheControl) {
  FakePair fakes;
  CallLog().clear();
  QWidget parent;
  CParamdesk wrapper;
  ASSERT_TRUE(wrapper.Create(QRect(0, 0, 200, 100), &parent, CParamdesk::kControlId, false));
  CallLog().clear();
  EXPECT_EQ(wrapper.ShowProgress(), 1);
  EXPECT_EQ(wrapper.SetProgressPos(40), 1);
  EXPECT_EQ(wrapper.SetProgressPos(300), 0) << "the control's refusal comes back";
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"paramdesk 14", "paramdesk 15 40", "paramdesk 15 300"}));
}

}  // namespace
}  // namespace tavix::optionhost::test
