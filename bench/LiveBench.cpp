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
#include <sstream>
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

// CPU seconds of this process's threads, split into the device's and the rest.
struct CpuSplit {
  double device = 0;
  double client = 0;
};

CpuSplit ThreadCpu() {
  CpuSplit split;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return split;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    std::ifstream statFile(base + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
      if (i == 15) {
        stime = std::strtoull(field.c_str(), nullptr, 10);
        break;
      }
    }
    const double seconds = static_cast<double>(utime + stime) / tick;
    (name.rfind("devsim-", 0) == 0 ? split.device : split.client) += seconds;
  }
  closedir(dir);
  return split;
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
  const std::clock_t start = std::clock();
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
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  sws_freeContext(sws);
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return decoded ? seconds / static_cast<double>(decoded) : 0;
}

void Run(int streams, int sdkType, const char* name, int seconds) {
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

  const double clientCpu = cpu1.client - cpu0.client;
  const double fpsPerStream = static_cast<double>(frames) / wall / streams;
  const double cpuPerStream = 100.0 * clientCpu / wall / streams;
  const double clientPerFrame = frames ? clientCpu / static_cast<double>(frames) : 0;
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
  std::printf("%-5s N=%-3d %6.1f fps/stream  %6.1f%% CPU/stream  client %.3f ms/frame  bare %.3f ms/frame  ratio %.2f"
              "  (device %.1f CPU s)\n",
              name, streams, fpsPerStream, cpuPerStream, clientPerFrame * 1000, barePerFrame * 1000,
              barePerFrame > 0 ? clientPerFrame / barePerFrame : 0.0, cpu1.device - cpu0.device);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf("live video through netsdk + playsdk against a bare decode + scale loop (%d s per run)\n", seconds);
  for (int n : {1, 16, 64}) {
    Run(n, 3, "CIF", seconds);
    Run(n, 0, "D1", seconds);
  }
  return 0;
}
