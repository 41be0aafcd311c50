// The decoder-server simulator's composition: one output of 16 windows, each showing a
// channel of one simulated 16-channel device (shared clip, sub-stream), sent as a plan
// through the wall client. Reported: the time until every window shows a decoded picture,
// then the time of one composition of the 704 x 576 output (mean, fastest, slowest) and of
// writing it as PNG. Everything on loopback in this process. Reports only; gates nothing.
// Usage: bench_wall_compose [compositions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "libs/wallclient/WallClient.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/wallsim/WallSim.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  constexpr int kWindows = 16;
  NetSdk_Init(nullptr, 0);
  tavix::devsim::DeviceProfile profile;
  profile.channels = kWindows;
  profile.password = "12345";
  tavix::devsim::DeviceServer::Settings settings;
  settings.sharedClip = true;
  auto device = std::make_unique<tavix::devsim::DeviceServer>(settings, profile);
  tavix::wallsim::WallSimOptions options;
  options.users["op"] = "bench";
  auto sim = std::make_unique<tavix::wallsim::WallSim>(options);
  if (!device->Start() || !sim->Start()) {
    std::fprintf(stderr, "bench_wall_compose: cannot listen on loopback\n");
    return 1;
  }
  VORN_Init(nullptr, 0);
  const int32_t handle = VORN_Login("127.0.0.1", sim->Port(), "op", "bench");
  for (int w = 0; w < kWindows; ++w) {
    tavix::wallclient::VornTaskItem item{};
    std::strcpy(item.deviceAddress, "127.0.0.1");
    item.devicePort = device->port();
    std::strcpy(item.deviceUser, "admin");
    std::strcpy(item.devicePassword, "12345");
    item.channel = w;
    item.subStream = 1;
    item.timeSpan = 3600;
    item.presetPos = -1;
    item.windowCount = kWindows;
    item.windowIndex = w;
    VORN_MakeTask(1, item);
  }
  const auto started = Clock::now();
  if (handle <= 0 || VORN_SetPlan(handle, 0, 1, 1) != 0 || !sim->WaitForPictures(0, 30000)) {
    std::fprintf(stderr, "bench_wall_compose: the plan did not come up\n");
    return 1;
  }
  const double firstMs = Ms(started);
  double total = 0, fastest = 1e9, slowest = 0;
  uint64_t framesBefore = 0, framesAfter = 0;
  for (const auto& w : sim->Output(0).windows) framesBefore += w.frames;
  const auto loop = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    const auto t = Clock::now();
    const auto picture = sim->Output(0);
    const double ms = Ms(t);
    total += ms;
    fastest = std::min(fastest, ms);
    slowest = std::max(slowest, ms);
    if (i + 1 == rounds) {
      for (const auto& w : picture.windows) framesAfter += w.frames;
    }
  }
  const double loopSeconds = Ms(loop) / 1000.0;
  const std::string png = (std::filesystem::temp_directory_path() / "bench_wall_compose.png").string();
  const auto pngStart = Clock::now();
  const bool written = sim->WriteOutputPng(0, png);
  const double pngMs = Ms(pngStart);
  std::printf("windows %d, output 704 x 576, %d compositions\n", kWindows, rounds);
  std::printf("first pictures in every window: %.1f ms\n", firstMs);
  std::printf("composition: mean %.2f ms, fastest %.2f ms, slowest %.2f ms\n", total / rounds, fastest, slowest);
  std::printf("decoded meanwhile: %.0f pictures/s over all windows\n",
              loopSeconds > 0 ? static_cast<double>(framesAfter - framesBefore) / loopSeconds : 0.0);
  std::printf("PNG: %.1f ms (%s)\n", pngMs, written ? png.c_str() : "not written");
  VORN_StopPlan(handle, 0);
  VORN_Logoff(handle);
  VORN_ClearPlan(1, 1);
  sim.reset();
  device.reset();
  NetSdk_Cleanup();
  return 0;
}
