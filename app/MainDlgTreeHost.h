/*
 * Declares two separate adapters over one main dialog, so that the tree and the map windows each
 * see just the calls they need. Both offer channel opening and notices, but the map's notice also
 * carries a kind, which the tree's leaves at 0. Neither keeps state beyond its reference to the
 * dialog.
 */
#pragma once
// The device tree panel's and the e-map windows' views of the main dialog.
#include "View/devices/IDeviceTreeHost.h"
#include "View/liveview/EmapHost.h"

namespace tavix {

class CMainDlg;

class MainDlgTreeHost : public IDeviceTreeHost {
 public:
  explicit MainDlgTreeHost(CMainDlg& main) : main_(main) {}

  int OpenChannelVideo(int window, int deviceId, int channel, int streamType) override;
  void SelectNextWindow() override;
  // The result is -1 when there is no video display.
  int SelectedWindow() override;
  intptr_t WindowHandle(int window) override;
  void PopupNotice(const std::string& title, const std::string& text) override;
  void QueueDeviceLogin(const DeviceInfo& device) override;
  void QueueNvdLogin(const NvdDeviceInfo& decoder) override;
  void ShowNvdOperateDlg(int decoderId) override;
  void ShowVornManageDlg() override;
  void ShowNvdManageDlg() override;
  void ShowExtScreenManageDlg() override;
  void ShowAlarmLinkPage(int deviceId, int channel) override;
  void ShowRecordPlanDlg(int deviceId, int channel) override;
  void ShowRecordManageDlg(int deviceId, int channel) override;
  // Falls back to the interface's default when there is no bottom bar.
  std::string RecordManageTitle() override;
  void ReloadMaps() override;
  IDevManageHost* DevManageHost() override;

 private:
  // Not owned; the main dialog must outlive the tree host.
  CMainDlg& main_;
};

class MainDlgEmapHost : public IEmapHost {
 public:
  explicit MainDlgEmapHost(CMainDlg& main) : main_(main) {}

  int OpenChannelVideo(int window, int deviceId, int channel, int streamType) override;
  void PopupNotice(const std::string& title, const std::string& text, int kind) override;
  void ShowChannelAttr(const std::string& deviceTitle, const std::string& name) override;
  void ShowEmapManageDlg() override;
  QWidget* MainWindow() override;

 private:
  // Not owned; the main dialog must outlive the e-map host.
  CMainDlg& main_;
};

}  // namespace tavix
