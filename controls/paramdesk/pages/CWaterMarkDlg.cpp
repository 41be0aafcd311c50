#include "controls/paramdesk/pages/CWaterMarkDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/PageText.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate WaterMarkTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = c.T("WMK. Setting");
  t.cx = 200;
  t.cy = 84;
  t.controls = {
      {2100, K::Static, c.T("Steam Type"), 8, 10, 60, 10},
      {CWaterMarkDlg::kStream, K::ComboDropList, "", 72, 8, 120, 60},
      {2101, K::Static, c.T("WMK. Type"), 8, 28, 60, 10},
      {CWaterMarkDlg::kType, K::ComboDropList, "", 72, 26, 120, 60},
      {2102, K::Static, c.T("WMK. Character"), 8, 46, 60, 10},
      {CWaterMarkDlg::kText, K::Edit, "", 72, 44, 120, 13},
      {CWaterMarkDlg::kOk, K::DefPushButton, c.T("OK"), 92, 64, 48, 14},
      {CWaterMarkDlg::kCancel, K::PushButton, c.T("Cancel"), 144, 64, 48, 14},
  };
  return t;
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
  SetCurSel(kStream, static_cast<int>(copy_.streamType));
  // Characters are the one kind: an unset kind shows it too.
  SetCurSel(kType, std::max(static_cast<int>(copy_.markType) - 1, 0));
  SetItemText(kText, pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(copy_.text), sizeof copy_.text));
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
  const std::string text = helpers::GetEditTextLimited(Item<QLineEdit>(kText));
  if (text.empty()) {
    ui::ModalMessageBox(this, context_.T("WaterMark cann't be NULL."), context_.T("Error"),
                        platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  copy_.streamType = static_cast<uint32_t>(std::max(GetCurSel(kStream), 0));
  copy_.markType = static_cast<uint32_t>(std::max(GetCurSel(kType), 0) + 1);
  std::memset(copy_.text, 0, sizeof copy_.text);
  std::memcpy(copy_.text, text.data(), std::min(text.size(), sizeof copy_.text - 1));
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
