/*
 * Shows the queue's jobs as rows and keeps them in step with it. A timer tick runs one Schedule
 * step, and its result picks the work: 0 rewrites the current job's status, a positive value
 * rebuilds the list, a negative one empties it and stops the timer. Rows carry the job id as item
 * data, so checks and selection survive a rebuild by id. rebuilding_ mutes the itemChanged handler
 * while the code itself changes rows; bulk changes then set checkedCount_ themselves.
 */
#include "View/records/CTvrToAviDlg.h"

#include <QHeaderView>
#include <QTreeWidgetItem>
#include <cstdio>
#include <set>
#include <vector>

#include "core/records/CDownloadQueue.h"
#include "platform/MessageBox.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

CTvrToAviDlg::CTvrToAviDlg(CDownloadQueue& queue, QWidget* parent)
    : CJobListDlg({"CTvrToAviDlg", kTemplateId, "Tvr To Avi", "Tvr To Avi", kGroup, kList, kStop},
                  {{"No.", 50}, {"Percent", 120}, {"DstFileName", 150}, {"SrcFileName", 150}}, parent),
      queue_(queue) {
  QObject::connect(list_->header(), &QHeaderView::sectionDoubleClicked, this,
                   [this](int section) { OnHeaderDblClick(section); });
  QObject::connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int changed) {
    if (!rebuilding_ && changed == 0) CountChecked();
  });
  list_->setFocus();
}

CTvrToAviDlg::~CTvrToAviDlg() = default;

std::string CTvrToAviDlg::FormatJobStatus(const DownloadJob& job) {
  const std::string state = Tr(DownloadJobStateText(job.state));
  // This is where the page learns its current job, so formatting a row also decides what
  // RefreshCurrent updates on later ticks.
  if (job.state == DownloadJob::kConverting) currentJobId_ = job.id;
  // Returning here also keeps the divisions below from a zero total.
  if (job.total == 0) return state;
  char text[64];
  if (job.type == DownloadJob::kTypeDevice) {
    std::snprintf(text, sizeof text, "%llu%%", static_cast<unsigned long long>(job.done * 100 / job.total));
  } else {
    // Here done is in units 1024 times smaller than those of total: done 524288 with total 1024
    // gives 512 * 100 / 1024, shown as 50.0%.
    std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(job.done) / 1024.0 * 100.0 / job.total);
  }
  return std::string(text) + "[" + state + "]";
}

void CTvrToAviDlg::CountChecked() {
  int count = 0;
  for (int row = 0; row < list_->GetItemCount(); ++row) count += list_->GetCheck(row) ? 1 : 0;
  checkedCount_ = count;
}

void CTvrToAviDlg::ClearRows() {
  rebuilding_ = true;
  list_->DeleteAllItems();
  rebuilding_ = false;
  allChecked_ = false;
  checkedCount_ = 0;
}

void CTvrToAviDlg::RefreshList() {
  list_->setUpdatesEnabled(false);
  // Selection and checks must be read before ClearRows, which deletes the rows that hold them.
  const int selectedRow = list_->GetSelectionMark();
  const int32_t selectedId = selectedRow >= 0 ? static_cast<int32_t>(list_->GetItemData(selectedRow)) : 0;
  const std::vector<int32_t> checkedIds = CheckedIds();
  const std::set<int32_t> checked(checkedIds.begin(), checkedIds.end());
  ClearRows();
  std::vector<DownloadJob> jobs;
  queue_.GetJob(-1, nullptr, &jobs);
  rebuilding_ = true;
  int selectRow = -1;
  int currentRow = -1;
  for (const DownloadJob& job : jobs) {
    if (job.state == DownloadJob::kCancelled) continue;
    const int row = list_->InsertItem(list_->GetItemCount(), std::to_string(list_->GetItemCount() + 1));
    list_->SetItemData(row, job.id);
    list_->SetItemText(row, kColStatus, FormatJobStatus(job));
    list_->SetItemText(row, kColOutput, job.outputPath);
    list_->SetItemText(row, kColSource, job.sourcePath);
    if (checked.count(job.id) != 0) list_->SetCheck(row, true);
    if (job.id == selectedId) selectRow = row;
    if (job.id == currentJobId_) currentRow = row;
  }
  rebuilding_ = false;
  CountChecked();
  if (list_->GetItemCount() > 0) {
    // Falls back from the row selected before to the current job's row, then to the first row.
    const int row = selectRow >= 0 ? selectRow : currentRow >= 0 ? currentRow : 0;
    list_->SetItemSelected(row, true);
    list_->setCurrentItem(list_->topLevelItem(row));
    timer_.start();
  }
  list_->WidenColumnsToTexts();
  list_->setUpdatesEnabled(true);
  list_->viewport()->update();
}

void CTvrToAviDlg::RefreshCurrent() {
  const int row = FindRow(currentJobId_);
  if (row < 0) return;
  DownloadJob job;
  if (queue_.GetJob(currentJobId_, &job, nullptr) == 0) {
    // FormatJobStatus copies job.id into currentJobId_ for a converting job, so the id is set here
    // rather than left to what GetJob filled in.
    job.id = currentJobId_;
    rebuilding_ = true;
    list_->SetItemText(row, kColStatus, FormatJobStatus(job));
    rebuilding_ = false;
    list_->WidenColumnsToTexts();
  }
}

void CTvrToAviDlg::OnTimer() {
  const int32_t result = queue_.Schedule();
  if (result == 0) {
    RefreshCurrent();
    list_->viewport()->update();
  } else if (result > 0) {
    RefreshList();
  } else {
    timer_.stop();
    currentJobId_ = 0;
    ClearRows();
    list_->viewport()->update();
  }
}

void CTvrToAviDlg::OnStop() {
  if (checkedCount_ == 0) {
    ShowNothingChecked();
    return;
  }
  if (ShowMessageBox(this, Tr("Are you sure to cancel the selected task?"),
                     platform::MB_YESNO | platform::MB_ICONQUESTION, Tr("Tavix")) != platform::IDYES) {
    return;
  }
  // The ids are taken only after the operator agrees, and copied out because RefreshList replaces
  // the rows.
  const std::vector<int32_t> checked = CheckedIds();
  for (int32_t id : checked) queue_.CancelJob(id);
  if (!checked.empty()) {
    queue_.Schedule();
    RefreshList();
  }
}

void CTvrToAviDlg::OnHeaderDblClick(int column) {
  if (column != kColNo || list_->GetItemCount() == 0) return;
  allChecked_ = !allChecked_;
  list_->setUpdatesEnabled(false);
  rebuilding_ = true;
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetCheck(row, allChecked_);
  rebuilding_ = false;
  list_->setUpdatesEnabled(true);
  list_->viewport()->update();
  // The handler was muted during the loop, so the count is set directly.
  checkedCount_ = allChecked_ ? list_->GetItemCount() : 0;
}

}  // namespace tavix
