/*
 * Runs the modal time template editor, with a flat list of templates on the left and the title and
 * period fields of the selected one on the right. The editor object holds the working list and
 * decides what each action does, while the dialog passes it the entered values and mirrors the
 * outcome in the tree. Tree rows and editor items are matched by position, so both must change in
 * step. The quiet_ counter mutes the change handlers while the dialog itself alters its controls.
 * DoModal must open the editor before it fills the tree.
 */
#include "View/schedules/CTimeTemplateEditDlg.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <vector>

#include "config/CClientConfig.h"
#include "core/schedules/PeriodCheck.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix {
namespace {

using TemplateDlg = CTimeTemplateEditDlg;
using ui::CtrlKind;
using ui::CtrlStyle;

// Shared by the title edit and the period fields, so they keep the same height.
constexpr int kFieldCy = 12;
// Period rows: the row label, then begin hour : minute - end hour : minute.
constexpr ui::PeriodRows kPeriodRows{.labelX = 128,
                                     .labelCx = 10,
                                     .top = 44,
                                     .step = 16,
                                     .fieldX = {142, 166, 198, 222},
                                     .fieldCx = 18,
                                     .fieldCy = kFieldCy,
                                     .headingY = 34,
                                     .headingCx = 50,
                                     .dashDx = 6,
                                     .dashCx = 6};

// Positions are in dialog units. The title edit is not in this template; the constructor creates
// it beside the "Title:" label.
ui::DialogTemplate EditorTemplate() {
  ui::DialogTemplate t;
  t.caption = "Time Template  Edit";
  t.cx = 300;
  t.cy = 196;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::GroupBox, "Time Template", 7, 4, 112, 184, 0});
  c.push_back({TemplateDlg::kTree, CtrlKind::Tree, "", 13, 16, 100, 166, 0});
  c.push_back({0, CtrlKind::Static, "Title:", 128, 12, 34, 8, 0});
  // The frame has to enclose all six period rows: the last starts at 44 + 5 * 16 = 124 and ends at
  // 136, inside the frame's bottom edge at 28 + 114 = 142. Another row would need a taller frame
  // and lower buttons.
  c.push_back({0, CtrlKind::GroupBox, "", 124, 28, 168, 114, 0});
  ui::AddPeriodRows(t, kPeriodRows);
  ui::AddButtons(t, {.x = 128, .y = 150}, {{TemplateDlg::kAdd, "Add"}, {TemplateDlg::kModify, "Modify"}, {TemplateDlg::kDelete, "Delete"}});
  ui::AddButtons(t, {.x = 184, .y = 174}, {{TemplateDlg::kOk, "OK", 0, CtrlKind::DefPushButton}, {TemplateDlg::kCancel, "Cancel"}});
  return t;
}

constexpr int kTemplateIdRole = Qt::UserRole;

}  // namespace

CTimeTemplateEditDlg::CTimeTemplateEditDlg(CRecordScheme& store, CClientConfig& config, QWidget* parent)
    : ui::CTemplateDialog(EditorTemplate(), parent), store_(store), editor_(store) {
  setObjectName(QStringLiteral("CTimeTemplateEditDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  const ui::DluBase base = ui::DluBaseOf(font());

  title_ = new CSupperEdit(this);
  title_->setGeometry(ui::DluToPixels(base, 164, 10, 128, kFieldCy));
  TagControl(title_, kTitle);
  title_->SetRefuseChars("\"");
  title_->setMaxLength(kMaxTitleChars);
  QObject::connect(title_, &QLineEdit::textEdited, this, [this] { OnTitleEdited(); });

  // The callback marks the working copy as modified only for edits by the operator; loads made
  // under quiet_ don't count.
  periods_.Create(this, *this, base, kPeriodRows, kPeriodIds, config, title_, [this] {
    if (quiet_ == 0) editor_.MarkModified();
  });
  if (QTreeWidget* tree = Tree()) {
    tree->setRootIsDecorated(false);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
      if (quiet_ == 0) OnTreeSelection();
    });
  }
}

CTimeTemplateEditDlg::~CTimeTemplateEditDlg() = default;

QTreeWidget* CTimeTemplateEditDlg::Tree() const { return Item<QTreeWidget>(kTree); }

// SelectRow is muted and shows nothing itself, so the first template is passed to ShowTemplate
// explicitly. With an empty list the row is -1, meaning no selection. Any result other than
// Accepted is returned as IDCANCEL.
int CTimeTemplateEditDlg::DoModal() {
  editor_.Open();
  FillTree();
  const int first = editor_.Items().empty() ? -1 : 0;
  SelectRow(first);
  ShowTemplate(editor_.Select(first));
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CTimeTemplateEditDlg::OnCancelButton() { done(QDialog::Rejected); }

void CTimeTemplateEditDlg::CancelIfOpen() {
  if (isVisible()) OnCancelButton();
}

// Rows are added in the order of the editor's items, which is what makes a row index valid as an
// item index.
void CTimeTemplateEditDlg::FillTree() {
  QTreeWidget* tree = Tree();
  if (!tree) return;
  ++quiet_;
  tree->clear();
  for (const CTimeTemplateEditor::Item& item : editor_.Items()) {
    auto* entry = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(item.text)));
    entry->setData(0, kTemplateIdRole, item.id);
  }
  --quiet_;
}

// A row of -1 or one past the end gives no item, and the selection is then cleared. The selection
// handler is muted, so the caller must also call ShowTemplate.
void CTimeTemplateEditDlg::SelectRow(int row) {
  QTreeWidget* tree = Tree();
  if (!tree) return;
  ++quiet_;
  QTreeWidgetItem* item = row >= 0 ? tree->topLevelItem(row) : nullptr;
  tree->setCurrentItem(item);
  if (!item) tree->clearSelection();
  --quiet_;
}

// Locked periods also disable Modify and Delete, so such a template can be viewed but not changed
// through the buttons.
void CTimeTemplateEditDlg::ShowTemplate(const CTimeTemplateEditor::Shown& shown) {
  ++quiet_;
  title_->setText(QString::fromStdString(shown.title));
  LoadPeriods(shown.periods);
  --quiet_;
  LockPeriods(shown.periodsLocked);
  EnableItem(kModify, !shown.periodsLocked);
  EnableItem(kDelete, !shown.periodsLocked);
}

void CTimeTemplateEditDlg::LoadPeriods(const RecordDayPeriods& periods) { periods_.Load(periods); }

void CTimeTemplateEditDlg::LockPeriods(bool locked) { periods_.SetEnabled(!locked); }

RecordDayPeriods CTimeTemplateEditDlg::EnteredPeriods() const { return periods_.Entered(); }

std::string CTimeTemplateEditDlg::EnteredTitle() const { return title_->text().toStdString(); }

// Without a current item the row is -1, and the editor is told that nothing is selected.
void CTimeTemplateEditDlg::OnTreeSelection() {
  QTreeWidget* tree = Tree();
  const int row = tree && tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
  ShowTemplate(editor_.Select(row));
}

// The editor may answer a new title with periods to show and with a lock change. If it asks for
// neither, the fields stay as they are.
void CTimeTemplateEditDlg::OnTitleEdited() {
  if (quiet_ > 0) return;
  const CTimeTemplateEditor::TitleEffect effect = editor_.TitleChanged(EnteredTitle());
  if (effect.periods) LoadPeriods(*effect.periods);
  if (effect.lock == CTimeTemplateEditor::TitleEffect::Lock::Lock) LockPeriods(true);
  if (effect.lock == CTimeTemplateEditor::TitleEffect::Lock::Unlock) LockPeriods(false);
}

void CTimeTemplateEditDlg::Message(const std::string& text) {
  ShowMessageBox(this, text, platform::MB_ICONINFORMATION, Tr("Tavix"));
}

void CTimeTemplateEditDlg::OnAdd() {
  const std::string title = EnteredTitle();
  const CTimeTemplateEditor::Result result = editor_.Add(title, EnteredPeriods());
  if (result != CTimeTemplateEditor::Result::Ok) return Message(editor_.Message(result));
  QTreeWidget* tree = Tree();
  if (!tree) return;
  // Making the entry current would otherwise run OnTreeSelection, which selects and reloads the
  // fields. The new row goes last in the tree.
  ++quiet_;
  auto* entry = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(title)));
  entry->setData(0, kTemplateIdRole, 0);
  tree->setCurrentItem(entry);
  --quiet_;
  // The new entry is the operator's own: it can be changed and deleted.
  EnableItem(kModify, true);
  EnableItem(kDelete, true);
}

void CTimeTemplateEditDlg::OnModify() {
  const CTimeTemplateEditor::Result result = editor_.Modify(EnteredTitle(), EnteredPeriods());
  if (result == CTimeTemplateEditor::Result::NoSelection) return;
  if (result != CTimeTemplateEditor::Result::Ok) return Message(editor_.Message(result));
  QTreeWidget* tree = Tree();
  if (QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr) item->setText(0, title_->text());
}

void CTimeTemplateEditDlg::OnDelete() {
  QTreeWidget* tree = Tree();
  // Read before Delete, because the row is still needed afterwards to remove the matching tree
  // entry.
  const int row = editor_.Selected();
  const CTimeTemplateEditor::Result result = editor_.Delete();
  if (result == CTimeTemplateEditor::Result::NoSelection) return;
  if (result != CTimeTemplateEditor::Result::Ok) return Message(editor_.Message(result));
  if (tree) {
    ++quiet_;
    // Taking the item out hands its ownership to the caller, hence the delete. Qt may make a
    // neighbour current here, so the handler is muted until the selection is cleared below.
    delete tree->takeTopLevelItem(row);
    --quiet_;
  }
  SelectRow(-1);
  ShowTemplate(editor_.Select(-1));
  editor_.MarkModified();
}

void CTimeTemplateEditDlg::OnOk() {
  // Taken before Apply, so that the store's templates can be put back if saving fails.
  std::vector<RecordPlanTemplet> before;
  store_.GetTemplates(std::string(), before);
  int saved = 0;
  const CTimeTemplateEditor::Result result = editor_.Apply(EnteredTitle(), EnteredPeriods(), &saved);
  if (result == CTimeTemplateEditor::Result::SaveFailed) {
    // The file keeps the old templates: so does the store, and Cancel stays harmless.
    store_.ClearTemplates();
    for (const RecordPlanTemplet& templet : before) store_.SetTemplate(templet);
  }
  // A pending change of the selected template was applied to the list: show its title.
  if (QTreeWidget* tree = Tree()) {
    const auto& items = editor_.Items();
    // Runs on failure too, before the message. The loop stops at the shorter of the two lists:
    // with 3 rows and 4 items, only 3 titles are set.
    for (int i = 0; i < tree->topLevelItemCount() && i < static_cast<int>(items.size()); ++i) {
      tree->topLevelItem(i)->setText(0, QString::fromStdString(items[static_cast<size_t>(i)].text));
    }
  }
  // Returning without done() keeps the dialog open with the entered values, so the operator can
  // correct them or cancel.
  if (result != CTimeTemplateEditor::Result::Ok) return Message(editor_.Message(result));
  done(QDialog::Accepted);
}

void CTimeTemplateEditDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kModify: OnModify(); break;
    case kDelete: OnDelete(); break;
    case kOk: OnOk(); break;
    case kCancel: OnCancelButton(); break;
    default: break;
  }
}

}  // namespace tavix
