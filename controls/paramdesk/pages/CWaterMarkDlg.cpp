#include "controls/paramdesk/pages/CWaterMarkDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "controls/paramdesk/pages/DeviceTextFields.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate WaterMarkTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = c.T("WMK. Setting");
  t.cx = 200;
  t.cy = 84;
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); }, ui::FormLook{2, 10, 13, 11, 60});
  t.controls = {
      f.Label(2100, "Steam Type", {8, 8, 60}),
      f.List(CWaterMarkDlg::kStream, {72, 8, 120}),
      f.Label(2101, "WMK. Type", {8, 26, 60}),
      f.List(CWaterMarkDlg::kType, {72, 26, 120}),
      f.Label(2102, "WMK. Character", {8, 44, 60}),
      f.Edit(CWaterMarkDlg::kText, {72, 44, 120}),
      f.Control(K::DefPushButton, CWaterMarkDlg::kOk, c.T("OK"), {92, 64, 48, 14}),
      f.Control(K::PushButton, CWaterMarkDlg::kCancel, c.T("Cancel"), {144, 64, 48, 14}),
  };
  return t;
}

// The stream (entry i is type i), the kind (entry i is kind i + 1; an unset kind shows the
// first) and the text (at most 85 bytes). A list without a choice keeps the value the
// record holds when it is read.
const ui::FieldBindings<WaterMarkBlock>& WaterMarkFields() {
  static const ui::FieldBindings<WaterMarkBlock> table = [] {
    ui::FieldBindings<WaterMarkBlock> f;
    f.ComboIndex(CWaterMarkDlg::kStream, &WaterMarkBlock::streamType)
        .ComboIndex(CWaterMarkDlg::kType,
                    ui::FieldAccess<WaterMarkBlock, int64_t>{
                        [](const WaterMarkBlock& b) { return std::max<int64_t>(b.markType, 1); },
                        [](WaterMarkBlock& b, const int64_t& v) { b.markType = static_cast<uint32_t>(v); }},
                    {}, 1)
        .Text(CWaterMarkDlg::kText, fields::DeviceText(&WaterMarkBlock::text), CWaterMarkDlg::kTextChars);
    return f;
  }();
  return table;
}

bool Allowed(QChar ch) {
  const char16_t code = ch.unicode();
  return (code >= u'0' && code <= u'9') || (code >= 65 && code <= 122);
}

}  // namespace

CWaterMarkDlg::CWaterMarkDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(WaterMarkTemplate(context), parent), context_(std::move(context)) {
  LimitText(kText, kTextChars);
}

void CWaterMarkDlg::SetBlock(WaterMarkBlock* block, int) {
  if (!block) return;
  target_ = block;
  copy_ = *block;
}

int CWaterMarkDlg::DoModal() {
  Item<QComboBox>(kStream)->addItem(QString::fromStdString(context_.T("All")));
  Item<QComboBox>(kType)->addItem(QString::fromStdString(context_.T("Character")));
  // Characters are the one kind: an unset kind shows it too.
  WaterMarkFields().Show(*this, copy_);
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// Digits and the letters block stay; anything else goes as a whole character.
void CWaterMarkDlg::FilterText() {
  if (filtering_) return;
  auto* edit = Item<QLineEdit>(kText);
  if (!edit) return;
  const QString text = edit->text();
  QString kept;
  for (QChar ch : text) {
    if (Allowed(ch)) kept += ch;
  }
  if (kept == text) return;
  filtering_ = true;
  const int caret = edit->cursorPosition();
  edit->setText(kept);
  edit->setCursorPosition(std::min(caret, static_cast<int>(kept.size())));
  filtering_ = false;
}

bool CWaterMarkDlg::OnOk() {
  // Lists without a choice store the first stream and kind.
  WaterMarkBlock values = copy_;
  values.streamType = 0;
  values.markType = 1;
  WaterMarkFields().Read(*this, values);
  if (values.text[0] == '\0') {
    ui::ModalMessageBox(this, context_.T("WaterMark cann't be NULL."), context_.T("Error"),
                        platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  copy_ = values;
  if (target_) *target_ = copy_;
  accept();
  return true;
}

void CWaterMarkDlg::OnCommand(int id, int code) {
  if (code == kEditChange && id == kText) {
    FilterText();
    return;
  }
  if (code != kClicked) return;
  if (id == kOk) OnOk();
  if (id == kCancel) reject();
}

}  // namespace tavix::paramdesk
