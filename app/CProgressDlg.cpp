/*
 * Draws the loading bar and turns the decode card's done and total counts into its value.
 * PostProgressCallback scales the counts and posts them to the main window; SetProgress takes the
 * value, which the skin clamps to 0 to 200, repaints the bar and rewrites the title. Begin puts
 * the program's title up and shows the dialog, and End only hides it.
 */
#include "app/CProgressDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cstdio>

#include "config/CClientConfig.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

void CProgressDlgSkin::Load() {
  const SkinProgressBarKeys& bar = config_.Progress.ProgressPGS;
  bar_ = ControlRect(bar.Isvisible == 1, bar.Position);
}

void CProgressDlgSkin::DrawBackground(QPainter* dc) {
  CLoadBmp::DrawBackground(dc);
  if (!dc || bar_.isEmpty()) return;
  const QImage& empty = BackgroundImage(kDisabled);
  const QImage& full = BackgroundImage(kPressed);
  // The bar's rectangle is also the source rectangle, so both pictures must be laid out in the
  // coordinates of the whole window.
  if (!empty.isNull()) dc->drawImage(bar_.topLeft(), empty, bar_);
  // Multiplying before dividing keeps the precision: a bar 300 wide at value 50 fills 300 * 50 /
  // 200 = 75 pixels.
  const int filled = bar_.width() * value_ / kFull;
  if (!full.isNull() && filled > 0) {
    const QRect part(bar_.topLeft(), QSize(filled, bar_.height()));
    dc->drawImage(part.topLeft(), full, part);
  }
}

CProgressDlg::CProgressDlg(const CClientConfig& config, QWidget* titleWindow, QWidget* parent)
    : CSkinDialog(ui::DialogTemplate{}, parent), skin_(config), titleWindow_(titleWindow) {
  setObjectName(QStringLiteral("CProgressDlg"));
  BindSkin(skin_, config.Progress.MainSettings);
  title_ = Tr(config.Tavix_ShortName) + " " + config.Version;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect place(QPoint(), size());
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
  }
  hide();
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::Begin() {
  TitleWindow()->setWindowTitle(QString::fromStdString(title_));
  CenterWindowOnMonitor(nullptr, this);
  show();
}

void CProgressDlg::End() { hide(); }

void CProgressDlg::SetProgress(int value) {
  skin_.SetValue(value);
  update(skin_.BarRect());
  // Progress that arrives after the dialog went (it is posted) leaves the main title alone.
  if (!isVisible()) return;
  char title[128];
  std::snprintf(title, sizeof title, "%s %d%%", Tr("Loading...").c_str(), skin_.Value() * 100 / CProgressDlgSkin::kFull);
  TitleWindow()->setWindowTitle(QString::fromUtf8(title));
}

int PostProgressCallback(int done, int total, intptr_t window) {
  // The 64-bit product keeps done * 100 from overflowing an int. 50 of 200 gives 25 + 10 = 35, and
  // a finished count gives 110, which the title shows as 55%.
  const int value = total <= 0 ? 110 : static_cast<int>(static_cast<int64_t>(done) * 100 / total + 10);
  if (window == 0) return value;
  platform::PostToMainWindow(platform::WM_DECODE_CARD_PROGRESS, value, 0);
  return value;
}

}  // namespace tavix
