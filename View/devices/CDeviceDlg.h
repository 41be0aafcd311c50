#pragma once
// The device tree panel of the right bar: one tree of the operator's devices grouped by
// type, the network decoders, the decoder servers and the extended screens. From it the
// operator logs devices in and out, opens video, switches alarm outputs, renames channels
// and opens the device windows. Items carry tags (DeviceTreeTags.h); the context menus are
// built by DeviceTreeMenus.h and tracked through the modal seam; calls that reach a device
// run in order on the panel's device-call queue and report back here.
#include <QList>
#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "View/devices/DeviceTreeTags.h"
#include "View/devices/DeviceTreeWindows.h"
#include "core/DeviceSummary.h"
#include "core/decoders/DecoderRecords.h"
#include "platform/AppMessages.h"
#include "ui/CSkinDialog.h"
#include "ui/DeviceCallQueue.h"
#include "ui/IDeviceDlg.h"

class QIcon;
class QMouseEvent;
class QTreeWidgetItem;

namespace tavix::ui {
class MenuModel;
}

namespace tavix {

class CClientConfig;
class CDeviceSkin;
class CDevConfigDlg;
class CDevHealthDlg;
class CDevManageDlg;
class CDeviceInfoSimpleDlg;
class CMyTreeCtrl;
class IDeviceTreeCore;
class IDeviceTreeHost;

class CDeviceDlg : public CSkinDialog, public IDeviceDlg {
 public:
  static constexpr int kTemplateId = 138;
  static constexpr int kTreeId = 1009;
  static constexpr int kExpandCommand = 2417;
  // The item data role that holds an item's image index.
  static constexpr int kImageRole = Qt::UserRole + 2;

  // Image list slots.
  enum TreeImage : int {
    kImgOnline = 0,
    kImgShown = 1,
    kImgOffline = 2,
    kImgIdle = 3,
    kImgState3 = 4,
    kImgState2 = 5,
    kImgDisplay = 8,
    kImgDvr = 9,
    kImgSvr = 10,
    kImgIpc = 11,
    kImgNvd = 12,
    kImgNvs = 13,
    kImgSvrBs = 14,
    kImgIpsd = 15,
    kImgVorn = 16,
    kImgOutputOn = 17,
    kImgOutputOff = 18,
  };
  // The icon resource of each slot: the picture "icon_<id>.png" of the shipped resources.
  static constexpr std::array<int, 19> kIconIds = {151, 235, 209, 229, 230, 231, 232, 227, 250, 253,
                                                   252, 204, 254, 255, 251, 258, 259, 271, 272};
  static constexpr int kIconSize = 20;

  // What other windows provide once they exist (each may be empty).
  struct Hooks {
    // The decoder display menu (packed item values); -1 when not a decoder display.
    std::function<int(intptr_t item)> showDisplayMenu;
    // The extended-screen menu of a screen (-1 for the root); -1 when no menu was shown.
    std::function<int(int screen)> showExtScreenMenu;
    // Display names of a logged-in decoder (at most 4 make children; empty: the record's
    // display titles) and server.
    std::function<std::vector<std::string>(const NvdDeviceInfo&)> decoderDisplayNames;
    std::function<std::vector<std::string>(const VornServerInfo&)> serverDisplayNames;
    // The right bar expands or collapses the panel (id 138, flag).
    std::function<void(int panel, int flag)> expandPanel;
  };

  // The panel sees the core through its view; the windows it opens are made by windows.
  CDeviceDlg(IDeviceTreeCore& core, DeviceTreeWindows windows, CClientConfig& config, IDeviceTreeHost& host,
             QWidget* parent = nullptr);
  // The same with the windows made from the same core, which implements both views.
  template <class Core>
  CDeviceDlg(Core& core, CClientConfig& config, IDeviceTreeHost& host, QWidget* parent = nullptr)
      : CDeviceDlg(core, MakeDeviceTreeWindows(core, config), config, host, parent) {}
  ~CDeviceDlg() override;

  // Binds the skin, makes the tree and the image list and builds the tree.
  bool Create();
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  CMyTreeCtrl& Tree() { return *tree_; }
  DeviceCallQueue& Worker() { return worker_; }

  // ---- IDeviceDlg ----
  QWidget* Window() override { return this; }
  QObject* Receiver() override { return &receiver_; }
  bool GetDeviceChannelFromItem(intptr_t item, int& deviceId, int& firstChannel, int& lastChannel) override;
  int ResolveChannelItem(intptr_t item, int& deviceId, int& channel, int& streamType) override;
  void ShowDevManageDlg() override;
  void ShowHealthReport() override;
  bool GetSelectedDevice(DeviceInfo& out) override;
  void LogoffSelectedDevice() override;
  // Closes the windows the panel opened (the main window's close-all).
  void ClosePopups() override;
  void RebuildTree() override;
  int OnDeviceFoundMessage() override;
  int AppendTalkFormatMenu(const DeviceInfo& device, ui::MenuModel& menu) override;
  void OnTalkFormatCommand(const DeviceInfo& device, uint32_t command, bool checked) override;
  void RefreshStatus() override;

  // ---- the panel's operations ----
  // The device status panel for a device ("" kind), a decoder ("NVD") or a decoder server
  // ("VORN"): 0; -1 without a maker for it.
  int ShowDeviceStatus(int id, const std::string& kind);
  // The configuration window of a device: 0; -1 without the right or a maker.
  int ShowDevConfig(int deviceId);
  // Renames the alarm inputs of a device (mode 0), the displays of a decoder (1) or of a
  // decoder server (2); the names are stored in order off the UI thread.
  int RenameDisplays(int id, int mode);
  // The windows the panel made on first use (null until then).
  CDevManageDlg* DevManageDialog() const { return devManage_.get(); }
  CDevHealthDlg* HealthDialog() const { return health_.get(); }
  CDeviceInfoSimpleDlg* StatusDialog() const { return status_.get(); }
  CDevConfigDlg* ConfigDialog() const { return devConfig_.get(); }
  void ToggleDeviceLogin(const DeviceInfo& device);
  void ToggleDecoderLogin(const NvdDeviceInfo& decoder);
  void ToggleVornServerLogin(const VornServerInfo& server);

  // The values of a tree item, and of a number a message carries (packed values, or a bare
  // tag from the tree's drag code, matched against the current and then every item).
  static devtree::TreeItemValues ValuesOf(const QTreeWidgetItem* item);
  devtree::TreeItemValues ValuesOfMessage(intptr_t item) const;

  // ---- handlers (public for the right bar and tests) ----
  void OnRClickTree(QPoint viewportPoint);
  void OnDblClickTree();
  int ToggleAlarmOutputItem(QTreeWidgetItem* item);
  int OpenMultiPlayItem(QTreeWidgetItem* item);
  int OpenChannelRangeItem(QTreeWidgetItem* item);
  int OpenServerChannelItem(QTreeWidgetItem* item);
  void OnDeviceLoginChanged(int id, int state);
  void OnDecoderLoginChanged(int id, int state);
  void OnServerLoginChanged(int id, int state);
  void OnChannelStateChanged(intptr_t code, int state);
  void OnAllAlarmOutputs(int on);

  // The tree as text: one line per item, indented two blanks per level,
  // "text | tag in hex | image".
  std::string DumpTree() const;
  // The image slot of an item (-1 for none).
  static int ImageOf(const QTreeWidgetItem* item);

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  void OnCommand(int id, int code) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
  void LoadImages();
  void SetImage(QTreeWidgetItem* item, int image) const;
  // Items are made apart from the tree and go in by whole lists: one model insert per list.
  QTreeWidgetItem* NewItem(const QString& text, uint32_t tag, int image) const;
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const std::string& text, uint32_t tag, int image);
  // What one fill looks up once (the node texts, the shown channels, the ranges).
  struct Fill;
  // A device's node with its children, not yet in the tree; null for a record without an
  // id or a title.
  QTreeWidgetItem* NewDeviceNode(const DeviceSummary& device, Fill& fill);
  // The children of a logged-in device's node, in the tree's order.
  QList<QTreeWidgetItem*> DeviceChildren(const DeviceInfo& device, Fill& fill) const;
  // A device node in the tree made again for the device's login state.
  void RefillDeviceNode(QTreeWidgetItem* node, const DeviceInfo& device);
  void AddDecoderDisplayNodes(QTreeWidgetItem* node, const NvdDeviceInfo& decoder);
  void AddServerDisplayNodes(QTreeWidgetItem* node, const VornServerInfo& server);
  void RebuildExtScreenNodes();
  // A visible device list editor is refreshed; without the right to manage devices it is
  // closed and dropped.
  void RefreshDevManageDlg();
  QTreeWidgetItem* FindDeviceNode(int deviceId) const;
  QTreeWidgetItem* FindOutputItem(int deviceId, int outputKey) const;
  void Notice(const std::string& text);
  void OfflineNotice(const std::string& title, int id, const std::string& ip);

  // Menus.
  void RunChannelCommand(uint32_t command, uint32_t tag, const std::string& text, int deviceId);
  void RunNodeCommand(uint32_t command, const ui::MenuModel& menu, uint32_t group, int id);
  void RunGeneralCommand(uint32_t command);
  void ServerDisplayMenu(QTreeWidgetItem* item, QPoint screenPoint);
  void RenameChannel(uint32_t tag, const std::string& text, int deviceId);
  void RefreshServerDisplays(int serverId);
  void RefreshDecoderDisplays(int decoderId);
  void SwitchOutput(int deviceId, int outputKey, int on);
  void Reboot(const DeviceInfo& device);
  void SyncTime(const DeviceInfo& device);

  IDeviceTreeCore& core_;
  DeviceTreeWindows windows_;
  CClientConfig& config_;
  IDeviceTreeHost& host_;
  Hooks hooks_;
  std::unique_ptr<CDeviceSkin> skin_;
  CMyTreeCtrl* tree_ = nullptr;
  std::vector<QIcon> icons_;
  // Device nodes by device id, as the last rebuild made them (nodes live until the next).
  std::unordered_map<int, QTreeWidgetItem*> deviceNodes_;
  int expandFlag_ = 1;
  // The windows it opens and what they reach in other windows (CDeviceDlgWindows.cpp).
  class WindowsHost;
  std::unique_ptr<WindowsHost> windowsHost_;
  std::unique_ptr<CDevManageDlg> devManage_;
  std::unique_ptr<CDevHealthDlg> health_;
  std::unique_ptr<CDeviceInfoSimpleDlg> status_;
  std::unique_ptr<CDevConfigDlg> devConfig_;
  platform::AppMessageReceiver receiver_{
      [this](uint32_t message, intptr_t wParam, intptr_t lParam) { OnMessage(message, wParam, lParam); }};
  // Last: closed before anything it reports to goes (the destructor closes it first, waiting
  // at most the SDK's wait time).
  DeviceCallQueue worker_;
};

}  // namespace tavix
