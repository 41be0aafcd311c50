// The device tree panel at scale, beside a bare fill:
//  1. RebuildTree over 1,000 logged-in devices of 64 channels (one "Alarm Output" node
//     with 4 outputs and the multi-play ranges each), median of a few runs, beside a bare
//     QTreeWidget fill of the same number of items (texts only, no tags, no images, no
//     core lookups).
//  2. 10,000 stream-state messages (WM_USER + 120) for random channels, handled one after
//     another, beside 10,000 bare lookups of an item by index in the bare tree.
// The core holds the records only (no device is reached). Reports only; gates nothing.
// Usage: bench_device_tree [runs]
#include <QApplication>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "View/devices/CDeviceDlg.h"
#include "View/devices/IDeviceTreeHost.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/ProfileIni.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/kit/ScopedModalService.h"
#include "ui/kit/ScriptedModalService.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDevices = 1000;
constexpr int kChannels = 64;
constexpr int kOutputs = 4;
constexpr int kUpdates = 10000;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class QuietHost : public tavix::IDeviceTreeHost {
 public:
  int OpenChannelVideo(int, int, int, int) override { return -1; }
  void SelectNextWindow() override {}
  int SelectedWindow() override { return -1; }
  intptr_t WindowHandle(int) override { return 0; }
  void PopupNotice(const std::string&, const std::string&) override {}
};

int CountItems(QTreeWidgetItem* item) {
  int n = 1;
  for (int i = 0; i < item->childCount(); ++i) n += CountItems(item->child(i));
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench-tree-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string ini = (folder / "Tavix_Config.ini").string();
  tavix::platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000", ini);
  tavix::platform::WritePrivateProfileString("Version_Info", "DevMaxCount", std::to_string(kDevices + 10), ini);
  tavix::ui::ScriptedModalService script;  // the missing skin pictures' notices
  tavix::ui::ScopedModalService scoped(&script);
  auto config = std::make_unique<tavix::CClientConfig>(folder.string() + "/");
  config->SetSaveOnDestroy(false);
  auto core = std::make_unique<tavix::CClientCore>(*config, tavix::CoreParts{});
  core->Devices().SetMaxDevices(kDevices + 10);
  for (int d = 0; d < kDevices; ++d) {
    auto device = std::make_unique<tavix::DeviceInfo>();
    device->id = 1001 + d;
    tavix::SetText(device->title, "Device " + std::to_string(1001 + d));
    tavix::SetText(device->type, d % 3 == 0 ? "DVR" : d % 3 == 1 ? "IPC" : "NVS");
    tavix::SetText(device->ip, "127.0.0.1");
    device->loggedIn = 1;
    device->multiPlay = 1;
    device->channelCount = kChannels;
    for (int c = 0; c < kChannels; ++c) {
      tavix::SetText(device->channels[c].name, "Channel " + std::to_string(c + 1));
      device->channels[c].key = tavix::MakeChannelKey(device->id, tavix::kChannelVideo, c);
    }
    device->alarmOutCount = kOutputs;
    if (core->Devices().AddDevice(*device) != 0) {
      std::fprintf(stderr, "device %d not added\n", device->id);
      return 1;
    }
  }

  QuietHost host;
  tavix::CDeviceDlg panel(*core, *config, host);
  panel.Create();
  std::vector<double> rebuild;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    panel.RebuildTree();
    rebuild.push_back(Ms(start));
  }
  int items = 0;
  for (int i = 0; i < panel.Tree().topLevelItemCount(); ++i) items += CountItems(panel.Tree().topLevelItem(i));

  // The bare fill: as many items, texts only.
  std::vector<double> bare;
  QTreeWidget plain;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    plain.clear();
    int left = items;
    while (left > 0) {
      auto* top = new QTreeWidgetItem(QStringList(QStringLiteral("group")));
      plain.addTopLevelItem(top);
      --left;
      for (int i = 0; i < 80 && left > 0; ++i, --left) top->addChild(new QTreeWidgetItem(QStringList(QString::number(i))));
    }
    bare.push_back(Ms(start));
  }

  std::mt19937 random(7);
  std::uniform_int_distribution<int> pickDevice(0, kDevices - 1), pickChannel(0, kChannels - 1);
  std::vector<intptr_t> codes;
  for (int i = 0; i < kUpdates; ++i) codes.push_back(tavix::CClientCore::StreamKey(1001 + pickDevice(random), pickChannel(random)));
  auto start = Clock::now();
  for (int i = 0; i < kUpdates; ++i) panel.OnChannelStateChanged(codes[static_cast<size_t>(i)], i % 2);
  const double updates = Ms(start);
  start = Clock::now();
  int touched = 0;
  for (int i = 0; i < kUpdates; ++i) {
    QTreeWidgetItem* top = plain.topLevelItem(static_cast<int>(codes[static_cast<size_t>(i)] % plain.topLevelItemCount()));
    if (top != nullptr && top->childCount() > 0) {
      top->child(0)->setData(0, Qt::UserRole + 2, i % 2);
      ++touched;
    }
  }
  const double bareUpdates = Ms(start);

  std::printf("device tree: %d devices x %d channels, %d items\n", kDevices, kChannels, items);
  std::printf("  RebuildTree           %9.1f ms (median of %d; target under 1000 ms)\n", Median(rebuild), runs);
  std::printf("  bare fill             %9.1f ms (median of %d)\n", Median(bare), runs);
  std::printf("  %d +120 updates    %9.1f ms (%.2f us each)\n", kUpdates, updates, updates * 1000.0 / kUpdates);
  std::printf("  %d bare item sets  %9.1f ms (%d)\n", kUpdates, bareUpdates, touched);
  panel.Worker().WaitIdle();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
