/*
 * Runs the strip that steers playback by time: the constructor fits the skin's buttons and the day
 * bar together, a timer copies the selected window's state onto them, and clicks or picked times
 * go back to the playback interface. No playing state is cached here, so each tick and each
 * command asks the grid again which window is selected and gives up when the index is negative.
 * Pause, play, faster, slower and seek share SendCommand, which reaches the associated windows
 * too, while stop acts on the selected window alone.
 */
#include "View/records/CPlayControlByTimeDlg.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <string>
#include <vector>

#include "View/records/CRecordManageDlgPlayback.h"
#include "View/records/RecordPages.h"
#include "config/CClientConfig.h"
#include "platform/AppMessages.h"
#include "platform/MessageBox.h"
#include "sdk/chronosel/CChronosel.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "ui/ControlIds.h"
#include "ui/CxSkinButton.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

namespace id = ids::playbytime;

constexpr uint8_t kTimeSpanRecord = 255;
constexpr intptr_t kPlaybackTable = 257;
constexpr int kDayBarLeft = 3;
constexpr int kDayBarTop = 20;

}  // namespace

CPlayControlByTimeDlg::CPlayControlByTimeDlg(IRecordPlayback& playback, IRecordManage& container,
                                             vistagrid::CVistagridctrl1& grid, QWidget* parent)
    : CSkinDialog({}, parent), playback_(playback), container_(container), grid_(grid) {
  setObjectName(QStringLiteral("CPlayControlByTimeDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowFlags(Qt::Widget);
  const SkinPlayBarSettings& ms = CClientConfig::Instance()->PlayBarEx.MainSettings;
  skin_.InitPlayControlSkin(this, ms.BackImage, ms.ButtonImage, ms.MainWindow_Size, 0, Tr("System Prompt"),
                            Tr("Load background image [FilePath] failed!"));
  // Must follow InitPlayControlSkin, because only buttons that are already direct children of this
  // widget are found; the day bar is created later and so is not passed to WireButton.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) WireButton(child);
  skin_.start.hide();
  // The day bar fills the strip from (3, 20), or from under the skin's buttons when they
  // reach lower; the strip grows when the bar would not fit in it.
  const CPoint skinSize = ParsePoint(ms.MainWindow_Size);
  int top = kDayBarTop;
  // Buttons the skin has not placed on this widget are skipped. One whose bottom is at 40 moves
  // the bar down to 43; bottoms up to 17 leave it at 20.
  for (const CxSkinButton* button : {&skin_.pause, &skin_.start, &skin_.stop, &skin_.fast, &skin_.slow}) {
    if (button->parentWidget() == this) top = std::max(top, button->geometry().bottom() + 3);
  }
  if (chronosel::CChronosel* bar = dayBar_.Create(this)) {
    TagControl(bar, kDayBar);
    // With a skin height of 40, a top of 20 and a bar minimum of 30, the bar gets 30 and the strip
    // grows to 50. The width is kept to at least 4 so that the bar has one pixel left.
    const int barHeight = std::max(skinSize.y - top, bar->minimumHeight());
    const QSize base(std::max(skinSize.x, kDayBarLeft + 1), top + barHeight);
    resize(base);
    bar->setGeometry(kDayBarLeft, top, base.width() - kDayBarLeft, barHeight);
    bar->TimePicked.Connect([this](int32_t h, int32_t m, int32_t s) { OnTimePicked(h, m, s); });
    AddResizeItemByWnd(this, bar, 1, 1, 1, 1, 0, 0, layout_.items);
    layout_.baseWidth = base.width();
    layout_.baseHeight = base.height();
  }
  timer_.setObjectName(QStringLiteral("timer1"));
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_.start(kTimerMs);
}

CPlayControlByTimeDlg::~CPlayControlByTimeDlg() = default;

void CPlayControlByTimeDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  skin_.DrawBackground(&painter);
}

void CPlayControlByTimeDlg::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  // The constructor stores the base size only when the day bar was created, so without a bar there
  // is no layout to apply.
  if (layout_.baseWidth > 0 && layout_.baseHeight > 0) {
    ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, width(), height(), layout_.items);
  }
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 1.5, 1.5);
  const QRegion region(path.toFillPolygon().toPolygon());
  if (!region.isEmpty()) setMask(region);
}

void CPlayControlByTimeDlg::OnCommand(int controlId, int code) {
  if (code != kClicked) return;
  switch (controlId) {
    case id::kPause: OnPause(); break;
    case id::kStart: OnPlay(); break;
    case id::kStop: OnStop(); break;
    case id::kFast: OnFaster(); break;
    case id::kSlow: OnSlower(); break;
    default: break;
  }
}

// A failed query leaves mark and buttons as they were. An open picture that is not a time-span
// record, or whose time cannot be read, puts the mark at 0; 01:02:03 gives second 3723. With no
// stream the mark stays put and the play button shows.
void CPlayControlByTimeDlg::OnTimer() {
  const int window = grid_.GetSelectedWindow();
  if (window < 0) return;
  VideoWndInfo info;
  if (playback_.GetPlaybackWindowInfo(window, info) != 0) return;
  const SubWndInfo& picture = info.pictures[0];
  const bool open = picture.HasStream();
  if (open) {
    int second = 0;
    if (picture.recordBlock.recordType == kTimeSpanRecord) {
      int h = 0;
      int m = 0;
      int s = 0;
      if (playback_.GetPlaybackTimeOfDay(window, &h, &m, &s) >= 0) second = h * 3600 + m * 60 + s;
    }
    dayBar_.SetPosition(second);
  }
  const bool play = !open || picture.paused == 1;
  skin_.pause.setVisible(!play);
  skin_.start.setVisible(play);
}

// When the group lookup fails, the selected window stands in as a group of one. A failure does not
// stop the loop, and a later one replaces an earlier: results -1, 0, -5 return -5.
int CPlayControlByTimeDlg::SendCommand(int command, int value) {
  const int window = grid_.GetSelectedWindow();
  if (window < 0) return 0;
  int failure = 0;
  std::vector<int> group;
  if (playback_.GetAssociatedWindows(window, group) != 0) group.assign(1, window);
  for (int w : group) {
    const int result = playback_.PlaybackControl(w, command, value);
    if (result < 0) failure = result;
  }
  return failure;
}

void CPlayControlByTimeDlg::OnStop() {
  const int window = grid_.GetSelectedWindow();
  if (window < 0) return;
  playback_.StopPlaybackWindow(window);
  playback_.ClearPlaybackFileList(window);
  playback_.CancelDayQuery(window);
  platform::PostToMainWindow(platform::WM_VIDEO_STATE, window, kPlaybackTable);
  container_.ShowDayBar(window);
}

// 10:30:15 is sent as second 37815. Since SendCommand hands back one code, several failing windows
// still lead to a single message, and none appears when the error text is empty.
void CPlayControlByTimeDlg::OnTimePicked(int hour, int minute, int second) {
  if (grid_.GetSelectedWindow() < 0) return;
  const int failure = SendCommand(8, hour * 3600 + minute * 60 + second);
  if (failure >= 0) return;
  std::string text = playback_.GetPlaybackErrorText(failure);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) ShowMessage(Tr(text), platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace tavix
