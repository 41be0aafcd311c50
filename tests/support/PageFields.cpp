/*
 * Turns control states into text and back, and builds the byte images that records are compared
 * with. ShownText and SetShownText use the same text for checkable buttons and pickers, and
 * ApplyEdits feeds a list of edits through SetShownText. Both test the widget's type in turn and
 * leave the types they don't handle to the page's own item text.
 */
#include "tests/support/PageFields.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <algorithm>
#include <cstddef>

namespace tavix::test {

std::string ShownText(const ui::CDialogControls& page, int id) {
  QWidget* widget = page.GetDlgItem(id);
  if (!widget) return "<missing>";
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
    return button->isChecked() ? kChecked : kUnchecked;
  }
  if (auto* picker = qobject_cast<QDateTimeEdit*>(widget)) return picker->text().toStdString();
  return page.GetItemText(id);
}

bool SetShownText(ui::CDialogControls& page, int id, const std::string& text) {
  QWidget* widget = page.GetDlgItem(id);
  if (!widget) return false;
  const QString value = QString::fromStdString(text);
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
    if (text != kChecked && text != kUnchecked) return false;
    // A click toggles the button, so it is sent only when the state differs.
    if (button->isChecked() != (text == kChecked)) button->click();
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const int entry = combo->findText(value);
    if (entry < 0) return false;
    combo->setCurrentIndex(entry);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is sent by hand.
    Q_EMIT combo->activated(entry);
    return true;
  }
  if (auto* picker = qobject_cast<QDateTimeEdit*>(widget)) {
    const QString format = picker->displayFormat();
    // A year in the display format marks a date picker; one such as "HH:mm" is parsed as a time.
    if (format.contains(QLatin1Char('y'))) {
      const QDate date = QDate::fromString(value, format);
      if (!date.isValid()) return false;
      picker->setDate(date);
    } else {
      const QTime time = QTime::fromString(value, format);
      if (!time.isValid()) return false;
      picker->setTime(time);
    }
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(value);
    Q_EMIT edit->textEdited(value);
    return true;
  }
  return page.SetItemText(id, text);
}

// Edits made before a failing one stay applied.
bool ApplyEdits(ui::CDialogControls& page, const std::vector<FieldEdit>& edits) {
  for (const FieldEdit& edit : edits) {
    if (!SetShownText(page, edit.id, edit.value)) return false;
  }
  return true;
}

ui::RecordBytes Patched(ui::RecordBytes record, const std::vector<std::pair<size_t, ui::RecordBytes>>& patches) {
  for (const auto& [at, part] : patches) {
    // A patch past the end grows the record with zeros: 2 bytes at offset 5 of a 4-byte record
    // give 7 bytes, with byte 4 zero.
    if (at + part.size() > record.size()) record.resize(at + part.size(), 0);
    std::copy(part.begin(), part.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return record;
}

ui::RecordBytes TextField(const std::string& text, size_t size) {
  ui::RecordBytes bytes(text.begin(), text.end());
  // Longer text is cut: "abcdef" in 4 bytes becomes "abcd" with no NUL.
  bytes.resize(size, 0);
  return bytes;
}

}  // namespace tavix::test
