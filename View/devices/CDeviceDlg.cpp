/*
 * Builds the device panel's tree and keeps it in step with the core's device, decoder and server
 * tables. Its items carry a 32-bit tag of kind and value, and together with the parent's tag and
 * the depth this tells what an item stands for. RebuildTree makes everything anew, while OnMessage
 * passes login, stream and alarm output changes to handlers that touch just the items concerned.
 * deviceNodes_ points into the tree, so both must be cleared together. Logins are queued with the
 * host; output switching and talk commands run on worker_. Before Create has made the tree, the
 * login and stream handlers return at once.
 */
#include "View/devices/CDeviceDlg.h"

#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <cstring>
#include <functional>
#include <unordered_set>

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

// Places the tree below the title, at 26 + 4 = 30, and bounds the clickable title band when the
// look gives no usable rectangle.
constexpr int kPanelTitleHeight = 26;

// A COLORREF holds red in its lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
QColor ColourOf(COLORREF c) { return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu)); }

// Compares the untranslated type name. A type not listed here gets the DVR picture.
int TypeImage(const std::string& type) {
  if (type == "IPC") return CDeviceDlg::kImgIpc;
  if (type == "NVS") return CDeviceDlg::kImgNvs;
  if (type == "IPSD") return CDeviceDlg::kImgIpsd;
  if (type == "SVR") return CDeviceDlg::kImgSvr;
  if (type == "SVR_BS") return CDeviceDlg::kImgSvrBs;
  return CDeviceDlg::kImgDvr;
}

// A text field of a record, as the tree shows it.
template <size_t N>
QString TextOf(const char (&field)[N]) {
  // strnlen stops at the end of the array, so a field filled to its last byte without a terminator
  // is still read within bounds.
  return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, N)));
}

// Numbered("Display", 2, true) gives "Display 2", and with false "Display2".
std::string Numbered(const std::string& word, int number, bool spaced) {
  return word + (spaced ? " " : "") + std::to_string(number);
}

// An item of the panel's tree: its tag and image slot are members, and its picture is the
// slot's icon of the panel's list, so an item keeps no list of roles of its own.
class PanelItem final : public QTreeWidgetItem {
 public:
  // Lets SetImage recognise these items through type() without a cast.
  static constexpr int kType = QTreeWidgetItem::UserType + 1;

  // The icon list is held by reference, so it must outlive the item. Reloading the list changes
  // the pictures of existing items without touching them.
  PanelItem(const QString& text, uint32_t tag, int image, const std::vector<QIcon>& icons)
      : QTreeWidgetItem(QStringList(text), kType), tag_(tag), image_(image), icons_(icons) {}

  QVariant data(int column, int role) const override {
    if (column == 0) {
      if (role == CMyTreeCtrl::kTagRole) return QVariant::fromValue<uint32_t>(tag_);
      if (role == CDeviceDlg::kImageRole) return image_;
      // A slot of -1 or one past the list falls through to the base class, which has no picture
      // stored for it, so the item is drawn without one.
      if (role == Qt::DecorationRole && image_ >= 0 && static_cast<size_t>(image_) < icons_.size()) {
        return icons_[static_cast<size_t>(image_)];
      }
    }
    return QTreeWidgetItem::data(column, role);
  }

  // Has to take the same two roles as data(): a value stored by the base class would never be read
  // back, since data() answers from the members.
  void setData(int column, int role, const QVariant& value) override {
    if (column == 0 && role == CMyTreeCtrl::kTagRole) {
      Change(tag_, value.value<uint32_t>());
      return;
    }
    if (column == 0 && role == CDeviceDlg::kImageRole) {
      Change(image_, value.toInt());
      return;
    }
    QTreeWidgetItem::setData(column, role, value);
  }

 private:
  template <class T>
  void Change(T& field, T value) {
    // Setting the same value again sends no change signal, which spares the view a repaint when
    // states are repeated.
    if (field == value) return;
    field = value;
    // The base setData, which would normally notify the view, is bypassed for these roles, so the
    // change has to be announced here.
    emitDataChanged();
  }

  uint32_t tag_;
  int image_;
  const std::vector<QIcon>& icons_;
};

// Writes one line per item, parents before children, indented two spaces a level: an item at level
// 2 starts with four spaces, then its text, its tag as eight hex digits and its image slot.
void DumpItem(const QTreeWidgetItem* item, int level, std::string& out) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", CMyTreeCtrl::GetItemData(item));
  out += std::string(static_cast<size_t>(level) * 2, ' ') + item->text(0).toStdString() + " | " + hex + " | " +
         std::to_string(CDeviceDlg::ImageOf(item)) + "\n";
  for (int i = 0; i < item->childCount(); ++i) DumpItem(item->child(i), level + 1, out);
}

}  // namespace

// Sets up the members but makes no tree; Create does that and has to be called before the panel
// shows anything.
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

CDeviceDlg::~CDeviceDlg() {
  // Completions posted to the queue change tree items through this panel, so the queue is closed
  // before the tree is deleted.
  worker_.Close();
  // The items show pictures of icons_: the tree goes before the members.
  delete tree_;
  tree_ = nullptr;
}

// Whether an item may be dragged out of the tree, and whether a combo or edit box takes it.
static CMyTreeCtrl::DragRule DragRuleOf(IDeviceTreeCore& core, const TreeItemValues& values) {
  const uint32_t kind = KindOf(values.tag);
  // Items with a kind of their own are judged by that kind and by whether the NVR type is shown.
  // Plain items need a closer look, because groups, devices and channels share the plain kind.
  if (kind != devtree::kKindPlain) return CMyTreeCtrl::RuleForKind(kind, core.IsDeviceTypeShown("NVR") != 0);
  // A plain item moves when it is a video channel: below a device node that plays.
  int device = 0, channel = 0, stream = 0;
  const auto lookup = [&core](int id) {
    const DeviceInfo d = core.GetDevice(id);
    return devtree::DeviceKind{d.id != 0, GetText(d.type)};
  };
  // Depth 1 is a group, 2 a device and 3 a channel. The depth test comes first, so groups and
  // devices are turned down without a device lookup. ResolveChannelItem returns 0 when it finds a
  // channel.
  return {values.depth >= 3 && devtree::ResolveChannelItem(values, lookup, device, channel, stream) == 0, true};
}

// Makes the tree, connects it, loads the pictures, places it and fills it, in that order. The fill
// comes last because it needs the tree to exist.
bool CDeviceDlg::Create() {
  BindSkin(*skin_, WithTitleColours(MaskedPicturesOf(config_.DevicePanelLook), config_), 0, config_.LogoPath);

  tree_ = new CMyTreeCtrl(this);
  tree_->setObjectName(QString::number(kTreeId));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setIconSize(QSize(kIconSize, kIconSize));
  tree_->setFrameShape(QFrame::NoFrame);
  // Without this policy Qt does not emit customContextMenuRequested, and the right-click menu
  // would not open.
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  QPalette palette = tree_->palette();
  palette.setColor(QPalette::Base, ColourOf(CtlBackColor()));
  palette.setColor(QPalette::Window, ColourOf(CtlBackColor()));
  palette.setColor(QPalette::Text, Qt::white);
  tree_->setPalette(palette);
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& point) { OnRClickTree(point); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnDblClickTree(); });
  // A device whose last login failed says why under the pointer.
  tree_->SetToolTipText([this](const QTreeWidgetItem* item) {
    const TreeItemValues values = ValuesOf(item);
    const uint32_t kind = devtree::KindOf(values.tag);
    // Device nodes sit at depth 2. An empty string means no tip, which is also the answer when no
    // login failure is recorded.
    if (values.depth != 2 || (kind != devtree::kKindPlain && kind != devtree::kKindServerDevice)) return QString();
    const std::string why = core_.GetDeviceLoginFailure(devtree::DeviceIdOfItem(values));
    if (why.empty()) return QString();
    return item->text(0) + "\n" + QString::fromStdString(Tr("Login Faild!") + " (" + Tr(why) + ")");
  });
  // A drag carries the packed tag, parent tag and depth instead of an item pointer, so a drop that
  // arrives after a rebuild can still be resolved. ValuesOfMessage unpacks it.
  tree_->SetItemClassifier([this](const QTreeWidgetItem* item) {
    const TreeItemValues values = ValuesOf(item);
    return CMyTreeCtrl::DragItem{DragRuleOf(core_, values), devtree::PackItemValues(values)};
  });
  LoadImages();
  // The panel may already have its size, so the new tree is placed now instead of at the next
  // resize.
  resizeEvent(nullptr);
  tree_->show();
  RebuildTree();
  return true;
}

void CDeviceDlg::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  // A resize can arrive before Create has made the tree.
  if (tree_ == nullptr) return;
  const int left = 6, top = kPanelTitleHeight + 4;
  // A panel of 300 by 500 gives a tree of 285 by 467 (300 - 9 - 6 and 500 - 3 - 30). The lower
  // bound of 0 keeps a very small panel from asking for a negative size.
  tree_->setGeometry(left, top, std::max(0, width() - 9 - left), std::max(0, height() - 3 - top));
}

void CDeviceDlg::LoadImages() {
  icons_.clear();
  for (const int id : kIconIds) {
    const std::string path = platform::FindShippedFile("icon_" + std::to_string(id) + ".png", config_.ProgramDir);
    QPixmap pixmap;
    if (!path.empty()) pixmap.load(QString::fromStdString(path));
    // A missing file still adds an empty icon. Skipping it would shift the later slots, and the
    // kImg numbers would then name the wrong pictures.
    icons_.emplace_back(pixmap);
  }
}

// Gives -1 for a null item and for one that has no image slot.
int CDeviceDlg::ImageOf(const QTreeWidgetItem* item) {
  if (item == nullptr) return -1;
  const QVariant v = item->data(0, kImageRole);
  return v.isValid() ? v.toInt() : -1;
}

// Takes a null item without complaint; OnAllAlarmOutputs relies on this when an output's item is
// no longer in the tree.
void CDeviceDlg::SetImage(QTreeWidgetItem* item, int image) const {
  if (item == nullptr) return;
  item->setData(0, kImageRole, image);
  if (item->type() == PanelItem::kType) return;  // its picture follows the slot
  // An item of another class does not derive its picture from the slot, so the icon is set as
  // well.
  if (image >= 0 && static_cast<size_t>(image) < icons_.size()) item->setIcon(0, icons_[static_cast<size_t>(image)]);
}

// The item belongs to no tree yet. The caller owns it until it is added to a parent or to the
// tree.
QTreeWidgetItem* CDeviceDlg::NewItem(const QString& text, uint32_t tag, int image) const {
  return new PanelItem(text, tag, image, icons_);
}

// A null parent puts the item at the top level of the tree, which then owns it.
QTreeWidgetItem* CDeviceDlg::AddItem(QTreeWidgetItem* parent, const std::string& text, uint32_t tag, int image) {
  QTreeWidgetItem* item = NewItem(QString::fromStdString(text), tag, image);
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
  // Counts the item itself, so a group has depth 1, a device 2, a channel 3 and a range below a
  // multi-play group 4.
  for (const QTreeWidgetItem* i = item; i != nullptr; i = i->parent()) ++values.depth;
  return values;
}

// Takes either a packed drag value or a bare tag. The current item is tried first, since it
// settles a tag that several items share; otherwise the tag must be unique in the whole tree.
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
  // Tags do repeat: all device type groups carry the same one, and the first display of every
  // server is tagged with index 0. Such a tag gives empty values rather than a guess.
  return count == 1 ? ValuesOf(found) : TreeItemValues{};
}

bool CDeviceDlg::GetDeviceChannelFromItem(intptr_t item, int& deviceId, int& firstChannel, int& lastChannel) {
  return devtree::GetDeviceChannelFromItem(ValuesOfMessage(item), deviceId, firstChannel, lastChannel) == 0;
}

// Returns the resolver's code, where 0 means the item was resolved to a device, channel and stream
// type.
int CDeviceDlg::ResolveChannelItem(intptr_t item, int& deviceId, int& channel, int& streamType) {
  const auto lookup = [this](int id) {
    const DeviceInfo d = core_.GetDevice(id);
    return devtree::DeviceKind{d.id != 0, GetText(d.type)};
  };
  return devtree::ResolveChannelItem(ValuesOfMessage(item), lookup, deviceId, channel, streamType);
}

// Fills out only on success. Id 0 stands for no device, both for an item that names none and for a
// lookup that finds none, such as a device removed since the tree was built.
bool CDeviceDlg::GetSelectedDevice(DeviceInfo& out) {
  const TreeItemValues values = ValuesOf(tree_ ? tree_->currentItem() : nullptr);
  const int id = devtree::DeviceIdOfItem(values);
  if (id == 0) return false;
  const DeviceInfo device = core_.GetDevice(id);
  if (device.id == 0) return false;
  out = device;
  return true;
}

// Works in both directions: a selected device that is offline is queued for login instead.
void CDeviceDlg::LogoffSelectedDevice() {
  DeviceInfo device;
  if (GetSelectedDevice(device)) ToggleDeviceLogin(device);
}

// ---- building ----

struct CDeviceDlg::Fill {
  struct Range {
    QString label;
    uint32_t tag = 0;
    int code = 0;  // what a window showing a multi-play range holds as its channel
  };

  // The shown channels of one device, or of all (-1).
  Fill(IDeviceTreeCore& core, int deviceId) {
    // One query collects the shown pictures for the whole fill, so each channel costs a set lookup
    // instead of a call to the core.
    std::vector<SubWndInfo> pictures;
    core.FindWindowsShowing(pictures, deviceId, -1);
    for (const SubWndInfo& picture : pictures) shown.insert(Key(picture.deviceId, picture.channel));
  }
  static uint64_t Key(int deviceId, int channel) {
    // The device id takes the upper 32 bits and the channel the lower: device 3, channel 5 gives
    // 0x0000000300000005. Going through uint32_t first keeps a negative number from spreading its
    // sign bits over the other half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(deviceId)) << 32) | static_cast<uint32_t>(channel);
  }
  bool Shown(int deviceId, int channel) const { return shown.count(Key(deviceId, channel)) != 0; }

  const std::vector<Range>& MultiPlayRanges(int channels) {
    // Devices with the same channel count share one list. The returned reference stays valid when
    // other counts are added, because unordered_map does not move its elements.
    auto [found, added] = multiPlay.try_emplace(channels);
    if (added) {
      for (const devtree::RangeNode& range : devtree::MultiPlayRanges(channels)) {
        int device = 0, code = 0;
        // Describes the range as it would sit at depth 4 below a multi-play group. The parent tag
        // has device 0 because only the code is wanted here; the device result is dropped.
        devtree::GetMultiPlayFromItem({range.tag, MakeTag(devtree::kKindMultiPlay, 0), 4}, device, code);
        found->second.push_back({QString::fromStdString(range.label), range.tag, code});
      }
    }
    return found->second;
  }
  const std::vector<Range>& MultiChannelRanges(int channels) {
    auto [found, added] = multiChannel.try_emplace(channels);
    if (added) {
      for (const devtree::RangeNode& range : devtree::MultiChannelRanges(channels)) {
        // The code stays 0 because these ranges are drawn without a shown state.
        found->second.push_back({QString::fromStdString(range.label), range.tag, 0});
      }
    }
    return found->second;
  }

  // Translated once per fill and reused for all its devices.
  const QString multiPlayText = QString::fromStdString(Tr("MultiPlay"));
  const QString multiChannelText = QString::fromStdString(Tr("Multiply Channel"));
  const std::string alarmOutputText = Tr("Alarm Output");
  std::unordered_set<uint64_t> shown;  // Key(device, channel or multi-play code)
  std::unordered_map<int, std::vector<Range>> multiPlay, multiChannel;  // by channel count
};

void CDeviceDlg::RebuildTree() {
  if (tree_ == nullptr) return;
  // The map points at items that the next line deletes, so it is emptied first.
  deviceNodes_.clear();
  tree_->DeleteAllItems();
  QList<QTreeWidgetItem*> groups;
  std::vector<std::string> types;
  core_.ListDeviceTypes(types);
  std::vector<DeviceSummary> devices;
  core_.ListDeviceSummaries(devices);
  // Without types or devices no type group is made. Otherwise each listed type gets its group,
  // even when none of its devices match.
  if (!types.empty() && !devices.empty()) {
    Fill fill(core_, -1);
    for (const std::string& type : types) {
      QTreeWidgetItem* group =
          NewItem(QString::fromStdString(Tr(type)), MakeTag(devtree::kKindPlain, devtree::kGroupDeviceType), TypeImage(type));
      QList<QTreeWidgetItem*> nodes;
      for (const DeviceSummary& device : devices) {
        if (GetText(device.type) != type) continue;
        if (QTreeWidgetItem* node = NewDeviceNode(device, fill)) nodes.append(node);
      }
      group->addChildren(nodes);
      groups.append(group);
    }
    // The shown states come back as stream-state messages through the main window.
    core_.AnnounceOpenStreams();
  }
  // Decoders, and below them the servers, appear only for an operator who holds the matching
  // right.
  if (HasRight(RIGHT_NVD)) {
    std::vector<NvdDeviceInfo> decoders;
    core_.ListDecoders(decoders);
    if (!decoders.empty()) {
      QTreeWidgetItem* group =
          NewItem(QString::fromStdString(Tr("NVD")), MakeTag(devtree::kKindPlain, devtree::kGroupDecoders), kImgNvd);
      for (const NvdDeviceInfo& decoder : decoders) {
        QTreeWidgetItem* node = AddItem(group, GetText(decoder.title), MakeTag(devtree::kKindPlain, static_cast<uint32_t>(decoder.id)),
                                        decoder.loggedIn == 1 ? kImgOnline : kImgOffline);
        if (decoder.loggedIn == 1) AddDecoderDisplayNodes(node, decoder);
      }
      groups.append(group);
    }
  }
  if (HasRight(RIGHT_VORN)) {
    std::vector<VornServerInfo> servers;
    core_.ListVornServers(servers);
    if (!servers.empty()) {
      QTreeWidgetItem* group =
          NewItem(QString::fromStdString(Tr("VORN")), MakeTag(devtree::kKindPlain, devtree::kGroupServers), kImgVorn);
      for (const VornServerInfo& server : servers) {
        QTreeWidgetItem* node = AddItem(group, GetText(server.title), MakeTag(devtree::kKindPlain, static_cast<uint32_t>(server.id)),
                                        server.loggedIn == 1 ? kImgOnline : kImgOffline);
        if (server.loggedIn == 1) AddServerDisplayNodes(node, server);
      }
      groups.append(group);
    }
  }
  // The groups are filled while detached and inserted together, so the view is not notified for
  // every single item.
  tree_->addTopLevelItems(groups);
  RebuildExtScreenNodes();
  RefreshDevManageDlg();
}

QTreeWidgetItem* CDeviceDlg::NewDeviceNode(const DeviceSummary& device, Fill& fill) {
  // The caller leaves out a null node, so a record without an id or title does not appear in the
  // tree.
  if (device.id == 0 || device.title[0] == '\0') return nullptr;
  const bool server = GetText(device.type) == "NVR";
  QTreeWidgetItem* node = NewItem(TextOf(device.title),
                                  MakeTag(server ? devtree::kKindServerDevice : devtree::kKindPlain, static_cast<uint32_t>(device.id)),
                                  device.loggedIn == 1 ? kImgOnline : kImgOffline);
  // Recorded while the node is still outside the tree. OnChannelStateChanged looks nodes up here,
  // so it can find them before their group has been inserted.
  deviceNodes_.emplace(device.id, node);
  // Only a logged-in device has children; their channels and outputs come from its record.
  if (device.loggedIn == 1) node->addChildren(DeviceChildren(core_.GetDevice(device.id), fill));
  return node;
}

void CDeviceDlg::RefillDeviceNode(QTreeWidgetItem* node, const DeviceInfo& device) {
  if (device.id == 0 || device.title[0] == '\0' || node == nullptr) return;
  // takeChildren hands over ownership, so the children must be deleted here. The node itself is
  // kept, which keeps its entry in deviceNodes_ valid.
  qDeleteAll(node->takeChildren());
  SetImage(node, device.loggedIn == 1 ? kImgOnline : kImgOffline);
  // Goes by the record and not by the message that led here: if the device has dropped out again
  // meanwhile, the node stays empty and offline.
  if (device.loggedIn != 1) return;
  Fill fill(core_, device.id);
  node->addChildren(DeviceChildren(device, fill));
}

QList<QTreeWidgetItem*> CDeviceDlg::DeviceChildren(const DeviceInfo& device, Fill& fill) const {
  QList<QTreeWidgetItem*> children;
  const auto id = static_cast<uint32_t>(device.id);
  const bool server = GetText(device.type) == "NVR";
  // The count is limited to the array size before it is used as an index bound.
  const int count = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
  // Room for the channels, at most one range group and the alarm outputs.
  children.reserve(count + 2);
  for (int i = 0; i < count; ++i) {
    const ChannelInfo& channel = device.channels[i];
    // A record whose key was never filled in gets the key computed from its id and channel, so
    // stream messages can still find the item.
    const int32_t key = channel.key != 0 ? channel.key : MakeChannelKey(device.id, kChannelVideo, i);
    const uint32_t kind = server ? devtree::kKindServerChannel : devtree::kKindPlain;
    children.append(
        NewItem(TextOf(channel.name), MakeTag(kind, static_cast<uint32_t>(key)), fill.Shown(device.id, i) ? kImgShown : kImgIdle));
  }
  // Builds a group with its ranges and appends it. With shownImages set, a range is marked by
  // looking up its code in the place of a channel number.
  const auto addGroup = [&](const QString& text, uint32_t kind, const std::vector<Fill::Range>& ranges, bool shownImages) {
    QTreeWidgetItem* group = NewItem(text, MakeTag(kind, id), kImgOnline);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(ranges.size()));
    for (const Fill::Range& range : ranges) {
      items.append(NewItem(range.label, range.tag, shownImages && fill.Shown(device.id, range.code) ? kImgShown : kImgIdle));
    }
    group->addChildren(items);
    children.append(group);
  };
  // The two range groups exclude each other: a device with multi-play gets that one, and any other
  // gets the multi-channel group only when the configuration turns it on.
  if (device.multiPlay != 0) {
    const std::vector<Fill::Range>& ranges = fill.MultiPlayRanges(device.channelCount);
    if (!ranges.empty()) addGroup(fill.multiPlayText, devtree::kKindMultiPlay, ranges, true);
  } else if (config_.MulSubChannel != 0) {
    const std::vector<Fill::Range>& ranges = fill.MultiChannelRanges(device.channelCount);
    if (!ranges.empty()) addGroup(fill.multiChannelText, devtree::kKindMultiChannel, ranges, false);
  }
  // A count outside the range leaves the group out altogether, unlike the channel count, which is
  // clamped.
  if (device.alarmOutCount >= 1 && device.alarmOutCount <= kMaxAlarmOutputs) {
    QTreeWidgetItem* group =
        NewItem(QString::fromStdString(fill.alarmOutputText), MakeTag(devtree::kKindAlarmOutputs, id), kImgOnline);
    QList<QTreeWidgetItem*> outputs;
    outputs.reserve(device.alarmOutCount);
    for (int i = 0; i < device.alarmOutCount; ++i) {
      const AlarmChannelInfo& output = device.alarmOuts[i];
      // An output without a name is numbered from 1, so index 1 reads "Alarm Output 2" before
      // translation.
      const QString name =
          output.name[0] != '\0' ? TextOf(output.name) : QString::fromStdString(Numbered(fill.alarmOutputText, i + 1, true));
      // OnAllAlarmOutputs computes the same key to find this item again, so both must build it
      // alike.
      const int32_t key = MakeChannelKey(device.id, kChannelAlarmOut, i);
      outputs.append(NewItem(name, MakeTag(devtree::kKindAlarmOutput, static_cast<uint32_t>(key)),
                             output.state == 1 ? kImgOutputOn : kImgOutputOff));
    }
    group->addChildren(outputs);
    children.append(group);
  }
  return children;
}

void CDeviceDlg::AddDecoderDisplayNodes(QTreeWidgetItem* node, const NvdDeviceInfo& decoder) {
  // A repeated login message must not add the displays a second time.
  if (node->childCount() > 0) return;
  // The record's own display titles unless a hook gives others.
  std::vector<std::string> names;
  if (hooks_.decoderDisplayNames) {
    names = hooks_.decoderDisplayNames(decoder);
  } else if (decoder.DisplayCount >= 1 && decoder.DisplayCount <= kMaxNvdDisplays) {
    for (int i = 0; i < decoder.DisplayCount; ++i) names.push_back(GetText(decoder.displayTitles[i]));
  }
  // No names, or more than four, add nothing; the list is not cut down to four.
  if (names.empty() || names.size() > 4) return;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = names[i].empty() ? Numbered(Tr("Display"), static_cast<int>(i) + 1, true) : names[i];
    AddItem(node, name, devtree::DecoderDisplayTag(decoder.id, static_cast<int>(i)), kImgDisplay);
  }
}

// Appends without looking for existing children, so a caller refreshing a node has to clear it
// first, as OnServerLoginChanged does.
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
      // takeTopLevelItem detaches the root and delete frees it with its children. The loop stops
      // there, as the remaining indexes have shifted and there is one such root at most.
      delete tree_->takeTopLevelItem(i);
      break;
    }
  }
  const std::vector<ExtScreenEntry> screens = host_.ExtScreens();
  if (screens.empty()) return;
  QTreeWidgetItem* root = AddItem(nullptr, Tr("Extend Screen"), MakeTag(devtree::kKindExtScreenRoot, 0), kImgOnline);
  for (size_t i = 0; i < screens.size(); ++i) {
    // The tag holds the index in the host's full list, not among the enabled screens: if the first
    // is disabled and the second enabled, the item gets 1.
    if (screens[i].enabled) AddItem(root, screens[i].name, MakeTag(devtree::kKindExtScreen, static_cast<uint32_t>(i)), kImgDisplay);
  }
  // With no screen enabled the root goes again; deleting a QTreeWidgetItem also takes it out of
  // its tree.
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
  // For login messages wParam is the id and lParam the new state. A stream message carries a
  // channel or range code in wParam, and the alarm output message carries the value to set.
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

// Returns null when the device has no node or no outputs below it, as is the case while it is
// offline.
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
    // Each device type has its own group with this same tag, so the search goes on through all of
    // them.
    if (CMyTreeCtrl::GetItemData(group) != MakeTag(devtree::kKindPlain, devtree::kGroupDeviceType)) continue;
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* node = group->child(i);
      const int nodeId = static_cast<int>(ValueOf(CMyTreeCtrl::GetItemData(node)));
      const DeviceInfo device = core_.GetDevice(nodeId);
      if (device.id == 0) break;  // the table changed under the tree: the rest of the group is stale
      if (nodeId != id) continue;
      // State 1 rebuilds the children from the current record. Any other state removes them and
      // tells the operator that the device is offline.
      if (state == 1) {
        RefillDeviceNode(node, device);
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
      // The decoder is read anew from the core. If the table no longer knows the node's id, the
      // tree is out of date and the search ends.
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
      // Cleared for both states, because AddServerDisplayNodes would otherwise add the displays
      // again on a repeated login.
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
  // A state other than 0 to 3 shows the online picture.
  const int image = state == 0 ? kImgIdle : state == 1 ? kImgShown : state == 2 ? kImgState2 : state == 3 ? kImgState3 : kImgOnline;
  const bool block = code > 1000000000;
  // Two encodings share this parameter. Code 12000003 is a channel key of device 1200 (divided by
  // 10000), while 1200000004 is device 1200 with range code 4 (divided by 1000000).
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
        // The range's code is worked out from its tag and its parent, the same way Fill does it
        // when the tree is built.
        if (rangeCode == static_cast<int>(code % 1000000)) {
          SetImage(child->child(r), image);
          return;
        }
      }
      return;
    }
    const uint32_t kind = KindOf(tag);
    // The kind has to be checked along with the value, because the group nodes beside the channels
    // carry the bare device id as their value.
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
    // Id and count are copied so the queued calls depend neither on this loop's list nor on the
    // panel; they use the core alone.
    const int id = device.id;
    const int count = device.alarmOutCount;
    worker_.Post(
        [&core = core_, id, count, on] {
          int failures = 0;
          // A failed output does not stop the rest; each one is tried and the failures are added
          // up.
          for (int i = 0; i < count; ++i) failures += core.SetAlarmOutput(id, i, on) != 0 ? 1 : 0;
          return failures;
        },
        this,
        [this, id, count](int) {
          // The failure count is ignored and the states are read again, so after a partial failure
          // the items still show what the core reports. Both bounds matter: if 4 outputs were
          // switched and the device now has 2, two items are updated.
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
  // The login is only queued here; its outcome arrives later as a login-state message that updates
  // the node.
  if (device.loggedIn != 1) {
    host_.QueueDeviceLogin(device);
    return;
  }
  // A successful logout shows no notice from here, and this method leaves the tree as it is.
  if (core_.LogoutDevice(device.id, 1) != 0) {
    host_.PopupNotice(Tr("Device Login:"), Tr("Logoff Faild!") + "\r\n" + core_.GetDeviceLoginErrorText(device.id));
  }
}

void CDeviceDlg::ToggleDecoderLogin(const NvdDeviceInfo& decoder) {
  if (decoder.loggedIn != 1) {
    host_.QueueNvdLogin(decoder);
    // The operation window opens right after the login is queued, without waiting for its result.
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
  // A checked menu entry sends mode 3 and an unchecked one mode 2. The format is the offset from
  // the first talk command, so kCmdTalkFirst + 2 on a checked entry calls DeviceOperation(id, 3,
  // 2).
  const int mode = checked ? 3 : 2;
  const int format = static_cast<int>(command - devtree::kCmdTalkFirst);
  worker_.Post([&core = core_, id, mode, format] { return core.DeviceOperation(id, mode, format); }, this, [](int) {});
}

// ---- panel ----

void CDeviceDlg::OnCommand(int id, int code) {
  // These two commands end here even when no expand hook is set; other commands go on to the base
  // class.
  if (id == kExpandCommand || id == ids::device::kDeploy) {
    if (hooks_.expandPanel) hooks_.expandPanel(kTemplateId, expandFlag_);
    return;
  }
  CSkinDialog::OnCommand(id, code);
}

void CDeviceDlg::mousePressEvent(QMouseEvent* event) {
  const CRect title = CLoadBmp::ParseRectText(config_.DevicePanelLook.TiltleInfo.Position);
  const int y = event->position().toPoint().y();
  // Without a usable rectangle the band ends at 26. Both comparisons below are strict, so a band
  // from 0 to 26 reacts to y from 1 to 25, across the full width of the panel.
  const int top = title.top, bottom = title.bottom > title.top ? title.bottom : kPanelTitleHeight;
  if (event->button() == Qt::LeftButton && y > top && y < bottom) OnCommand(kExpandCommand, 0);
  CSkinDialog::mousePressEvent(event);
}

}  // namespace tavix
