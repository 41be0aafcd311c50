/*
 * Runs the playback bar with the percent slider, for recordings played from files as well as by
 * time span. A timer reads the selected window's progress into the slider and chooses between the
 * pause and play buttons. In the other direction, button clicks go straight to the playback
 * interface, while slider positions arrive as messages through router_, are merged into one queued
 * seek and go out through host_. The file menu switches within the window's play list, and the
 * open command hands new paths to the host.
 */
#include "View/records/CPlayControlDlg.h"

#include <QCursor>
#include <QMetaObject>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "View/records/CRecordManageDlgPlayback.h"
#include "View/records/RecordPages.h"
#include "config/CClientConfig.h"
#include "platform/MessageBox.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "ui/Choosers.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/IModalService.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

namespace playcontrol_id = ids::playcontrol;

// This record type decides both how PercentOf measures progress and which seek command
// ApplyPendingSeek sends, so the two must keep testing the same value.
constexpr uint8_t kControlTimeSpanRecord = 255;
constexpr uint32_t kDoneAll = 0xFFFFFFFFu;
constexpr intptr_t kControlPlaybackTable = 257;

// The usual result is 19 characters, with month, day and time padded to two digits; snprintf cuts
// anything that would not fit in the buffer.
std::string ControlTimeText(const NetSdkTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

}  // namespace

CPlayControlDlg::CPlayControlDlg(IRecordPlayback& playback, IRecordPagesHost& host, vistagrid::CVistagridctrl1& grid,
                                 QWidget* parent)
    : CSkinDialog({}, parent), playback_(playback), host_(host), grid_(grid) {
  setObjectName(QStringLiteral("CPlayControlDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowFlags(Qt::Widget);
  const SkinPlayBarSettings& ms = CClientConfig::Instance()->PlayBar.MainSettings;
  skin_.InitPlayControlSkin(this, ms.BackImage, ms.ButtonImage, ms.MainWindow_Size, 0, Tr("System Prompt"),
                            Tr("Load background image [FilePath] failed!"));
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) WireButton(child);
  // The window shape is taken from the background drawn off screen, so the skin must already have
  // set the size. The image is filled first because a new QImage has undefined pixels, and the
  // painter is ended before the pixels are read.
  if (ms.IsUseMask == 1 && !size().isEmpty()) {
    QImage painted(size(), QImage::Format_RGB32);
    painted.fill(Qt::black);
    QPainter painter(&painted);
    skin_.DrawBackground(&painter);
    painter.end();
    QRegion shape;
    if (CLoadBmp::MakeRegion(painted, ParseColor(ms.MaskColor), shape) && !shape.isEmpty()) setMask(shape);
  }
  skin_.start.hide();
  // A slider without a parent was not placed by the skin and is left alone, here and in OnTimer.
  // The range matches the percent from PercentOf and the limits checked in OnSliderPosition.
  if (skin_.position.parentWidget() != nullptr) {
    skin_.position.StartTimer();
    skin_.position.SetRange(0, 100);
  }
  router_.On(platform::WM_SLIDER_POSITION,
             [this](platform::AppMessageEvent& message) { OnSliderPosition(message.lParam()); });
  timer_.setObjectName(QStringLiteral("timer1"));
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_.start(kTimerMs);
}

CPlayControlDlg::~CPlayControlDlg() = default;

// The router sees each event first; only what it does not handle goes on to the base class.
bool CPlayControlDlg::event(QEvent* event) { return router_.Dispatch(event) || CSkinDialog::event(event); }

void CPlayControlDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  skin_.DrawBackground(&painter);
}

void CPlayControlDlg::OnCommand(int controlId, int code) {
  if (code != kClicked) return;
  switch (controlId) {
    case playcontrol_id::kPause: OnPause(); break;
    case playcontrol_id::kStart: OnPlay(); break;
    case playcontrol_id::kStop: OnStop(); break;
    case playcontrol_id::kFast: OnFaster(); break;
    case playcontrol_id::kSlow: OnSlower(); break;
    case playcontrol_id::kOpenFile: OnOpenFiles(); break;
    case playcontrol_id::kPlayList: OnFileList(); break;
    default: break;
  }
}

// Time-span records compare the kilobytes done with the total: 512 of 2048 gives 25. The casts to
// 32 bits come before widening so that a set top bit is not extended, and 64 bits keep the product
// with 100 from overflowing. A zero total, or more done than the total, gives 0.
int CPlayControlDlg::PercentOf(const VideoWndInfo& info) {
  const SubWndInfo& picture = info.pictures[0];
  if (picture.recordBlock.recordType == kControlTimeSpanRecord) {
    const uint64_t total = static_cast<uint32_t>(picture.totalKb);
    uint64_t done = static_cast<uint32_t>(picture.doneKb);
    // The all-ones value is a marker and not an amount; it counts as the whole total, so the
    // result is 100 unless the total is 0.
    if (static_cast<uint32_t>(picture.doneKb) == kDoneAll) done = total;
    if (total != 0 && total >= done) return static_cast<int>(done * 100 / total);
    return 0;
  }
  // Other recordings are measured by the bytes fed to the decoder against the file size: 5242880
  // bytes are 5120 KB, which is 25 percent of 20480 KB. A negative byte count is taken as 0.
  const uint64_t size = picture.recordBlock.sizeKb;
  const uint64_t fedKb = picture.bytesFed > 0 ? static_cast<uint64_t>(picture.bytesFed) / 1024 : 0;
  if (size != 0 && size >= fedKb) return static_cast<int>(fedKb * 100 / size);
  return 0;
}

void CPlayControlDlg::ShowPlayButton(bool play) {
  skin_.pause.setVisible(!play);
  skin_.start.setVisible(play);
}

// Without a selected window, or when its state cannot be read, the slider goes back to 0 but the
// buttons keep their last state.
void CPlayControlDlg::OnTimer() {
  int percent = 0;
  const int window = grid_.GetSelectedWindow();
  if (window >= 0) {
    VideoWndInfo info;
    if (playback_.GetPlaybackWindowInfo(window, info) == 0) {
      percent = PercentOf(info);
      const SubWndInfo& picture = info.pictures[0];
      ShowPlayButton(!picture.HasStream() || picture.paused == 1);
    }
  }
  if (skin_.position.parentWidget() != nullptr) skin_.position.SetPos(percent);
}

// Sends to each associated window, or to the selected one alone when the lookup fails. Results are
// dropped, so a refused command shows only in what the next timer tick reads.
void CPlayControlDlg::SendCommand(int command) {
  const int window = grid_.GetSelectedWindow();
  if (window < 0) return;
  std::vector<int> group;
  if (playback_.GetAssociatedWindows(window, group) == 0) {
    for (int w : group) playback_.PlaybackControl(w, command, 0);
  } else {
    playback_.PlaybackControl(window, command, 0);
  }
}

void CPlayControlDlg::OnStop() {
  const int window = grid_.GetSelectedWindow();
  if (window < 0) return;
  playback_.StopPlaybackWindow(window);
  playback_.ClearPlaybackFileList(window);
  platform::PostToMainWindow(platform::WM_VIDEO_STATE, window, kControlPlaybackTable);
}

// The newest position is stored before the queued flag is tested, so positions 30, 45 and 60
// arriving before the queued call runs end in one seek to 60.
void CPlayControlDlg::OnSliderPosition(intptr_t position) {
  if (position < 0 || position > 100) return;
  pendingSeek_ = static_cast<int>(position);
  if (seekQueued_) return;
  seekQueued_ = true;
  // Behind the releases already queued, so the latest of them is the one sought.
  QMetaObject::invokeMethod(this, [this] { ApplyPendingSeek(); }, Qt::QueuedConnection);
}

// Flag and value are reset before any seek is made, so a position arriving during the seek queues
// a new call. The window is the one selected when this runs, which may differ from the one
// selected at the release.
void CPlayControlDlg::ApplyPendingSeek() {
  seekQueued_ = false;
  const int percent = pendingSeek_;
  pendingSeek_ = -1;
  if (percent < 0) return;
  const int window = grid_.GetSelectedWindow();
  if (window < 0) return;
  VideoWndInfo info;
  if (playback_.GetPlaybackWindowInfo(window, info) != 0 || !info.pictures[0].HasStream()) return;
  // A time-span seek goes to the associated windows as command 7, which keeps them together; any
  // other recording is sought with command 2 in the selected window alone.
  if (info.pictures[0].recordBlock.recordType == kControlTimeSpanRecord) {
    std::vector<int> group;
    if (playback_.GetAssociatedWindows(window, group) == 0) {
      for (int w : group) host_.PlaybackControl(w, 7, percent);
    } else {
      host_.PlaybackControl(window, 7, percent);
    }
  } else {
    host_.PlaybackControl(window, 2, percent);
  }
}

// Menu ids are kFileMenuBase plus the list index, so entry 2 comes back as base + 2 and is turned
// back by subtraction. An id below the base means nothing was picked, and picking the checked
// entry does not restart it.
void CPlayControlDlg::OnFileList() {
  const int window = grid_.GetSelectedWindow();
  int current = 0;
  std::vector<SubWndInfo> items;
  playback_.GetPlaybackFileList(window, &current, items);
  if (items.empty()) return;
  ui::MenuModel menu;
  for (size_t i = 0; i < items.size(); ++i) {
    const SubWndInfo& item = items[i];
    std::string text;
    if (item.kind == kPictureNetPlayback) {
      text = ControlTimeText(item.recordBlock.start) + " -- " + ControlTimeText(item.recordBlock.end);
    } else if (item.kind == kPictureLocalFile) {
      text = item.recordPath;
    }
    const int index = static_cast<int>(i);
    menu.AppendMenu(ui::MF_STRING | (index == current ? ui::MF_CHECKED : 0),
                    static_cast<uint32_t>(kFileMenuBase + index), text);
  }
  const uint32_t chosen = ui::ModalTrackMenu(menu, QCursor::pos(), this);
  if (chosen < static_cast<uint32_t>(kFileMenuBase)) return;
  const int index = static_cast<int>(chosen) - kFileMenuBase;
  if (index >= static_cast<int>(items.size()) || index == current) return;
  playback_.PlayFileFromList(window, grid_.GetWindowHandle(window), index);
}

void CPlayControlDlg::OnOpenFiles() {
  const std::string filter =
      Tr("Record Files") + "(*.tvr)|*.tvr|" + Tr("All Files") + "(*.*)|*.*|";
  // An empty result ends the command before the host is called, so whatever is playing is left
  // untouched.
  const std::vector<std::string> paths =
      ShowFilesDialog(this, ui::OFN_ALLOWMULTISELECT | ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT, filter);
  if (paths.empty()) return;
  const int result = host_.PlayLocalFiles(-1, 1, 0, paths);
  if (result == -101) {
    ShowMessage(Tr("Not Select Window"), platform::MB_OK | platform::MB_ICONINFORMATION);
  } else if (result == -1) {
    ShowMessage(Tr("Open File Fail"), platform::MB_OK | platform::MB_ICONINFORMATION);
  } else {
    // Moving the selection on lets the next open command start from another window.
    host_.SelectNextPlaybackWindow();
  }
}

}  // namespace tavix
