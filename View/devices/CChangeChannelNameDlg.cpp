/*
 * Builds the rename dialog from a fixed template plus one edit made by hand, and runs it modally.
 * DoModal fills both fields from the stored names, showEvent readies the new name for typing, and
 * OnOk either stores the checked text and ends the run or explains the refusal and leaves the
 * dialog open.
 */
#include "View/devices/CChangeChannelNameDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "config/CClientConfig.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

// Shared by the template's old-name field and the hand-made new-name edit, so that both line up in
// the same column at the same size.
constexpr int kNameEditX = 96;
constexpr int kNewY = 40;
constexpr int kNameEditCx = 110;
constexpr int kEditCy = 12;

// Leaves out the field for the new name, because the constructor adds it as a CSupperEdit, which
// can refuse characters.
ui::DialogTemplate RenameTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Change Channel Name";
  t.cx = 224;
  t.cy = 90;
  t.controls = {
      {0, CtrlKind::GroupBox, "", 7, 4, 210, 58, 0},
      {0, CtrlKind::Static, "Old Channel Name:", 14, 20, 80, 8, 0},
      {CChangeChannelNameDlg::kOldName, CtrlKind::Edit, "", kNameEditX, 18, kNameEditCx, kEditCy, CtrlStyle::ReadOnly},
      {0, CtrlKind::Static, "New Channel Name:", 14, kNewY + 2, 80, 8, 0},
      {CChangeChannelNameDlg::kOk, CtrlKind::DefPushButton, "OK", 106, 70, 52, 14, 0},
      {CChangeChannelNameDlg::kCancel, CtrlKind::PushButton, "Cancel", 165, 70, 52, 14, 0},
  };
  return t;
}

}  // namespace

CChangeChannelNameDlg::CChangeChannelNameDlg(CClientConfig& config, QWidget* parent)
    : ui::CTemplateDialog(RenameTemplate(), parent) {
  setObjectName(QStringLiteral("CChangeChannelNameDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  newEdit_ = new CSupperEdit(this);
  // The position is in dialog units like the template's, so it is converted with this dialog's
  // font before use.
  newEdit_->setGeometry(ui::DluToPixels(ui::DluBaseOf(font()), kNameEditX, kNewY, kNameEditCx, kEditCy));
  TagControl(newEdit_, kNewName);
  newEdit_->SetRefuseChars(kRefusedChars);
  newEdit_->SetMaxByteLength(kMaxNameBytes);
  // The new name follows the old one in the tab order.
  if (QWidget* old = GetDlgItem(kOldName)) setTabOrder(old, newEdit_);
  const COLORREF focus = ParseColor(config.Ctrl_FocusColor);
  const COLORREF normal = ParseColor(config.Ctrl_NormalColor);
  const COLORREF readOnly = ParseColor(config.Ctrl_ReadOnlyColor);
  SetCtrlColor(this, kOldName, focus, normal, readOnly);
  SetCtrlColor(this, kNewName, focus, normal, readOnly);
}

CChangeChannelNameDlg::~CChangeChannelNameDlg() = default;

int CChangeChannelNameDlg::DoModal() {
  SetItemText(kOldName, oldName_);
  newEdit_->setText(QString::fromStdString(newName_));
  const int result = ui::RunModalDialog(this);
  // Any ending other than an accepted name counts as IDCANCEL, and newName_ then still holds what
  // the caller set.
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CChangeChannelNameDlg::showEvent(QShowEvent* event) {
  ui::CTemplateDialog::showEvent(event);
  // With the whole text selected, the first key typed replaces the suggested name.
  newEdit_->selectAll();
  newEdit_->setFocus();
}

void CChangeChannelNameDlg::OnOk() {
  const std::string name = newEdit_->text().toStdString();
  // Counts UTF-8 bytes, not characters: a name of 20 letters that take two bytes each is 40 bytes
  // and is refused.
  const int bytes = static_cast<int>(name.size());
  if (bytes >= 1 && bytes <= kMaxNameBytes) {
    newName_ = name;
    done(QDialog::Accepted);
    return;
  }
  // With the limit of 32, the untranslated text for a long name ends in "32 (Wide Char:16)!".
  const std::string text =
      bytes == 0 ? Tr("Channel name can not be empty!")
                 : Tr("Channel name length can not be more than") + " " + std::to_string(kMaxNameBytes) + " (" +
                       Tr("Wide Char") + ":" + std::to_string(kMaxNameBytes / 2) + ")!";
  ShowMessageBox(this, text, platform::MB_ICONINFORMATION, Tr("Tavix"));
}

void CChangeChannelNameDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kOk) {
    OnOk();
  } else if (id == kCancel) {
    done(QDialog::Rejected);
  }
}

}  // namespace tavix
