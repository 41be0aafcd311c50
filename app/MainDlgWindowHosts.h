#pragma once
// The device list editor's and the general settings dialog's views of the main dialog.
#include <QPointer>

#include "View/devices/CDevManageDlgHost.h"
#include "View/settings/ISystemConfigHost.h"

namespace tavix {

class CMainDlg;
class CFileNameRuleEdit;

// After a save of the device lists, the windows that show devices reload.
class MainDlgDevManageHost : public IDevManageHost {
 public:
  explicit MainDlgDevManageHost(CMainDlg& main) : main_(main) {}

  void PopupNotice(const std::string& title, const std::string& text) override;
  void RebuildDeviceTree() override;
  void ResetPlayback() override;
  void RefreshDecoderOperation() override;
  void ReloadAlarmPlanDevices() override;
  void ReloadEmap() override;
  void ReloadEmapManageControl() override;
  void DropMissingRecordPlanDevices() override;
  void ReloadAlarmConfigPages() override;

 private:
  CMainDlg& main_;
};

class MainDlgSystemConfigHost : public ISystemConfigHost {
 public:
  explicit MainDlgSystemConfigHost(CMainDlg& main) : main_(main) {}

  void RestartHealthJob(bool on) override;
  void RefreshHealthViews() override;
  bool EditFileNameRule(std::string& rule, const std::array<int, 11>& enables) override;
  void CloseFileNameRuleEditor() override;
  void PopupNotice(const std::string& title, const std::string& text) override;

 private:
  CMainDlg& main_;
  QPointer<CFileNameRuleEdit> ruleEditor_;  // while it runs
};

}  // namespace tavix
