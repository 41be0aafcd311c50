// Live video cost per stream: N streams (1, 16, 64) of the simulated device's main (D1) or
// sub (CIF) stream through the network library and the play library (receive, frame
// assembly, decode, scale to BGRA), beside a bare libavcodec decode and scale loop over
// the same frames. Prints frames per second and CPU per stream and the ratio of the
// client's CPU per frame to the bare loop's. It reports; it gates nothing.
//
// The simulated device runs in this process; its encoder and sender threads are named
// "devsim-*" and their CPU is left out of the client's. Usage: bench_live [seconds]
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

double ThisThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class CountingSurface : public tavix::playsdk::VideoSurface {
 public:
  void FrameReady(int32_t) override { frames.fetch_add(1); }
  std::atomic<uint64_t> frames{0};
};

// Keeps the first frames of one stream for the bare loop.
struct Capture {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> frames;
  size_t limit = 250;
};

struct StreamUser {
  int32_t port = -1;
  Capture* capture = nullptr;
};

void OnData(int32_t, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
  auto* u = reinterpret_cast<StreamUser*>(user);
  if (type != NETSDK_DATA_VIDEO) return;
  PlaySdk_InputData(u->port, data, length);
  if (u->capture) {
    std::lock_guard<std::mutex> lock(u->capture->mutex);
    if (u->capture->frames.size() < u->capture->limit) u->capture->frames.emplace_back(data, data + length);
  }
}

// CPU seconds per frame of decode and scale to BGRA with libavcodec and libswscale alone.
double BareCpuPerFrame(const std::vector<std::vector<uint8_t>>& frames, int rounds) {
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = avcodec_alloc_context3(decoder);
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, decoder, nullptr) < 0) return 0;
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  SwsContext* sws = nullptr;
  std::vector<uint8_t> bgra;
  uint64_t decoded = 0;
  const double start = ThisThreadCpu();
  for (int r = 0; r < rounds; ++r) {
    for (const auto& frame : frames) {
      auto header = tavix::devproto::DecodeFrameHeader(frame.data(), frame.size());
      if (!header) continue;
      packet->data = const_cast<uint8_t*>(frame.data()) + tavix::devproto::kFrameHeaderSize;
      packet->size = static_cast<int>(header->payloadLength);
      if (avcodec_send_packet(ctx, packet) < 0) continue;
      while (avcodec_receive_frame(ctx, picture) == 0) {
        sws = sws_getCachedContext(sws, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                   picture->width, picture->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
        bgra.resize(static_cast<size_t>(picture->width) * picture->height * 4);
        uint8_t* dst[1] = {bgra.data()};
        int stride[1] = {picture->width * 4};
        sws_scale(sws, picture->data, picture->linesize, 0, picture->height, dst, stride);
        ++decoded;
      }
    }
  }
  const double seconds = ThisThreadCpu() - start;
  sws_freeContext(sws);
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return decoded ? seconds / static_cast<double>(decoded) : 0;
}

void Run(int streams, int sdkType, const char* name, int seconds, int realTimeFps = 0) {
  tavix::devsim::DeviceProfile profile;
  profile.channels = static_cast<uint8_t>(streams);
  profile.password = "bench";
  tavix::devsim::DeviceServer server({}, profile);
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
  std::vector<CountingSurface> surfaces(static_cast<size_t>(streams));
  std::vector<StreamUser> users(static_cast<size_t>(streams));
  std::vector<int32_t> handles;
  Capture capture;
  for (int i = 0; i < streams; ++i) {
    const intptr_t window = 0x6000 + i;
    tavix::playsdk::RegisterSurface(window, &surfaces[static_cast<size_t>(i)]);
    PlaySdk_OpenStream(i, nullptr, 0, 4 * 1024 * 1024);
    PlaySdk_Play(i, window);
    users[static_cast<size_t>(i)] = {i, i == 0 ? &capture : nullptr};
    const int32_t handle = NetSdk_StartRealPlay(login, i, 0, sdkType);
    if (handle > 0) {
      NetSdk_SetRealDataCallback(handle, &OnData, reinterpret_cast<intptr_t>(&users[static_cast<size_t>(i)]));
      handles.push_back(handle);
    }
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // warm-up: links, first key frames
  auto framesNow = [&] {
    uint64_t n = 0;
    for (auto& s : surfaces) n += s.frames.load();
    return n;
  };
  const uint64_t frames0 = framesNow();
  const CpuSplit cpu0 = ThreadCpu();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const CpuSplit cpu1 = ThreadCpu();
  const uint64_t frames = framesNow() - frames0;

  for (int32_t handle : handles) NetSdk_StopRealPlay(handle);
  for (int i = 0; i < streams; ++i) {
    PlaySdk_Stop(i);
    PlaySdk_CloseStream(i);
    tavix::playsdk::UnregisterSurface(0x6000 + i);
  }
  NetSdk_Logout(login);
  NetSdk_Cleanup();
  server.Stop();

  const double clientCpu = cpu1.client() - cpu0.client();
  const double fpsPerStream = static_cast<double>(frames) / wall / streams;
  const double cpuPerStream = 100.0 * clientCpu / wall / streams;
  const double clientPerFrame = frames ? clientCpu / static_cast<double>(frames) : 0;
  const double mediaPerFrame = frames ? (cpu1.media - cpu0.media) / static_cast<double>(frames) : 0;
  std::vector<std::vector<uint8_t>> sample;
  {
    std::lock_guard<std::mutex> lock(capture.mutex);
    sample = capture.frames;
  }
  // Start the bare loop at the first key frame, as a decoder must.
  while (!sample.empty()) {
    auto h = tavix::devproto::DecodeFrameHeader(sample.front().data(), sample.front().size());
    if (h && h->type == uint8_t(tavix::devproto::FrameType::VideoKey)) break;
    sample.erase(sample.begin());
  }
  const double barePerFrame = BareCpuPerFrame(sample, 4);
  const double ratio = barePerFrame > 0 ? clientPerFrame / barePerFrame : 0.0;
  std::printf("%-4s %4d %7.1f %6.1f%% %8.3f %8.3f %8.3f %6.2f %7.1f %7.1f", name, streams, fpsPerStream,
              cpuPerStream, clientPerFrame * 1000, mediaPerFrame * 1000, barePerFrame * 1000, ratio,
              cpu1.other - cpu0.other, cpu1.device - cpu0.device);
  if (realTimeFps > 0) {
    std::printf("  real time at %d fps: %s", realTimeFps, fpsPerStream >= 0.98 * realTimeFps ? "held" : "NOT held");
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf("live video through netsdk + playsdk against a bare decode + scale loop (%d s per run)\n"
              "client ms/frame: CPU of the media link and decode threads per shown frame (media: the link's\n"
              "share); bare: one thread's CPU per frame decoding and converting the same frames; ratio =\n"
              "client / bare (target <= 1.15). other/device: CPU s of the remaining threads, left out.\n",
              seconds);
  std::printf("%-4s %4s %7s %7s %8s %8s %8s %6s %7s %7s\n", "kind", "N", "fps/str", "CPU/str", "client", "media",
              "bare", "ratio", "other", "device");
  for (int n : {1, 16, 64}) {
    Run(n, 3, "CIF", seconds);
    Run(n, 0, "D1", seconds);
  }
  Run(121, 3, "CIF", seconds, 25);
  return 0;
}
