#pragma once
// The conversion page: the AVI conversion jobs of the download and conversion queue with
// their state, and Stop for the checked jobs. While it lists jobs its one-second timer runs
// the queue's scheduler; the pages that add jobs rebuild the list, which starts the timer.
#include <cstdint>
#include <string>

#include "View/records/CJobListDlg.h"

namespace tavix {

class CDownloadQueue;
struct DownloadJob;

class CTvrToAviDlg : public CJobListDlg {
 public:
  static constexpr int kTemplateId = 264;
  static constexpr int kGroup = 1054;
  static constexpr int kList = 1915;
  static constexpr int kStop = 1914;
  static constexpr int kTimerId = 4660;

  enum Column { kColNo, kColStatus, kColOutput, kColSource };

  CTvrToAviDlg(CDownloadQueue& queue, QWidget* parent = nullptr);
  ~CTvrToAviDlg() override;

  // Rebuilds the rows from the queue, keeping checks and selection; starts the timer when
  // jobs are listed.
  void RefreshList() override;

  // One scheduler step and what it changed on the rows.
  void OnTimer() override;
  // Stop: cancels the checked jobs after the operator agrees.
  void OnStop() override;
  // A double click on a heading: column 0 checks or unchecks every row.
  void OnHeaderDblClick(int column);

  // The job's state text, with its progress while it has a total. A converting job
  // becomes the page's current job.
  std::string FormatJobStatus(const DownloadJob& job);

  int CheckedCount() const { return checkedCount_; }
  int32_t CurrentJobId() const { return currentJobId_; }

 private:
  void RefreshCurrent();
  void CountChecked();
  void ClearRows();

  CDownloadQueue& queue_;
  bool allChecked_ = false;
  int checkedCount_ = 0;
  int32_t currentJobId_ = 0;
  bool rebuilding_ = false;
};

}  // namespace tavix
