// The record plan as the run panel runs it: its steps on one worker (a tick meeting a
// running step is skipped, the stop waits behind it), and a plan written into the core's
// record schedule recorded from devsim into files that play, with their rows.
#include <sqlite3.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/CPlayPortPool.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/View/schedules/SchemeRunFixture.h"
#include "tests/core/StreamRecordFixture.h"
#include "tests/support/PictureCounter.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

using Rows = std::vector<std::string>;

// Checks the record plan from its worker thread up to the files it leaves behind. The first test
// holds a step inside the worker's callback to see what further ticks and a stop do meanwhile. The
// others set the fixture's clock by hand, fire the plan timer, wait for the worker, and then look
// at the core's recordings, the simulated device's viewers and the index rows. Video arrives in
// real time, so file sizes and viewer counts are waited for with a limit.
TEST(RecordPlanWorkerTest, ATickMeetingARunningStepIsSkippedAndTheStopWaitsBehindIt) {
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  std::vector<int> calls;
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  RecordPlanWorker worker(
      [&](int stop) {
        // Counts the callers inside at once; a value above one would mean that a step and a stop
        // overlapped.
        most = std::max(most.load(), ++inside);
        std::unique_lock lock(mutex);
        calls.push_back(stop);
        changed.notify_all();
        // Only a step (0) is held; a stop (1) passes. release stays true once set, so later steps
        // return at once.
        if (stop == 0) changed.wait(lock, [&] { return release; });
        --inside;
        return 0;
      },
      [] { return 50; });
  ASSERT_TRUE(worker.Tick());
  {
    std::unique_lock lock(mutex);
    // Makes sure the first step is inside the callback, so the next two ticks are certain to meet
    // it.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls.size() == 1; }));
  }
  EXPECT_FALSE(worker.Tick());
  EXPECT_FALSE(worker.Tick());
  EXPECT_EQ(worker.Skipped(), 2u);
  // The stop gives up waiting after the bound; it runs once the step returned.
  EXPECT_FALSE(worker.Stop());
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, (std::vector<int>{0}));
    // Set under the mutex, so the waiting step cannot miss the change between testing release and
    // going to sleep.
    release = true;
    changed.notify_all();
  }
  worker.WaitIdle();
  EXPECT_TRUE(worker.Tick());
  worker.WaitIdle();
  EXPECT_TRUE(worker.Stop());
  std::lock_guard lock(mutex);
  // The first 0, 1 is the held step and the stop queued behind it, the second pair the later tick
  // and stop. The two skipped ticks left no call.
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(most.load(), 1) << "never two calls at once";
  EXPECT_EQ(worker.Steps(), 2u);
}

class RecordPlanRunTest : public SchemeRunFixture {
 protected:
  // Device number times 10000 plus channel: 1001 and 1 give 10010001.
  static constexpr int32_t kKey = 1001 * 10000 + 1;

  void SetUp() override {
    SchemeRunFixture::SetUp();
    MakeCore(16, 4);
    device_ = &StartDevice(2, true);
    ASSERT_GT(AddLoggedIn(*device_, 1001, 2), 0);
    // "Work": 08:00 to 09:00 on Mondays for channel 1 of 1001, in files of 15 minutes.
    CRecordScheme& schedule = core_->RecordSchedule();
    RecordPlanTemplet work;
    work.name = "Work";
    work.periods[0] = {8, 0, 9, 0};
    ASSERT_EQ(schedule.SetTemplate(work), 0);
    // Storing a template does not hand back its id, so it is looked up by name for the plan.
    std::vector<RecordPlanTemplet> found;
    ASSERT_EQ(schedule.GetTemplates("Work", found), 0);
    RecordTaskInfo plan;
    plan.dayTemplate[1] = found.at(0).id;
    ASSERT_EQ(schedule.AddChannelPlan(1001, 1, plan), 0);
    schedule.SetPackFileRecordTime(15);
    MakePanel(false);
    // Reading the rows uses them up, so this drops what the setup logged and later calls return
    // only newer rows.
    SchemeRows();
  }

  void At(int hour, int minute, int second) { clock_.SetLocal(2026, 12, 14, hour, minute, second); }  // a Monday
  // One tick of timer 4, the step it queued run to its end.
  void Step() {
    panel_->OnTimer(CSchemeDlg::kTimerRecordPlan);
    // The step runs on the worker's thread, so its results can be checked only after this wait.
    panel_->PlanWorker().WaitIdle();
  }
  std::string PlanPath() {
    const auto plans = core_->PlanRecordings();
    auto it = plans.find(kKey);
    return it == plans.end() ? std::string() : std::string(it->second.pictures[0].recordPath);
  }
  // Waits (bounded) until the file holds at least `bytes`.
  static bool WaitForSize(const std::string& path, uintmax_t bytes) {
    // Uses real time, because the clock set by At moves only when a test sets it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      // On failure file_size returns the largest value, which would pass the comparison, so the
      // error must be tested too.
      if (fs::file_size(path, error) >= bytes && !error) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // True when the file's bytes, fed from its first byte, give a picture.
  bool Decodes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::FirstPicture surface;
    const intptr_t window = 0x7400;
    if (!playsdk::RegisterSurface(window, &surface)) return false;
    CPlayPortPool& pool = core_->PlayPorts();
    const int32_t port = pool.OpenStreamPort(window, 0);
    bool shown = false;
    if (port >= 0) {
      for (size_t at = 0; at < bytes.size(); at += 32768) {
        // The last piece may be shorter: 70000 bytes go in as 32768, 32768 and 4464.
        const auto size = static_cast<int32_t>(std::min<size_t>(32768, bytes.size() - at));
        pool.InputData(port, reinterpret_cast<const uint8_t*>(bytes.data()) + at, size);
      }
      shown = surface.Wait();
      pool.ClosePort(port);
    }
    // surface is a local, so it is unregistered before it goes out of scope, and only after the
    // port is closed.
    playsdk::UnregisterSurface(window);
    return shown;
  }

  devsim::DeviceServer* device_ = nullptr;
};

TEST_F(RecordPlanRunTest, APlanRecordsItsPeriodInFilesOfItsLengthWithTheirRows) {
  panel_->StartRecordPlan();
  EXPECT_EQ(SchemeRows(), (Rows{"1018 " + Tr("Start Record Plan")}));
  At(7, 59, 45);
  Step();
  // Fifteen seconds before the period is too early to record; eight seconds before, in the next
  // step, is not.
  EXPECT_EQ(PlanPath(), "");
  EXPECT_EQ(device_->live().viewers(1, 0), 0u);

  At(7, 59, 52);
  Step();
  const std::string first = PlanPath();
  ASSERT_NE(first, "");
  EXPECT_TRUE(device_->live().WaitForViewers(1, 0, 1, 10000)) << "the main stream of channel 1";
  ASSERT_TRUE(WaitForSize(first, 64 * 1024));

  // The first file is now 15 minutes and 8 seconds old, over the limit of 15, so this step starts
  // a new one.
  At(8, 15, 0);
  Step();
  const std::string second = PlanPath();
  ASSERT_NE(second, "");
  EXPECT_NE(second, first);
  std::vector<IndexRow> rows = ReadIndexRows(config_->RecordListFile);
  // A row is written when its file is closed, so the second file has none yet.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].path, first);
  EXPECT_EQ(rows[0].start, "2026-12-14 07:59:52");
  EXPECT_EQ(rows[0].end, "2026-12-14 08:15:00");
  ASSERT_TRUE(WaitForSize(second, 64 * 1024));

  // The last minute of the period still records (the file rolls on, 45 minutes old).
  At(9, 0, 59);
  Step();
  const std::string third = PlanPath();
  ASSERT_NE(third, "");
  ASSERT_TRUE(WaitForSize(third, 64 * 1024));
  // The period's last minute, 09:00, is over, so the third file closes after one second by the set
  // clock.
  At(9, 1, 0);
  Step();
  EXPECT_EQ(PlanPath(), "");
  rows = ReadIndexRows(config_->RecordListFile);
  ASSERT_EQ(rows.size(), 3u);
  const std::string paths[] = {first, second, third};
  const std::string ends[] = {"2026-12-14 08:15:00", "2026-12-14 09:00:59", "2026-12-14 09:01:00"};
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(paths[k]);
    EXPECT_EQ(rows[k].deviceId, 1001);
    EXPECT_EQ(rows[k].channel, 1);
    EXPECT_EQ(rows[k].type, 0);
    EXPECT_EQ(rows[k].path, paths[k]);
    EXPECT_EQ(rows[k].end, ends[k]);
    // Holds because each file was waited for until it reached 64 KB.
    EXPECT_GE(rows[k].lengthKb, 64);
    EXPECT_TRUE(Decodes(paths[k])) << "the file plays from its first byte";
  }
  EXPECT_TRUE(device_->live().WaitForViewers(1, 0, 0, 10000));

  panel_->StopRecordPlan();
  EXPECT_EQ(SchemeRows(), (Rows{"1019 " + Tr("Stop Record Plan")}));
  EXPECT_FALSE(panel_->PlanTimerActive());
  EXPECT_EQ(device_->live().viewers(1, 0), 0u);
}

TEST_F(RecordPlanRunTest, APlanRecordingTakesTheMainStreamBesideAnOpenSubStream) {
  ASSERT_EQ(core_->OpenVideo(1001, 1, 0, grid_.GetWindowHandle(0), nullptr, 1), 0);
  ASSERT_TRUE(device_->live().WaitForViewers(1, 1, 1, 10000));
  panel_->StartRecordPlan();
  // The plan starts in the middle of its period and still records at the first step.
  At(8, 30, 0);
  Step();
  ASSERT_NE(PlanPath(), "");
  EXPECT_TRUE(device_->live().WaitForViewers(1, 0, 1, 10000)) << "a connection of its own to the main stream";
  VideoWndInfo window;
  ASSERT_EQ(core_->GetWindowInfo(0, window), 0);
  // Different handles show that the plan does not share the window's connection.
  EXPECT_NE(core_->PlanRecordings().at(kKey).pictures[0].realPlayHandle, window.pictures[0].realPlayHandle);
  ASSERT_TRUE(WaitForSize(PlanPath(), 16 * 1024));

  // Stopping the plan ends its connection; the window's sub stream plays on.
  panel_->StopRecordPlan();
  EXPECT_TRUE(device_->live().WaitForViewers(1, 0, 0, 10000));
  EXPECT_EQ(device_->live().viewers(1, 1), 1u);
  EXPECT_EQ(Shows(0), "1001/1/1");
}

}  // namespace
}  // namespace tavix::test
