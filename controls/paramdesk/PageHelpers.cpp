/*
 * Carries values between page widgets and plain UTF-8 text, leaving the parsing and formatting of
 * dates, addresses and numbers to pagetext. Each widget helper accepts a null widget and then does
 * nothing, returning an empty text, -1 or false where it has a result.
 */
#include "controls/paramdesk/PageHelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "controls/paramdesk/CLangText.h"
#include "controls/paramdesk/model/PageText.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/EditTextValidator.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::paramdesk::helpers {

namespace {

std::string Text(const QString& text) { return text.toStdString(); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Sets a text only when it differs (no needless repaint or change signal).
template <class Set>
void Retext(const QString& old, const CLangText& lang, Set set) {
  if (old.isEmpty()) return;
  const QString translated = Q(lang.Get(Text(old)));
  if (translated != old) set(translated);
}

}  // namespace

std::string FormatDate(int year, int month, int day) {
  // Worked out on the first call and kept for the process, so a later change of the system's date
  // format is not seen. Without a recognised order the result is an empty text.
  static const std::optional<int> order =
      pagetext::DateOrderOf(Text(QLocale::system().dateFormat(QLocale::ShortFormat)));
  return order ? pagetext::FormatDate(*order, year, month, day) : std::string();
}

std::string GetIpText(const ui::IpAddressEdit* box) {
  if (!box) return {};
  bool ok = false;
  const uint32_t address = box->GetAddress(&ok);
  if (!ok) return {};
  // The first field sits in the top byte: 0xC0A80001 gives 192, 168, 0, 1.
  return pagetext::FormatIp({static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                             static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF)});
}

void SetIpText(ui::IpAddressEdit* box, const std::string& text) {
  if (!box) return;
  const auto fields = pagetext::ParseIp(text);
  if (!fields) {
    box->ClearAddress();
    return;
  }
  const auto& f = *fields;
  box->SetAddress(uint32_t{f[0]} << 24 | uint32_t{f[1]} << 16 | uint32_t{f[2]} << 8 | f[3]);
}

void InsertNumberedItem(QComboBox* combo, int index, const std::string& text, int number, const CLangText* lang) {
  if (!combo) return;
  // Translated before the number is added, so the language file needs no entry per number:
  // "Channel" with 3 ends in " 03", and 0 adds no suffix.
  std::string item = lang ? lang->Get(text) : text;
  if (number != 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %02d", number);
    item += suffix;
  }
  combo->insertItem(index < 0 ? combo->count() : index, Q(item));
}

int AddComboItem(QComboBox* combo, int index, const std::string& text, int64_t data) {
  if (!combo) return -1;
  // The position is settled here so that the returned one is where the item went: index 9 in a
  // list of three appends at 3.
  const int at = index < 0 || index > combo->count() ? combo->count() : index;
  combo->insertItem(at, Q(text), QVariant::fromValue<qlonglong>(data));
  return at;
}

int SelectComboByData(QComboBox* combo, int64_t value) {
  if (!combo || combo->count() == 0) return -1;
  // Without a match the last item is selected. The isValid test matters for value 0, as an item
  // without data also converts to 0.
  int found = combo->count() - 1;
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemData(i).toLongLong() == value && combo->itemData(i).isValid()) {
      found = i;
      break;
    }
  }
  combo->setCurrentIndex(found);
  return found;
}

bool ClampEditNumber(QLineEdit* edit, uint32_t minimum, uint32_t maximum) {
  if (!edit) return false;
  const auto clamped = pagetext::ClampNumberText(Text(edit->text()), minimum, maximum);
  if (!clamped) return false;
  edit->setText(Q(*clamped));
  return true;
}

void ReplaceEditText(QLineEdit* edit, const std::string& text) {
  if (!edit) return;
  const int caret = edit->cursorPosition();
  edit->setText(Q(text));
  // setText moves the caret to the end, so it is put back, capped at the new length: caret 5 in a
  // text now three long lands on 3.
  edit->setCursorPosition(std::min(caret, static_cast<int>(edit->text().size())));
}

// A validator's positive limit replaces the edit's own. The limit is applied to UTF-8 bytes, not
// characters: with limit 8, four characters of three bytes each are cut.
std::string GetEditTextLimited(const QLineEdit* edit) {
  if (!edit) return {};
  int limit = edit->maxLength();
  if (const auto* validator = dynamic_cast<const ui::EditTextValidator*>(edit->validator())) {
    if (validator->MaxChars() > 0) limit = validator->MaxChars();
  }
  return Utf8TruncateBytes(Text(edit->text()), static_cast<size_t>(std::max(limit, 0)));
}

// The text now shown is the lookup key. Direct children alone are visited, so widgets inside a
// group box need a call with that box as the window.
void TranslateWindow(QWidget* window, const CLangText& lang) {
  if (!window) return;
  Retext(window->windowTitle(), lang, [window](const QString& t) { window->setWindowTitle(t); });
  for (QObject* object : window->children()) {
    if (auto* label = qobject_cast<QLabel*>(object)) {
      Retext(label->text(), lang, [label](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
      Retext(button->text(), lang, [button](const QString& t) { button->setText(t); });
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
      Retext(group->title(), lang, [group](const QString& t) { group->setTitle(t); });
    }
  }
}

}  // namespace tavix::paramdesk::helpers
