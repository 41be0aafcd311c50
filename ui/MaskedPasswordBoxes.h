#pragma once
// A password box and its confirmation in a list editor's form. A stored password is shown
// as one fixed mask, the same for every password, so the widgets never hold the stored
// text nor tell its length; a box still showing the mask means the stored password, any
// other text is the operator's. The mask is made of a character the boxes refuse to take
// from the keyboard, so it cannot be typed. Focusing a masked box selects the mask, so
// typing replaces it.
#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <string>

namespace tavix {

class MaskedPasswordBoxes : public QObject {
 public:
  static const char* const kMask;

  void Attach(QLineEdit* password, QLineEdit* confirm);

  // The password of the record the form shows (empty for a new record); the boxes are
  // left as they are until Put.
  void SetStored(const std::string& stored) { stored_ = stored; }
  // Fills the boxes: a text equal to the stored password shows the mask; anything else is
  // the operator's own typing and is shown as it is.
  void Put(const std::string& password, const std::string& confirm);
  // A new form: nothing stored, both boxes empty.
  void Clear();

  // What each box means: the stored password while it shows the mask, else its text.
  std::string Password() const { return Meant(password_); }
  std::string Confirm() const { return Meant(confirm_); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string Meant(const QLineEdit* box) const;
  void Show(QLineEdit* box, const std::string& text) const;

  QPointer<QLineEdit> password_, confirm_;
  std::string stored_;
};

}  // namespace tavix
