#pragma once
// The decoder operation window: the operator's decoders and the device table's video
// sources on the left; on the right one video-window control per TV output of the shown
// decoder, each split into the four decode channels that feed it. A source channel dragged
// onto a sub-window, double-clicked in the source tree or pasted is written into that
// decode channel and applied on the decoder; a double click on an output switches it
// between its four channels and one channel full screen. The same area can show the tour,
// decode-tour and TV-adjust pages instead. The window also logs decoders in and out and
// bridges a talk between a decoder and a source device.
//
// Calls that wait on a decoder or a device run on the window's ordered worker; their
// results come back to the UI thread, where the window redraws.
#include <QIcon>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "View/decoders/INvdOperatePages.h"
#include "core/DeviceInfo.h"
#include "core/decoders/DecoderRecords.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "ui/CSkinDialog.h"
#include "ui/DeviceCallQueue.h"
#include "ui/TitleDialogSkins.h"
#include "platform/AppMessages.h"

class QTreeWidgetItem;

namespace tavix {

class CClientConfig;
class CMyTreeCtrl;
class INvdOperateCore;

// What the window asks of the main window; empty defaults.
class INvdOperateHost {
 public:
  virtual ~INvdOperateHost() = default;
  // The main window's slide-in notice.
  virtual void PopupNotice(const std::string& /*title*/, const std::string& /*text*/) {}
  // The start-up worker's decoder login queue (the login's notice comes from there).
  virtual void QueueDecoderLogin(const NvdDeviceInfo& /*decoder*/) {}
  // The decoder list editor, as the bottom bar opens it.
  virtual void ShowNvdManageDlg() {}
};

class CNvdOperateDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 198;
  // Control ids.
  static constexpr int kDecoderTree = 1082, kLogin = 1087, kLogout = 1088, kDeviceManage = 1011,
                       kStreamType = 1937, kSourceTree = 1083, kOperate = 1084, kTour = 1086, kDecodeTour = 1965,
                       kTvAdjust = 1008, kPageArea = 1080;
  // The skin's minimise button.
  static constexpr int kMinimize = 2374;
  static constexpr std::array<int, 4> kOutputIds = {1003, 1076, 1077, 1078};
  // Window menu items.
  static constexpr uint32_t kCopyVideoInfo = 4022, kPasteVideoInfo = 4023, kFirstTalkItem = 5301;
  // Tree images.
  enum Image { kImageOnline = 0, kImageChannel = 1, kImageRoot = 2, kImageOffline = 3 };
  enum View { kViewOperate, kViewTour, kViewDecodeTour, kViewTvAdjust };
  // Item data of a channel in the source tree starts here (device id x 10000 + index).
  static constexpr int kFirstChannelDatum = 10001;

  CNvdOperateDlg(INvdOperateCore& core, CClientConfig& config, INvdOperateHost& host, NvdOperatePageMakers pages,
                 QWidget* parent = nullptr);
  ~CNvdOperateDlg() override;

  // Refills both trees (keeping the selected decoder while it exists), clears the
  // outputs and shows the selected decoder.
  void Refresh();
  // Makes the decoder current and redraws the outputs (0: none). The decoder's output
  // states and decode channels are read again on the worker; the outputs are drawn at once
  // and again when the reads are back.
  void ShowDecoder(int decoderId);
  // The decoder page shows no decoder (the operator logged off).
  void ShowNoDecoder();
  // Selects the decoder's tree item, which shows it.
  void SelectDecoder(int decoderId);
  // Refills the decoder tree, selects the decoder's item (else the first); the selected id,
  // 0 when the list is empty.
  int FillDecoderTree(int decoderId);
  void FillDeviceTree();
  // A source tree item dropped on a window: -1 when the window is none of the 16
  // sub-windows (or a page), else 0.
  int DropSource(intptr_t item, intptr_t handle);
  void SelectOutput(int output);
  void ToggleFullScreen(int output);
  void ShowWindowMenu(int output);
  void ClearDecodeChannel(int output, int subWindow);
  // The current output's selected sub-window as a decode channel; -1 when none.
  int GetSelectedDecodeChannel() const;
  // Writes the source into the decode channel of the selected decoder and applies it.
  void AssignSource(int deviceId, int channel, int output, int subWindow, int decodeChannel, int streamType);
  void ShowView(View view);
  // The relayed messages (the window is their receiver).
  void OnDeviceLoginState(int deviceId, intptr_t state);
  void OnDecoderLoginState(int decoderId, intptr_t state);
  void OnDecodeAbility(int decoderId, intptr_t state);
  // Buttons, as their clicks run them.
  void OnLogin();
  void OnLogout();
  // A double click on the source tree's item.
  void OnSourceDoubleClick(QTreeWidgetItem* item);

  // The channel text of a decode-channel entry, three lines; channelKey is the key whose
  // translation names an unnamed channel of a known device ("channel" or "Channel").
  std::string ChannelText(const NvdDecodeChannelEntry& entry, const char* channelKey);
  static bool SameTalkFormat(const NvdAudioFormat& a, const TalkFormat& b);

  // State, for tests and the program.
  int CurrentDecoder() const { return current_; }
  int SingleChannelMode() const { return single_; }
  int FullScreenFlag(int output) const { return output >= 0 && output < 4 ? full_[static_cast<size_t>(output)] : 0; }
  int CurrentOutput() const { return currentOutput_; }
  View CurrentView() const { return view_; }
  vistagrid::CVistagridctrl1& Output(int output) { return outputs_[static_cast<size_t>(output)]; }
  CMyTreeCtrl* DecoderTree() const { return decoderTree_; }
  CMyTreeCtrl* SourceTree() const { return sourceTree_; }
  INvdOperatePage* Page(View view) const;
  // The text shown in a sub-window.
  std::string WindowText(int output, int subWindow) const;
  // Waits until every queued decoder call has run and its result has been taken.
  void WaitIdle();

 protected:
  void OnCommand(int id, int code) override;
  void OnOK() override {}
  void OnCancel() override {}
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void SetUpOutputs();
  void MakePages();
  // Draws the outputs from the stored record; on the first drawing of a decoder output 0
  // becomes the current one, and the pages hear of it when asked.
  enum Redrawing { kRedrawFirst = 1, kRedrawPages = 2 };
  void Redraw(int decoderId, int what);
  void DrawOutput(int output, const NvdDeviceInfo& decoder, int outputs);
  void UpdatePageButtons(const NvdDeviceInfo& decoder, int decoderId);
  int SelectedDecoderId() const;
  QTreeWidgetItem* DecoderItem(int decoderId) const;
  void SetItemImage(QTreeWidgetItem* item, int image) const;
  QTreeWidgetItem* AddSourceItem(QTreeWidgetItem* parent, const QString& text, int datum, int image);
  void FillChannels(QTreeWidgetItem* deviceItem, const DeviceInfo& device);
  // The datum of a source tree item named by a drop's value; 0 for an item of another tree.
  int SourceDatum(intptr_t item) const;
  int StreamType() const;
  void ShowBox(const std::string& key);
  void Notice(const std::string& title, const std::string& text);
  void OnOutputSetDone(int decoderId, int output, int result);

  INvdOperateCore& core_;
  CClientConfig& config_;
  INvdOperateHost& host_;
  NvdOperatePageMakers makers_;
  CNvdOperateDlgSkin skin_;
  platform::AppMessageRouter router_;

  std::array<vistagrid::CVistagridctrl1, 4> outputs_;
  CMyTreeCtrl* decoderTree_ = nullptr;
  CMyTreeCtrl* sourceTree_ = nullptr;
  std::array<QIcon, 4> images_;
  std::array<std::unique_ptr<INvdOperatePage>, 3> pages_;  // tour, decode tour, TV adjust

  int current_ = 0;
  int single_ = 0;
  std::array<int, 4> full_{};
  int currentOutput_ = 0;
  View view_ = kViewOperate;
  uint64_t generation_ = 0;  // a ShowDecoder's reads; older ones are dropped
  int filling_ = 0;          // > 0: tree notifications are ignored

  DeviceCallQueue calls_{"decoder operation calls"};  // last: joined first
};

}  // namespace tavix
