#pragma once
// The log query: the operator picks a user, a month and a log type or sub-type; the month's
// log file is queried and the matching entries shown in pages of 1,000 rows, banded by
// start date; the shown page is exported as a fixed-width text file or an .xlsx sheet.
// Close hides the window and forgets the set-up, so the next Refresh sets it up again.
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "config/LogEntry.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/TitleDialogSkins.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tavix {

class CClientConfig;
class CLogDb;
class CUserStore;

namespace ui {
class DateTimePicker;
class ReportListView;
}  // namespace ui

// What the log query asks of the program's other windows.
class ILogQueryHost {
 public:
  virtual ~ILogQueryHost() = default;
  // Cancel or the close button closed the query; the next show calls Refresh again.
  virtual void LogQueryClosed() {}
};

class CLogQueryDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 262;
  static constexpr int kUserLabel = 1928, kDateLabel = 1927, kUsers = 1901, kDate = 1902, kTree = 1009,
                       kList = 1903, kExport = 1081, kPrevious = 1016, kNext = 1015, kCancel = 1014,
                       kClose = 2339, kSizeSwitch = 2340;
  static constexpr uint32_t kExportText = 1234, kExportExcel = 1235;
  static constexpr int kPageRows = 1000;
  static constexpr uint32_t kRootData = 0x40000000, kCategoryBit = 0x20000000, kSubTypeBit = 0x10000000;
  static constexpr uint32_t kBandBit = 0x80000000u;

  // The host may be null. The window is made at once and stays hidden until shown.
  CLogQueryDlg(CLogDb& logs, CUserStore& users, CClientConfig& config, ILogQueryHost* host = nullptr,
               QWidget* parent = nullptr);
  ~CLogQueryDlg() override;

  // Refills the user list; the first time after creation or a close also sets up the
  // month, the type tree and the columns; then runs a new query. 0.
  int Refresh();
  // 0 new query, 1 next page, -1 previous page. 0; -1 when no tree item is selected.
  int RunQuery(int direction);
  // Cancel and the close button.
  void OnBnClickedClose();
  // Export: the menu at the cursor, then its command.
  void OnExport();
  // 0 written; -1 nothing to export or cancelled; -2 not written.
  int OnExportCommand(uint32_t command);

  // The list as fixed-width text (column width: the longest text in bytes plus 5), written
  // atomically and opened with the desktop's viewer. 0 (also for nothing to write: no
  // file); -1 when the file cannot be written.
  static int ExportListToText(ui::ReportListView* list, const std::string& path);
  // The Type column's text; -1 (text untouched) for an unknown type or sub-type.
  static int GetTypeText(int logType, int subType, std::string& text);

  bool Initialised() const { return initialised_ != 0; }
  int PageOffset() const { return pageOffset_; }
  ui::ReportListView* List() const;
  QTreeWidget* Tree() const;
  ui::DateTimePicker* DatePicker() const;
  // The tree item with the data (root, category or sub-type); null when none.
  QTreeWidgetItem* FindTreeItem(uint32_t tag) const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  // Records the anchored controls for the present size.
  void RecordLayout(CWndResizeInfo& layout);
  void FillUserList();
  void InitDatePicker();
  void BuildTypeTree();
  void InitColumns();
  void FillList(const std::vector<LogEntry>& entries);
  void ClearList();

  CLogDb& logs_;
  CUserStore& users_;
  CClientConfig& config_;
  ILogQueryHost* host_;
  CLogQueryDlgSkin skin_;
  int initialised_ = 0;
  std::vector<int32_t> pageStack_;  // the first id of each earlier page
  int pageOffset_ = 0;
};

}  // namespace tavix
