#include "View/devices/CDeviceDlg.h"

#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <functional>

#include "View/devices/CDevConfigDlg.h"
#include "View/devices/CDevHealthDlg.h"
#include "View/devices/CDevManageDlg.h"
#include "View/devices/CDeviceDlgWindowsHost.h"
#include "View/devices/CDeviceInfoSimpleDlg.h"
#include "View/devices/DeviceTreeMenus.h"
#include "View/devices/IDeviceTreeHost.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/IDeviceTreeCore.h"
#include "platform/Folders.h"
#include "ui/CDeviceSkin.h"
#include "ui/CLoadBmp.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/ControlIds.h"
#include "ui/LookSettings.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

using devtree::KindOf;
using devtree::MakeTag;
using devtree::TreeItemValues;
using devtree::ValueOf;

namespace {

constexpr int kPanelTitleHeight = 26;

QColor ColourOf(COLORREF c) { return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu)); }

int TypeImage(const std::string& type) {
  if (type == "IPC") return CDeviceDlg::kImgIpc;
  if (type == "NVS") return CDeviceDlg::kImgNvs;
  if (type == "IPSD") return CDeviceDlg::kImgIpsd;
  if (type == "SVR") return CDeviceDlg::kImgSvr;
  if (type == "SVR_BS") return CDeviceDlg::kImgSvrBs;
  return CDeviceDlg::kImgDvr;
}

std::string Numbered(const std::string& word, int number, bool spaced) {
  return word + (spaced ? " " : "") + std::to_string(number);
}

void DumpItem(const QTreeWidgetItem* item, int level, std::string& out) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", CMyTreeCtrl::GetItemData(item));
  out += std::string(static_cast<size_t>(level) * 2, ' ') + item->text(0).toStdString() + " | " + hex + " | " +
         std::to_string(CDeviceDlg::ImageOf(item)) + "\n";
  for (int i = 0; i < item->childCount(); ++i) DumpItem(item->child(i), level + 1, out);
}

}  // namespace

CDeviceDlg::CDeviceDlg(IDeviceTreeCore& core, DeviceTreeWindows windows, CClientConfig& config, IDeviceTreeHost& host,
                       QWidget* parent)
    : CSkinDialog(ui::DialogTemplate{"", 116, 226, {}}, parent),
      core_(core),
      windows_(std::move(windows)),
      config_(config),
      host_(host),
      skin_(std::make_unique<CDeviceSkin>()),
      worker_("device tree calls", DeviceCallQueue::kDefaultCapacity, core.SdkWaitTime()) {
  setObjectName(QStringLiteral("CDeviceDlg"));
  // A child panel of the right bar, not a window of its own.
  setWindowFlags(Qt::Widget);
}

CDeviceDlg::~CDeviceDlg() { worker_.Close(); }

// Whether an item may be dragged out of the tree, and whether a combo or edit box takes it.
static CMyTreeCtrl::DragRule DragRuleOf(IDeviceTreeCore& core, const TreeItemValues& values) {
  const uint32_t kind = KindOf(values.tag);
  if (kind != devtree::kKindPlain) return CMyTreeCtrl::RuleForKind(kind, core.IsDeviceTypeShown("NVR") != 0);
  // A plain item moves when it is a video channel: below a device node that plays.
  int device = 0, channel = 0, stream = 0;
  const auto lookup = [&core](int id) {
    const DeviceInfo d = core.GetDevice(id);
    return devtree::DeviceKind{d.id != 0, GetText(d.type)};
  };
  return {values.depth >= 3 && devtree::ResolveChannelItem(values, lookup, device, channel, stream) == 0, true};
}

bool CDeviceDlg::Create() {
  BindSkin(*skin_, WithTitleColours(MaskedPicturesOf(config_.DevicePanelLook), config_), 0, config_.LogoPath);

  tree_ = new CMyTreeCtrl(this);
  tree_->setObjectName(QString::number(kTreeId));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setIconSize(QSize(kIconSize, kIconSize));
  tree_->setFrameShape(QFrame::NoFrame);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  QPalette palette = tree_->palette();
  palette.setColor(QPalette::Base, ColourOf(CtlBackColor()));
  palette.setColor(QPalette::Window, ColourOf(CtlBackColor()));
  palette.setColor(QPalette::Text, Qt::white);
  tree_->setPalette(palette);
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& point) { OnRClickTree(point); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnDblClickTree(); });
  tree_->SetItemClassifier([this](const QTreeWidgetItem* item) {
    const TreeItemValues values = ValuesOf(item);
    return CMyTreeCtrl::DragItem{DragRuleOf(core_, values), devtree::PackItemValues(values)};
  });
  LoadImages();
  resizeEvent(nullptr);
  tree_->show();
  RebuildTree();
  return true;
}

void CDeviceDlg::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  if (tree_ == nullptr) return;
  const int left = 6, top = kPanelTitleHeight + 4;
  tree_->setGeometry(left, top, std::max(0, width() - 9 - left), std::max(0, height() - 3 - top));
}

void CDeviceDlg::LoadImages() {
  icons_.clear();
  for (const int id : kIconIds) {
    const std::string path = platform::FindShippedFile("icon_" + std::to_string(id) + ".png", config_.ProgramDir);
    QPixmap pixmap;
    if (!path.empty()) pixmap.load(QString::fromStdString(path));
    icons_.emplace_back(pixmap);
  }
}

int CDeviceDlg::ImageOf(const QTreeWidgetItem* item) {
  if (item == nullptr) return -1;
  const QVariant v = item->data(0, kImageRole);
  return v.isValid() ? v.toInt() : -1;
}

void CDeviceDlg::SetImage(QTreeWidgetItem* item, int image) const {
  if (item == nullptr) return;
  item->setData(0, kImageRole, image);
  if (image >= 0 && static_cast<size_t>(image) < icons_.size()) item->setIcon(0, icons_[static_cast<size_t>(image)]);
}

QTreeWidgetItem* CDeviceDlg::AddItem(QTreeWidgetItem* parent, const std::string& text, uint32_t tag, int image) {
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(text)));
  CMyTreeCtrl::SetItemData(item, tag);
  SetImage(item, image);
  if (parent != nullptr) {
    parent->addChild(item);
  } else {
    tree_->addTopLevelItem(item);
  }
  return item;
}

// ---- values ----


TreeItemValues CDeviceDlg::ValuesOf(const QTreeWidgetItem* item) {
  TreeItemValues values;
  if (item == nullptr) return values;
  values.tag = CMyTreeCtrl::GetItemData(item);
  values.parentTag = CMyTreeCtrl::GetItemData(item->parent());
  for (const QTreeWidgetItem* i = item; i != nullptr; i = i->parent()) ++values.depth;
  return values;
}

TreeItemValues CDeviceDlg::ValuesOfMessage(intptr_t item) const {
  if (devtree::IsPackedItem(item)) return devtree::UnpackItemValues(item);
  if (tree_ == nullptr || item < 0 || item > static_cast<intptr_t>(UINT32_MAX)) return {};
  const auto tag = static_cast<uint32_t>(item);
  if (QTreeWidgetItem* current = tree_->currentItem(); current && CMyTreeCtrl::GetItemData(current) == tag) {
    return ValuesOf(current);
  }
  // A bare tag names an item only when no other item carries it.
  const QTreeWidgetItem* found = nullptr;
  int count = 0;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
    if (CMyTreeCtrl::GetItemData(i) == tag) {
      found = i;
      ++count;
    }
    for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i));
  return count == 1 ? ValuesOf(found) : TreeItemValues{};
}

bool CDeviceDlg::GetDeviceChannelFromItem(intptr_t item, int& deviceId, int& firstChannel, int& lastChannel) {
  return devtree::GetDeviceChannelFromItem(ValuesOfMessage(item), deviceId, firstChannel, lastChannel) == 0;
}

int CDeviceDlg::ResolveChannelItem(intptr_t item, int& deviceId, int& channel, int& streamType) {
  const auto lookup = [this](int id) {
    const DeviceInfo d = core_.GetDevice(id);
    return devtree::DeviceKind{d.id != 0, GetText(d.type)};
  };
  return devtree::ResolveChannelItem(ValuesOfMessage(item), lookup, deviceId, channel, streamType);
}

bool CDeviceDlg::GetSelectedDevice(DeviceInfo& out) {
  const TreeItemValues values = ValuesOf(tree_ ? tree_->currentItem() : nullptr);
  const int id = devtree::DeviceIdOfItem(values);
  if (id == 0) return false;
  const DeviceInfo device = core_.GetDevice(id);
  if (device.id == 0) return false;
  out = device;
  return true;
}

void CDeviceDlg::LogoffSelectedDevice() {
  DeviceInfo device;
  if (GetSelectedDevice(device)) ToggleDeviceLogin(device);
}

// ---- building ----

void CDeviceDlg::RebuildTree() {
  if (tree_ == nullptr) return;
  deviceNodes_.clear();
  tree_->DeleteAllItems();
  std::vector<std::string> types;
  core_.ListDeviceTypes(types);
  std::vector<DeviceSummary> devices;
  core_.ListDeviceSummaries(devices);
  if (!types.empty() && !devices.empty()) {
    for (const std::string& type : types) {
      QTreeWidgetItem* group = AddItem(nullptr, Tr(type), MakeTag(devtree::kKindPlain, devtree::kGroupDeviceType), TypeImage(type));
      for (const DeviceSummary& device : devices) {
        if (GetText(device.type) == type) AddDeviceNode(group, core_.GetDevice(device.id), true);
      }
    }
    // The shown states come back as stream-state messages through the main window.
    core_.AnnounceOpenStreams();
  }
  if (HasRight(RIGHT_NVD)) {
    std::vector<NvdDeviceInfo> decoders;
    core_.ListDecoders(decoders);
    if (!decoders.empty()) {
      QTreeWidgetItem* group = AddItem(nullptr, Tr("NVD"), MakeTag(devtree::kKindPlain, devtree::kGroupDecoders), kImgNvd);
      for (const NvdDeviceInfo& decoder : decoders) {
        QTreeWidgetItem* node = AddItem(group, GetText(decoder.title), MakeTag(devtree::kKindPlain, static_cast<uint32_t>(decoder.id)),
                                        decoder.loggedIn == 1 ? kImgOnline : kImgOffline);
        if (decoder.loggedIn == 1) AddDecoderDisplayNodes(node, decoder);
      }
    }
  }
  if (HasRight(RIGHT_VORN)) {
    std::vector<VornServerInfo> servers;
    core_.ListVornServers(servers);
    if (!servers.empty()) {
      QTreeWidgetItem* group = AddItem(nullptr, Tr("VORN"), MakeTag(devtree::kKindPlain, devtree::kGroupServers), kImgVorn);
      for (const VornServerInfo& server : servers) {
        QTreeWidgetItem* node = AddItem(group, GetText(server.title), MakeTag(devtree::kKindPlain, static_cast<uint32_t>(server.id)),
                                        server.loggedIn == 1 ? kImgOnline : kImgOffline);
        if (server.loggedIn == 1) AddServerDisplayNodes(node, server);
      }
    }
  }
  RebuildExtScreenNodes();
  RefreshDevManageDlg();
}

void CDeviceDlg::AddDeviceNode(QTreeWidgetItem* parent, const DeviceInfo& device, bool insert) {
  if (device.id == 0 || GetText(device.title).empty() || parent == nullptr) return;
  const bool server = GetText(device.type) == "NVR";
  QTreeWidgetItem* node = parent;
  if (insert) {
    node = AddItem(parent, GetText(device.title),
                   MakeTag(server ? devtree::kKindServerDevice : devtree::kKindPlain, static_cast<uint32_t>(device.id)),
                   kImgOffline);
    deviceNodes_.emplace(device.id, node);
  } else {
    qDeleteAll(node->takeChildren());
  }
  SetImage(node, device.loggedIn == 1 ? kImgOnline : kImgOffline);
  if (device.loggedIn != 1) return;
  AddChannelNodes(node, device);
  if (device.multiPlay != 0) {
    AddMultiPlayNodes(node, device);
  } else if (config_.MulSubChannel != 0) {
    AddMultiChannelNodes(node, device);
  }
  AddAlarmOutputNodes(node, device);
}

void CDeviceDlg::AddChannelNodes(QTreeWidgetItem* node, const DeviceInfo& device) {
  const bool server = GetText(device.type) == "NVR";
  const int count = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
  for (int i = 0; i < count; ++i) {
    const ChannelInfo& channel = device.channels[i];
    const int32_t key = channel.key != 0 ? channel.key : MakeChannelKey(device.id, kChannelVideo, i);
    std::vector<SubWndInfo> showing;
    core_.FindWindowsShowing(showing, device.id, i);
    AddItem(node, GetText(channel.name), MakeTag(server ? devtree::kKindServerChannel : devtree::kKindPlain, static_cast<uint32_t>(key)),
            showing.empty() ? kImgIdle : kImgShown);
  }
}

void CDeviceDlg::AddMultiPlayNodes(QTreeWidgetItem* node, const DeviceInfo& device) {
  const std::vector<devtree::RangeNode> ranges = devtree::MultiPlayRanges(device.channelCount);
  if (ranges.empty()) return;
  QTreeWidgetItem* group = AddItem(node, Tr("MultiPlay"), MakeTag(devtree::kKindMultiPlay, static_cast<uint32_t>(device.id)), kImgOnline);
  for (const devtree::RangeNode& range : ranges) {
    int id = 0, code = 0;
    devtree::GetMultiPlayFromItem({range.tag, devtree::MakeTag(devtree::kKindMultiPlay, static_cast<uint32_t>(device.id)), 4}, id, code);
    std::vector<SubWndInfo> showing;
    core_.FindWindowsShowing(showing, device.id, code);
    AddItem(group, range.label, range.tag, showing.empty() ? kImgIdle : kImgShown);
  }
}

void CDeviceDlg::AddMultiChannelNodes(QTreeWidgetItem* node, const DeviceInfo& device) {
  const std::vector<devtree::RangeNode> ranges = devtree::MultiChannelRanges(device.channelCount);
  if (ranges.empty()) return;
  QTreeWidgetItem* group =
      AddItem(node, Tr("Multiply Channel"), MakeTag(devtree::kKindMultiChannel, static_cast<uint32_t>(device.id)), kImgOnline);
  for (const devtree::RangeNode& range : ranges) AddItem(group, range.label, range.tag, kImgIdle);
}

void CDeviceDlg::AddAlarmOutputNodes(QTreeWidgetItem* node, const DeviceInfo& device) {
  if (device.alarmOutCount < 1 || device.alarmOutCount > kMaxAlarmOutputs) return;
  QTreeWidgetItem* group =
      AddItem(node, Tr("Alarm Output"), MakeTag(devtree::kKindAlarmOutputs, static_cast<uint32_t>(device.id)), kImgOnline);
  for (int i = 0; i < device.alarmOutCount; ++i) {
    const AlarmChannelInfo& output = device.alarmOuts[i];
    std::string name = GetText(output.name);
    if (name.empty()) name = Numbered(Tr("Alarm Output"), i + 1, true);
    const int32_t key = MakeChannelKey(device.id, kChannelAlarmOut, i);
    AddItem(group, name, MakeTag(devtree::kKindAlarmOutput, static_cast<uint32_t>(key)),
            output.state == 1 ? kImgOutputOn : kImgOutputOff);
  }
}

void CDeviceDlg::AddDecoderDisplayNodes(QTreeWidgetItem* node, const NvdDeviceInfo& decoder) {
  if (node->childCount() > 0 || !hooks_.decoderDisplayNames) return;
  const std::vector<std::string> names = hooks_.decoderDisplayNames(decoder);
  if (names.empty() || names.size() > 4) return;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = names[i].empty() ? Numbered(Tr("Display"), static_cast<int>(i) + 1, true) : names[i];
    AddItem(node, name, devtree::DecoderDisplayTag(decoder.id, static_cast<int>(i)), kImgDisplay);
  }
}

void CDeviceDlg::AddServerDisplayNodes(QTreeWidgetItem* node, const VornServerInfo& server) {
  if (!hooks_.serverDisplayNames) return;
  const std::vector<std::string> names = hooks_.serverDisplayNames(server);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = names[i].empty() ? Numbered(Tr("Display"), static_cast<int>(i) + 1, false) : names[i];
    AddItem(node, name, MakeTag(devtree::kKindPlain, static_cast<uint32_t>(i)), kImgDisplay);
  }
}

void CDeviceDlg::RebuildExtScreenNodes() {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    if (KindOf(CMyTreeCtrl::GetItemData(tree_->topLevelItem(i))) == devtree::kKindExtScreenRoot) {
      delete tree_->takeTopLevelItem(i);
      break;
    }
  }
  const std::vector<ExtScreenEntry> screens = host_.ExtScreens();
  if (screens.empty()) return;
  QTreeWidgetItem* root = AddItem(nullptr, Tr("Extend Screen"), MakeTag(devtree::kKindExtScreenRoot, 0), kImgOnline);
  for (size_t i = 0; i < screens.size(); ++i) {
    if (screens[i].enabled) AddItem(root, screens[i].name, MakeTag(devtree::kKindExtScreen, static_cast<uint32_t>(i)), kImgDisplay);
  }
  if (root->childCount() == 0) delete root;
}

std::string CDeviceDlg::DumpTree() const {
  std::string out;
  if (tree_ == nullptr) return out;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) DumpItem(tree_->topLevelItem(i), 0, out);
  return out;
}

// ---- live updates ----

void CDeviceDlg::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::WM_DEVICE_LOGIN_STATE:
      OnDeviceLoginChanged(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    case platform::WM_DECODER_LOGIN_STATE:
      OnDecoderLoginChanged(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    case platform::WM_STREAM_STATE:
      OnChannelStateChanged(wParam, static_cast<int>(lParam));
      break;
    case platform::WM_DECODER_SERVER_LOGIN_STATE:
      OnServerLoginChanged(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    case platform::WM_ALL_ALARM_OUTPUTS:
      OnAllAlarmOutputs(static_cast<int>(wParam));
      break;
    default:
      break;
  }
}

QTreeWidgetItem* CDeviceDlg::FindDeviceNode(int deviceId) const {
  const auto found = deviceNodes_.find(deviceId);
  return found == deviceNodes_.end() ? nullptr : found->second;
}

QTreeWidgetItem* CDeviceDlg::FindOutputItem(int deviceId, int outputKey) const {
  QTreeWidgetItem* node = FindDeviceNode(deviceId);
  if (node == nullptr) return nullptr;
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* group = node->child(i);
    if (KindOf(CMyTreeCtrl::GetItemData(group)) != devtree::kKindAlarmOutputs) continue;
    for (int o = 0; o < group->childCount(); ++o) {
      if (CMyTreeCtrl::GetItemData(group->child(o)) == MakeTag(devtree::kKindAlarmOutput, static_cast<uint32_t>(outputKey))) {
        return group->child(o);
      }
    }
  }
  return nullptr;
}

void CDeviceDlg::Notice(const std::string& text) { host_.PopupNotice(Tr("Prompt:"), Tr(text)); }

void CDeviceDlg::OfflineNotice(const std::string& title, int id, const std::string& ip) {
  host_.PopupNotice(Tr("Prompt:"), Tr("Device offline!") + "\r\n" + title + "(ID:" + std::to_string(id) + ";IP:" + ip + ")");
}

void CDeviceDlg::OnDeviceLoginChanged(int id, int state) {
  if (tree_ == nullptr) return;
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    if (CMyTreeCtrl::GetItemData(group) != MakeTag(devtree::kKindPlain, devtree::kGroupDeviceType)) continue;
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* node = group->child(i);
      const int nodeId = static_cast<int>(ValueOf(CMyTreeCtrl::GetItemData(node)));
      const DeviceInfo device = core_.GetDevice(nodeId);
      if (device.id == 0) break;  // the table changed under the tree: the rest of the group is stale
      if (nodeId != id) continue;
      if (state == 1) {
        AddDeviceNode(node, device, false);
      } else {
        qDeleteAll(node->takeChildren());
        SetImage(node, kImgOffline);
        OfflineNotice(GetText(device.title), device.id, GetText(device.ip));
      }
      return;
    }
  }
}

void CDeviceDlg::OnDecoderLoginChanged(int id, int state) {
  if (tree_ == nullptr) return;
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    if (CMyTreeCtrl::GetItemData(group) != MakeTag(devtree::kKindPlain, devtree::kGroupDecoders)) continue;
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* node = group->child(i);
      const NvdDeviceInfo decoder = core_.GetDecoder(static_cast<int>(ValueOf(CMyTreeCtrl::GetItemData(node))));
      if (decoder.id == 0) return;
      if (decoder.id != id) continue;
      if (state == 1) {
        SetImage(node, kImgOnline);
        AddDecoderDisplayNodes(node, decoder);
      } else {
        SetImage(node, kImgOffline);
        qDeleteAll(node->takeChildren());
      }
      return;
    }
  }
}

void CDeviceDlg::OnServerLoginChanged(int id, int state) {
  if (tree_ == nullptr) return;
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    if (CMyTreeCtrl::GetItemData(group) != MakeTag(devtree::kKindPlain, devtree::kGroupServers)) continue;
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* node = group->child(i);
      const VornServerInfo server = core_.GetVornServer(static_cast<int>(ValueOf(CMyTreeCtrl::GetItemData(node))));
      if (server.id == 0) return;
      if (server.id != id) continue;
      qDeleteAll(node->takeChildren());
      if (state == 1) {
        SetImage(node, kImgOnline);
        AddServerDisplayNodes(node, server);
      } else {
        SetImage(node, kImgOffline);
        OfflineNotice(GetText(server.title), server.id, GetText(server.ip));
      }
      return;
    }
  }
}

void CDeviceDlg::OnChannelStateChanged(intptr_t code, int state) {
  if (tree_ == nullptr || code <= 0) return;
  const int image = state == 0 ? kImgIdle : state == 1 ? kImgShown : state == 2 ? kImgState2 : state == 3 ? kImgState3 : kImgOnline;
  const bool block = code > 1000000000;
  const intptr_t deviceId = block ? code / 1000000 : code / 10000;
  QTreeWidgetItem* node = FindDeviceNode(static_cast<int>(deviceId));
  if (node == nullptr) return;
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* child = node->child(i);
    const uint32_t tag = CMyTreeCtrl::GetItemData(child);
    if (block) {
      if (KindOf(tag) != devtree::kKindMultiPlay) continue;
      for (int r = 0; r < child->childCount(); ++r) {
        int device = 0, rangeCode = 0;
        devtree::GetMultiPlayFromItem(ValuesOf(child->child(r)), device, rangeCode);
        if (rangeCode == static_cast<int>(code % 1000000)) {
          SetImage(child->child(r), image);
          return;
        }
      }
      return;
    }
    const uint32_t kind = KindOf(tag);
    if ((kind == devtree::kKindPlain || kind == devtree::kKindServerChannel) && static_cast<intptr_t>(ValueOf(tag)) == code) {
      SetImage(child, image);
      return;
    }
  }
}

void CDeviceDlg::OnAllAlarmOutputs(int on) {
  // The alarm output control belongs to the alarm configuration right, wherever it is reached from.
  if (!HasRight(RIGHT_ALARM_CONFIG)) return;
  std::vector<DeviceSummary> devices;
  core_.ListLoggedInDeviceSummaries(devices);
  for (const DeviceSummary& device : devices) {
    if (device.alarmOutCount < 1 || device.alarmOutCount > kMaxAlarmOutputs) continue;
    const int id = device.id;
    const int count = device.alarmOutCount;
    worker_.Post(
        [&core = core_, id, count, on] {
          int failures = 0;
          for (int i = 0; i < count; ++i) failures += core.SetAlarmOutput(id, i, on) != 0 ? 1 : 0;
          return failures;
        },
        this,
        [this, id, count](int) {
          const DeviceInfo now = core_.GetDevice(id);
          for (int i = 0; i < count && i < now.alarmOutCount; ++i) {
            SetImage(FindOutputItem(id, MakeChannelKey(id, kChannelAlarmOut, i)),
                     now.alarmOuts[i].state == 1 ? kImgOutputOn : kImgOutputOff);
          }
        });
  }
}

// ---- login toggles and the device windows ----

void CDeviceDlg::ToggleDeviceLogin(const DeviceInfo& device) {
  if (device.loggedIn != 1) {
    host_.QueueDeviceLogin(device);
    return;
  }
  if (core_.LogoutDevice(device.id, 1) != 0) {
    host_.PopupNotice(Tr("Device Login:"), Tr("Logoff Faild!") + "\r\n" + core_.GetDeviceLoginErrorText(device.id));
  }
}

void CDeviceDlg::ToggleDecoderLogin(const NvdDeviceInfo& decoder) {
  if (decoder.loggedIn != 1) {
    host_.QueueNvdLogin(decoder);
    host_.ShowNvdOperateDlg(decoder.id);
    return;
  }
  core_.LogoutDecoder(decoder.id);
}

void CDeviceDlg::ToggleVornServerLogin(const VornServerInfo& server) {
  if (server.loggedIn != 1) {
    host_.QueueVornLogin(server);
    return;
  }
  core_.LogoutVornServer(server.id);
}

// ---- talk ----

int CDeviceDlg::AppendTalkFormatMenu(const DeviceInfo& device, ui::MenuModel& menu) {
  return devtree::AppendTalkFormatMenu(device, menu);
}

void CDeviceDlg::OnTalkFormatCommand(const DeviceInfo& device, uint32_t command, bool checked) {
  if (command < devtree::kCmdTalkFirst || command > devtree::kCmdTalkLast) return;
  const int id = device.id;
  const int mode = checked ? 3 : 2;
  const int format = static_cast<int>(command - devtree::kCmdTalkFirst);
  worker_.Post([&core = core_, id, mode, format] { return core.DeviceOperation(id, mode, format); }, this, [](int) {});
}

// ---- panel ----

void CDeviceDlg::OnCommand(int id, int code) {
  if (id == kExpandCommand || id == ids::device::kDeploy) {
    if (hooks_.expandPanel) hooks_.expandPanel(kTemplateId, expandFlag_);
    return;
  }
  CSkinDialog::OnCommand(id, code);
}

void CDeviceDlg::mousePressEvent(QMouseEvent* event) {
  const CRect title = CLoadBmp::ParseRectText(config_.DevicePanelLook.TiltleInfo.Position);
  const int y = event->position().toPoint().y();
  const int top = title.top, bottom = title.bottom > title.top ? title.bottom : kPanelTitleHeight;
  if (event->button() == Qt::LeftButton && y > top && y < bottom) OnCommand(kExpandCommand, 0);
  CSkinDialog::mousePressEvent(event);
}

}  // namespace tavix
