#include "tests/support/RightBarStandIns.h"

#include <QMouseEvent>

#include "config/CClientConfig.h"
#include "platform/AppMessages.h"

namespace tavix {

RightBarEmptyPanel::RightBarEmptyPanel(const SkinMainSettings& settings, const std::string& logo,
                                       const std::string& name, bool popup, int panelId, const SkinStaticKeys& title,
                                       std::function<void(int)> toggle, QWidget* parent)
    : CSkinDialog({}, parent), skin_(title), panelId_(panelId), toggle_(std::move(toggle)) {
  // A pop-up is a frameless tool window, so dragging is its only handle for moving; a panel is a
  // plain child placed inside its parent and is not draggable.
  setWindowFlags(popup ? (Qt::Tool | Qt::FramelessWindowHint) : Qt::Widget);
  setObjectName(QString::fromStdString(name));
  BindSkin(skin_, settings, 0, logo);
  // The rows that react to a press come from the same title keys the skin is built from, so
  // changing the title's Position moves both.
  const CRect strip = ParseRect(title.Position);
  titleTop_ = strip.top;
  titleBottom_ = strip.bottom;
  SetDraggable(popup);
  hide();
}

RightBarEmptyPanel::~RightBarEmptyPanel() = default;

void RightBarEmptyPanel::mousePressEvent(QMouseEvent* event) {
  const int y = event->position().toPoint().y();
  // y is relative to this widget and both bounds are excluded: a strip from 0 to 24 reacts to rows
  // 1 to 23. The column is not checked, so the strip counts over the full width.
  if (toggle_ && event->button() == Qt::LeftButton && y > titleTop_ && y < titleBottom_) {
    toggle_(panelId_);
    event->accept();
    return;
  }
  // Presses outside the strip, and every press on a pop-up built with an empty toggle, keep the
  // base dialog's handling.
  CSkinDialog::mousePressEvent(event);
}

namespace {

// Deletes the window unless its parent deleted it first.
class OwnedWindow {
 public:
  explicit OwnedWindow(QWidget* window) : window_(window) {}
  ~OwnedWindow() { delete window_.data(); }
  // A copy's destructor would delete the window while the other owner still uses it.
  OwnedWindow(const OwnedWindow&) = delete;
  OwnedWindow& operator=(const OwnedWindow&) = delete;
  QWidget* Get() const { return window_; }

 private:
  // QPointer turns null when Qt destroys the widget along with its parent. The destructor then
  // deletes null, which does nothing, and Get() answers null.
  QPointer<QWidget> window_;
};

// Behaves as if no device or channel could be found: the lookups fail and leave their output
// arguments unwritten, so callers must not read those after a failure.
class StandInDevicePanel : public IDeviceDlg {
 public:
  StandInDevicePanel(const CClientConfig& config, std::function<void(int)> toggle, QWidget* parent)
      : window_(new RightBarEmptyPanel(RightBarPictures(config.DevicePanelLook), config.LogoPath, "CDeviceDlg", false,
                                       138, config.DevicePanelLook.TiltleInfo, std::move(toggle), parent)),
        receiver_([](uint32_t, intptr_t, intptr_t) {}) {}
  QWidget* Window() override { return window_.Get(); }
  QObject* Receiver() override { return &receiver_; }
  bool GetDeviceChannelFromItem(intptr_t, int&, int&, int&) override { return false; }
  int ResolveChannelItem(intptr_t, int&, int&, int&) override { return -3; }
  void ShowDevManageDlg() override {}
  void ShowHealthReport() override {}
  bool GetSelectedDevice(DeviceInfo&) override { return false; }
  void LogoffSelectedDevice() override {}
  void ClosePopups() override {}

 private:
  OwnedWindow window_;
  // Gives Receiver() a real object to answer; its handler drops whatever arrives.
  platform::AppMessageReceiver receiver_;
};

class StandInPtzPanel : public IPTZDlg {
 public:
  StandInPtzPanel(const CClientConfig& config, std::function<void(int)> toggle, QWidget* parent)
      : window_(new RightBarEmptyPanel(RightBarPictures(config.PtzPanelLook), config.LogoPath, "CPTZDlg", false, 136,
                                       config.PtzPanelLook.TiltleInfo, std::move(toggle), parent)) {}
  QWidget* Window() override { return window_.Get(); }
  void ClosePopups() override {}

 private:
  OwnedWindow window_;
};

// The pad's window has one of two parents: the bar while docked, or a tool window of its own while
// floating. MoveTo is the one place that switches between them and changes docked_.
class StandInPtzPad : public IPTZ8OriDlg {
 public:
  StandInPtzPad(const CClientConfig& config, std::function<void(int)> toggle, std::function<void()> relayout,
                QWidget* parent)
      : bar_(parent),
        container_(new QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)),
        window_(new RightBarEmptyPanel(RightBarPictures(config.PtzPadLook), config.LogoPath, "CPTZ8OriDlg", false,
                                       145, config.PtzPadLook.TiltleInfo, std::move(toggle), parent)),
        receiver_([](uint32_t, intptr_t, intptr_t) {}),
        relayout_(std::move(relayout)) {
    container_.Get()->setObjectName(QStringLiteral("CPTZ8ParentDlg"));
    // The size is taken once, so this class does not carry a later resize of the pad over to the
    // container.
    container_.Get()->resize(window_.Get()->size());
    container_.Get()->hide();
  }
  QWidget* Window() override { return window_.Get(); }
  QObject* Receiver() override { return &receiver_; }
  void OnToggleDock() override { MoveTo(!docked_); }
  void Dock() override {
    // Docking a docked pad is skipped, so relayout_ is not called for a move that did not happen.
    if (!docked_) MoveTo(true);
  }
  bool IsDocked() override { return docked_; }
  QWidget* FloatingContainer() override { return container_.Get(); }

 private:
  void MoveTo(bool docked) {
    QWidget* pad = window_.Get();
    // Either window may have gone with its parent. docked_ is changed only after this check, so it
    // keeps its last value when no move is possible.
    if (!pad || !container_.Get()) return;
    docked_ = docked;
    pad->setParent(docked ? bar_.data() : container_.Get());
    if (docked) container_.Get()->hide();
    // Qt hides a widget when its parent changes, so the pad has to be shown again after the move.
    pad->show();
    // Called last, so that a callback asking IsDocked() or the pad's parent sees the new state.
    if (relayout_) relayout_();
  }

  QPointer<QWidget> bar_;
  OwnedWindow container_;
  OwnedWindow window_;  // goes before its container
  platform::AppMessageReceiver receiver_;
  std::function<void()> relayout_;
  // Starts true because the constructor creates the pad with the bar as its parent.
  bool docked_ = true;
};

// InertScheme supplies the other methods; only the window is added here.
class StandInSchemePanel : public InertScheme {
 public:
  StandInSchemePanel(const CClientConfig& config, std::function<void(int)> toggle, QWidget* parent)
      : window_(new RightBarEmptyPanel(RightBarPictures(config.SchemePanelLook), config.LogoPath, "CSchemeDlg", false,
                                       146, config.SchemePanelLook.TiltleInfo, std::move(toggle), parent)) {}
  QWidget* Window() override { return window_.Get(); }

 private:
  OwnedWindow window_;
};

// Passes an empty toggle, so a press on its title never reaches the bar and is left to the base
// dialog.
class StandInColourPopup : public IColorDlg {
 public:
  StandInColourPopup(const CClientConfig& config, QWidget* parent)
      : window_(new RightBarEmptyPanel(RightBarPictures(config.ColorPanelLook), config.LogoPath, "CColorDlg", true,
                                       137, config.ColorPanelLook.TiltleInfo, {}, parent)),
        receiver_([](uint32_t, intptr_t, intptr_t) {}) {}
  QWidget* Window() override { return window_.Get(); }
  QObject* Receiver() override { return &receiver_; }
  void OnDefault() override {}
  void Close() override {
    // Hides the window instead of deleting it, so the pop-up can be shown again; the check covers
    // a parent that was destroyed first.
    if (window_.Get()) window_.Get()->hide();
  }

 private:
  OwnedWindow window_;
  platform::AppMessageReceiver receiver_;
};

class StandInAudioPopup : public IAudioControlDlg {
 public:
  StandInAudioPopup(const CClientConfig& config, QWidget* parent)
      : window_(new RightBarEmptyPanel(RightBarPictures(config.AudioPanelLook), config.LogoPath, "CAudioControlDlg",
                                       true, 169, config.AudioPanelLook.TiltleInfo, {}, parent)) {}
  QWidget* Window() override { return window_.Get(); }
  void StopAlarmSound() override {}
  void Close() override {
    if (window_.Get()) window_.Get()->hide();
  }

 private:
  OwnedWindow window_;
};

}  // namespace

std::unique_ptr<IDeviceDlg> MakeStandInDevicePanel(const CClientConfig& config, std::function<void(int)> toggle,
                                                   QWidget* parent) {
  return std::make_unique<StandInDevicePanel>(config, std::move(toggle), parent);
}

std::unique_ptr<IPTZDlg> MakeStandInPtzPanel(const CClientConfig& config, std::function<void(int)> toggle,
                                             QWidget* parent) {
  return std::make_unique<StandInPtzPanel>(config, std::move(toggle), parent);
}

std::unique_ptr<IPTZ8OriDlg> MakeStandInPtzPad(const CClientConfig& config, std::function<void(int)> toggle,
                                               std::function<void()> relayout, QWidget* parent) {
  return std::make_unique<StandInPtzPad>(config, std::move(toggle), std::move(relayout), parent);
}

std::unique_ptr<ISchemeDlg> MakeStandInSchemePanel(const CClientConfig& config, std::function<void(int)> toggle,
                                                   QWidget* parent) {
  return std::make_unique<StandInSchemePanel>(config, std::move(toggle), parent);
}

std::unique_ptr<IColorDlg> MakeStandInColourPopup(const CClientConfig& config, QWidget* parent) {
  return std::make_unique<StandInColourPopup>(config, parent);
}

std::unique_ptr<IAudioControlDlg> MakeStandInAudioPopup(const CClientConfig& config, QWidget* parent) {
  return std::make_unique<StandInAudioPopup>(config, parent);
}

namespace test {

// The makers a test has set are kept. The new ones hold a pointer to config and read it only when
// they run, so config must outlive the returned makers.
RightBarMakers WithStandIns(RightBarMakers makers, const CClientConfig& config, std::function<CRightBar*()> bar) {
  const CClientConfig* c = &config;
  // The bar is asked for on each press, since the bar that uses these makers may not exist yet. A
  // press on the device panel's title, for example, becomes TogglePanel(138); with no bar, or an
  // empty bar function, nothing happens.
  auto toggle = [bar](int panel) {
    if (CRightBar* b = bar ? bar() : nullptr) b->TogglePanel(panel);
  };
  if (!makers.devices) makers.devices = [c, toggle](QWidget* parent) { return MakeStandInDevicePanel(*c, toggle, parent); };
  if (!makers.ptz) makers.ptz = [c, toggle](QWidget* parent) { return MakeStandInPtzPanel(*c, toggle, parent); };
  if (!makers.colour) makers.colour = [c](QWidget* parent) { return MakeStandInColourPopup(*c, parent); };
  if (!makers.ptzPad) {
    makers.ptzPad = [c, toggle, bar](QWidget* parent) {
      // Looks the bar up at each docking change, like toggle, and does nothing while there is
      // none.
      auto relayout = [bar] {
        if (CRightBar* b = bar ? bar() : nullptr) b->ExpandPanel(rightbar::kPtzPad, 1);
      };
      return MakeStandInPtzPad(*c, toggle, relayout, parent);
    };
  }
  if (!makers.scheme) makers.scheme = [c, toggle](QWidget* parent) { return MakeStandInSchemePanel(*c, toggle, parent); };
  if (!makers.audio) makers.audio = [c](QWidget* parent) { return MakeStandInAudioPopup(*c, parent); };
  return makers;
}

}  // namespace test

}  // namespace tavix
