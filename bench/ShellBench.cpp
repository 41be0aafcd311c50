// The video grid in the shell's two busiest moments, reported beside bare loops:
//  1. Paint cost per window frame in 121 windows of the video window control (a 1920 x 1080
//     control, offscreen), each window's surface fed by a play port decoding a live CIF
//     stream of a simulated device (shared clip) through the network library: the UI
//     thread's CPU per painted window frame while the streams play (with the repaint
//     passes per second and the pictures decoded, painted, dropped and passed over), and
//     per window when every window repaints its current picture; beside a bare QImage
//     scale of the same pictures to the same window sizes (and a bare QPainter::drawImage
//     into a window-sized image), after the streams stopped and, on a thread of its own,
//     while they still play.
//  2. Login to first frame in 9 windows: a client core over a fresh program folder with the
//     demonstration devices (devsim's demo set, in this process on 127.0.0.1, port 0) and the
//     demo's last monitor state (9 windows). A login thread logs the three devices in, as the
//     start-up worker does; on each login message the UI thread opens the device's bound
//     channels into the grid's windows, as the main window does. Timed from the first login
//     call until each of the 9 windows has painted a picture; median of a few runs.
// Reports only; gates nothing.
// Usage: bench_shell [steady seconds] [login runs (0: part 1 only)] [--before other bench_shell]
//        [--rounds n]
// With --before, this program runs the other build's bench_shell and itself in turn, n
// rounds (3), each the whole measurement as a program of its own, and reports the figures
// side by side (median of the rounds).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/ProfileIni.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sim/devsim/DemoSet.h"
#include "sim/devsim/DeviceServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavix::vistagrid::CVistagrid;
using tavix::vistagrid::CVistagridWindow;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Times this thread gave up the CPU to wait (each one a wake-up later).
long ThisThreadWaits() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

double ThisThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Runs the UI thread's event loop for `ms` milliseconds.
void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done` holds or `limitMs` passed; false on the limit.
template <typename Done>
bool RunEventsUntil(Done done, int limitMs) {
  QTimer tick;  // wakes the loop to look again when no event came
  tick.start(2);
  const auto start = Clock::now();
  while (!done()) {
    if (Seconds(start) * 1000 > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Counts the repaint passes of a top-level widget (each starts with an UpdateRequest).
class PassCounter : public QObject {
 public:
  uint64_t passes = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) ++passes;
    return QObject::eventFilter(watched, event);
  }
};

std::string LoadAverage() {
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// With TAVIX_PERF_CONTROL naming perf's control fifo (perf record -D -1 --control
// fifo:<path>), only the live phase is sampled.
void PerfControl(const char* command) {
  const char* fifo = std::getenv("TAVIX_PERF_CONTROL");
  if (fifo == nullptr || *fifo == 0) return;
  std::ofstream control(fifo);
  control << command << "\n";
}

// Pictures the ports decoded and dropped so far.
void PortCounts(int ports, uint64_t& decoded, uint64_t& dropped) {
  decoded = dropped = 0;
  for (int port = 0; port < ports; ++port) {
    int32_t words[6] = {};
    if (PlaySdk_QueryInfo(port, 3, words, static_cast<int32_t>(sizeof(words)), nullptr) == 0) continue;
    decoded += static_cast<uint32_t>(words[4]);
    dropped += static_cast<uint32_t>(words[5]);
  }
}

uint64_t PicturesShown(const CVistagrid& grid, int windows) {
  uint64_t n = 0;
  for (int w = 0; w < windows; ++w) n += grid.Window(w)->PicturesShown();
  return n;
}

// ---- 1. paint cost in 121 windows ----------------------------------------------------------

// Keeps copies of the last pictures a port made for its window (at the size that window
// tells). Copies, so that the decoder's picture pool stays free for the live phase, as in
// the client, where nothing holds on to old pictures.
class CollectingSurface : public tavix::playsdk::VideoSurface {
 public:
  static constexpr size_t kKept = 8;
  explicit CollectingSurface(intptr_t handle) : handle_(handle) {}
  void FrameReady(int32_t port) override {
    std::lock_guard lock(mutex_);
    while (auto frame = tavix::playsdk::TakeFrameFor(port, handle_)) {
      frames_.push_back(std::make_shared<const tavix::playsdk::VideoFrame>(*frame));
      if (frames_.size() > kKept) frames_.pop_front();
    }
  }
  size_t Count() {
    std::lock_guard lock(mutex_);
    return frames_.size();
  }
  std::vector<std::shared_ptr<const tavix::playsdk::VideoFrame>> Frames() {
    std::lock_guard lock(mutex_);
    return {frames_.begin(), frames_.end()};
  }

 private:
  const intptr_t handle_;
  std::mutex mutex_;
  std::deque<std::shared_ptr<const tavix::playsdk::VideoFrame>> frames_;
};

void OnVideoData(int32_t, int32_t type, const uint8_t* data, uint32_t length, intptr_t port) {
  if (type == NETSDK_DATA_VIDEO) PlaySdk_InputData(static_cast<int32_t>(port), data, length);
}

// Keeps the bare loops' results alive.
volatile uint64_t g_sink = 0;

QImage ImageOf(const tavix::playsdk::VideoFrame& frame) {
  return QImage(frame.pixels.data(), frame.width, frame.height, frame.stride, QImage::Format_RGB32);
}

void PaintCost(int steadySeconds) {
  constexpr int kWindows = 121;
  constexpr int kCifSubStream = 3;
  tavix::devsim::DeviceProfile profile;
  profile.channels = static_cast<uint8_t>(kWindows);
  profile.password = "bench";
  tavix::devsim::DeviceServer::Settings settings;
  settings.sharedClip = true;
  tavix::devsim::DeviceServer server(settings, profile);
  if (!server.Start()) {
    std::printf("1. the device did not start\n");
    return;
  }
  NetSdk_Init(nullptr, 0);
  const int32_t login = NetSdk_LoginEx("127.0.0.1", server.port(), "admin", "bench", 0, nullptr, nullptr, nullptr);
  if (login <= 0) {
    std::printf("1. login failed\n");
    NetSdk_Cleanup();
    return;
  }

  CVistagrid grid;
  grid.SetMaxWindowCount(kWindows);
  grid.SetSplitCount(kWindows);
  grid.resize(1920, 1080);
  grid.show();
  RunEvents(50);  // laid out; each window has told the play library its size
  std::vector<QSize> sizes;
  for (int w = 0; w < kWindows; ++w) sizes.push_back(grid.Window(w)->size());
  const QSize cell = sizes[0];
  // The window's rule: smooth scaling above 160 x 120.
  const bool smooth = cell.width() * cell.height() > 160 * 120;

  // First the ports show in collecting surfaces of the windows' sizes (the bare loops'
  // pictures), then in the grid's windows.
  std::vector<std::unique_ptr<CollectingSurface>> collectors;
  std::vector<int32_t> handles;
  for (int i = 0; i < kWindows; ++i) {
    const intptr_t handle = 0x6100 + i;
    collectors.push_back(std::make_unique<CollectingSurface>(handle));
    tavix::playsdk::RegisterSurface(handle, collectors.back().get());
    tavix::playsdk::SetSurfaceSize(handle, sizes[static_cast<size_t>(i)].width(), sizes[static_cast<size_t>(i)].height());
    PlaySdk_OpenStream(i, nullptr, 0, 4 * 1024 * 1024);
    PlaySdk_Play(i, handle);
    const int32_t play = NetSdk_StartRealPlay(login, i, 0, kCifSubStream);
    if (play > 0) {
      NetSdk_SetRealDataCallback(play, &OnVideoData, static_cast<intptr_t>(i));
      handles.push_back(play);
    }
  }
  auto stopAll = [&] {
    for (int32_t play : handles) NetSdk_StopRealPlay(play);
    for (int i = 0; i < kWindows; ++i) {
      PlaySdk_Stop(i);
      PlaySdk_CloseStream(i);
      tavix::playsdk::UnregisterSurface(0x6100 + i);
    }
    NetSdk_Logout(login);
    NetSdk_Cleanup();
    server.Stop();
  };
  const bool collected = RunEventsUntil(
      [&] {
        return std::all_of(collectors.begin(), collectors.end(),
                           [](const auto& c) { return c->Count() == CollectingSurface::kKept; });
      },
      20000);
  if (handles.size() != static_cast<size_t>(kWindows) || !collected) {
    std::printf("1. %zu of %d streams started; pictures %s\n", handles.size(), kWindows,
                collected ? "collected" : "missing after 20 s");
    stopAll();
    return;
  }
  for (int i = 0; i < kWindows; ++i) PlaySdk_Play(i, grid.GetWindowHandle(i));  // a playing port moves
  for (int i = 0; i < kWindows; ++i) tavix::playsdk::UnregisterSurface(0x6100 + i);

  // Live: the UI thread while the streams play (queued repaints, paint, backing store).
  const bool allShown = RunEventsUntil(
      [&] {
        for (int w = 0; w < kWindows; ++w) {
          if (grid.Window(w)->PicturesShown() == 0) return false;
        }
        return true;
      },
      20000);
  RunEvents(1000);
  PassCounter passCounter;
  grid.installEventFilter(&passCounter);
  uint64_t decoded0 = 0, dropped0 = 0;
  PortCounts(kWindows, decoded0, dropped0);
  const uint64_t shown0 = PicturesShown(grid, kWindows);
  const double cpu0 = ThisThreadCpu();
  const long waits0 = ThisThreadWaits();
  const auto t0 = Clock::now();
  PerfControl("enable");
  RunEvents(steadySeconds * 1000);
  PerfControl("disable");
  const double wall = Seconds(t0);
  const double liveCpu = ThisThreadCpu() - cpu0;
  const long liveWaits = ThisThreadWaits() - waits0;
  const uint64_t liveShown = PicturesShown(grid, kWindows) - shown0;
  uint64_t decoded1 = 0, dropped1 = 0;
  PortCounts(kWindows, decoded1, dropped1);
  const uint64_t liveDecoded = decoded1 - decoded0;
  const uint64_t liveDropped = dropped1 - dropped0;
  grid.removeEventFilter(&passCounter);
  const std::string liveLoad = LoadAverage();

  // The bare loops while the streams still play (the decode workers busy, the grid still
  // painting): a thread of its own scales the collected pictures at the live rate, one
  // round of 121 every 40 ms, half the live phase's time each: QImage::scaled, then
  // QPainter::drawImage into one wall-sized image at the windows' places (as the grid's
  // backing store is written).
  const Qt::TransformationMode mode = smooth ? Qt::SmoothTransformation : Qt::FastTransformation;
  std::vector<std::vector<std::shared_ptr<const tavix::playsdk::VideoFrame>>> pictures;
  for (const auto& c : collectors) pictures.push_back(c->Frames());
  auto pictureOf = [&](int w, int round) -> const tavix::playsdk::VideoFrame& {
    const auto& frames = pictures[static_cast<size_t>(w)];
    return *frames[static_cast<size_t>(round) % frames.size()];
  };
  std::vector<QRect> places;
  for (int w = 0; w < kWindows; ++w) places.push_back(grid.Window(w)->geometry());
  double playingScale = 0, playingWall = 0;
  std::thread playing([&] {
    uint64_t sum = 0;
    QImage wallImage(grid.size(), QImage::Format_RGB32);
    wallImage.fill(Qt::black);
    for (int kind = 0; kind < 2; ++kind) {
      const auto end = Clock::now() + std::chrono::milliseconds(steadySeconds * 500);
      auto next = Clock::now();
      uint64_t scaled = 0;
      const double cpu = ThisThreadCpu();
      for (int round = 0; Clock::now() < end; ++round) {
        if (kind == 0) {
          for (int w = 0; w < kWindows; ++w) {
            const QImage out = ImageOf(pictureOf(w, round)).scaled(sizes[static_cast<size_t>(w)], Qt::IgnoreAspectRatio, mode);
            sum += out.constScanLine(out.height() / 2)[0];
          }
        } else {
          QPainter painter(&wallImage);
          painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
          for (int w = 0; w < kWindows; ++w) painter.drawImage(places[static_cast<size_t>(w)], ImageOf(pictureOf(w, round)));
        }
        scaled += kWindows;
        next += std::chrono::milliseconds(40);
        std::this_thread::sleep_until(next);
      }
      (kind == 0 ? playingScale : playingWall) = scaled ? (ThisThreadCpu() - cpu) / static_cast<double>(scaled) : 0.0;
    }
    g_sink = sum + wallImage.constScanLine(0)[0];
  });
  RunEvents(steadySeconds * 1000);
  playing.join();

  // The streams stop; every window keeps its last picture for the repaint passes.
  for (int32_t play : handles) NetSdk_StopRealPlay(play);
  handles.clear();
  for (int i = 0; i < kWindows; ++i) PlaySdk_Stop(i);
  RunEvents(100);

  // The bare loops take the collected pictures window by window in turn, as a pass paints them.
  const QSize picture(pictures[0][0]->width, pictures[0][0]->height);
  std::vector<QImage> targets;
  for (const QSize& size : sizes) targets.emplace_back(size, QImage::Format_RGB32);
  uint64_t checksum = 0;

  // Three trials of each, taken in turn; the best of each counts (the machine is shared).
  constexpr int kPasses = 40;
  constexpr int kRounds = 40;
  constexpr int kTrials = 3;
  constexpr double kPerTrial = static_cast<double>(kWindows) * kRounds;
  double repaint = 1e9, bareScale = 1e9, bareDraw = 1e9;
  uint64_t passShown = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const uint64_t passShown0 = PicturesShown(grid, kWindows);
    double cpu = ThisThreadCpu();
    for (int pass = 0; pass < kPasses; ++pass) {
      for (int w = 0; w < kWindows; ++w) grid.Window(w)->update();
      const uint64_t wanted = passShown0 + static_cast<uint64_t>(pass + 1) * kWindows;
      if (!RunEventsUntil([&] { return PicturesShown(grid, kWindows) >= wanted; }, 5000)) break;
    }
    const uint64_t painted = PicturesShown(grid, kWindows) - passShown0;
    passShown += painted;
    if (painted > 0) repaint = std::min(repaint, (ThisThreadCpu() - cpu) / static_cast<double>(painted));

    cpu = ThisThreadCpu();
    for (int round = 0; round < kRounds; ++round) {
      for (int w = 0; w < kWindows; ++w) {
        const QImage out = ImageOf(pictureOf(w, round)).scaled(sizes[static_cast<size_t>(w)], Qt::IgnoreAspectRatio, mode);
        checksum += out.constScanLine(out.height() / 2)[0];
      }
    }
    bareScale = std::min(bareScale, (ThisThreadCpu() - cpu) / kPerTrial);

    cpu = ThisThreadCpu();
    for (int round = 0; round < kRounds; ++round) {
      for (int w = 0; w < kWindows; ++w) {
        QImage& target = targets[static_cast<size_t>(w)];
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(target.rect(), ImageOf(pictureOf(w, round)));
      }
    }
    bareDraw = std::min(bareDraw, (ThisThreadCpu() - cpu) / kPerTrial);
    checksum += targets[0].constScanLine(0)[0];
  }

  for (int i = 0; i < kWindows; ++i) PlaySdk_CloseStream(i);
  NetSdk_Logout(login);
  NetSdk_Cleanup();
  server.Stop();

  const double live = liveShown ? liveCpu / static_cast<double>(liveShown) : 0.0;
  std::printf(
      "1. 121 windows of a 1920 x 1080 grid, windows %d x %d, pictures %d x %d (CIF at the window's size), %s scaling\n"
      "   live, %.1f s: %.1f pictures painted/s per window%s, UI thread %.0f %% of a core, woken %.0f times/s,"
      " %.0f repaint passes/s; load average after %s\n"
      "     pictures decoded %llu, painted %llu, dropped from full queues %llu, passed over (decoded, never painted) %lld\n"
      "     UI thread CPU per painted window frame: %7.1f us\n"
      "   repaint passes (%d x 121 windows, streams stopped): %7.1f us per window frame (best of %d; %llu painted)\n"
      "   bare QImage::scaled, same pictures and sizes:       %7.1f us per window frame (best of %d)\n"
      "   bare QPainter::drawImage into a window-sized image: %7.1f us per window frame (best of %d)\n"
      "   while the streams play (a thread of its own, 121 pictures every 40 ms):\n"
      "     bare QImage::scaled:                              %7.1f us per window frame\n"
      "     bare QPainter::drawImage into a 1920 x 1080 image at the windows' places: %7.1f us per window frame\n"
      "   ratios: live / bare scale %.2f, live / bare scale while playing %.2f, live / bare wall drawImage while playing %.2f,"
      " repaint / bare scale %.2f, repaint / bare drawImage %.2f\n",
      cell.width(), cell.height(), picture.width(), picture.height(), smooth ? "smooth" : "fast", wall,
      static_cast<double>(liveShown) / wall / kWindows, allShown ? "" : " (not every window showed a picture)",
      100 * liveCpu / wall, static_cast<double>(liveWaits) / wall, static_cast<double>(passCounter.passes) / wall,
      liveLoad.c_str(), static_cast<unsigned long long>(liveDecoded), static_cast<unsigned long long>(liveShown),
      static_cast<unsigned long long>(liveDropped),
      static_cast<long long>(liveDecoded) - static_cast<long long>(liveShown) - static_cast<long long>(liveDropped), live * 1e6, kPasses, repaint * 1e6,
      kTrials, static_cast<unsigned long long>(passShown), bareScale * 1e6, kTrials, bareDraw * 1e6, kTrials, playingScale * 1e6, playingWall * 1e6,
      bareScale > 0 ? live / bareScale : 0.0, playingScale > 0 ? live / playingScale : 0.0,
      playingWall > 0 ? live / playingWall : 0.0, bareScale > 0 ? repaint / bareScale : 0.0, bareDraw > 0 ? repaint / bareDraw : 0.0);
  g_sink = checksum;
}

// ---- 2. login to first frame in 9 windows --------------------------------------------------

const tavix::RelayHubApi& QuietProxy() {
  static const tavix::RelayHubApi api = [] {
    tavix::RelayHubApi a;
    a.Init = [] { return int32_t{1}; };
    a.Cleanup = [] { return int32_t{1}; };
    a.AddDevice = [](int32_t, const ProxyDeviceRecord*) { return ProxyDeviceHandle{0}; };
    a.DeleteDevice = [](ProxyDeviceHandle) { return int32_t{1}; };
    return a;
  }();
  return api;
}

struct LoginRun {
  bool ok = false;
  double loginsMs = 0;      // the three login calls returned
  double firstOpenMs = 0;   // the first OpenVideo call
  double allShownMs = 0;    // every window painted a picture
  double openToShownMs = 0; // the longest from a window's OpenVideo to its first picture
};

// Where the login messages go: the UI thread opens the bound windows, as the main window
// does on WM_DEVICE_LOGIN_STATE.
struct LoginTarget {
  tavix::CClientCore* core = nullptr;
  CVistagrid* grid = nullptr;
  Clock::time_point start;
  std::vector<double> openedAt;  // ms, by window
  int failures = 0;
};
LoginTarget* g_loginTarget = nullptr;

void OnMainWindowMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  LoginTarget* t = g_loginTarget;
  if (t == nullptr || message != tavix::platform::WM_DEVICE_LOGIN_STATE || lParam != 1) return;
  std::vector<tavix::MonitorWndItem> bindings;
  t->core->TakeDeviceBindings(static_cast<int>(wParam), bindings);
  for (const tavix::MonitorWndItem& b : bindings) {
    if (b.windowIndex < 0 || static_cast<size_t>(b.windowIndex) >= t->openedAt.size()) continue;
    t->openedAt[static_cast<size_t>(b.windowIndex)] = Seconds(t->start) * 1000;
    if (t->core->OpenVideo(b.deviceId, b.channelId, b.windowIndex, t->grid->GetWindowHandle(b.windowIndex), nullptr,
                           b.streamType) != 0) {
      ++t->failures;
    }
  }
}

LoginRun LoginToFirstFrame(int run) {
  constexpr int kWindows = 9;
  LoginRun result;
  char pattern[] = "/tmp/bench_shell_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return result;
  const std::filesystem::path folder(pattern);
  setenv("TAVIX_HOME", folder.c_str(), 1);  // the demo set seals the device passwords with this folder's key
  const std::string ini = (folder / "Tavix_Config.ini").string();
  tavix::platform::WritePrivateProfileString("Version_Info", "VideoWndMax", "16", ini);
  tavix::platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000", ini);
  std::error_code error;
  std::filesystem::copy_file(std::filesystem::path(TAVIX_DEMO_DIR) / "LastMonitor.xml", folder / "LastMonitor.xml",
                             error);

  tavix::devsim::DemoSet::Settings settings;
  settings.listenAddress = "127.0.0.1";
  settings.configFolder = folder / "devsim";
  auto set = std::make_unique<tavix::devsim::DemoSet>(settings, tavix::devsim::DemoSet::DemonstrationDevices());
  if (error || !set->Start() || !set->WriteDeviceList(folder / "device.xml", true)) {
    std::printf("2. run %d: the demo set or its files failed\n", run);
    std::filesystem::remove_all(folder, error);
    return result;
  }

  auto config = std::make_unique<tavix::CClientConfig>(folder.string() + "/");
  config->SetSaveOnDestroy(false);
  config->SaveLastMonitorState = 1;
  tavix::CoreParts parts;
  parts.proxy = &QuietProxy();
  parts.soundPlayer = std::make_unique<tavix::platform::FakeSoundPlayer>();
  auto core = std::make_unique<tavix::CClientCore>(*config, std::move(parts));
  int split = 0, full = 0, selected = 0;
  std::vector<int> boundDevices;
  core->LoadLastMonitor(split, boundDevices, full, selected);

  auto grid = std::make_unique<CVistagrid>();
  grid->SetMaxWindowCount(16);
  grid->SetSplitCount(split > 0 ? split : kWindows);
  grid->resize(1280, 720);
  grid->show();
  RunEvents(50);

  LoginTarget target;
  target.core = core.get();
  target.grid = grid.get();
  target.openedAt.assign(kWindows, -1);
  std::vector<double> shownAt(kWindows, -1);
  std::vector<int> ids;
  for (size_t i = 0; i < set->size(); ++i) ids.push_back(1001 + static_cast<int>(i));
  std::atomic<int> loginsDone{0};
  double loginsMs = 0;

  g_loginTarget = &target;
  target.start = Clock::now();
  std::thread logins([&] {
    for (int id : ids) core->LoginDevice(id);
    loginsMs = Seconds(target.start) * 1000;
    loginsDone.store(1);
  });
  const bool shown = RunEventsUntil(
      [&] {
        bool all = true;
        for (int w = 0; w < kWindows; ++w) {
          if (shownAt[static_cast<size_t>(w)] < 0 && grid->Window(w)->PicturesShown() > 0) {
            shownAt[static_cast<size_t>(w)] = Seconds(target.start) * 1000;
          }
          all = all && shownAt[static_cast<size_t>(w)] >= 0;
        }
        return all && loginsDone.load() == 1;
      },
      30000);
  logins.join();
  QCoreApplication::processEvents();
  g_loginTarget = nullptr;

  result.ok = shown && target.failures == 0;
  result.loginsMs = loginsMs;
  result.firstOpenMs = *std::min_element(target.openedAt.begin(), target.openedAt.end());
  for (int w = 0; w < kWindows; ++w) {
    const double at = shownAt[static_cast<size_t>(w)];
    result.allShownMs = std::max(result.allShownMs, at);
    result.openToShownMs = std::max(result.openToShownMs, at - target.openedAt[static_cast<size_t>(w)]);
  }
  if (!result.ok) {
    int missing = 0;
    for (double at : shownAt) missing += at < 0 ? 1 : 0;
    std::printf("2. run %d: %d windows without a picture after 30 s, %d opens failed\n", run, missing,
                target.failures);
  }

  for (int w = 0; w < core->WindowCount(); ++w) core->CloseVideo(w, -1, 0);
  for (int id : ids) core->LogoutDevice(id, 1);
  core.reset();
  grid.reset();
  set->Stop();
  set.reset();
  config.reset();
  std::filesystem::remove_all(folder, error);
  return result;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void LoginRuns(int runs) {
  std::vector<double> logins, firstOpen, allShown, openToShown;
  std::printf("2. login to first frame in 9 windows (demo set, last monitor of the demo, D1 main streams):\n");
  for (int run = 1; run <= runs; ++run) {
    const LoginRun r = LoginToFirstFrame(run);
    if (!r.ok) continue;
    std::printf("   run %d: logins returned %6.0f ms, first OpenVideo %5.0f ms, all 9 windows painted %6.0f ms,"
                " longest OpenVideo to picture %5.0f ms\n",
                run, r.loginsMs, r.firstOpenMs, r.allShownMs, r.openToShownMs);
    std::fflush(stdout);
    logins.push_back(r.loginsMs);
    firstOpen.push_back(r.firstOpenMs);
    allShown.push_back(r.allShownMs);
    openToShown.push_back(r.openToShownMs);
  }
  std::printf("   median of %zu runs: logins %.0f ms, first OpenVideo %.0f ms, all 9 windows painted %.0f ms,"
              " longest OpenVideo to picture %.0f ms\n",
              allShown.size(), Median(logins), Median(firstOpen), Median(allShown), Median(openToShown));
}

// ---- before and after: two builds in turn ----------------------------------------------------

// The figures of one whole run, read back from its report; a figure the report lacks is -1.
struct Figure {
  const char* name;
  const char* pattern;  // one number in the first group
};
const Figure kFigures[] = {
    {"live, UI thread per painted window frame (us)", R"(UI thread CPU per painted window frame:\s+([0-9.]+))"},
    {"live, UI thread (% of a core)", R"(UI thread ([0-9.]+) % of a core)"},
    {"live, UI thread woken (times/s)", R"(woken ([0-9.]+) times/s)"},
    {"live, pictures painted/s per window", R"(([0-9.]+) pictures painted/s per window)"},
    {"live, pictures dropped", R"(([0-9]+) pictures dropped)"},
    {"repaint passes, per window frame (us)", R"(repaint passes \([^)]*\):\s+([0-9.]+))"},
    {"bare QImage::scaled, per window frame (us)", R"(bare QImage::scaled[^:]*:\s+([0-9.]+))"},
    {"bare QPainter::drawImage, per window frame (us)", R"(bare QPainter::drawImage[^:]*:\s+([0-9.]+))"},
    {"login: the three login calls returned (ms)", R"(median of [0-9]+ runs: logins ([0-9.]+) ms)"},
    {"login: first OpenVideo (ms)", R"(median of [0-9]+ runs:.* first OpenVideo ([0-9.]+) ms)"},
    {"login: all 9 windows painted (ms)", R"(median of [0-9]+ runs:.* all 9 windows painted ([0-9.]+) ms)"},
    {"login: longest OpenVideo to picture (ms)", R"(median of [0-9]+ runs:.* longest OpenVideo to picture ([0-9.]+) ms)"},
};

std::vector<double> ReadFigures(const std::string& report) {
  std::vector<double> values;
  for (const Figure& f : kFigures) {
    std::smatch m;
    values.push_back(std::regex_search(report, m, std::regex(f.pattern)) ? std::atof(m[1].str().c_str()) : -1);
  }
  return values;
}

// Runs the program with the arguments; its standard output, or empty when it did not run.
std::string RunReport(const std::string& program, const std::vector<std::string>& arguments, int& status) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string report;
  if (spawned == 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  return report;
}

int BeforeAndAfter(const std::string& before, int steady, int runs, int rounds) {
  std::error_code error;
  const std::string after = std::filesystem::read_symlink("/proc/self/exe", error).string();
  const std::string builds[2] = {before, after};
  const char* names[2] = {"before", "after"};
  const std::vector<std::string> arguments = {std::to_string(steady), std::to_string(runs)};
  std::vector<std::vector<double>> figures[2];
  for (int round = 1; round <= rounds; ++round) {
    // Each round starts the other build first, so that neither always runs second.
    for (int k = 0; k < 2; ++k) {
      const int b = round % 2 == 1 ? k : 1 - k;
      int status = 0;
      const std::string report = RunReport(builds[b], arguments, status);
      const std::vector<double> values = ReadFigures(report);
      const bool complete = std::none_of(values.begin(), values.end(), [](double v) { return v < 0; });
      std::printf("round %d, %s (%s): %s\n", round, names[b], builds[b].c_str(),
                  complete ? "done" : "figures missing; its report follows");
      if (!complete) std::printf("%s(status %d)\n", report.c_str(), status);
      std::fflush(stdout);
      figures[b].push_back(values);
    }
  }
  std::printf("\nmedian of %d rounds of %d s live and %d logins each:\n\n", rounds, steady, runs);
  std::printf("| figure | before | after | after / before |\n|---|---|---|---|\n");
  for (size_t f = 0; f < std::size(kFigures); ++f) {
    double median[2];
    for (int b = 0; b < 2; ++b) {
      std::vector<double> values;
      for (const std::vector<double>& v : figures[b]) {
        if (v[f] >= 0) values.push_back(v[f]);
      }
      median[b] = values.empty() ? -1 : Median(values);
    }
    auto text = [](double v) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, v < 0 ? "-" : "%.1f", v);
      return std::string(buffer);
    };
    const std::string ratio = median[0] > 0 && median[1] >= 0 ? text(median[1] / median[0] * 100) + " %" : "-";
    std::printf("| %s | %s | %s | %s |\n", kFigures[f].name, text(median[0]).c_str(), text(median[1]).c_str(),
                ratio.c_str());
  }
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  std::printf("\nload average at the end %s %s %s\n", one.c_str(), five.c_str(), fifteen.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> numbers;
  std::string before;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--before" && i + 1 < argc) {
      before = argv[++i];
    } else if (a == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      numbers.push_back(std::atoi(a.c_str()));
    }
  }
  const int steady = numbers.size() > 0 ? std::max(1, numbers[0]) : 5;
  const int runs = numbers.size() > 1 ? std::max(0, numbers[1]) : 5;
  if (!before.empty()) return BeforeAndAfter(before, steady, runs, rounds);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tavix::platform::AppMessageReceiver receiver{&OnMainWindowMessage};
  tavix::platform::SetMainWindowTarget(&receiver);
  std::printf("video grid in the shell; load average %s on %u cores; platform %s\n", LoadAverage().c_str(),
              std::thread::hardware_concurrency(), QGuiApplication::platformName().toUtf8().constData());
  std::fflush(stdout);
  PaintCost(steady);
  std::fflush(stdout);
  if (runs > 0) LoginRuns(runs);
  tavix::platform::SetMainWindowTarget(nullptr);
  return 0;
}
