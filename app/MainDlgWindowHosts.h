#pragma once
// The device list editor's, the general settings dialog's and the scheme run panel's views
// of the main dialog.
#include <QPointer>

#include "View/devices/CDevManageDlgHost.h"
#include "View/schedules/ISchemePanelHost.h"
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
  void ReloadSchemePages() override;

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
  void HotKeysChanged() override;

 private:
  CMainDlg& main_;
  QPointer<CFileNameRuleEdit> ruleEditor_;  // while it runs
};

// The scheme panel opens its channels through the main dialog (allowed into the scheme's
// own windows) and works the main video grid and the right bar.
class MainDlgSchemePanelHost : public ISchemePanelHost {
 public:
  explicit MainDlgSchemePanelHost(CMainDlg& main) : main_(main) {}

  int OpenSchemeChannel(int window, int deviceId, int channel, int streamType) override;
  void SetWindowState(int window, int kind, int value) override;
  void SetSplitMode(int windows) override;
  int SelectedWindow() override;
  void SelectWindow(int window) override;
  int WindowCount() override;
  void SetRecordPlanButtonText(const std::string& text) override;
  void ExpandPanel(int panel, int expand) override;

 private:
  CMainDlg& main_;
};

}  // namespace tavix
