// The windows the device tree panel opens: the device list editor with its LAN search, the
// health report, the device status panel, the configuration window and the alarm-input and
// display rename dialog. Each is made on first use by the panel's makers and kept with the
// panel.
#include <QGuiApplication>
#include <QScreen>

#include "View/devices/CDevConfigDlg.h"
#include "View/devices/CDeviceDlgWindowsHost.h"
#include "View/devices/CDevHealthDlg.h"
#include "View/devices/CDevManageDlg.h"
#include "View/devices/CDevManageDlgHost.h"
#include "View/devices/CDeviceDlg.h"
#include "View/devices/CDeviceInfoSimpleDlg.h"
#include "View/devices/CModifyAlarmChnlNameDlg.h"
#include "View/devices/CSearchDeviceDlg.h"
#include "View/devices/IDeviceTreeHost.h"
#include "config/OperatorRights.h"
#include "core/IDeviceTreeCore.h"
#include "ui/WindowUtils.h"

namespace tavix {

namespace {

// Shows a kept window centred on the panel's monitor (hidden first, so it comes forward).
void ShowCentred(QWidget* reference, QWidget* window) {
  CenterWindowOnMonitor(reference, window);
  window->hide();
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

void CDeviceDlg::ShowDevManageDlg() {
  if (!HasRight(RIGHT_DEVICE_MANAGE)) return;
  if (!windowsHost_) windowsHost_ = std::make_unique<WindowsHost>(*this, host_);
  if (!devManage_) {
    if (!windows_.devManage) return;
    devManage_ = windows_.devManage(*windowsHost_, *windowsHost_, this);
  }
  ShowCentred(this, devManage_.get());
  devManage_->Refresh();
}

void CDeviceDlg::ShowHealthReport() {
  if (!windowsHost_) windowsHost_ = std::make_unique<WindowsHost>(*this, host_);
  if (!health_) {
    if (!windows_.health) return;
    health_ = windows_.health(windowsHost_.get(), this);
  }
  ShowCentred(this, health_.get());
  health_->RefreshReport();
}

int CDeviceDlg::ShowDeviceStatus(int id, const std::string& kind) {
  if (!windowsHost_) windowsHost_ = std::make_unique<WindowsHost>(*this, host_);
  if (!status_) {
    if (!windows_.status) return -1;
    status_ = windows_.status(*windowsHost_, this);
  }
  if (!status_->isVisible()) CenterWindowOnMonitor(this, status_.get());
  status_->show();
  status_->raise();
  status_->ShowDevice(id, kind);
  return 0;
}

int CDeviceDlg::ShowDevConfig(int deviceId) {
  if (!HasRight(RIGHT_DEVICE_CONFIG)) return -1;
  if (!devConfig_) {
    if (!windows_.config) return -1;
    devConfig_ = windows_.config(this);
    if (!devConfig_->Create()) {
      devConfig_.reset();
      return -1;
    }
  }
  ShowCentred(this, devConfig_.get());
  devConfig_->OpenDevice(deviceId);
  return 0;
}

int CDeviceDlg::RenameDisplays(int id, int mode) {
  if (!windowsHost_) windowsHost_ = std::make_unique<WindowsHost>(*this, host_);
  if (!windows_.alarmNames) return -1;
  const std::unique_ptr<CModifyAlarmChnlNameDlg> dialog = windows_.alarmNames(worker_, *windowsHost_, this);
  if (dialog->SetTarget(id, mode) != 0) return -1;
  return dialog->DoModal();
}

void CDeviceDlg::RefreshDevManageDlg() {
  if (!devManage_) return;
  if (HasRight(RIGHT_DEVICE_MANAGE)) {
    if (devManage_->isVisible()) devManage_->Refresh();
    return;
  }
  // Closed as by its Cancel and gone from the panel now; deleted once control is back in
  // the event loop, since the editor may be on the stack (its save rebuilds the tree).
  CDevManageDlg* editor = devManage_.release();
  editor->OnBnClickedExit();
  editor->deleteLater();
}

int CDeviceDlg::OnDeviceFoundMessage() { return devManage_ ? devManage_->OnDeviceFound() : -1; }

void CDeviceDlg::RefreshStatus() {
  if (status_) status_->Refresh();
}

void CDeviceDlg::ClosePopups() {
  if (devManage_ && devManage_->isVisible()) devManage_->OnBnClickedExit();
  if (health_ && health_->isVisible()) health_->Exit();
  if (status_ && status_->isVisible()) status_->OnOK();
  if (devConfig_ && devConfig_->isVisible()) devConfig_->Close();
}

}  // namespace tavix
