// The alarm pop-up's refresh with 5,000 recent alarms (the most the core keeps), beside a
// bare fill of the same list with the same texts. Reported: the first refresh into an
// empty list (the pop-up is shown), the steady refresh of the timer (same records), and a
// refresh after one more alarm, each the median of the runs. Offscreen; reports only,
// gates nothing (target: a refresh within 50 ms).
// Usage: bench_alarm_popup [runs]
#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "View/alarms/CDeviceAlarmPopupDlg.h"
#include "config/CClientConfig.h"
#include "bench/OneDeviceDirectory.h"
#include "core/IAlarmPopupCore.h"
#include "platform/ProfileIni.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecords = 5000;

// Takes a finished duration, so the clock is read before any conversion is done.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy. The nine runs of the default give v[4], the true middle; an even number of
// runs gives the upper of the two middle values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The pop-up's view of a core: one logged-in device and a list of records.
class PopupCore : public tavix::bench::OneDeviceDirectory<tavix::IAlarmPopupCore> {
 public:
  void WriteAppLog(int, int, const std::string&, const std::string&, int, int, int, int, int64_t, int64_t,
                   int64_t) override {}
  // Ignores both numbers and appends the whole list, oldest first, to whatever the caller's vector
  // already holds.
  void QueryRecentAlarms(int, int, std::vector<tavix::AlarmInfoRecord>& out) override {
    out.insert(out.end(), records.begin(), records.end());
  }
  tavix::CAlarmRecordPlanStore& AlarmRecordPlans() override { return plans; }
  tavix::CRecordScheme& RecordSchedule() override { return schedule; }

  // Makes record i so that a higher i is a later alarm. Times are 20 seconds apart: i = 0 lies
  // 100,000 seconds before the fixed time, and i = 5000 falls exactly on it. The input index runs
  // through 0 to 15 and starts again.
  void Add(int i) {
    tavix::AlarmInfoRecord r;
    r.deviceId = device.id;
    r.index = i % 16;
    r.alarmCode = 0x2102;
    r.state = 1;
    r.time = 1772452800 - kRecords * 20 + i * 20;
    // The minute stays between 10 and 59, so it needs no leading zero. This text is made apart
    // from r.time and does not follow it.
    r.timeText = "2026-03-02 12:" + std::to_string(10 + i % 50) + ":00";
    r.description = "[Gate][Camera " + std::to_string(i % 16 + 1) + "] Motion Detect";
    records.push_back(r);
  }

  std::vector<tavix::AlarmInfoRecord> records;
  tavix::CAlarmRecordPlanStore plans;
  tavix::CRecordScheme schedule;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

  char pattern[] = "/tmp/bench_alarm_popup_XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern) ? std::filesystem::path(pattern)
                                                         : std::filesystem::temp_directory_path();
  // Written before config is made on the same folder, so the value is there whenever the file is
  // read.
  tavix::platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000",
                                             (folder / "Tavix_Config.ini").string());
  tavix::CClientConfig config(folder.string() + "/");
  config.SetSaveOnDestroy(false);
  tavix::ui::ScriptedModalService script;  // a missing skin picture is reported here
  // Declared after script, so it ends first and script outlives the scope that points to it.
  tavix::ui::ScopedModalService scope(&script);

  PopupCore core;
  core.device.id = 1001;
  std::snprintf(core.device.title, sizeof core.device.title, "Gate");
  for (int i = 0; i < kRecords; ++i) core.Add(i);

  std::vector<double> first, steady, grown, bare;
  for (int run = 0; run < runs; ++run) {
    tavix::CDeviceAlarmPopupDlg dlg(core, config);
    // Set before the first Refresh, because the attribute has to be in place when the pop-up is
    // shown.
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    // Drops record 4999, which is added again below. The untimed refresh sees 4,999 records; after
    // the list is emptied, the timed one finds no rows and one record the dialog has not met.
    core.records.resize(kRecords - 1);
    dlg.Refresh(0);
    dlg.List()->DeleteAllItems();
    core.Add(kRecords - 1);
    auto t0 = Clock::now();
    dlg.Refresh(0);
    first.push_back(Ms(Clock::now() - t0));
    t0 = Clock::now();
    dlg.Refresh(0);
    steady.push_back(Ms(Clock::now() - t0));
    // Record 5000 is the newest by time and brings the core to 5,001 records for this one refresh.
    core.Add(kRecords);
    t0 = Clock::now();
    dlg.Refresh(0);
    grown.push_back(Ms(Clock::now() - t0));
    // Takes the extra record off again, so the bare fill and the next run start from 5,000.
    core.records.resize(kRecords);

    tavix::ui::ReportListView list;
    list.InsertColumn(0, "Serial", tavix::ui::ReportListView::kFormatCenter, 60);
    list.InsertColumn(1, "Time", tavix::ui::ReportListView::kFormatCenter, 140);
    list.InsertColumn(2, "Information", tavix::ui::ReportListView::kFormatLeft, 660);
    t0 = Clock::now();
    // Keeps the insertions from asking for repaints one by one.
    list.setUpdatesEnabled(false);
    for (int i = 0; i < kRecords; ++i) {
      // Newest first: row 0 takes record 4999 with serial 5000, and row 4999 takes record 0 with
      // serial 1.
      const tavix::AlarmInfoRecord& r = core.records[static_cast<size_t>(kRecords - 1 - i)];
      const int row = list.InsertItem(i, std::to_string(kRecords - i));
      list.SetItemText(row, 1, r.timeText);
      list.SetItemText(row, 2, r.description);
    }
    list.setUpdatesEnabled(true);
    bare.push_back(Ms(Clock::now() - t0));
  }
  std::printf("alarm pop-up refresh, %d records, median of %d runs\n", kRecords, runs);
  std::printf("  first refresh (empty list)      %8.2f ms\n", Median(first));
  std::printf("  steady refresh (same records)   %8.2f ms\n", Median(steady));
  std::printf("  refresh after one more alarm    %8.2f ms\n", Median(grown));
  std::printf("  bare list fill (same texts)     %8.2f ms\n", Median(bare));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
