// The network-decoder role of devsim decoding 16 CIF channels: a 16-channel recorder's
// extra streams (352 x 288) applied to the 16 decode channels of an nvd:16:4 decoder, all
// in this process on loopback. Prints the decoder's CPU (its sources' stream threads,
// where receive, frame assembly and decode run) per second and per picture, beside a bare
// libavcodec decode loop over the same stream's frames (decode only, as the role does:
// it converts a picture only when an output is composed), and the time one TV output of
// four panes takes to compose. It reports; it gates nothing.
//
// The recorder replays its shared clip (no encoder per channel) at a lower priority; its
// threads are named "devsim-*" and left out.
// Usage: bench_nvd [seconds]
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "sdk/devproto/DecoderRecords.h"
#include "sdk/devproto/StreamFrame.h"
#include "sdk/devproto/WireText.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace nvd = tavix::devproto::nvd;
constexpr int kChannels = 16;

// CPU seconds of this process's threads whose names start with `prefix`.
double ThreadCpu(const std::string& prefix, bool lowerPriority = false) {
  double total = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind(prefix, 0) != 0) continue;
    if (lowerPriority) setpriority(PRIO_PROCESS, static_cast<id_t>(std::atoi(entry->d_name)), 10);
    std::ifstream sched(base + "/schedstat");
    unsigned long long ns = 0;
    if (sched >> ns) total += static_cast<double>(ns) / 1e9;
  }
  closedir(dir);
  return total;
}

double ThisThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Capture {
  std::vector<std::vector<uint8_t>> frames;
};

void OnData(int32_t, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
  auto* c = reinterpret_cast<Capture*>(user);
  if (type == NETSDK_DATA_VIDEO && c->frames.size() < 250) c->frames.emplace_back(data, data + length);
}

// CPU seconds per picture of one decoder over the frames, three passes, the median.
double BareDecode(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<double> passes;
  for (int pass = 0; pass < 3; ++pass) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, codec, nullptr) < 0) return 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    uint64_t decoded = 0;
    const double start = ThisThreadCpu();
    for (const auto& f : frames) {
      auto header = tavix::devproto::DecodeFrameHeader(f.data(), f.size());
      if (!header) continue;
      packet->data = const_cast<uint8_t*>(f.data()) + tavix::devproto::kFrameHeaderSize;
      packet->size = static_cast<int>(header->payloadLength);
      if (avcodec_send_packet(ctx, packet) < 0) continue;
      while (avcodec_receive_frame(ctx, picture) == 0) ++decoded;
    }
    passes.push_back(decoded ? (ThisThreadCpu() - start) / static_cast<double>(decoded) : 0);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
  }
  std::sort(passes.begin(), passes.end());
  return passes[1];
}

uint64_t DecodedPictures(tavix::devsim::DecoderRole& role) {
  uint64_t total = 0;
  for (int output = 0; output < role.outputs(); ++output) {
    for (const auto& pane : role.Snapshot(output).panes) total += pane.frames;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  tavix::devsim::DeviceProfile recorder;
  recorder.channels = kChannels;
  recorder.password = "bench";
  tavix::devsim::DeviceServer::Settings recorderSettings;
  recorderSettings.sharedClip = true;
  tavix::devsim::DeviceServer camera(recorderSettings, recorder);
  tavix::devsim::DeviceProfile decoderProfile;
  decoderProfile.deviceType = nvd::kDeviceType;
  decoderProfile.channels = decoderProfile.decodeChannels = kChannels;
  decoderProfile.tvOutputs = 4;
  decoderProfile.password = "bench";
  tavix::devsim::DeviceServer decoder({}, decoderProfile);
  if (!camera.Start() || !decoder.Start()) {
    std::printf("the devices did not start\n");
    return 1;
  }
  NetSdk_Init(nullptr, 0);
  const int32_t login = NetSdk_Login("127.0.0.1", decoder.port(), "admin", "bench", nullptr, nullptr);
  if (login <= 0) {
    std::printf("no login to the decoder\n");
    return 1;
  }
  for (int c = 0; c < kChannels; ++c) {
    nvd::DecodeChannelEntry e{};
    tavix::devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.address), sizeof e.address, "127.0.0.1");
    e.port = camera.port();
    e.enable = 1;
    tavix::devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.user), sizeof e.user, "admin");
    tavix::devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.password), sizeof e.password, "bench");
    e.channel = c;
    e.stream = 1;  // the CIF extra stream
    if (NetSdk_QueryDecodeChannel(login, c, &e, 3000) != 1) {
      std::printf("decode channel %d refused\n", c + 1);
      return 1;
    }
  }
  tavix::devsim::DecoderRole& role = *decoder.decoder();
  // Warm-up: every channel decodes.
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (role.decodingSources() < kChannels || DecodedPictures(role) < 16u * 25) {
    if (Clock::now() > until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ThreadCpu("devsim-", true);
  const double cpu0 = ThreadCpu("netsdk-");
  const uint64_t pictures0 = DecodedPictures(role);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = ThreadCpu("netsdk-") - cpu0;
  const uint64_t pictures = DecodedPictures(role) - pictures0;
  // Composing one output of four panes (scale and draw), on this thread.
  const double compose0 = ThisThreadCpu();
  constexpr int kComposes = 50;
  for (int i = 0; i < kComposes; ++i) role.Snapshot(0);
  const double compose = (ThisThreadCpu() - compose0) / kComposes;

  // The bare loop over frames of the same stream.
  Capture capture;
  const int32_t source = NetSdk_Login("127.0.0.1", camera.port(), "admin", "bench", nullptr, nullptr);
  const int32_t play = NetSdk_StartRealPlay(source, 0, 0, 3);
  NetSdk_SetRealDataCallback(play, &OnData, reinterpret_cast<intptr_t>(&capture));
  const auto captureUntil = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < captureUntil) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    NetSdk_SetRealDataCallback(play, nullptr, 0);  // waits for a running call: the vector is ours now
    if (capture.frames.size() >= 250) break;
    NetSdk_SetRealDataCallback(play, &OnData, reinterpret_cast<intptr_t>(&capture));
  }
  NetSdk_SetRealDataCallback(play, nullptr, 0);
  NetSdk_StopRealPlay(play);
  NetSdk_Logout(source);
  const double bare = BareDecode(capture.frames);

  const double perPicture = pictures ? cpu / static_cast<double>(pictures) : 0;
  std::printf("decoder role, %d CIF channels, %.1f s: %.1f pictures/s, %.3f cores, %.3f ms CPU per picture\n",
              kChannels, wall, static_cast<double>(pictures) / wall, cpu / wall, perPicture * 1000);
  std::printf("bare decode, one CIF stream (%zu frames): %.3f ms CPU per picture; role / bare %.2f\n",
              capture.frames.size(), bare * 1000, bare > 0 ? perPicture / bare : 0.0);
  std::printf("one TV output of four CIF panes composed: %.2f ms CPU\n", compose * 1000);
  NetSdk_Logout(login);
  decoder.Stop();
  camera.Stop();
  NetSdk_Cleanup();
  return 0;
}
