/*
 * Moves values between dialog controls and the plain texts and numbers of a device record. The
 * parsing, formatting and clamping rules sit in helpertext; the methods here fetch a control's
 * text, apply a rule and write the result back. No state is kept between calls, so a helper can be
 * made for a single call.
 */
#include "controls/extrapages/CPageHelper.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

#include "controls/extrapages/model/CPageLang.h"
#include "controls/extrapages/model/PageHelperText.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/EditTextValidator.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::extrapages {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A validator's limit above 0 wins over maxLength(). The floor of 0 keeps a negative limit from
// turning into a huge size_t.
size_t LimitOf(const QLineEdit* edit) {
  int limit = edit->maxLength();
  if (const auto* validator = dynamic_cast<const ui::EditTextValidator*>(edit->validator())) {
    if (validator->MaxChars() > 0) limit = validator->MaxChars();
  }
  return static_cast<size_t>(std::max(limit, 0));
}

}  // namespace

std::string CPageHelper::GetIPText(const ui::IpAddressEdit* box) const {
  uint32_t address = 0;
  if (box) {
    bool ok = false;
    address = box->GetAddress(&ok);
    if (!ok) address = 0;
  }
  return helpertext::FormatIpText({static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                                   static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)});
}

int CPageHelper::SetIPText(ui::IpAddressEdit* box, const std::string& text) const {
  if (!box) return 0;
  const auto p = helpertext::ParseIpText(text);
  box->SetAddress(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
  return 1;
}

int CPageHelper::KeepDigitsOnly(QLineEdit* edit) const {
  if (!edit) return 0;
  const auto kept = helpertext::KeepDigits(edit->text().toStdString(), LimitOf(edit));
  if (!kept) return 1;
  // Writing the text can bring the edit's change handler back here; that second pass finds digits
  // only and ends the chain.
  edit->setText(Q(*kept));
  return 0;
}

void CPageHelper::ClampEditNumber(QLineEdit* edit, uint32_t minimum, uint32_t maximum) const {
  if (!edit) return;
  const auto clamped = helpertext::ClampNumber(edit->text().toStdString(), minimum, maximum);
  if (clamped) edit->setText(Q(*clamped));
}

void CPageHelper::InsertNumberedItem(QComboBox* combo, int index, const std::string& text, int number,
                                     const CPageLang* lang) const {
  if (!combo) return;
  std::string item = lang ? lang->GetPageLangText(text) : text;
  if (number != 0) {
    // The longest result, a space and -2147483648 with the terminator, takes 13 bytes.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %02d", number);
    item += suffix;
  }
  combo->insertItem(index < 0 || index > combo->count() ? combo->count() : index, Q(item));
}

std::string CPageHelper::GetEditTextLimited(const QLineEdit* edit) const {
  if (!edit) return {};
  // The edit counts characters while the field counts bytes: with a limit of 8, four characters of
  // three bytes each (12 bytes) are cut to two (6 bytes).
  return Utf8TruncateBytes(edit->text().toStdString(), LimitOf(edit));
}

std::string CPageHelper::TruncateText(const std::string& text, size_t maximum) const {
  return Utf8TruncateBytes(text, maximum);
}

int CPageHelper::AddComboItem(QComboBox* combo, int index, const std::string& text, int64_t data) const {
  if (!combo) return -1;
  const int at = index < 0 || index > combo->count() ? combo->count() : index;
  combo->insertItem(at, Q(text), QVariant::fromValue<qlonglong>(data));
  return at;
}

int CPageHelper::SelectComboByData(QComboBox* combo, int64_t value) const {
  if (!combo || combo->count() == 0) return -1;
  int found = combo->count() - 1;
  for (int i = 0; i < combo->count(); ++i) {
    // Items without data, such as those of InsertNumberedItem, are passed over; their empty
    // variant would convert to 0 and wrongly match a value of 0.
    if (combo->itemData(i).isValid() && combo->itemData(i).toLongLong() == value) {
      found = i;
      break;
    }
  }
  combo->setCurrentIndex(found);
  return found;
}

}  // namespace tavix::extrapages
