// The project editor driven by its control ids: start-time and run-time rows, one entry
// per row, and a row whose task was deleted.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "View/schedules/CProjectEditDlg.h"
#include "View/schedules/SchemeTexts.h"
#include "tests/View/schedules/SchemeWindowsFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using P = CProjectEditDlg;
namespace T = scheme_texts;

// Fills the project editor's controls, adds rows through its edit command, saves, and reads the
// project back from the scheme store. The constructor stores tasks A and B first, so task combo
// index 0 is A and index 1 is B, then opens the editor on a project named "P". Row picks the task
// and the start time before it sends the command, because the command takes what the controls hold
// at that moment.
class ProjectEditTest : public test::SchemeWindowsTest {
 protected:
  ProjectEditTest() {
    for (const char* name : {"A", "B"}) {
      MonitorTask t;
      t.windowCount = 1;
      core_.schemes.AddTask(name, t);
    }
    dlg_ = std::make_unique<P>(core_.schemes, Config(), run_, nullptr);
    dlg_->LoadProject(0, "");
    dlg_->show();
    dlg_->Item<QLineEdit>(P::kName)->setText("P");
  }
  void Row(int task, int hour, int minute, int kind = P::kEditAdd) {
    dlg_->Item<QComboBox>(P::kTask)->setCurrentIndex(task);
    dlg_->StartTime()->setTime(QTime(hour, minute));
    dlg_->EditItem(kind);
  }
  std::unique_ptr<P> dlg_;
};

TEST_F(ProjectEditTest, StartTimeRowsRefuseATakenMinuteAndSaveOneEntryEach) {
  Row(0, 8, 0);
  Row(1, 20, 30);
  // 08:00 already belongs to A's row, so B is refused there too and the list stays at two rows.
  Row(1, 8, 0);
  EXPECT_EQ(LastBox(), Tr(T::kTimeTaken));
  ASSERT_EQ(dlg_->List()->GetItemCount(), 2);
  EXPECT_EQ(dlg_->List()->GetItemText(1, 2), "20:30:00");
  Shot(*dlg_, "scheme-project-editor");
  dlg_->Item<QPushButton>(P::kOk)->click();
  std::vector<MonitorProject> found;
  core_.schemes.GetProjects("P", found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "P");
  ASSERT_EQ(found[0].entries.size(), 2u);
  EXPECT_EQ(found[0].entries[0].taskId, 1);
  EXPECT_EQ(found[0].entries[1].taskId, 2);
  // beginTime counts seconds since the epoch, so it is turned back into local time before date and
  // time are compared.
  const QDateTime second = QDateTime::fromSecsSinceEpoch(found[0].entries[1].beginTime);
  EXPECT_EQ(second.time(), QTime(20, 30));
  EXPECT_EQ(second.date(), QDate::currentDate());  // today's date, whatever the year
  EXPECT_EQ(found[0].entries[1].runTime, 0);
}

TEST_F(ProjectEditTest, RunTimeRowsTakeOneToSevenHundredTwentyMinutes) {
  auto* mode = dlg_->Item<QComboBox>(P::kMode);
  mode->setCurrentIndex(1);
  // Qt emits activated only for a user's choice, so setCurrentIndex alone would not tell the
  // dialog about the new mode.
  emit mode->activated(1);
  QLineEdit* run = dlg_->Item<QLineEdit>(P::kRunTime);
  struct Case {
    std::string text;
    std::string message;
  };
  // An empty message means the row is accepted. "010" is read as decimal ten, as the third saved
  // entry confirms.
  const Case cases[] = {{"", Tr(T::kRunTimeEmpty)}, {"0", Tr(T::kRunTimeRange)}, {"721", Tr(T::kRunTimeRange)},
                        {"1", ""},                  {"720", ""},                   {"010", ""}};
  for (const Case& c : cases) {
    // Without this, an accepted case such as "1" would still see the box left by "721".
    Script().ClearCalls();
    run->setText(QString::fromStdString(c.text));
    dlg_->Item<QComboBox>(P::kTask)->setCurrentIndex(0);
    dlg_->EditItem(P::kEditAdd);
    EXPECT_EQ(LastBox(), c.message) << c.text;
  }
  ASSERT_EQ(dlg_->SaveProject(), 0);
  std::vector<MonitorProject> found;
  core_.schemes.GetProjects("P", found);
  ASSERT_EQ(found.at(0).entries.size(), 3u);
  EXPECT_EQ(found[0].mode, 1);
  EXPECT_EQ(found[0].entries[0].runTime, 1);
  EXPECT_EQ(found[0].entries[2].runTime, 10);
  // Run-time rows share one begin time, which start-time rows would refuse as taken.
  EXPECT_EQ(found[0].entries[0].beginTime, found[0].entries[2].beginTime);
}

TEST_F(ProjectEditTest, ARowWhoseTaskWasDeletedRefusesTheSave) {
  Row(0, 8, 0);
  Row(1, 9, 0);
  ASSERT_EQ(core_.schemes.RemoveTask("A"), 0);  // deleted while the editor is open
  EXPECT_EQ(dlg_->SaveProject(), -1);
  // The message names the deleted task on its second line, and the refused save leaves no project
  // behind.
  EXPECT_EQ(LastBox(), Tr(T::kTaskGone) + "\nA");
  EXPECT_EQ(core_.schemes.ProjectExists("P"), 0);
  EXPECT_TRUE(dlg_->isVisible());
}

}  // namespace
}  // namespace tavix
