#pragma once
// The alarm record plan dialog: for one alarm source (a video channel or an alarm input
// of a device) and one alarm type, the six periods of each week day in which the alarm
// sets off recording, and the cameras then recorded (each with a preset and a stay time).
// It edits a working copy of all plans; only OK hands the copy to the core's store and
// saves "AlarmRecordPlan.xml".
//
// Made once, hidden, by its owner; before each showing the owner calls LoadPlans(1) and
// ReloadDevices, and ReloadDevices again whenever devices or names change while the window
// exists. OK, Cancel and the skin's close button hide it.
#include <QIcon>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "View/alarms/AlarmTreeIcons.h"
#include "ui/PeriodFields.h"
#include "config/CAlarmRecordPlanStore.h"
#include "config/RecordsAlarmPlan.h"
#include "core/schedules/RecordPlanRecords.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CSkinDialog.h"
#include "ui/ControlIds.h"
#include "ui/ITimeTemplateEditDlg.h"
#include "ui/TitleDialogSkins.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tavix {

class CClientConfig;
class CSupperEdit;
class IAlarmPopupCore;
namespace ui {
class ReportListView;
}

class CAlarmPlanDlg : public CSkinDialog, public CCtrlColorChange {
 public:
  static constexpr int kTemplateId = 257;
  static constexpr int kClose = ids::alarmplan::kClose;
  static constexpr int kSourceTree = 1151;
  static constexpr int kTypeList = 1853;
  static constexpr int kFirstDay = 1892;  // Sunday .. 1898 Saturday
  static constexpr int kTemplateTree = 1082;
  static constexpr int kApplyTemplate = 1811;
  static constexpr int kApplyTemplateToWeek = 1899;
  static constexpr int kEditTemplates = 1153;
  static constexpr int kLinkDevice = 1874;
  static constexpr int kLinkCamera = 1875;
  static constexpr int kPreset = 1140;
  static constexpr int kStay = 1379;
  static constexpr int kAdd = 1011;
  static constexpr int kModify = 1297;
  static constexpr int kDelete = 1130;
  static constexpr int kResetEditors = 1017;
  static constexpr int kList = 1292;
  static constexpr int kOk = 1016;
  static constexpr int kCancel = 1018;
  // The four edits of each period: start hour, start minute, end hour, end minute.
  static constexpr std::array<std::array<int, 4>, 6> kPeriodIds = {{{1073, 1008, 1009, 1010},
                                                                    {1012, 1013, 1014, 1015},
                                                                    {1037, 1038, 1039, 1040},
                                                                    {1045, 1046, 1047, 1048},
                                                                    {1041, 1042, 1043, 1044},
                                                                    {1049, 1050, 1051, 1052}}};
  static constexpr int kDefaultStay = 20;

  // templates: makes the time template editor that Edit Templates runs (empty: the button
  // does nothing).
  CAlarmPlanDlg(IAlarmPopupCore& core, CClientConfig& config, QWidget* parent = nullptr,
                const TimeTemplateEditMaker& templates = {});
  ~CAlarmPlanDlg() override;

  // fromCore 1: the working plans become a copy of the core's; then the template tree is
  // refilled. 1.
  int LoadPlans(int fromCore);
  // Prunes the working plans to the devices there are, refills the source tree and the
  // linkage device list, and leaves the editing area empty.
  void ReloadDevices();

  void OnSourceSelected();
  void OnTypeChanged();
  void OnDayButton(int id);
  void ApplyTemplate();
  void ApplyTemplateToWeek();
  void EditTemplates();
  void OnDeviceChanged();
  void OnChannelChanged();
  void ResetEditors();
  // The selected row into the linkage editors, by the row's device and channel. False
  // without a selected row.
  bool LoadSelectedRow();
  void OnAdd();
  void OnModify();
  void OnDelete();
  // Stores the shown day, checks the operator's right, hands the working plans to the core
  // and saves them; on success the log row and the dialog hides. A refusal or a failed
  // save shows its message and the dialog stays open.
  void OnSave();
  // Cancel and the skin's close button: cancels an open template editor, then hides.
  void OnClose();
  // A click (double: modify mode) on a row of the camera list.
  void OnRowClicked(int row, bool doubleClick);

  QTreeWidget* SourceTree() const;
  QTreeWidget* TemplateTree() const;
  ui::ReportListView* List() const;
  CSupperEdit* PeriodEdit(int period, int field) const;
  CAlarmRecordPlanStore& WorkingPlans() { return working_; }
  const AlarmPlanItem& CurrentPlan() const { return plan_; }
  int CurrentDay() const { return day_; }
  int CurrentAlarmType() const { return alarmType_; }
  int CurrentAlarmKey() const { return alarmKey_; }
  // The tree's image index of an item (the icon table's numbering).
  static int ImageOf(const QTreeWidgetItem* item);

 protected:
  void OnCommand(int id, int code) override;

 private:
  void FillDeviceTree();
  void FillTemplateTree(bool clearSelection);
  void RefreshTreeIcons();
  void UpdateTemplateButtons();
  bool HasPlan(int deviceId, int channel, int alarmType);
  int ShowDay(int day, const AlarmPlanItem& plan);
  bool ValidatePeriods();
  bool StoreDay(int day, AlarmPlanItem& plan);
  bool ValidateEditors(int skipRow);
  void FillRecordList(const AlarmPlanItem& plan);
  bool BuildTarget(AlarmRecordTarget& out) const;
  void ClearLinkEditors();
  void SetImage(QTreeWidgetItem* item, int image);
  void LoadImages();
  RecordDayPeriods EnteredPeriods() const;
  void SelectSource(QTreeWidgetItem* item);
  bool TypeSelected() const;
  int Message(const std::string& text, uint32_t type);

  IAlarmPopupCore& core_;
  CClientConfig& config_;
  CAlarmPlanDlgSkin skin_;
  std::unique_ptr<ITimeTemplateEditDlg> templates_;
  PeriodFields periods_;
  AlarmTreeIcons icons_;
  QTreeWidgetItem* lastSource_ = nullptr;
  int previousType_ = -1;
  int alarmKey_ = 0;
  int day_ = -1;
  int sourceKind_ = 0;
  int alarmType_ = 3;
  bool editing_ = false;
  AlarmPlanItem plan_;
  CAlarmRecordPlanStore working_;
  int filling_ = 0;  // > 0 while the dialog itself changes its controls
};

}  // namespace tavix
