// The scheme run panel over a real core: tasks toured in the grid's windows on devsim, the
// splits, projects by run time and by start time, the run menu, pause, the record plan's
// switches and the scheme manager's lifetime.
#include <QAbstractButton>
#include <QMouseEvent>

#include "tests/View/schedules/SchemeRunFixture.h"
#include "tests/support/SkinShots.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"

namespace tavix::test {
namespace {

using Rows = std::vector<std::string>;

class SchemeRunTest : public SchemeRunFixture {
 protected:
  // Builds the exact text under which a preset call is recorded, for example "ptz 0 10 0 2 0 0"
  // for preset 2 on channel 0. CountOf compares whole strings, so a change in the recorded format
  // makes the counts 0.
  static std::string Ptz(int channel, int preset) { return "ptz " + std::to_string(channel) + " 10 0 " + std::to_string(preset) + " 0 0"; }
  static size_t CountOf(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
  }
};

TEST_F(SchemeRunTest, ATaskFromTheRunMenuToursItsWindowsOnDevsimPausesAndStops) {
  MakeCore(16, 4);
  devsim::DeviceServer& first = StartDevice(2, true);
  ASSERT_GT(AddLoggedIn(first, 1001), 0);
  devsim::DeviceServer& third = StartDevice(1, true);
  ASSERT_GT(AddLoggedIn(third, 1003), 0);
  // The comments below call these cameras A, B and C. Window 0 alternates between A (1001, channel
  // 0, stay 10 s) and B (1001, channel 1, stay 20 s); window 1 holds only C (1003, channel 0, stay
  // 5 s), which has preset 2.
  StoreTask("T", 2, {{0, {{1001, 0, 0, 10, -1}, {1001, 1, 0, 20, -1}}}, {1, {{1003, 0, 0, 5, 2}}}});
  MakePanel();
  // SchemeRows returns only what was added since its last call, so this call discards the rows of
  // the set-up.
  SchemeRows();

  script_.QueueMenuAnswer(CSchemeDlg::kTaskBase);
  panel_->OnSchemeMenu();
  EXPECT_EQ(panel_->State(), SchemeRunState::kRunning);
  EXPECT_EQ(panel_->CurrentTask(), "T");
  EXPECT_TRUE(panel_->SchemeTimerActive());
  EXPECT_EQ(SchemeRows(), (Rows{"1010 [T]:" + Tr("Task start")}));
  // The prefix tells a task from a project: 1 here, 0 for the project in a later test.
  EXPECT_EQ(config_->Tavix_StartSchemeTaskName, "1:T");

  // The first tick opens each window's first channel and calls C's preset.
  LiveSdkCalls::Take();
  // The time is read before the tick so that the real time spent waiting for pictures can be taken
  // off the first stay.
  const int64_t firstTick = clock_.MonotonicMs();
  Tick();
  EXPECT_EQ(Shows(0), "1001/0/0");
  EXPECT_EQ(Shows(1), "1003/0/0");
  ASSERT_TRUE(WaitForPicture(0));
  ASSERT_TRUE(WaitForPicture(1));
  EXPECT_EQ(CountOf(LiveSdkCalls::Take(), Ptz(0, 2)), 1u);
  EXPECT_GT(first.live().framesSent(), 0u);
  EXPECT_EQ(first.live().viewers(0, 0), 1u);
  SaveSkinArtefact(main_->grab().toImage(), "scheme-tour-grid");

  // A is on screen for B's stay (20 s), B for A's (10 s); C's preset again every 5 s.
  // The clock runs with real time too, so the waits above count: it is moved on to 19 s
  // after the first tick, the second left being the check's margin.
  const int64_t waited = clock_.MonotonicMs() - firstTick;
  ASSERT_LT(waited, 19000) << "the waits took the stay's time";
  // If the waits took 3000 ms, the clock is moved by 16000. Without the assertion above, a slow
  // machine would make this a step backwards.
  clock_.Advance(19000 - waited);
  Tick();
  EXPECT_EQ(Shows(0), "1001/0/0");
  clock_.Advance(1000);
  Tick();
  EXPECT_EQ(Shows(0), "1001/1/0");
  EXPECT_EQ(Shows(1), "1003/0/0");
  // Only two ticks came since the calls were last taken, at 19 s and 20 s. The first finds the 5 s
  // stay long over and calls the preset once, the second comes only 1 s later, so turns missed
  // between ticks are not made up.
  EXPECT_EQ(CountOf(LiveSdkCalls::Take(), Ptz(0, 2)), 1u);
  clock_.Advance(10000);
  Tick();
  EXPECT_EQ(Shows(0), "1001/0/0");

  // Paused: nothing moves, however long; resumed, the stay that ran out switches at once.
  panel_->TogglePause();
  EXPECT_EQ(panel_->State(), SchemeRunState::kPaused);
  EXPECT_FALSE(panel_->SchemeTimerActive());
  clock_.Advance(60000);
  // Tick calls the handler directly, although the timer is off, so the handler itself has to leave
  // a paused scheme alone.
  Tick();
  EXPECT_EQ(Shows(0), "1001/0/0");
  panel_->TogglePause();
  EXPECT_TRUE(panel_->SchemeTimerActive());
  // The pause does not restart the stay: A had been on screen longer than B's 20 s, so this one
  // tick is enough to switch.
  Tick();
  EXPECT_EQ(Shows(0), "1001/1/0");

  // The checked task in the menu stops it: its windows are closed and given back.
  script_.QueueMenuAnswer([](const ui::MenuModel& menu) {
    const ui::MenuItem* item = const_cast<ui::MenuModel&>(menu).FindCommand(CSchemeDlg::kTaskBase);
    EXPECT_TRUE(item && (item->flags & ui::MF_CHECKED) != 0);
    return CSchemeDlg::kTaskBase;
  });
  panel_->OnSchemeMenu();
  EXPECT_EQ(panel_->State(), SchemeRunState::kStopped);
  EXPECT_EQ(panel_->CurrentTask(), "");
  EXPECT_FALSE(panel_->SchemeTimerActive());
  EXPECT_EQ(Shows(0), "");
  EXPECT_EQ(Shows(1), "");
  VideoWndInfo window;
  // Shows also returns an empty text when the window cannot be queried, so the query is checked
  // here on its own, together with the flag that marks a window as the scheme's.
  ASSERT_EQ(core_->GetWindowInfo(0, window), 0);
  EXPECT_EQ(window.schemeFlag, 0);
  // These are the rows since the start, so pausing and resuming wrote none with the sub types 1010
  // to 1019.
  EXPECT_EQ(SchemeRows(), (Rows{"1011 [T]:" + Tr("Task stop")}));
  EXPECT_TRUE(first.live().WaitForViewers(0, 0, 0, 20000));  // within ms alone; a loaded machine's margin
}

TEST_F(SchemeRunTest, TheSplitFollowsATaskAloneAndAsAProjectItem) {
  // A task alone changes the split only when the grid is too small for it: 5 windows turn a grid
  // of 4 into 9, while 1 or 4 windows leave it. A project item gets a split fitted to itself, even
  // when the grid has room: 5 windows give 6, and 10 windows in a grid of 16 give 13.
  struct Case {
    int taskWindows, grid;
    bool asProject;
    std::vector<int> splits;
  } cases[] = {
      {5, 4, false, {9}}, {5, 4, true, {6}}, {1, 4, false, {}}, {10, 16, true, {13}}, {4, 4, false, {}},
  };
  MakeCore(16, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.taskWindows) + (c.asProject ? " in a project" : " alone"));
    const std::string name = "W" + std::to_string(c.taskWindows) + (c.asProject ? "p" : "a");
    const int32_t id = StoreTask(name, c.taskWindows);
    if (c.asProject) StoreProject("P" + name, 1, {{id, 0, 10}});
    MakePanel();
    grid_.SetSplitCount(c.grid);
    // Cleared after the panel is made, so only splits asked for by the start are compared.
    host_.splits.clear();
    if (c.asProject) {
      // Starting a project only selects it; its first task starts with the first tick, whereas a
      // task alone starts within the call.
      panel_->StartStopProject("P" + name, 0);
      Tick();
    } else {
      panel_->StartStopTask(name, 0);
    }
    EXPECT_EQ(host_.splits, c.splits);
    // The start makes three state calls for each window of the task, 15 for a task of 5, even
    // though these tasks have no channels.
    EXPECT_EQ(host_.stateCalls, 3 * c.taskWindows);
    panel_->StopScheme();
    panel_.reset();
    // Zeroed last, because stopping the scheme may set window states as well.
    host_.stateCalls = 0;
  }
}

TEST_F(SchemeRunTest, ProjectsChangeTasksByRunTimeAndByStartTime) {
  MakeCore(16, 4);
  const int32_t t = StoreTask("T", 1);
  const int32_t u = StoreTask("U", 1);
  const int32_t gone = StoreTask("Gone", 1);
  // Removed before "Holes" is stored, so that project keeps an id that no task has.
  ASSERT_EQ(core_->MonitorSchemes().RemoveTask("Gone"), 0);
  StoreProject("Run", 1, {{t, 0, 10}, {u, 0, 5}});
  StoreProject("Same", 1, {{t, 0, 10}, {t, 0, 5}});
  StoreProject("Holes", 1, {{t, 0, 10}, {gone, 0, 5}});
  // The starts are dated 1 January and the clock below is set to 14 December, so only the time of
  // day can make them match.
  const auto at = [](int hour, int minute) { return static_cast<int64_t>(LocalTime(2026, 1, 1, hour, minute, 0)); };
  StoreProject("Day", 0, {{t, at(8, 0), 0}, {u, at(20, 0), 0}});
  MakePanel();
  SchemeRows();

  // By run time: T, after 600 s U, after 300 s more T, also across midnight.
  for (int startHour : {12, 23}) {
    SCOPED_TRACE(startHour);
    // Started at 23:55, "T" runs to 00:05 and "U" to 00:10, so both changes fall on the next day.
    clock_.SetLocal(2026, 12, 14, startHour, 55, 0);
    panel_->StartStopProject("Run", 0);
    EXPECT_EQ(panel_->CurrentTask(), "");
    Tick();
    EXPECT_EQ(panel_->CurrentTask(), "T");
    // One second short of the 10 minutes nothing may change; the next second reaches the limit
    // exactly and must switch.
    clock_.Advance(599000);
    Tick();
    EXPECT_EQ(panel_->CurrentTask(), "T");
    clock_.Advance(1000);
    Tick();
    EXPECT_EQ(panel_->CurrentTask(), "U");
    clock_.Advance(300000);
    Tick();
    EXPECT_EQ(panel_->CurrentTask(), "T");
    EXPECT_EQ(panel_->CurrentProject(), "Run");
    panel_->StartStopProject("Run", CSchemeDlg::kStopFlag);
  }
  // Each pass changes tasks several times, but only the project's own start and stop are logged,
  // two rows for each pass.
  EXPECT_EQ(SchemeRows(), (Rows{"1010 [Run]:" + Tr("Project start"), "1011 [Run]:" + Tr("Project stop"),
                                "1010 [Run]:" + Tr("Project start"), "1011 [Run]:" + Tr("Project stop")}));
  // The project was already stopped, so the stored name outlives the stop.
  EXPECT_EQ(config_->Tavix_StartSchemeTaskName, "0:Run");

  // The same task twice: the item moves on, the windows run on.
  panel_->StartStopProject("Same", 0);
  Tick();
  host_.selections.clear();
  clock_.Advance(600000);
  Tick();
  // Items count from 0, so this is the second entry, although the task name is the same as before.
  EXPECT_EQ(ProcessSchemeRunState().currentItem(), 1);
  EXPECT_EQ(panel_->CurrentTask(), "T");
  EXPECT_TRUE(host_.selections.empty()) << "the task was not started again";

  // An item of a deleted task closes the windows; the project runs on to its next item.
  panel_->StartStopProject("Holes", 0);
  Tick();
  EXPECT_EQ(core_->SchemeWindows().size(), 1u);
  clock_.Advance(600000);
  Tick();
  // The name is empty while the scheme still runs, so an empty CurrentTask does not mean that it
  // has stopped.
  EXPECT_EQ(panel_->CurrentTask(), "");
  EXPECT_EQ(panel_->State(), SchemeRunState::kRunning);
  EXPECT_TRUE(core_->SchemeWindows().empty());
  // The entry without a task still takes its 5 minutes before the project wraps round to "T".
  clock_.Advance(300000);
  Tick();
  EXPECT_EQ(panel_->CurrentTask(), "T");

  // By start time: before every start the latest item runs.
  panel_->StartStopProject("Day", 0);
  // Minutes since midnight. At 7:59 neither start has been reached, so the 20:00 entry of the
  // evening before is still in force; at 8:00 sharp "T" takes over.
  const std::pair<int, std::string> times[] = {{7 * 60 + 59, "U"}, {8 * 60, "T"}, {19 * 60 + 59, "T"}, {20 * 60, "U"}};
  for (const auto& [minute, task] : times) {
    clock_.SetLocal(2026, 12, 14, minute / 60, minute % 60, 0);
    Tick();
    EXPECT_EQ(panel_->CurrentTask(), task) << minute / 60 << ":" << minute % 60;
  }
}

TEST_F(SchemeRunTest, TheRunMenuListsAHundredOfEachAndPausesOnlyARunningScheme) {
  MakeCore(16, 4);
  // Numbers from 1000 to 1149 have the same length, so the names sort alike as text and as
  // numbers, and the command offset of "task1005" is 5.
  for (int i = 0; i < 150; ++i) StoreTask("task" + std::to_string(1000 + i), 1);
  StoreProject("P", 1, {});
  MakePanel();
  std::shared_ptr<ui::MenuModel> menu = panel_->BuildSchemeMenu();
  // Pause is item 0, the project item 2, and the tasks fill items 4 to 103; the last 50 of the 150
  // are left out.
  ASSERT_EQ(menu->GetMenuItemCount(), 1 + 2 + 1 + 100);
  EXPECT_EQ(menu->GetItem(0)->id, CSchemeDlg::kCmdPause);
  EXPECT_NE(menu->GetItem(0)->flags & ui::MF_GRAYED, 0u);
  EXPECT_EQ(menu->GetItem(2)->id, CSchemeDlg::kProjectBase);
  EXPECT_EQ(menu->GetItem(103)->id, CSchemeDlg::kTaskBase + 99);

  panel_->StartStopTask("task1005", 0);
  // The model is a picture of the state at the time it was built, so it is built again after each
  // change.
  menu = panel_->BuildSchemeMenu();
  EXPECT_EQ(menu->GetItem(0)->flags & ui::MF_GRAYED, 0u);
  EXPECT_EQ(menu->GetItem(0)->text, Tr("Pause"));
  EXPECT_NE(menu->FindCommand(CSchemeDlg::kTaskBase + 5)->flags & ui::MF_CHECKED, 0u);
  script_.QueueMenuAnswer(CSchemeDlg::kCmdPause);
  panel_->OnSchemeMenu();
  EXPECT_EQ(panel_->State(), SchemeRunState::kPaused);
  EXPECT_EQ(panel_->BuildSchemeMenu()->GetItem(0)->text, Tr("Resume"));
}

TEST_F(SchemeRunTest, TheRecordPlanSwitchesLogOnlyWhatChangedAndNeedTheirRight) {
  MakePanel(false);
  EXPECT_FALSE(panel_->RecordPlanRunning());
  EXPECT_TRUE(SchemeRows().empty()) << "a plan that was not running logs no stop";
  auto* run = qobject_cast<QAbstractButton*>(panel_->GetDlgItem(ids::scheme::kRecSchRun));
  auto* stop = qobject_cast<QAbstractButton*>(panel_->GetDlgItem(ids::scheme::kRecSchStop));
  ASSERT_TRUE(run && stop);
  EXPECT_TRUE(run->isEnabled());
  EXPECT_FALSE(stop->isEnabled());

  config_->Tavix_AutoStartRecordPlan = 1;
  // Applying the settings is what starts the plan here; the panel was made with the setting at 0.
  panel_->ApplyUserSettings();
  EXPECT_TRUE(panel_->RecordPlanRunning());
  EXPECT_TRUE(panel_->PlanTimerActive());
  EXPECT_FALSE(run->isEnabled());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_EQ(host_.planCaptions.back(), Tr("Stop Record Plan"));
  // The settings applied again (a login) and a start of the running plan: it only goes on.
  panel_->ApplyUserSettings();
  panel_->StartRecordPlan();
  EXPECT_TRUE(panel_->RecordPlanRunning());
  EXPECT_EQ(SchemeRows(), (Rows{"1018 " + Tr("Start Record Plan")})) << "logged once";
  EXPECT_EQ(panel_->PlanWorker().Steps(), 0u) << "the first step comes with the first tick";
  panel_->OnTimer(CSchemeDlg::kTimerRecordPlan);
  // The tick hands the step to the worker, so the count is settled only once the worker is idle.
  panel_->PlanWorker().WaitIdle();
  EXPECT_EQ(panel_->PlanWorker().Steps(), 1u);
  stop->click();
  // The click has already stopped the plan; this second stop must add no row.
  panel_->StopRecordPlan();
  EXPECT_EQ(SchemeRows(), (Rows{"1019 " + Tr("Stop Record Plan")}));
  EXPECT_EQ(host_.planCaptions.back(), Tr("Start Record Plan"));
  // The handler is called by hand again, so it must check for itself that the plan is running.
  panel_->OnTimer(CSchemeDlg::kTimerRecordPlan);
  EXPECT_EQ(panel_->PlanWorker().Steps(), 1u) << "no step while the plan is stopped";
  // A stopped plan started again is a new start.
  panel_->StartRecordPlan();
  panel_->StopRecordPlan();
  EXPECT_EQ(SchemeRows(), (Rows{"1018 " + Tr("Start Record Plan"), "1019 " + Tr("Stop Record Plan")}));

  // Without the plan's right the start is refused; the stop never is.
  LoginAs("op", "secret1", RIGHT_SCHEME_TASK_CONFIG);
  panel_->ApplyUserSettings();
  EXPECT_FALSE(panel_->RecordPlanRunning());
  EXPECT_TRUE(SchemeRows().empty());
}

// The manager window of a test: counts its reloads.
class CountingManager : public ISchemeManageDlg {
 public:
  explicit CountingManager(QWidget* parent) : window_(new QWidget(parent, Qt::Tool)) {}
  QWidget* Window() override { return window_; }
  void ReloadPages() override { ++reloads; }
  int reloads = 0;

 private:
  // The window belongs to its Qt parent and may be deleted apart from this object. The QPointer
  // then turns null, where a plain pointer would dangle.
  QPointer<QWidget> window_;
};

TEST_F(SchemeRunTest, TheManagerIsMadeOnceAndDroppedForAnOperatorWithoutTheSchemeRight) {
  MakePanel();
  // The vector owns the managers, while the panel only gets a raw pointer, so a test can still
  // read the reload count after opening.
  std::vector<std::unique_ptr<CountingManager>> made;
  panel_->SetManageMaker([&made](QWidget* parent) -> ISchemeManageDlg* {
    made.push_back(std::make_unique<CountingManager>(parent));
    return made.back().get();
  });
  auto* manage = qobject_cast<QAbstractButton*>(panel_->GetDlgItem(ids::scheme::kSchMge));
  ASSERT_NE(manage, nullptr);
  manage->click();
  // The click and this direct call take the same route: the first makes the manager, both reload
  // it, so one is made with two reloads.
  panel_->OnSchemeManage();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->reloads, 2);
  // Held as a QPointer to show later that the window was really deleted, not just hidden.
  QPointer<QWidget> window = made[0]->Window();
  EXPECT_TRUE(window->isVisible());
  panel_->ApplyUserSettings();
  EXPECT_EQ(made[0]->reloads, 3) << "a visible manager reloads after a login";

  LoginAs("op", "secret1", RIGHT_RECORD_PLAN_CONFIG);
  panel_->ApplyUserSettings();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(panel_->Manager(), nullptr);
  panel_->OnSchemeManage();
  EXPECT_EQ(made.size(), 1u) << "refused without the scheme right";
}

TEST_F(SchemeRunTest, ThePanelInTheRightBarExpandsFromItsTitle) {
  MakeCore(16, 4);
  auto* bar = new QWidget(main_.get());
  bar->setObjectName("CRightBar");
  bar->setGeometry(650, 0, 240, 560);
  bar->setStyleSheet("background: #202020");
  // The panel is a child of the bar but owned by panel_. TearDown resets panel_ before main_, so
  // the panel is gone from the bar before Qt deletes the bar's children.
  panel_ = std::make_unique<CSchemeDlg>(*core_, *config_, host_, bar, [] { return 3000; });
  config_->Tavix_AutoStartRecordPlan = 1;
  ASSERT_TRUE(panel_->Create());
  panel_->move(0, 0);
  panel_->show();
  bar->show();
  ASSERT_GT(panel_->width(), 0);
  ASSERT_GT(panel_->height(), 0);
  SaveSkinArtefact(bar->grab().toImage(), "scheme-panel-right-bar");

  // The title strip comes from the skin's settings in the panel's own coordinates, so the test
  // presses its middle wherever the skin puts it.
  const CRect strip = ParseRect(config_->SchemePanelLook.TiltleInfo.Position);
  const QPoint inside((strip.left + strip.right) / 2, (strip.top + strip.bottom) / 2);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(inside), QPointF(panel_->mapToGlobal(inside)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers the press before it returns, so the host's record can be checked at once.
  QCoreApplication::sendEvent(panel_.get(), &press);
  EXPECT_EQ(host_.expands, (std::vector<std::pair<int, int>>{{CSchemeDlg::kTemplateId, 1}}));
  // Two pixels under the strip the press still lands on the panel's side of the title's edge, and
  // must not ask for a second expansion.
  const QPoint below(inside.x(), strip.bottom + 2);
  QMouseEvent outside(QEvent::MouseButtonPress, QPointF(below), QPointF(panel_->mapToGlobal(below)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel_.get(), &outside);
  EXPECT_EQ(host_.expands.size(), 1u);
}

}  // namespace
}  // namespace tavix::test
