/*
 * Translates between the real password and what the two boxes display. Show puts the mask in place
 * of the stored text, and Meant turns the mask back into it when the form is read. SetStored
 * therefore has to come before Put.
 */
#include "ui/MaskedPasswordBoxes.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace tavix {

const char* const MaskedPasswordBoxes::kMask = "********";

void MaskedPasswordBoxes::Attach(QLineEdit* password, QLineEdit* confirm) {
  password_ = password;
  confirm_ = confirm;
  for (QLineEdit* box : {password, confirm}) {
    if (box) box->installEventFilter(this);
  }
}

void MaskedPasswordBoxes::Show(QLineEdit* box, const std::string& text) const {
  if (!box) return;
  // An empty stored password is never masked, so an empty box keeps meaning an empty password.
  const bool stored = !stored_.empty() && text == stored_;
  box->setText(QString::fromStdString(stored ? std::string(kMask) : text));
}

void MaskedPasswordBoxes::Put(const std::string& password, const std::string& confirm) {
  Show(password_, password);
  Show(confirm_, confirm);
}

void MaskedPasswordBoxes::Clear() {
  stored_.clear();
  Put(std::string(), std::string());
}

std::string MaskedPasswordBoxes::Meant(const QLineEdit* box) const {
  if (!box) return std::string();
  const std::string text = box->text().toStdString();
  return !stored_.empty() && text == kMask ? stored_ : text;
}

bool MaskedPasswordBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && box->text() == kMask) {
      QPointer<QLineEdit> guarded = box;
      // The selection waits for the next turn of the event loop, because the mouse press that gave
      // the focus would otherwise clear it again.
      QTimer::singleShot(0, box, [guarded] {
        if (guarded) guarded->selectAll();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tavix
