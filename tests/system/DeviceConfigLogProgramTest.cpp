// The log page in the whole program: "Device Config" on a demonstration device, the
// page tree's "LOG", a search over 2025 lists the simulator's entries of that year.
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "View/devices/CDevConfigDlg.h"
#include "tests/system/ReachabilityFixture.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using test::Await;

class DeviceConfigLogProgramTest : public test::ReachabilityTest {
 protected:
  static constexpr int kStartDate = 246;
  static constexpr int kEndDate = 247;
  static constexpr int kSearch = 251;
  static constexpr int kList = 253;

  // The control of the id anywhere in the window, shown or not.
  template <class W = QWidget>
  static W* Control(QWidget* window, int id, bool visibleOnly = true) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (ui::CDialogControls::ControlId(widget) != id || (visibleOnly && !widget->isVisible())) continue;
      if (auto* typed = dynamic_cast<W*>(widget)) return typed;
    }
    return nullptr;
  }

  QWidget* OpenLog() {
    TreeMenu(1001, -1, devtree::kCmdDeviceConfig)();
    CDevConfigDlg* window = tree_->ConfigDialog();
    if (!window) return nullptr;
    // The tree may be built again when the first page's load ends: select the log page of
    // the tree shown now until its search button is there.
    if (!Await([&] {
          if (Control(window, kSearch)) return true;
          QTreeWidget* shown = window->findChild<QTreeWidget*>("PageTree");
          const auto log = shown ? shown->findItems("LOG", Qt::MatchExactly | Qt::MatchRecursive)
                                 : QList<QTreeWidgetItem*>{};
          if (!log.isEmpty() && shown->currentItem() != log.front()) shown->setCurrentItem(log.front());
          return false;
        }, 15000)) {
      Save(window, "DeviceConfigNoLog");
      return nullptr;
    }
    return window;
  }
};

TEST_F(DeviceConfigLogProgramTest, ASearchOver2025ListsTheDevicesEntriesOfThatYear) {
  QWidget* window = OpenLog();
  ASSERT_NE(window, nullptr);
  auto* from = Control<ui::DateTimePicker>(window, kStartDate, false);
  auto* to = Control<ui::DateTimePicker>(window, kEndDate, false);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  // The standard layout hides the span; the search still sends the pickers' dates.
  ASSERT_TRUE(from->SetDate(QDateTime(QDate(2025, 1, 1), QTime(0, 0))));
  ASSERT_TRUE(to->SetDate(QDateTime(QDate(2025, 12, 31), QTime(0, 0))));
  QWidget* search = Control(window, kSearch);
  ASSERT_NE(search, nullptr);
  test::editinput::Click(search, Qt::LeftButton, search->rect().center());
  auto* list = Control<ui::ReportListView>(window, kList);
  ASSERT_NE(list, nullptr);
  const auto expected = demo_->server(0).deviceLog().EntriesOf(2025);
  ASSERT_FALSE(expected.empty());
  ASSERT_TRUE(Await([&] { return list->GetItemCount() == static_cast<int>(expected.size()); }, 15000))
      << list->GetItemCount();
  EXPECT_EQ(list->GetItemText(0, 2), expected.front().text);
  EXPECT_EQ(list->GetItemText(list->GetItemCount() - 1, 2), expected.back().text);
  Save(window, "DeviceConfigLog");
  static_cast<CDevConfigDlg*>(window)->Close();
}

}  // namespace
}  // namespace tavix
