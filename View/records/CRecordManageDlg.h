#pragma once
// The record management window: on the left a tab control with the five record pages
// (device records, linkage records, local records, downloads, conversions), on the right
// the grid of 16 playback windows, and under the grid one of two playback bars: the file
// bar, or the by-time bar with its day bar painted from the selected window's record day.
// Every second it writes each window's speed into its title and moves a window whose item
// ended on to the next item of its file list, at the speed it had.
//
// Created once by the bottom bar and then shown and hidden; the main window passes it the
// record-day messages (window index only) and the device login changes. Closing stops
// every playback window; destroying it also cancels their record-day queries (which
// never waits).
#include <QTimer>
#include <array>
#include <memory>
#include <string>

#include "View/records/RecordPages.h"
#include "core/records/CRecordQuery.h"
#include "platform/AppMessages.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "ui/CRecordManageDlgSkin.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"

class QTabBar;

namespace tavix {

class CClientConfig;
class IRecordsCore;
class CPlayControlByTimeDlg;
class CPlayControlDlg;
class IRecordPlayback;

class CRecordManageDlg : public CSkinDialog, public IRecordManage {
 public:
  static constexpr int kTemplateId = 173;
  static constexpr int kTabControl = 1053;
  static constexpr int kGrid = 1003;
  static constexpr int kPageCount = 5;
  static constexpr int kWindowCount = 16;
  static constexpr int kTimerMs = 1000;
  enum Page { kDevicePage = 0, kLinkagePage = 1, kLocalPage = 2, kDownloadPage = 3, kConversionPage = 4 };
  // Day bar colours (0x00BBGGRR) of the day map's regular, alarm and motion seconds.
  static constexpr uint32_t kRegularColour = 0xFF00;
  static constexpr uint32_t kAlarmColour = 0xFF;
  static constexpr uint32_t kMotionColour = 0xFFFF;
  // The title strip: its height, and the right part whose double click does nothing.
  static constexpr int kTitleStripHeight = 30;

  CRecordManageDlg(IRecordsCore& core, CClientConfig& config, IRecordPagesHost& host, RecordPageMakers makers,
                   QWidget* parent = nullptr);
  CRecordManageDlg(std::unique_ptr<IRecordPlayback> playback, CClientConfig& config, IRecordPagesHost& host,
                   RecordPageMakers makers, QWidget* parent = nullptr);
  ~CRecordManageDlg() override;

  // ---- IRecordManage ----
  void SelectPage(int index) override;
  void SetWindowLayout(int reset, int channelCount) override;
  void OnDayQueryMessage(int window) override;
  void ShowDayBar(int window) override;
  void RefreshConversionList() override;
  vistagrid::CVistagridctrl1* Grid() override { return &grid_; }

  // ---- the program's calls ----
  // Clears the day bar, shows the file bar, resets the three query pages and the sound
  // and zoom states of every window that plays nothing.
  void ResetPlayback();
  // Locks the three query pages to the device (channel -1: all channels).
  void UpdateDeviceLists(int deviceId, int channel);
  // The bottom bar's two ways of opening: for every device, or for one device channel.
  // Both show the device page.
  void ShowForAll();
  void ShowForChannel(int deviceId, int channel);
  // The main window's next-window command of the playback view.
  void SelectNextWindow();
  // The close button (also the main window's close of the page).
  void OnBnClickedClose();
  // A device logged in or out (WM_USER + 107).
  void OnLoginStateMessage();

  // Timer 1.
  void OnTimer();
  // Paints the day map's runs on the day bar (cleared first).
  void PaintDayMap(const RecordDayMap& map);

  // Grid events.
  void OnWindowButton(int window, int button, int state);
  void OnWindowDblClick();
  void OnWindowsSwapped(int a, int b);
  void OnWindowSelected();
  void OnWindowRectSelected(int window, int x1, int y1, int x2, int y2);
  void OnWindowClick();
  // The tab control's selection changed.
  void OnTcnSelchangeTab();

  // Parts, for the program and tests.
  int CurrentPage() const;
  IRecordPage* Page(int index) const;
  QWidget* PageWindow(int index) const;
  QWidget* TabControl() const { return tabControl_; }
  QTabBar* Tabs() const { return tabs_; }
  CPlayControlDlg* FileBar() const { return fileBar_; }
  CPlayControlByTimeDlg* TimeBar() const { return timeBar_; }
  int PlaybackLayoutCount() const { return playbackLayoutCount_; }

 protected:
  bool event(QEvent* event) override;
  void OnCommand(int id, int code) override;
  // The tab pages follow the tab control.
  void LayOutInside() override;

 private:
  void CreatePages(RecordPageMakers& makers);
  void PlaceChildren();
  void ShowFileBar(bool file);
  void FullPicture(int window);
  void StopAllWindows();

  std::unique_ptr<IRecordPlayback> playback_;
  CClientConfig& config_;
  IRecordPagesHost& host_;
  CRecordManageDlgSkin skin_;
  QWidget* tabControl_ = nullptr;
  QTabBar* tabs_ = nullptr;
  CPlayControlDlg* fileBar_ = nullptr;
  std::array<std::unique_ptr<IRecordPage>, kPageCount> pages_;
  std::array<QWidget*, kPageCount> pageWindows_{};
  vistagrid::CVistagridctrl1 grid_;
  CWndResizeInfo pageLayout_;
  int playbackLayoutCount_ = 4;
  CPlayControlByTimeDlg* timeBar_ = nullptr;
  QTimer timer_;
  platform::AppMessageRouter router_;
};

}  // namespace tavix
