/*
 * Handles a dotted quad in two layers: a validator restricts typing, and GetAddress parses the
 * text again by itself, because the box may hold an unfinished address or text set by code. The
 * text is the only state; IsPartial and IsBlank are worked out from it on each call.
 */
#include "ui/kit/IpAddressEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <algorithm>

namespace tavix::ui {

namespace {

// The last alternative allows one digit or two without a leading zero, so "7" and "42" match but
// "07" does not.
const QString kOctet = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");

// The numbers low..high as alternatives, longest first, so a partial match of a longer
// number is still found.
QString Alternatives(int low, int high) {
  // For 8 to 11 the result is (11|10|9|8).
  QStringList values;
  for (int v = high; v >= low; --v) values << QString::number(v);
  std::stable_sort(values.begin(), values.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  return QStringLiteral("(") + values.join(QLatin1Char('|')) + QStringLiteral(")");
}

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QLineEdit(parent) {
  // A full match is a complete address; prefixes of one are intermediate.
  const QRegularExpression quad(QStringLiteral("^(%1\\.){3}%1$").arg(kOctet));
  setValidator(new QRegularExpressionValidator(quad, this));
  setProperty("tavixNoTranslate", true);
}

void IpAddressEdit::SetFirstFieldRange(int low, int high) {
  // low is clamped first because it is the lower bound for high, and std::clamp needs its bounds
  // in order. A reversed range shrinks to one value: 200 and 100 become 200 to 200.
  low = std::clamp(low, 0, 255);
  high = std::clamp(high, low, 255);
  const QRegularExpression quad(QStringLiteral("^%1\\.(%2\\.){2}%2$").arg(Alternatives(low, high), kOctet));
  const QValidator* old = validator();
  setValidator(new QRegularExpressionValidator(quad, this));
  // setValidator does not delete the validator it replaces, so without this each call would leave
  // one more child on the box until the box is destroyed.
  delete old;
}

IpAddressEdit::~IpAddressEdit() = default;

uint32_t IpAddressEdit::GetAddress(bool* ok) const {
  if (ok) *ok = false;
  const QStringList fields = text().trimmed().split(QLatin1Char('.'));
  if (fields.size() != 4) return 0;
  uint32_t address = 0;
  for (const QString& field : fields) {
    // Three digits at most keeps value at 999 or below, so it cannot overflow. Leading zeros pass
    // here and count as decimal: "007" is 7.
    if (field.isEmpty() || field.size() > 3) return 0;
    uint32_t value = 0;
    for (const QChar c : field) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
      value = value * 10 + static_cast<uint32_t>(c.unicode() - '0');
    }
    if (value > 255) return 0;
    address = (address << 8) | value;
  }
  if (ok) *ok = true;
  return address;
}

void IpAddressEdit::SetAddress(uint32_t address) {
  setText(QStringLiteral("%1.%2.%3.%4")
              .arg(address >> 24)
              .arg((address >> 16) & 0xFF)
              .arg((address >> 8) & 0xFF)
              .arg(address & 0xFF));
}

void IpAddressEdit::ClearAddress() { clear(); }

bool IpAddressEdit::IsPartial() const {
  bool ok = false;
  GetAddress(&ok);
  return !ok && !IsBlank();
}

bool IpAddressEdit::IsBlank() const {
  // Dots do not count, so "..." is blank rather than partial.
  for (const QChar c : text()) {
    if (c.isDigit()) return false;
  }
  return true;
}

}  // namespace tavix::ui
