#pragma once
// The record time setting dialog: the device and channel of one record plan (when adding)
// and the time template of each day of the week, over CChannelPlanSetting. It edits a
// copy of the plan and writes it back into the caller's record only on OK. It holds its
// own time template editor for its "Time Template  Edit" button.
#include <memory>
#include <optional>
#include <vector>

#include "core/schedules/CChannelPlanSetting.h"
#include "ui/CCtrlColorChange.h"
#include "ui/kit/CTemplateDialog.h"

class QTreeWidget;

namespace tavix {

class CClientConfig;
class CRecordScheme;
class CTimeTemplateEditDlg;
class IDeviceDirectory;

class CRecTimeSettingDlg : public ui::CTemplateDialog, public CCtrlColorChange {
 public:
  static constexpr int kTemplateId = 182;
  static constexpr int kDevice = 1059;
  static constexpr int kChannel = 1019;
  static constexpr int kAssignAll = 1818;
  static constexpr int kFirstDayEdit = 1830;    // Sunday .. 1836 Saturday
  static constexpr int kFirstAssign = 1811;     // "<-" of Sunday .. 1817 Saturday
  static constexpr int kTree = 1082;
  static constexpr int kEditTemplates = 1153;
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;

  CRecTimeSettingDlg(CRecordScheme& store, IDeviceDirectory& devices, CClientConfig& config, QWidget* parent = nullptr);
  ~CRecTimeSettingDlg() override;

  // The record to edit and the mode; its device and channel are chosen and locked when the
  // dialog opens. The record is written only by OK. A null record changes nothing.
  void SetPlan(RecordTaskInfo* plan, bool adding);
  // The channels of these plans are not offered when adding.
  void SetExistingChannels(const std::vector<RecordTaskInfo>& plans);
  // Fills the fields and runs the dialog through the modal seam: IDOK after OK (the
  // caller's record holds the edited plan), IDCANCEL otherwise (the record is untouched).
  int DoModal();
  // Cancel: closes the template editor first when it is open.
  void OnCancelButton();
  void OnOk();

  QTreeWidget* Tree() const;
  CTimeTemplateEditDlg& TemplateEditor() { return *templates_; }
  const CChannelPlanSetting& Setting() const { return setting_; }

 protected:
  void OnCommand(int id, int code) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillDevices();
  void FillChannels();
  void FillTree();
  void ShowDayTemplates();
  void EnableAssign(bool enable);
  void Assign(int day);
  void OnEditTemplates();
  std::optional<int32_t> ChosenData(int comboId) const;
  void Message(const std::string& text);

  CRecordScheme& store_;
  IDeviceDirectory& devices_;
  std::unique_ptr<CTimeTemplateEditDlg> templates_;
  CChannelPlanSetting setting_;
  RecordTaskInfo* target_ = nullptr;
  std::vector<PlanDevice> deviceList_;  // read when the dialog opens
};

}  // namespace tavix
