// The program's scheme run panel under the main dialog: the start-up starts the last
// scheme the panel wrote, the plan follows the operator's auto-start setting, and a log
// off stops the plan and the scheme with their rows.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "View/liveview/CRightBar.h"
#include "View/schedules/CSchemeDlg.h"
#include "app/ProgramPanels.h"
#include "config/CLogDb.h"
#include "config/LogQuery.h"
#include "config/CUserStore.h"
#include "core/schedules/SchemeRunState.h"
#include "tests/app/MainDlgChildrenFixture.h"

namespace tavix {
namespace {

// Runs the program's own panels, not the recording doubles, over a quiet core. Make can be called
// several times in one test; each call first tears down the earlier dialog, so a panel reference
// from an earlier Make is no longer valid.
class SchemePanelMainTest : public ::testing::Test {
 protected:
  ~SchemePanelMainTest() override { Release(); }
  void Release() {
    if (core) {
      // Videos are closed while the core still exists. The rest goes from user to used: the dialog
      // before the shell and core it refers to, the rights source cleared before the core whose
      // users it points at, and the skin last because it holds the config. On a fresh fixture the
      // resets do nothing.
      for (int w = 0; w < core->WindowCount(); ++w) core->CloseVideo(w, -1, 0);
    }
    dlg.reset();
    shell.reset();
    SetRightsSource(nullptr, nullptr);
    core.reset();
    skin.reset();
    // This state belongs to the process, not to the core, so it would carry over into the next
    // case if it were not replaced.
    ProcessSchemeRunState() = SchemeRunState();
  }

  // The main dialog with the program's panels; T (one window) and P (T for 10 minutes) stored.
  CSchemeDlg& Make(const std::string& lastScheme) {
    Release();
    // A program folder of its own: nothing remembered from another case.
    skin = std::make_unique<test::GeneratedSkin>();
    platform::SetPopupsAllowed(true);
    CClientConfig& config = skin->Config();
    config.VideoWndMax = 16;
    config.Tavix_AutoStartLastRun = 1;
    config.Tavix_StartSchemeTaskName = lastScheme;
    // The plan's auto-start is off, so the test can see it stopped first and then start it itself.
    config.Tavix_AutoStartRecordPlan = 0;
    core = std::make_unique<CClientCore>(config, test::QuietCoreParts());
    SetRightsSource(&core->Users(), &config);
    EXPECT_EQ(core->Users().Login("admin", kBuiltInSuperUserPassword), 0);
    MonitorTask task;
    task.name = "T";
    task.windowCount = 1;
    EXPECT_EQ(core->MonitorSchemes().AddTask("T", task), 0);
    MonitorProject project;
    project.name = "P";
    project.mode = 1;
    project.entries = {{task.id, 0, 10}};
    EXPECT_EQ(core->MonitorSchemes().SetProject("P", project), 0);
    shell = std::make_unique<test::CoreShellAdapter>(*core);
    dlg = std::make_unique<test::RecordingMainDlg>(*core, config, *shell, [] {
      MainDlgParts parts;
      parts.panels = &ProgramPanelsFor;
      return parts;
    }());
    EXPECT_TRUE(dlg->CreateChildren());
    auto* panel = dynamic_cast<CSchemeDlg*>(&dlg->Panels().rightBar->Scheme());
    EXPECT_NE(panel, nullptr) << "the program's own panel";
    return *panel;
  }

  // Reads only the current local month and keeps the subtypes 1010 to 1019, both ends included, in
  // the order the query gives. Login and other rows outside that range do not disturb the
  // comparison.
  std::vector<int> SchemeRows() {
    core->LogDb().Close();
    const time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LogQuery query;
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    query.logType = 1;
    core->LogDb().Query(query);
    std::vector<int> out;
    for (const LogEntry& row : query.results) {
      if (row.subType >= 1010 && row.subType <= 1019) out.push_back(row.subType);
    }
    return out;
  }

  // Declared in order of dependency, so members are also destroyed from the dialog back to the
  // skin.
  std::unique_ptr<test::GeneratedSkin> skin;
  std::unique_ptr<CClientCore> core;
  std::unique_ptr<test::CoreShellAdapter> shell;
  std::unique_ptr<test::RecordingMainDlg> dlg;
};

TEST_F(SchemePanelMainTest, StartUpRunsTheLastSchemeAndALogOffStopsEverything) {
  struct Case {
    // With "1:T" the task runs by itself and the project name stays empty; with "0:P" the project
    // runs and brings in T through its only entry. Both cases must end with the same rows.
    std::string last, project;
  } cases[] = {{"1:T", ""}, {"0:P", "P"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    CSchemeDlg& panel = Make(c.last);
    EXPECT_FALSE(panel.RecordPlanRunning());
    EXPECT_TRUE(SchemeRows().empty()) << "a plan that did not run logs no stop";

    dlg->StartStartupScheme(true);
    EXPECT_EQ(panel.State(), SchemeRunState::kRunning);
    EXPECT_EQ(panel.CurrentProject(), c.project);
    // The timer handler is called directly, so the task is current at once without waiting in an
    // event loop.
    panel.OnTimer(CSchemeDlg::kTimerScheme);
    EXPECT_EQ(panel.CurrentTask(), "T");
    EXPECT_EQ(core->SchemeWindows().size(), 1u);
    panel.StartRecordPlan();
    ASSERT_TRUE(panel.RecordPlanRunning());

    dlg->LogOff();
    EXPECT_EQ(panel.State(), SchemeRunState::kStopped);
    EXPECT_EQ(panel.CurrentTask(), "");
    EXPECT_FALSE(panel.RecordPlanRunning());
    EXPECT_TRUE(core->SchemeWindows().empty());
    // The whole list is compared, so a missing, doubled or reordered row fails. It was empty
    // before the start, so these four rows come from this run.
    EXPECT_EQ(SchemeRows(), (std::vector<int>{1010, 1018, 1019, 1011}));
  }
}

}  // namespace
}  // namespace tavix
