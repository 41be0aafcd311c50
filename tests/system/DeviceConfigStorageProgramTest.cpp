// The disk, maintenance and snapshot pages in the whole program: "Device Config" on a
// demonstration device shows devsim's disks and snapshot settings, a reboot day saved on
// the auto maintenance page reaches devsim's record and comes back in the reopened
// window, and a section restored on the default page reaches devsim.
#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "controls/paramdesk/pages/CDefaultBackupPage.h"
#include "controls/paramdesk/pages/CSnapPage.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/system/DeviceConfigFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using test::Await;

// Each test opens one page with OpenPage, which leaves the window in window_, and compares what
// the widgets show with the simulator behind demo_->server(0). Two tests also write: one changes a
// combo box and compares the whole stored record, the other checks a section and inspects the last
// control message received. The order matters there, as the state before the change is read or
// checked first and the result is polled after the click.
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
  // RecordChannel turns "all channels" into the channel key that record 10 is looked up under. An
  // empty vector means nothing is stored there.
  std::vector<uint8_t> Maintain() {
    return demo_->server(0).config().Get(10, devsim::DeviceServer::RecordChannel(10, devproto::kAllChannels)).value_or(std::vector<uint8_t>{});
  }

  CDevConfigDlg* window_ = nullptr;
};

TEST_F(DeviceConfigStorageProgramTest, TheDiskListShowsTheDevicesDisks) {
  // Row 0 is the total, so more than one row is needed before a disk can be checked.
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
  // The 20 zero bytes stand for the unwritten record, so the comparison after the save has a
  // full-length base.
  if (before.empty()) before.assign(20, 0);
  ASSERT_EQ(before.size(), 20u);
  // Byte 4 holds the reboot day with the same numbering as the combo box index. A stored 2 selects
  // 3 and any other value selects 2, so the save always changes the record.
  const int wanted = before[4] == 2 ? 3 : 2;
  day->setCurrentIndex(wanted);
  QWidget* save = Control(window_, kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  // The size is tested first because byte 4 of an empty record must not be read.
  ASSERT_TRUE(Await([&] { return Maintain().size() == 20 && Maintain()[4] == wanted; }, 15000));
  std::vector<uint8_t> expected = before;
  expected[4] = static_cast<uint8_t>(wanted);
  // The other 19 bytes must come back as they were.
  EXPECT_EQ(Maintain(), expected);
  Save(window_, "DeviceConfigAutoMaintain");
  window_->Close();

  day = OpenPage<QComboBox>("AUTO MAINTAIN", kRebootDay, [](QComboBox* c) { return c->isEnabled(); });
  ASSERT_NE(day, nullptr);
  // The box can be enabled before the device's value is in it, so the index is polled.
  EXPECT_TRUE(Await([&] { return day->currentIndex() == wanted; }, 10000));
  window_->Close();
}

TEST_F(DeviceConfigStorageProgramTest, TheAccountPageListsTheDevicesGroupsAndUsers) {
  auto* tree = OpenPage<QTreeWidget>("ACCOUNT", 619, [](QTreeWidget* t) { return t->topLevelItemCount() > 0; });
  ASSERT_NE(tree, nullptr);
  // The trailing space is part of the item's text.
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "admin ");
  ASSERT_GT(tree->topLevelItem(0)->childCount(), 0);
  Save(window_, "DeviceConfigAccount");
  window_->Close();
}

TEST_F(DeviceConfigStorageProgramTest, TheSnapshotPageShowsTheDevicesSettings) {
  using paramdesk::CSnapPage;
  // A combo box with nothing selected has index -1, so this waits until a quality is actually
  // chosen.
  auto* quality = OpenPage<QComboBox>("SNAPSHOT", CSnapPage::kQuality,
                                      [](QComboBox* c) { return c->isEnabled() && c->currentIndex() >= 0; });
  ASSERT_NE(quality, nullptr);
  auto* channel = Control<QComboBox>(window_, CSnapPage::kChannel);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->count(), 4) << "one item per channel of the demonstration device";
  EXPECT_GT(quality->count(), 1);
  Save(window_, "DeviceConfigSnapshot");
  window_->Close();
}

TEST_F(DeviceConfigStorageProgramTest, ASectionRestoredOnTheDefaultPageReachesTheDevice) {
  using paramdesk::CDefaultBackupPage;
  // Waits for visibility only: the button stays disabled until a section is checked, so waiting
  // for it to be enabled would time out.
  auto* restore = OpenPage<QWidget>("DEFAULT/BACKUP", CDefaultBackupPage::kDefault,
                                    [](QWidget* w) { return w->isVisible(); });
  ASSERT_NE(restore, nullptr);
  EXPECT_FALSE(restore->isEnabled()) << "nothing checked yet";
  ASSERT_NE(Control(window_, CDefaultBackupPage::kExport), nullptr);
  // "Channel Name" is bit 9 of the mask.
  QWidget* names = Control(window_, CDefaultBackupPage::kLastSection);
  ASSERT_NE(names, nullptr);
  ASSERT_TRUE(names->isEnabled());
  // Clicks 6 pixels in from the left edge at half height, where a check box has its mark, as the
  // widget may be wider than its label.
  test::editinput::Click(names, Qt::LeftButton, QPoint(6, names->height() / 2));
  ASSERT_TRUE(Await([&] { return restore->isEnabled(); }, 5000));
  Save(window_, "DeviceConfigDefaultBackup");
  test::editinput::Click(restore, Qt::LeftButton, restore->rect().center());
  // The mask travels as four bytes, lowest first: bit 9 is 0x0200, which gives 00 02 00 00. Exact
  // equality also proves that no other section was requested.
  EXPECT_TRUE(Await([&] { return demo_->server(0).lastControl(110) == std::vector<uint8_t>{0x00, 0x02, 0, 0}; }, 15000));
  window_->Close();
}

}  // namespace
}  // namespace tavix
