#pragma once
// The video grid host: the child dialog of the main dialog that fills the video area with
// the video window control and turns its events into actions on the core's main windows:
// selection, sound that follows the selection, the windows' tool buttons (sound, snapshot,
// local recording, digital zoom, close), zoom and PTZ positioning by a drawn rectangle,
// exchanging windows by dragging, full screen and the right-click menu.
//
// UI thread only. Windows are known by index; what a window shows is the core's record of
// that index, read afresh for every action.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "View/liveview/CVideoAttrDlg.h"
#include "core/VideoWndInfo.h"
#include "sdk/vistagrid/CVistagridctrl1.h"

namespace tavix::ui {
class MenuModel;
}

namespace tavix {

class CClientConfig;
class ILiveCore;
class IVideoDisplayHost;

class CVideoDisplay : public QWidget {
 public:
  static constexpr int kTemplateId = 142;
  static constexpr int kGridControlId = 1003;

  // Right-click menu commands.
  static constexpr uint32_t kCmdExitFullScreen = 4021;
  static constexpr uint32_t kCmdCopyVideoInfo = 4022;
  static constexpr uint32_t kCmdPasteVideoInfo = 4023;
  static constexpr uint32_t kCmdNothing = 4024;
  static constexpr uint32_t kCmdVideoAttribute = 4026;
  static constexpr uint32_t kCmdTaskCurrentFirst = 5000;  // + task index
  static constexpr uint32_t kCmdTalkFormatFirst = 5301;
  static constexpr uint32_t kCmdTalkFormatLast = 5364;
  static constexpr uint32_t kCmdTaskAllFirst = 5365;       // + task index
  static constexpr int kMaxTasks = 100;
  static constexpr uint32_t kCmdExtAllFirst = 6105;        // + screen index, to 6155
  static constexpr uint32_t kCmdExtCurrentFirst = 6156;    // + screen index, to 6200
  static constexpr int kMaxExtScreens = 45;
  // Close menu of a window with several pictures.
  static constexpr uint32_t kCmdClosePictureFirst = 1135;  // + picture index
  static constexpr uint32_t kCmdCloseAll = 1155;
  // Decoder-server output: server id x 10000 + 3000 + display channel.
  static constexpr uint32_t VornCommand(int serverId, int displayChannel) {
    return static_cast<uint32_t>(serverId) * 10000u + 3000u + static_cast<uint32_t>(displayChannel);
  }

  CVideoDisplay(ILiveCore& core, CClientConfig& config, IVideoDisplayHost& host, QWidget* parent = nullptr);
  ~CVideoDisplay() override;

  // Makes the control and runs the dialog's initialisation; false when the control
  // cannot be made.
  bool Create();

  // The control's wrapper; the main dialog and the panels call its methods directly.
  vistagrid::CVistagridctrl1& Grid() { return grid_; }

  // Sets the number of windows shown (1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81,
  // 100, 121, 144; anything else gives 4), at most the core's number of main windows.
  void SetSplitMode(int mode);
  int SplitMode() const { return splitMode_; }
  // Selects the window whose native handle is key; its index, or -1.
  int SelectWindowByKey(intptr_t key);
  void SelectNextWindow();
  void GetViewState(int& splitMode, int& fullScreen, int& windowShown);
  // Adds the two extended-screen submenus for the window; source 0 main windows, 2
  // alarm-link windows. The submenus are filled and appended (as copies) to the menu.
  void AppendExtScreenMenu(ui::MenuModel& menu, int window, ui::MenuModel& currentMenu, ui::MenuModel& allMenu,
                           int source);

  // The control's events (also called by tests).
  void OnRightClick();
  void OnToolButton(int32_t window, int32_t button, int16_t state);
  void OnWindowDragged(int32_t from, int32_t to);
  void OnRectDrawn(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom, int16_t flag);
  void OnExchangeWindows(int32_t a, int32_t b);
  void OnClick();
  void OnDblClick();

  // The attribute popup (created on first use of "Video Attribute").
  CVideoAttrDlg& AttrDlg() { return attrDlg_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the right-click menu was built from, for carrying out its command.
  struct MenuContext;

  void Initialise();
  void ConnectEvents();
  // WM_USER + 109 to the PTZ pad, the colour panel and the own popup.
  void PostSelectionChanged(int window);
  // The sound follows the window's sound button.
  void SoundFollows(int window);
  bool WindowInfo(int window, VideoWndInfo& out);
  // The core returns its record, one picture, and picture 0 has a stream.
  bool ShowsOneLivePicture(int window, VideoWndInfo& out);
  bool FullScreen() const;
  // The window's picture-area size (the client rectangle of its handle).
  QSize ClientSize(int window) const;
  void Notice(const std::string& title, const std::string& text, int kind);
  void ReleaseWindowLooks(int window);

  void OnSnapshot(int window);
  void OnLocalRecord(int window);
  void OnZoomButton(int window, int16_t state);
  void OnCloseButton(int window);

  // The right-click menu (CVideoDisplayMenu.cpp).
  void BuildContextMenu(ui::MenuModel& menu, MenuContext& context, int window, bool fullScreen);
  void RunMenuCommand(uint32_t id, const MenuContext& context, int window, bool fullScreen);
  void AddVornOutputMenu(ui::MenuModel& menu, int window, bool fullScreen);
  void OutputToVorn(uint32_t id, int window, bool fullScreen);
  void AddWindowsToTask(const std::string& task);
  // Windows the menu's "all windows" actions look at: below the split mode and the core's
  // main window count.
  int WindowsInView() const;

  ILiveCore& core_;
  CClientConfig& config_;
  IVideoDisplayHost& host_;
  CVideoAttrDlg attrDlg_;
  vistagrid::CVistagridctrl1 grid_;
  int splitMode_ = 0;
};

// The grid control's look from the configuration: background colour, skin folder of the
// current language and the idle picture.
void ApplyGridLook(vistagrid::CVistagridctrl1& grid, const CClientConfig& config);

}  // namespace tavix
