/*
 * Builds the record window and links its parts: the tab pages, the playback grid, the two bars and
 * the playback interface that runs the streams. The constructor makes the parts in a fixed order,
 * because later positions depend on earlier sizes, and then records them for resizing. Grid events
 * change playback through playback_ and keep the sound and zoom states in the grid itself, where
 * later clicks and timer ticks read them back. OnTimer polls the windows, moves ended items on and
 * picks the visible bar, while ShowDayBar fills the day bar from the stored day map. Closing only
 * stops playback and hides the window; the destructor also cancels the day queries and deletes the
 * bars and pages.
 */
#include "View/records/CRecordManageDlg.h"
#include "ui/NoticeTiming.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTabBar>
#include <algorithm>
#include <utility>

#include "View/records/CPlayControlByTimeDlg.h"
#include "View/records/CPlayControlDlg.h"
#include "View/records/CRecordManageDlgPlayback.h"
#include "config/CClientConfig.h"
#include "sdk/chronosel/CChronoselctrl1.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridIds.h"
#include "ui/ControlIds.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

// The grid uses one number both for a tool button and for the on/off state kept under it, so these
// two name the state side of the sound and zoom buttons.
constexpr int kSoundState = vistagrid::kButtonSound;
constexpr int kZoomState = vistagrid::kButtonZoom;

// Places inside the window (pixels): the title strip, the margins, the tab control's
// width, the gap between tab control and grid, and the band under the grid that holds the
// playback bars.
constexpr int kTop = 34;
constexpr int kMargin = 10;
constexpr int kTabWidth = 320;
constexpr int kGap = 10;
// The file bar fits inside this band: a height of 56 lifted by 20 takes 76 of the 98 pixels.
constexpr int kBarBand = 98;
constexpr int kBarGap = 4;
constexpr int kFileBarWidth = 382;
constexpr int kFileBarHeight = 56;
constexpr int kFileBarLift = 20;
constexpr int kPageInset = 5;
constexpr qreal kCornerRadius = 17.5;

// The conversion page has no case of its own and takes the default text.
std::string TabText(int page) {
  switch (page) {
    case CRecordManageDlg::kDevicePage: return Tr("DevRecord");
    case CRecordManageDlg::kLinkagePage: return Tr("Linkage Record");
    case CRecordManageDlg::kLocalPage: return Tr("LocalRecord");
    case CRecordManageDlg::kDownloadPage: return Tr("DownLoad");
    default: return Tr("Tvr To Avi");
  }
}

// The title of a playing window: its speed step (3 is normal speed).
std::string SpeedText(int step) {
  // Each step doubles the speed, so the factor is 2 to the power (step - 3): step 5 gives 4, step
  // 1 gives 1/4. A step outside 0 to 6 gives an empty title.
  switch (step) {
    case 0: return Tr("X 1/8");
    case 1: return Tr("X 1/4");
    case 2: return Tr("X 1/2");
    case 3: return Tr("X 1");
    case 4: return Tr("X 2");
    case 5: return Tr("X 4");
    case 6: return Tr("X 8");
    default: return std::string();
  }
}

// 0xFFFFFFFF is the mark for "paint nothing"; PaintDayMap tests for it, so no real colour may use
// that value.
uint32_t DayColour(uint8_t code) {
  switch (code) {
    case 0: return CRecordManageDlg::kRegularColour;
    case 1: return CRecordManageDlg::kAlarmColour;
    case 2: return CRecordManageDlg::kMotionColour;
    default: return 0xFFFFFFFFu;
  }
}

}  // namespace

CRecordManageDlg::CRecordManageDlg(IRecordsCore& core, CClientConfig& config, IRecordPagesHost& host,
                                   RecordPageMakers makers, QWidget* parent)
    : CRecordManageDlg(MakeCorePlayback(core), config, host, std::move(makers), parent) {}

CRecordManageDlg::CRecordManageDlg(std::unique_ptr<IRecordPlayback> playback, CClientConfig& config,
                                   IRecordPagesHost& host, RecordPageMakers makers, QWidget* parent)
    : CSkinDialog({}, parent), playback_(std::move(playback)), config_(config), host_(host) {
  setObjectName(QStringLiteral("CRecordManageDlg"));
  SetResizableTitleStrip(kCornerRadius);
  setProperty("tavixTemplateId", kTemplateId);
  BindSkin(skin_, config_.RecordManage.MainSettings, 0, config_.LogoPath);
  // Tested after BindSkin, so a size the skin has set is kept when it is large enough. If either
  // side is too small, both are raised to their minimum: 500 x 700 becomes 960 x 700.
  if (width() < 640 || height() < 480) resize(std::max(width(), 960), std::max(height(), 660));

  tabControl_ = new QWidget(this);
  TagControl(tabControl_, kTabControl);
  tabs_ = new QTabBar(tabControl_);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 4px; }"));
  for (int i = 0; i < kPageCount; ++i) tabs_->addTab(QString::fromStdString(TabText(i)));
  // All five tabs in one row.
  const int tabWidth = std::max(kTabWidth, tabs_->sizeHint().width() + 8);  // room for the last frame
  tabControl_->setGeometry(kMargin, kTop, tabWidth, height() - kTop - kMargin);
  tabs_->setGeometry(0, 0, tabControl_->width(), tabs_->sizeHint().height());

  const int gridLeft = kMargin + tabWidth + kGap;
  // Made before the grid's control because the bar's width decides below how wide the window must
  // be.
  fileBar_ = new CPlayControlDlg(*playback_, host_, grid_, this);
  // The grid is at least as wide as the file bar under it.
  const int barWidth = fileBar_->width() > 0 ? fileBar_->width() : kFileBarWidth;
  // With a tab width of 320 the grid starts at 10 + 320 + 10 = 340, and a 382 wide bar needs 340 +
  // 382 + 10 = 732 pixels. A 700 wide window grows by 32; one of 960 gives a negative growth and
  // stays as it is.
  const int growth = gridLeft + barWidth + kMargin - width();
  if (growth > 0) {
    resize(width() + growth, height());
    // The resize items are not recorded yet, so nothing moves these buttons by itself; shifting
    // them by the growth keeps their distance from the right edge.
    for (QWidget* button : {static_cast<QWidget*>(&skin_.close), static_cast<QWidget*>(&skin_.sizeSwitch)}) {
      if (button->parentWidget() == this) button->move(button->x() + growth, button->y());
    }
  }
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge below
  // it.
  const int tabBottom = tabControl_->geometry().bottom() + 1;
  vistagrid::CVistagrid* control = grid_.Create(this);
  if (control != nullptr) {
    TagControl(control, kGrid);
    control->setGeometry(gridLeft, kTop, std::max(0, width() - kMargin - gridLeft),
                         std::max(0, tabBottom - kBarBand - kBarGap - kTop));
    // These handlers capture this and read grid_, playback_ and the bars. If Create returned null
    // there is no control to connect, and the rest of the window is still built.
    control->ToolButton.Connect([this](int32_t w, int32_t b, int16_t s) { OnWindowButton(w, b, s); });
    control->DblClick.Connect([this] { OnWindowDblClick(); });
    control->WindowDragged.Connect([this](int32_t a, int32_t b) { OnWindowsSwapped(a, b); });
    control->RightClick.Connect([this](int32_t, int32_t, int32_t) { OnWindowSelected(); });
    control->RectDrawn.Connect([this](int32_t w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t) {
      OnWindowRectSelected(w, x1, y1, x2, y2);
    });
    control->Click.Connect([this] { OnWindowClick(); });
    control->Event6.Connect([](int32_t) {});
  }
  const std::string& back = config_.MainLayoutLook.VideoCtlBGColor;
  grid_.SetBackColor(ParseColor(back.empty() ? std::string("27,27,27") : back));

  timeBar_ = new CPlayControlByTimeDlg(*playback_, *this, grid_, this);
  CreatePages(makers);
  // Needs both bars, the pages and the grid's geometry, so it comes after all of them.
  PlaceChildren();

  // The grid reads its pictures from the skin folder of the language in force.
  const int language = config_.DefaultLanguage;
  // The language number counts from 1: language 2 reads SkinFileDir[1]. Zero, a negative number or
  // one beyond the list falls back to CurSkinFileDir.
  const std::string skinFolder = language >= 1 && static_cast<size_t>(language) <= config_.SkinFileDir.size()
                                     ? config_.SkinFileDir[static_cast<size_t>(language - 1)]
                                     : config_.CurSkinFileDir;
  grid_.SetDisplayString(skinFolder);
  if (!config_.Tavix_WndPic.empty()) {
    const CPoint size = ParsePoint(config_.Tavix_WndPic_Size);
    grid_.SetBackImage(config_.Tavix_WndPic, size.x, size.y);
  }
  grid_.SetShortOption(kWindowCount);
  grid_.SetSplitCount(4);
  for (int i = 0; i < kWindowCount; ++i) {
    grid_.SetWindowOption(i, 12, 0);
    grid_.GetWindowOption(i, 0);
  }
  // Mirrors the split count just given to the grid. SetWindowLayout compares against it to avoid
  // splitting again, so the two must change together.
  playbackLayoutCount_ = 4;
  // The first window takes the first play: a play with no window selected would only
  // answer "Not Select Window".
  if (grid_.GetSelectedWindow() < 0) grid_.SelectWindow(0);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  SetDraggable(true);
  SetDragMargins(kTitleStripHeight, kMargin, kMargin, kMargin);

  namespace id = ids::recordmanage;
  CWndResizeInfo& layout = ResizeInfo();
  // The base size is read after the growth and the placing above, so it belongs to the same layout
  // as the child positions recorded next.
  layout.baseWidth = width();
  layout.baseHeight = height();
  AddResizeItemById(this, id::kClose, 1, 0, 0, 1, 0, 0, layout.items);
  AddResizeItemById(this, id::kSizeSwitch, 1, 0, 0, 1, 0, 0, layout.items);
  AddResizeItemByWnd(this, tabControl_, 1, 1, 1, 0, 0, 0, layout.items);
  if (control != nullptr) AddResizeItemByWnd(this, control, 1, 1, 1, 1, 0, 0, layout.items);
  AddResizeItemByWnd(this, fileBar_, 0, 1, 0, 0, 0, 0, layout.items);
  AddResizeItemByWnd(this, timeBar_, 0, 1, 1, 1, 0, 0, layout.items);

  // This message and the next one carry the window index in wParam and share a handler, which
  // ignores windows that are not selected.
  router_.On(platform::WM_RECORD_DAY_QUERY,
             [this](platform::AppMessageEvent& m) { OnDayQueryMessage(static_cast<int>(m.wParam())); });
  router_.On(platform::WM_FILE_PLAYBACK_STARTED,
             [this](platform::AppMessageEvent& m) { OnDayQueryMessage(static_cast<int>(m.wParam())); });
  router_.On(platform::WM_DEVICE_LOGIN_STATE, [this](platform::AppMessageEvent&) { OnLoginStateMessage(); });

  timer_.setObjectName(QStringLiteral("timer1"));
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  // OnBnClickedClose does not stop this timer, so ticks go on while the window is hidden.
  timer_.start(kTimerMs);
  hide();
}

CRecordManageDlg::~CRecordManageDlg() {
  timer_.stop();
  for (int w = 0; w < kWindowCount; ++w) {
    playback_->StopPlaybackWindow(w);
    playback_->ClearPlaybackFileList(w);
    playback_->CancelDayQuery(w);
  }
  // The bars and pages go before the grid wrapper and the playback they use.
  delete timeBar_;
  // Left to Qt, the bars would be deleted as child widgets by the QWidget base destructor, which
  // runs after the members grid_ and playback_ are gone.
  delete fileBar_;
  for (auto& page : pages_) page.reset();
  // These pointers do not own the widgets. A placeholder made for a page without a maker is a
  // child of the tab control and is deleted with it.
  for (QWidget*& window : pageWindows_) window = nullptr;
}

// Fills pages_ and pageWindows_ in the order of the Page enum, which is also the tab order. A
// missing maker, or a page without a window, gets an empty widget, so pageWindows_ has no null
// entry afterwards and the layout and tab code can use it unchecked. pages_ may still hold null,
// which is why callers of Page() test the result.
void CRecordManageDlg::CreatePages(RecordPageMakers& makers) {
  RecordPageMakers::Maker* order[kPageCount] = {&makers.device, &makers.linkage, &makers.local, &makers.download,
                                                &makers.conversion};
  for (int i = 0; i < kPageCount; ++i) {
    IRecordPage* page = *order[i] ? (*order[i])(tabControl_, *this) : nullptr;
    pages_[static_cast<size_t>(i)].reset(page);
    QWidget* window = page != nullptr ? page->Window() : nullptr;
    if (window == nullptr) window = new QWidget(tabControl_);
    if (window->parentWidget() != tabControl_) window->setParent(tabControl_);
    // Makes a page that was built as a dialog an ordinary child widget. Changing the flags hides a
    // widget in Qt, so the visibility is set after this.
    window->setWindowFlags(Qt::Widget);
    pageWindows_[static_cast<size_t>(i)] = window;
    window->setVisible(i == kDevicePage);
  }
  // Connected last: adding the first tab already changes the current index, and OnTcnSelchangeTab
  // would then have met null page windows.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { OnTcnSelchangeTab(); });
}

void CRecordManageDlg::PlaceChildren() {
  // Pages: the tab control's client area less 5 on every side, under the tabs.
  const int pageTop = tabs_->tabRect(0).bottom() + 1 + kPageInset;
  // For a 320 x 616 tab control whose first tab ends at row 23, the page starts at 29 and measures
  // 310 x 582. The max calls keep a very small control from giving a negative size.
  const QRect pageRect(kPageInset, pageTop, std::max(0, tabControl_->width() - 2 * kPageInset),
                       std::max(0, tabControl_->height() - kPageInset - pageTop));
  pageLayout_.items.clear();
  pageLayout_.baseWidth = tabControl_->width();
  pageLayout_.baseHeight = tabControl_->height();
  for (QWidget* window : pageWindows_) {
    window->setGeometry(pageRect);
    AddResizeItemByWnd(tabControl_, window, 1, 1, 1, 1, 0, 0, pageLayout_.items);
  }

  // The bars under the grid: the file bar centred on the grid, lifted above the tab
  // control's bottom; the by-time bar across the grid's width.
  const QRect grid = grid_.Control() != nullptr ? grid_.Control()->geometry() : QRect(kMargin, kTop, 0, 0);
  const int tabBottom = tabControl_->geometry().bottom() + 1;
  const QSize skinned = fileBar_->size();
  const int barW = skinned.width() > 0 ? skinned.width() : kFileBarWidth;
  const int barH = skinned.height() > 0 ? skinned.height() : kFileBarHeight;
  const int centre = grid.left() + grid.width() / 2;
  // With the grid at 340 and 610 wide, the centre is 645, so a 382 wide bar starts at 454. With
  // the tab control ending at 650, a 56 high bar starts at 574.
  fileBar_->setGeometry(centre - barW / 2, tabBottom - kFileBarLift - barH, barW, barH);
  fileBar_->show();
  timeBar_->setGeometry(grid.left(), tabBottom - kBarBand, grid.width(), kBarBand);
  timeBar_->hide();
}

// Messages the router handles end here; everything else goes on to the base dialog.
bool CRecordManageDlg::event(QEvent* event) { return router_.Dispatch(event) || CSkinDialog::event(event); }

void CRecordManageDlg::OnCommand(int controlId, int code) {
  if (code != kClicked) return;
  if (controlId == ids::recordmanage::kClose) {
    OnBnClickedClose();
  } else if (controlId == ids::recordmanage::kSizeSwitch) {
    ToggleSize();
  }
}

void CRecordManageDlg::LayOutInside() {
  // Until PlaceChildren has recorded the base size there is nothing to scale from, so an earlier
  // call does nothing.
  if (tabControl_ != nullptr && pageLayout_.baseWidth > 0 && pageLayout_.baseHeight > 0) {
    tabs_->setGeometry(0, 0, tabControl_->width(), tabs_->height());
    ApplyResizeLayout(tabControl_, pageLayout_.baseWidth, pageLayout_.baseHeight, tabControl_->width(),
                      tabControl_->height(), pageLayout_.items);
  }
}

// ---- pages ----

void CRecordManageDlg::SelectPage(int index) {
  if (index < 0 || index >= kPageCount) return;
  // The signal is blocked and the handler called directly, so it runs exactly once. It also runs
  // when the index is already current, a case in which QTabBar sends no signal.
  const QSignalBlocker block(tabs_);
  tabs_->setCurrentIndex(index);
  OnTcnSelchangeTab();
}

void CRecordManageDlg::OnTcnSelchangeTab() {
  const int current = tabs_->currentIndex();
  for (int i = 0; i < kPageCount; ++i) pageWindows_[static_cast<size_t>(i)]->setVisible(i == current);
}

int CRecordManageDlg::CurrentPage() const { return tabs_->currentIndex(); }

// Null means either an index out of range or a page that was not made.
IRecordPage* CRecordManageDlg::Page(int index) const {
  return index >= 0 && index < kPageCount ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

QWidget* CRecordManageDlg::PageWindow(int index) const {
  return index >= 0 && index < kPageCount ? pageWindows_[static_cast<size_t>(index)] : nullptr;
}

void CRecordManageDlg::RefreshConversionList() {
  if (IRecordPage* page = Page(kConversionPage)) page->RefreshList();
}

void CRecordManageDlg::ResetPlayback() {
  timeBar_->DayBar().Clear();
  timeBar_->DayBar().SetPosition(0);
  ShowFileBar(true);
  for (int i : {kDevicePage, kLinkagePage, kLocalPage}) {
    if (IRecordPage* page = Page(i)) page->ResetDevices();
  }
  for (int w = 0; w < kWindowCount; ++w) {
    VideoWndInfo info;
    // A window that still has a stream keeps its sound and zoom states. A window whose info cannot
    // be read counts as empty.
    if (playback_->GetPlaybackWindowInfo(w, info) == 0 && info.pictures[0].HasStream()) continue;
    grid_.SetWindowState(w, kSoundState, 0);
    grid_.SetWindowState(w, kZoomState, 0);
  }
}

void CRecordManageDlg::UpdateDeviceLists(int deviceId, int channel) {
  for (int i : {kDevicePage, kLinkagePage, kLocalPage}) {
    if (IRecordPage* page = Page(i)) page->LockToDevice(deviceId, channel);
  }
}

void CRecordManageDlg::ShowForAll() {
  ResetPlayback();
  SelectPage(kDevicePage);
  show();
  raise();
}

// Unlike ShowForAll, this does not call ResetPlayback, so the sound and zoom states and the day
// bar stay as they were.
void CRecordManageDlg::ShowForChannel(int deviceId, int channel) {
  UpdateDeviceLists(deviceId, channel);
  SelectPage(kDevicePage);
  show();
  raise();
}

// ---- layout of the grid ----

void CRecordManageDlg::SetWindowLayout(int reset, int channelCount) {
  int32_t single = 0;
  int16_t shown = 0;
  grid_.GetScreenInfo(&single, &shown);
  // Leaves the single-window view first, so that the new split applies to the normal grid.
  if (single != 0) grid_.SetAllWindowsFlag(0);
  // A reset goes back to 4 windows whatever channelCount is; closing passes -1 for it.
  if (reset != 0) {
    if (playbackLayoutCount_ != 4) {
      grid_.SetSplitCount(4);
      playbackLayoutCount_ = 4;
    }
    return;
  }
  // Picks the smallest of 4, 9 and 16 that holds the channels: 6 gives 9, and 20 is first cut to
  // 16. Zero or a negative count gives 4. Because of the cut, the candidate 16 always fits.
  const int n = std::min(channelCount, kWindowCount);
  int count = kWindowCount;
  for (int candidate : {4, 9, 16}) {
    if (candidate >= n) {
      count = candidate;
      break;
    }
  }
  if (count != playbackLayoutCount_) {
    grid_.SetSplitCount(count);
    playbackLayoutCount_ = count;
  }
}

void CRecordManageDlg::SelectNextWindow() {
  int32_t single = 0;
  int16_t shown = 0;
  grid_.GetScreenInfo(&single, &shown);
  const int selected = grid_.GetSelectedWindow();
  if (single != 0 || selected < 0) return;
  // There is no wrap-around: with 4 windows shown and index 3 selected, the selection stays and
  // only the day bar is refreshed.
  if (selected + 1 < shown) grid_.SelectWindow(selected + 1);
  ShowDayBar(grid_.GetSelectedWindow());
}

// ---- day bar ----

void CRecordManageDlg::ShowFileBar(bool file) {
  // Exactly one of the two bars is set visible, since they share the band under the grid.
  fileBar_->setVisible(file);
  timeBar_->setVisible(!file);
}

void CRecordManageDlg::OnDayQueryMessage(int window) {
  // The test against zero matters because the selected window is negative when there is none; a
  // message with -1 would otherwise match it.
  if (window >= 0 && window == grid_.GetSelectedWindow()) ShowDayBar(window);
}

void CRecordManageDlg::OnLoginStateMessage() { ShowDayBar(grid_.GetSelectedWindow()); }

// Fills the day bar for a window but does not bring the by-time bar up; OnTimer does that. A
// window without network playback gets the file bar and an empty day bar. If no day map exists
// yet, ReadDayMap does not call back and the old painting stays.
void CRecordManageDlg::ShowDayBar(int window) {
  if (window < 0) return;
  VideoWndInfo info;
  if (playback_->GetPlaybackWindowInfo(window, info) != 0) return;
  if (info.pictures[0].kind != kPictureNetPlayback) {
    ShowFileBar(true);
    timeBar_->DayBar().Clear();
    return;
  }
  playback_->ReadDayMap(window, [this](const RecordDayMap& map) { PaintDayMap(map); });
}

// Joins neighbouring equal codes into one run, so a long map needs few paint calls. The codes 0 0
// 1 1 1 3 give PaintRange(0, 2) in the regular colour and PaintRange(2, 5) in the alarm colour;
// code 3 has no colour and stays blank. The end of a run is the index after its last entry.
void CRecordManageDlg::PaintDayMap(const RecordDayMap& map) {
  chronosel::CChronoselctrl1& bar = timeBar_->DayBar();
  bar.Clear();
  const int size = static_cast<int>(map.size());
  int start = 0;
  while (start < size) {
    const uint8_t code = map[static_cast<size_t>(start)];
    int end = start + 1;
    while (end < size && map[static_cast<size_t>(end)] == code) ++end;
    const uint32_t colour = DayColour(code);
    if (colour != 0xFFFFFFFFu) bar.PaintRange(start, end, colour);
    start = end;
  }
}

// ---- timer ----

void CRecordManageDlg::OnTimer() {
  // First pass: each window is handled on its own, and a continue only puts off that window's work
  // until a later tick.
  for (int w = 0; w < kWindowCount; ++w) {
    VideoWndInfo info;
    if (playback_->GetPlaybackWindowInfo(w, info) != 0) continue;
    const SubWndInfo& picture = info.pictures[0];
    // Copied before PlayNextFile, because the loops below need the speed of the item that ended.
    const int step = picture.speedLevel;
    grid_.SetWindowTitle(w, picture.HasStream() ? SpeedText(step) : std::string());
    if (grid_.GetWindowState(w, kZoomState) != 1) playback_->RefreshPlaybackPort(w);
    // Without a known size the local file test below would read 0 >= 0 and take a fresh item for
    // an ended one.
    if (picture.recordBlock.sizeKb == 0) continue;
    // Network playback marks its end with doneKb at 0xFFFFFFFF. A local file has ended when the
    // whole kilobytes fed reach its size: for 2048 KB, 2097151 bytes round down to 2047 and are
    // not enough, 2097152 are.
    const bool ended =
        (picture.kind == kPictureNetPlayback && static_cast<uint32_t>(picture.doneKb) == 0xFFFFFFFFu) ||
        (picture.kind == kPictureLocalFile &&
         picture.bytesFed / 1024 >= static_cast<int64_t>(picture.recordBlock.sizeKb));
    // The data being delivered is not enough: the window must also report 1 for drained, so the
    // last pictures are still shown before the next item starts.
    if (!ended || playback_->IsPlaybackDrained(w) != 1) continue;
    if (playback_->PlayNextFile(w, grid_.GetWindowHandle(w)) != 0) continue;
    // Brings the new item from normal speed, step 3, to the old step. Step 5 sends command 5
    // twice, step 1 sends command 6 twice, and step 3 sends nothing. This relies on the new item
    // starting at step 3.
    for (int s = step; s > 3; --s) playback_->PlaybackControl(w, 5, 0);
    for (int s = step; s < 3; ++s) playback_->PlaybackControl(w, 6, 0);
  }
  const int selected = grid_.GetSelectedWindow();
  VideoWndInfo info;
  // The by-time bar is shown only for network playback whose day query is prepared. ShowDayBar
  // then repaints on each tick, so a map that fills up later appears without a further message.
  if (selected >= 0 && playback_->GetPlaybackWindowInfo(selected, info) == 0 &&
      info.pictures[0].kind == kPictureNetPlayback && playback_->DayQueryPrepared(selected)) {
    ShowFileBar(false);
    ShowDayBar(selected);
  } else {
    ShowFileBar(true);
  }
}

// ---- grid events ----

void CRecordManageDlg::FullPicture(int window) {
  // Ends the zoom set by OnWindowRectSelected: the same region 0, now with no display and enable
  // 0.
  playback_->SetPlaybackWindowDisplayRegion(window, 0, PlaySdkRect{1, 1, 1, 1}, PlaySdkRect{1, 1, 1, 1}, 0, 0);
}

void CRecordManageDlg::OnWindowButton(int window, int button, int state) {
  VideoWndInfo info;
  // When the read fails, picture must not be relied on, so the snapshot and zoom cases test known
  // first.
  const bool known = playback_->GetPlaybackWindowInfo(window, info) == 0;
  const SubWndInfo& picture = info.pictures[0];
  switch (button) {
    case vistagrid::kButtonSound:
      if (state == 1) {
        // The button is lit only if the sound was really switched on. Switching off uses window -1
        // and does not depend on which window had the sound.
        if (playback_->SetPlaybackWindowSound(window, 1) == 0) grid_.SetWindowState(window, kSoundState, 1);
      } else {
        playback_->SetPlaybackWindowSound(-1, 0);
        grid_.SetWindowState(window, kSoundState, 0);
      }
      break;
    case vistagrid::kButtonSnapshot:
      // A window divided into several pictures is left out: both snapshot and zoom require exactly
      // one.
      if (known && picture.HasStream() && info.pictureCount == 1) {
        const std::string path = playback_->SnapshotPlaybackWindow(window);
        if (path.empty()) {
          host_.PopupNotice(Tr("Capture Pic:"), Tr("Capture Pic Fail"), 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
        } else {
          host_.PopupNotice(Tr("Capture Pic:"), path, config_.PreviewPictureMode != 0 ? 2 : 1, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
        }
      }
      break;
    case vistagrid::kButtonZoom:
      if (known && info.pictureCount == 1) {
        // This return leaves the whole handler, so for an empty window the selection and the day
        // bar below stay unchanged.
        if (picture.kind == kPictureEmpty) return;
        // Switching zoom on only lets the user draw a rectangle; the picture changes when
        // OnWindowRectSelected receives it. Switching it off takes back both the drawing and the
        // enlarged region.
        if (state == 1) {
          grid_.SetWindowState(window, kZoomState, 1);
          grid_.EnableRectSelect(window, 1);
        } else {
          grid_.SetWindowState(window, kZoomState, 0);
          grid_.EnableRectSelect(window, 0);
          FullPicture(window);
        }
      }
      break;
    case vistagrid::kButtonClose:
      // Playback, file list and day query end before the grid window is reset. The title and both
      // states are then cleared at once, without waiting for the next tick.
      playback_->StopPlaybackWindow(window);
      playback_->ClearPlaybackFileList(window);
      playback_->CancelDayQuery(window);
      grid_.ResetWindow(window);
      grid_.SetWindowTitle(window, std::string());
      grid_.SetWindowInfoText(window, std::string());
      grid_.SetWindowState(window, kZoomState, 0);
      grid_.SetWindowState(window, kSoundState, 0);
      grid_.EnableRectSelect(window, 0);
      break;
    default:
      break;
  }
  if (grid_.GetSelectedWindow() != window) grid_.SelectWindow(window);
  ShowDayBar(window);
}

void CRecordManageDlg::OnWindowDblClick() {
  int32_t single = 0;
  int16_t shown = 0;
  grid_.GetScreenInfo(&single, &shown);
  // single holds the view from before the switch. Only on entering the single view is the selected
  // window selected again and its day bar refreshed.
  grid_.SetAllWindowsFlag(single != 0 ? 0 : 1);
  const int selected = grid_.GetSelectedWindow();
  if (single == 0 && selected >= 0) {
    grid_.SelectWindow(selected);
    ShowDayBar(selected);
  }
}

void CRecordManageDlg::OnWindowsSwapped(int a, int b) { playback_->SwapWindows(a, b); }

// Runs on a right click. Like a left click it makes the sound follow the selected window, but it
// also ends that window's zoom.
void CRecordManageDlg::OnWindowSelected() {
  const int w = grid_.GetSelectedWindow();
  if (w == -1) return;
  if (grid_.GetWindowState(w, kSoundState) == 1) {
    playback_->SetPlaybackWindowSound(w, 1);
  } else {
    playback_->SetPlaybackWindowSound(-1, 0);
  }
  if (grid_.GetWindowState(w, kZoomState) == 1) {
    grid_.EnableRectSelect(w, 0);
    FullPicture(w);
    grid_.SetWindowState(w, kZoomState, 0);
  }
}

void CRecordManageDlg::OnWindowClick() {
  const int w = grid_.GetSelectedWindow();
  if (w == -1) return;
  // The sound state is kept per window, so clicking a window with it lit brings its sound back,
  // and clicking another one mutes playback.
  if (grid_.GetWindowState(w, kSoundState) == 1) {
    playback_->SetPlaybackWindowSound(w, 1);
  } else {
    playback_->SetPlaybackWindowSound(-1, 0);
  }
  ShowDayBar(w);
}

void CRecordManageDlg::OnWindowRectSelected(int window, int x1, int y1, int x2, int y2) {
  if (grid_.GetWindowState(window, kZoomState) != 1) return;
  // Puts the corners in order, so a drag may go in any direction: from (200, 150) to (50, 40)
  // becomes 50, 40, 200, 150.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // A rectangle without area is ignored and drawing stays enabled, so the user can try again.
  if (x1 == x2 || y1 == y2) return;
  const vistagrid::CVistagrid* control = grid_.Control();
  const QWidget* surface = control != nullptr ? control->Window(window) : nullptr;
  // The rectangle is in pixels of the window's surface, so the surface size goes along as its
  // reference; without a surface it is 0 x 0.
  const PlaySdkRect reference{0, 0, surface != nullptr ? surface->width() : 0,
                              surface != nullptr ? surface->height() : 0};
  playback_->SetPlaybackWindowDisplayRegion(window, 0, PlaySdkRect{x1, y1, x2, y2}, reference,
                                            grid_.GetWindowHandle(window), 1);
  // One rectangle per zoom: the zoom state stays 1, but drawing another needs the button switched
  // off and on again.
  grid_.EnableRectSelect(window, 0);
}

// ---- closing ----

void CRecordManageDlg::StopAllWindows() {
  // Day queries are not cancelled here; only the close button of a single window and the
  // destructor do that.
  for (int w = 0; w < kWindowCount; ++w) {
    playback_->StopPlaybackWindow(w);
    playback_->ClearPlaybackFileList(w);
  }
}

void CRecordManageDlg::OnBnClickedClose() {
  // Playback stops before the layout goes back to 4 windows, so no stream runs in a window that is
  // no longer shown. The object lives on after hide(), so the query pages are told to reset when
  // next shown, and both ways of opening select the device page again.
  StopAllWindows();
  SetWindowLayout(1, -1);
  for (int i : {kDevicePage, kLinkagePage, kLocalPage}) {
    if (IRecordPage* page = Page(i)) page->SetResetOnShow();
  }
  SelectPage(kDownloadPage);
  for (int i : {kLinkagePage, kLocalPage}) {
    if (IRecordPage* page = Page(i)) page->ClosePreview();
  }
  hide();
}

}  // namespace tavix
