// The device tree panel at scale, beside a bare fill:
//  1. RebuildTree over 1,000 logged-in devices of 64 channels (one "Alarm Output" node
//     with 4 outputs and the multi-play ranges each), beside the rebuild as it was before
//     the batched fill (a copy of the old algorithm below, over the same core, into a tree
//     of its own; its items are checked against the panel's) and a bare QTreeWidget fill
//     of the same number of items (texts only, no tags, no images, no core lookups). The
//     three run in turn, run by run, so a change of the machine's load reaches all alike;
//     medians of the runs.
//  2. 10,000 stream-state messages (WM_USER + 120) for random channels, handled one after
//     another, beside 10,000 bare lookups of an item by index in the bare tree.
// The core holds the records only (no device is reached). Reports only; gates nothing.
// Usage: bench_device_tree [runs] [all|old|new|bare] (one fill alone, for profiling)
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "View/devices/CDeviceDlg.h"
#include "View/devices/DeviceTreeTags.h"
#include "View/devices/IDeviceTreeHost.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/IDeviceTreeCore.h"
#include "platform/Folders.h"
#include "platform/ProfileIni.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/base/CInitLanguage.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace {

using Clock = std::chrono::steady_clock;
// Device ids run from 1001 to 2000, and both limits set in main are 1,010, so every record fits.
constexpr int kDevices = 1000;
constexpr int kChannels = 64;
constexpr int kOutputs = 4;
constexpr int kUpdates = 10000;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Takes its own copy because sorting reorders it. The list must not be empty. An even count gives
// the upper of the two middle values: 1, 2, 3, 4 yields index 2, the value 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Stands in for the main window so the panel can run alone: opening a video fails, no window is
// selected and notices are dropped.
class QuietHost : public tavix::IDeviceTreeHost {
 public:
  int OpenChannelVideo(int, int, int, int) override { return -1; }
  void SelectNextWindow() override {}
  int SelectedWindow() override { return -1; }
  intptr_t WindowHandle(int) override { return 0; }
  void PopupNotice(const std::string&, const std::string&) override {}
};

// The item itself counts, so a leaf gives 1 and a group with 4 leaves gives 5.
int CountItems(QTreeWidgetItem* item) {
  int n = 1;
  for (int i = 0; i < item->childCount(); ++i) n += CountItems(item->child(i));
  return n;
}

// One line per item, parent before children and two spaces per level, so comparing two dumps
// catches a difference in order or nesting as well as in text, tag or image.
void DumpItem(const QTreeWidgetItem* item, int level, std::string& out) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", tavix::CMyTreeCtrl::GetItemData(item));
  out += std::string(static_cast<size_t>(level) * 2, ' ') + item->text(0).toStdString() + " | " + hex + " | " +
         std::to_string(tavix::CDeviceDlg::ImageOf(item)) + "\n";
  for (int i = 0; i < item->childCount(); ++i) DumpItem(item->child(i), level + 1, out);
}

// The panel's rebuild as it was before the batched fill, for the before figure: every item
// inserted into the tree one at a time, one window lookup per channel and range, the texts
// looked up per device. Only the device groups and the extended-screen pass (the bench has
// no decoders, servers or screens). Kept as it was; do not tune it.
class OldFill {
 public:
  // The core and the config are held by reference and must outlive this object.
  OldFill(tavix::IDeviceTreeCore& core, tavix::CClientConfig& config) : core_(core), config_(config), tree_(&holder_) {
    tree_.setHeaderHidden(true);
    tree_.setRootIsDecorated(true);
    tree_.setIconSize(QSize(tavix::CDeviceDlg::kIconSize, tavix::CDeviceDlg::kIconSize));
    tree_.setFrameShape(QFrame::NoFrame);
    // The parent is never shown, so this does not put the tree on a screen.
    tree_.show();
    for (const int id : tavix::CDeviceDlg::kIconIds) {
      const std::string path = tavix::platform::FindShippedFile("icon_" + std::to_string(id) + ".png", config_.ProgramDir);
      QPixmap pixmap;
      if (!path.empty()) pixmap.load(QString::fromStdString(path));
      // A picture that is missing still adds an empty icon. The position in icons_ is the image
      // number, so skipping one would shift all that follow.
      icons_.emplace_back(pixmap);
    }
  }

  void RebuildTree() {
    using namespace tavix;
    // The map holds raw pointers to the tree's items, so it is emptied together with the tree and
    // never keeps a deleted one.
    deviceNodes_.clear();
    tree_.DeleteAllItems();
    std::vector<std::string> types;
    core_.ListDeviceTypes(types);
    std::vector<DeviceInfo> devices;
    core_.ListDevices(devices);
    if (!types.empty() && !devices.empty()) {
      for (const std::string& type : types) {
        QTreeWidgetItem* group =
            AddItem(nullptr, Tr(type), devtree::MakeTag(devtree::kKindPlain, devtree::kGroupDeviceType), TypeImage(type));
        // The whole device list is scanned again for each type, comparing text. A device whose
        // type the core does not list appears nowhere in the tree.
        for (const DeviceInfo& device : devices) {
          if (GetText(device.type) == type) AddDeviceNode(group, device);
        }
      }
      core_.AnnounceOpenStreams();
    }
    // Taking the item out hands over its ownership, hence the delete. The loop must stop there,
    // since the later items have moved down by one.
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) {
      if (devtree::KindOf(CMyTreeCtrl::GetItemData(tree_.topLevelItem(i))) == devtree::kKindExtScreenRoot) {
        delete tree_.takeTopLevelItem(i);
        break;
      }
    }
  }

  std::string Dump() const {
    std::string out;
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) DumpItem(tree_.topLevelItem(i), 0, out);
    return out;
  }

 private:
  // The last line serves DVR and also any type not named above, such as NVR.
  static int TypeImage(const std::string& type) {
    if (type == "IPC") return tavix::CDeviceDlg::kImgIpc;
    if (type == "NVS") return tavix::CDeviceDlg::kImgNvs;
    if (type == "IPSD") return tavix::CDeviceDlg::kImgIpsd;
    if (type == "SVR") return tavix::CDeviceDlg::kImgSvr;
    if (type == "SVR_BS") return tavix::CDeviceDlg::kImgSvrBs;
    return tavix::CDeviceDlg::kImgDvr;
  }

  // The number is stored on the item even when there is no icon for it.
  void SetImage(QTreeWidgetItem* item, int image) const {
    if (item == nullptr) return;
    item->setData(0, tavix::CDeviceDlg::kImageRole, image);
    if (image >= 0 && static_cast<size_t>(image) < icons_.size()) item->setIcon(0, icons_[static_cast<size_t>(image)]);
  }

  // Without a parent the item becomes a top-level one. Either way the tree takes ownership, and
  // the returned pointer is good until the next rebuild clears the tree.
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const std::string& text, uint32_t tag, int image) {
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(text)));
    tavix::CMyTreeCtrl::SetItemData(item, tag);
    SetImage(item, image);
    if (parent != nullptr) {
      // The parent already hangs in the tree, so each call tells the view of one new row. Building
      // the branch first and attaching it whole would change the very cost this class is here to
      // show.
      parent->addChild(item);
    } else {
      tree_.addTopLevelItem(item);
    }
    return item;
  }

  // Children go in as channels, then play ranges, then alarm outputs. The dump comparison depends
  // on this order. A device that is not logged in gets its own node and nothing below it.
  void AddDeviceNode(QTreeWidgetItem* parent, const tavix::DeviceInfo& device) {
    using namespace tavix;
    if (device.id == 0 || GetText(device.title).empty() || parent == nullptr) return;
    const bool server = GetText(device.type) == "NVR";
    const auto id = static_cast<uint32_t>(device.id);
    QTreeWidgetItem* node = AddItem(parent, GetText(device.title),
                                    devtree::MakeTag(server ? devtree::kKindServerDevice : devtree::kKindPlain, id),
                                    CDeviceDlg::kImgOffline);
    // If an id came twice, the map would keep the first node, though both would be in the tree.
    deviceNodes_.emplace(device.id, node);
    SetImage(node, device.loggedIn == 1 ? CDeviceDlg::kImgOnline : CDeviceDlg::kImgOffline);
    if (device.loggedIn != 1) return;
    // The count comes from the record, so it is held within the size of the channel array before
    // it is used as a bound.
    const int count = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
    for (int i = 0; i < count; ++i) {
      const ChannelInfo& channel = device.channels[i];
      // Zero means the record carries no key, and one is then built from the device id, the kind
      // and the index.
      const int32_t key = channel.key != 0 ? channel.key : MakeChannelKey(device.id, kChannelVideo, i);
      std::vector<SubWndInfo> showing;
      // This runs once per channel, so 1,000 devices of 64 channels make 64,000 lookups in one
      // rebuild, before those for the ranges.
      core_.FindWindowsShowing(showing, device.id, i);
      AddItem(node, GetText(channel.name),
              devtree::MakeTag(server ? devtree::kKindServerChannel : devtree::kKindPlain, static_cast<uint32_t>(key)),
              showing.empty() ? CDeviceDlg::kImgIdle : CDeviceDlg::kImgShown);
    }
    // The two kinds of range exclude each other: the config switch below counts only for a device
    // without multi-play. The bench sets multiPlay on every device, so its fills take this first
    // branch.
    if (device.multiPlay != 0) {
      const std::vector<devtree::RangeNode> ranges = devtree::MultiPlayRanges(device.channelCount);
      if (!ranges.empty()) {
        QTreeWidgetItem* group =
            AddItem(node, Tr("MultiPlay"), devtree::MakeTag(devtree::kKindMultiPlay, id), CDeviceDlg::kImgOnline);
        for (const devtree::RangeNode& range : ranges) {
          int rangeDevice = 0, code = 0;
          // Turns the range's tag back into the code that the window lookup takes in place of a
          // channel index.
          devtree::GetMultiPlayFromItem({range.tag, devtree::MakeTag(devtree::kKindMultiPlay, id), 4}, rangeDevice, code);
          std::vector<SubWndInfo> showing;
          core_.FindWindowsShowing(showing, device.id, code);
          AddItem(group, range.label, range.tag, showing.empty() ? CDeviceDlg::kImgIdle : CDeviceDlg::kImgShown);
        }
      }
    } else if (config_.MulSubChannel != 0) {
      const std::vector<devtree::RangeNode> ranges = devtree::MultiChannelRanges(device.channelCount);
      if (!ranges.empty()) {
        QTreeWidgetItem* group =
            AddItem(node, Tr("Multiply Channel"), devtree::MakeTag(devtree::kKindMultiChannel, id), CDeviceDlg::kImgOnline);
        // These ranges are shown idle without asking the core for windows.
        for (const devtree::RangeNode& range : ranges) AddItem(group, range.label, range.tag, CDeviceDlg::kImgIdle);
      }
    }
    // Unlike the channel count, a count out of range is not clamped: the whole group is left out.
    if (device.alarmOutCount < 1 || device.alarmOutCount > kMaxAlarmOutputs) return;
    QTreeWidgetItem* group =
        AddItem(node, Tr("Alarm Output"), devtree::MakeTag(devtree::kKindAlarmOutputs, id), CDeviceDlg::kImgOnline);
    for (int i = 0; i < device.alarmOutCount; ++i) {
      const AlarmChannelInfo& output = device.alarmOuts[i];
      std::string name = GetText(output.name);
      // Numbered from 1 for the reader, so the unnamed output at index 0 ends in "1".
      if (name.empty()) name = Tr("Alarm Output") + " " + std::to_string(i + 1);
      const int32_t key = MakeChannelKey(device.id, kChannelAlarmOut, i);
      AddItem(group, name, devtree::MakeTag(devtree::kKindAlarmOutput, static_cast<uint32_t>(key)),
              output.state == 1 ? CDeviceDlg::kImgOutputOn : CDeviceDlg::kImgOutputOff);
    }
  }

  tavix::IDeviceTreeCore& core_;
  tavix::CClientConfig& config_;
  QWidget holder_;  // hidden, as the panel is here
  // Declared after holder_, its parent, so it is destroyed first and detaches itself. In the other
  // order the parent would try to delete a member.
  tavix::CMyTreeCtrl tree_;
  std::vector<QIcon> icons_;
  std::unordered_map<int, QTreeWidgetItem*> deviceNodes_;
};

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the application object is built, so this has to come first. No
  // display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Text that is not a number reads as 0 and becomes 1 run, so the medians always have a value.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string part = argc > 2 ? argv[2] : "all";
  if (part != "all" && part != "old" && part != "new" && part != "bare") {
    std::fprintf(stderr, "usage: bench_device_tree [runs] [all|old|new|bare]\n");
    return 2;
  }

  // The process id keeps two benches running at once out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench-tree-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string ini = (folder / "Tavix_Config.ini").string();
  tavix::platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000", ini);
  tavix::platform::WritePrivateProfileString("Version_Info", "DevMaxCount", std::to_string(kDevices + 10), ini);
  tavix::ui::ScriptedModalService script;  // the missing skin pictures' notices
  tavix::ui::ScopedModalService scoped(&script);
  // The order of declaration matters from here on: the core refers to the config, and the panel
  // and the old fill to both, so they must be destroyed in reverse.
  auto config = std::make_unique<tavix::CClientConfig>(folder.string() + "/");
  config->SetSaveOnDestroy(false);
  auto core = std::make_unique<tavix::CClientCore>(*config, tavix::CoreParts{});
  core->Devices().SetMaxDevices(kDevices + 10);
  for (int d = 0; d < kDevices; ++d) {
    auto device = std::make_unique<tavix::DeviceInfo>();
    device->id = 1001 + d;
    tavix::SetText(device->title, "Device " + std::to_string(1001 + d));
    // Spread in turn over three types, which gives groups of 334, 333 and 333 devices.
    tavix::SetText(device->type, d % 3 == 0 ? "DVR" : d % 3 == 1 ? "IPC" : "NVS");
    tavix::SetText(device->ip, "127.0.0.1");
    device->loggedIn = 1;
    device->multiPlay = 1;
    device->channelCount = kChannels;
    for (int c = 0; c < kChannels; ++c) {
      tavix::SetText(device->channels[c].name, "Channel " + std::to_string(c + 1));
      // The same formula as the old fill's fallback for a zero key, so the tags come out alike by
      // either path.
      device->channels[c].key = tavix::MakeChannelKey(device->id, tavix::kChannelVideo, c);
    }
    device->alarmOutCount = kOutputs;
    if (core->Devices().AddDevice(*device) != 0) {
      std::fprintf(stderr, "device %d not added\n", device->id);
      return 1;
    }
  }

  QuietHost host;
  tavix::CDeviceDlg panel(*core, *config, host);
  panel.Create();
  OldFill old(*core, *config);
  const bool all = part == "all";
  // Whatever the fill frees before it returns is part of its time.
  const auto timed = [](auto&& fill) {
    const auto start = Clock::now();
    fill();
    return Ms(start);
  };
  // The bare fill: as many items as the panel's tree holds, texts only.
  int items = 0;
  // No rebuild has been asked for yet, so the count rests on Create having filled the panel's
  // tree.
  for (int i = 0; i < panel.Tree().topLevelItemCount(); ++i) items += CountItems(panel.Tree().topLevelItem(i));
  QTreeWidget plain;
  // Each group takes up to 81 items, itself and 80 children, and the last is cut short to hit the
  // total exactly: 100 items make one group of 81 and one of 19. Clearing the old items is timed
  // too.
  const auto bareFill = [&plain, items] {
    plain.clear();
    int left = items;
    while (left > 0) {
      auto* top = new QTreeWidgetItem(QStringList(QStringLiteral("group")));
      plain.addTopLevelItem(top);
      --left;
      for (int i = 0; i < 80 && left > 0; ++i, --left) top->addChild(new QTreeWidgetItem(QStringList(QString::number(i))));
    }
  };
  // Each fill once first: every timed run then also clears a full tree, as the panel's does.
  if (all || part == "old") old.RebuildTree();
  if (all || part == "bare") bareFill();
  std::vector<double> before, rebuild, bare, listing;
  for (int r = 0; r < runs; ++r) {
    if (all || part == "old") before.push_back(timed([&old] { old.RebuildTree(); }));
    if (all || part == "new") rebuild.push_back(timed([&panel] { panel.RebuildTree(); }));
    if (all || part == "bare") bare.push_back(timed(bareFill));
    // What both rebuilds spend in the core's device listing (records copied out).
    if (all) {
      // The vector lives inside the timed call, so freeing the copied records is counted along
      // with copying them.
      listing.push_back(timed([&core] {
        std::vector<tavix::DeviceInfo> devices;
        core->ListDevices(devices);
      }));
    }
  }
  // A single fill ends here. The steps below need all the trees filled; with the bare tree empty,
  // the index further down would be a remainder by zero.
  if (!all) {
    const std::vector<double>& one = part == "old" ? before : part == "new" ? rebuild : bare;
    std::printf("%s fill: %.1f ms (median of %d)\n", part.c_str(), one.empty() ? 0.0 : Median(one), runs);
    panel.Worker().WaitIdle();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
  }
  // Has to come before the state updates, which go to the panel alone and could make the two trees
  // differ.
  const bool same = old.Dump() == panel.DumpTree();

  // A fixed seed, so repeated runs of one build pick the same channels.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pickDevice(0, kDevices - 1), pickChannel(0, kChannels - 1);
  std::vector<intptr_t> codes;
  for (int i = 0; i < kUpdates; ++i) codes.push_back(tavix::CClientCore::StreamKey(1001 + pickDevice(random), pickChannel(random)));
  auto start = Clock::now();
  // Calls the handler directly, so no message queue is in the figure. The state alternates between
  // 0 and 1.
  for (int i = 0; i < kUpdates; ++i) panel.OnChannelStateChanged(codes[static_cast<size_t>(i)], i % 2);
  const double updates = Ms(start);
  start = Clock::now();
  int touched = 0;
  for (int i = 0; i < kUpdates; ++i) {
    // The same keys as above, reduced to a valid group index, so both loops jump about the tree
    // instead of walking it in order.
    QTreeWidgetItem* top = plain.topLevelItem(static_cast<int>(codes[static_cast<size_t>(i)] % plain.topLevelItemCount()));
    if (top != nullptr && top->childCount() > 0) {
      // A role of its own, so neither text nor icon changes.
      top->child(0)->setData(0, Qt::UserRole + 2, i % 2);
      ++touched;
    }
  }
  const double bareUpdates = Ms(start);

  std::printf("device tree: %d devices x %d channels, %d items (the old fill's items the same: %s)\n", kDevices, kChannels,
              items, same ? "yes" : "NO");
  std::printf("  RebuildTree, old fill %9.1f ms (median of %d; %.2f x the bare fill)\n", Median(before), runs,
              Median(before) / Median(bare));
  std::printf("  RebuildTree           %9.1f ms (median of %d; %.2f x the bare fill, target at most 1.5)\n", Median(rebuild),
              runs, Median(rebuild) / Median(bare));
  std::printf("  bare fill             %9.1f ms (median of %d)\n", Median(bare), runs);
  std::printf("  the core's ListDevices %8.1f ms (median of %d; a part of both rebuilds)\n", Median(listing), runs);
  // Milliseconds times 1,000 over the number of updates: 50 ms for 10,000 would print as 5.00 us
  // each.
  std::printf("  %d +120 updates    %9.1f ms (%.2f us each)\n", kUpdates, updates, updates * 1000.0 / kUpdates);
  std::printf("  %d bare item sets  %9.1f ms (%d)\n", kUpdates, bareUpdates, touched);
  // The panel's worker finishes before the folder is removed.
  panel.Worker().WaitIdle();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
