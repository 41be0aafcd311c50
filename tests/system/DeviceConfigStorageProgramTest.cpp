// The disk and auto maintenance pages in the whole program: "Device Config" on a
// demonstration device shows devsim's disks, and a reboot day saved on the auto
// maintenance page reaches devsim's record and comes back in the reopened window.
#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/system/DeviceConfigFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using test::Await;

class DeviceConfigStorageProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kDiskList = 337;
  static constexpr int kRebootDay = 680;
  static constexpr int kSave = 270;

  // Opens the window and selects the node until the control of the id is shown and ready.
  template <class W>
  W* OpenPage(const char* node, int id, const std::function<bool(W*)>& ready) {
    window_ = OpenConfig();
    if (!window_) return nullptr;
    W* control = nullptr;
    const bool shown = ShowPage(window_, node, [&] {
      control = Control<W>(window_, id);
      return control && ready(control);
    }, std::string("DeviceConfigNo_") + node);
    return shown ? control : nullptr;
  }
  std::vector<uint8_t> Maintain() {
    return demo_->server(0).config().Get(10, devsim::DeviceServer::RecordChannel(10, devproto::kAllChannels)).value_or(std::vector<uint8_t>{});
  }

  CDevConfigDlg* window_ = nullptr;
};

TEST_F(DeviceConfigStorageProgramTest, TheDiskListShowsTheDevicesDisks) {
  auto* list = OpenPage<ui::ReportListView>("HDD INFO", kDiskList,
                                            [](ui::ReportListView* l) { return l->GetItemCount() > 1; });
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItemText(0, 1), "Total");
  EXPECT_EQ(list->GetItemText(1, 1), "(L)HD-1 ");
  EXPECT_EQ(list->GetItemText(1, 2), "Run");
  Save(window_, "DeviceConfigHddInfo");
  window_->Close();
}

TEST_F(DeviceConfigStorageProgramTest, ARebootDaySavedReachesTheDeviceAndComesBack) {
  auto* day = OpenPage<QComboBox>("AUTO MAINTAIN", kRebootDay, [](QComboBox* c) { return c->isEnabled(); });
  ASSERT_NE(day, nullptr);
  // A device answers a zero record until one is written.
  std::vector<uint8_t> before = Maintain();
  if (before.empty()) before.assign(20, 0);
  ASSERT_EQ(before.size(), 20u);
  const int wanted = before[4] == 2 ? 3 : 2;
  day->setCurrentIndex(wanted);
  QWidget* save = Control(window_, kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return Maintain().size() == 20 && Maintain()[4] == wanted; }, 15000));
  std::vector<uint8_t> expected = before;
  expected[4] = static_cast<uint8_t>(wanted);
  EXPECT_EQ(Maintain(), expected);
  Save(window_, "DeviceConfigAutoMaintain");
  window_->Close();

  day = OpenPage<QComboBox>("AUTO MAINTAIN", kRebootDay, [](QComboBox* c) { return c->isEnabled(); });
  ASSERT_NE(day, nullptr);
  EXPECT_TRUE(Await([&] { return day->currentIndex() == wanted; }, 10000));
  window_->Close();
}

TEST_F(DeviceConfigStorageProgramTest, TheAccountPageListsTheDevicesGroupsAndUsers) {
  auto* tree = OpenPage<QTreeWidget>("ACCOUNT", 619, [](QTreeWidget* t) { return t->topLevelItemCount() > 0; });
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "admin ");
  ASSERT_GT(tree->topLevelItem(0)->childCount(), 0);
  Save(window_, "DeviceConfigAccount");
  window_->Close();
}

}  // namespace
}  // namespace tavix
