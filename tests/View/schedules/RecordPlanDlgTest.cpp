// The record plan dialog driven through its controls over a real store: a plan made by
// script writes the expected file, the plan limit, the open-for-channel path, deleting,
// the device list changing under the rows, and a save that fails.
#include <QComboBox>
#include <QMouseEvent>
#include <cstdlib>
#include <fstream>

#include "View/schedules/CRecTimeSettingDlg.h"
#include "View/schedules/CRecordLineShowWnd.h"
#include "View/schedules/CRecordPlanDlg.h"
#include "View/schedules/CTimeTemplateEditDlg.h"
#include "core/schedules/PlanTexts.h"
#include "tests/View/schedules/PlanWindowsFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace record_plan_dlg_test {
namespace {

using D = CRecordPlanDlg;
using T = CRecTimeSettingDlg;
using E = CTimeTemplateEditDlg;
using Strings = std::vector<std::string>;

// Works the record plan dialog over the fixture's record store and checks its rows, its day lines,
// the saved file and the messages. Tests put plans into the store first, because Show loads the
// rows from it; edits then stay in the dialog until OK writes them. The channel dialog and the
// template editor run modally, so their drivers are queued before the action that opens them.
// Planned reads the minutes drawn for the shown row, which ties the list selection to the seven
// day lines.
fs::path Golden(const std::string& name) { return fs::path(TAVIX_SOURCE_DIR) / "tests" / "View" / "schedules" / "data" / name; }

class RecordPlanDlgTest : public PlanWindowsFixture {
 public:
  D& Dlg() {
    if (!dlg_) {
      dlg_ = std::make_unique<D>(core, Config(), nullptr, &host);
      // Qt still lays the dialog out and reports it as visible, but no window appears on the
      // screen.
      dlg_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return *dlg_;
  }
  // The bottom bar's showing: reload, then show.
  D& Show() {
    Dlg().ReloadPlans();
    Dlg().show();
    return Dlg();
  }
  // A plan stored directly, as an earlier OK stored it.
  void StorePlan(int device, int channel, int day, int32_t templateId) {
    RecordTaskInfo plan;
    plan.dayTemplate[static_cast<size_t>(day)] = templateId;
    // A failed ASSERT here leaves only this helper; the test itself goes on.
    ASSERT_EQ(core.records.AddChannelPlan(device, channel, plan), 0);
  }
  // The channel time dialog's next run, worked by the driver.
  void OnChannelDialog(std::function<void(T&)> work) {
    // work is copied because the driver runs after this function has returned. The tests' own
    // lambdas capture by reference, which holds because the opening action runs them before those
    // locals go away.
    Script().QueueDialogDriver([this, work](QDialog* dialog) {
      work(Dlg().ChannelTimeDialog());
      return Outcome(dialog);
    });
  }
  Strings Row(int row) {
    Strings texts;
    // The columns are row number, device, channel number and channel name. Both numbers are padded
    // and start at one, so channel index 1 reads "002".
    for (int c = 0; c < 4; ++c) texts.push_back(Dlg().List()->GetItemText(row, c));
    return texts;
  }
  int RowCount() { return Dlg().List()->GetItemCount(); }
  void ClickRow(int row) {
    ui::ReportListView* list = Dlg().List();
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    list->setCurrentItem(item);
    item->setSelected(true);
    // Selecting an item in code does not emit itemClicked, which Qt sends for mouse clicks, so it
    // is emitted by hand.
    emit list->itemClicked(item, 0);
  }
  // The planned minutes of a day line, as runs of the plan colour.
  std::vector<std::pair<int, int>> Planned(int day) {
    std::vector<std::pair<int, int>> runs;
    for (const DayLineRun& run : Dlg().DayLine(day)->Cells().Runs(0)) {
      // A line's runs also include the background between the plans, which is dropped here.
      if (run.color == kPlanLineColor) runs.emplace_back(run.from, run.to);
    }
    return runs;
  }
  bool AllLinesEmpty() {
    for (int d = 0; d < 7; ++d) {
      if (!Planned(d).empty()) return false;
    }
    return true;
  }
  std::string SavedNotice() { return Tr(Config().RecPlan.Title.Text) + " " + Tr("Save succeed!"); }

 private:
  std::unique_ptr<D> dlg_;
};

// A document of several top-level elements, checked as the file format has it: every
// element well-formed, the elements side by side.
bool WellFormedElements(const fs::path& file) {
  std::string text = ReadFile(file);
  // XML allows a declaration only at the very start and a single root element, so the declaration
  // is cut off and the rest is put inside one <Document>.
  const size_t declaration = text.find("?>");
  if (declaration == std::string::npos) return false;
  // The wrapped copy goes to a temporary directory, so the plan file itself is not altered.
  const fs::path wrapped = MakeTempDir("xmllint") / "wrapped.xml";
  if (!WriteFile(wrapped, "<Document>" + text.substr(declaration + 2) + "</Document>\n")) return false;
  const std::string command = "xmllint --noout '" + wrapped.string() + "' 2>&1";
  // A missing xmllint gives a non-zero result as well, so the check then fails as if the file were
  // malformed.
  return std::system(command.c_str()) == 0;
}

TEST_F(RecordPlanDlgTest, APlanMadeByScriptWritesTheExpectedFileAndLogsIt) {
  D& dlg = Show();
  // The template "Work", 08:00-09:00, from the empty template's fields.
  Script().QueueDialogDriver([&](QDialog* dialog) {
    E& e = dlg.TemplateEditor();
    // Choosing the empty template fills the fields, so only the title and the first period's two
    // hours need typing; the minutes keep their zeros.
    ClickTreeItem(e.Tree(), "Empty Templet");
    Type(e, E::kTitle, "Work");
    Type(e, E::kPeriodIds[0][0], "8");
    Type(e, E::kPeriodIds[0][2], "9");
    Click(e, E::kAdd);
    Click(e, E::kOk);
    return Outcome(dialog);
  });
  Click(dlg, D::kEditTemplates);
  // The plan of device 1001, channel 1: Monday "Work".
  OnChannelDialog([&](T& t) {
    Choose(t, T::kDevice, 1001);
    Choose(t, T::kChannel, 1);
    ClickTreeItem(t.Tree(), "Work");
    Click(t, T::kFirstAssign + 1);
    Click(t, T::kOk);
  });
  Click(dlg, D::kAdd);
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Row(0), (Strings{"001", "Gate", "002", "Channel002"}));
  EXPECT_EQ(dlg.GetItemText(D::kDeviceEdit), "Gate");
  // 08:00 is minute 8 * 60 = 480, and the run ends at 539, the minute before 09:00.
  EXPECT_EQ(Planned(1), (std::vector<std::pair<int, int>>{{480, 539}}));
  for (int d : {0, 2, 3, 4, 5, 6}) EXPECT_TRUE(Planned(d).empty()) << d;
  ASSERT_TRUE(dlg.SetCurSel(D::kPackTime, 0));
  EXPECT_EQ(dlg.Item<QComboBox>(D::kPackTime)->currentText(), "15");

  Click(dlg, D::kOk);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(Boxes().empty());
  // Compared as whole text, so a change in element order or spacing needs a new expected file too.
  EXPECT_EQ(ReadFile(PlanFile()), ReadFile(Golden("RecordPlanWorkMonday.xml")));
  EXPECT_TRUE(WellFormedElements(PlanFile()));
  EXPECT_EQ(host.notices, (Strings{Tr("Prompt:") + "|" + SavedNotice()}));
  EXPECT_EQ(core.logs, (std::vector<LogRow>{{0, 2, SavedNotice(), ""}}));
}

TEST_F(RecordPlanDlgTest, ThePlanLimitRefusesANewPlanButNotAnEdit) {
  // Set to the number of plans stored below, so the next new one is over the limit.
  Config().RecordPlanCount = 2;
  StorePlan(1001, 0, 1, kFullDayTempletId);
  StorePlan(1002, 0, 2, kFullDayTempletId);
  D& dlg = Show();
  Click(dlg, D::kAdd);
  dlg.OpenPlanForChannel(1002, 1);
  // One box comes from the Add button and one from opening channel 1 of 1002, which has no row
  // yet.
  EXPECT_EQ(Boxes(), (Strings(2, Tr(plan_texts::kPlanLimit))));
  EXPECT_TRUE(Script().CallsOf(ui::ModalKind::Dialog).empty());
  // A channel that has a row is edited whatever the limit.
  OnChannelDialog([&](T& t) { Click(t, T::kCancel); });
  dlg.OpenPlanForChannel(1002, 0);
  // The two refusals opened no dialog, so the one counted is the edit that was cancelled.
  EXPECT_EQ(Script().CallsOf(ui::ModalKind::Dialog).size(), 1u);
  EXPECT_EQ(RowCount(), 2);
}

TEST_F(RecordPlanDlgTest, OpeningForAChannelLocksItsDeviceAndChannel) {
  StorePlan(1001, 0, 1, kFullDayTempletId);
  D& dlg = Show();
  struct Case {
    int device;
    int channel;
    const char* deviceText;
    const char* channelText;
    int rowsAfter;
  };
  // The first channel already has a row, so the count stays at 1; the second has none, so OK adds
  // one.
  const Case cases[] = {{1001, 0, "Gate", "Door", 1}, {1002, 1, "Hall", "Stairs", 2}};
  for (const Case& c : cases) {
    OnChannelDialog([&](T& t) {
      EXPECT_EQ(t.Item<QComboBox>(T::kDevice)->currentText().toStdString(), c.deviceText);
      EXPECT_EQ(t.Item<QComboBox>(T::kChannel)->currentText().toStdString(), c.channelText);
      EXPECT_FALSE(t.GetDlgItem(T::kDevice)->isEnabled());
      EXPECT_FALSE(t.GetDlgItem(T::kChannel)->isEnabled());
      ClickTreeItem(t.Tree(), "Full Day Templet");
      Click(t, T::kFirstAssign + 5);
      Click(t, T::kOk);
    });
    dlg.OpenPlanForChannel(c.device, c.channel);
    EXPECT_EQ(RowCount(), c.rowsAfter) << c.device;
    // The row is looked up by device and channel, so the test does not depend on where a new row
    // is placed.
    const int row = dlg.Rows().Find(c.device, c.channel);
    ASSERT_GE(row, 0);
    EXPECT_EQ(dlg.SelectedRow(), row);
    EXPECT_EQ(dlg.Rows().Rows()[static_cast<size_t>(row)].plan.dayTemplate[5], kFullDayTempletId);
    EXPECT_EQ(Planned(5), (std::vector<std::pair<int, int>>{{0, 1438}})) << c.device;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(RecordPlanDlgTest, DeletingTheShownRowClearsItsLinesAndRenumbers) {
  StorePlan(1001, 0, 1, kFullDayTempletId);
  StorePlan(1001, 2, 1, kFullDayTempletId);
  StorePlan(1002, 1, 3, kFullDayTempletId);
  D& dlg = Show();
  ClickRow(1);
  EXPECT_EQ(dlg.GetItemText(D::kChannelEdit), "Yard");
  EXPECT_FALSE(Planned(1).empty());
  Click(dlg, D::kDelete);
  EXPECT_EQ(RowCount(), 2);
  // The third plan moves up and takes number "002"; the second "002" is its channel number.
  EXPECT_EQ(Row(1), (Strings{"002", "Hall", "002", "Stairs"}));
  // After Delete no other row is shown in place of the deleted one, unlike when a device
  // disappears from the list.
  EXPECT_EQ(dlg.GetItemText(D::kDeviceEdit), "");
  EXPECT_EQ(dlg.GetItemText(D::kChannelEdit), "");
  EXPECT_TRUE(AllLinesEmpty());
  // Nothing is written before OK.
  EXPECT_FALSE(fs::exists(PlanFile()));
  // All three plans are still in the store, because Delete only changes the dialog's rows.
  EXPECT_EQ(core.records.PlanCount(), 3u);
}

TEST_F(RecordPlanDlgTest, ADeviceDeletedFromTheListDropsItsRows) {
  StorePlan(1001, 0, 1, kFullDayTempletId);
  StorePlan(1001, 3, 1, kFullDayTempletId);
  StorePlan(1002, 1, 3, kFullDayTempletId);
  D& dlg = Show();
  ClickRow(0);
  // The core changes first; the dialog's rows follow only when RefreshItems is called.
  core.RemoveDevice(1001);
  dlg.RefreshItems();
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Row(0), (Strings{"001", "Hall", "002", "Stairs"}));
  // The selected row was dropped: the row now in its place is selected and shown.
  EXPECT_EQ(dlg.SelectedRow(), 0);
  EXPECT_EQ(dlg.GetItemText(D::kDeviceEdit), "Hall");
  EXPECT_EQ(Planned(3), (std::vector<std::pair<int, int>>{{0, 1438}}));
  Click(dlg, D::kOk);
  // A separate scheme object loads the file, so the check sees what was written and not what the
  // core holds in memory.
  CRecordScheme reread;
  ASSERT_EQ(reread.LoadFile(PlanFile()), 0);
  std::vector<RecordTaskInfo> plans;
  reread.GetAllPlans(plans);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].deviceId, 1002);
}

TEST_F(RecordPlanDlgTest, AFailedSaveShowsTheMessageAndKeepsTheDialogOpen) {
  StorePlan(1001, 0, 1, kFullDayTempletId);
  StorePlan(1002, 0, 1, kFullDayTempletId);
  // Index 2 stands for 45 minutes, as the last check shows. The dialog then picks index 0, so a
  // pack time leaking into the store would be noticed.
  core.records.SetPackTimeIndex(2);
  std::vector<RecordTaskInfo> before;
  core.records.GetAllPlans(before);
  D& dlg = Show();
  ClickRow(1);
  Click(dlg, D::kDelete);
  ASSERT_TRUE(dlg.SetCurSel(D::kPackTime, 0));
  // Writes are refused only now, so the failure falls on OK and not on the preparation.
  RefuseWrites();
  Click(dlg, D::kOk);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(Boxes(), (Strings{Tr(plan_texts::kSaveFailed)}));
  EXPECT_TRUE(host.notices.empty());
  EXPECT_TRUE(core.logs.empty());
  // The dialog keeps the operator's deletion for another try, while the store still holds both
  // plans.
  EXPECT_EQ(RowCount(), 1);
  // The store still holds what the file holds, which the recorder follows.
  std::vector<RecordTaskInfo> after;
  core.records.GetAllPlans(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(core.records.PackFileRecordTime(), 45);
}

TEST_F(RecordPlanDlgTest, CancelWhileTheTemplateEditorIsOpenClosesItFirst) {
  D& dlg = Show();
  Script().QueueDialogDriver([&](QDialog* dialog) {
    E& e = dlg.TemplateEditor();
    ClickTreeItem(e.Tree(), "Full Day Templet");
    Type(e, E::kTitle, "Night");
    Click(e, E::kAdd);
    // Called from inside the editor's own driver, while its modal run is still active. The added
    // "Night" is still waiting for the editor's OK, so closing the editor drops it.
    dlg.OnCancelCommand();  // the main window closes its dialogs
    EXPECT_FALSE(e.isVisible());
    return Outcome(dialog);
  });
  Click(dlg, D::kEditTemplates);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_FALSE(core.records.TemplateNameExists("Night"));
  EXPECT_FALSE(fs::exists(PlanFile()));
}

TEST_F(RecordPlanDlgTest, ADoubleClickOnADayLineEditsTheSelectedRowOrAddsOne) {
  StorePlan(1002, 0, 2, kFullDayTempletId);
  D& dlg = Show();
  auto doubleClick = [&](int day) {
    QWidget* line = dlg.DayLine(day);
    const QPointF at(line->width() / 2.0, line->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonDblClick, at, line->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The event goes straight to the line widget with its centre as position, so no real pointer
    // is needed.
    QApplication::sendEvent(line, &press);
    QCoreApplication::processEvents();
  };
  // Each double click opens one dialog and needs its own driver. No row has been clicked yet, so
  // the first one adds a plan.
  OnChannelDialog([&](T& t) { Click(t, T::kCancel); });
  doubleClick(4);
  ClickRow(0);
  OnChannelDialog([&](T& t) { Click(t, T::kCancel); });
  doubleClick(2);
  const std::vector<ui::ModalCall> runs = Script().CallsOf(ui::ModalKind::Dialog);
  ASSERT_EQ(runs.size(), 2u);
  // The first word of the caption tells the two paths apart: adding without a selected row,
  // modifying with one.
  EXPECT_EQ(runs[0].caption, Tr(plan_texts::kAdding) + Tr(plan_texts::kChannel) + Tr(plan_texts::kRecord) +
                                 Tr(plan_texts::kPlan));
  EXPECT_EQ(runs[1].caption, Tr(plan_texts::kModifying) + Tr(plan_texts::kChannel) + Tr(plan_texts::kRecord) +
                                 Tr(plan_texts::kPlan));
  // Cancelled: the row's plan is still shown.
  EXPECT_EQ(Planned(2), (std::vector<std::pair<int, int>>{{0, 1438}}));
}

TEST_F(RecordPlanDlgTest, Picture) {
  const int32_t work = StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  StorePlan(1001, 1, 1, work);
  StorePlan(1002, 0, 0, kFullDayTempletId);
  D& dlg = Show();
  // The day lines show the selected row only, so without the click the picture would lack the
  // plan.
  ClickRow(0);
  ASSERT_EQ(Planned(1), (std::vector<std::pair<int, int>>{{480, 539}}));
  QCoreApplication::processEvents();
  Shot(dlg, "RecordPlanDlg");
}

}  // namespace
}  // namespace record_plan_dlg_test
}  // namespace tavix::test
