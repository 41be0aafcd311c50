// The log page's search of a full page: 1,024 text-form entries handed over by a task
// target in memory (no device), then formatted and inserted as rows, through the page's
// own task batch on a device-call queue, offscreen. Beside it the formatting alone.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/paramdesk/ITaskTarget.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/LogEntryText.h"
#include "controls/paramdesk/pages/CLogPage.h"
#include "sdk/devproto/LogTypes.h"
#include "ui/DeviceCallQueue.h"
#include "ui/kit/ReportListView.h"

namespace {

using namespace tavix::paramdesk;

constexpr int32_t kCodes[] = {0, 256, 516, 773, 1025, 1280, 1536, 1794};

// The result depends only on i, so the formatting loop in main and the pages handed over by
// FullPageTarget hold identical entries. Types repeat every eight entries: 0 and 8 share one.
DeviceLogEntry Entry(int i) {
  DeviceLogEntry e{};
  e.logType = static_cast<int32_t>(tavix::devproto::WireLogType(kCodes[i % 8]));
  // Days stop at 28, so each date exists in its month, and all lie in the year that main searches.
  // Entry 1023 gets month 4, day 2 and time 15:03:03.
  e.time = PackLogTime({2025, 1 + i % 12, 1 + i / 12 % 28, i % 24, i % 60, i % 60});
  const std::string text = "event number " + std::to_string(i) + " of the bench";
  // No terminator is copied; the zeros from e{} follow the text.
  std::memcpy(e.content, text.data(), text.size());
  return e;
}

// Hands over a full page of entries and reports one entry more than fits.
class FullPageTarget final : public ITaskTarget {
 public:
  int32_t Save(int32_t, std::span<const uint8_t>, int32_t, const uint32_t*) override { return 1; }
  int32_t Get(int32_t, std::span<uint8_t>, int32_t, intptr_t, intptr_t) override { return 1; }
  int32_t SaveRaw(int32_t, const void*, int32_t, int32_t) override { return 1; }
  int32_t Refresh(int32_t, std::span<uint8_t> page, int32_t, intptr_t extra1, intptr_t) override {
    // The last but one argument carries the address of the query record. A short page or a missing
    // record fails with 0 before anything is written.
    if (page.size() < kDeviceLogPageBytes || extra1 == 0) return 0;
    for (int i = 0; i < kLogPageEntries; ++i) {
      const DeviceLogEntry e = Entry(i);
      std::memcpy(page.data() + kLogPageHeader + i * sizeof e, &e, sizeof e);
    }
    auto* query = reinterpret_cast<LogQueryRecord*>(extra1);
    // A start index of 0 gives an end index of 1025 for the 1,024 entries copied.
    query->endIndex = query->startIndex + kLogPageEntries + 1;
    return 1;
  }
  void RefreshSignal() override {}
};

// Needs at least one value, and for an even count takes the upper middle: of four values, the
// third smallest. The copy leaves the caller's samples in run order.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // atoi gives 0 for text that is no number; raising it to 1 keeps both sample vectors filled for
  // Median and min_element.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  using Clock = std::chrono::steady_clock;

  std::vector<DeviceLogEntry> entries;
  for (int i = 0; i < kLogPageEntries; ++i) entries.push_back(Entry(i));
  const logtext::Translate keys = [](const std::string& key) { return key; };
  std::vector<double> format;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    size_t rows = 0;
    for (const DeviceLogEntry& e : entries) rows += logtext::FormatDeviceEntry(e, {}, keys) ? 1 : 0;
    format.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (rows != entries.size()) return 1;
  }

  // The context keeps plain pointers to queue and target, so both are declared before the host
  // widget and are destroyed after it.
  tavix::DeviceCallQueue queue("bench log");
  FullPageTarget target;
  PageContext context;
  context.calls = &queue;
  context.tasks = &target;
  context.runTasks = [](CParamTaskDlg& batch) { return batch.Run(); };
  QWidget host;
  host.resize(900, 600);
  auto* page = new CLogPage(&host, context);
  page->resize(700, 560);
  host.show();
  page->PostPageMessage(0, 0);
  QApplication::processEvents();
  page->SetRange(2025, 1, 1, 2025, 12, 31);
  std::vector<double> fill;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    page->RunQuery(0);
    // Events are handled inside the timed span, so work that the query leaves in the event loop
    // counts too.
    QApplication::processEvents();
    fill.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    auto* list = page->Item<tavix::ui::ReportListView>(CLogPage::kList);
    // The count must match exactly in every run: rows left over from the run before would make it
    // 2,048 and end the bench with 1.
    if (!list || list->GetItemCount() != kLogPageEntries) return 1;
  }
  std::printf("format 1024 entries: median %.2f ms (min %.2f)\n", Median(format),
              *std::min_element(format.begin(), format.end()));
  std::printf("search and fill of 1024 rows: median %.2f ms (min %.2f)\n", Median(fill),
              *std::min_element(fill.begin(), fill.end()));
  return 0;
}
