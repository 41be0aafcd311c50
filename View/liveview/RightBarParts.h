#pragma once
// The right bar's own parts: the skin of pictures its windows draw, and the windowless
// panels that answer for a panel that could not be made.
#include <cstdint>
#include <string>

#include "View/liveview/RightBarPanels.h"
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/LookSettings.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

// A skin of pictures only, with the panel's title label when one is given.
class RightBarBackgroundSkin : public CLoadBmp {
 public:
  RightBarBackgroundSkin() = default;
  explicit RightBarBackgroundSkin(const SkinStaticKeys& title) : titleKeys_(title), hasTitle_(true) {}
  void Load() override;

 private:
  SkinStaticKeys titleKeys_;
  bool hasTitle_ = false;
  CStaticEx title_;
};

// The settings of a look's four pictures, size and mask.
template <class Look>
SkinMainSettings RightBarPictures(const Look& look) {
  SkinMainSettings s = PicturesOf(look);
  if constexpr (requires { look.IsUseMask; }) s.IsUseMask = look.IsUseMask;
  return s;
}

// Windowless panels that do nothing, for a panel that could not be made.
class InertDevices : public IDeviceDlg {
 public:
  QWidget* Window() override { return nullptr; }
  QObject* Receiver() override { return nullptr; }
  bool GetDeviceChannelFromItem(intptr_t, int&, int&, int&) override { return false; }
  int ResolveChannelItem(intptr_t, int&, int&, int&) override { return -3; }
  void ShowDevManageDlg() override {}
  void ShowHealthReport() override {}
  bool GetSelectedDevice(DeviceInfo&) override { return false; }
  void LogoffSelectedDevice() override {}
  void ClosePopups() override {}
};
class InertPtz : public IPTZDlg {
 public:
  QWidget* Window() override { return nullptr; }
  void ClosePopups() override {}
};
class InertPtzPad : public IPTZ8OriDlg {
 public:
  QWidget* Window() override { return nullptr; }
  QObject* Receiver() override { return nullptr; }
  void OnToggleDock() override {}
  void Dock() override {}
};
class InertColour : public IColorDlg {
 public:
  QWidget* Window() override { return nullptr; }
  QObject* Receiver() override { return nullptr; }
  void OnDefault() override {}
  void Close() override {}
};
class InertAudio : public IAudioControlDlg {
 public:
  QWidget* Window() override { return nullptr; }
  void StopAlarmSound() override {}
  void Close() override {}
};
class InertScheme : public ISchemeDlg {
 public:
  QWidget* Window() override { return nullptr; }
  void StartStopProject(const std::string&, int) override {}
  void StartStopTask(const std::string&, int) override {}
  int State() override { return 0; }
  void TogglePause() override {}
  std::string CurrentProject() override { return {}; }
  std::string CurrentTask() override { return {}; }
  void StopScheme() override {}
  bool RecordPlanRunning() override { return false; }
  void StartRecordPlan() override {}
  void StopRecordPlan() override {}
  void OnSchemeManage() override {}
  void EnableManageButton(bool) override {}
  void ClosePopups() override {}
};
class InertMenuManage : public IMenuManageSettingDlg {
 public:
  QWidget* Window() override { return nullptr; }
  void UpdateRights() override {}
};

}  // namespace tavix
