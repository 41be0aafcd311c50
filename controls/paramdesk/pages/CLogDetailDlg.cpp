/*
 * Shows one log entry at a time from a span the caller owns and steps back and forth within it.
 * The constructor fixes the row count and starting index, then ShowRecord fills the fields and
 * list from the entry at index_. The step handlers move index_ and redraw, and the opener can read
 * the final position through Index(). The span does not copy the entries, so they must stay alive
 * and unchanged while the dialog is open.
 */
#include "controls/paramdesk/pages/CLogDetailDlg.h"

#include <algorithm>

#include "controls/paramdesk/model/LogEntryText.h"
#include "controls/paramdesk/model/PagedLogText.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate DetailTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using D = CLogDetailDlg;
  ui::DialogTemplate t;
  t.caption = c.T("detail information");
  t.cx = 300;
  t.cy = 220;
  t.controls = {
      {D::kTimeLabel, K::Static, c.T("LOG_TIME"), 7, 9, 50, 10},
      {D::kTime, K::Edit, "", 60, 7, 120, 13, S::ReadOnly},
      {D::kUserLabel, K::Static, c.T("LOG_USER"), 7, 25, 50, 10},
      {D::kUser, K::Edit, "", 60, 23, 120, 13, S::ReadOnly},
      {D::kEventLabel, K::Static, c.T("LOG_EVENT"), 7, 41, 50, 10},
      {D::kEvent, K::Edit, "", 60, 39, 233, 13, S::ReadOnly},
      {D::kList, K::ReportList, "", 7, 58, 286, 134},
      {D::kPrevious, K::PushButton, c.T("Pre-Record"), 168, 199, 60, 14},
      {D::kNext, K::PushButton, c.T("Next Record"), 233, 199, 60, 14},
  };
  return t;
}

}  // namespace

// Both numbers are clamped, rows first because the index limit depends on it: 5 rows and index 9
// start at index 4, where Next is disabled since 5 == 4 + 1.
CLogDetailDlg::CLogDetailDlg(QWidget* parent, const PageContext& context, std::span<const DetailedLogEntry> entries,
                             int rows, int index)
    : CTemplateDialog(DetailTemplate(context), parent),
      context_(context),
      entries_(entries),
      rows_(std::clamp(rows, 0, static_cast<int>(entries.size()))),
      index_(std::clamp(index, 0, std::max(0, rows_ - 1))) {
  if (auto* list = Item<ui::ReportListView>(kList)) {
    static constexpr ui::ReportListView::Column kColumns[] = {
        {"information item", 150, ui::ReportListView::kFormatLeft},
        {"information value", 280, ui::ReportListView::kFormatLeft},
    };
    const PageContext& c = context_;
    list->SetColumns(kColumns, [&c](const std::string& text) { return c.T(text); });
  }
  EnableItem(kNext, rows_ != index_ + 1);
  EnableItem(kPrevious, index_ != 0);
  ShowRecord();
  if (QWidget* next = GetDlgItem(kNext)) next->setFocus();
}

// The list is emptied before the range check, so an index without an entry leaves no detail rows
// behind.
void CLogDetailDlg::ShowRecord() {
  auto* list = Item<ui::ReportListView>(kList);
  if (list) list->DeleteAllItems();
  if (index_ < 0 || index_ >= rows_) return;
  const DetailedLogEntry& e = entries_[static_cast<size_t>(index_)];
  SetItemText(kEvent, context_.T(logtext::FieldText(e.eventName, sizeof e.eventName)));
  SetItemText(kTime, pagedlog::FormatShortLogTime(e.time));
  SetItemText(kUser, context_.T(logtext::FieldText(e.userName, sizeof e.userName)));
  if (!list) return;
  for (const auto& [item, value] : pagedlog::DetailRows(e)) {
    const int at = list->InsertItem(list->GetItemCount(), item);
    list->SetItemText(at, 1, value);
  }
}

// Stepping back means a later entry exists, so Next can be enabled without a test; OnNext mirrors
// this for Previous.
void CLogDetailDlg::OnPrevious() {
  if (index_ <= 0) return;
  --index_;
  EnableItem(kPrevious, index_ != 0);
  ShowRecord();
  EnableItem(kNext, true);
}

void CLogDetailDlg::OnNext() {
  if (index_ + 1 >= rows_) return;
  ++index_;
  EnableItem(kNext, rows_ != index_ + 1);
  ShowRecord();
  EnableItem(kPrevious, true);
}

void CLogDetailDlg::OnCommand(int id, int code) {
  if (code != kClicked) return CTemplateDialog::OnCommand(id, code);
  if (id == kPrevious) return OnPrevious();
  if (id == kNext) return OnNext();
  CTemplateDialog::OnCommand(id, code);
}

}  // namespace tavix::paramdesk
