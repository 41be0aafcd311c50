#pragma once
// The device tree panel's windows' view of the rest of the program (inside the panel only).
#include "View/devices/CDevHealthDlg.h"
#include "View/devices/CDevManageDlgHost.h"
#include "View/devices/CDeviceDlg.h"
#include "View/devices/CDeviceInfoSimpleDlg.h"
#include "View/devices/CModifyAlarmChnlNameDlg.h"
#include "View/devices/CSearchDeviceDlg.h"
#include "View/devices/IDeviceTreeHost.h"

namespace tavix {

// What the panel's windows reach elsewhere: the main dialog through the tree's host, the
// tree itself, and the editor's own host when the program gives one.
class CDeviceDlg::WindowsHost : public IDevManageHost,
                                public ISearchDeviceHost,
                                public IDevHealthHost,
                                public IDeviceStatusHost,
                                public IAlarmNameHost {
 public:
  WindowsHost(CDeviceDlg& panel, IDeviceTreeHost& host) : panel_(panel), host_(host) {}

  // IDevManageHost: the program's editor host when it has one; else notices and the tree.
  void PopupNotice(const std::string& title, const std::string& text) override {
    if (IDevManageHost* outer = host_.DevManageHost()) return outer->PopupNotice(title, text);
    host_.PopupNotice(title, text);
  }
  void RebuildDeviceTree() override { panel_.RebuildTree(); }
  void ResetPlayback() override { Outer([](IDevManageHost& h) { h.ResetPlayback(); }); }
  void RefreshDecoderOperation() override { Outer([](IDevManageHost& h) { h.RefreshDecoderOperation(); }); }
  void RefreshHealthReport() override {
    if (panel_.health_ && panel_.health_->isVisible()) panel_.health_->RefreshReport();
  }
  void ReloadAlarmPlanDevices() override { Outer([](IDevManageHost& h) { h.ReloadAlarmPlanDevices(); }); }
  void ReloadEmap() override {
    if (host_.DevManageHost()) return host_.DevManageHost()->ReloadEmap();
    host_.ReloadMaps();
  }
  void ReloadEmapManageControl() override { Outer([](IDevManageHost& h) { h.ReloadEmapManageControl(); }); }
  void ReloadSchemePages() override { Outer([](IDevManageHost& h) { h.ReloadSchemePages(); }); }
  void DropMissingRecordPlanDevices() override {
    Outer([](IDevManageHost& h) { h.DropMissingRecordPlanDevices(); });
  }
  void ReloadAlarmConfigPages() override { Outer([](IDevManageHost& h) { h.ReloadAlarmConfigPages(); }); }

  // IAlarmNameHost: the maps show alarm-input names; the tree shows display names.
  void ReloadAlarmNameViews() override { host_.ReloadMaps(); }
  void NamesStored(int mode, int id, int changed) override {
    if (changed <= 0) return;
    if (mode == CModifyAlarmChnlNameDlg::kModeServerDisplays) panel_.RefreshServerDisplays(id);
    if (mode == CModifyAlarmChnlNameDlg::kModeDecoderDisplays) panel_.RefreshDecoderDisplays(id);
  }

 private:
  template <typename Call>
  void Outer(Call call) {
    if (IDevManageHost* outer = host_.DevManageHost()) call(*outer);
  }

  CDeviceDlg& panel_;
  IDeviceTreeHost& host_;
};

}  // namespace tavix
