// The device configuration window in the whole program: the program's main window logged
// in on devsim's demonstration set in-process (its nine live windows playing), "Device
// Config" from the device tree on "Demo DVR", the real configuration host and page
// controls (registered in-process, the page control behind a handle that times the tree
// build), offscreen. Figures, with the machine's load before and after:
//  - open: the menu command to the page tree and the first page shown with its values,
//    and its ratio to the same open's tree build (UpdateTreeview);
//  - each page of a walk of five: the choice to the page shown with its values;
//  - 100 cycles of open, walk, close without live windows: heap in use (mallinfo2, after
//    malloc_trim) and RSS after each, against their value after the second cycle (the
//    harness's own records, scripted menus and the simulator's trace, emptied first);
//  - a silent web port (the device names a loopback listener that never answers as its
//    HTTP port): the menu command to the window shown with the UI thread free, and to the
//    pages after the fetches gave up.
// Not a test: run build/bin/bench_config_window (needs the generated skin and resources).
// BENCH_CYCLES sets the memory run's cycles, BENCH_EXIT_AFTER_CYCLES ends the process right
// after them (a heap profile then counts what they left as leaked), BENCH_EXTRA_CALLS prints
// each call into the extended-pages control with its time, BENCH_SHOTS=<folder> saves the
// window of the silent web port's first run when shown and when filled.
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/optionhost/COptionHostCtrl.h"
#include "controls/paramdesk/CParamdeskCtrl.h"
#include "controls/paramdesk/CTreeView.h"
#include "platform/com/ExtrapagesContract.h"
#include "platform/com/OptionHostContract.h"
#include "platform/com/ParamdeskContract.h"
#include "sdk/devproto/Packet.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five;
  in >> one >> five;
  return one + " (1 min), " + five + " (5 min)";
}

// Heap in use (after giving back what can be) and resident size, in bytes.
struct Memory {
  double heap = 0;
  double rss = 0;
};
Memory Sample() {
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  long pages = 0, resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return {static_cast<double>(info.uordblks + info.hblkhd), static_cast<double>(resident) * sysconf(_SC_PAGESIZE)};
}

// Runs the events until done() holds: a 1 ms tick wakes the loop, so the check follows each
// batch of events by at most that.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QTimer tick;
  tick.start(1);
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// The host's SDK calls made on the UI thread, timed.
double g_uiSdkMs = 0;
int g_uiSdkCalls = 0;
template <auto F>
struct TimedEntry;
template <class R, class... A, R (*F)(A...)>
struct TimedEntry<F> {
  static R Call(A... args) {
    const bool ui = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    const auto from = Clock::now();
    if constexpr (std::is_void_v<R>) {
      F(args...);
      if (ui) g_uiSdkMs += Ms(from), ++g_uiSdkCalls;
    } else {
      R result = F(args...);
      if (ui) g_uiSdkMs += Ms(from), ++g_uiSdkCalls;
      return result;
    }
  }
};
const optionhost::HostSdkApi& TimedSdk() {
  static const optionhost::HostSdkApi api = [] {
    optionhost::HostSdkApi a;
#define TAVIX_BENCH_TIMED(name) a.name = &TimedEntry<&NetSdk_##name>::Call;
    TAVIX_HOST_NETSDK_ENTRIES(TAVIX_BENCH_TIMED)
#undef TAVIX_BENCH_TIMED
    return a;
  }();
  return api;
}

// The page control's handle with its tree build timed.
class TimedPageControl final : public ui::ControlHandle {
 public:
  explicit TimedPageControl(QWidget* parent)
      : inner_(ui::DispatchControlClass<paramdesk::CParamdeskCtrl>::Instance()->CreateControl(parent)) {
    made = Clock::now();
    inner_->SetEventSink([this](int id, const ui::ControlArgs& args) { FireEvent(id, args); });
  }
  QWidget* Widget() const override { return inner_->Widget(); }
  bool Call(int dispatchId, const ui::ControlArgs& args, ui::ControlValue* result) override {
    if (dispatchId != paramdesk::kUpdateTreeview) return inner_->Call(dispatchId, args, result);
    treeStart = Clock::now();
    const bool ok = inner_->Call(dispatchId, args, result);
    treeEnd = Clock::now();
    lastTreeBuildMs = std::chrono::duration<double, std::milli>(treeEnd - treeStart).count();
    return ok;
  }
  bool SetProperty(int id, const ui::ControlValue& value) override { return inner_->SetProperty(id, value); }
  bool GetProperty(int id, ui::ControlValue* value) override { return inner_->GetProperty(id, value); }
  int DispatchIdOf(const std::string& name) const override { return inner_->DispatchIdOf(name); }

  static inline double lastTreeBuildMs = 0;
  static inline Clock::time_point made, treeStart, treeEnd;

 private:
  std::unique_ptr<ui::ControlHandle> inner_;
};

// The extended-pages control's handle with its calls timed.
class TimedExtraControl final : public ui::ControlHandle {
 public:
  explicit TimedExtraControl(QWidget* parent)
      : inner_(ui::DispatchControlClass<extrapages::CExtrapagesCtrl>::Instance()->CreateControl(parent)) {
    inner_->SetEventSink([this](int id, const ui::ControlArgs& args) { FireEvent(id, args); });
  }
  QWidget* Widget() const override { return inner_->Widget(); }
  bool Call(int dispatchId, const ui::ControlArgs& args, ui::ControlValue* result) override {
    const auto from = Clock::now();
    const bool ok = inner_->Call(dispatchId, args, result);
    callsMs += Ms(from);
    ++calls;
    if (std::getenv("BENCH_EXTRA_CALLS")) {
      std::printf("  extrapages %d (%lld): %.2f ms\n", dispatchId,
                  static_cast<long long>(args.empty() ? -1 : ui::ControlInt(args[0])), Ms(from));
    }
    return ok;
  }
  bool SetProperty(int id, const ui::ControlValue& value) override { return inner_->SetProperty(id, value); }
  bool GetProperty(int id, ui::ControlValue* value) override { return inner_->GetProperty(id, value); }
  int DispatchIdOf(const std::string& name) const override { return inner_->DispatchIdOf(name); }

  static inline double callsMs = 0;
  static inline int calls = 0;

 private:
  std::unique_ptr<ui::ControlHandle> inner_;
};

// A web server on loopback that takes every connection and never answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      std::vector<int> taken;
      while (!stop_) {
        pollfd wait{fd_, POLLIN, 0};
        if (poll(&wait, 1, 50) <= 0) continue;
        const int link = accept(fd_, nullptr, nullptr);
        if (link >= 0) taken.push_back(link);
      }
      for (int link : taken) close(link);
    });
  }
  ~SilentListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Stats {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  double Median() const {
    if (values.empty()) return 0;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
  double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

constexpr int kWalk[] = {10, 11, 12, 15, 36};  // GENERAL, ENCODE, SCHEDULE, NETWORK, ACCOUNT

class ConfigWindowBench : public test::DeviceConfigFixture {
 protected:
  void SetUp() override {
    // The program as the reachability fixture starts it, with the three controls made
    // in-process (the page control behind the timing handle) instead of from their files.
    ASSERT_TRUE(started_);
    optionhost::COptionHostCtrl::SetSdkApi(&TimedSdk());
    ASSERT_TRUE(ui::RegisterControlClass(optionhost::kClassId, [](QWidget* parent) {
      return std::unique_ptr<ui::ControlHandle>(
          ui::DispatchControlClass<optionhost::COptionHostCtrl>::Instance()->CreateControl(parent));
    }));
    ASSERT_TRUE(ui::RegisterControlClass(paramdesk::kClassId,
                                         [](QWidget* parent) { return std::make_unique<TimedPageControl>(parent); }));
    ASSERT_TRUE(ui::RegisterControlClass(extrapages::kClassId,
                                         [](QWidget* parent) { return std::make_unique<TimedExtraControl>(parent); }));
    QueueAdminLogin();
    dlg_ = MakeMainDlg();
    ASSERT_TRUE(dlg_->OnInitDialog());
    ASSERT_TRUE(test::Await([&] { return Core().GetDevice(1001).loggedIn == 1; }, 20000));
    dlg_->setGeometry(0, 0, 1280, 900);
    bottom_ = dynamic_cast<CBottomBar*>(dlg_->Panels().bottomBar.get());
    tree_ = dynamic_cast<CDeviceDlg*>(&dlg_->Panels().rightBar->Devices());
    ASSERT_NE(tree_, nullptr);
    ASSERT_TRUE(test::Await([&] { return StreamsServed() >= static_cast<size_t>(test::kLiveWindows); }, 30000))
        << "the nine live windows";
  }
  void TearDown() override {
    if (dlg_) {
      dlg_->CloseAllPopups();
      dlg_->ExitProgram();
      dlg_->OnDestroy();
    }
    for (const char* id : {optionhost::kClassId, paramdesk::kClassId, extrapages::kClassId}) {
      ui::UnregisterControlClass(id);
    }
  }

  paramdesk::CParamdeskCtrl* Pages(QWidget* window) {
    for (QWidget* widget : window->findChildren<QWidget*>(QStringLiteral("ParamdeskCtrl"))) {
      if (auto* pages = dynamic_cast<paramdesk::CParamdeskCtrl*>(widget)) return pages;
    }
    return nullptr;
  }
  // The current page shown after a load that began after `loadsBefore`.
  static bool PageShown(paramdesk::CParamdeskCtrl* pages, int type, int loadsBefore) {
    paramdesk::CParamPage* page = pages ? pages->Pages().Existing(type) : nullptr;
    return page && pages->CurrentType() == type && page->Loads() > loadsBefore && page->isVisible();
  }

  // "Device Config" on Demo DVR; the time to the tree and its first page shown loaded, and
  // its parts: to the tree build's start, and from its end to the page.
  struct OpenTimes {
    double total = -1, toPair = 0, toTree = 0, afterTree = 0, uiSdk = 0, extra = 0;
    int uiSdkCalls = 0;
  };
  OpenTimes Open(CDevConfigDlg** window) {
    TimedPageControl::lastTreeBuildMs = 0;
    g_uiSdkMs = 0;
    g_uiSdkCalls = 0;
    TimedExtraControl::callsMs = 0;
    TimedExtraControl::calls = 0;
    const auto from = Clock::now();
    TreeMenu(1001, -1, devtree::kCmdDeviceConfig)();
    *window = tree_->ConfigDialog();
    paramdesk::CParamdeskCtrl* pages = nullptr;
    const bool ok = RunUntil(
        [&] {
          if (!*window) return false;
          if (!pages) pages = Pages(*window);
          return pages && pages->CurrentType() != 0 && PageShown(pages, pages->CurrentType(), 0);
        },
        20000);
    OpenTimes times;
    if (!ok) return times;
    times.total = Ms(from);
    using Milli = std::chrono::duration<double, std::milli>;
    times.toPair = Milli(TimedPageControl::made - from).count();
    times.toTree = Milli(TimedPageControl::treeStart - from).count();
    times.uiSdk = g_uiSdkMs;
    times.uiSdkCalls = g_uiSdkCalls;
    times.extra = TimedExtraControl::callsMs;
    times.afterTree = times.total - Milli(TimedPageControl::treeEnd - from).count();
    return times;
  }
  // Closes every live window and waits until no stream is served.
  void CloseLiveWindows() {
    for (int window = 0; window < 121; ++window) Core().CloseVideo(window, -1, 0);
    ASSERT_TRUE(test::Await([&] { return StreamsServed() == 0; }, 20000));
  }
  // Chooses the node of the type; the time to its page shown loaded (-1: none such).
  double Choose(paramdesk::CParamdeskCtrl* pages, int type) {
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(pages->Tree()); *it; ++it) {
      if (paramdesk::CTreeView::TypeOf(*it) == type) node = *it;
    }
    if (!node) return -1;
    paramdesk::CParamPage* before = pages->Pages().Existing(type);
    const int loads = before ? before->Loads() : 0;
    const auto from = Clock::now();
    pages->Tree()->setCurrentItem(node);
    return RunUntil([&] { return PageShown(pages, type, loads); }, 20000) ? Ms(from) : -1;
  }
  void Cycles(int cycles, bool memory) {
    Stats open, toPair, toTree, afterTree, uiSdk, uiSdkCalls, extra, ratio, treeBuild, page;
    Memory second{};
    std::vector<Memory> after;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      CDevConfigDlg* window = nullptr;
      const OpenTimes times = Open(&window);
      ASSERT_GT(times.total, 0) << "cycle " << cycle;
      paramdesk::CParamdeskCtrl* pages = Pages(window);
      ASSERT_NE(pages, nullptr);
      open.Add(times.total);
      toPair.Add(times.toPair);
      toTree.Add(times.toTree);
      uiSdk.Add(times.uiSdk);
      uiSdkCalls.Add(times.uiSdkCalls);
      extra.Add(times.extra);
      afterTree.Add(times.afterTree);
      treeBuild.Add(TimedPageControl::lastTreeBuildMs);
      if (TimedPageControl::lastTreeBuildMs > 0) ratio.Add(times.total / TimedPageControl::lastTreeBuildMs);
      for (int type : kWalk) {
        const double ms = Choose(pages, type);
        ASSERT_GT(ms, 0) << "page type " << type << ", cycle " << cycle;
        page.Add(ms);
      }
      CloseWindow(window);
      if (!memory) continue;
      // What the harness keeps is not the program's: the scripted menus' record and the
      // simulator's request trace (bounded, but filling over the first cycles).
      skin_.script.ClearCalls();
      for (size_t d = 0; d < demo_->size(); ++d) demo_->server(d).ClearTrace();
      const Memory now = Sample();
      if (cycle == 2) second = now;
      after.push_back(now);
      if (cycle <= 2 || cycle % 10 == 0) {
        std::printf("cycle %3d: heap %.0f KB, RSS %.0f KB\n", cycle, now.heap / 1024, now.rss / 1024);
        std::fflush(stdout);
      }
    }
    std::printf("open to tree and first page: median %.1f ms (min %.1f, max %.1f); medians: to the page control "
                "made %.1f, to the tree build's start %.1f, after its end %.1f; host SDK calls on the UI thread %.1f ms "
                "(%.0f calls), extended-pages control calls %.1f ms\n",
                open.Median(), open.Min(), open.Max(), toPair.Median(), toTree.Median(), afterTree.Median(),
                uiSdk.Median(), uiSdkCalls.Median(), extra.Median());
    std::printf("tree build (UpdateTreeview): median %.1f ms; open / tree build: median %.2f (min %.2f, max %.2f)\n",
                treeBuild.Median(), ratio.Median(), ratio.Min(), ratio.Max());
    std::printf("other page (5 a cycle): median %.1f ms (min %.1f, max %.1f)\n", page.Median(), page.Min(),
                page.Max());
    if (!memory) return;
    double heapDrift = 0, rssDrift = 0;
    for (size_t i = 2; i < after.size(); ++i) {
      heapDrift = std::max(heapDrift, std::abs(after[i].heap - second.heap));
      rssDrift = std::max(rssDrift, std::abs(after[i].rss - second.rss));
    }
    std::printf("after cycle 2: heap %.0f KB, RSS %.0f KB; after %d: heap %+.0f KB, RSS %+.0f KB; largest drift "
                "from cycle 2: heap %.0f KB, RSS %.0f KB\n",
                second.heap / 1024, second.rss / 1024, cycles, (after.back().heap - second.heap) / 1024,
                (after.back().rss - second.rss) / 1024, heapDrift / 1024, rssDrift / 1024);
  }
  void CloseWindow(CDevConfigDlg* window) {
    window->Close();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
};

// Cycles of open, walk of five pages and close: the timings, and with `memory` heap and
// RSS after each close against their value after the second.

TEST_F(ConfigWindowBench, OpenWalkCloseWithNineLiveWindows) {
  std::printf("nine live windows; load before: %s\n", LoadAverage().c_str());
  Cycles(30, false);
  std::printf("load after: %s\n", LoadAverage().c_str());
}

TEST_F(ConfigWindowBench, HeapAndRssOverAHundredCycles) {
  // Without live windows: their pictures in flight move the heap by megabytes.
  CloseLiveWindows();
  std::printf("no live window; load before: %s\n", LoadAverage().c_str());
  const char* cycles = std::getenv("BENCH_CYCLES");
  Cycles(cycles ? std::max(3, std::atoi(cycles)) : 100, true);
  // For a heap profile of what the cycles left: everything still held counts as leaked.
  if (std::getenv("BENCH_EXIT_AFTER_CYCLES")) _exit(0);
  std::printf("load after: %s\n", LoadAverage().c_str());
}

TEST_F(ConfigWindowBench, SilentWebPort) {
  SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  // Demo DVR names the silent listener as its HTTP port.
  devsim::ConfigStore& store = demo_->server(0).config();
  std::optional<std::vector<uint8_t>> network = store.Get(2, devproto::kDeviceWide);
  ASSERT_TRUE(network.has_value() && network->size() > 27);
  (*network)[26] = static_cast<uint8_t>(silent.port() & 0xFF);
  (*network)[27] = static_cast<uint8_t>(silent.port() >> 8);
  store.Put(2, devproto::kDeviceWide, *network);
  std::printf("load before: %s\n", LoadAverage().c_str());
  for (int run = 1; run <= 3; ++run) {
    const auto from = Clock::now();
    TreeMenu(1001, -1, devtree::kCmdDeviceConfig)();
    CDevConfigDlg* window = tree_->ConfigDialog();
    ASSERT_NE(window, nullptr);
    // Shown, its load run (the control's calls came back) and the UI thread free again.
    ASSERT_TRUE(RunUntil([&] { return window->isVisible() && !window->TimerPending(1001); }, 20000));
    const double shown = Ms(from);
    const char* shots = std::getenv("BENCH_SHOTS");
    if (shots && run == 1) window->grab().save(QString::fromStdString(std::string(shots) + "/silent_shown.png"));
    paramdesk::CParamdeskCtrl* pages = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
          if (!pages) pages = Pages(window);
          return pages && pages->CurrentType() != 0 && PageShown(pages, pages->CurrentType(), 0);
        },
        30000));
    std::printf("silent web port, run %d: window shown %.1f ms, pages after %.1f ms\n", run, shown, Ms(from));
    if (shots && run == 1) window->grab().save(QString::fromStdString(std::string(shots) + "/silent_filled.png"));
    CloseWindow(window);
  }
  std::printf("load after: %s\n", LoadAverage().c_str());
}

}  // namespace
}  // namespace tavix
