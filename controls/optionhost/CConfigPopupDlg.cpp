/*
 * Gives the configuration a window of its own but leaves the building to the host control. Showing
 * the dialog hides a pair already inside it and starts a one-shot timer; when that fires, the
 * control is asked to build over the dialog's area. Hiding stops the timer. The dialog hides or
 * moves the hosted window only while it is that window's parent.
 */
#include "controls/optionhost/CConfigPopupDlg.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTextEdit>

#include "controls/optionhost/COptionHostCtrl.h"
#include "ui/WindowUtils.h"
#include "ui/kit/DialogTemplate.h"

namespace tavix::optionhost {

// The present text of each widget is the lookup key, so the English texts must be set before this
// call. Only direct children are visited; a label inside a nested container keeps its text.
void TranslateHostWindow(QWidget* window, const COptionHostCtrl& control) {
  if (!window) return;
  const std::string caption = window->windowTitle().toStdString();
  if (!caption.empty()) {
    const std::string translated = control.Text(caption);
    if (translated != caption) window->setWindowTitle(QString::fromStdString(translated));
  }
  for (QObject* child : window->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)) continue;
    auto translate = [&](const QString& text, auto set) {
      const std::string key = text.toStdString();
      if (key.empty()) return;
      const std::string translated = control.Text(key);
      if (translated != key) set(QString::fromStdString(translated));
    };
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      translate(label->text(), [&](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      translate(button->text(), [&](const QString& t) { button->setText(t); });
    }
  }
}

CConfigPopupDlg::CConfigPopupDlg(COptionHostCtrl& control, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      control_(control) {
  setObjectName(QStringLiteral("CConfigPopupDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowTitle(QStringLiteral("Configuration"));
  // The size is in dialog units and follows the font. It has to be set before the move below,
  // which centres by it.
  const QRect size = ui::DluToPixels(ui::DluBaseOf(font()), 0, 0, kWidthDlu, kHeightDlu);
  resize(size.size());
  TranslateHostWindow(this, control_);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(CenteredTopLeft(screen->geometry(), this->size()));
  timer_.setSingleShot(true);
  timer_.setInterval(COptionHostCtrl::kPopupBuildDelayMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnBuildTimer(); });
}

CConfigPopupDlg::~CConfigPopupDlg() = default;

void CConfigPopupDlg::HideHosted() {
  IHostedControls* hosted = control_.Hosted();
  // A pair built in place has the control as its parent and must stay as it is.
  if (hosted && hosted->IsCreated() && hosted->ParentWindow() == this) hosted->Show(0);
}

void CConfigPopupDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  HideHosted();
  timer_.start();
}

void CConfigPopupDlg::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // A pop-up hidden before the delay is over must not start a build.
  timer_.stop();
  HideHosted();
}

void CConfigPopupDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  IHostedControls* hosted = control_.Hosted();
  if (hosted && hosted->ParentWindow() == this) hosted->Move(rect(), true);
}

void CConfigPopupDlg::OnBuildTimer() {
  timer_.stop();
  // The area is read now and not at show time, so a resize during the delay is taken in.
  control_.BuildInto(rect(), this);
}

}  // namespace tavix::optionhost
