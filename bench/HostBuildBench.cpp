// The device configuration window's build: a taken-over login of a 64-channel devsim
// device, ShowCfgUI(TRUE, 0) from the release of the pages before to the page tree's
// update (the build waits for the rule file's fetch beside the UI thread), with page
// controls that take every call and answer at once.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "controls/optionhost/COptionHostCtrl.h"
#include "platform/com/ExtrapagesContract.h"
#include "platform/com/OptionHostContract.h"
#include "platform/com/ParamdeskContract.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "ui/kit/ControlDispatch.h"

namespace tavix::optionhost {
namespace {

int g_treeUpdates = 0;

// Takes every member; SetConfigControlLimit answers TRUE; counts the tree's updates.
class QuietPageControl final : public ui::ControlHandle {
 public:
  explicit QuietPageControl(QWidget* parent) : widget_(new QWidget(parent)) {}
  QWidget* Widget() const override { return widget_; }
  bool Call(int dispatchId, const ui::ControlArgs&, ui::ControlValue* result) override {
    if (dispatchId == paramdesk::kUpdateTreeview) ++g_treeUpdates;
    if (result) *result = int64_t{dispatchId == paramdesk::kSetConfigControlLimit ? 1 : 0};
    return true;
  }
  bool SetProperty(int, const ui::ControlValue&) override { return false; }
  bool GetProperty(int, ui::ControlValue*) override { return false; }

 private:
  QWidget* widget_;
};

void BM_ShowCfgUIToTreeUpdate(benchmark::State& state) {
  g_treeUpdates = 0;
  for (const char* classId : {paramdesk::kClassId, extrapages::kClassId}) {
    ui::RegisterControlClass(classId, [](QWidget* parent) { return std::make_unique<QuietPageControl>(parent); });
  }
  devsim::DeviceProfile profile;
  profile.serial = "TVXBENCH";
  profile.channels = 64;
  profile.user = "admin";
  profile.password = "12345";
  devsim::DeviceServer server(devsim::DeviceServer::Settings{}, profile);
  if (!server.Start() || NetSdk_Init(nullptr, 0) != 1) {
    state.SkipWithError("no device");
    return;
  }
  int32_t error = 0;
  const int32_t login = NetSdk_LoginEx("127.0.0.1", server.port(), "admin", "12345", 0, nullptr, nullptr, &error);
  QWidget window;
  window.resize(800, 560);
  std::unique_ptr<ui::ControlHandle> host(ui::DispatchControlClass<COptionHostCtrl>::Instance()->CreateControl(&window));
  host->Widget()->setGeometry(10, 10, 780, 540);
  window.show();
  QApplication::processEvents();
  ui::ControlValue result;
  const std::string params = "Exparam[]=IP[:]127.0.0.1\r\n";
  for (auto _ : state) {
    host->Call(optionhost::kShowCfgUI, {int64_t{0}, int64_t{256}}, &result);
    host->Call(optionhost::kSetLoginHandleIni, {int64_t{login}, std::string("admin"), std::string(), params},
               &result);
    host->Call(optionhost::kShowCfgUI, {int64_t{1}, int64_t{0}}, &result);
    // The build waits for the rule file's fetch, which runs beside the UI thread.
    auto* control = static_cast<COptionHostCtrl*>(host->Widget());
    while (control->BuildWaiting() || control->FetchesPending() > 0) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
  }
  state.counters["tree updates"] = g_treeUpdates;
  host->Call(optionhost::kShowCfgUI, {int64_t{0}, int64_t{-1}}, &result);
  host.reset();
  NetSdk_Logout(login);
  NetSdk_Cleanup();
  server.Stop();
  for (const char* classId : {paramdesk::kClassId, extrapages::kClassId}) ui::UnregisterControlClass(classId);
}
BENCHMARK(BM_ShowCfgUIToTreeUpdate)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tavix::optionhost

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
