// The disk pages through the real manager, the host's command table and devsim on
// loopback: the disk list with its partitions and S.M.A.R.T. view, and a disk operation
// that reaches devsim once a partition and formats the disk.
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/HddPageModel.h"
#include "controls/paramdesk/pages/CHddInfoPage.h"
#include "controls/paramdesk/pages/CHddManagePage.h"
#include "controls/paramdesk/pages/CSmartInfoDlg.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/DiskPageRecords.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/ScriptedModalService.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace disk_pages_test {
namespace {

// Each test runs a disk page against a simulated device and checks both what the page shows and
// what reached the device. SetUp stores the partition block before the control exists, then
// registers the host callback, the language file and the tree in that order. The callback is a
// plain function and answers from a namespace-scope map, which SetUp fills and TearDown empties.
// Tests queue their dialog answers first and then call the page, because the page call returns
// only after its dialogs have closed. Afterwards they read the device's block and its log of
// control operations.
std::map<std::string, std::string> g_values;  // "section/key"

// A key missing from the map gives an empty string. snprintf cuts a longer value to size - 1
// characters and still writes the terminator.
void HostValue(char* buffer, int32_t size, const char* section, const char* key) {
  auto it = g_values.find(std::string(section) + "/" + key);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", it == g_values.end() ? "" : it->second.c_str());
}

// Block 4 of two partitions of disk 0: 1,000 and 500 MB free of 1 TB each, running.
std::vector<uint8_t> TwoPartitions() {
  // 3076 bytes are the 4-byte partition count and room for 256 entries of 12 bytes: 4 + 256 * 12 =
  // 3076.
  std::vector<uint8_t> block(3076, 0);
  devproto::WriteU32(&block[0], 2);
  const uint32_t free[2] = {1000, 500};
  for (uint32_t i = 0; i < 2; ++i) {
    // Entry 0 takes bytes 4 to 15 and entry 1 bytes 16 to 27. The format test computes the same
    // offsets, so a change here must be made there too.
    uint8_t* e = &block[4 + 12 * i];
    // Sizes are in megabytes: 1048576 = 1024 * 1024 MB, which the list shows as 1.00TB.
    devproto::WriteU32(e, 1048576);
    devproto::WriteU32(e + 4, free[i]);
    e[8] = 1;
    e[9] = 0;
    // Besides the free space, this byte is the one difference between the two entries.
    e[10] = static_cast<uint8_t>(i);
  }
  return block;
}

class DiskPagesTest : public DeviceControlTest {
 protected:
  void SetUp() override {
    g_values = {{"CfgFunction/FUNC_Query_SmartInfo", "1"}};
    devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
    profile.functionEntries[32] = 1;  // damage levels
    StartDevice(profile);
    // A failed ASSERT inside StartDevice returns from that helper alone. Without this check SetUp
    // would go on to use a device that did not start.
    if (HasFatalFailure()) return;
    // Stored before the control is made, so no read by the control can see the device's default
    // disk block.
    device_->device().config().Put(devsim::block::kDisks, devproto::kDeviceWide, TwoPartitions());
    MakeControl();
    if (HasFatalFailure()) return;
    ctrl_->RegisterGetConfigValue(ConfigValueRecord{&HostValue});
    // The tests compare English message texts, so the English strings are loaded from the source
    // tree.
    ctrl_->SetLanguageIniFilePath(std::string(TAVIX_SOURCE_DIR) + "/resources/Skin/English/DevConfig.lng");
    ctrl_->UpdateTreeview(0, 0);
  }
  void TearDown() override {
    // The base class takes the control down before the map is emptied, so the host callback keeps
    // its answers for as long as the control may ask.
    DeviceControlTest::TearDown();
    g_values.clear();
  }
  template <class Page>
  Page* Open(const char* node, int type) {
    return OpenPage<Page>(*ctrl_, node, type, false);
  }
  // A block the device does not hold reads as an empty vector, so a comparison fails instead of
  // dereferencing an empty optional.
  std::vector<uint8_t> Disks() {
    return device_->device().config().Get(devsim::block::kDisks, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  }
  // Recordings of channel 0 in one hour two days ago.
  size_t OldRecordings() {
    // 2 * 86400 = 172800 seconds back. The clock is read again on each call, so two calls in one
    // test look at windows shifted by the seconds between them.
    const int64_t t = static_cast<int64_t>(std::time(nullptr)) - 2 * 86400;
    return device_->device().recordings().schedule().Find(0, t, t + 3600, 0, 100).size();
  }
  // The disk operation run with both its questions answered OK; the message boxes shown.
  std::vector<ui::ModalCall> ConfirmedControl(CHddManagePage* page) {
    // Both answers are queued in advance because OnControlHdd asks its question and shows its
    // result before it returns. The returned list also holds earlier message boxes, so a caller
    // that has already shown one must clear the calls first.
    modal_.QueueMessageBoxAnswer(platform::IDOK);
    modal_.QueueMessageBoxAnswer(platform::IDOK);
    page->OnControlHdd();
    return modal_.CallsOf(ui::ModalKind::MessageBox);
  }
  // Rows are read from top to bottom, so a comparison checks their order and number as well as
  // their text.
  std::vector<std::string> Texts(ui::ReportListView* list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list->GetItemCount(); ++row) texts.push_back(list->GetItemText(row, column));
    return texts;
  }

};

using V = std::vector<std::string>;

TEST_F(DiskPagesTest, TheListShowsTheDiskItsPartitionsOnAClickAndItsSmartAttributes) {
  auto* page = Open<CHddInfoPage>("HDD INFO", 5);
  ASSERT_NE(page, nullptr);
  ui::ReportListView* list = page->List();
  ASSERT_EQ(list->GetColumnCount(), 5);
  EXPECT_EQ(Texts(list, 1), (V{"Total", "(L)HD-1 "}));
  // 1000 + 500 = 1500 MB free, and 1500 / 1024 = 1.46 GB, of 2 * 1 TB. With a single disk the
  // total row and the disk row agree.
  EXPECT_EQ(Texts(list, 3), (V{"  1.46GB/  2.00TB", "  1.46GB/  2.00TB"}));
  EXPECT_EQ(Texts(list, 4), (V{"-", "Normal"}));
  // Row 1 is the disk, as row 0 is the total. The first click adds its partitions below it and the
  // second click takes them away again.
  page->OnClick(1);
  EXPECT_EQ(Texts(list, 1), (V{"Total", "(L)HD-1 ", "  (L)Area-1", "  (L)Area-2"}));
  // Row 3 is the second partition, with its own 500 MB free rather than a share of the disk's sum.
  EXPECT_EQ(Texts(list, 3)[3], "500.00MB/  1.00TB");
  Save(page, "hdd-info");
  page->OnClick(1);
  EXPECT_EQ(list->GetItemCount(), 2);

  // Set inside the driver. If the dialog did not open, none of the driver's checks would run and
  // the test would pass without them.
  bool shown = false;
  modal_.QueueDialogDriver([](QDialog*) { return 0; });  // the read's progress strip
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* smart = dynamic_cast<CSmartInfoDlg*>(dialog);
    // EXPECT with an explicit return, because ASSERT returns no value and cannot be used in a
    // lambda that returns int.
    EXPECT_NE(smart, nullptr);
    if (!smart) return 0;
    shown = true;
    EXPECT_EQ(smart->GetItemText(CSmartInfoDlg::kModel), devsim::kSmartModel);
    EXPECT_EQ(smart->GetItemText(CSmartInfoDlg::kPort), "1");
    auto* rows = smart->Item<ui::ReportListView>(CSmartInfoDlg::kList);
    EXPECT_EQ(rows->GetItemCount(), devsim::kSmartAttributes);
    EXPECT_EQ(rows->GetItemText(4, 0), "194");
    EXPECT_EQ(rows->GetItemText(4, 1), "Temperature");
    EXPECT_EQ(rows->GetItemText(4, 5), disk::kGood) << "the status column is not translated";
    EXPECT_EQ(smart->GetItemText(CSmartInfoDlg::kHealth), "Good");
    smart->resize(smart->sizeHint().expandedTo(QSize(660, 440)));
    tavix::test::SavePicture(smart, "paramdesk", "smart-info");
    return 1;
  });
  // Both drivers are queued by now and are used in order: the progress strip takes the first and
  // the attribute dialog the second.
  page->OnDblClick(1);
  EXPECT_TRUE(shown);
}

TEST_F(DiskPagesTest, AConfirmedFormatOfADiskSendsEachPartitionAndItsRecordingsGo) {
  auto* page = Open<CHddManagePage>("HDD MANAGE", 31);
  ASSERT_NE(page, nullptr);
  QTreeWidget* tree = page->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), "HDD");
  ASSERT_EQ(root->childCount(), 1);
  QTreeWidgetItem* disk = root->child(0);
  EXPECT_EQ(disk->text(0).toStdString(), "(L)01");
  ASSERT_EQ(disk->childCount(), 2);
  EXPECT_EQ(disk->child(1)->text(0).toStdString(), "Area-2");
  // The recordings must exist beforehand, otherwise the zero count at the end would prove nothing
  // about the format.
  ASSERT_GT(OldRecordings(), 0u);

  // The disk node is selected, not one of its partitions, so a single operation has to cover both
  // entries.
  tree->setCurrentItem(disk);
  // Qt ignores click() on a disabled button, so the state is checked first to make a failure show
  // its cause.
  ASSERT_TRUE(page->Item<QRadioButton>(CHddManagePage::kClear)->isEnabled());
  page->Item<QRadioButton>(CHddManagePage::kClear)->click();
  EXPECT_TRUE(page->Item<QPushButton>(CHddManagePage::kControl)->isEnabled());
  Save(page, "hdd-manage");

  // Cancelling the question sends nothing.
  modal_.QueueMessageBoxAnswer(platform::IDCANCEL);
  page->OnControlHdd();
  EXPECT_TRUE(device_->device().lastControl(2).empty());
  EXPECT_TRUE(page->Item<QPushButton>(CHddManagePage::kControl)->isEnabled());

  const std::vector<uint8_t> before = Disks();
  // Drops the cancelled question from the record. Otherwise the list returned below would hold
  // three boxes instead of two.
  modal_.ClearCalls();
  const auto calls = ConfirmedControl(page);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "Sure to format this partition?");
  EXPECT_EQ(calls[1].text, "Disk Operation is completed, the device is going to restart!");
  // Both partitions formatted: free equals capacity; nothing else of the block changed.
  std::vector<uint8_t> expected = before;
  // In each entry the capacity is at +0 and the free space at +4, so bytes 4 to 7 are copied over
  // 8 to 11 and bytes 16 to 19 over 20 to 23.
  for (size_t i = 0; i < 2; ++i) std::memcpy(&expected[4 + 12 * i + 4], &expected[4 + 12 * i], 4);
  EXPECT_EQ(Disks(), expected);
  // One 12-byte operation a partition, in entry order, all on the hard-disk block.
  const std::vector<std::vector<uint8_t>> operations = device_->device().controls(2);
  ASSERT_EQ(operations.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(operations[i].size(), 12u) << i;
    // Bytes 4 to 7 of an operation carry the partition's entry index and bytes 8 to 11 the action,
    // where 0 clears the data and 2 sets read-only.
    EXPECT_EQ(devproto::ReadU32(&operations[i][4]), i);
    EXPECT_EQ(devproto::ReadU32(&operations[i][8]), 0u) << "clear data";
  }
  EXPECT_TRUE(device_->device().controls(103).empty()) << "nothing reaches the SD block";
  EXPECT_EQ(OldRecordings(), 0u);
}

TEST_F(DiskPagesTest, ADeviceWithAnSdCardManagesTheCardOnItsOwnBlock) {
  std::vector<uint8_t> card = TwoPartitions();
  // The second entry's bytes stay in the block behind the count, so a page that ignored the count
  // would show a partition too many.
  devproto::WriteU32(&card[0], 1);  // one partition
  // The control already exists here, but the page is not yet open, so its read of the disks finds
  // the card.
  device_->device().config().Put(devsim::block::kDisksAlternate, devproto::kDeviceWide, card);
  auto* page = Open<CHddManagePage>("HDD MANAGE", 31);
  ASSERT_NE(page, nullptr);
  QTreeWidget* tree = page->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1) << "the hard disks are not shown beside the card";
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "SD");
  // The path goes from the root to the disk to its partition, so this time one partition is
  // operated on and one operation is expected.
  tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
  page->Item<QRadioButton>(CHddManagePage::kReadOnly)->click();
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  page->OnControlHdd();
  const std::vector<std::vector<uint8_t>> operations = device_->device().controls(103);
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(devproto::ReadU32(&operations[0][4]), 0u);
  EXPECT_EQ(devproto::ReadU32(&operations[0][8]), 2u) << "set read-only";
  EXPECT_TRUE(device_->device().controls(2).empty()) << "nothing reaches the hard disks";
}

TEST_F(DiskPagesTest, ARefusedOperationIsReportedAndTheCompletionNoticeIsNotShown) {
  auto* page = Open<CHddManagePage>("HDD MANAGE", 31);
  ASSERT_NE(page, nullptr);
  page->Tree()->setCurrentItem(page->Tree()->topLevelItem(0)->child(0)->child(0));
  page->Item<QRadioButton>(CHddManagePage::kClear)->click();
  // Logging out after the page has loaded and the choice is made leaves the save as the step that
  // fails.
  device_->Logout();  // every save now fails
  const auto calls = ConfirmedControl(page);
  ASSERT_EQ(calls.size(), 2u);
  // The first box is still the question. The second is the error in place of the completion
  // notice, and the count of two rules out a notice after it.
  EXPECT_EQ(calls[1].text, "Operation failed!");
  EXPECT_EQ(calls[1].caption, "Error!");
}

}  // namespace
}  // namespace disk_pages_test
}  // namespace tavix::paramdesk::test
