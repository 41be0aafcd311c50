// Live video cost per stream: N streams (1, 16, 64, 121) of the simulated device's main
// (D1) or sub (CIF) stream through the network library and the play library (receive,
// frame assembly, decode, scale to BGRA, the program's draw callback and filter, hand-over
// to a surface), beside three bare
// libavcodec decode and scale loops over the same frames: a warm one (one stream's frames,
// one decoder), an interleaved one (N streams' frames, N decoders, taken in turn frame
// by frame on one thread) and a paced one (the interleaved one at the streams' arrival
// rate). Prints frames per second, CPU per stream, the ratios of the
// client's CPU per frame to each loop's, dropped pictures and resident memory per stream.
// It reports; it gates nothing.
//
// The simulated device runs in this process; its encoder and sender threads are named
// "devsim-*" and their CPU is left out of the client's.
// The surfaces are the windows of a 1920 x 1080 wall of ceil(sqrt(N)) columns and rows
// and tell the play library that size (SetSurfaceSize), unless "full" is given.
// Usage: bench_live [seconds] [CIF|D1|all] [N|0] [wall|full] [live|clip]
//   (kind and N pick one run of the table, any N runs alone; "clip": the device replays a
//   shared clip)
#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "sdk/devproto/StreamFrame.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sim/devsim/DeviceServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds of this process's threads by role, read per thread from /proc. The
// device's encoder and sender threads are named "devsim-*"; the client's media link
// readers "netsdk-*" and decode workers "playsdk-*". The rest (this thread, the device's
// accept and session threads, the library's login threads) is counted apart.
struct CpuSplit {
  double device = 0;
  double media = 0;
  double decode = 0;
  double other = 0;
  double client() const { return media + decode; }
};

CpuSplit ThreadCpu() {
  CpuSplit split;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return split;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    // Nanoseconds on the CPU (schedstat), finer than the tick counts of stat.
    std::ifstream schedFile(base + "/schedstat");
    unsigned long long runNs = 0;
    if (!(schedFile >> runNs)) continue;
    const double seconds = static_cast<double>(runNs) / 1e9;
    if (name.rfind("devsim-", 0) == 0) {
      split.device += seconds;
    } else if (name.rfind("netsdk-", 0) == 0) {
      split.media += seconds;
    } else if (name.rfind("playsdk-", 0) == 0) {
      split.decode += seconds;
    } else {
      split.other += seconds;
    }
  }
  closedir(dir);
  return split;
}

// The device stands in for a camera on the network: its encoders must not take the CPU
// from the client under test, so its threads run at a lower priority.
void LowerDevicePriority() {
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("devsim-", 0) == 0) {
      setpriority(PRIO_PROCESS, static_cast<id_t>(std::atoi(entry->d_name)), 10);
    }
  }
  closedir(dir);
}

double ThisThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Takes each picture as it is announced, as a window that keeps up would.
class CountingSurface : public tavix::playsdk::VideoSurface {
 public:
  void FrameReady(int32_t port) override {
    if (tavix::playsdk::TakeFrame(port)) frames.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<uint64_t> frames{0};
};

// The first frames of a stream, kept for the bare loops. Written on the stream's link
// thread only; read after the real-play stopped.
struct StreamUser {
  int32_t port = -1;
  size_t limit = 0;
  std::atomic<uint64_t> arrived{0};  // video frames handed to the port
  std::vector<std::vector<uint8_t>> frames;
};

void OnData(int32_t, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
  auto* u = reinterpret_cast<StreamUser*>(user);
  if (type != NETSDK_DATA_VIDEO) return;
  PlaySdk_InputData(u->port, data, length);
  u->arrived.fetch_add(1, std::memory_order_relaxed);
  if (u->frames.size() < u->limit) u->frames.emplace_back(data, data + length);
}

// The program's draw callback set, as the client core registers it on every live port with
// a window: a callback that draws the alarm mark on marked ports, and the filter that asks
// whether a port is marked (a copy of the core's published route table, searched). No
// port is marked here, as in a wall without alarms.
struct MarkedPorts {
  std::mutex mutex;
  std::shared_ptr<const std::vector<int32_t>> ports = std::make_shared<std::vector<int32_t>>();
  bool Has(int32_t port) {
    std::shared_ptr<const std::vector<int32_t>> now;
    {
      std::lock_guard lock(mutex);
      now = ports;
    }
    return std::find(now->begin(), now->end(), port) != now->end();
  }
};
MarkedPorts g_marked;

void OnDrawPicture(int32_t port, PlaySdkDrawContext* dc, intptr_t) {
  if (dc != nullptr && g_marked.Has(port)) std::memset(dc->pixels, 0xFF, 64);
}
int32_t DrawsOnPort(int32_t port, intptr_t) { return g_marked.Has(port) ? 1 : 0; }

// Resident bytes of the process.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The size the bare loops make their pictures at: the wall's window (as the client does),
// or 0 x 0 for the decoded size ("full").
int g_bareWidth = 0;
int g_bareHeight = 0;

// One decoder and its conversion to BGRA, as the bare loops use them: one libswscale pass
// to the window's size when the window is no larger than the picture on either side (an
// odd width scaled one wider, as the play library does), else at the decoded size.
struct BareDecoder {
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;
  SwsContext* sws = nullptr;
  int swsWidth = 0;
  int swsHeight = 0;
  std::vector<uint8_t> bgra;

  BareDecoder() {
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    ctx = avcodec_alloc_context3(decoder);
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, decoder, nullptr) < 0) avcodec_free_context(&ctx);
    packet = av_packet_alloc();
    picture = av_frame_alloc();
  }
  ~BareDecoder() {
    sws_freeContext(sws);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
  }
  BareDecoder(const BareDecoder&) = delete;
  BareDecoder& operator=(const BareDecoder&) = delete;

  // Pictures decoded and converted from one frame (header and payload).
  uint64_t Feed(const std::vector<uint8_t>& frame) {
    if (ctx == nullptr) return 0;
    auto header = tavix::devproto::DecodeFrameHeader(frame.data(), frame.size());
    if (!header) return 0;
    packet->data = const_cast<uint8_t*>(frame.data()) + tavix::devproto::kFrameHeaderSize;
    packet->size = static_cast<int>(header->payloadLength);
    if (avcodec_send_packet(ctx, packet) < 0) return 0;
    uint64_t decoded = 0;
    while (avcodec_receive_frame(ctx, picture) == 0) {
      // As the play library: scaled when the window is no larger on either side.
      const bool told = g_bareWidth > 0 && g_bareHeight > 0 && g_bareWidth <= picture->width &&
                        g_bareHeight <= picture->height;
      int width = told ? g_bareWidth : picture->width;
      const int height = told ? g_bareHeight : picture->height;
      if (width != picture->width && width % 2 != 0) ++width;
      if (sws == nullptr || width != swsWidth || height != swsHeight) {
        sws_freeContext(sws);
        sws = sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), width,
                             height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        swsWidth = width;
        swsHeight = height;
      }
      bgra.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
      uint8_t* dst[1] = {bgra.data()};
      int stride[1] = {width * 4};
      sws_scale(sws, picture->data, picture->linesize, 0, picture->height, dst, stride);
      ++decoded;
    }
    return decoded;
  }
};

using Frames = std::vector<std::vector<uint8_t>>;

// Frames each stream keeps for the bare loops: one group of pictures (the device sends a
// key frame every 50 frames); the first stream keeps five for the warm loop.
constexpr size_t kInterleavedFrames = 50;
constexpr size_t kWarmFrames = 250;
constexpr int kBareBlocks = 3;

// Decoders over N streams' frames, taken in turn frame by frame on one thread.
class BareWall {
 public:
  explicit BareWall(const std::vector<const Frames*>& streams) : streams_(streams) {
    for (size_t i = 0; i < streams.size(); ++i) decoders_.push_back(std::make_unique<BareDecoder>());
  }

  // One pass over the first `perStream` frames of every stream, `rounds` times; with a
  // gap, one frame per gap (sleeping until its time, as frames arriving in real time
  // leave a consumer idle in between). CPU seconds per decoded picture.
  double Pass(size_t perStream, int rounds, Clock::duration gap) {
    uint64_t decoded = 0;
    const double start = ThisThreadCpu();
    auto next = Clock::now();
    for (int r = 0; r < rounds; ++r) {
      for (size_t f = 0; f < perStream; ++f) {
        for (size_t i = 0; i < streams_.size(); ++i) {
          if (f >= streams_[i]->size()) continue;
          decoded += decoders_[i]->Feed((*streams_[i])[f]);
          if (gap.count() > 0) {
            next += gap;
            std::this_thread::sleep_until(next);
          }
        }
      }
    }
    const double seconds = ThisThreadCpu() - start;
    pictures += decoded;
    return decoded ? seconds / static_cast<double>(decoded) : 0;
  }

  uint64_t pictures = 0;  // over every pass

 private:
  std::vector<const Frames*> streams_;
  std::vector<std::unique_ptr<BareDecoder>> decoders_;
};

// The bare loops, CPU seconds per picture, each the median of its blocks:
// - warm: one decoder over one stream's first 250 frames (the floor);
// - interleaved: N decoders over the N streams' first 50 frames in turn, back to back,
//   at least 1000 frames a block (the cold caches that N windows cannot avoid);
// - paced: the same on other decoders, one frame every 1 / (25 N) s, the rate at which
//   N live streams arrive (2 s a block).
// The three run block by block in turn, so that a change of the machine's speed during
// the run reaches all three alike.
struct BareCosts {
  double warm = 0;
  double interleaved = 0;
  double paced = 0;
  uint64_t pictures = 0;  // decoded by all three, every block
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

BareCosts MeasureBare(const Frames& warmFrames, const std::vector<const Frames*>& streams) {
  BareWall warm({&warmFrames});
  BareWall interleaved(streams);
  BareWall paced(streams);
  const size_t perRound = kInterleavedFrames * streams.size();
  const int rounds = static_cast<int>(std::max<size_t>(1, (1000 + perRound - 1) / perRound));
  const auto gap = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / (25.0 * static_cast<double>(streams.size()))));
  std::vector<double> w, i, p;
  for (int b = 0; b < kBareBlocks; ++b) {
    w.push_back(warm.Pass(kWarmFrames, 1, Clock::duration::zero()));
    i.push_back(interleaved.Pass(kInterleavedFrames, rounds, Clock::duration::zero()));
    p.push_back(paced.Pass(kInterleavedFrames, 1, gap));
  }
  return {Median(w), Median(i), Median(p), warm.pictures + interleaved.pictures + paced.pictures};
}

// The size of one window of a 1920 x 1080 wall of N windows.
void WallCell(int streams, int& width, int& height) {
  int side = 1;
  while (side * side < streams) ++side;
  width = 1920 / side;
  height = 1080 / side;
}

void Run(int streams, int sdkType, const char* name, int seconds, bool realTime, bool wallWindows, bool clip) {
  tavix::devsim::DeviceProfile profile;
  profile.channels = static_cast<uint8_t>(streams);
  profile.password = "bench";
  tavix::devsim::DeviceServer::Settings settings;
  settings.sharedClip = clip;
  tavix::devsim::DeviceServer server(settings, profile);
  if (!server.Start()) {
    std::printf("%-5s N=%-3d device did not start\n", name, streams);
    return;
  }
  NetSdk_Init(nullptr, 0);
  const int32_t login = NetSdk_LoginEx("127.0.0.1", server.port(), "admin", "bench", 0, nullptr, nullptr, nullptr);
  if (login <= 0) {
    std::printf("%-5s N=%-3d login failed\n", name, streams);
    NetSdk_Cleanup();
    return;
  }
  malloc_trim(0);
  const double residentBefore = ResidentBytes();
  std::vector<CountingSurface> surfaces(static_cast<size_t>(streams));
  std::vector<StreamUser> users(static_cast<size_t>(streams));  // not moved: links hold their addresses
  std::vector<int32_t> handles;
  for (int i = 0; i < streams; ++i) {
    const intptr_t window = 0x6000 + i;
    tavix::playsdk::RegisterSurface(window, &surfaces[static_cast<size_t>(i)]);
    if (wallWindows) {
      int width = 0;
      int height = 0;
      WallCell(streams, width, height);
      tavix::playsdk::SetSurfaceSize(window, width, height);
    }
    PlaySdk_OpenStream(i, nullptr, 0, 4 * 1024 * 1024);
    PlaySdk_SetDrawCallback(i, &OnDrawPicture, 0);
    PlaySdk_SetDrawFilter(i, &DrawsOnPort, 0);
    PlaySdk_Play(i, window);
    auto& user = users[static_cast<size_t>(i)];
    user.port = i;
    user.limit = i == 0 ? kWarmFrames : kInterleavedFrames;
    user.frames.reserve(user.limit);
    const int32_t handle = NetSdk_StartRealPlay(login, i, 0, sdkType);
    if (handle > 0) {
      NetSdk_SetRealDataCallback(handle, &OnData, reinterpret_cast<intptr_t>(&user));
      handles.push_back(handle);
    }
  }
  LowerDevicePriority();
  std::this_thread::sleep_for(std::chrono::seconds(2));  // warm-up: links, first key frames
  LowerDevicePriority();  // threads the device started meanwhile
  auto framesNow = [&] {
    uint64_t n = 0;
    for (auto& s : surfaces) n += s.frames.load();
    return n;
  };
  auto droppedNow = [&] {
    uint64_t n = 0;
    for (int i = 0; i < streams; ++i) n += PlaySdk_GetDroppedCount(i);
    return n;
  };
  auto arrivedNow = [&] {
    uint64_t n = 0;
    for (auto& u : users) n += u.arrived.load(std::memory_order_relaxed);
    return n;
  };
  const uint64_t arrived0 = arrivedNow();
  const uint64_t frames0 = framesNow();
  const uint64_t dropped0 = droppedNow();
  const CpuSplit cpu0 = ThreadCpu();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const CpuSplit cpu1 = ThreadCpu();
  const uint64_t frames = framesNow() - frames0;
  const uint64_t arrived = arrivedNow() - arrived0;
  const uint64_t dropped = droppedNow() - dropped0;
  uint64_t pending = 0;
  for (int i = 0; i < streams; ++i) pending += PlaySdk_GetPendingData(i);

  // Resident memory: everything the streams added (the in-process device's encoders
  // included), and the play ports' share (what closing them gives back).
  const double residentPlaying = ResidentBytes();
  for (int i = 0; i < streams; ++i) {
    PlaySdk_Stop(i);
    PlaySdk_CloseStream(i);
    tavix::playsdk::UnregisterSurface(0x6000 + i);
  }
  malloc_trim(0);
  const double residentLinks = ResidentBytes();
  for (int32_t handle : handles) NetSdk_StopRealPlay(handle);
  NetSdk_Logout(login);
  NetSdk_Cleanup();
  server.Stop();

  const double clientCpu = cpu1.client() - cpu0.client();
  const double fpsPerStream = static_cast<double>(frames) / wall / streams;
  const double cpuPerStream = 100.0 * clientCpu / wall / streams;
  const double clientPerFrame = frames ? clientCpu / static_cast<double>(frames) : 0;
  const double mediaPerFrame = frames ? (cpu1.media - cpu0.media) / static_cast<double>(frames) : 0;
  std::vector<const Frames*> sample;
  for (const auto& user : users) sample.push_back(&user.frames);
  g_bareWidth = g_bareHeight = 0;
  if (wallWindows) WallCell(streams, g_bareWidth, g_bareHeight);
  const BareCosts bare = MeasureBare(users[0].frames, sample);
  const double warmPerFrame = bare.warm;
  const double interleavedPerFrame = bare.interleaved;
  const double pacedRatio = bare.paced > 0 ? clientPerFrame / bare.paced : 0.0;
  const double warmRatio = warmPerFrame > 0 ? clientPerFrame / warmPerFrame : 0.0;
  const double interleavedRatio = interleavedPerFrame > 0 ? clientPerFrame / interleavedPerFrame : 0.0;
  const double mb = 1024.0 * 1024.0;
  std::printf("%-4s %4d %7.1f %6.1f%% %7.3f %7.3f %7.3f %7.3f %7.3f %6.2f %6.2f %6.2f %6llu %7.2f %7.2f %6.1f %6.1f",
              name, streams, fpsPerStream, cpuPerStream, clientPerFrame * 1000, mediaPerFrame * 1000,
              warmPerFrame * 1000, interleavedPerFrame * 1000, bare.paced * 1000, warmRatio, interleavedRatio,
              pacedRatio, static_cast<unsigned long long>(dropped),
              (residentPlaying - residentLinks) / mb / streams, (residentPlaying - residentBefore) / mb / streams,
              cpu1.other - cpu0.other, cpu1.device - cpu0.device);
  if (realTime) {
    // The client keeps up when it shows what arrives: no drops, no backlog left.
    const double arrivedFps = static_cast<double>(arrived) / wall / streams;
    const bool kept = frames + static_cast<uint64_t>(streams) * 2 >= arrived && dropped == 0 &&
                      pending < static_cast<uint64_t>(streams) * 64 * 1024;
    std::printf("  arrived %.1f fps/str, client %s (pending %llu B)%s", arrivedFps, kept ? "kept up" : "fell behind",
                static_cast<unsigned long long>(pending), arrivedFps >= 0.98 * 25 ? "" : "; device below 25 fps");
  }
  std::printf("\n");
  if (std::getenv("TAVIX_BENCH_TOTALS") != nullptr) {
    // For instruction counts over the whole run (bench/live_instructions.sh).
    std::printf("totals: %llu pictures shown over the run, %llu decoded by the bare loops\n",
                static_cast<unsigned long long>(framesNow()), static_cast<unsigned long long>(bare.pictures));
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf("live video through netsdk + playsdk against bare decode + scale loops (%d s per run)\n"
              "client ms/frame: CPU of the media link and decode threads per shown frame (media: the link's\n"
              "share); warm: one decoder over one stream's frames; interl: N decoders over N streams' frames\n"
              "in turn, one thread, back to back; paced: the same at the N streams' arrival rate (25 N frames\n"
              "a second, idle in between); bare loops: medians of %d blocks run in turn with each other.\n"
              "r/warm, r/intl, r/pace = client / warm, interl, paced (target <= 1.15 against interl).\n"
              "drops: pictures dropped from full queues. MB/str: resident memory per stream, of\n"
              "the play ports (ports) and of everything the streams added, device encoders included (all).\n"
              "other/device: CPU s of the remaining threads, left out.\n",
              seconds, kBareBlocks);
  {
    std::ifstream load("/proc/loadavg");
    std::string one, five, fifteen;
    load >> one >> five >> fifteen;
    std::printf("load average at start: %s %s %s on %u cores\n", one.c_str(), five.c_str(), fifteen.c_str(),
                std::thread::hardware_concurrency());
  }
  std::printf("%-4s %4s %7s %7s %7s %7s %7s %7s %7s %6s %6s %6s %6s %7s %7s %6s %6s\n", "kind", "N", "fps/str",
              "CPU/str", "client", "media", "warm", "interl", "paced", "r/warm", "r/intl", "r/pace", "drops", "ports",
              "all", "other", "device");
  const std::string onlyKind = argc > 2 && std::string(argv[2]) != "all" ? argv[2] : "";
  const int onlyN = argc > 3 ? std::atoi(argv[3]) : 0;
  const bool wall = !(argc > 4 && std::string(argv[4]) == "full");
  const bool clip = argc > 5 && std::string(argv[5]) == "clip";
  std::printf("surfaces: %s; device: %s\n", wall ? "wall windows of 1920 x 1080 (SetSurfaceSize)" : "full size",
              clip ? "shared clip" : "live encoders");
  // Any N given runs alone; the table's are 1, 16, 64 and 121.
  const std::vector<int> counts = onlyN > 0 ? std::vector<int>{onlyN} : std::vector<int>{1, 16, 64, 121};
  for (int n : counts) {
    if (onlyKind.empty() || onlyKind == "CIF") Run(n, 3, "CIF", seconds, n == 121, wall, clip);
    if (onlyKind.empty() || onlyKind == "D1") Run(n, 0, "D1", seconds, false, wall, clip);
  }
  return 0;
}
