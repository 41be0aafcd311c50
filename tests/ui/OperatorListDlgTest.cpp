// The list editors' base with a store of names: a call's result that comes back after the
// stores were rebuilt is dropped and the form is usable again at once, a refused call is
// done at once, deleting the ticked rows renumbers the rest and keeps or clears the
// selection, and the header ticks every row. The waiting call is held by a latch.
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <array>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "ui/OperatorListDlg.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;

// kCancel is both the id of the template's Cancel button and the cancelId given to the base, so
// the two uses must stay equal.
constexpr int kStatic = 0xFFFF, kCancel = 1025;
constexpr std::array<listeditor::EditRule, 3> kEdits{{
    {COperatorListDlg::kTitle, nullptr, nullptr, 32, true, false},
    {COperatorListDlg::kPassword, nullptr, nullptr, 8, false, true},
    {COperatorListDlg::kConfirm, nullptr, nullptr, 8, false, true},
}};
constexpr std::array<ui::ReportListView::Column, 2> kColumns{{
    {"No.", 50, ui::ReportListView::kFormatRight},
    {"Name", 120, ui::ReportListView::kFormatLeft},
}};
constexpr std::array<std::pair<int, const char*>, 1> kHints{{{COperatorListDlg::kTitle, "Name"}}};
// These controls are disabled while a call is pending; the tests read kOk and kRecordList to see
// it.
constexpr std::array<int, 3> kBusy{COperatorListDlg::kRecordList, COperatorListDlg::kTitle, COperatorListDlg::kOk};

// The template has to contain the controls that kEdits, kHints and kBusy refer to by id, since the
// constructor of NamesDlg sets those tables up on it.
ui::DialogTemplate NamesTemplate() {
  ui::DialogTemplate t;
  t.caption = "Names";
  t.cx = 300;
  t.cy = 220;
  t.controls.push_back({COperatorListDlg::kUserList, CtrlKind::ComboDropList, "", 10, 10, 120, 80, 0});
  t.controls.push_back({COperatorListDlg::kRecordList, CtrlKind::ReportList, "", 10, 28, 280, 100, CtrlStyle::CheckBoxes});
  listeditor::AddFields(t, {10, 134, 40, 42, 80, 16},
                        {{kStatic, "Name:", COperatorListDlg::kTitle},
                         {kStatic, "PassWord:", COperatorListDlg::kPassword, CtrlStyle::Password},
                         {kStatic, "Confirm:", COperatorListDlg::kConfirm, CtrlStyle::Password}});
  t.controls.push_back({COperatorListDlg::kDelete, CtrlKind::PushButton, "Delete", 150, 134, 50, 15, 0});
  t.controls.push_back({COperatorListDlg::kHint, CtrlKind::Static, "", 10, 200, 180, 10, CtrlStyle::NoTranslate});
  t.controls.push_back({COperatorListDlg::kOk, CtrlKind::PushButton, "OK", 180, 196, 50, 16, 0});
  t.controls.push_back({kCancel, CtrlKind::PushButton, "Cancel", 236, 196, 50, 16, 0});
  return t;
}

using Names = std::vector<std::string>;

// A concrete editor over a plain vector of names. It opens protected members of the base to the
// tests and answers the base's hooks with counters or empty bodies, so what is checked is the
// behaviour of the base alone.
class NamesDlg : public COperatorListDlg {
 public:
  NamesDlg(CClientConfig& config, bool anyHeading)
      : COperatorListDlg(NamesTemplate(), config,
                         {.workerName = "name calls", .anyHeadingTicksAll = anyHeading, .cancelId = kCancel}, nullptr) {
    SetUpControls(kEdits, kColumns, kHints);
    SetBusyControls(kBusy);
  }
  // Closes the worker while this derived part still exists; once the base destructor runs, the
  // overrides and counters here are gone.
  ~NamesDlg() override { CloseWorker(); }

  // One operator whose store holds `names`, shown in the list.
  void Show(const Names& names) {
    OperatorEntry entry;
    entry.text = "op";
    entry.store = std::make_shared<Names>(names);
    entries_.push_back(std::move(entry));
    Item<QComboBox>(kUserList)->addItem("op");
    SetCurSel(kUserList, 0);
    // The lambda holds names by reference, so it has to run before Show returns.
    FillRows([this, &names] {
      for (size_t i = 0; i < names.size(); ++i) PutRow(-1, static_cast<int>(i) + 1, {names[i]});
    });
  }
  using COperatorListDlg::CloseWorker;
  using COperatorListDlg::DeleteTicked;
  using COperatorListDlg::ReleaseOperators;
  using COperatorListDlg::Rows;
  using COperatorListDlg::RunOffUi;
  using COperatorListDlg::SelectedRow;
  using COperatorListDlg::SelectRow;
  void Tick(int row) {
    Rows()->SetCheck(row, true);  // as the operator's click, through the list's notification
  }
  DeviceCallQueue& Worker() { return worker_; }

  // Counts of the hook calls below. They start at zero with each dialog, so a test compares them
  // with absolute numbers.
  int rowsChanged = 0;
  int shown = 0;
  int quits = 0;

 protected:
  void OnRowsChanged() override { ++rowsChanged; }
  void ShowSelectedRecord() override { ++shown; }
  void OnUserChosen() override {}
  void OnAdd() override {}
  void OnUpdate() override {}
  void OnReset() override {}
  void OnDelete() override {}
  void OnOk() override {}
  void OnQuit() override { ++quits; }
  void PopupNotice(const std::string&, const std::string&) override {}
};

class OperatorListDlgTest : public ::testing::Test {
 protected:
  CClientConfig config_{MakeProgramFolder()};
};

TEST_F(OperatorListDlgTest, AResultAfterTheStoresWereRebuiltIsDroppedAndTheFormIsUsableAtOnce) {
  NamesDlg dlg(config_, false);
  dlg.Show({"a", "b"});
  // The latch keeps the worker inside the first call until set_value, so the release below is sure
  // to happen while that call is unfinished. The future is shared because the lambda keeps a copy
  // of it, and a plain future cannot be copied.
  std::promise<void> latch;
  std::shared_future<void> open = latch.get_future().share();
  std::vector<int> results;
  dlg.RunOffUi(
      [open] {
        open.wait();
        return 7;
      },
      [&results](int result) { results.push_back(result); }, -1);
  EXPECT_EQ(dlg.Pending(), 1);
  EXPECT_FALSE(dlg.GetDlgItem(COperatorListDlg::kOk)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(COperatorListDlg::kRecordList)->isEnabled());

  // Pending drops from 1 to 0 and the controls come back here, although the worker is still
  // waiting on the latch.
  dlg.ReleaseOperators();
  EXPECT_EQ(dlg.Pending(), 0);
  EXPECT_EQ(dlg.UserCount(), 0);
  EXPECT_TRUE(dlg.GetDlgItem(COperatorListDlg::kOk)->isEnabled());

  // The order matters: without set_value the worker would never become idle, and without
  // processEvents a result queued for the UI thread would not have arrived yet. After all three
  // steps an empty vector shows that the 7 was dropped, not merely late.
  latch.set_value();
  dlg.Worker().WaitIdle();
  QCoreApplication::processEvents();
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(dlg.Pending(), 0);

  // A call posted after the rebuild is taken.
  dlg.RunOffUi([] { return 8; }, [&results](int result) { results.push_back(result); }, -1);
  dlg.Worker().WaitIdle();
  QCoreApplication::processEvents();
  EXPECT_EQ(results, std::vector<int>{8});
  EXPECT_EQ(dlg.Pending(), 0);
  EXPECT_TRUE(dlg.GetDlgItem(COperatorListDlg::kOk)->isEnabled());
}

TEST_F(OperatorListDlgTest, ACallTheWorkerRefusesIsDoneAtOnceWithTheRefusedResult) {
  NamesDlg dlg(config_, false);
  dlg.Show({"a"});
  // A closed worker accepts no more calls. The callback then runs inside RunOffUi with the last
  // argument, -1, which is why the results are checked without waiting or processing events.
  dlg.CloseWorker();
  std::vector<int> results;
  dlg.RunOffUi([] { return 1; }, [&results](int result) { results.push_back(result); }, -1);
  EXPECT_EQ(results, std::vector<int>{-1});
  EXPECT_EQ(dlg.Pending(), 0);
  EXPECT_TRUE(dlg.GetDlgItem(COperatorListDlg::kOk)->isEnabled());
}

TEST_F(OperatorListDlgTest, DeletingTheTickedRowsRenumbersTheRest) {
  // The expected outcome of one DeleteTicked call on the rows a, b, c, d; done is its return
  // value, and answer is what the question box is told.
  struct Case {
    const char* name;
    std::vector<int> ticked;
    bool keepSelection;
    int answer;
    bool done;
    Names left;
    int selected;  // the row, -1 none
    int shown;     // times the form showed the selected record
  };
  // Ticking rows 1 and 2 removes b and c, so a and d remain, numbered 1 and 2, and the selection
  // ends on d at row 1. Ticking row 3 removes d and leaves the selection on c at row 2. With all
  // rows gone there is no selection, yet the form is still refreshed once; with keepSelection
  // false it is not refreshed. A refused or empty deletion leaves row 0 selected.
  const Case cases[] = {
      {"two in the middle", {1, 2}, true, platform::IDOK, true, {"a", "d"}, 1, 1},
      {"the last row", {3}, true, platform::IDOK, true, {"a", "b", "c"}, 2, 1},
      {"every row", {0, 1, 2, 3}, true, platform::IDOK, true, {}, -1, 1},
      {"selection cleared", {0}, false, platform::IDOK, true, {"b", "c", "d"}, -1, 0},
      {"the answer is no", {0, 2}, true, platform::IDCANCEL, false, {"a", "b", "c", "d"}, 0, 0},
      {"nothing ticked", {}, true, platform::IDOK, false, {"a", "b", "c", "d"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, since ticks, selection and the shown counter would otherwise
    // carry over.
    NamesDlg dlg(config_, false);
    dlg.Show({"a", "b", "c", "d"});
    for (int row : c.ticked) dlg.Tick(row);
    EXPECT_EQ(dlg.TickedCount(), static_cast<int>(c.ticked.size()));
    ui::ScriptedModalService script;
    ui::ScopedModalService scope{&script};
    // In the case without ticks this answer stays unused, because no question is asked.
    script.QueueMessageBoxAnswer(c.answer);
    std::set<int> removed;
    EXPECT_EQ(dlg.DeleteTicked([&removed](int id) { removed.insert(id); }, c.keepSelection), c.done);
    const std::vector<ui::ModalCall> boxes = script.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), c.ticked.empty() ? 0U : 1U);
    if (!boxes.empty()) {
      // The mask separates the icon bits from the button bits of the type.
      EXPECT_EQ(boxes.front().type & platform::MB_ICONMASK, platform::MB_ICONQUESTION);
      EXPECT_FALSE(boxes.front().popupsAllowed);
    }
    Names left;
    for (int row = 0; row < dlg.RowCount(); ++row) {
      EXPECT_EQ(dlg.Rows()->GetItemText(row, 0), std::to_string(row + 1));
      left.push_back(dlg.Rows()->GetItemText(row, 1));
      removed.erase(dlg.RowId(row));  // a remaining row's record was not removed
    }
    EXPECT_EQ(left, c.left);
    // Ids of remaining rows were erased above, so after a deletion the set reaches the ticked
    // count only if the reported ids belong to rows that are gone.
    EXPECT_EQ(removed.size(), c.done ? c.ticked.size() : 0U);
    EXPECT_EQ(dlg.SelectedRow(), c.selected);
    EXPECT_EQ(dlg.shown, c.shown);
    EXPECT_EQ(dlg.TickedCount(), c.done ? 0 : static_cast<int>(c.ticked.size()));
    if (c.done) {
      EXPECT_FALSE(dlg.GetDlgItem(COperatorListDlg::kDelete)->isEnabled());
    }
  }
}

TEST_F(OperatorListDlgTest, AHeaderDoubleClickTicksEveryRowThenNone) {
  // With anyHeading false only section 0 ticks the rows; with it true, section 1 does so too.
  struct Case {
    const char* name;
    bool anyHeading;
    int section;
    int ticked;  // after the first double click
  };
  const Case cases[] = {
      {"the first heading", false, 0, 3},
      {"another heading", false, 1, 0},
      {"another heading where any ticks", true, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NamesDlg dlg(config_, c.anyHeading);
    dlg.Show({"a", "b", "c"});
    QHeaderView* header = dlg.Rows()->header();
    // Emits the header's own signal, which stands for a double click on that heading without mouse
    // events.
    emit header->sectionDoubleClicked(c.section);
    EXPECT_EQ(dlg.TickedCount(), c.ticked);
    int checks = 0;
    for (int row = 0; row < dlg.RowCount(); ++row) checks += dlg.Rows()->GetCheck(row) ? 1 : 0;
    // The dialog's count and the check marks in the list are read separately and must agree.
    EXPECT_EQ(checks, c.ticked);
    EXPECT_EQ(dlg.GetDlgItem(COperatorListDlg::kDelete)->isEnabled(), c.ticked > 0);
    // From all ticked, the second double click clears the ticks; where the heading does nothing,
    // the count simply stays 0.
    emit header->sectionDoubleClicked(c.section);
    EXPECT_EQ(dlg.TickedCount(), 0);
    EXPECT_EQ(dlg.rowsChanged, 0);  // the editor's own ticks are no operator's change
  }
}

}  // namespace
}  // namespace tavix::test
