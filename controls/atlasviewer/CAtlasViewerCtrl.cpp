// The viewer's shell: construction, the dispatch table, the registration entry points, the
// toolbar and its commands, the view commands and the property.
#include "controls/atlasviewer/CAtlasViewerCtrl.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <atomic>

#include "net/CPicFileDownload.h"
#include "controls/atlasviewer/ViewerPanels.h"
#include "platform/com/ControlLibrary.h"
#include "ui/CxSkinButton.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::atlasviewer {

namespace {

// Counts the controls alive in the process: the constructor adds one, the destructor takes it off
// and LiveInstances reads it. Being atomic, it can be read without a lock.
std::atomic<int> g_live{0};

using ui::ArgLong;
using ui::ArgShort;
using ui::ArgText;
using ui::ControlArgs;
using ui::ControlValue;

// Makes the pressed look of a button by scaling red, green and blue to three quarters and keeping
// alpha, so the outline stays the same. A channel of 200 becomes 150, and 255 becomes 191 because
// the division truncates. A null image has no rows and comes back null.
QImage Pressed(const QImage& face) {
  // The cast to QRgb below is valid only for 32-bit pixels. This format also keeps colour
  // unmultiplied by alpha, so the channels can be scaled on their own.
  QImage image = face.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = row[x];
      row[x] = qRgba(qRed(c) * 3 / 4, qGreen(c) * 3 / 4, qBlue(c) * 3 / 4, qAlpha(c));
    }
  }
  return image;
}

}  // namespace

// Both waits start from the download classes' defaults and can be replaced by SetDownloadWaits.
// The body sets up the lock, the timer and the children before it publishes the first state.
CAtlasViewerCtrl::CAtlasViewerCtrl(QWidget* parent)
    : QWidget(parent),
      downloadWaitMs_(net::CPicFileDownload::kViewerWaitMs),
      connectWaitMs_(net::HTTPFileProcessor::kDefaultConnectWaitMs) {
  ++g_live;
  setObjectName(QStringLiteral("AtlasViewerCtrl"));
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  // Qt no longer clears the widget before painting, so the paint handler has to cover the whole
  // area it is asked to redraw.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Paired with Destroy in the destructor; the lock must not be taken outside that span.
  domainNameLock_.Init();
  // Only the period is set here; the timer is not started by the constructor.
  flashTimer_.setInterval(kFlashPeriodMs);
  QObject::connect(&flashTimer_, &QTimer::timeout, this, [this] { FlashTick(); });
  CreateChildren();
  PublishState();
}

// The timer stops first, so no tick can run while the document pointers are dropped, and the lock
// goes only after that.
CAtlasViewerCtrl::~CAtlasViewerCtrl() {
  flashTimer_.stop();
  DropDocumentPointers();
  domainNameLock_.Destroy();
  --g_live;
}

int CAtlasViewerCtrl::LiveInstances() { return g_live.load(); }

// ---- children ----

CxSkinButton* CAtlasViewerCtrl::MakeButton(int id, int bitmap, const char* tip, void (CAtlasViewerCtrl::*command)()) {
  auto* button = new CxSkinButton(this);
  const QImage face = ViewerPicture(bitmap);
  const QImage down = Pressed(face);
  // The picture gives only a starting size; LayoutToolbar sets the final place and size.
  button->Create(QRect(0, 0, face.width(), face.height()), this, id);
  // The second picture is the darkened one; the other three slots share the plain face.
  button->SetSkin(&face, &down, &face, &face, 0, 1, 0, 0, 0);
  button->SetToolTipText(Tr(tip));
  QObject::connect(button, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
  buttons_[id] = button;
  return button;
}

// Creates both panels hidden, then the buttons, the slider and the pictures. The layout comes last
// because it can only place children that already exist.
void CAtlasViewerCtrl::CreateChildren() {
  nodeList_ = new CNodeListDlg(this);
  nodeList_->hide();
  breview_ = new CBreviewDlg(this);
  breview_->hide();
  // In each call the first number is the button's id and the second the number of its picture.
  MakeButton(273, 226, "show the map hierarchy", &CAtlasViewerCtrl::OnMapHierarchy);
  MakeButton(208, 229, "map one level up", &CAtlasViewerCtrl::OnPreviousMap);
  MakeButton(209, 232, "map one level down", &CAtlasViewerCtrl::OnNextMap);
  MakeButton(210, 231, "root map", &CAtlasViewerCtrl::OnRootMap);
  MakeButton(201, 233, "move up", &CAtlasViewerCtrl::OnPanUp);
  MakeButton(202, 227, "move down", &CAtlasViewerCtrl::OnPanDown);
  MakeButton(203, 228, "move left", &CAtlasViewerCtrl::OnPanLeft);
  MakeButton(204, 230, "move right", &CAtlasViewerCtrl::OnPanRight);
  MakeButton(206, 226, "centre", &CAtlasViewerCtrl::OnCenterMap);
  MakeButton(215, 235, "zoom in", &CAtlasViewerCtrl::OnZoomIn);
  MakeButton(216, 234, "zoom out", &CAtlasViewerCtrl::OnZoomOut);
  MakeButton(271, 272, "map thumbnail", &CAtlasViewerCtrl::OnThumbnail);
  slider_ = new CBitmapSlider(this, 205);
  // Picture numbers are separate from button ids: 215 and 216 are the slider's pictures here, but
  // the ids of the zoom buttons above.
  slider_->SetScaleBitmap(ViewerPicture(215));
  slider_->SetThumbBitmap(ViewerPicture(216));
  slider_->SetRange(kSliderMin, kSliderMax);
  // The top of the range is the zoomed-out end, the position FitToClient pairs with the smallest
  // scale.
  slider_->SetPos(kSliderMax);
  slider_->setToolTip(QString::fromStdString(Tr("drag to zoom")));
  slider_->SetPoster([this](int message, int) {
    if (message != CBitmapSlider::kPosChanged) return;
    // Queued, so the zoom runs from the event loop after the slider has finished its own handling.
    // With this control as context object, Qt drops a pending call if the control is destroyed
    // first.
    QMetaObject::invokeMethod(this, [this] { ZoomToSlider(); }, Qt::QueuedConnection);
  });
  // The icon table and the marks.
  static const std::pair<const char*, int> kIcons[] = {
      {"DOMAINS", 276}, {"EMAP", 284},      {"ALARMDEV", 285},   {"SPEEDDOME", 201},   {"CAMERAUP", 238},
      {"CAMERADOWN", 239}, {"CAMERALEFT", 241}, {"CAMERARIGHT", 240}, {"CAMERARU", 236}, {"CAMERALU", 242},
      {"CAMERALD", 243}, {"CAMERARD", 237},  {"IPC", 283},       {"HEMISPHERE", 288},  {"DOOR", 285},
      {"ALARMINPUT", 285}, {"ALARMOUTPUT", 285}, {"SPOTINPUT", 285}, {"SPOTOUTPUT", 285}};
  for (const auto& [key, resource] : kIcons) icons_[key] = ViewerPicture(resource);
  marks_ = {ViewerPicture(295), ViewerPicture(297)};
  // The lamp is the same picture as the second mark above, forced to 32 by 32 whatever its
  // proportions.
  doorMarks_ = {ViewerPicture(297).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), ViewerPicture(1)};
  LayoutToolbar();
}

// Gives null as long as the button has not been made, so callers have to test the result.
QWidget* CAtlasViewerCtrl::ThumbnailButton() const {
  auto it = buttons_.find(271);
  return it == buttons_.end() ? nullptr : it->second;
}

// Places the children from the current width and height. The pan, zoom and hierarchy buttons
// follow the right edge, while the three map history buttons follow the bottom edge. It can run
// before the children exist, since missing buttons and a null slider are skipped.
void CAtlasViewerCtrl::LayoutToolbar() {
  const int r = width();
  const int b = height();
  auto place = [this](int id, int x, int y, int w, int h) {
    if (auto it = buttons_.find(id); it != buttons_.end()) it->second->setGeometry(x, y, w, h);
  };
  // The five pan buttons form a cross. At a width of 800, up, centre and down stand at x 760, left
  // at 740 and right at 780.
  place(201, r - 40, 5, 15, 15);
  place(206, r - 40, 25, 15, 15);
  place(203, r - 60, 25, 15, 15);
  place(204, r - 20, 25, 15, 15);
  place(202, r - 40, 45, 15, 15);
  place(215, r - 40, 65, 15, 15);
  place(273, r - 20, 65, 15, 15);
  place(216, r - 40, 188, 15, 15);
  place(208, 5, b - 20, 27, 15);
  place(210, 37, b - 20, 15, 15);
  place(209, 57, b - 20, 27, 15);
  // The slider fills the gap between the zoom buttons: zoom in ends where it starts at y 80, and
  // it ends at 187, just above zoom out at 188.
  if (slider_) slider_->setGeometry(r - 40, 80, 15, 107);
  // A QRect made from two points includes both corners, so this one is 10 wide and 47 high. In a
  // control of 800 by 600 it starts at (790, 523).
  breviewBtnHome_ = QRect(QPoint(r - 10, b - 77), QPoint(r - 1, b - 31));
  if (QWidget* button = ThumbnailButton()) {
    button->setGeometry(breviewBtnHome_);
    button->show();
    // The button and the open thumbnail exclude each other, so a resize must not bring the button
    // back while the thumbnail is shown.
    if (breview_ && breview_->isVisible()) button->hide();
  }
}

void CAtlasViewerCtrl::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The panel is a window of its own: it goes with the control.
  if (nodeList_) nodeList_->hide();
}

void CAtlasViewerCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Before the first resize there is no earlier size, so the new one stands in and the thumbnail
  // does not move. Later, going from 800 by 600 to 1000 by 700 shifts it by 200 and 100.
  const QSize old = lastSize_.isValid() ? lastSize_ : event->size();
  // The thumbnail keeps its size and moves with the bottom-right corner.
  rcBreview_.translate(width() - old.width(), height() - old.height());
  lastSize_ = event->size();
  LayoutToolbar();
  if (breview_ && !picture_.isNull()) breview_->SetPicture(picture_, view_.picW, view_.picH);
  // The smallest scale depends on the view size and is worked out again here. The current scale is
  // left alone, so the map keeps its zoom until FitToClient or the slider changes it.
  view_.viewW = width();
  view_.viewH = height();
  view_.minScale = FitScale(view_.viewW, view_.viewH, view_.picW, view_.picH, true);
}

// ---- simple members ----

void CAtlasViewerCtrl::SetImgPath(const std::string& path) {
  // An empty root stays empty: nothing is then made or fetched (never the file-system root).
  imgPath_ = path;
  // A closing slash lets names be appended directly: "maps" is stored, and read back by
  // GetImgPath, as "maps/".
  if (!imgPath_.empty() && imgPath_.back() != '/') imgPath_ += '/';
}

// Only the value 1 shows the panel; every other value hides it.
void CAtlasViewerCtrl::HidePanel(int32_t show) {
  if (!nodeList_) return;
  if (show == 1) {
    // OnMapHierarchy toggles, so without this test a request to show an open panel would close it.
    if (!nodeList_->isVisible()) OnMapHierarchy();
  } else {
    nodeList_->hide();
  }
}

bool CAtlasViewerCtrl::NodeListShown() const { return nodeList_ && nodeList_->isVisible(); }

// Positive values switch icon zoom on, zero and negative ones switch it off. The result is 0 in
// either case.
int32_t CAtlasViewerCtrl::EnableIconZoom(int32_t on) {
  iconZoom_ = on > 0;
  return 0;
}

// Needs the slider and uses the minScale last worked out for the view. Unlike ZoomToSlider it does
// not call InvalidateMap.
void CAtlasViewerCtrl::FitToClient() {
  slider_->SetPos(kSliderMax);
  view_.scaleX = view_.scaleY = view_.minScale;
}

void CAtlasViewerCtrl::SetDownloadWaits(int waitMs, int connectWaitMs) {
  downloadWaitMs_ = waitMs;
  connectWaitMs_ = connectWaitMs;
}

// The slider is a widget of its own and gets its own request. Both calls only schedule a repaint,
// so several in a row cost little.
void CAtlasViewerCtrl::InvalidateMap() {
  update();
  if (slider_) slider_->update();
}

// ---- view commands ----

void CAtlasViewerCtrl::OnPanUp() {
  // The pan helpers change the view in place and return whether a repaint is needed, so a refused
  // move costs no redraw. The other pan commands and the centring work the same way.
  if (PanUp(view_, picState_)) InvalidateMap();
}
void CAtlasViewerCtrl::OnPanDown() {
  if (PanDown(view_, picState_)) InvalidateMap();
}
void CAtlasViewerCtrl::OnPanLeft() {
  if (PanLeft(view_, picState_)) InvalidateMap();
}
void CAtlasViewerCtrl::OnPanRight() {
  if (PanRight(view_, picState_)) InvalidateMap();
}
void CAtlasViewerCtrl::OnCenterMap() {
  if (CenterMap(view_, picState_)) InvalidateMap();
}

// The slider's position is the source of the zoom. One scale goes to both axes, which keeps the
// picture's proportions.
int CAtlasViewerCtrl::ZoomToSlider() {
  const double scale = SliderScale(view_, slider_->GetPos());
  view_.scaleX = view_.scaleY = scale;
  InvalidateMap();
  return 1;
}

// Lower slider positions mean a larger map, so zooming in steps down and stops at kSliderMin.
// Nothing happens unless the picture state is 1.
void CAtlasViewerCtrl::OnZoomIn() {
  if (picState_ != 1 || slider_->GetPos() <= kSliderMin) return;
  slider_->SetPos(slider_->GetPos() - 1);
  ZoomToSlider();
}

void CAtlasViewerCtrl::OnZoomOut() {
  if (picState_ != 1 || slider_->GetPos() >= kSliderMax) return;
  slider_->SetPos(slider_->GetPos() + 1);
  ZoomToSlider();
}

void CAtlasViewerCtrl::OnThumbnail() {
  // With no map there is nothing to preview; the click only moves the keyboard focus to the
  // control.
  if (!curMap_) {
    setFocus();
    return;
  }
  if (breview_->isVisible()) {
    breview_->hide();
    breview_->PlaceButton(1);
  } else {
    // The picture is handed over before the panel is shown, so it opens on the current map.
    breview_->SetPicture(picture_, view_.picW, view_.picH);
    breview_->show();
    breview_->raise();
    breview_->PlaceButton(0);
  }
}

void CAtlasViewerCtrl::OnMapHierarchy() {
  if (!nodeList_) return;
  if (nodeList_->isVisible()) {
    nodeList_->hide();
    return;
  }
  // A window of its own, beside the control when the screen has room on either side.
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  const QScreen* where = screen();
  // Screen coordinates are global: a screen 1920 wide that starts at x 1920 ends at 3840. Without
  // a screen the control's own right edge serves as the limit.
  const int screenRight = where ? where->geometry().x() + where->geometry().width() : origin.x() + width();
  auto zoomOut = buttons_.find(216);
  const int zoomOutTop = zoomOut != buttons_.end() ? zoomOut->second->mapToGlobal(QPoint(0, 0)).y() : origin.y();
  const PanelPoint at =
      PlaceNodeList(screenRight, origin.x(), origin.y(), width(), origin.x() + width(), zoomOutTop, nodeList_->width());
  nodeList_->move(at.x, at.y);
  nodeList_->show();
  nodeList_->raise();
}

// Steps the history cursor back and shows the entry found there. It adds no entry itself, so the
// later ones stay reachable for OnNextMap. At the start of the history nothing changes.
void CAtlasViewerCtrl::OnPreviousMap() {
  XMLMapItem* map = nullptr;
  XMLDomain* domain = nullptr;
  if (history_.Back(map, domain) != 0) return;
  curDomain_ = domain;
  std::string dir;
  if (domain) MakeDomainCode(domain, dir);
  // An entry without a domain belongs to the control's own document and leaves this folder name
  // empty.
  domainDir_ = dir;
  ShowMap(map, true);
}

void CAtlasViewerCtrl::OnNextMap() {
  XMLMapItem* map = nullptr;
  XMLDomain* domain = nullptr;
  if (history_.Forward(map, domain) != 0) return;
  curDomain_ = domain;
  std::string dir;
  if (domain) MakeDomainCode(domain, dir);
  domainDir_ = dir;
  ShowMap(map, true);
}

// Returns to the first root map of the control's own document, leaving any domain. It does nothing
// when that map is already shown outside a domain.
void CAtlasViewerCtrl::OnRootMap() {
  XMLMapItem* root = FirstRootMap(&doc_);
  if (!root || (root == curMap_ && !curDomain_)) return;
  curDomain_ = nullptr;
  domainDir_.clear();
  if (ShowMap(root, true) == 0) {
    // After a successful jump the history holds just the root, so neither back nor forward has
    // anywhere to go.
    history_.Clear();
    history_.Add(root, nullptr);
  }
}

void CAtlasViewerCtrl::CenterViewOn(int x, int y) {
  // The qualifier is needed because inside the class the member of the same name hides the free
  // function.
  atlasviewer::CenterViewOn(view_, width(), height(), x, y);
  InvalidateMap();
}

void CAtlasViewerCtrl::GetViewGeometry(int& W, int& H, int& ox, int& oy, int& cw, int& ch) const {
  // The scaled size is cut to whole pixels: 333 at a scale of 0.5 gives 166.
  W = static_cast<int>(view_.picW * view_.scaleX);
  H = static_cast<int>(view_.picH * view_.scaleY);
  ox = view_.originX;
  oy = view_.originY;
  cw = width();
  ch = height();
}

// ---- the dispatch table ----

const ui::DispatchTable<CAtlasViewerCtrl>& CAtlasViewerCtrl::Dispatch() {
  using C = CAtlasViewerCtrl;
  constexpr auto M = &ui::Method<C>;
  // Built once, on the first call, and shared by all controls, which is why the handlers capture
  // nothing and receive the control as an argument. Handlers read arguments by position, so a
  // change to an entry's type list must be matched in its handler.
  static const ui::DispatchTable<C> table{
      "e-map viewer",
      {
          M(atlasviewer::kLoadXMLFile, "LoadXMLFile", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.LoadXMLFile(ArgText(a, 0))}; }),
          M(atlasviewer::kHidePanel, "HidePanel", {}, {ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.HidePanel(ArgLong(a, 0));
              // Members without a result answer with an empty value.
              return {};
            }),
          M(atlasviewer::kLocateToMap, "LocateToMap", {}, {ui::kLongArg, ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.LocateToMap(ArgLong(a, 0), ArgText(a, 1))}; }),
          M(atlasviewer::kFlashInMap, "FlashInMap", {}, {ui::kLongArg, ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.FlashInMap(ArgLong(a, 0), ArgText(a, 1))}; }),
          M(atlasviewer::kStopFlashInMap, "StopFlashInMap", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.StopFlashInMap(ArgText(a, 0))}; }),
          M(atlasviewer::kLocateSubMap, "LocateSubMap", {}, {ui::kShortArg, ui::kShortArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              // Short results are widened, so the integer results of all members leave in the same
              // 64-bit type.
              return int64_t{c.LocateSubMap(ArgShort(a, 0), ArgShort(a, 1))};
            }),
          M(atlasviewer::kEnableCameraNode, "EnableCameraNode", {}, {ui::kTextArg, ui::kShortArg, ui::kShortArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.EnableCameraNode(ArgText(a, 0), ArgShort(a, 1), ArgShort(a, 2))};
            }),
          M(atlasviewer::kEnableEmapNode, "EnableEmapNode", {}, {ui::kShortArg, ui::kShortArg, ui::kShortArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.EnableEmapNode(ArgShort(a, 0), ArgShort(a, 1), ArgShort(a, 2))};
            }),
          M(atlasviewer::kEnableAlarmDevNode, "EnableAlarmDevNode", {}, {ui::kTextArg, ui::kShortArg, ui::kShortArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.EnableAlarmDevNode(ArgText(a, 0), ArgShort(a, 1), ArgShort(a, 2))};
            }),
          ui::Property<C>(
              atlasviewer::kImgPath, "ImgPath", ui::kTextArg,
              [](const C& c) -> ControlValue { return c.GetImgPath(); },
              [](C& c, const ControlValue& v) { c.SetImgPath(ui::ControlText(v)); }),
          M(atlasviewer::kFitToClient, "FitToClient", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue {
              c.FitToClient();
              return {};
            }),
          M(atlasviewer::kClearAtlaseditor, "ClearAtlaseditor", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue { return int64_t{c.ClearAtlaseditor()}; }),
          M(atlasviewer::kClearNodeRight, "ClearNodeRight", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue { return int64_t{c.ClearNodeRight()}; }),
          M(atlasviewer::kSetNodeInfo, "SetNodeInfo", {}, {ui::kTextArg, ui::RecordArg<EmapNodeInfo>()},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.SetNodeInfo(ArgText(a, 0), &ui::ArgRecord<EmapNodeInfo>(a, 1))};
            }),
          M(atlasviewer::kRefreshCurrentMap, "RefreshCurrentMap", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue { return int64_t{c.RefreshCurrentMap()}; }),
          M(atlasviewer::kLoadDomainXML, "LoadDomainXML", {}, {ui::kTextArg, ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.LoadDomainXML(ArgText(a, 0), ArgText(a, 1))};
            }),
          M(atlasviewer::kInputDomainNameInfo, "InputDomainNameInfo", {}, {ui::kTextArg, ui::kTextArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.InputDomainNameInfo(ArgText(a, 0), ArgText(a, 1), ArgLong(a, 2))};
            }),
          M(atlasviewer::kEnableIconZoom, "EnableIconZoom", {}, {ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.EnableIconZoom(ArgLong(a, 0))}; }),
          M(atlasviewer::kGetCameraCountInEmap, "GetCameraCountInEmap", {}, {ui::kLongArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.GetCameraCountInEmap(ArgLong(a, 0), ArgLong(a, 1))};
            }),
          // The buffer's capacity bounds every write; nParam can only lower it.
          M(atlasviewer::kGetCameraListInEmap, "GetCameraListInEmap", {}, {ui::kLongArg, ui::kBufferArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              const ui::ControlBuffer& buffer = ui::ArgBuffer(a, 1);
              const int32_t param = ArgLong(a, 2);
              size_t capacity = buffer.capacity;
              // The sign is tested before the cast, since a negative number would turn into a huge
              // size. With a buffer of 4096, a param of 1000 gives 1000 and 5000 leaves 4096.
              if (param >= 0 && static_cast<size_t>(param) < capacity) capacity = static_cast<size_t>(param);
              // A negative param leaves no room at all.
              if (param < 0) capacity = 0;
              return int64_t{c.GetCameraListInEmap(ArgLong(a, 0), static_cast<char*>(buffer.address), capacity)};
            }),
      }};
  return table;
}

}  // namespace tavix::atlasviewer

// ---- registration ----

TAVIX_CONTROL_LIBRARY_WITH_PAGE(tavix::atlasviewer, ui::DispatchControlClass<CAtlasViewerCtrl>, "e-map viewer")
