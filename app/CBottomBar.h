#pragma once
// The bottom strip of the main window ("bottom_config.ini"): the page buttons (scheme run
// menu, alarm records, recordings, e-map, options), the view, split and full-screen
// buttons it shares with the top bar, and the pages and management dialogs it owns. Pages
// are made with the bar; management dialogs on first use, one of each for the life of the
// bar. Every show function checks the operator's right itself, centres the dialog on the
// owner's monitor and brings it to the front.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/ControlIds.h"
#include "app/CMainWindowBar.h"
#include "app/CDeviceInfoDlg.h"
#include "app/ShellPanels.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"

class QMouseEvent;
class QResizeEvent;

namespace tavix {

class CBottomBarSkin;
class CClientConfig;
class CEmapDlg;
class CEmapManageDlg;
class CExtScreenManageDlg;
class CLogQueryDlg;
class CRecordPlanDlg;
class CAlarmConfigDlg;
class CAlarmPlanDlg;
class CDecodeCardManageDlg;
class CNvdManageDlg;
class CNvdOperateDlg;
class CRecordManageDlg;
class CSystemConfigDlg;
class CUserManageDlg;
class CVORNManageDlg;
class IAlarmPopupCore;
class ISettingsCore;
class IMainWindowActions;

class CBottomBar : public CMainWindowBar, public IBottomBar {
 public:
  static constexpr int kTemplateId = 135;
  // The options menu.
  static constexpr uint32_t kPasswordModifyItem = ids::bottombar::kPasswordModifyItem;
  static constexpr uint32_t kOptionItem = ids::bottombar::kOptionItem;
  // The main dialog's password change command.
  static constexpr uint32_t kPasswordCommand = kCmdPasswordModify;

  // The management dialogs made on first use.
  enum Managed {
    kSystemConfig,
    kAlarmConfig,
    kAlarmPlan,
    kEmapManage,
    kUserManage,
    kRecordPlan,
    kDecodeCardManage,
    kNvdManage,
    kVornManage,
    kExtScreenManage,
    kLogQuery,
    kManagedCount
  };
  // The pages made with the bar.
  enum Page { kNvdOperate, kRecordManage, kEmap, kPageCount };

  // Runs a command of the main dialog's menu (the password change).
  using CommandRunner = std::function<void(uint32_t id)>;

  CBottomBar(IMainWindowActions& main, ISettingsCore& core, CClientConfig& config, QWidget* parent,
                CommandRunner runCommand = {}, ExitPrompt exitPrompt = {});
  ~CBottomBar() override;

  // The program's e-map page and configuration dialog (made and created by the makers;
  // null: not made). Set before Create.
  struct EmapMakers {
    std::function<CEmapDlg*(QWidget* parent)> page;
    std::function<CEmapManageDlg*(CEmapDlg* page, QWidget* parent)> manage;
  };
  void SetEmapMakers(EmapMakers makers) { emapMakers_ = std::move(makers); }
  // The core's alarm pop-up view for the device information page's alarm records (null:
  // none offered). Set before Create.
  void SetAlarmRecordsView(IAlarmPopupCore* alarms) { alarms_ = alarms; }
  // The program's extended-screen management dialog (null: not made).
  void SetExtScreenManageMaker(std::function<CExtScreenManageDlg*(QWidget* parent)> maker) {
    extScreenManageMaker_ = std::move(maker);
  }
  CExtScreenManageDlg* ExtScreenManageDialog() const;
  // The program's record management window, general settings dialog, log query and user
  // management (made by the makers on first use, kept; a window without its maker is not
  // offered). Set before Create.
  struct WindowMakers {
    std::function<CRecordManageDlg*(QWidget* parent)> recordManage;
    std::function<CSystemConfigDlg*(QWidget* parent)> systemConfig;
    std::function<CLogQueryDlg*(QWidget* parent)> logQuery;
    std::function<CUserManageDlg*(QWidget* parent)> userManage;
    std::function<CRecordPlanDlg*(QWidget* parent)> recordPlan;
    std::function<CAlarmConfigDlg*(QWidget* parent)> alarmConfig;
    std::function<CAlarmPlanDlg*(QWidget* parent)> alarmPlan;
    std::function<CDecodeCardManageDlg*(QWidget* parent)> decodeCardManage;
    std::function<CVORNManageDlg*(QWidget* parent)> vornManage;
    std::function<CNvdManageDlg*(QWidget* parent)> nvdManage;
    // The decoder operation window, made with the bar.
    std::function<CNvdOperateDlg*(QWidget* parent)> nvdOperate;
  };
  void SetWindowMakers(WindowMakers makers) { windowMakers_ = std::move(makers); }
  CRecordManageDlg* RecordManageDialog() const;
  CSystemConfigDlg* SystemConfigDialog() const;
  CLogQueryDlg* LogQueryDialog() const;
  CUserManageDlg* UserManageDialog() const;
  CRecordPlanDlg* RecordPlanDialog() const;
  CAlarmConfigDlg* AlarmConfigDialog() const;
  CAlarmPlanDlg* AlarmPlanDialog() const;
  CDecodeCardManageDlg* DecodeCardManageDialog() const;
  CVORNManageDlg* VornManageDialog() const;
  CNvdManageDlg* NvdManageDialog() const;
  CNvdOperateDlg* NvdOperateDialog() const;
  // The alarm configuration on its linkage page with the channel as the alarm source.
  void ShowAlarmLinkPage(int deviceId, int channel) override;
  CEmapDlg* EmapDialog() const;
  CEmapManageDlg* EmapManageDialog() const;

  // Binds the skin, makes the pages and the layout; false when a page cannot be made.
  bool Create();

  // The split modes the grid can show: at most the core's window count.
  int MaxWindows() const;
  // Runs a button of the bar as a click on it does.
  void RunButton(int id);
  // The options menu at the cursor; runs the choice.
  void RunOptionsMenu();

  CDeviceInfoDlg* DeviceInfoPage() const { return deviceInfo_; }
  // How many times each management dialog was made.
  int Made(Managed which) const { return made_[static_cast<size_t>(which)]; }

  // ---- IBottomBar ----
  QWidget* Window() override { return this; }
  void ApplyRights() override;
  void ShowNvdManageDlg() override;
  void ShowNvdOperateDlg() override;
  void ShowVORNManageDlg() override;
  void ShowDecodeCardManageDlg() override;
  void ShowAlarmPlanDlg() override;
  void ShowAlarmConfigDlg() override;
  void ShowRecordPlanDlg() override;
  void ShowEmapManageDlg() override;
  void ShowLogQueryDlg() override;
  void ShowUserManageDlg() override;
  void ShowExtScreenManageDlg() override;
  void ShowSystemConfigDlg() override;
  void ShowAlarmRecordDlg() override;
  void ShowAlarmRecordDlgIfHidden() override;
  void ShowRecordManage(int page) override;
  void ShowRecordManageDlgAt(int deviceId, int channel) override;
  void ShowRecordPlanDlgAt(int deviceId, int channel) override;
  void ShowEmapPage() override;
  void ShowDecoderPage(bool show) override;
  QObject* DecoderPage() override;
  void SelectDecoder(int decoderId) override;
  QObject* EmapPage() override;
  QObject* RecordManager() override;
  void FlashAlarmItem(int deviceId, int index, int kind) override;
  void ReleaseMap() override;
  void ReloadMap() override;
  void DropOnDecoderPage(intptr_t item, intptr_t handle) override;
  void ShowNoDecoder() override;
  std::string RecordManageTitle() override;
  void ClosePopups() override;
  vistagrid::CVistagridctrl1* PlaybackGrid() override;
  void SelectNextPlaybackWindow() override;
  void ResetPlayback() override;
  CEmapVideoDlg* EmapVideoPopup() override;
  void ReloadAfterDeviceChange(DeviceListReload what) override;

 protected:
  void OnCommand(int id, int code) override;

 private:
  // Makes the record plan dialog on first use, reloads and shows it; null when refused.
  CRecordPlanDlg* OpenRecordPlanDlg();
  CAlarmConfigDlg* OpenAlarmConfigDlg();
  void ShowCentred(QWidget* dialog, bool centre);
  void RegisterLayout();

  ISettingsCore& core_;
  IAlarmPopupCore* alarms_ = nullptr;
  CClientConfig& config_;
  CommandRunner runCommand_;
  std::unique_ptr<CBottomBarSkin> skin_;
  std::array<int, kManagedCount> made_{};
  // A window of the bar made by its maker once and kept in `slot`, counted in made_; null
  // without a maker, without the right (`granted`), or when the maker made none.
  template <class Dialog, class Maker>
  Dialog* MadeOnce(Managed which, const Maker& maker, QPointer<Dialog>& slot, bool granted);
  QPointer<CDeviceInfoDlg> deviceInfo_;
  EmapMakers emapMakers_;
  QPointer<CEmapDlg> emapPage_;
  QPointer<CEmapManageDlg> emapManage_;
  std::function<CExtScreenManageDlg*(QWidget* parent)> extScreenManageMaker_;
  QPointer<CExtScreenManageDlg> extScreenManage_;
  WindowMakers windowMakers_;
  QPointer<CRecordManageDlg> recordManage_;
  QPointer<CSystemConfigDlg> systemConfig_;
  QPointer<CRecordPlanDlg> recordPlan_;
  QPointer<CAlarmConfigDlg> alarmConfig_;
  QPointer<CAlarmPlanDlg> alarmPlan_;
  QPointer<CDecodeCardManageDlg> decodeCardManage_;
  QPointer<CLogQueryDlg> logQuery_;
  QPointer<CUserManageDlg> userManage_;
  QPointer<CVORNManageDlg> vornManage_;
  QPointer<CNvdManageDlg> nvdManage_;
  QPointer<CNvdOperateDlg> nvdOperate_;
};

}  // namespace tavix
