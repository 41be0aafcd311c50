// The log page in the whole program: "Device Config" on a demonstration device, the
// page tree's "LOG", a search over 2025 lists the simulator's entries of that year.
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "View/devices/CDevConfigDlg.h"
#include "tests/system/DeviceConfigFixture.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using test::Await;

class DeviceConfigLogProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kStartDate = 246;
  static constexpr int kEndDate = 247;
  static constexpr int kSearch = 251;
  static constexpr int kList = 253;

  QWidget* OpenLog() {
    CDevConfigDlg* window = OpenConfig();
    if (!window) return nullptr;
    return ShowPage(window, "LOG", [&] { return Control(window, kSearch) != nullptr; }, "DeviceConfigNoLog") ? window
                                                                                                             : nullptr;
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
