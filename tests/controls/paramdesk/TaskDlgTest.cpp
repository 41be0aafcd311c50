// The task strip: progress steps, every save tried and a refused one failing the batch,
// saves without a result word refused, the refresh signal after a save, the control's one
// worker, and host calls that wait for the batch.
#include <QThread>

#include <mutex>
#include <thread>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "tests/controls/paramdesk/ParamdeskFixture.h"

namespace tavix::paramdesk::test {
namespace task_dlg_test {
namespace {

using Dlg = CParamTaskDlg;

// Page commands fail when odd, succeed when even; every call is traced as "kind:command".
class FakeTarget final : public ITaskTarget {
 public:
  // The data arguments are ignored in all the calls, so the tests can queue tasks with a null
  // buffer and look only at the order and the results.
  int32_t Save(int32_t pageCommand, std::span<const uint8_t>, int32_t, const uint32_t*) override {
    return Note("save", pageCommand);
  }
  int32_t Get(int32_t pageCommand, std::span<uint8_t>, int32_t, intptr_t, intptr_t) override { return Note("get", pageCommand); }
  int32_t SaveRaw(int32_t pageCommand, const void*, int32_t, int32_t) override { return Note("raw", pageCommand); }
  int32_t Refresh(int32_t pageCommand, std::span<uint8_t>, int32_t, intptr_t, intptr_t) override {
    return Note("refresh", pageCommand);
  }
  int32_t GetDirect(int32_t command, int32_t, std::span<uint8_t>, intptr_t, intptr_t) override {
    return Note("direct get", command);
  }
  int32_t SaveDirect(int32_t command, int32_t, std::span<uint8_t>, intptr_t, intptr_t) override {
    return Note("direct save", command);
  }
  // The signal has no result; it is traced with command 0, which is why it appears as "signal:0".
  void RefreshSignal() override { Note("signal", 0); }

  // Calls arrive on the batch's worker while the test owns the object, hence the lock. The set of
  // thread ids grows only when a new thread calls.
  int32_t Note(const std::string& what, int32_t command) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(what + ":" + std::to_string(command));
    threads.insert(std::this_thread::get_id());
    // Runs on the calling thread with the mutex held, so the hook must not call back into this
    // target: the mutex is not recursive.
    if (during) during();
    return command % 2 == 0 ? 1 : 0;
  }
  std::mutex mutex;
  std::vector<std::string> calls;
  std::set<std::thread::id> threads;
  std::function<void()> during;
};

// Each case runs a fresh batch on the same control and compares its outcome, progress, calls and
// result words.
TEST_F(ParamdeskTest, TaskBatchesStepTheirProgressAndTryEverySave) {
  struct TaskRow {
    int kind;
    int32_t command;
    bool withWord;
  };
  struct Case {
    const char* what;
    std::vector<TaskRow> tasks;
    int outcome;
    // Starts at 10, adds 90 divided by the number of queued tasks after each one, and ends at 100.
    // Seven tasks step by 90 / 7 = 12, reach 94 and then jump to 100; three step by 30 and reach
    // 100 exactly, which is listed once.
    std::vector<int> positions;
    std::vector<std::string> calls;
    // A queued task overwrites the 7 even when it fails or only signals, leaving 0. A 7 that
    // remains therefore means the task never entered the batch.
    std::vector<int32_t> words;  // after the batch; 7: untouched
  };
  // Only failing saves turn the outcome into IDCANCEL; a failing get leaves it at IDOK. A direct
  // save does not count as a save for a later refresh, which still reads. Tasks that are not
  // queued take no share of the progress.
  const std::vector<Case> cases = {
      {"three gets", {{Dlg::kGet, 2, true}, {Dlg::kGet, 4, true}, {Dlg::kGet, 3, true}}, platform::IDOK,
       {10, 40, 70, 100}, {"get:2", "get:4", "get:3"}, {1, 1, 0}},
      {"one get", {{Dlg::kGet, 2, true}}, platform::IDOK, {10, 100}, {"get:2"}, {1}},
      {"seven tasks",
       {{Dlg::kGet, 2, false}, {Dlg::kGet, 2, false}, {Dlg::kGet, 2, false}, {Dlg::kGet, 2, false},
        {Dlg::kGet, 2, false}, {Dlg::kGet, 2, false}, {Dlg::kGet, 2, false}},
       platform::IDOK, {10, 22, 34, 46, 58, 70, 82, 94, 100}, std::vector<std::string>(7, "get:2"),
       std::vector<int32_t>(7, 7)},
      {"a refused save fails the batch, the later saves are still tried",
       {{Dlg::kSave, 3, true}, {Dlg::kSave, 4, true}, {Dlg::kRefresh, 3, true}}, platform::IDCANCEL,
       {10, 40, 70, 100}, {"save:3", "save:4", "signal:0"}, {0, 1, 0}},
      {"saves without a result word are not queued",
       {{Dlg::kSave, 2, false}, {Dlg::kSaveRaw, 4, false}, {Dlg::kSaveDirect, 6, false}, {Dlg::kGet, 4, true}},
       platform::IDOK, {10, 100}, {"get:4"}, {7, 7, 7, 1}},
      {"a refresh after a save only signals", {{Dlg::kSave, 2, true}, {Dlg::kRefresh, 2, true}}, platform::IDOK,
       {10, 55, 100}, {"save:2", "signal:0"}, {1, 0}},
      {"a refresh alone reads", {{Dlg::kRefresh, 2, true}, {Dlg::kSaveRaw, 4, true}}, platform::IDOK,
       {10, 55, 100}, {"refresh:2", "raw:4"}, {1, 1}},
      {"direct calls pass the cache by; a refused direct save goes on and fails the batch",
       {{Dlg::kSaveDirect, 101, true}, {Dlg::kGetDirect, 450, true}, {Dlg::kRefresh, 2, true}}, platform::IDCANCEL,
       {10, 40, 70, 100}, {"direct save:101", "direct get:450", "refresh:2"}, {0, 1, 1}},
      {"a direct read goes to the host unmapped", {{Dlg::kGetDirect, 470, true}, {Dlg::kGetDirect, 471, true}},
       platform::IDOK, {10, 55, 100}, {"direct get:470", "direct get:471"}, {1, 0}},
      {"kind 7 is not queued", {{7, 2, true}, {0, 2, true}}, platform::IDOK, {10, 100}, {}, {7, 7}},
  };
  FakeTarget target;
  for (const Case& c : cases) {
    // The thread ids are deliberately not cleared, so the check after the loop covers all the
    // batches together.
    target.calls.clear();
    // Sized once before any address is taken, because growing the vector later would leave the
    // batch with dangling word pointers.
    std::vector<int32_t> words(c.tasks.size(), 7);
    Dlg batch(ctrl_, ctrl_->Calls(), target);
    for (size_t i = 0; i < c.tasks.size(); ++i) {
      batch.AddTask(c.tasks[i].kind, c.tasks[i].command, c.tasks[i].withWord ? &words[i] : nullptr, nullptr, -1);
    }
    // Returns only when the batch has finished, so the calls and words can be read afterwards
    // without the lock.
    EXPECT_EQ(ctrl_->RunTasks(batch), c.outcome) << c.what;
    EXPECT_EQ(batch.Positions(), c.positions) << c.what;
    EXPECT_EQ(target.calls, c.calls) << c.what;
    EXPECT_EQ(words, c.words) << c.what;
  }
  // Every batch of the control ran on its one worker, never on the UI thread.
  ASSERT_EQ(target.threads.size(), 1u);
  EXPECT_NE(*target.threads.begin(), std::this_thread::get_id());
}

TEST_F(ParamdeskTest, HostCallsDuringABatchRunAfterIt) {
  EightChannelDevice(source_);
  FakeTarget target;
  // Starts at a value the test does not accept, so a hook that never ran would fail the check for
  // 0.
  size_t treeReadsDuringBatch = 99;
  // The worker waits inside the save until the UI thread has run the inner function. This works
  // only because RunTasks keeps handling events on the UI thread; on that thread itself, a
  // blocking queued call would deadlock.
  target.during = [&] {
    // The host rebuilds the tree and drops the cache while the page's batch runs.
    QMetaObject::invokeMethod(
        ctrl_,
        [&] {
          Call(kUpdateTreeview, {int64_t{0}, int64_t{0}});
          Call(kDeleteDvrData, {});
          Call(kRefreshParm, {});
          // Taken straight after the three calls: still 0 means that they were put off and did not
          // read the device in the middle of the batch.
          treeReadsDuringBatch = source_.trace.size();
        },
        Qt::BlockingQueuedConnection);
  };
  Dlg batch(ctrl_, ctrl_->Calls(), target);
  int32_t word = 7;
  batch.AddTask(Dlg::kSave, 2, &word, nullptr, -1);
  // Adding a task does not start the batch; only RunTasks does.
  EXPECT_FALSE(ctrl_->BatchRunning());
  EXPECT_EQ(ctrl_->RunTasks(batch), platform::IDOK);
  EXPECT_EQ(treeReadsDuringBatch, 0u);
  // The postponed calls have run by the time RunTasks returns, with no further event processing
  // needed here.
  EXPECT_FALSE(source_.trace.empty());
  EXPECT_NE(ctrl_->Tree(), nullptr);
}

}  // namespace
}  // namespace task_dlg_test
}  // namespace tavix::paramdesk::test
