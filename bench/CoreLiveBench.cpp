// The client core's live path and recording, reported beside bare loops:
//  1. 121 main windows over four simulated devices of 32 channels (shared clip, extra
//     stream 1, 96 streams, 25 channels in two windows): ms until every window has shown
//     a decoded picture, then CPU per stream and per shown picture over a few seconds of
//     steady play (compare with bench_live's bare decode loops, see README).
//  2. RouteRealData per block for one connection with 1, 4 and 16 windows on it, the play
//     ports fed through an entry that only counts.
//  3. The real-data worker writing a recording file, fed through RouteRealData, beside a
//     bare loop of 307,200-byte writes to a file in the same folder.
// Everything on loopback in this process. Reports only; gates nothing.
// Usage: bench_core_live [steady seconds]
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/CLocalRecordFile.h"
#include "platform/AppMessages.h"
#include "platform/ProfileIni.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sim/devsim/DeviceServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavix::CClientConfig;
using tavix::CClientCore;
using tavix::CoreParts;

using tavix::bench::QuietProxy;
using tavix::bench::Seconds;

// CPU seconds of the whole process and of the simulated devices' threads ("devsim-*").
struct Cpu {
  double process = 0;
  double device = 0;
  double client() const { return process - device; }
};

Cpu ReadCpu() {
  Cpu cpu;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  cpu.process = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return cpu;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("devsim-", 0) != 0) continue;
    std::ifstream sched(base + "/schedstat");
    unsigned long long runNs = 0;
    if (sched >> runNs) cpu.device += static_cast<double>(runNs) / 1e9;
  }
  closedir(dir);
  return cpu;
}

// A window: counts the pictures it is handed, as a window that keeps up takes them.
class CountingSurface : public tavix::playsdk::VideoSurface {
 public:
  void FrameReady(int32_t port) override {
    if (!tavix::playsdk::TakeFrame(port)) return;
    if (frames.fetch_add(1, std::memory_order_relaxed) == 0) {
      first.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
  }
  std::atomic<uint64_t> frames{0};
  std::atomic<Clock::rep> first{0};  // when the first picture came
};

// Play-library entries that open real ports but take data without decoding it.
std::atomic<uint64_t> g_countedBlocks{0};

const tavix::PlaySdkApi& CountingPlaySdk() {
  static const tavix::PlaySdkApi api = [] {
    tavix::PlaySdkApi a;
    a.InputData = [](int32_t, const uint8_t*, uint32_t) {
      g_countedBlocks.fetch_add(1, std::memory_order_relaxed);
      return int32_t{1};
    };
    return a;
  }();
  return api;
}

// A core over a fresh program folder with `windows` main windows, the real network
// library, and the given play-library entries (null: the real ones).
struct CoreRig {
  std::filesystem::path folder;
  std::unique_ptr<CClientConfig> config;
  std::unique_ptr<CClientCore> core;
  std::vector<std::unique_ptr<tavix::devsim::DeviceServer>> devices;
  std::vector<std::unique_ptr<CountingSurface>> surfaces;

  CoreRig(int windows, const tavix::PlaySdkApi* playSdk) {
    char pattern[] = "/tmp/bench_core_live_XXXXXX";
    folder = mkdtemp(pattern) ? std::filesystem::path(pattern) : std::filesystem::temp_directory_path();
    const std::string ini = (folder / "Tavix_Config.ini").string();
    tavix::platform::WritePrivateProfileString("Version_Info", "VideoWndMax", std::to_string(windows), ini);
    tavix::platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000", ini);
    config = std::make_unique<CClientConfig>(folder.string() + "/");
    config->SetSaveOnDestroy(false);
    CoreParts parts;
    parts.proxy = &QuietProxy();
    parts.playSdk = playSdk;
    parts.soundPlayer = std::make_unique<tavix::platform::FakeSoundPlayer>();
    core = std::make_unique<CClientCore>(*config, std::move(parts));
  }
  ~CoreRig() {
    for (int w = 0; w < core->WindowCount(); ++w) core->CloseVideo(w, -1, 0);
    core.reset();
    for (auto& device : devices) device->Stop();
    for (size_t i = 0; i < surfaces.size(); ++i) tavix::playsdk::UnregisterSurface(Window(static_cast<int>(i)));
    config.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  CoreRig(const CoreRig&) = delete;
  CoreRig& operator=(const CoreRig&) = delete;

  static intptr_t Window(int index) { return 0x7000 + index; }

  // A device of `channels` channels replaying the shared clip, logged in under `id`, every
  // channel with extra stream 1 and 2.
  bool AddDevice(int id, uint8_t channels) {
    tavix::devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = channels;
    profile.user = "admin";
    profile.password = "12345";
    tavix::devsim::DeviceServer::Settings settings;
    settings.sharedClip = true;
    devices.push_back(std::make_unique<tavix::devsim::DeviceServer>(settings, profile));
    if (!devices.back()->Start()) return false;
    NetSdkDeviceInfo info{};
    int32_t error = 0;
    const int32_t login =
        NetSdk_LoginEx("127.0.0.1", devices.back()->port(), "admin", "12345", 0, nullptr, &info, &error);
    if (login <= 0) return false;
    tavix::DeviceInfo d;
    d.id = id;
    tavix::SetText(d.title, "dev" + std::to_string(id));
    tavix::SetText(d.ip, "127.0.0.1");
    d.port = devices.back()->port();
    d.loggedIn = 1;
    d.loginHandle = login;
    d.channelCount = info.channels;
    for (int i = 0; i < info.channels && i < tavix::kMaxDeviceChannels; ++i) d.channels[i].extraStreams = 6;
    return core->Devices().AddDevice(d) == 0;
  }

  // The surface of window `index`, registered at the size of a cell of `cells` windows on
  // a 1920 x 1080 wall.
  intptr_t Surface(int index, int cells) {
    while (surfaces.size() <= static_cast<size_t>(index)) {
      surfaces.push_back(std::make_unique<CountingSurface>());
      tavix::playsdk::RegisterSurface(Window(static_cast<int>(surfaces.size() - 1)), surfaces.back().get());
    }
    int side = 1;
    while (side * side < cells) ++side;
    tavix::playsdk::SetSurfaceSize(Window(index), 1920 / side, 1080 / side);
    return Window(index);
  }
};

void WallOf121(int steadySeconds) {
  constexpr int kWindows = 121;
  constexpr int kDevices = 4;
  constexpr int kChannelsShown = 24;
  CoreRig rig(kWindows, nullptr);
  for (int d = 0; d < kDevices; ++d) {
    if (!rig.AddDevice(1001 + d, 32)) {
      std::printf("1. device %d did not start or log in\n", d);
      return;
    }
  }
  // The devices encode the shared clip on its first use: one window on a channel left out
  // of the wall takes that cost before the timed opens.
  const auto warm = Clock::now();
  if (rig.core->OpenVideo(1001, 31, 0, rig.Surface(0, kWindows), nullptr, 1) != 0) {
    std::printf("1. the warm-up window did not open\n");
    return;
  }
  while (rig.surfaces[0]->frames.load() == 0 && Seconds(warm) < 30) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double warmUp = Seconds(warm);
  rig.core->CloseVideo(0, -1, 0);
  rig.surfaces[0]->frames.store(0);
  rig.surfaces[0]->first.store(0);
  const auto start = Clock::now();
  for (int w = 0; w < kWindows; ++w) {
    const int result =
        rig.core->OpenVideo(1001 + w % kDevices, (w / kDevices) % kChannelsShown, w, rig.Surface(w, kWindows), nullptr, 1);
    if (result != 0) {
      std::printf("1. window %d: OpenVideo %d\n", w, result);
      return;
    }
  }
  const double opened = Seconds(start);
  double firstFrames = -1;
  while (Seconds(start) < 30) {
    const bool all = std::all_of(rig.surfaces.begin(), rig.surfaces.end(),
                                 [](const auto& s) { return s->frames.load(std::memory_order_relaxed) > 0; });
    if (all) {
      firstFrames = Seconds(start);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (firstFrames < 0) {
    std::printf("1. not every window showed a picture within 30 s\n");
    return;
  }
  // The windows that share a channel with an earlier one (96 to 120) against the rest.
  double latestAlone = 0;
  double latestShared = 0;
  int late = 0;  // windows whose first picture came after one second
  for (int w = 0; w < kWindows; ++w) {
    const Clock::time_point first{Clock::duration(rig.surfaces[static_cast<size_t>(w)]->first.load())};
    const double at = std::chrono::duration<double>(first - start).count();
    double& latest = w < kDevices * kChannelsShown ? latestAlone : latestShared;
    latest = std::max(latest, at);
    if (at > 1.0) ++late;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // past the first key frames
  auto shown = [&] {
    uint64_t n = 0;
    for (const auto& s : rig.surfaces) n += s->frames.load(std::memory_order_relaxed);
    return n;
  };
  const uint64_t frames0 = shown();
  const Cpu cpu0 = ReadCpu();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(steadySeconds));
  const double wall = Seconds(t0);
  const Cpu cpu1 = ReadCpu();
  const uint64_t frames = shown() - frames0;
  const double streams = kDevices * kChannelsShown;
  const double client = cpu1.client() - cpu0.client();
  std::printf("1. 121 windows, 96 streams (extra stream 1, shared clip), surfaces 174 x 98:\n"
              "   warm-up (clip encoded, one window's first picture) %.0f ms\n"
              "   OpenVideo x 121 took %.0f ms; every window showed a picture after %.0f ms\n"
              "   (latest first picture: %.0f ms in the first window of a channel, %.0f ms in a second one;\n"
              "   %d windows after 1 s, having waited for a later key frame)\n"
              "   steady %.1f s: %.1f pictures/s per window; client CPU %.1f ms per stream-second"
              " (%.1f %% of a core per stream), %.3f ms per shown picture; device threads %.2f s CPU\n",
              warmUp * 1000, opened * 1000, firstFrames * 1000, latestAlone * 1000, latestShared * 1000, late, wall, static_cast<double>(frames) / wall / kWindows,
              client * 1000 / wall / streams, 100 * client / wall / streams,
              frames ? client * 1000 / static_cast<double>(frames) : 0.0, cpu1.device - cpu0.device);
}

void RoutingCost() {
  CoreRig rig(16, &CountingPlaySdk());
  if (!rig.AddDevice(1001, 1)) {
    std::printf("2. device did not start or log in\n");
    return;
  }
  std::vector<uint8_t> block(8192, 0x11);
  std::printf("2. RouteRealData, one connection, %zu-byte blocks, ports that only count:\n", block.size());
  int open = 0;
  for (int sinks : {1, 4, 16}) {
    for (; open < sinks; ++open) {
      if (rig.core->OpenVideo(1001, 0, open, rig.Surface(open, 16), nullptr, 1) != 0) {
        std::printf("   window %d did not open\n", open);
        return;
      }
    }
    tavix::VideoWndInfo info;
    if (rig.core->GetWindowInfo(0, info) != 0) return;
    const int32_t handle = info.pictures[0].realPlayHandle;
    constexpr int kBlocks = 200000;
    const uint64_t counted0 = g_countedBlocks.load();
    const auto t0 = Clock::now();
    for (int i = 0; i < kBlocks; ++i) rig.core->RouteRealData(handle, block.data(), static_cast<int32_t>(block.size()));
    const double seconds = Seconds(t0);
    const uint64_t counted = g_countedBlocks.load() - counted0;
    std::printf("   %2d sinks: %6.0f ns per block (%.0f ns per sink); ports took %llu blocks (the live stream's"
                " included)\n",
                sinks, seconds * 1e9 / kBlocks, seconds * 1e9 / kBlocks / sinks,
                static_cast<unsigned long long>(counted));
  }
}

// Writes `total` bytes to `path` in 307,200-byte chunks; MB/s, or 0.
double BareWrites(const std::string& path, int64_t total) {
  std::vector<uint8_t> chunk(tavix::CLocalRecordFile::kBlockSize, 0x22);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  const auto t0 = Clock::now();
  int64_t written = 0;
  while (written < total) {
    const ssize_t n = ::write(fd, chunk.data(), chunk.size());
    if (n <= 0) break;
    written += n;
  }
  ::close(fd);
  const double seconds = Seconds(t0);
  return static_cast<double>(written) / 1e6 / seconds;
}

void WorkerThroughput() {
  CoreRig rig(4, &CountingPlaySdk());
  constexpr int32_t kHandle = 4242;  // no window: only the recording takes the blocks
  const std::string recordPath = (rig.folder / "worker.tvr").string();
  const std::string barePath = (rig.folder / "bare.tvr").string();
  if (rig.core->RealPlayShare().SetRecordFile(kHandle, recordPath, 1) != 0) {
    std::printf("3. recording file did not open\n");
    return;
  }
  constexpr int64_t kTotal = 512LL * 1024 * 1024;
  std::printf("3. %lld MB into a file in %s (page cache, no fsync):\n", static_cast<long long>(kTotal >> 20),
              rig.folder.c_str());
  for (int32_t blockSize : {8192, 65536}) {
    std::vector<uint8_t> block(static_cast<size_t>(blockSize), 0x33);
    const int64_t blocks = kTotal / blockSize;
    const auto t0 = Clock::now();
    for (int64_t i = 0; i < blocks; ++i) {
      while (rig.core->RealDequeSize() > 20000) std::this_thread::yield();  // below drop mode
      rig.core->RouteRealData(kHandle, block.data(), blockSize);
    }
    while (rig.core->RealDequeSize() > 0) std::this_thread::yield();
    const double seconds = Seconds(t0);
    std::printf("   worker, %5d-byte blocks: %7.0f MB/s (%lld blocks lost)\n", blockSize,
                static_cast<double>(blocks * blockSize) / 1e6 / seconds,
                static_cast<long long>(rig.core->LostRecordBlocks()));
    // A fresh file for the next size, so both runs write from an empty file.
    rig.core->RealPlayShare().SetRecordFile(kHandle, recordPath, 0);
    std::filesystem::remove(recordPath);
    rig.core->RealPlayShare().SetRecordFile(kHandle, recordPath, 1);
  }
  rig.core->RealPlayShare().SetRecordFile(kHandle, recordPath, 0);
  std::printf("   bare loop, 307,200-byte write(2) calls: %7.0f MB/s\n", BareWrites(barePath, kTotal));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int steady = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  tavix::platform::AppMessageReceiver receiver{[](uint32_t, intptr_t, intptr_t) {}};
  tavix::platform::SetMainWindowTarget(&receiver);
  {
    std::ifstream load("/proc/loadavg");
    std::string one, five, fifteen;
    load >> one >> five >> fifteen;
    std::printf("client core, live path and recording; load average %s %s %s on %u cores\n", one.c_str(),
                five.c_str(), fifteen.c_str(), std::thread::hardware_concurrency());
  }
  std::fflush(stdout);
  WallOf121(steady);
  std::fflush(stdout);
  RoutingCost();
  std::fflush(stdout);
  WorkerThroughput();
  tavix::platform::SetMainWindowTarget(nullptr);
  return 0;
}
