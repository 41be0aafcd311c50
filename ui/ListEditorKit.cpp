/*
 * Shared steps for dialogs that edit a list through a form. AddFields lays out labels and boxes in
 * the template before the dialog is built; PlaceEdits later swaps the built controls for
 * restricted edits with the same ids. The row helpers accept a null list, and CheckTexts returns
 * the message for the first rule a form breaks, or an empty string.
 */
#include "ui/ListEditorKit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <cstdio>

#include "config/CClientConfig.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CPromptText.h"
#include "ui/CSkinDialog.h"
#include "ui/CSupperEdit.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ReportListView.h"

namespace tavix::listeditor {

// Each field adds a label and a box, the label 2 units lower: with y 10 and step 16 the first box
// is at 10 and its label at 12, the next at 26 and 28. The step ignores the box height, so a
// taller box needs a larger step.
void AddFields(ui::DialogTemplate& dialogTemplate, const FieldColumn& column, std::initializer_list<Field> fields) {
  int y = column.y;
  for (const Field& field : fields) {
    const int labelWidth = field.labelWidth > 0 ? field.labelWidth : column.labelWidth;
    dialogTemplate.controls.push_back({field.labelId, ui::CtrlKind::Static, field.label, column.x, y + 2, labelWidth, 10, 0});
    dialogTemplate.controls.push_back(
        {field.boxId, field.kind, field.text, column.x + column.boxOffset, y, column.boxWidth, field.boxHeight, field.style});
    y += column.step;
  }
}

void PlaceEdits(CSkinDialog& dialog, std::span<const EditRule> rules, CCtrlColorChange& colours,
                const CClientConfig& config) {
  for (const EditRule& rule : rules) {
    // Without a control of this id the edit is still made and tagged, but gets no position or
    // text.
    QWidget* old = dialog.GetDlgItem(rule.id);
    auto* edit = new CSupperEdit(&dialog);
    if (old) {
      edit->setGeometry(old->geometry());
      if (auto* line = qobject_cast<QLineEdit*>(old)) edit->setText(line->text());
    }
    if (rule.password) edit->setEchoMode(QLineEdit::Password);
    if (rule.allowed) edit->SetAllowChars(rule.allowed);
    if (rule.refused) edit->SetRefuseChars(rule.refused);
    edit->SetMaxByteLength(rule.limit);
    edit->SetAllowPaste(rule.paste);
    // Deleted once its geometry and text are copied and before the new edit takes the id, so the
    // two never share it. Pointers to the old control are invalid from here on.
    delete old;
    ui::CDialogControls::TagControl(edit, rule.id);
    // Qt does not show a child added to an already visible parent by itself.
    edit->show();
    colours.SetCtrlColor(&dialog, static_cast<uint32_t>(rule.id), ParseColor(config.Ctrl_FocusColor),
                         ParseColor(config.Ctrl_NormalColor), ParseColor(config.Ctrl_ReadOnlyColor));
  }
}

void PrepareList(ui::ReportListView& list, const CSkinDialog& dialog) {
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  // The headings in the skin's control colours, like the rows.
  list.SetHeadingColours(CCtrlColorChange::ToQColor(dialog.CtlTextColor()), CCtrlColorChange::ToQColor(dialog.CtlBackColor()));
  list.header()->setSectionsClickable(true);
  list.header()->setSortIndicatorShown(false);
}

// The cast gives null for a null widget or one that is no line edit, and nothing happens.
void SetReadOnly(QWidget* widget, bool readOnly) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setReadOnly(readOnly);
}

int RowCount(const ui::ReportListView* list) { return list ? list->GetItemCount() : 0; }

// A null list gives 0, the same as a row whose stored data is 0.
int RowId(const ui::ReportListView* list, int row) { return list ? static_cast<int>(list->GetItemData(row)) : 0; }

int SelectedRow(const ui::ReportListView* list) {
  if (!list) return -1;
  const std::vector<int> rows = list->GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

// A row out of range, such as -1, just clears the selection.
void SelectOnly(ui::ReportListView* list, int row) {
  if (!list) return;
  for (int selected : list->GetSelectedRows()) list->SetItemSelected(selected, false);
  if (row >= 0 && row < list->GetItemCount()) {
    list->SetItemSelected(row, true);
    // NoUpdate moves the current item without touching the selection made above.
    list->setCurrentItem(list->topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
    list->scrollToItem(list->topLevelItem(row));
  }
}

int TickedRows(const ui::ReportListView* list) {
  int ticked = 0;
  for (int row = 0; list && row < list->GetItemCount(); ++row) ticked += list->GetCheck(row) ? 1 : 0;
  return ticked;
}

// Call it after PlaceEdits: the event filter sits on the widget found now and would be lost with a
// replaced control.
void InstallHints(CSkinDialog& dialog, CPromptText& prompt, int hintId,
                  std::span<const std::pair<int, const char*>> hints) {
  prompt.Init(&dialog, hintId);
  for (const auto& [control, hint] : hints) {
    prompt.SetText(control, Tr(hint));
    if (QWidget* widget = dialog.GetDlgItem(control)) widget->installEventFilter(&dialog);
  }
}

// Gives the limit in bytes and again in two-byte characters: 64 is shown as 64 and 32. Text beyond
// the buffer is cut off.
std::string TooLongWide(const char* what, int bytes) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s %d (%s:%d)!", Tr(what).c_str(), bytes, Tr("Wide Char").c_str(), bytes / 2);
  return buffer;
}

std::string TooLong(const char* what, int bytes) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s %d !", Tr(what).c_str(), bytes);
  return buffer;
}

// Lengths are in bytes and the limit itself is allowed: with 32, 32 bytes pass and 33 fail. Only
// the title must not be empty.
std::string CheckTexts(const FormTexts& form, const FormLimits& limits) {
  auto over = [](const std::string& text, int bytes) { return static_cast<int>(text.size()) > bytes; };
  if (form.title.empty()) return Tr("Title is empty!");
  if (over(form.title, limits.title)) return TooLongWide("Device name length can not be more than", limits.title);
  if (over(form.desc, limits.desc)) return TooLongWide("Descant length can not be more than", limits.desc);
  if (over(form.user, limits.user)) return TooLong("Login device's user id length can not be more than", limits.user);
  // Compared before the length check, so the confirmation needs no length check of its own.
  if (form.password != form.confirm) return Tr("Two password is different!");
  if (over(form.password, limits.password)) {
    return TooLong("Login device's password length can not be more than", limits.password);
  }
  return {};
}

}  // namespace tavix::listeditor
