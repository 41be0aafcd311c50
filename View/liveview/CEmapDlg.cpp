/*
 * Turns the device table into marked map items, and clicks on those items back into devices and
 * channels. The two directions meet in the item id text, so the ids built for marking and flashing
 * must stay readable by ParseItemKey or SplitItemId. Create makes the viewer first; ReloadMap then
 * loads the operator's map and has RefreshNodes mark it, while login messages and alarms touch one
 * device at a time. Viewer events end in the host, for the main window and other dialogs, or in
 * the video pop-up, which is made at its first use.
 */
#include "View/liveview/CEmapDlg.h"

#include <QCursor>
#include <QMouseEvent>
#include <algorithm>
#include <charconv>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "View/liveview/CEmapVideoDlg.h"
#include "View/liveview/EmapDialogFrame.h"
#include "View/liveview/EmapHost.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/IEmapCore.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

constexpr int kOnline = 1;
constexpr int kOffline = 2;

// The upper bound is exclusive. This test also decides whether a bare number is a device id or a
// longer channel key.
bool IsDeviceId(int64_t value) { return value >= kMinDeviceId && value < kMaxDeviceId; }

// The whole text as a decimal number; false for anything else (signs, blanks, letters).
bool ParseDecimal(const std::string& text, int64_t& value) {
  // Eighteen digits always fit an int64_t, so overflow cannot happen below; longer text is
  // refused.
  if (text.empty() || text.size() > 18) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so "12x" leaves ptr before the end.
  // It would accept a leading minus, which is why that is tested apart.
  return ec == std::errc() && ptr == end && text.front() != '-';
}

bool IsNetworkCamera(const DeviceInfo& device) { return GetText(device.type) == "IPC"; }

std::string AlarmInputId(int32_t deviceId, int index) { return std::to_string(deviceId) + "A" + std::to_string(index); }

struct MapItem {
  std::string id;
  std::string name;
};

// What the map shows of a device: the network camera itself or the device's channels, and
// its alarm inputs.
struct DeviceItems {
  int32_t deviceId = 0;
  bool loggedIn = false;
  std::vector<MapItem> cameras;
  std::vector<MapItem> alarmInputs;
};

// A network camera becomes one item under its bare device id, other devices one item per channel.
// Both loops stop at the record's count or the array size, whichever comes first.
DeviceItems ItemsOf(const DeviceInfo& device) {
  DeviceItems items;
  items.deviceId = device.id;
  items.loggedIn = device.loggedIn != 0;
  if (IsNetworkCamera(device)) {
    items.cameras.push_back({std::to_string(device.id), GetText(device.title)});
  } else {
    for (int c = 0; c < device.channelCount && c < kMaxDeviceChannels; ++c) {
      const ChannelInfo& channel = device.channels[c];
      // A channel key is the device id times 10000 plus the channel, such as 10010002, so a key of
      // 1000 or less names no device and gives no item.
      if (channel.key <= 1000) continue;
      items.cameras.push_back({std::to_string(channel.key), GetText(channel.name)});
    }
  }
  for (int a = 0; a < device.alarmInCount && a < kMaxAlarmInputs; ++a) {
    const AlarmChannelInfo& input = device.alarmIns[a];
    if (input.key == 0) continue;
    // The id comes from the input's own key, not from the loop position, so that it matches the id
    // FlashAlarmItem builds from device and index.
    items.alarmInputs.push_back(
        {AlarmInputId(ChannelKeyDevice(input.key), ChannelKeyIndex(input.key)), GetText(input.name)});
  }
  return items;
}

// Offline items are enabled as well; they differ from online ones in the state value alone.
void MarkItems(CAtlasviewerctrl& viewer, const DeviceItems& items, int state) {
  for (const MapItem& camera : items.cameras) {
    viewer.EnableCameraNode(camera.id, 1, 0);
    viewer.SetNodeInfo(camera.id, EmapNodeInfo{camera.name, -1, state, {}});
  }
  for (const MapItem& input : items.alarmInputs) {
    viewer.EnableAlarmDevNode(input.id, 1, 0);
    viewer.SetNodeInfo(input.id, EmapNodeInfo{input.name, -1, state, {}});
  }
}

}  // namespace

CEmapDlg::CEmapDlg(IEmapCore& core, CClientConfig& config, IEmapHost& host, QWidget* parent)
    : CEmapFrameDialog(kClose, kSizeSwitch, parent), core_(core), config_(config), host_(host) {
  setObjectName(QStringLiteral("CEmapDlg"));
  receiver_ = std::make_unique<platform::AppMessageReceiver>([this](uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == platform::WM_DEVICE_LOGIN_STATE) OnDeviceLoginState(static_cast<int>(wParam), lParam == 1);
  });
}

CEmapDlg::~CEmapDlg() {
  // PlayChannel gave the core a window handle of the pop-up, so the core's video is closed while
  // that window still exists.
  if (videoDlg_) core_.CloseEmapWindowVideo(0);
  videoDlg_.reset();
}

bool CEmapDlg::Create() {
  // A second call changes nothing, so the skin, callbacks and frame are set up once.
  if (viewer_.Widget() != nullptr) return true;
  BindSkin(skin_, config_.Emap.MainSettings, 0, config_.LogoPath);
  if (width() < 64 || height() < 80) resize(900, 640);
  QWidget* control = viewer_.Create(this, kViewerId);
  ApplyControlColours(control);
  viewer_.onCameraDoubleClicked = [this](int32_t value, const std::string& id) { OnCameraDoubleClicked(value, id); };
  viewer_.onRBtnDownOnCtrl = [this](int32_t hit, int32_t type, const std::string& id, int32_t selected) {
    OnRBtnDownOnCtrl(hit, type, id, selected);
  };
  SetUpEmapFrame(this, control, {kClose, kSizeSwitch}, ResizeInfo());
  FitTitleStrip();
  SetDraggable(true);
  control->show();
  hide();
  return true;
}

// ---- item ids ----

int32_t CEmapDlg::ParseItemKey(const std::string& id) {
  int64_t value = 0;
  if (!ParseDecimal(id, value)) return 0;
  // A bare device id becomes the key of its channel 0: 1003 gives 10030000.
  if (IsDeviceId(value)) value *= 10000;
  // 10010002 passes, with device 1001 and kind digit 0; 10011002 fails because its kind digit is
  // 1.
  if (!IsDeviceId(value / 10000) || (value % 10000) / 1000 != 0) return 0;
  return static_cast<int32_t>(value);
}

bool CEmapDlg::SplitItemId(const std::string& id, int32_t& device, int32_t& index) {
  int64_t deviceValue = 0;
  int64_t indexValue = 0;
  // "1001A0" splits into device 1001 and input 0. Both halves must be plain numbers, so "1001A"
  // and "A0" are refused.
  if (const size_t a = id.find('A'); a != std::string::npos) {
    if (!ParseDecimal(id.substr(0, a), deviceValue) || !ParseDecimal(id.substr(a + 1), indexValue)) return false;
  } else {
    int64_t value = 0;
    if (!ParseDecimal(id, value)) return false;
    if (IsDeviceId(value)) {
      deviceValue = value;
    } else {
      deviceValue = value / 10000;
      // The last three digits are the index and the kind digit is dropped, so unlike ParseItemKey
      // this accepts a key of another kind: 10011002 gives device 1001, index 2.
      indexValue = value % 1000;
    }
  }
  // The outputs are written after this check, so a refused id leaves the caller's values as they
  // were.
  if (!IsDeviceId(deviceValue) || indexValue >= 1000) return false;
  device = static_cast<int32_t>(deviceValue);
  index = static_cast<int32_t>(indexValue);
  return true;
}

// ---- the map ----

void CEmapDlg::ReloadMap() {
  viewer_.EnableIconZoom(config_.EmapScaleNode);
  viewer_.SetImgPath(config_.EMapImageDir);
  viewer_.LoadXMLFile(config_.EMapFile);
  TAVIX_LOG_INFO("e-map pictures " + config_.EMapImageDir + ", map " + config_.EMapFile);
  // Marking follows loading, so that the marks go to the items of the new map.
  RefreshNodes();
}

void CEmapDlg::ReleaseMap() {
  viewer_.ClearNodeRight();
  viewer_.LoadXMLFile("");
}

void CEmapDlg::MarkDevice(const DeviceInfo& device, int state) { MarkItems(viewer_, ItemsOf(device), state); }

// Starts from a cleared viewer, so a device that has left the table loses its marks too.
void CEmapDlg::RefreshNodes() {
  viewer_.ClearNodeRight();
  // The items are read under the table's lock and marked after it, in the device list's
  // order (title, then id).
  std::vector<std::pair<std::string, DeviceItems>> devices;
  core_.VisitDevices([&devices](const DeviceInfo& device) {
    devices.emplace_back(GetText(device.title), ItemsOf(device));
  });
  std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first, a.second.deviceId) < std::tie(b.first, b.second.deviceId);
  });
  for (const auto& [title, items] : devices) MarkItems(viewer_, items, items.loggedIn ? kOnline : kOffline);
  viewer_.RefreshCurrentMap();
}

void CEmapDlg::OnDeviceLoginState(int deviceId, bool online) {
  const DeviceInfo device = core_.GetDevice(deviceId);
  // A record with id 0 means the table has no such device, and nothing is marked.
  if (device.id == 0) return;
  MarkDevice(device, online ? kOnline : kOffline);
  viewer_.RefreshCurrentMap();
}

// Does nothing before Create has made the viewer, for an unknown device, or for a kind other than
// 0 and 1. An alarm input needs no device record, as its id follows from the arguments.
void CEmapDlg::FlashAlarmItem(int deviceId, int index, int kind) {
  if (viewer_.Widget() == nullptr) return;
  if (kind == 1) {
    viewer_.FlashInMap(kItemAlarmInput, AlarmInputId(deviceId, index));
    return;
  }
  if (kind != 0) return;
  const DeviceInfo device = core_.GetDevice(deviceId);
  if (device.id == 0) return;
  // The code the node was enabled by: a network camera's device id, else the channel key
  // (a speed dome too).
  if (IsNetworkCamera(device)) {
    viewer_.FlashInMap(kItemAlarmDevice, std::to_string(deviceId));
  } else {
    viewer_.FlashInMap(kItemCamera, std::to_string(MakeChannelKey(deviceId, kChannelVideo, index)));
  }
}

// ---- viewer events ----

void CEmapDlg::OnCameraDoubleClicked(int32_t, const std::string& id) {
  const int32_t key = ParseItemKey(id);
  if (key == 0) return;
  const DeviceInfo device = core_.GetDevice(ChannelKeyDevice(key));
  // An unknown device, a type that is not shown or a device that is not logged in makes the double
  // click do nothing.
  if (device.id == 0 || core_.IsDeviceTypeShown(GetText(device.type)) == 0 || device.loggedIn == 0) return;
  host_.OpenChannelVideo(-1, device.id, ChannelKeyIndex(key), 0);
}

// Builds the menu from the operator's right, the item hit and the device found, then runs the
// chosen command. The titles are looked up before the menu opens, so the channel attribute dialog
// gets the names as they were at the click.
void CEmapDlg::OnRBtnDownOnCtrl(int32_t hit, int32_t nodeType, const std::string& id, int32_t) {
  ui::MenuModel menu;
  if (HasRight(RIGHT_EMAP_CONFIG)) menu.AppendMenu(ui::MF_STRING, kCmdEmapConfig, Tr("EMap Config"));
  std::string deviceTitle;
  std::string itemName;
  if (hit == 1) {
    int32_t device = 0;
    int32_t index = 0;
    if (SplitItemId(id, device, index)) {
      const DeviceInfo record = core_.GetDevice(device);
      if (record.id != 0) {
        deviceTitle = GetText(record.title);
        if (nodeType == kItemAlarmInput) {
          // The index comes from the map's text, so it is checked against both the device's count
          // and the array size. Outside them the name stays empty and the command is still
          // offered.
          if (index < record.alarmInCount && index < kMaxAlarmInputs) itemName = GetText(record.alarmIns[index].name);
        } else if (nodeType != kItemAlarmDevice && index < record.channelCount && index < kMaxDeviceChannels) {
          itemName = GetText(record.channels[index].name);
        }
      }
    }
    if (nodeType != 4) menu.AppendMenu(ui::MF_STRING, kCmdChannelAttr, Tr("Channel Attribute"));
  }
  if (nodeType != kItemAlarmInput) {
    const int32_t key = ParseItemKey(id);
    // An id that is no camera key gives an empty record, whose id 0 keeps the play command out of
    // the menu.
    const DeviceInfo device = key != 0 ? core_.GetDevice(ChannelKeyDevice(key)) : DeviceInfo{};
    if (device.id != 0 && core_.IsDeviceTypeShown(GetText(device.type)) != 0) {
      menu.AppendMenu(ui::MF_STRING, kCmdPlayExclusive, Tr("Play In Exclusive Video Window"));
    }
  }
  if (menu.GetMenuItemCount() == 0) return;
  switch (ui::ModalTrackMenu(menu, QCursor::pos(), this)) {
    case kCmdEmapConfig:
      host_.ShowEmapManageDlg();
      break;
    case kCmdChannelAttr:
      host_.ShowChannelAttr(deviceTitle, itemName);
      break;
    case kCmdPlayExclusive:
      PlayInExclusiveWindow(id);
      break;
    default:
      break;
  }
}

void CEmapDlg::PlayInExclusiveWindow(const std::string& id) {
  const int32_t key = ParseItemKey(id);
  if (key == 0) return;
  const DeviceInfo device = core_.GetDevice(ChannelKeyDevice(key));
  // The record is fetched again because the device may have logged out while the menu was open.
  if (device.id == 0 || device.loggedIn == 0) return;
  if (!videoDlg_) videoDlg_ = std::make_unique<CEmapVideoDlg>(core_, config_, host_.MainWindow());
  if (!videoDlg_->Create()) return;
  videoDlg_->hide();
  videoDlg_->show();
  videoDlg_->raise();
  videoDlg_->activateWindow();
  // Playing comes last, when the pop-up is made and shown. The result is not used, so the pop-up
  // stays open after a failure too.
  videoDlg_->PlayChannel(device.id, ChannelKeyIndex(key), 0);
}

// ---- window ----

void CEmapDlg::OnCloseButton() {
  // The dialog is hidden, not destroyed, so the viewer keeps its map and marks for the next
  // opening.
  viewer_.HidePanel(0);
  hide();
}

}  // namespace tavix
