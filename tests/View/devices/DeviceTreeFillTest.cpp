// The device tree as a rebuild fills it from a small table of records (no device is
// reached): every item's text, tag and image in order, the groups of every type, what a
// logged-out, untitled or out-of-range record gives, the decoders, servers and extended
// screens; items start collapsed and unselected, every image slot shows its picture, and
// the live updates find the rebuilt items.
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "View/devices/CDeviceDlg.h"
#include "View/devices/IDeviceTreeHost.h"
#include "tests/View/devices/DeviceTreeDoubles.h"
#include "config/OperatorRights.h"
#include "tests/BuildPaths.h"
#include "tests/support/LiveCoreFixture.h"
#include "ui/CMyTreeCtrl.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {
namespace {

// Fills the device tree from a fixed table of records and compares the result with a golden dump,
// one line for each item. The fixture puts in-memory decoders and servers into a core, adds the
// table's devices and sets the screens on this host, which opens no video; a test then builds the
// panel. The first test compares text, tag and image, the second the item state and the pictures
// drawn, and the third sends state and login changes to items found by position. A change to the
// table therefore also affects the golden text, the item counts and the child indexes.
class ScreensHost : public IDeviceTreeHost {
 public:
  int OpenChannelVideo(int, int, int, int) override { return -1; }
  void SelectNextWindow() override {}
  int SelectedWindow() override { return -1; }
  intptr_t WindowHandle(int) override { return 0; }
  void PopupNotice(const std::string&, const std::string&) override {}
  std::vector<ExtScreenEntry> ExtScreens() override { return screens; }
  std::vector<ExtScreenEntry> screens;
};

// State 1 gives image 17 and state 0 image 18. An empty name becomes "Alarm Output" with the
// one-based number, as in "Alarm Output 2".
struct Output {
  const char* name;
  int state;
};

// One device as it is stored, with counts that may contradict the data, to show what the tree
// makes of them.
struct Row {
  int id;
  const char* title;
  const char* type;
  int loggedIn;
  int multiPlay;
  int channels;                 // channel count as stored (may be out of range)
  // Zero-based indexes: the 2 in the first row is "Channel 3", whose key is stored as 0.
  std::vector<int> unkeyed;     // channels stored without a key
  int outputCount;              // alarm output count as stored (may be out of range)
  std::vector<Output> outputs;  // the first outputs' names and states
};

// Every type's group and picture, title order (ties by id), logged out, untitled, keyless
// channels, range nodes of both kinds, named and unnamed outputs, counts out of range.
const std::vector<Row> kTable = {
    {1001, "Alpha DVR", "DVR", 1, 1, 6, {2}, 2, {{"Siren", 1}, {"", 0}}},
    {1002, "Beta NVR", "NVR", 1, 0, 5, {}, 1, {{"", 1}}},
    {1003, "Gamma IPC", "IPC", 0, 1, 4, {}, 1, {}},
    {1004, "", "NVS", 1, 1, 4, {}, 0, {}},
    {1005, "Delta", "SVR_BS", 1, 1, 3, {}, 65, {}},
    {1006, "Epsilon", "Odd", 1, 0, -3, {}, 1, {{"Horn", 0}}},
    {1007, "Alpha DVR", "DVR", 1, 1, 2, {}, 0, {}},
    {1008, "Zeta", "SVR", 1, 1, 4, {}, 0, {}},
    {1009, "Eta", "IPSD", 0, 0, 0, {}, 0, {}},
};

// Columns are text, hexadecimal tag and image slot. A channel tag holds id * 10000 + index:
// 0098BD92 is 10010002, the third channel of 1001. NVR channels add 90000000, and outputs add
// 40000000 and count from 4000. "MultiPlay" ranges hold last and first from 1 (3-6 is 0603),
// "Multiply Channel" ranges from 0 (1-4 is 0300). The untitled 1004 leaves just its group, a
// channel count of -3 gives no channels, and an output count of 65 gives no output node.
const char* const kGolden = R"(DVR | 00000000 | 9
  Alpha DVR | 000003E9 | 0
    Channel 1 | 0098BD90 | 3
    Channel 2 | 0098BD91 | 3
    Channel 3 | 0098BD92 | 3
    Channel 4 | 0098BD93 | 3
    Channel 5 | 0098BD94 | 3
    Channel 6 | 0098BD95 | 3
    MultiPlay | 600003E9 | 0
      1-4 | 70000401 | 3
      3-6 | 70000603 | 3
      1-6 | 70000601 | 3
    Alarm Output | 300003E9 | 0
      Siren | 4098CD30 | 17
      Alarm Output 2 | 4098CD31 | 18
  Alpha DVR | 000003EF | 0
    Channel 1 | 0099A7F0 | 3
    Channel 2 | 0099A7F1 | 3
IPC | 00000000 | 11
  Gamma IPC | 000003EB | 2
IPSD | 00000000 | 15
  Eta | 000003F1 | 2
NVR | 00000000 | 9
  Beta NVR | 800003EA | 0
    Channel 1 | 9098E4A0 | 3
    Channel 2 | 9098E4A1 | 3
    Channel 3 | 9098E4A2 | 3
    Channel 4 | 9098E4A3 | 3
    Channel 5 | 9098E4A4 | 3
    Multiply Channel | 100003EA | 0
      1-4 | 20000300 | 3
      5 | 20000404 | 3
      1-5 | 20000400 | 3
    Alarm Output | 300003EA | 0
      Alarm Output 1 | 4098F440 | 17
NVS | 00000000 | 13
Odd | 00000000 | 9
  Epsilon | 000003EE | 0
    Alarm Output | 300003EE | 0
      Horn | 40999080 | 18
SVR | 00000000 | 10
  Zeta | 000003F0 | 0
    Channel 1 | 0099CF00 | 3
    Channel 2 | 0099CF01 | 3
    Channel 3 | 0099CF02 | 3
    Channel 4 | 0099CF03 | 3
    MultiPlay | 600003F0 | 0
      1-4 | 70000401 | 3
SVR_BS | 00000000 | 14
  Delta | 000003ED | 0
    Channel 1 | 009959D0 | 3
    Channel 2 | 009959D1 | 3
    Channel 3 | 009959D2 | 3
NVD | 00000001 | 12
  Wall A | 000004B1 | 0
    Left | 5004B100 | 8
    Display 2 | 5004B101 | 8
  Wall B | 000004B2 | 2
VORN | 00000002 | 16
  Vorn 1 | 00000515 | 0
    Display1 | 00000000 | 8
    Hall | 00000001 | 8
  Vorn 2 | 00000516 | 2
Extend Screen | A0000000 | 0
  Left | B0000000 | 8
  Right | B0000002 | 8
)";

// The dump without the subtrees whose first line holds `text`.
std::string Without(const std::string& dump, const std::string& text) {
  std::istringstream in(dump);
  std::string out, line;
  // npos means that nothing is being skipped; otherwise this is the indent of the dropped line.
  size_t skipBelow = std::string::npos;
  while (std::getline(in, line)) {
    const size_t indent = line.find_first_not_of(' ');
    // Deeper lines belong to the dropped item. "Multiply Channel" at indent 4 takes its three
    // ranges at indent 6 with it, and "Alarm Output", again at indent 4, ends the skipping.
    if (skipBelow != std::string::npos && indent > skipBelow) continue;
    skipBelow = std::string::npos;
    if (line.find(text) != std::string::npos) {
      skipBelow = indent;
      continue;
    }
    out += line + "\n";
  }
  return out;
}

// Visits a parent before its children, in the order of the dump. The child count is read after the
// visit, so the visitor must not delete the item.
void Walk(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit) {
  visit(item);
  for (int i = 0; i < item->childCount(); ++i) Walk(item->child(i), visit);
}

class DeviceTreeFillTest : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    CoreParts parts;
    auto decoders = std::make_unique<ListedDecoders>();
    // One decoder is logged in and one is not: the golden tree gives the first its displays and
    // leaves the second without children.
    for (const auto& [id, title, in] : {std::tuple{1201, "Wall A", 1}, {1202, "Wall B", 0}}) {
      NvdDeviceInfo d;
      d.id = id;
      SetText(d.title, title);
      d.loggedIn = in;
      decoders->decoders.push_back(d);
    }
    parts.decoders = std::move(decoders);
    auto servers = std::make_unique<ListedServers>();
    for (const auto& [id, title, in] : {std::tuple{1301, "Vorn 1", 1}, {1302, "Vorn 2", 0}}) {
      VornServerInfo s;
      s.id = id;
      SetText(s.title, title);
      s.loggedIn = in;
      servers->servers.push_back(s);
    }
    parts.vornServers = std::move(servers);
    // The doubles have to be in parts by now, since the core takes them over here.
    MakeCore(4, std::move(parts));
    SetRightsSource(&core_->Users(), config_.get());
    ASSERT_EQ(core_->Users().Login("admin", "qelvo"), 0);
    // Links the icons into the program directory, where the picture test also reads them. The
    // error code form does not throw, so a link that cannot be made shows up later as a wrong
    // picture.
    for (int id : CDeviceDlg::kIconIds) {
      const std::string name = "icon_" + std::to_string(id) + ".png";
      std::error_code ec;
      std::filesystem::create_symlink(std::filesystem::path(TAVIX_RESOURCES_DIR) / name, std::filesystem::path(program_) / name, ec);
    }
    for (const Row& row : kTable) {
      auto d = std::make_unique<DeviceInfo>();
      d->id = row.id;
      SetText(d->title, row.title);
      SetText(d->type, row.type);
      SetText(d->ip, "127.0.0.1");
      d->loggedIn = row.loggedIn;
      d->multiPlay = row.multiPlay;
      d->channelCount = row.channels;
      // Runs to the stored count, so a negative count such as -3 writes no channel. A larger count
      // in the table must still fit the record's channel array.
      for (int c = 0; c < row.channels; ++c) {
        SetText(d->channels[c].name, "Channel " + std::to_string(c + 1));
        const bool unkeyed = std::find(row.unkeyed.begin(), row.unkeyed.end(), c) != row.unkeyed.end();
        d->channels[c].key = unkeyed ? 0 : MakeChannelKey(row.id, kChannelVideo, c);
      }
      // The count is stored as given, but the loop below writes just the outputs listed in the
      // row, so a count of 65 does not lead to writing 65 entries.
      d->alarmOutCount = row.outputCount;
      for (size_t o = 0; o < row.outputs.size(); ++o) {
        SetText(d->alarmOuts[o].name, row.outputs[o].name);
        d->alarmOuts[o].state = row.outputs[o].state;
      }
      ASSERT_EQ(core_->Devices().AddDevice(*d), 0) << row.id;
    }
    config_->MulSubChannel = 1;
    // "Middle" is switched off and gets no item, yet "Right" keeps its place in this list: its tag
    // ends in 2, not 1.
    host_.screens = {{"Left", true}, {"Middle", false}, {"Right", true}};
  }
  void TearDown() override {
    // The worker must be idle before the panel goes, and the panel goes before the core it was
    // built on. The pointer is null if no panel was made.
    if (panel_) panel_->Worker().WaitIdle();
    panel_.reset();
    // The rights source was given plain pointers to the user table and the configuration, so it is
    // cleared before the base teardown.
    SetRightsSource(nullptr, nullptr);
    LiveCoreFixture::TearDown();
  }
  void MakePanel() {
    panel_ = std::make_unique<CDeviceDlg>(*core_, *config_, host_);
    CDeviceDlg::Hooks hooks;
    // Gives two displays, the second unnamed, which the tree labels "Display 2". The server hook
    // below leaves the first unnamed, and there the label is "Display1", without a space.
    hooks.decoderDisplayNames = [](const NvdDeviceInfo&) { return std::vector<std::string>{"Left", ""}; };
    hooks.serverDisplayNames = [](const VornServerInfo&) { return std::vector<std::string>{"", "Hall"}; };
    // Set before Create, because the dump taken right after this method, with no rebuild in
    // between, already holds the names from the hooks.
    panel_->SetHooks(hooks);
    ASSERT_TRUE(panel_->Create());
    panel_->resize(260, 600);
    panel_->show();
  }
  void ForEachItem(const std::function<void(QTreeWidgetItem*)>& visit) {
    for (int i = 0; i < panel_->Tree().topLevelItemCount(); ++i) Walk(panel_->Tree().topLevelItem(i), visit);
  }

  ui::ScriptedModalService script_;
  ui::ScopedModalService scoped_{&script_};
  ScreensHost host_;
  std::unique_ptr<CDeviceDlg> panel_;
};

TEST_F(DeviceTreeFillTest, EveryItemTextTagAndImageInOrder) {
  MakePanel();
  EXPECT_EQ(panel_->DumpTree(), kGolden);
  // A second rebuild gives the same tree, nothing left over from the first.
  panel_->Tree().expandAll();
  // Leaves an expanded tree with a current item behind, so the rebuild has to replace a tree in
  // use and not a fresh one.
  panel_->Tree().setCurrentItem(panel_->Tree().topLevelItem(0)->child(0));
  panel_->RebuildTree();
  EXPECT_EQ(panel_->DumpTree(), kGolden);
  // Without multi-channel ranges the devices that do not multi-play have no range node.
  config_->MulSubChannel = 0;
  panel_->RebuildTree();
  EXPECT_EQ(panel_->DumpTree(), Without(kGolden, "Multiply Channel"));
  // Guards the check above: if the golden text had no "Multiply Channel" node, Without would
  // change nothing and that comparison would prove little.
  EXPECT_NE(Without(kGolden, "Multiply Channel"), kGolden);
}

TEST_F(DeviceTreeFillTest, ItemsStartCollapsedUnselectedWithTheirSlotsPictures) {
  MakePanel();
  panel_->Tree().expandAll();
  panel_->Tree().setCurrentItem(panel_->Tree().topLevelItem(0)->child(0));
  // The tree was expanded and given a current item first, so the collapsed and unselected state
  // checked below comes from the rebuild.
  panel_->RebuildTree();
  EXPECT_EQ(panel_->Tree().currentItem(), nullptr);
  EXPECT_TRUE(panel_->Tree().selectedItems().isEmpty());
  std::map<int, QImage> pictures;
  for (size_t slot = 0; slot < CDeviceDlg::kIconIds.size(); ++slot) {
    // Both sides are converted to the same pixel format, so that the comparison is about the
    // picture and not about how it was loaded. The files are compared at their own size, unscaled.
    pictures[static_cast<int>(slot)] =
        QImage(QString::fromStdString(program_ + "/icon_" + std::to_string(CDeviceDlg::kIconIds[slot]) + ".png"))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  int items = 0;
  std::map<int, int> seen;
  ForEachItem([&](QTreeWidgetItem* item) {
    ++items;
    EXPECT_FALSE(item->isExpanded()) << item->text(0).toStdString();
    EXPECT_FALSE(item->isSelected()) << item->text(0).toStdString();
    const int image = CDeviceDlg::ImageOf(item);
    // A failed ASSERT leaves the lambda for this item alone; the walk goes on with the next.
    ASSERT_TRUE(pictures.count(image)) << item->text(0).toStdString();
    // The count goes up before the early return, so seen ends with one entry for each image slot
    // in use.
    if (seen[image]++ > 0) return;  // one item of each slot is enough
    const QImage shown =
        item->icon(0).pixmap(CDeviceDlg::kIconSize, CDeviceDlg::kIconSize).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, pictures[image]) << item->text(0).toStdString() << " slot " << image;
  });
  // One item for each line of the golden dump, which uses 14 different image slots.
  EXPECT_EQ(items, 66);
  EXPECT_EQ(seen.size(), 14u);
}

TEST_F(DeviceTreeFillTest, LiveUpdatesReachTheRebuiltItems) {
  MakePanel();
  panel_->RebuildTree();
  // Fetched after the rebuild, since a rebuild replaces the items. Two devices share this title
  // and ties go by id, so child 0 is 1001 and child 1 is 1007.
  QTreeWidgetItem* alpha = panel_->Tree().topLevelItem(0)->child(0);
  ASSERT_EQ(alpha->text(0).toStdString(), "Alpha DVR");
  // Index 2 is the channel that the table stores with key 0, so the update reaches it through a
  // key that the tree supplied.
  panel_->OnChannelStateChanged(MakeChannelKey(1001, kChannelVideo, 2), 1);
  EXPECT_EQ(CDeviceDlg::ImageOf(alpha->child(2)), CDeviceDlg::kImgShown);
  // The keyless channel 2 carries the key the tree made for it.
  panel_->OnChannelStateChanged(MakeChannelKey(1001, kChannelVideo, 1), 2);
  EXPECT_EQ(CDeviceDlg::ImageOf(alpha->child(1)), CDeviceDlg::kImgState2);
  // The 6-channel block 1-6 (code 6000).
  panel_->OnChannelStateChanged(static_cast<intptr_t>(1001) * 1000000 + 6000, 1);
  // Child 6 is "MultiPlay", which follows the six channels, and its third range is 1-6.
  EXPECT_EQ(CDeviceDlg::ImageOf(alpha->child(6)->child(2)), CDeviceDlg::kImgShown);
  // The second "Alpha DVR" is a node of its own.
  QTreeWidgetItem* second = panel_->Tree().topLevelItem(0)->child(1);
  panel_->OnChannelStateChanged(MakeChannelKey(1007, kChannelVideo, 0), 1);
  EXPECT_EQ(CDeviceDlg::ImageOf(second->child(0)), CDeviceDlg::kImgShown);
  // The first "Alpha DVR" must stay untouched: the update is matched by device id, not by title.
  EXPECT_EQ(CDeviceDlg::ImageOf(alpha->child(0)), CDeviceDlg::kImgIdle);
  // A logout empties the node and shows it offline; a login fills it again.
  panel_->OnDeviceLoginChanged(1001, 0);
  // The pointer taken before the logout is still used, so a login change must keep the device's
  // item and replace just its children.
  EXPECT_EQ(alpha->childCount(), 0);
  EXPECT_EQ(CDeviceDlg::ImageOf(alpha), CDeviceDlg::kImgOffline);
  panel_->OnDeviceLoginChanged(1001, 1);
  // Six channels, "MultiPlay" and "Alarm Output" make eight, as after the first fill.
  EXPECT_EQ(alpha->childCount(), 8);
  EXPECT_EQ(CDeviceDlg::ImageOf(alpha), CDeviceDlg::kImgOnline);
}

}  // namespace
}  // namespace tavix::test
