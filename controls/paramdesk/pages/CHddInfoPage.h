#pragma once
// The disk list page (dialog 203): a total row and a row a disk with state, free space and
// capacity, partitions shown on a click in the first column, the S.M.A.R.T. view of a disk
// on a double click. Reads run as task batches on the control's device-call queue.
#include <memory>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/DiskRecords.h"
#include "controls/paramdesk/model/HddPageModel.h"

namespace tavix::ui {
class ReportListView;
}

namespace tavix::paramdesk {

class CHddInfoPage final : public CParamPage {
 public:
  enum Id : int { kList = 337, kRefresh = 678, kTitle = 878 };
  static constexpr int kDialogId = 203;

  CHddInfoPage(QWidget* parent, PageContext context);
  ~CHddInfoPage() override;

  ui::ReportListView* List() const;
  void OnRefresh();
  // A click in the first column of a row, and a double click on a row.
  void OnClick(int row);
  void OnDblClick(int row);
  // The S.M.A.R.T. answer last read (for the dialog).
  const SmartInfoRecord& Smart() const { return *smart_; }

 protected:
  void Load() override;

 private:
  void Read(bool refresh);
  void ResetColumns(bool loaded);
  void FillList();
  void ExpandDisk(int row);
  void CollapseDisk(int row);
  void OnCommand(int id, int code) override;

  std::unique_ptr<HddPageRecord> record_;
  std::unique_ptr<SmartInfoRecord> smart_;
  DiskRecordTimeRecord span_{};
  DiskDamageRecord damage_{};
  disk::Options options_;
  bool smartSwitch_ = false;
  bool damageRead_ = false;
  std::vector<disk::Row> rows_;  // the list's rows, in order
};

}  // namespace tavix::paramdesk
