// The decode card's cost on the software board, through the program's decode-card manager:
// - CPU per D1 decode channel: N channels (1, 4, 16) fed a simulated device's main stream
//   at 25 frames a second, each routed to a region of its processor's TV output, above the
//   idle board's CPU, beside a bare libavcodec decode of the same frames (one decoder, one
//   thread, no conversion, the frames over and over until at least 0.4 s of CPU), run
//   before and after every board run; each board run is set against the mean of the two
//   bare blocks around it. The whole is repeated `runs` times and the minimum, median and
//   maximum of every figure printed;
// - composition per output frame: every TV output split into 16 regions, and into 1, with
//   no stream, CPU per composed frame.
// It reports; it gates nothing. The board runs in this process on the real clock; the
// feeder's own CPU is left out.
// Usage: bench_decodecard [seconds per board run (4)] [runs (5)]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "core/decoders/CCardLinkDecodeCardMgr.h"
#include "sdk/devproto/StreamFrame.h"
#include "sdk/trimedia/TmSim.h"
#include "sim/devsim/SyntheticVideo.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThisThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

using Frames = std::vector<std::vector<uint8_t>>;

Frames EncodeD1(int count) {
  tavix::devsim::SyntheticVideoOptions options;
  options.deviceName = "Card Bench";
  options.streamType = 0;
  options.gop = 50;
  auto video = tavix::devsim::SyntheticVideo::Create(options);
  Frames frames;
  if (!video) return frames;
  for (int i = 0; i < count; ++i) {
    tavix::devsim::SyntheticFrame frame;
    if (!video->Encode(1781518830000 + int64_t{i} * 40, &frame)) break;
    frames.push_back(std::move(frame.bytes));
  }
  return frames;
}

// CPU seconds per picture of one libavcodec decoder over the frames, decode only, the
// frames fed again from the first (a key frame) until `minimum` CPU seconds have passed.
double BareDecodeCost(const Frames& frames, uint64_t* pictures, double minimum = 0.4) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return 0;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  uint64_t decoded = 0;
  auto pass = [&] {
    for (const auto& frame : frames) {
      auto header = tavix::devproto::DecodeFrameHeader(frame.data(), frame.size());
      if (!header) continue;
      packet->data = const_cast<uint8_t*>(frame.data()) + tavix::devproto::kFrameHeaderSize;
      packet->size = static_cast<int>(header->payloadLength);
      if (avcodec_send_packet(ctx, packet) < 0) continue;
      while (avcodec_receive_frame(ctx, picture) == 0) ++decoded;
    }
  };
  pass();  // warm: the decoder's buffers, the caches
  decoded = 0;
  const double start = ThisThreadCpu();
  do {
    pass();
  } while (ThisThreadCpu() - start < minimum && !frames.empty());
  const double seconds = ThisThreadCpu() - start;
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  *pictures = decoded;
  return decoded ? seconds / static_cast<double>(decoded) : 0;
}

// A counter of the four processors, summed.
uint64_t OnBoard(uint32_t TmSimCounters::*counter) {
  uint64_t sum = 0;
  for (uint32_t d = 0; d < 4; ++d) {
    TmSimCounters c{};
    TmSim_GetCounters(d, &c);
    sum += c.*counter;
  }
  return sum;
}

uint64_t DecodedOnBoard() { return OnBoard(&TmSimCounters::decodedFrames); }
// Regions drawn into the outputs so far (only those with something new are drawn).
uint64_t RegionsDrawnOnBoard() { return OnBoard(&TmSimCounters::composedRegions); }

uint64_t ComposedOnBoard() {
  uint64_t sum = 0;
  for (uint32_t d = 0; d < 4; ++d) {
    TmSimOutputInfo info{};
    if (TmSim_OutputInfo(d, &info) == 0) sum += info.frames;
  }
  return sum;
}

struct ChannelRun {
  int channels = 0;
  double cpu = 0;               // share of one core, the whole board
  double cpuPerChannel = 0;     // share of one core above the idle board
  double cpuPerPicture = 0;     // seconds
  double decodedPerSecond = 0;  // per channel
};

// With 0 channels: the idle board (its outputs still compose 25 frames a second).
ChannelRun FeedChannels(tavix::CCardLinkDecodeCardMgr& mgr, const Frames& frames, int channels, double seconds,
                        double idle) {
  ChannelRun run;
  run.channels = channels;
  std::vector<int> handles;
  for (int c = 0; c < channels; ++c) {
    const int handle = mgr.OpenChannel(c);
    if (handle < 0) {
      std::fprintf(stderr, "decode channel %d did not open\n", c);
      break;
    }
    mgr.InitPreview(handle, c / 4, 4, c % 4, 0);  // no PC window: the TV region only
    handles.push_back(handle);
  }
  const size_t total = std::min(frames.size(), static_cast<size_t>(seconds * 25));
  // The first second warms the decoders; the rest is measured.
  const size_t warm = std::min<size_t>(25, total / 4);
  double cpu0 = 0;
  double feeder0 = 0;
  uint64_t decoded0 = 0;
  Clock::time_point start;
  auto next = Clock::now();
  for (size_t f = 0; f < total; ++f) {
    if (f == warm) {
      cpu0 = ProcessCpu();
      feeder0 = ThisThreadCpu();
      decoded0 = DecodedOnBoard();
      start = Clock::now();
    }
    for (int handle : handles) {
      mgr.InputData(handle, frames[f].data(), static_cast<int32_t>(frames[f].size()));
    }
    next += std::chrono::milliseconds(40);
    std::this_thread::sleep_until(next);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last frames decode
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = (ProcessCpu() - cpu0) - (ThisThreadCpu() - feeder0);
  const uint64_t decoded = DecodedOnBoard() - decoded0;
  for (int handle : handles) mgr.CloseChannel(handle);
  if (wall > 0) run.cpu = cpu / wall;
  if (!handles.empty() && wall > 0) {
    run.cpuPerChannel = (run.cpu - idle) / static_cast<double>(handles.size());
    run.decodedPerSecond = static_cast<double>(decoded) / wall / static_cast<double>(handles.size());
  }
  run.cpuPerPicture = decoded ? (run.cpu - idle) * wall / static_cast<double>(decoded) : 0;
  return run;
}

// CPU seconds per composed output frame with every output split into `regions`.
double CompositionCost(tavix::CCardLinkDecodeCardMgr& mgr, int regions, double seconds, uint64_t* frames,
                       uint64_t* drawn) {
  for (int d = 0; d < mgr.DisplayChannelCount(); ++d) mgr.SetDisplayRegion(d, regions);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double cpu0 = ProcessCpu();
  const double self0 = ThisThreadCpu();
  const uint64_t composed0 = ComposedOnBoard();
  const uint64_t drawn0 = RegionsDrawnOnBoard();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu = (ProcessCpu() - cpu0) - (ThisThreadCpu() - self0);
  *frames = ComposedOnBoard() - composed0;
  *drawn = RegionsDrawnOnBoard() - drawn0;
  return *frames ? cpu / static_cast<double>(*frames) : 0;
}

struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.min = values.front();
  s.max = values.back();
  const size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 4.0;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  // The card's lock file and log go to a folder of this run, apart from the program's.
  const auto folder = std::filesystem::temp_directory_path() / ("tavix-bench-card-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  setenv("TAVIX_HOME", folder.string().c_str(), 1);
  const auto board = folder / "trimedia.ini";
  std::ofstream(board) << "[Board]\nBoards=1\nType=1\n";
  if (TmSim_LoadBoardFile(board.string().c_str()) != 4) {
    std::fprintf(stderr, "the software board did not load %s\n", board.string().c_str());
    return 1;
  }
  tavix::CCardLinkDecodeCardMgr mgr(tavix::RealCardLinkApi());
  const int decodeChannels = mgr.Init(nullptr, 0);
  if (decodeChannels < 16) {
    std::fprintf(stderr, "the card started with %d decode channels\n", decodeChannels);
    return 1;
  }
  std::printf("board: 4 processors of type 1, %d decode channels, %d TV outputs; %.0f s a board run, %d runs\n",
              decodeChannels, mgr.DisplayChannelCount(), seconds, runs);
  for (int d = 0; d < mgr.DisplayChannelCount(); ++d) mgr.SetDisplayRegion(d, 4);

  const Frames frames = EncodeD1(static_cast<int>(seconds * 25) + 25);
  if (frames.empty()) {
    std::fprintf(stderr, "no H.264 encoder\n");
    return 1;
  }
  const int counts[] = {1, 4, 16};
  std::vector<double> bares, idles;
  std::vector<double> perPicture[3], ratios[3], perChannel[3], fps[3];
  std::printf("%-4s %-9s %-9s %-24s %-24s %s\n", "run", "bare ms", "idle", "1 ch: ms/pic (x bare)", "4 ch",
              "16 ch");
  for (int r = 0; r < runs; ++r) {
    uint64_t pictures = 0;
    double before = BareDecodeCost(frames, &pictures);
    const double idle = FeedChannels(mgr, frames, 0, seconds, 0).cpu;
    idles.push_back(idle);
    bares.push_back(before);
    std::string line;
    for (int i = 0; i < 3; ++i) {
      const double bareBefore = BareDecodeCost(frames, &pictures);
      const ChannelRun run = FeedChannels(mgr, frames, counts[i], seconds, idle);
      const double bareAfter = BareDecodeCost(frames, &pictures);
      const double bare = (bareBefore + bareAfter) / 2;
      bares.push_back(bareBefore);
      bares.push_back(bareAfter);
      perPicture[i].push_back(run.cpuPerPicture);
      perChannel[i].push_back(run.cpuPerChannel);
      fps[i].push_back(run.decodedPerSecond);
      ratios[i].push_back(bare > 0 ? run.cpuPerPicture / bare : 0);
      char cell[64];
      std::snprintf(cell, sizeof cell, "%.3f (%.2f) %.1f fps", run.cpuPerPicture * 1e3, ratios[i].back(),
                    run.decodedPerSecond);
      line += cell;
      line.append(std::max<size_t>(1, 25 - std::strlen(cell)), ' ');
    }
    char idleText[32];
    std::snprintf(idleText, sizeof idleText, "%.1f %%", idle * 100);
    std::printf("%-4d %-9.3f %-9s %s\n", r + 1, before * 1e3, idleText, line.c_str());
    std::fflush(stdout);
  }
  const Spread bare = SpreadOf(bares);
  const Spread idle = SpreadOf(idles);
  std::printf("bare libavcodec decode (one thread, %zu blocks): min %.3f, median %.3f, max %.3f ms a D1 picture\n",
              bares.size(), bare.min * 1e3, bare.median * 1e3, bare.max * 1e3);
  std::printf("idle board, 4 outputs of 4 regions composing: min %.1f, median %.1f, max %.1f %% of a core\n",
              idle.min * 100, idle.median * 100, idle.max * 100);
  std::printf("%-9s %-26s %-26s %-24s %s\n", "channels", "ms/picture min/med/max", "x bare (adjacent) min/med/max",
              "CPU/channel median", "fps/channel median");
  for (int i = 0; i < 3; ++i) {
    const Spread p = SpreadOf(perPicture[i]);
    const Spread x = SpreadOf(ratios[i]);
    char a[64], b[64], c[32];
    std::snprintf(a, sizeof a, "%.3f / %.3f / %.3f", p.min * 1e3, p.median * 1e3, p.max * 1e3);
    std::snprintf(b, sizeof b, "%.2f / %.2f / %.2f", x.min, x.median, x.max);
    std::snprintf(c, sizeof c, "%.2f %%", SpreadOf(perChannel[i]).median * 100);
    std::printf("%-9d %-26s %-26s %-24s %.1f\n", counts[i], a, b, c, SpreadOf(fps[i]).median);
  }

  uint64_t frames16 = 0, frames1 = 0, drawn16 = 0, drawn1 = 0;
  const double cost16 = CompositionCost(mgr, 16, seconds, &frames16, &drawn16);
  const double cost1 = CompositionCost(mgr, 1, seconds, &frames1, &drawn1);
  std::printf("composition, every output split in 16: %.3f ms a frame (%llu frames, %llu regions drawn); in 1: "
              "%.3f ms (%llu frames, %llu regions drawn)\n",
              cost16 * 1e3, static_cast<unsigned long long>(frames16), static_cast<unsigned long long>(drawn16),
              cost1 * 1e3, static_cast<unsigned long long>(frames1), static_cast<unsigned long long>(drawn1));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;  // the manager releases the card as it goes
}
