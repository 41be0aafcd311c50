/*
 * Shows the channels of one record in a two-column list and sends the names that were changed to
 * the core. SetTarget picks the record, DoModal fills the list and runs the window, a double click
 * opens the cell editor, and OnListNotify decides which edits may begin and which are kept. Apply
 * compares the two columns row by row and posts one job to the device-call queue. It then closes
 * the dialog without waiting, so the job and its reply work on copies and on pointers to the core
 * and host, which have to outlive them.
 */
#include "View/devices/CModifyAlarmChnlNameDlg.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/IDevicesCore.h"
#include "core/decoders/DecoderRecords.h"
#include "platform/MessageBox.h"
#include "ui/CEditableListCtrl.h"
#include "ui/CSupperEdit.h"
#include "ui/DeviceCallQueue.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

constexpr int kListX = 7, kListY = 7, kListCx = 236, kListCy = 150;

ui::DialogTemplate NamesTemplate() {
  using ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "Modify Alarm Channel's Name";
  t.cx = 250;
  t.cy = 184;
  t.controls = {
      {CModifyAlarmChnlNameDlg::kOk, CtrlKind::PushButton, "OK", 132, 164, 52, 14, 0},
      {CModifyAlarmChnlNameDlg::kCancel, CtrlKind::PushButton, "Cancel", 191, 164, 52, 14, 0},
  };
  return t;
}

// The first `count` characters (code points) of a UTF-8 text.
std::u32string FirstChars(const std::string& text, int count) {
  std::u32string chars = QString::fromStdString(text).toStdU32String();
  // Resized solely when longer, because resize would pad a shorter text with zero characters.
  if (chars.size() > static_cast<size_t>(count)) chars.resize(static_cast<size_t>(count));
  return chars;
}

// One row per channel of the record: its stored name, or the default when it has none.
std::vector<std::string> RowNames(IDevicesCore& core, int id, int mode) {
  std::vector<std::string> names;
  auto add = [&names](const std::string& stored, const std::string& prefix) {
    // The number is the position of the row being added, counted from 1: with two names already in
    // the list, an unnamed third one gets the prefix followed by 3.
    names.push_back(stored.empty() ? prefix + std::to_string(names.size() + 1) : stored);
  };
  if (mode == CModifyAlarmChnlNameDlg::kModeAlarmInputs) {
    const DeviceInfo device = core.GetDevice(id);
    // A record counts as found when it carries the id asked for and that id is not 0. Otherwise no
    // rows are made, and the dialog opens with an empty list.
    if (device.id != id || id == 0) return names;
    const int count = std::min(device.alarmInCount, kMaxAlarmInputs);
    for (int i = 0; i < count; ++i) add(GetText(device.alarmIns[i].name), Tr("Alarm Channel"));
  } else if (mode == CModifyAlarmChnlNameDlg::kModeDecoderDisplays) {
    const NvdDeviceInfo decoder = core.GetDecoder(id);
    if (decoder.id != id || id == 0) return names;
    const int count = std::min(decoder.DisplayCount, kMaxNvdDisplays);
    for (int i = 0; i < count; ++i) add(GetText(decoder.displayTitles[i]), Tr("Display"));
  } else {
    const VornServerInfo server = core.GetVornServer(id);
    if (server.id != id || id == 0) return names;
    const int count = std::min(server.displayCount, kMaxVornDisplays);
    for (int i = 0; i < count; ++i) add(GetText(server.displayNames[i]), Tr("Display"));
  }
  return names;
}

}  // namespace

CModifyAlarmChnlNameDlg::CModifyAlarmChnlNameDlg(IDevicesCore& core, DeviceCallQueue& calls, IAlarmNameHost& host,
                                                 QWidget* parent)
    : ui::CTemplateDialog(NamesTemplate(), parent), core_(core), calls_(calls), host_(host) {
  setObjectName(QStringLiteral("CModifyAlarmChnlNameDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  list_ = new CEditableListCtrl(this);
  list_->setGeometry(ui::DluToPixels(ui::DluBaseOf(font()), kListX, kListY, kListCx, kListCy));
  TagControl(list_, kList);
  list_->SetEditLabels(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Apply uses the row number as the channel index, so rows have to stay in the order of the
  // record.
  list_->header()->setSectionsClickable(false);
  list_->SetEditFilter({}, kRefusedChars, {});
  list_->SetNotifyHandler([this](const ListEditNotify& n) { return OnListNotify(n); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
    OnDblClkCell(list_->indexOfTopLevelItem(item), column);
  });
  // Push buttons in a QDialog are auto-default, which would let Enter press one of them; both
  // flags are cleared to prevent that.
  for (int id : {kOk, kCancel}) {
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id))) {
      button->setAutoDefault(false);
      button->setDefault(false);
    }
  }
}

// The list is a child widget, deleted by the QWidget base destructor after this body has run,
// while its notify handler still captures this dialog.
CModifyAlarmChnlNameDlg::~CModifyAlarmChnlNameDlg() {
  // An edit still open ends with the window; its answer must not reach a half-gone dialog.
  if (list_) list_->SetNotifyHandler({});
}

// Stores the target unchecked; an id without a record shows up later as an empty list in Fill.
int CModifyAlarmChnlNameDlg::SetTarget(int id, int mode) {
  id_ = id;
  mode_ = mode;
  return 0;
}

// Applied twice: to the editor while typing, and again in Apply to the text that is stored.
int CModifyAlarmChnlNameDlg::NameLimit() const {
  return mode_ == kModeAlarmInputs ? kAlarmNameBytes : kDisplayNameBytes;
}

void CModifyAlarmChnlNameDlg::Fill() {
  const bool displays = mode_ != kModeAlarmInputs;
  if (displays) setWindowTitle(QString::fromStdString(Tr("Modify Display's Name")));
  // Rows and columns are both removed first, so Fill can run again without adding to what an
  // earlier call left.
  list_->clear();
  while (list_->GetColumnCount() > 0) list_->DeleteColumn(0);
  // The viewport is not laid out before the first show: the list's own width counts.
  const int half = (list_->width() - 2 * list_->frameWidth()) / 2;
  list_->InsertColumn(0, Tr(displays ? "Old Display Name" : "Old Channel Name"), ui::ReportListView::kFormatLeft, half);
  list_->InsertColumn(1, Tr(displays ? "New Display Name" : "New Channel Name"), ui::ReportListView::kFormatLeft, half);
  const std::vector<std::string> names = RowNames(core_, id_, mode_);
  for (size_t i = 0; i < names.size(); ++i) {
    const int row = list_->InsertItem(static_cast<int>(i), names[i]);
    // The new name starts equal to the old one. A row left alone therefore compares equal in
    // Apply, and a default label shown for an unnamed channel is not stored just by pressing OK.
    list_->SetItemText(row, 1, names[i]);
  }
  if (!names.empty()) {
    list_->SetItemSelected(0, true);
    list_->setCurrentItem(list_->topLevelItem(0));
  }
}

int CModifyAlarmChnlNameDlg::DoModal() {
  Fill();
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CModifyAlarmChnlNameDlg::OnDblClkCell(int row, int column) {
  // Column 0 holds the old name that Apply compares against, so it must stay as filled. The row is
  // -1 for an item that is not at the top level.
  if (row < 0 || column < 1) return;
  if (list_->EditSubItem(row, column) == nullptr) return;
  // The limit is set after the edit has begun, since the editor is fetched from the list at that
  // point.
  if (CSupperEdit* editor = list_->Editor()) editor->SetMaxByteLength(NameLimit());
}

intptr_t CModifyAlarmChnlNameDlg::OnListNotify(const ListEditNotify& notify) {
  // Answers follow the list-view convention: non-zero at the beginning forbids the edit, non-zero
  // at the end keeps the text. The old name can't be edited, and a cancelled or empty edit leaves
  // the new name as it was.
  if (notify.code == LVN_BEGINLABELEDITW) return notify.subItem == 0 ? 1 : 0;
  if (notify.code == LVN_ENDLABELEDITW) return notify.text.has_value() && !notify.text->empty() ? 1 : 0;
  return 0;
}

int CModifyAlarmChnlNameDlg::Apply() {
  // Ends an edit that is still open, so that the loop below reads the cell after the typed text
  // has been dealt with.
  if (list_->Editor() != nullptr) list_->OnEditKillFocus();
  std::vector<std::pair<int, std::string>> changes;
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    const std::string before = list_->GetItemText(row, 0);
    const std::string after = list_->GetItemText(row, 1);
    // The full texts are compared before the cut, so a difference that lies past the byte limit
    // still queues a store.
    if (FirstChars(before, kComparedChars) == FirstChars(after, kComparedChars)) continue;
    const std::string name = CSupperEdit::CutToBytes(QString::fromStdString(after), NameLimit()).toStdString();
    changes.emplace_back(row, name);
  }
  const int count = static_cast<int>(changes.size());
  if (count > 0) {
    // Locals are captured instead of this, because the dialog may be destroyed before the worker
    // gets to the job.
    IDevicesCore* core = &core_;
    const int id = id_;
    const int mode = mode_;
    IAlarmNameHost* host = &host_;
    QObject* context = parentWidget() != nullptr ? static_cast<QObject*>(parentWidget()) : QCoreApplication::instance();
    // Shared by the job, which counts on the worker, and the reply, which reads the count after
    // the job has finished.
    auto unsaved = std::make_shared<int>(0);
    calls_.Post<int>(
        [core, id, mode, changes, unsaved]() {
          for (const auto& [index, name] : changes) {
            // Store failures are the owners' to report; the other names still go.
            if (mode == kModeAlarmInputs) {
              core->RenameAlarmInput(id, index, name);
            } else if (mode == kModeDecoderDisplays) {
              if (core->SetDecoderDisplayName(id, index, name) < 0) ++*unsaved;  // the file was not written
            } else {
              core->SetVornChannelName(id, index, name);
            }
          }
          // Counts the names sent, not the ones that succeeded.
          return static_cast<int>(changes.size());
        },
        context,
        [host, id, mode, unsaved](int changed) {
          if (mode != kModeServerDisplays) host->ReloadAlarmNameViews();
          host->NamesStored(mode, id, changed);
          // One message covers the whole run: with three decoder names sent and two not written,
          // the host is told 3 and the operator sees a single box.
          if (*unsaved > 0) {
            ui::ModalMessageBox(nullptr, Tr("Save failed!"), Tr("Tavix"), platform::MB_OK | platform::MB_ICONINFORMATION);
          }
        });
  }
  done(QDialog::Accepted);
  return count;
}

void CModifyAlarmChnlNameDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kOk) {
    Apply();
  } else if (id == kCancel) {
    done(QDialog::Rejected);
  }
}

void CModifyAlarmChnlNameDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape end nothing (an open cell edit takes its own keys first).
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      ui::CTemplateDialog::keyPressEvent(event);
  }
}

void CModifyAlarmChnlNameDlg::reject() { done(QDialog::Rejected); }

}  // namespace tavix
