#pragma once
// The record plan dialog: one row per planned channel (CRecordPlanRows), the seven day
// lines of the selected row, the pack time of plan recordings and AutoBestow. It edits its
// own copies of the plans; only OK writes them into the record schedule store and saves
// "RecordPlan.xml". Plans are edited in the channel time dialog and templates in the time
// template editor, both held by this dialog.
//
// Made once, hidden, by its owner; before each showing the owner calls ReloadPlans (and,
// for one channel, OpenPlanForChannel after showing). OK and Cancel hide it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/schedules/RecordPlanRows.h"
#include "ui/CSkinDialog.h"
#include "ui/ControlIds.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CRecTimeSettingDlg;
class CClientConfig;
class CRecordLineShowWnd;
class CTimeTemplateEditDlg;
class IRecordPlanHost;
class ISchedulesCore;
namespace ui {
class ReportListView;
}

class CRecordPlanDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 180;
  static constexpr int kBaseGroup = 1122;
  static constexpr int kPackLabel = 1123;
  static constexpr int kPackTime = 1017;
  static constexpr int kAutoBestow = 1056;
  static constexpr int kEditTemplates = 1013;
  static constexpr int kListGroup = 1054;
  static constexpr int kList = 1058;
  static constexpr int kAdd = 1011;
  static constexpr int kDelete = 1130;
  static constexpr int kUpdate = 1141;
  static constexpr int kPlanGroup = 1124;
  static constexpr int kDeviceLabel = 1113;
  static constexpr int kChannelLabel = 1067;
  static constexpr int kDeviceEdit = 1125;
  static constexpr int kChannelEdit = 1068;
  // The hour labels "0", "4", .. "24" over the day lines (1130 is "Delete").
  static constexpr std::array<int, 7> kHourLabels = {1126, 1127, 1128, 1129, 1131, 1132, 1133};
  static constexpr int kLinesArea = 1060;
  static constexpr int kStatus = 1856;
  static constexpr int kOk = 1424;
  static constexpr int kCancel = 1025;
  static constexpr int kTimeSetting = 1008;
  static constexpr int kHiddenChannels = 1019;
  static constexpr int kHiddenDevices = 1059;
  static constexpr int kFirstDayLine = 3203;  // Sunday .. 3209 Saturday
  static constexpr int kClose = ids::recordplan::kClose;
  static constexpr int kSizeSwitch = ids::recordplan::kSizeSwitch;
  static constexpr int kEndAtOnce = 1989;

  // The host may be null (no notices). The window is made at once and stays hidden.
  CRecordPlanDlg(ISchedulesCore& core, CClientConfig& config, QWidget* parent = nullptr,
                 IRecordPlanHost* host = nullptr);
  ~CRecordPlanDlg() override;

  // Rebuilds the rows, the pack time and AutoBestow from the store and the device table.
  void ReloadPlans();
  // Edits the plan of that channel, or starts adding one with the device and channel
  // locked (refused at the plan limit).
  void OpenPlanForChannel(int deviceId, int channel);
  // The device list changed: re-reads titles and channel names and drops the rows whose
  // device or channel is gone.
  void RefreshItems();

  void OnAdd();
  void OnDelete();
  void OnEditTemplates();
  // Writes the rows into the store and saves it; on success the notice and the log row,
  // and the dialog hides. On a refusal or a failed save the message, and it stays open.
  void OnOk();
  // The Cancel command: closes an open template editor or channel time dialog first.
  void OnCancelCommand();
  // A double-click on a row or a day line (the line's control id).
  void OnRowDoubleClicked(int row);
  void OnDayLineDoubleClicked(int lineId);

  ui::ReportListView* List() const;
  CRecordLineShowWnd* DayLine(int day) const;
  const CRecordPlanRows& Rows() const { return rows_; }
  const RecordTaskInfo& ShownPlan() const { return shown_; }
  int SelectedRow() const;
  CRecTimeSettingDlg& ChannelTimeDialog() { return *timeSet_; }
  CTimeTemplateEditDlg& TemplateEditor() { return *templates_; }

 protected:
  void OnCommand(int id, int code) override;
  void LayOutInside() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RecordLayout(CWndResizeInfo& layout);
  void FillList();
  void SelectRow(int row);
  void OnRowSelected(int row);
  void ShowRowTexts(int row);
  void ShowPlanLines(const RecordTaskInfo& plan);
  void ClearShown();
  void EditPlan(const RecordTaskInfo& plan, bool adding);
  void Message(const std::string& text);

  ISchedulesCore& core_;
  CClientConfig& config_;
  IRecordPlanHost* host_;
  CRecordPlanSkin skin_;
  CRecordPlanRows rows_;
  std::vector<PlanDevice> devices_;  // of the last reload
  RecordTaskInfo shown_;
  std::array<CRecordLineShowWnd*, 7> lines_{};
  std::unique_ptr<CTimeTemplateEditDlg> templates_;
  std::unique_ptr<CRecTimeSettingDlg> timeSet_;
  int filling_ = 0;  // > 0 while the dialog itself changes the list
};

}  // namespace tavix
