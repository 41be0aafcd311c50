#pragma once
// The right bar's stand-ins for panels whose makers are left empty: each is an empty
// skinned panel (the panel's own skin file, no controls) whose title strip expands or
// collapses it; the colour and audio stand-ins are empty skinned pop-ups. They do nothing
// else. The inert ones have no window and serve while a panel could not be made.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "View/liveview/RightBarPanels.h"
#include "ui/LookSettings.h"
#include "ui/CLoadBmp.h"
#include "ui/CSkinDialog.h"
#include "ui/CStaticEx.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

class CClientConfig;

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

// An empty skinned panel (child) or pop-up.
class RightBarEmptyPanel : public CSkinDialog {
 public:
  // toggle: called with the panel id on a press inside the title strip (rows strictly
  // between titleTop and titleBottom).
  RightBarEmptyPanel(const SkinMainSettings& settings, const std::string& logo, const std::string& name, bool popup,
                     int panelId, const SkinStaticKeys& title, std::function<void(int)> toggle, QWidget* parent);
  ~RightBarEmptyPanel() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  RightBarBackgroundSkin skin_;
  int panelId_;
  int titleTop_ = 0;
  int titleBottom_ = 0;
  std::function<void(int)> toggle_;
};

// The settings of a look's four pictures, size and mask.
template <class Look>
SkinMainSettings RightBarPictures(const Look& look) {
  SkinMainSettings s = PicturesOf(look);
  if constexpr (requires { look.IsUseMask; }) s.IsUseMask = look.IsUseMask;
  return s;
}

std::unique_ptr<IDeviceDlg> MakeStandInDevicePanel(const CClientConfig& config, std::function<void(int)> toggle,
                                                   QWidget* parent);
std::unique_ptr<IPTZDlg> MakeStandInPtzPanel(const CClientConfig& config, std::function<void(int)> toggle,
                                             QWidget* parent);
// The pad floats in a container of its own; relayout is called after it docked or floated.
std::unique_ptr<IPTZ8OriDlg> MakeStandInPtzPad(const CClientConfig& config, std::function<void(int)> toggle,
                                               std::function<void()> relayout, QWidget* parent);
// The scheme panel's stand-in runs no scheme and no record plan.
std::unique_ptr<ISchemeDlg> MakeStandInSchemePanel(const CClientConfig& config, std::function<void(int)> toggle,
                                                   QWidget* parent);
std::unique_ptr<IColorDlg> MakeStandInColourPopup(const CClientConfig& config, QWidget* parent);
std::unique_ptr<IAudioControlDlg> MakeStandInAudioPopup(const CClientConfig& config, QWidget* parent);

// Windowless panels that do nothing.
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
