#pragma once
// The conversion page: the AVI conversion jobs of the download and conversion queue with
// their state, and Stop for the checked jobs. While it lists jobs its one-second timer runs
// the queue's scheduler; the pages that add jobs rebuild the list, which starts the timer.
#include <QTimer>
#include <cstdint>
#include <string>

#include "View/records/RecordPages.h"
#include "ui/CWndResizeInfo.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix {

class CDownloadQueue;
struct DownloadJob;

namespace ui {
class ReportListView;
}

class CTvrToAviDlg : public ui::CTemplateDialog, public IRecordPage {
 public:
  static constexpr int kTemplateId = 264;
  static constexpr int kGroup = 1054;
  static constexpr int kList = 1915;
  static constexpr int kStop = 1914;
  static constexpr int kTimerId = 4660;
  static constexpr int kTimerMs = 1000;

  enum Column { kColNo, kColStatus, kColOutput, kColSource };

  CTvrToAviDlg(CDownloadQueue& queue, QWidget* parent = nullptr);
  ~CTvrToAviDlg() override;

  QWidget* Window() override { return this; }
  // Rebuilds the rows from the queue, keeping checks and selection; starts the timer when
  // jobs are listed.
  void RefreshList() override;

  // One scheduler step and what it changed on the rows.
  void OnTimer();
  // Stop: cancels the checked jobs after the operator agrees.
  void OnStop();
  // A double click on a heading: column 0 checks or unchecks every row.
  void OnHeaderDblClick(int column);

  // The job's state text, with its progress while it has a total. A converting job
  // becomes the page's current job.
  std::string FormatJobStatus(const DownloadJob& job);

  ui::ReportListView* List() const { return list_; }
  const QTimer& Timer() const { return timer_; }
  int CheckedCount() const { return checkedCount_; }
  int32_t CurrentJobId() const { return currentJobId_; }

 protected:
  void OnCommand(int id, int code) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override {}
  void accept() override {}

 private:
  void RefreshCurrent();
  void CountChecked();
  void ClearRows();

  CDownloadQueue& queue_;
  ui::ReportListView* list_ = nullptr;
  QTimer timer_;
  bool allChecked_ = false;
  int checkedCount_ = 0;
  int32_t currentJobId_ = 0;
  bool rebuilding_ = false;
  CWndResizeInfo layout_;
};

}  // namespace tavix
