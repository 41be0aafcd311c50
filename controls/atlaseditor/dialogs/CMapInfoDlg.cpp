/*
 * Shows one map picture's record and lets its name and title be changed when editable is set. The
 * owner fills the public members before DoModal; OnInitDialog copies the bound ones into the
 * controls, draws the preview and sets the enabled state. OnOK reads the controls back and accepts
 * only after the length checks, and the owner takes the result from the members.
 */
#include "controls/atlaseditor/dialogs/CMapInfoDlg.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "controls/atlaseditor/dialogs/PictureFiles.h"
#include "controls/atlaseditor/dialogs/PicturePreview.h"
#include "ui/kit/ModalService.h"

namespace tavix::atlaseditor {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;

constexpr const char* kMapInfoCaption = "Edit Picture!";

ui::DialogTemplate MapInfoTemplate() {
  using M = CMapInfoDlg;
  // In dialog units: the edits and Browse end at 174, while the preview and OK end at 293, which
  // leaves a margin of 7 in the width of 300.
  ui::DialogTemplate t{"Map Information", 300, 142, {}};
  t.controls.push_back({-1, CtrlKind::Static, "ID:", 7, 9, 40, 9, 0});
  t.controls.push_back({M::kId, CtrlKind::Edit, "", 50, 7, 124, 12, CtrlStyle::ReadOnly});
  t.controls.push_back({-1, CtrlKind::Static, "Name:", 7, 27, 40, 9, 0});
  t.controls.push_back({M::kName, CtrlKind::Edit, "", 50, 25, 124, 12, 0});
  t.controls.push_back({-1, CtrlKind::Static, "Title:", 7, 45, 40, 9, 0});
  t.controls.push_back({M::kTitle, CtrlKind::Edit, "", 50, 43, 124, 12, 0});
  t.controls.push_back({-1, CtrlKind::Static, "Picture:", 7, 63, 40, 9, 0});
  t.controls.push_back({M::kPath, CtrlKind::Edit, "", 50, 61, 124, 12, CtrlStyle::ReadOnly});
  t.controls.push_back({M::kBrowse, CtrlKind::PushButton, "Browse", 124, 77, 50, 14, CtrlStyle::Hidden});
  t.controls.push_back({M::kPreview, CtrlKind::Picture, "", 182, 7, 111, 104, 0});
  t.controls.push_back({platform::IDOK, CtrlKind::DefPushButton, "OK", 243, 121, 50, 14, 0});
  return t;
}

int MapInfoMessage(QWidget* owner, const char* text, const char* caption) {
  return EditorMessageBox(owner, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
}

}  // namespace

// Binding copies no values yet, so the owner can fill the members after construction. The numeric
// id is not bound; the ID field shows idText.
CMapInfoDlg::CMapInfoDlg(QWidget* parent) : CEditorDialog(MapInfoTemplate(), parent) {
  BindText(kId, idText);
  BindText(kName, name);
  BindText(kTitle, title);
  BindText(kPath, picturePath);
}

void CMapInfoDlg::OnInitDialog() {
  TranslateWindowTexts(this);
  UpdateData(false);
  if (auto* preview = Item<QLabel>(kPreview)) {
    // Keeps the label from stretching the picture to its own size.
    preview->setScaledContents(false);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::Box);
  }
  ShowPreview(picturePath);
  // The id and path are read-only in the table as well, so enabling them does not make them
  // editable.
  for (const int field : {kId, kName, kTitle, kPath}) EnableItem(field, editable != 0);
}

void CMapInfoDlg::OnCommand(int control, int code) {
  if (code == kClicked && control == kBrowse) {
    OnBrowse();
    return;
  }
  // IDOK goes through the base class, which calls this class's OnOK.
  CEditorDialog::OnCommand(control, code);
}

void CMapInfoDlg::ShowPreview(const std::string& path) {
  if (auto* preview = Item<QLabel>(kPreview)) previewImage_ = ShowPicturePreview(preview, path);
}

void CMapInfoDlg::OnBrowse() {
  // Saves what was typed, since UpdateData(false) below rewrites all bound fields from the
  // members.
  UpdateData(true);
  const std::string chosen = BrowsePictureFile(this, kFileFilter, true);
  if (chosen.empty()) return;
  picturePath = chosen;
  fileName = FileNameOf(chosen);
  UpdateData(false);
  ShowPreview(picturePath);
}

void CMapInfoDlg::OnOK() {
  if (!UpdateData(true)) return;
  // The limit counts bytes, not characters: with the 63 bytes of the message, 21 three-byte
  // characters fit and 22 do not. After a refusal the members already hold the rejected text, so
  // they are valid only after IDOK.
  if (name.size() > kMaxPictureNameBytes) {
    MapInfoMessage(this, "The length of picture's name should not be greater than 63 bytes(wide byte:31)!", kMapInfoCaption);
    return;
  }
  if (title.size() > kMaxPictureNameBytes) {
    MapInfoMessage(this, "The length of title should not be greater than 63 bytes(wide byte:31)!", kMapInfoCaption);
    return;
  }
  accept();
}

}  // namespace tavix::atlaseditor
