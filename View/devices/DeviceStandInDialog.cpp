/*
 * A one-line text dialog with OK and Cancel that rejects itself once shown, so a modal run ends as
 * cancelled unless it is answered first.
 */
#include "View/devices/DeviceStandInDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QVBoxLayout>

namespace tavix {

DeviceStandInDialog::DeviceStandInDialog(const std::string& title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(this);
  edit_ = new QLineEdit(this);
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

DeviceStandInDialog::~DeviceStandInDialog() = default;

void DeviceStandInDialog::SetText(const std::string& text) { edit_->setText(QString::fromStdString(text)); }

std::string DeviceStandInDialog::Text() const { return edit_->text().toStdString(); }

void DeviceStandInDialog::showEvent(QShowEvent* event) {
  // The rejection is queued rather than called here because showing happens before exec() starts
  // its event loop; closing at this point would come too early to end that loop.
  QDialog::showEvent(event);
  // Not built yet: the run ends as cancelled.
  QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

}  // namespace tavix
