/*
 * Arranges a column of panels as an accordion and opens pop-ups beside the cursor. Create fills
 * the panel slots from the makers and adds the menus; until then the accessors hand out inert
 * objects. ExpandPanel turns a request into one size per stacked panel plus the collapsed flags
 * and passes the sizes to Layout, which places the windows and keeps the sizes so that a resize of
 * the bar can lay them out again. The menus call back into the bar through the routes it gives
 * them, so they must not outlive it.
 */
#include "View/liveview/CRightBar.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "View/liveview/CAlarmOutputControlDlg.h"
#include "View/liveview/CMenuManageSettingDlg.h"
#include "View/liveview/CMenuToolDlg.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/ILiveCore.h"
#include "platform/Log.h"
#include "ui/BarDrag.h"
#include "ui/CSkinDialog.h"
#include "ui/WindowUtils.h"

namespace tavix {

// The bar's own window: the skin background; a press and a move past the drag distance drag
// the main window, keys go to it.
class CRightBarWindow : public CSkinDialog {
 public:
  CRightBarWindow(const CClientConfig& config, QWidget* parent) : CSkinDialog({}, parent) {
    // Makes the dialog a plain child, embedded in its parent instead of opening as a window of its
    // own.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("CRightBar"));
    BindSkin(skin_, RightBarPictures(config.RightBarLook), 0, config.LogoPath);
    hide();
  }

  std::function<void()> onResize;  // the panels follow the bar's height

 protected:
  void resizeEvent(QResizeEvent* event) override {
    CSkinDialog::resizeEvent(event);
    // The callback is empty until the bar's constructor has set it and again once its destructor
    // has begun.
    if (onResize) onResize();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (parentWidget() == nullptr) return CSkinDialog::mousePressEvent(event);
    // window() is the top-level window, so the drag moves the main window and not the bar inside
    // it.
    drag_.Mouse(window(), event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (parentWidget() == nullptr) return CSkinDialog::mouseMoveEvent(event);
    drag_.Mouse(window(), event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (parentWidget() == nullptr) return CSkinDialog::mouseReleaseEvent(event);
    drag_.Mouse(window(), event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (QWidget* parent = parentWidget()) {
      // The parent gets a fresh event with the type, key, modifiers and text; auto-repeat and
      // count take their defaults. The original is accepted afterwards, because Qt would pass an
      // ignored key event on to the parent and deliver the key twice.
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
      QCoreApplication::sendEvent(parent, &copy);
      event->accept();
      return;
    }
    CSkinDialog::keyPressEvent(event);
  }

 private:
  RightBarBackgroundSkin skin_;
  BarDrag drag_;
};

namespace {

QSize SizeOf(const std::string& text) {
  const CPoint p = ParsePoint(text);
  return QSize(p.x, p.y);
}

// The panel from its maker; a missing maker is logged as the caller's fault.
template <class I>
std::unique_ptr<I> MakePanel(const RightBarMakers::Maker<I>& maker, const char* panel, QWidget* parent) {
  if (!maker) {
    TAVIX_LOG_ERROR(std::string("right bar: no maker for the ") + panel + " panel");
    // The null makes Slot::Set return false, which ends Create.
    return nullptr;
  }
  return maker(parent);
}

}  // namespace

// The axes are tested separately. In a work area 1920 wide from x = 0, a pop-up 300 wide at cursor
// x = 1900 would end at 2200, so it opens at 1600; one that ends exactly at 1920 stays at the
// cursor.
QPoint PopupPosition(QPoint cursor, QSize size, const QRect& workArea) {
  int x = cursor.x();
  int y = cursor.y();
  if (x + size.width() > workArea.x() + workArea.width()) x -= size.width();
  if (y + size.height() > workArea.y() + workArea.height()) y -= size.height();
  return QPoint(x, y);
}

// Takes ownership and fails for a null panel or one without a window. isWindow records whether the
// panel object is itself the widget it returns: only then can the Qt parent delete the panel,
// which Reset has to know. The dynamic_cast asks this of the object, whatever interface it came
// through.
template <class I>
bool CRightBar::Slot<I>::Set(std::unique_ptr<I> made) {
  panel = std::move(made);
  if (!panel) return false;
  window = panel->Window();
  isWindow = window != nullptr && dynamic_cast<QWidget*>(panel.get()) == window.data();
  return window != nullptr;
}

template <class I>
void CRightBar::Slot<I>::Reset() {
  if (isWindow && window.isNull()) {
    // Deleted with its parent already.
    (void)panel.release();
  }
  // A panel that merely holds its window is still alive after the window has gone, so it is
  // deleted here in either case. An empty slot is left as it is.
  panel.reset();
}

CRightBar::CRightBar(ILiveCore& core, CClientConfig& config, RightBarMakers makers, MenuPanelRoutes routes,
                     QWidget* parent)
    : core_(core),
      config_(config),
      makers_(std::move(makers)),
      routes_(std::move(routes)),
      window_(new CRightBarWindow(config, parent)) {
  // The open device tree depends on the bar's height, so a resize repeats the last layout. Before
  // the first one there are no sizes to use.
  window_->onResize = [this] {
    if (!laidOut_.empty()) Layout(laidOut_, laidOutGranted_);
  };
}

CRightBar::~CRightBar() {
  // The callback would lay out panels that the next lines destroy, so it is cut first.
  if (window_) window_->onResize = nullptr;
  // The menus and the alarm output pop-up go before the slots because their callbacks reach the
  // scheme and device panels. A QPointer whose widget was already deleted by its parent is null,
  // and deleting null does nothing.
  delete alarmOutputs_.data();
  delete manage_.data();
  delete tool_.data();
  audio_.Reset();
  scheme_.Reset();
  devices_.Reset();
  colour_.Reset();
  pad_.Reset();
  ptz_.Reset();
  // Last, since it is the parent the panels were made with: deleted earlier, it would take its
  // child widgets along.
  delete window_.data();
}

QWidget* CRightBar::Window() { return window_; }

MenuPanelRoutes CRightBar::RoutesForMenus() {
  MenuPanelRoutes r;
  r.mainCommand = routes_.mainCommand;
  r.alarmVideoInUse = routes_.alarmVideoInUse;
  r.togglePanel = [this](int panel) { TogglePanel(panel); };
  r.showColour = [this] { ShowColourPopup(); };
  r.showAudio = [this] { ShowAudioPopup(); };
  r.showAlarmOutputs = [this] { ShowAlarmOutputPopup(); };
  // Looked up at each call, so the menu gets the real panel once it exists and the inert one
  // otherwise.
  r.scheme = [this] { return &Scheme(); };
  r.devices = [this] { return &Devices(); };
  r.decodeCard = [this] { return core_.DecodeCardDisplayChannelCount() >= 1; };
  return r;
}

// Slots filled before a failure keep their panels, and the destructor releases them.
bool CRightBar::Create() {
  if (!window_) return false;
  QWidget* parent = window_;
  const auto fail = [](const char* panel) {
    TAVIX_LOG_WARN(std::string("right bar: the ") + panel + " panel could not be made");
    return false;
  };
  if (!devices_.Set(MakePanel(makers_.devices, "device tree", parent))) return fail("device tree");
  if (!ptz_.Set(MakePanel(makers_.ptz, "PTZ", parent))) return fail("PTZ");
  if (!colour_.Set(MakePanel(makers_.colour, "colour", parent))) return fail("colour");
  if (!pad_.Set(MakePanel(makers_.ptzPad, "PTZ pad", parent))) return fail("PTZ pad");
  if (!scheme_.Set(MakePanel(makers_.scheme, "scheme", parent))) return fail("scheme");
  if (!audio_.Set(MakePanel(makers_.audio, "audio", parent))) return fail("audio");
  // These three belong to the bar's window as Qt children and are only watched through QPointers,
  // unlike the slots, which own their panels.
  tool_ = new CMenuToolDlg(config_, RoutesForMenus(), parent);
  manage_ = new CMenuManageSettingDlg(config_, RoutesForMenus(), parent);
  alarmOutputs_ = new CAlarmOutputControlDlg(config_, [this] { return Devices().Receiver(); }, parent);
  return true;
}

// An id without an entry counts as collapsed. TogglePanel passes this value on as the expand
// argument: 1 (collapsed) opens the panel, 0 (open) collapses it.
int CRightBar::Collapsed(int panel) const {
  const auto it = collapsed_.find(panel);
  return it == collapsed_.end() ? 1 : it->second;
}

// Resets the stacked panels to their minimum size and then enlarges the requested one, which is
// what keeps at most one open. Without the PTZ right both PTZ panels get an empty size, which
// Layout takes as hidden. If a window it needs is gone, it returns before any flag or size
// changes.
void CRightBar::ExpandPanel(int panel, int expand) {
  namespace rb = rightbar;
  const bool granted = HasRight(RIGHT_PTZ_COMMAND);
  if (granted && (ptz_.window.isNull() || pad_.window.isNull())) return;
  if (devices_.window.isNull() || tool_.isNull() || manage_.isNull() || !window_) return;

  // A pad that does not exist counts as docked, so a false value here also proves that pad_.panel
  // is set.
  const bool docked = pad_.panel == nullptr || pad_.panel->IsDocked();
  std::map<int, QSize> sizes = {
      {rb::kDevices, SizeOf(config_.DevicePanelLook.MinWindow_Size)},
      {rb::kPtzPad, granted ? SizeOf(config_.PtzPadLook.MinWindow_Size) : QSize(0, 0)},
      {rb::kPtzPanel, granted ? SizeOf(config_.PtzPanelLook.MinWindow_Size) : QSize(0, 0)},
      {rb::kToolMenu, SizeOf(config_.ToolMenuLook.MinWindow_Size)},
      {rb::kManageMenu, SizeOf(config_.ManageMenuLook.MinWindow_Size)},
  };
  for (int id : {rb::kPtzPanel, rb::kDevices, rb::kToolMenu, rb::kManageMenu}) collapsed_[id] = 1;
  // A floating pad is outside the accordion and keeps its flag.
  if (docked) collapsed_[rb::kPtzPad] = 1;

  // Panel 0 stands for the configured default. A setting other than 1, 2 or 3 leaves it 0, so the
  // stack is laid out with nothing open.
  if (panel == 0) {
    switch (config_.DefaultOutSpreadItem) {
      case 1: panel = rb::kDevices; break;
      case 2: panel = rb::kPtzPad; break;
      case 3: panel = rb::kPtzPanel; break;
      default: panel = 0; break;
    }
  }
  const auto bySize = [expand](const std::string& main, const std::string& min) {
    return SizeOf(expand == 1 ? main : min);
  };
  switch (panel) {
    case rb::kPtzPanel:
      if (granted) sizes[panel] = bySize(config_.PtzPanelLook.MainWindow_Size, config_.PtzPanelLook.MinWindow_Size);
      collapsed_[panel] = expand == 1 ? 0 : 1;
      break;
    case rb::kDevices:
      sizes[panel] = bySize(config_.DevicePanelLook.MainWindow_Size, config_.DevicePanelLook.MinWindow_Size);
      collapsed_[panel] = expand == 1 ? 0 : 1;
      break;
    case rb::kToolMenu:
      sizes[panel] = bySize(config_.ToolMenuLook.MainWindow_Size, config_.ToolMenuLook.MinWindow_Size);
      collapsed_[panel] = expand == 1 ? 0 : 1;
      tool_->UpdateRights();  // the health report button follows its setting
      break;
    case rb::kManageMenu:
      sizes[panel] = bySize(config_.ManageMenuLook.MainWindow_Size, config_.ManageMenuLook.MinWindow_Size);
      collapsed_[panel] = expand == 1 ? 0 : 1;
      break;
    case rb::kPtzPad:
      // A docked pad takes part in the stack and its container is hidden. For a floating pad the
      // request only shows the container; the expand value plays no part.
      if (docked) {
        if (QWidget* container = pad_.panel ? pad_.panel->FloatingContainer() : nullptr) container->hide();
        if (granted) sizes[panel] = bySize(config_.PtzPadLook.MainWindow_Size, config_.PtzPadLook.MinWindow_Size);
        collapsed_[panel] = expand == 1 ? 0 : 1;
      } else if (QWidget* container = pad_.panel->FloatingContainer()) {
        container->show();
      }
      break;
    default: break;
  }
  Layout(sizes, granted);
}

// Places the panels from the top down. The map must hold all five stacked ids, as ExpandPanel's
// does, because at() throws for an absent one.
void CRightBar::Layout(const std::map<int, QSize>& skinSizes, bool granted) {
  namespace rb = rightbar;
  // The sizes are kept as they were before the tree is stretched. Keeping the stretched height
  // would stop the tree from shrinking again, since the code below never goes under the height it
  // is given.
  laidOut_ = skinSizes;
  laidOutGranted_ = granted;
  std::map<int, QSize> sizes = skinSizes;
  // An open device tree takes the bar's height the other panels leave.
  if (Collapsed(rb::kDevices) == 0 && !sizes.at(rb::kDevices).isEmpty()) {
    int others = 0;
    for (const auto& [id, size] : sizes) {
      const bool padFloats = id == rb::kPtzPad && pad_.panel != nullptr && !pad_.panel->IsDocked();
      if (id != rb::kDevices && !padFloats) others += size.height();
    }
    QSize& tree = sizes[rb::kDevices];
    // With a bar 900 high and 260 taken by the others, a tree of 400 grows to 640. With a bar 500
    // high only 240 would be left, so it stays at 400.
    tree.setHeight(std::max(tree.height(), window_->height() - others));
  }
  const QPoint origin = window_->rect().topLeft();
  int y = origin.y();
  // Each placed panel moves y down by its height. A 0 by 0 size hides the panel and adds nothing,
  // so the next one closes the gap.
  const auto place = [&](QWidget* panel, int id) {
    if (panel == nullptr) return;
    const QSize size = sizes.at(id);
    panel->setGeometry(origin.x(), y, size.width(), size.height());
    panel->setVisible(!size.isEmpty());
    y += size.height();
  };
  place(devices_.window, rb::kDevices);
  if (pad_.panel == nullptr || pad_.panel->IsDocked()) {
    place(pad_.window, rb::kPtzPad);
  } else if (QWidget* pad = pad_.window) {
    // A floating pad has no collapsed form: it gets its full size at the container's origin, and
    // the container is resized to match.
    const QSize size = granted ? SizeOf(config_.PtzPadLook.MainWindow_Size) : QSize(0, 0);
    pad->setGeometry(0, 0, size.width(), size.height());
    if (QWidget* container = pad_.panel->FloatingContainer()) container->resize(size);
    pad->setVisible(!size.isEmpty());
  }
  place(ptz_.window, rb::kPtzPanel);
  place(tool_, rb::kToolMenu);
  place(manage_, rb::kManageMenu);
}

// Also applies the rights of the current operator: ExpandPanel checks the PTZ right again and the
// menus update theirs.
void CRightBar::Refresh() {
  ExpandPanel(0, 1);
  if (scheme_.panel && makers_.refreshScheme) makers_.refreshScheme(*scheme_.panel);
  if (devices_.panel) devices_.panel->RebuildTree();
  if (manage_) manage_->UpdateRights();
  if (tool_) tool_->UpdateRights();
}

void CRightBar::ShowAlarmOutputPopup() {
  if (!HasRight(RIGHT_ALARM_CONFIG)) {
    TAVIX_LOG_WARN("alarm output panel refused: the operator lacks its right");
    return;
  }
  ShowPopup(alarmOutputs_);
}

void CRightBar::ShowPopup(QWidget* popup) { ShowPopupAt(popup, QCursor::pos()); }

// A null pop-up, such as the alarm output one before Create, is ignored. The frame's size is used
// so that borders and title count, and the move comes before show so that the pop-up does not
// appear elsewhere first.
void CRightBar::ShowPopupAt(QWidget* popup, QPoint cursor) {
  if (popup == nullptr) return;
  QRect area;
  GetMonitorWorkArea(popup, area);
  popup->move(PopupPosition(cursor, popup->frameGeometry().size(), area));
  popup->show();
}

QWidget* CRightBar::AlarmOutputPopup() const { return alarmOutputs_; }

// These return a reference in any state, so callers need no null check. The cast gives both
// branches the common interface type.
IPTZDlg& CRightBar::Ptz() { return ptz_.panel ? *ptz_.panel : static_cast<IPTZDlg&>(inertPtz_); }
IPTZ8OriDlg& CRightBar::PtzPad() { return pad_.panel ? *pad_.panel : static_cast<IPTZ8OriDlg&>(inertPad_); }
IColorDlg& CRightBar::Colour() { return colour_.panel ? *colour_.panel : static_cast<IColorDlg&>(inertColour_); }
IAudioControlDlg& CRightBar::Audio() {
  return audio_.panel ? *audio_.panel : static_cast<IAudioControlDlg&>(inertAudio_);
}
ISchemeDlg& CRightBar::Scheme() { return scheme_.panel ? *scheme_.panel : static_cast<ISchemeDlg&>(inertScheme_); }
IMenuManageSettingDlg& CRightBar::MenuManage() {
  return manage_ ? static_cast<IMenuManageSettingDlg&>(*manage_) : static_cast<IMenuManageSettingDlg&>(inertManage_);
}
IDeviceDlg& CRightBar::Devices() {
  return devices_.panel ? *devices_.panel : static_cast<IDeviceDlg&>(inertDevices_);
}

}  // namespace tavix
