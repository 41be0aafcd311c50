/*
 * Sends PTZ commands from the panel's buttons, lists and pop-up menus to the selected video
 * window. OnCommand reads the window once per click, then posts a plain command with Send, a start
 * or stop with SendToggle, or opens a menu with TrackMenu and sends what was chosen. The timer
 * polls the same window's last command to set the run buttons, so a caption can trail a press by
 * about a second. Create must run first to fill the lists and start that timer.
 */
#include "View/liveview/CPTZDlg.h"

#include <QCursor>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/PtzCommands.h"
#include "config/CClientConfig.h"
#include "core/ILiveCore.h"
#include "ui/ControlIds.h"
#include "ui/DeviceCallQueue.h"
#include "ui/LookSettings.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

}  // namespace

CPTZDlg::CPTZDlg(ILiveCore& core, CClientConfig& config, CVideoDisplay& grid, DeviceCallQueue& calls,
                 QWidget* parent)
    : CSkinDialog({}, parent), core_(core), config_(config), grid_(grid), calls_(calls), auxDlg_(this), menuDlg_(this) {
  setWindowFlags(Qt::Widget);
  setObjectName(QStringLiteral("CPTZDlg"));
  timer_.setInterval(kTimerMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
  // Auxiliary and menu commands go to the window selected when they are sent.
  auxDlg_.SetSender([this](int command, int number) { Send(SelectedWindow(), command, number, 0, 0); });
  menuDlg_.SetSender([this](int command) { PostPtzControlEx(calls_, core_, SelectedWindow(), command); });
}

CPTZDlg::~CPTZDlg() { timer_.stop(); }

bool CPTZDlg::Create() {
  BindSkin(skin_, WithTitleColours(MaskedPicturesOf(config_.PtzPanelLook), config_), 0, config_.LogoPath);
  const SpecialSettings& special = config_.SpecialSettings;
  FillList(skin_.presetList, special.PresetMaxValue);
  FillList(skin_.autoTourList, special.AutoTourMaxValue);
  FillList(skin_.patternList, special.PatternMaxValue);
  // Runs the handler once by hand, so the panel shows the right state at once and not only after
  // the first second.
  OnTimer(kTimerId);
  timer_.start();
  return true;
}

void CPTZDlg::FillList(CSkinCbx& list, int maximum) {
  list.clear();
  // The limit comes from the configuration, so it is held to 0 to 255: a maximum of -5 leaves the
  // list empty, and 300 gives the entries 1 to 255.
  const int count = std::clamp(maximum, 0, 255);
  for (int i = 1; i <= count; ++i) list.addItem(QString::number(i));
  if (list.count() > 0) list.setCurrentIndex(0);
}

// Gives the number as shown, counted from 1; text without a leading number reads as 0.
int CPTZDlg::ListNumber(const CSkinCbx& list) { return std::atoi(list.currentText().toStdString().c_str()); }

int CPTZDlg::SelectedWindow() const { return grid_.Grid().GetSelectedWindow(); }

// OnAux opens both dialogs modally, so one may be up when the panel has to go; reject closes it as
// a cancel would.
void CPTZDlg::ClosePopups() {
  if (auxDlg_.isVisible()) auxDlg_.reject();
  if (menuDlg_.isVisible()) menuDlg_.reject();
}

void CPTZDlg::OnTimer(int id) {
  if (id != kTimerId) return;
  VideoWndInfo info;
  // Without a target the captions are reset too, so no "Stop" is left over from the window
  // selected before.
  if (!PtzTargetInfo(core_, SelectedWindow(), info)) {
    skin_.SetRunButtonTexts(Tr("Run"), "");
    skin_.EnableControls(0);
    return;
  }
  skin_.EnableControls(1);
  // One value drives both captions: if the last command is kTour, the tour button reads "Stop" and
  // the pattern button "Run".
  const int running = info.pictures[0].lastPtzCommand;
  skin_.SetRunButtonTexts(Tr(running == ptzcmd::kTour ? "Stop" : "Run"),
                          Tr(running == ptzcmd::kPatternRun ? "Stop" : "Run"));
}

void CPTZDlg::Send(int window, int command, int param1, int param2, int param3) {
  // The closing 0 is the stop flag. The direction pad follows its commands with a second call that
  // has 1 there; commands from here are posted once.
  PostPtzControl(calls_, core_, window, command, param1, param2, param3, 0);
}

void CPTZDlg::SendToggle(int window, int running, int command, int param1, int param2, int param3, int stopCommand,
                         int stopParam1, int stopParam2, int stopParam3) {
  if (window < 0) return;
  ILiveCore* core = &core_;
  // The job captures the core pointer and plain numbers, not the panel, so it does not touch the
  // panel when it runs. The core has to outlive the queued jobs.
  calls_.Post([core, window, running, command, param1, param2, param3, stopCommand, stopParam1, stopParam2,
               stopParam3] {
    VideoWndInfo info;
    // Checked in the worker, not at the click, because the window may have lost its picture while
    // the job waited.
    if (!PtzTargetInfo(*core, window, info)) return;
    if (info.pictures[0].lastPtzCommand == running) {
      core->PtzControl(window, stopCommand, stopParam1, stopParam2, stopParam3, 0);
    } else {
      core->PtzControl(window, command, param1, param2, param3, 0);
    }
  });
}

// Bit n of grayed greys the item kMenu1 + n: kMenu3 is 2026, 2026 - 2024 = 2, so bit 2 greys it.
// Ids therefore have to lie within 32 of kMenu1. Returns 0 when there are no items, which matches
// no item id.
uint32_t CPTZDlg::TrackMenu(const std::vector<std::pair<uint32_t, std::string>>& items, uint32_t grayed) {
  ui::MenuModel menu;
  for (const auto& [id, text] : items) {
    menu.AppendMenu(ui::MF_STRING | ((grayed & (1u << (id - kMenu1))) != 0 ? ui::MF_GRAYED : 0u), id, Tr(text));
  }
  if (menu.GetMenuItemCount() == 0) return 0;
  return ui::ModalTrackMenu(menu, QCursor::pos(), this);
}

void CPTZDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  namespace pid = ids::ptz;
  const int window = SelectedWindow();
  switch (id) {
    case pid::kDeploy:
      if (expand_) expand_(kPanelId, collapsed_);
      break;
    case pid::kGoPreset:
      Send(window, ptzcmd::kGotoPreset, 0, ListNumber(skin_.presetList), 0);
      break;
    case pid::kSetupPreset:
      Send(window, ptzcmd::kSetPreset, 0, ListNumber(skin_.presetList), 0);
      break;
    case pid::kRunAutoTour: {
      // The list counts tours from 1 and the command from 0, so a shown 3 is sent as 2. Start and
      // stop are both kTour and differ in the third parameter. Patterns below are sent with the
      // number shown.
      const int tour = ListNumber(skin_.autoTourList) - 1;
      SendToggle(window, ptzcmd::kTour, ptzcmd::kTour, tour, 0, ptzcmd::kTourStart, ptzcmd::kTour, tour, 0,
                 ptzcmd::kTourStop);
      break;
    }
    case pid::kRunPattern: {
      const int pattern = ListNumber(skin_.patternList);
      SendToggle(window, ptzcmd::kPatternRun, ptzcmd::kPatternRun, pattern, 0, 0, ptzcmd::kPatternStop, pattern, 0, 0);
      break;
    }
    case pid::kAutoPan:
      SendToggle(window, ptzcmd::kAutoPan, ptzcmd::kAutoPan, 0, 0, 0, ptzcmd::kAutoPanStop, 0, 0, 0);
      break;
    case pid::kFlip:
      Send(window, ptzcmd::kFlip, 0, 0, 0);
      break;
    case pid::kAutoScan:
      OnAutoScan();
      break;
    case pid::kLight:
    case pid::kWiper:
      OnLightOrWiper();
      break;
    case pid::kAux:
      OnAux();
      break;
    case pid::kSetupAutoTour:
      OnSetupTour();
      break;
    case pid::kSetupPattern:
      OnSetupPattern();
      break;
    default:
      break;
  }
}

void CPTZDlg::OnAutoScan() {
  // The window is fixed before the menu opens, so the choice goes to the window that was checked
  // even if the selection changes meanwhile.
  const int window = SelectedWindow();
  VideoWndInfo info;
  if (!PtzTargetInfo(core_, window, info)) return;
  const bool scanning = info.pictures[0].lastPtzCommand == ptzcmd::kScanStart;
  // While a scan runs the mask is (1 << 2) | (1 << 3) = 12, which greys both limit items and
  // leaves "Stop" as the choice.
  const uint32_t chosen =
      scanning ? TrackMenu({{kMenu2, "Stop"}, {kMenu3, "SetLeftLimit"}, {kMenu4, "SetRightLimit"}},
                           (1u << (kMenu3 - kMenu1)) | (1u << (kMenu4 - kMenu1)))
               : TrackMenu({{kMenu1, "Start"}, {kMenu3, "SetLeftLimit"}, {kMenu4, "SetRightLimit"}});
  switch (chosen) {
    case kMenu1: Send(window, ptzcmd::kScanStart, 0, 0, 0); break;
    case kMenu2: Send(window, ptzcmd::kScanStop, 0, 0, 0); break;
    case kMenu3: Send(window, ptzcmd::kScanLeftLimit, 0, 0, 0); break;
    case kMenu4: Send(window, ptzcmd::kScanRightLimit, 0, 0, 0); break;
    default: break;
  }
}

void CPTZDlg::OnLightOrWiper() {
  const int window = SelectedWindow();
  VideoWndInfo info;
  if (!PtzTargetInfo(core_, window, info)) return;
  // Here kMenu2 is "Start" and kMenu1 is "Stop", the reverse of the auto scan menu. The first
  // parameter carries the choice, 1 for start and 0 for stop.
  const uint32_t chosen = TrackMenu({{kMenu2, "Start"}, {kMenu1, "Stop"}});
  if (chosen == kMenu2) Send(window, ptzcmd::kLightWiper, 1, 0, 0);
  if (chosen == kMenu1) Send(window, ptzcmd::kLightWiper, 0, 0, 0);
}

void CPTZDlg::OnAux() {
  const int window = SelectedWindow();
  VideoWndInfo info;
  // Asks only that the window holds exactly one picture, and does its own check in place of
  // PtzTargetInfo.
  if (window < 0 || core_.GetWindowInfo(window, info) != 0 || info.pictureCount != 1) return;
  const uint32_t chosen = TrackMenu({{kMenu1, "Aux Control"}, {kMenu2, "Menu Control"}});
  // The selection may have gone while the menu was open. Both dialogs send to the window selected
  // at the time of sending, not to the one read above, so there has to be one.
  if (SelectedWindow() < 0) return;
  if (chosen == kMenu1) ui::RunModalDialog(&auxDlg_);
  if (chosen == kMenu2) ui::RunModalDialog(&menuDlg_);
}

void CPTZDlg::OnSetupTour() {
  const int window = SelectedWindow();
  // Same shift as for running a tour, while the preset goes out as shown: tour 2 and preset 5 are
  // sent as 1 and 5. Both are read before the menu opens.
  const int tour = ListNumber(skin_.autoTourList) - 1;
  const int preset = ListNumber(skin_.presetList);
  const uint32_t chosen = TrackMenu({{kMenu1, "AddToTour"}, {kMenu2, "DelFromTour"}});
  if (chosen == kMenu1) Send(window, ptzcmd::kAddToTour, tour, preset, 0);
  if (chosen == kMenu2) Send(window, ptzcmd::kDelFromTour, tour, preset, 0);
}

void CPTZDlg::OnSetupPattern() {
  const int window = SelectedWindow();
  const int pattern = ListNumber(skin_.patternList);
  // Closing the menu without a choice matches neither id, so nothing is sent.
  const uint32_t chosen = TrackMenu({{kMenu1, "RecordPattern"}, {kMenu2, "StopRecordPattern"}});
  if (chosen == kMenu1) Send(window, ptzcmd::kPatternRecord, pattern, 0, 0);
  if (chosen == kMenu2) Send(window, ptzcmd::kPatternRecordStop, pattern, 0, 0);
}

void CPTZDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const CRect title = CLoadBmp::ParseRectText(config_.PtzPanelLook.TiltleInfo.Position);
    const int y = event->position().toPoint().y();
    // The title strip excludes its two edges. A press inside it is accepted even when no expand
    // handler is set; presses elsewhere go to the base class.
    if (y > title.top && y < title.bottom) {
      if (expand_) expand_(kPanelId, collapsed_);
      event->accept();
      return;
    }
  }
  CSkinDialog::mousePressEvent(event);
}

}  // namespace tavix
