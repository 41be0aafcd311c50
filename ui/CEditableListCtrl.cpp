/*
 * Edits list cells in place in two ways: EditSubItem sends column 0 to the tree's own editor
 * through LabelDelegate and lays a CSupperEdit over other cells. Either way a begin notification
 * asks the parent for leave, and the answer to the end notification decides whether the text is
 * stored. For the laid-over box, editor_, editedItem_ and editedSubItem_ describe the open edit.
 * They are set once the parent has agreed and cleared by DestroyEditor before the parent hears of
 * the end.
 */
#include "ui/CEditableListCtrl.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

#include "config/CClientConfig.h"
#include "ui/base/ParseText.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

// The label editor of column 0: the parent's answer decides whether its text is taken.
class CEditableListCtrl::LabelDelegate : public QStyledItemDelegate {
 public:
  explicit LabelDelegate(CEditableListCtrl& list) : QStyledItemDelegate(&list), list_(list) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor) editor->setProperty("tavixNoTranslate", true);
    // Kept because editItem returns no editor; EditLabel collects it through TakeLastEditor. It is
    // null when the editor is not a line edit.
    lastEditor_ = qobject_cast<QLineEdit*>(editor);
    return editor;
  }

  // Called when the tree commits a label edit. The model is written only on a non-zero answer, so
  // a refused text leaves the cell as it was. An empty text is sent as no text, yet a non-zero
  // answer still empties the cell.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return;
    const QString text = line->text();
    ListEditNotify notify;
    notify.code = LVN_ENDLABELEDITW;
    notify.mask = LVIF_TEXT | LVIF_PARAM;
    notify.item = index.row();
    notify.subItem = 0;
    notify.lParam = list_.GetItemData(index.row());
    if (!text.isEmpty()) notify.text = text.toStdString();
    if (list_.Notify(notify) != 0) model->setData(index, text, Qt::EditRole);
  }

  QPointer<QLineEdit> TakeLastEditor() {
    QPointer<QLineEdit> editor = lastEditor_;
    lastEditor_ = nullptr;
    return editor;
  }

 private:
  CEditableListCtrl& list_;
  mutable QPointer<QLineEdit> lastEditor_;
};

namespace {

void ConfiguredEditColors(COLORREF& focus, COLORREF& normal, COLORREF& readOnly) {
  const CClientConfig* config = CClientConfig::Instance();
  focus = ParseColor(config->Ctrl_FocusColor);
  normal = ParseColor(config->Ctrl_NormalColor);
  readOnly = ParseColor(config->Ctrl_ReadOnlyColor);
}

}  // namespace

CEditableListCtrl::CEditableListCtrl(QWidget* parent) : ui::ReportListView(parent) {
  setProperty("tavixNoTranslate", true);  // the cells hold data
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  labelDelegate_ = new LabelDelegate(*this);
  setItemDelegate(labelDelegate_);
}

// DestroyEditor clears the focus handler first, so no end notification leaves a list that is being
// destroyed. Qt drops the pending deleteLater when the box is deleted directly.
CEditableListCtrl::~CEditableListCtrl() { delete DestroyEditor(); }

void CEditableListCtrl::SetEditFilter(std::string allowChars, std::string refuseChars, std::string defaultText) {
  allowChars_ = std::move(allowChars);
  refuseChars_ = std::move(refuseChars);
  defaultText_ = std::move(defaultText);
  if (CSupperEdit* editor = editor_.data()) {
    editor->SetAllowChars(allowChars_);
    editor->SetRefuseChars(refuseChars_);
    editor->SetDefaultText(defaultText_);
  }
}

intptr_t CEditableListCtrl::Notify(ListEditNotify notify) const {
  // Filled in here for both kinds of edit, so callers leave idFrom alone.
  notify.idFrom = ui::CDialogControls::ControlId(this);
  return notify_ ? notify_(notify) : 0;
}

QLineEdit* CEditableListCtrl::EditLabel(int item) {
  QTreeWidgetItem* row = topLevelItem(item);
  if (!editLabels_ || !row) return nullptr;
  setCurrentItem(row);
  ListEditNotify notify;
  notify.code = LVN_BEGINLABELEDITW;
  notify.mask = LVIF_PARAM;
  notify.item = item;
  notify.subItem = 0;
  notify.lParam = GetItemData(item);
  if (Notify(notify) != 0) return nullptr;
  const Qt::ItemFlags flags = row->flags();
  // The tree opens an editor only on an editable item. The flag is set just for the editItem call
  // and the old flags are put back right after it.
  row->setFlags(flags | Qt::ItemIsEditable);
  // Drops an editor remembered from an earlier edit, so that null is returned when editItem opens
  // none.
  labelDelegate_->TakeLastEditor();
  editItem(row, 0);
  row->setFlags(flags);
  return labelDelegate_->TakeLastEditor().data();
}

QLineEdit* CEditableListCtrl::EditSubItem(int item, int subItem) {
  // Ending the open edit calls the parent, which may change the list, so the row is looked up only
  // after this.
  if (editor_) OnEditKillFocus();
  if (subItem == 0) return EditLabel(item);
  if (!editLabels_) return nullptr;
  QTreeWidgetItem* row = topLevelItem(item);
  if (!row || subItem < 0 || subItem >= columnCount()) return nullptr;
  const QRect cell = visualRect(indexFromItem(row, subItem));

  auto* editor = new CSupperEdit(viewport());
  editor->hide();
  ui::CDialogControls::TagControl(editor, kEditorId);
  editor->setGeometry(cell);
  editor->setFont(font());
  editor->SetAllowChars(allowChars_);
  editor->SetRefuseChars(refuseChars_);
  editor->SetDefaultText(defaultText_);
  editor->setText(row->text(subItem));
  editor->selectAll();
  setCurrentItem(row);
  row->setSelected(true);

  // The parent is asked while the box is still hidden and not yet in editor_, so a refusal only
  // has to delete it.
  ListEditNotify notify;
  notify.code = LVN_BEGINLABELEDITW;
  notify.mask = LVIF_PARAM;
  notify.item = item;
  notify.subItem = subItem;
  notify.lParam = GetItemData(item);
  if (Notify(notify) != 0) {
    delete editor;
    return nullptr;
  }

  COLORREF focus = 0, normal = 0, readOnly = 0;
  ConfiguredEditColors(focus, normal, readOnly);
  SetCtrlColorByWnd(editor, focus, normal, readOnly);
  editor_ = editor;
  editedItem_ = item;
  editedSubItem_ = subItem;
  editor->SetFocusLostHandler([this] { OnEditKillFocus(); });
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
  return editor;
}

void CEditableListCtrl::OnEditKillFocus() {
  CSupperEdit* editor = editor_.data();
  if (!editor) return;
  const QString text = editor->text();
  ListEditNotify notify;
  notify.code = LVN_ENDLABELEDITW;
  notify.mask = LVIF_TEXT | LVIF_PARAM;
  notify.item = editedItem_;
  notify.subItem = editedSubItem_;
  notify.lParam = GetItemData(editedItem_);
  if (!text.isEmpty()) notify.text = text.toStdString();
  // The editor is gone before the parent hears of the end, so an answer that starts a new
  // edit finds none open.
  const int item = editedItem_;
  // Both indexes are copied because DestroyEditor sets the members to -1, while SetItemText still
  // needs the cell.
  const int subItem = editedSubItem_;
  DestroyEditor();
  if (Notify(notify) != 0) SetItemText(item, subItem, text.toStdString());
}

CSupperEdit* CEditableListCtrl::DestroyEditor() {
  CSupperEdit* editor = editor_.data();
  editor_ = nullptr;
  editedItem_ = -1;
  editedSubItem_ = -1;
  if (!editor) return nullptr;
  // Hiding a focused box takes its focus away. With the handler cleared and editor_ already null,
  // that cannot end the same edit twice.
  editor->SetFocusLostHandler({});
  editor->hide();
  // Deleted later: this may run inside the editor's own focus handler.
  editor->deleteLater();
  return editor;
}

}  // namespace tavix
