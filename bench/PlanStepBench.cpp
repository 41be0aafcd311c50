// The record plan's step over the client core: 64 channels due at once on four simulated
// devices of 16 channels (shared clip). Reported: the first step (64 connections and files
// started), the steady steps that follow (every due channel gets a new name and its dated
// folder created, none rolls over), and the stop (64 files ended with their rows), beside
// a bare loop of the same naming and folder creation alone.
// Everything on loopback in this process. Reports only; gates nothing.
// Usage: bench_plan_step [steady steps]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/ProfileIni.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "ui/base/FileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavix::bench::Seconds;

constexpr int kDevices = 4;
constexpr int kChannels = 16;

struct PlanRig {
  std::filesystem::path folder;
  std::unique_ptr<tavix::CClientConfig> config;
  std::unique_ptr<tavix::CClientCore> core;
  std::vector<std::unique_ptr<tavix::devsim::DeviceServer>> devices;

  PlanRig() {
    char pattern[] = "/tmp/bench_plan_step_XXXXXX";
    folder = mkdtemp(pattern) ? std::filesystem::path(pattern) : std::filesystem::temp_directory_path();
    const std::string ini = (folder / "Tavix_Config.ini").string();
    tavix::platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000", ini);
    // Room for a plan on every channel.
    tavix::platform::WritePrivateProfileString("Version_Info", "RecordPlanCount", "100", ini);
    config = std::make_unique<tavix::CClientConfig>(folder.string() + "/");
    config->SetSaveOnDestroy(false);
    std::filesystem::create_directories(folder / "rec");
    config->RecordDefalutDir = (folder / "rec").string();
    tavix::CoreParts parts;
    parts.proxy = &tavix::bench::QuietProxy();
    parts.soundPlayer = std::make_unique<tavix::platform::FakeSoundPlayer>();
    core = std::make_unique<tavix::CClientCore>(*config, std::move(parts));
  }
  ~PlanRig() {
    core.reset();
    for (auto& d : devices) d->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  PlanRig(const PlanRig&) = delete;
  PlanRig& operator=(const PlanRig&) = delete;

  bool AddDevice(int id) {
    tavix::devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = kChannels;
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
    return core->Devices().AddDevice(d) == 0;
  }

  // Every channel of every device planned all day on every weekday, in files of an hour.
  bool PlanEverything() {
    tavix::CRecordScheme& schedule = core->RecordSchedule();
    tavix::RecordPlanTemplet allDay;
    allDay.name = "AllDay";
    allDay.periods[0] = {0, 0, 23, 59};
    if (schedule.SetTemplate(allDay) != 0) return false;
    std::vector<tavix::RecordPlanTemplet> found;
    if (schedule.GetTemplates("AllDay", found) != 0 || found.empty()) return false;
    for (int d = 0; d < kDevices; ++d) {
      for (int c = 0; c < kChannels; ++c) {
        tavix::RecordTaskInfo plan;
        plan.dayTemplate.fill(found.front().id);
        if (schedule.AddChannelPlan(1001 + d, c, plan) != 0) return false;
      }
    }
    schedule.SetPackFileRecordTime(60);
    return true;
  }
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  PlanRig rig;
  for (int d = 0; d < kDevices; ++d) {
    if (!rig.AddDevice(1001 + d)) {
      std::printf("device %d did not start or log in\n", 1001 + d);
      return 1;
    }
  }
  if (!rig.PlanEverything()) {
    std::printf("the plan could not be written\n");
    return 1;
  }

  auto t0 = Clock::now();
  rig.core->RunRecordPlan(0);
  const double firstMs = Seconds(t0) * 1000;
  const size_t recording = rig.core->PlanRecordings().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // data flows into the files

  std::vector<double> steady;
  for (int i = 0; i < steps; ++i) {
    t0 = Clock::now();
    rig.core->RunRecordPlan(0);
    steady.push_back(Seconds(t0) * 1000);
  }
  t0 = Clock::now();
  rig.core->RunRecordPlan(1);
  const double stopMs = Seconds(t0) * 1000;

  // The bare part of a steady step: a name and its dated folder for every due channel.
  std::vector<double> bare;
  const time_t now = std::time(nullptr);
  for (int i = 0; i < steps; ++i) {
    t0 = Clock::now();
    for (int d = 0; d < kDevices; ++d) {
      const tavix::DeviceInfo device = rig.core->GetDevice(1001 + d);
      for (int c = 0; c < kChannels; ++c) {
        std::string folder = rig.core->SelectRecordFolder(rig.config->RecordDefalutDir);
        tavix::MakeDirectoryPath(folder + '/');
        std::string path;
        rig.core->BuildRecordFilePath(device, c, now, "RecordPlan", path, 0, "");
      }
    }
    bare.push_back(Seconds(t0) * 1000);
  }

  std::printf("record plan step, %d due channels on %d devices of %d (%zu recording)\n", kDevices * kChannels,
              kDevices, kChannels, recording);
  std::printf("  first step (connections and files started): %.2f ms\n", firstMs);
  std::printf("  steady step, median of %d: %.3f ms (%.1f us a channel)\n", steps, Median(steady),
              Median(steady) * 1000 / (kDevices * kChannels));
  std::printf("  stop (files ended with their rows): %.2f ms\n", stopMs);
  std::printf("  bare naming and folder creation, median of %d: %.3f ms (%.1f us a channel)\n", steps, Median(bare),
              Median(bare) * 1000 / (kDevices * kChannels));
  return 0;
}
