/*
 * Keeps the extra-monitor windows in windows_, where a window's position is its screen number, and
 * forwards calls to them by that number. The constructor registers the object with the table as
 * window side, overlay and display-change listener, and the destructor undoes this.
 * CreateExtScreens opens windows for enabled monitors; DestroyExtScreens saves and stops them
 * through StopAllExtScreens before dropping them. The number overlays live apart, as self-closing
 * windows.
 */
#include "View/liveview/CExtScreens.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "config/CClientConfig.h"
#include "core/liveview/CExtScreenWndTable.h"

namespace tavix {

namespace {

constexpr int kMaxScreens = 3;
constexpr int kNumberMs = 5000;

// A monitor's number, red, over the whole monitor for five seconds.
class MonitorNumberWindow : public QWidget {
 public:
  explicit MonitorNumberWindow(int index)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
        digit_(QString::number(index).left(1)) {
    setObjectName(QStringLiteral("RecogMonitorClass"));
    // close() from the timer also deletes the window, so holders of its pointer need a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    QTimer::singleShot(kNumberMs, this, [this] { close(); });
  }
  const QString& Digit() const { return digit_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QFont font(QStringLiteral("Arial"));
    // A height of 1080 gives 864 points. The floor of 1 keeps the size positive, as setPointSizeF
    // requires.
    font.setPointSizeF(std::max(1.0, height() * 8 / 10.0));
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, digit_);
  }

 private:
  QString digit_;
};

}  // namespace

CExtScreens::CExtScreens(ILiveCore& core, const ExtScreenStores& stores, CClientConfig& config, CVideoDisplay* grid,
                         IVideoDisplayHost* notices, const NetSdkApi* sdk)
    : table_(stores.table), config_(config), notices_(notices), host_(core, stores, config, grid, sdk) {
  // The table keeps pointers to this object and its host_, so both must stay alive until the
  // destructor clears them.
  table_.SetHost(&host_);
  table_.SetWindows(this);
  table_.GetExtScreenConfig().SetOverlay(this);
  table_.GetExtScreenConfig().Monitors().SetChangeHandler([this] { OnDisplayChange(); });
}

// The change handler goes first, so no display change reaches windows being torn down. The windows
// then stop and go while the table still has its host. Last states are not saved here;
// DestroyExtScreens does that.
CExtScreens::~CExtScreens() {
  table_.GetExtScreenConfig().Monitors().SetChangeHandler({});
  for (auto& w : windows_) {
    if (w) w->StopOutput();
  }
  windows_.clear();
  for (const QPointer<QWidget>& n : numbers_) delete n.data();
  table_.GetExtScreenConfig().SetOverlay(nullptr);
  table_.SetWindows(nullptr);
  table_.SetHost(nullptr);
}

// Enable flags 1, 0, 1 give screens 0 and 1, the second on the third monitor. Windows are
// appended, so call DestroyExtScreens before creating them again.
void CExtScreens::CreateExtScreens() {
  const std::vector<ExtScreenMonitor> monitors = table_.GetExtScreenConfig().GetMonitors();
  for (const ExtScreenMonitor& m : monitors) {
    if (windows_.size() >= kMaxScreens) break;
    if (m.enable == 0) continue;
    const int screen = static_cast<int>(windows_.size());
    // Stored before Create, which plays the last output, so that Screen() already finds the window
    // during that call.
    windows_.push_back(std::make_unique<CExtScrVideo>(table_, config_, screen, m, notices_));
    if (!windows_.back()->Create()) windows_.pop_back();  // its index is used again
  }
}

void CExtScreens::DestroyExtScreens() {
  StopAllExtScreens();
  windows_.clear();
}

void CExtScreens::StopAllExtScreens() {
  for (auto& w : windows_) {
    // Saved before the stop, so that the state recorded is that of the running output. The windows
    // stay open, and RefreshExtScreens can restore their output.
    w->SaveLastState();
    w->StopOutput();
  }
  table_.GetExtScreenConfig().Save();
}

void CExtScreens::RefreshExtScreens() {
  for (auto& w : windows_) w->RestoreLastOutput();
}

void CExtScreens::SetExtScreensModal(bool modal) {
  for (auto& w : windows_) w->SetModal(modal);
}

std::vector<std::string> CExtScreens::ScreenNames() {
  std::vector<std::string> names;
  for (auto& w : windows_) names.push_back(w->ScreenName());
  return names;
}

void CExtScreens::OutputViewWindows(int screen, int window, int source) {
  if (CExtScrVideo* w = Screen(screen)) w->OutputViewWindows(window, source);
}

// The enabled monitors ahead of the position give the screen number: with flags 1, 0, 1, position
// 2 has one before it and yields screen 1.
CExtScrVideo* CExtScreens::GetExtScreenVideo(int monitorPosition) {
  const std::vector<ExtScreenMonitor>& monitors = table_.GetExtScreenConfig().GetMonitors();
  int count = 0;
  for (int i = 0; i < monitorPosition && i < static_cast<int>(monitors.size()) && count < kMaxScreens; ++i) {
    if (monitors[static_cast<size_t>(i)].enable != 0) ++count;
  }
  return Screen(count);
}

intptr_t CExtScreens::GetExtScreenWindowHandle(int screen, int window) {
  CExtScrVideo* w = Screen(screen);
  return w ? w->WindowHandle(window) : 0;
}

// The bounds check for the calls by screen number: an unknown screen gives null, and the
// forwarding methods then do nothing or return 0.
CExtScrVideo* CExtScreens::Screen(int screen) {
  if (screen < 0 || static_cast<size_t>(screen) >= windows_.size()) return nullptr;
  return windows_[static_cast<size_t>(screen)].get();
}

void CExtScreens::ClearWindowTitle(int screen, int window) {
  if (CExtScrVideo* w = Screen(screen)) w->ClearWindowTitle(window);
}

void CExtScreens::ResetWindow(int screen, int window) {
  if (CExtScrVideo* w = Screen(screen)) w->ResetWindow(window);
}

void CExtScreens::UpdateToolButtons(int screen, int window) {
  if (CExtScrVideo* w = Screen(screen)) w->UpdateToolButtons(window);
}

void CExtScreens::ShowMonitorNumber(const ExtScreenRect& rect, int index) {
  auto* number = new MonitorNumberWindow(index);
  number->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  number->show();
  // The window deletes itself when it closes; its QPointer then turns null, which NumberWindows
  // skips and the destructor can delete harmlessly.
  numbers_.emplace_back(number);
}

std::vector<QWidget*> CExtScreens::NumberWindows() {
  std::vector<QWidget*> out;
  for (const QPointer<QWidget>& n : numbers_) {
    if (n) out.push_back(n.data());
  }
  return out;
}

void CExtScreens::OnDisplayChange() {
  for (auto& w : windows_) w->OnDisplayChange();
}

}  // namespace tavix
