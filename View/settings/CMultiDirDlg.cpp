/*
 * Turns a text of folders, each ended by ';', into numbered rows and back. SetDirectories sets the
 * text, Run fills the rows from it, and Add and Delete then work on the rows alone. Only OnOK
 * writes the text again, so after a cancel Directories still answers what was set.
 */
#include "View/settings/CMultiDirDlg.h"

#include <QHeaderView>
#include <cstdio>
#include <vector>

#include "platform/MessageBox.h"
#include "ui/Choosers.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/base/Product.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;

ui::DialogTemplate MakeTemplate() {
  ui::DialogTemplate t;
  t.caption = "Select MultiDirectory";
  t.cx = 320;
  t.cy = 196;
  auto& c = t.controls;
  c.push_back({CMultiDirDlg::kGroup, CtrlKind::GroupBox, "Directory List", 7, 5, 306, 160, 0});
  c.push_back({CMultiDirDlg::kList, CtrlKind::ReportList, "No.|Directory", 14, 18, 292, 140, CtrlStyle::CheckBoxes});
  c.push_back({CMultiDirDlg::kAdd, CtrlKind::PushButton, "Add", 7, 173, 56, 15, 0});
  c.push_back({CMultiDirDlg::kDelete, CtrlKind::PushButton, "Delete", 69, 173, 56, 15, 0});
  c.push_back({CMultiDirDlg::kOk, CtrlKind::DefPushButton, "OK", 195, 173, 56, 15, 0});
  c.push_back({CMultiDirDlg::kCancel, CtrlKind::PushButton, "Cancel", 257, 173, 56, 15, 0});
  return t;
}

std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

}  // namespace

CMultiDirDlg::CMultiDirDlg(QWidget* parent) : CTemplateDialog(MakeTemplate(), parent) {
  setObjectName(QStringLiteral("CMultiDirDlg"));
}

CMultiDirDlg::~CMultiDirDlg() = default;

ui::ReportListView* CMultiDirDlg::List() const { return Item<ui::ReportListView>(kList); }

int CMultiDirDlg::Run() {
  OnInitDialog();
  // Any result other than IDOK counts as a cancel, so callers have just two answers to handle.
  return ui::RunModalDialog(this) == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}

void CMultiDirDlg::OnInitDialog() {
  ui::ReportListView* list = List();
  if (!list) return;
  list->SetCheckBoxes(true);
  list->setRootIsDecorated(false);
  list->setAllColumnsShowFocus(true);
  // Rows and columns are removed before they are made again, so a second run of the dialog does
  // not double them.
  list->DeleteAllItems();
  while (list->GetColumnCount() > 0) list->DeleteColumn(0);
  list->InsertColumn(0, Tr("No."), ui::ReportListView::kFormatCenter, 50);
  list->InsertColumn(1, Tr("Directory"), ui::ReportListView::kFormatLeft, 240);
  list->header()->setStretchLastSection(true);
  if (directories_.empty()) return;
  std::vector<std::string> folders;
  SplitString(directories_, ";", folders);
  for (const std::string& folder : folders) {
    // Empty pieces, as in "a;;b", get no row and use up no number.
    if (folder.empty()) continue;
    const int row = list->InsertItem(list->GetItemCount(), Number(list->GetItemCount() + 1));
    list->SetItemText(row, 1, folder);
  }
}

int CMultiDirDlg::Message(const std::string& text) {
  return ui::ModalMessageBox(this, Tr(text), Tr(kProductName), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CMultiDirDlg::OnAdd() {
  const std::string folder =
      BrowseForFolder(this, Tr("Save Record Directory:"), Tr("Select save record directory faild!"));
  if (folder.empty()) return;
  // The list text separates folders with ';', so such a folder would come back as two.
  if (folder.find(';') != std::string::npos) {
    Message("The directory path can't contain ';'!");
    return;
  }
  ui::ReportListView* list = List();
  // The row goes in at the end and shows its index plus one: the first row of an empty list has
  // index 0 and number 1.
  const int row = list->InsertItem(list->GetItemCount(), Number(list->GetItemCount() + 1));
  list->SetItemText(row, 1, folder);
}

void CMultiDirDlg::OnDelete() {
  ui::ReportListView* list = List();
  int ticked = 0;
  for (int row = 0; row < list->GetItemCount(); ++row) ticked += list->GetCheck(row) ? 1 : 0;
  // At least one folder has to stay. With three rows, two ticked ones can go but three are
  // refused; in an empty list 0 equals 0, so the same message comes.
  if (ticked == list->GetItemCount()) {
    Message("Can't delete all directory items!");
    return;
  }
  // Goes from the bottom up because a deletion moves the later rows up. With rows 1 and 2 ticked,
  // deleting row 1 first would move row 2 to index 1, and the loop would pass it by.
  for (int row = list->GetItemCount() - 1; row >= 0; --row) {
    if (list->GetCheck(row)) list->DeleteItem(row);
  }
  Renumber();
}

void CMultiDirDlg::Renumber() {
  ui::ReportListView* list = List();
  for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemText(row, 0, Number(row + 1));
}

void CMultiDirDlg::OnOK() {
  ui::ReportListView* list = List();
  std::string text;
  // Every folder gets its own ';', the last one too: rows /a and /b give "/a;/b;". Only a list
  // without rows leaves the text empty.
  for (int row = 0; row < list->GetItemCount(); ++row) text += list->GetItemText(row, 1) + ";";
  if (text.empty()) {
    Message("Directory list can't is empty!");
    return;
  }
  directories_ = text;
  done(platform::IDOK);
}

void CMultiDirDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kDelete: OnDelete(); break;
    case kOk: OnOK(); break;
    case kCancel: done(platform::IDCANCEL); break;
    default: CTemplateDialog::OnCommand(id, code); break;
  }
}

}  // namespace tavix
