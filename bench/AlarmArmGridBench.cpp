// The arm and disarm page's grid for a device of 255 video channels and 128 alarm
// inputs: the first showing (every row made) and later showings (rows only refilled and
// shown), beside a bare fill of as many check boxes and labels into a plain widget.
// Offscreen, in this process. Reports only; gates nothing.
// Usage: QT_QPA_PLATFORM=offscreen bench_alarm_arm_grid [showings]
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "View/alarms/CAlarmEnablePage.h"
#include "config/CClientConfig.h"
#include "bench/OneDeviceDirectory.h"
#include "core/IAlarmConfigCore.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since the given point, with the fraction kept; the steady clock is not moved by
// changes to the system time.
double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// One device of 255 channels and 128 inputs, every other channel armed for motion.
class GridCore : public tavix::bench::OneDeviceDirectory<tavix::IAlarmConfigCore> {
 public:
  GridCore() {
    types = {"DVR"};
    device.id = 1001;
    // strncpy fills the rest of its range with zeros, so this short title is terminated.
    std::strncpy(device.title, "Big", sizeof device.title - 1);
    device.channelCount = 255;
    for (int c = 0; c < 255; ++c) std::snprintf(device.channels[c].name, sizeof device.channels[c].name, "Cam%d", c + 1);
    device.alarmInCount = 128;
    for (int a = 0; a < 128; ++a) std::snprintf(device.alarmIns[a].name, sizeof device.alarmIns[a].name, "In%d", a + 1);
    // The key is device.id written as text; the two have to be changed together.
    tavix::AlarmEnableDevice* record = enable_.AddDevice("1001");
    // Takes channels 0, 2, ... 254, so 128 of the 255 are armed.
    for (int c = 0; c < 255; c += 2) record->Channel(c).motion = 1;
  }
  void WriteAppLog(int, int, const std::string&, const std::string&, int, int, int, int, int64_t, int64_t,
                   int64_t) override {}
  void CopyAlarmStores(tavix::CAlarmGlobalConfig& g, tavix::CAlarmEnableConfig& e, tavix::CAlarmLinkConfig& l) override {
    g.CopyFrom(&global_);
    e.CopyFrom(&enable_);
    l.CopyFrom(&link_);
  }
  // Reports success without storing anything, so the stores stay as the constructor left them.
  int SaveAlarmConfigStores(const tavix::CAlarmGlobalConfig&, const tavix::CAlarmEnableConfig&,
                            const tavix::CAlarmLinkConfig&) override {
    return 0;
  }
  tavix::CAlarmInfoOutput& AlarmInfoOutputRules() override { return rules_; }
  int AlarmHandling() const override { return 1; }
  int SetAlarmHandling(int) override { return 0; }
  std::string DefaultAlarmSoundPath() override { return {}; }
  int ExclusiveAlarmVideo() const override { return 1; }

 private:
  tavix::CAlarmGlobalConfig global_;
  tavix::CAlarmEnableConfig enable_;
  tavix::CAlarmLinkConfig link_;
  tavix::CAlarmInfoOutput rules_;
};

// Takes a copy, so sorting leaves the caller's order alone. For an even count it gives the upper
// of the two middle values: with 20 showings, the eleventh smallest. An empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication, which picks the platform plugin as it is constructed. A value
  // set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // atoi gives 0 for text that is no number, and max raises that to 1, so the lists of times are
  // not empty.
  const int showings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_alarm_arm_grid";
  std::filesystem::create_directories(folder);
  tavix::CClientConfig config(folder.string() + "/");
  config.SetSaveOnDestroy(false);
  GridCore core;
  // This page is not timed. First-use costs of the process, such as loading fonts, can fall on it
  // and stay out of the figure for the fresh page.
  tavix::CAlarmEnablePage page(core, config, nullptr);
  page.resize(760, 460);
  page.show();
  page.FillDeviceList();
  page.Reload(1);
  app.processEvents();

  // The page showed the device once while reloading; a fresh page measures the first fill.
  tavix::CAlarmEnablePage fresh(core, config, nullptr);
  fresh.resize(760, 460);
  fresh.show();
  fresh.FillDeviceList();
  auto start = Clock::now();
  fresh.Reload(1);
  // Inside the timed span, so that layout and painting left in the event queue by Reload count
  // too.
  app.processEvents();
  const double first = Ms(start);

  std::vector<double> later;
  for (int i = 0; i < showings; ++i) {
    start = Clock::now();
    // Row 0 is the single device of GridCore, so the passes repeat the same showing.
    fresh.SelectDeviceRow(0);
    app.processEvents();
    later.push_back(Ms(start));
  }

  std::vector<double> bare;
  for (int i = 0; i < showings; ++i) {
    // Made anew in each pass and destroyed with its children at the end of it, both outside the
    // timed span.
    QWidget plain;
    plain.resize(600, 8000);
    plain.show();
    start = Clock::now();
    // 255 rows of one label and three check boxes make 1,020 controls; the 128 input rows below
    // add 256, for 1,276 in all.
    for (int r = 0; r < 255; ++r) {
      new QLabel(QStringLiteral("Cam%1").arg(r + 1), &plain);
      for (int c = 0; c < 3; ++c) (new QCheckBox(&plain))->setChecked(r % 2 == 0);
    }
    for (int r = 0; r < 128; ++r) {
      new QCheckBox(&plain);
      new QLabel(QStringLiteral("In%1").arg(r + 1), &plain);
    }
    app.processEvents();
    bare.push_back(Ms(start));
  }

  std::printf("arm grid, 255 channels and 128 inputs (target 100 ms)\n");
  std::printf("  first showing (rows made):      %8.2f ms\n", first);
  std::printf("  later showings (median of %d):  %8.2f ms\n", showings, Median(later));
  std::printf("  bare fill of as many controls:  %8.2f ms (median of %d)\n", Median(bare), showings);
  return 0;
}
