/*
 * Edits the fields of one sniffer frame in a modal dialog whose row count and key column are
 * chosen by the constructor arguments. Load copies the caller's fields into copy_, clamps them and
 * shows them; OnApply reads the controls back and writes to the caller's array only when all bound
 * values were accepted. Bindings is rebuilt for each of these steps, since its rows depend on
 * fields_ and the key column. The target array is not owned and must outlive the dialog.
 */
#include "controls/extrapages/pages/CSnifferDataDlg.h"

#include <QLineEdit>
#include <cstdlib>
#include <cstring>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "platform/MessageBox.h"

namespace tavix::extrapages {

namespace {

using SnifferDataD = CSnifferDataBase;
using devproto::capture::SnifferField;

ui::DialogTemplate DataTemplate(int fields, bool keys) {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "Data";
  t.cx = keys ? 250 : 200;
  // Four fields give 46 + 64 = 110 and eight give 174. The buttons start at 26 + 16 * fields, 90
  // for four, and are 14 high, which leaves 6 units below them.
  t.cy = 46 + 16 * fields;
  t.controls = {
      {SnifferDataD::kOffsetHeader, K::Static, "Offset", 52, 8, 40, 10},
      {SnifferDataD::kLengthHeader, K::Static, "Length", 98, 8, 40, 10},
      {SnifferDataD::kTitleHeader, K::Static, "Title", 144, 8, 40, 10},
  };
  if (keys) t.controls.push_back({SnifferDataD::kKeyHeader, K::Static, "Key", 196, 8, 40, 10});
  for (int f = 0; f < fields; ++f) {
    const int y = 20 + 16 * f;
    t.controls.push_back({SnifferDataD::kFirstRowLabel + f, K::Static, "Field" + std::to_string(f + 1), 10, y + 2, 40, 10});
    t.controls.push_back({SnifferDataD::kOffsetIds[f], K::Edit, "", 52, y, 40, 13, ui::CtrlStyle::Number});
    t.controls.push_back({SnifferDataD::kLengthIds[f], K::Edit, "", 98, y, 40, 13, ui::CtrlStyle::Number});
    t.controls.push_back({SnifferDataD::kTitleIds[f], K::Edit, "", 144, y, 46, 13});
    // kKeyIds has four entries while the other id arrays have eight, so keys may be true only for
    // forms of up to four fields.
    if (keys) t.controls.push_back({SnifferDataD::kKeyIds[f], K::Edit, "", 196, y, 46, 13});
  }
  const int y = 26 + 16 * fields;
  t.controls.push_back({SnifferDataD::kApply, K::DefPushButton, "Apply", t.cx - 112, y, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, "Cancel", t.cx - 56, y, 50, 14});
  return t;
}

}  // namespace

// The template is built before keyColumn_ is known, so a form with keys gets its key controls and
// the width of 250 even when the column is then hidden.
CSnifferDataBase::CSnifferDataBase(int dialogId, int fields, bool keys, SnifferField* target,
                                   CExtrapagesCtrl* control, QWidget* parent)
    : CInterModalDlg(DataTemplate(fields, keys), dialogId, control, parent), target_(target), fields_(fields),
      keys_(keys) {
  setObjectName(keys ? QStringLiteral("CSnifferDataDlg") : QStringLiteral("CSnifferDataExDlg"));
  if (control) {
    // A missing host, an empty value or a number other than 1 leaves the column off.
    const std::string value = control->GetConfigValue("CfgZeruzedire", "Func_UAE_Ex");
    keyColumn_ = !value.empty() && std::atoi(value.c_str()) == 1;
  }
  for (int f = 0; f < fields_; ++f) {
    LimitText(kOffsetIds[f], 4);
    LimitText(kLengthIds[f], 2);
    LimitText(kTitleIds[f], static_cast<int>(sniffer::kTitleBytes));
    if (keys_) LimitText(kKeyIds[f], static_cast<int>(sniffer::kFieldKeyBytes));
  }
  if (keys_) {
    ShowItem(kKeyHeader, keyColumn_);
    for (int f = 0; f < fields_; ++f) ShowItem(kKeyIds[f], keyColumn_);
  }
}

// With the key column off the key controls are left unbound, so OnApply does not read them and the
// keys in the copy stay as Load left them.
ui::FieldBindings<CSnifferDataBase::Block> CSnifferDataBase::Bindings() const {
  ui::FieldBindings<Block> b;
  for (int f = 0; f < fields_; ++f) {
    const auto at = [f](size_t offset) {
      // Finds a member by its byte offset inside row f. Both f and offset are captured by value
      // because the accessor runs after this loop and this lambda are gone.
      return [f, offset](Block& block) -> void* { return reinterpret_cast<char*>(&block.fields[f]) + offset; };
    };
    b.Int(kOffsetIds[f], Word<Block>(at(offsetof(SnifferField, offset))), 0, sniffer::kMaxOffset);
    b.Int(kLengthIds[f], Word<Block>(at(offsetof(SnifferField, length))), 0,
          f == 0 ? FirstFieldMax() : sniffer::kMaxFieldLength);
    b.Text(kTitleIds[f], FixedText<Block, 12>([f](Block& block) { return block.fields[f].title; }), 11);
    if (keys_ && keyColumn_) b.Text(kKeyIds[f], FixedText<Block, 12>([f](Block& block) { return block.fields[f].key; }), 11);
  }
  return b;
}

void CSnifferDataBase::Load() {
  if (!target_) return;
  // Only fields_ entries are copied: the four-field form's array ends there, although Block has
  // room for the larger form.
  std::memcpy(copy_.fields, target_, sizeof(SnifferField) * static_cast<size_t>(fields_));
  // Clamping changes the copy alone; the caller's fields take the clamped values only through
  // "Apply".
  sniffer::ClampFields(copy_.fields, fields_, keyColumn_, keys_);
  Bindings().Show(*this, copy_);
  if (keys_ && !keyColumn_) {
    for (int f = 0; f < fields_; ++f) {
      const SnifferField& field = copy_.fields[f];
      // strnlen stops at the end of the array, so a key that fills it without a terminating zero
      // is not read past its end.
      SetItemText(kKeyIds[f], std::string(field.key, strnlen(field.key, sizeof field.key)));
    }
  }
  SetChanged(false);
}

void CSnifferDataBase::OnCommand(int id, int code) {
  if (code == kEditChange) {
    for (int f = 0; f < fields_; ++f) {
      if (kTitleIds[f] == id) OnTitleChange(id);
    }
    return;
  }
  if (code != kClicked) return;
  if (id == kApply) OnApply();
  if (id == platform::IDCANCEL) reject();
}

// Measures the title in UTF-8 bytes, as the record's limit is in bytes while an edit counts
// characters: an accented letter takes two bytes and an emoji four.
void CSnifferDataBase::OnTitleChange(int id) {
  auto* edit = Item<QLineEdit>(id);
  if (!edit) return;
  QString text = edit->text();
  if (static_cast<size_t>(text.toUtf8().size()) <= sniffer::kTitleBytes) return;
  // The last character goes (both halves of a pair).
  const int cut = text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1;
  // An emoji outside the basic plane is two QChar units, so cut is 2; removing one would leave
  // half a pair, which is not valid text.
  text.chop(cut);
  edit->setText(text);
  edit->setCursorPosition(static_cast<int>(text.size()));
  edit->setFocus();
}

void CSnifferDataBase::OnApply() {
  if (!target_) return;
  // Reading into a second copy keeps copy_ and the target untouched when a field is refused, and
  // the dialog stays open for correction.
  Block edited = copy_;
  if (const ui::FieldError error = Bindings().Read(*this, edited)) {
    ShowFieldError(*this, error);
    return;
  }
  copy_ = edited;
  std::memcpy(target_, copy_.fields, sizeof(SnifferField) * static_cast<size_t>(fields_));
  EndOk();
}

}  // namespace tavix::extrapages
