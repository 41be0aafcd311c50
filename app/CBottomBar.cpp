/*
 * Builds the main window's bottom bar and turns its clicks into split modes, menus, pages and
 * management dialogs. Create binds the skin, builds the device information page and those pages
 * whose makers were given, then records the layout. The management dialogs wait for their first
 * request: a show function checks maker and right, builds or reuses the dialog, loads its data and
 * brings it up. The windows sit in guarded slots that turn null when a window is destroyed, so
 * each use tests its slot first. ApplyRights brings the windows already built into line with a
 * changed operator.
 */
#include "app/CBottomBar.h"


#include <QCursor>
#include <QMouseEvent>
#include <QResizeEvent>

#include "View/decoders/CVORNManageDlg.h"
#include "View/decoders/CNvdManageDlg.h"
#include "View/decoders/CNvdOperateDlg.h"
#include "View/devices/CLogQueryDlg.h"
#include "View/liveview/CEmapDlg.h"
#include "View/liveview/CEmapManageDlg.h"
#include "View/liveview/CExtScreenManageDlg.h"
#include "View/records/CRecordManageDlg.h"
#include "View/alarms/CAlarmConfigDlg.h"
#include "View/alarms/CAlarmPlanDlg.h"
#include "View/decoders/CDecodeCardManageDlg.h"
#include "View/schedules/CRecordPlanDlg.h"
#include "View/settings/CSystemConfigDlg.h"
#include "app/BarLook.h"
#include "app/CDeviceInfoDlg.h"
#include "app/CTopBar.h"
#include "app/CUserManageDlg.h"
#include "app/IMainWindowActions.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/ISettingsCore.h"
#include "platform/Log.h"
#include "ui/CBottomBarSkin.h"
#include "ui/CLoadBmp.h"
#include "ui/ControlIds.h"
#include "ui/ResizeLayout.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

namespace id = ids::bottombar;

namespace {

// The view, split, about and page buttons, which keep their place (or follow the right
// edge when they lie right of the background's stretched column).
constexpr int kFixedButtons[] = {id::kViewQuality, id::kRealSmooth, id::kFullScreen, id::k1Win,    id::k4Win,
                                 id::k6Win,        id::k7Win,       id::k8Win,       id::k9Win,    id::k13Win,
                                 id::k16Win,       id::k20Win,      id::k25Win,      id::k36Win,   id::k49Win,
                                 id::k64Win,       id::kAbout,      id::kSchemeRun,  id::kAlarmRec, id::kRecManage,
                                 id::kEMap,        id::kSysConfig};

// The management dialogs and pages by class (for the log); each comes from the bar's makers.
struct ManagedSpec {
  // Points at a string literal, so it needs no owner; it must not be null, because the log helpers
  // build a std::string from it.
  const char* className;
};

// Indexed by the bar's Managed values, so the order here must match that enumeration. A name in
// the wrong place still compiles and logs the wrong class; a missing one leaves a null className
// at the end of the table.
constexpr ManagedSpec kManagedSpecs[CBottomBar::kManagedCount] = {
    {"CSystemConfigDlg"}, {"CAlarmConfigDlg"},      {"CAlarmPlanDlg"}, {"CEmapManageDlg"},
    {"CUserManageDlg"},   {"CRecordPlanDlg"},       {"CDecodeCardManageDlg"}, {"CNvdManageDlg"},
    {"CVORNManageDlg"},   {"CExtScreenManageDlg"}, {"CLogQueryDlg"}};

// Indexed by kNvdOperate, kRecordManage and kEmap; the same rule of order holds as for the table
// above.
constexpr ManagedSpec kPageSpecs[CBottomBar::kPageCount] = {{"CNvdOperateDlg"}, {"CRecordManageDlg"}, {"CEmapDlg"}};

// Logs the refusal and yields false whatever the input; it does not stop the caller, which has to
// return by itself.
bool Refused(const char* what) {
  TAVIX_LOG_WARN(std::string(what) + " refused: the operator lacks its right");
  return false;
}

// A built window whose maker the bar was not given.
void NotMade(const char* what) { TAVIX_LOG_WARN(std::string(what) + " is not offered: no maker"); }

}  // namespace

// Builds no windows: the page and dialog makers are not parameters here, so they have to be given
// to the bar between construction and Create.
CBottomBar::CBottomBar(IMainWindowActions& main, ISettingsCore& core, CClientConfig& config, QWidget* parent,
                             CommandRunner runCommand, ExitPrompt exitPrompt)
    : CMainWindowBar(main, id::kMenu, parent, std::move(exitPrompt)),
      core_(core),
      config_(config),
      runCommand_(std::move(runCommand)),
      skin_(std::make_unique<CBottomBarSkin>()) {
  // Qt::Widget makes the bar an embedded child of its parent; without a parent it would be a
  // window of its own.
  setWindowFlags(Qt::Widget);
  setObjectName(QStringLiteral("CBottomBar"));
}

// Deletes these windows by hand while the bar's members still exist. Left to Qt, children would go
// only in the QWidget base destructor, after config_, skin_ and the other members are gone.
// Deleting a null slot does nothing, and a child deleted here leaves its parent's list, so Qt does
// not delete it again.
CBottomBar::~CBottomBar() {
  delete extScreenManage_.data();
  // Goes before the e-map page, because its maker was handed a pointer to that page.
  delete emapManage_.data();
  delete emapPage_.data();
  delete userManage_.data();
  delete vornManage_.data();
  delete logQuery_.data();
  delete systemConfig_.data();
  delete recordPlan_.data();
  delete alarmConfig_.data();
  delete alarmPlan_.data();
  delete decodeCardManage_.data();
  delete nvdOperate_.data();
  // The recording dialog goes first, then the other pages.
  delete recordManage_.data();
  delete deviceInfo_.data();
}

// The order matters: the skin is bound before RegisterLayout reads control positions and the split
// point, and the device information page exists before it is registered. A missing page maker is
// no failure, as the slot stays null and the show function logs it; a maker that returns null
// makes Create return false.
bool CBottomBar::Create() {
  const BottomBarLook& look = config_.BottomBarLook;
  SkinMainSettings settings = PicturesOf(look);
  // These three colours come from the title bar's look, so that both bars share them; the pictures
  // stay those of the bottom bar.
  settings.Ctl_BackColor = config_.TitleBarLook.Ctl_BackColor;
  settings.Ctl_TextColor = config_.TitleBarLook.Ctl_TextColor;
  settings.Btn_TextColor = config_.TitleBarLook.Btn_TextColor;
  BindSkin(*skin_, settings, 0, config_.LogoPath);

  // The device information page is a child at its skin's rectangle; the decoder
  // operation, recording and e-map pages are windows of their own.
  deviceInfo_ = new CDeviceInfoDlg(core_, alarms_, config_, this);
  if (!deviceInfo_->Create()) return false;
  if (emapMakers_.page) {
    emapPage_ = emapMakers_.page(this);
    if (!emapPage_) return false;
  }
  if (windowMakers_.recordManage) {
    recordManage_ = windowMakers_.recordManage(this);
    if (!recordManage_) return false;
  }
  if (windowMakers_.nvdOperate) {
    nvdOperate_ = windowMakers_.nvdOperate(this);
    if (!nvdOperate_) return false;
    nvdOperate_->hide();
  }
  // The rectangle holds edges while setGeometry wants a width and a height. Edges left 10, top 5,
  // right 210, bottom 45 give a page of 200 by 40 at 10, 5.
  const CRect rect = CLoadBmp::ParseRectText(config_.DeviceInfoPageLook.Window_Rect);
  deviceInfo_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  deviceInfo_->show();

  const CPoint size = CLoadBmp::ParsePosition(look.MainWindow_Size);
  layout_.baseWidth = size.x;
  layout_.baseHeight = size.y;
  skin_->SetCornerSize("800,60");
  RegisterLayout();

  // Split modes beyond the grid's window count are not offered.
  for (int button : kFixedButtons) {
    // The 64 split is set by hand here and in RunButton instead of being asked from SplitModeOf;
    // keep both places alike. The comparison is strict: with 36 windows the 64 button is disabled,
    // with exactly 64 it stays enabled.
    const int mode = button == id::k64Win ? 64 : CTopBar::SplitModeOf(button);
    QWidget* control = ui::CDialogControls::FindControl(this, button);
    if (control && mode > MaxWindows()) control->setEnabled(false);
  }
  return true;
}

// Starts from an empty list, so a second call does not register a control twice. It reads the
// controls' present geometry, so call it while they still lie where the skin put them.
void CBottomBar::RegisterLayout() {
  layout_.items.clear();
  // The pair 0, 1 in the middle is the one the next loop gives to buttons right of the stretched
  // column, so these four follow the right edge as well.
  for (int button : {id::kClose, id::kSizeSwitch, id::kMinimize, id::kMenu}) {
    AddResizeItemById(this, button, 1, 0, 0, 1, 0, 0, layout_.items);
  }
  // The column itself counts as right: with the split at 400, a button whose left edge is 400
  // follows the right edge and one at 399 keeps its place. A button that is absent or has an empty
  // rectangle is treated as left.
  const int stretchColumn = skin_->SplitPoint().x;
  for (int button : kFixedButtons) {
    const QWidget* control = ui::CDialogControls::FindControl(this, button);
    const bool right = control && !control->geometry().isEmpty() && control->geometry().left() >= stretchColumn;
    AddResizeItemById(this, button, 1, 0, right ? 0 : 1, right ? 1 : 0, 0, 0, layout_.items);
  }
  for (CStaticEx* label : {&skin_->schemeRunLabel, &skin_->alarmRecLabel, &skin_->recManageLabel, &skin_->eMapLabel,
                           &skin_->sysConfigLabel, &skin_->title}) {
    // A label that is not a child of this bar is left out, since its position would not be
    // relative to the bar.
    if (label->parentWidget() == this) AddResizeItemByWnd(this, label, 1, 0, 1, 0, 0, 0, layout_.items);
  }
  if (deviceInfo_) AddResizeItemByWnd(this, deviceInfo_, 1, 0, 1, 0, 0, 0, layout_.items);
}

// Asked from the core on each call, so RunButton tests against the present count, while the
// buttons were enabled or disabled by the count at the time of Create.
int CBottomBar::MaxWindows() const { return core_.WindowCount(); }

// Notifications other than a click are dropped here.
void CBottomBar::OnCommand(int control, int code) {
  if (code != kClicked) return;
  RunButton(control);
}

// Tries the handlers in turn: the base class's window buttons, the bar's own pages and menus, then
// the commands shared with the top bar. The split check must stay ahead of the shared handler, or
// a mode larger than the grid would reach it.
void CBottomBar::RunButton(int control) {
  if (RunWindowButton(control)) return;
  switch (control) {
    case id::kRecManage:
      ShowRecordManage(0);
      return;
    case id::kEMap:
      ShowEmapPage();
      return;
    case id::kSchemeRun:
      main_.RunSchemeMenu();
      return;
    case id::kAlarmRec:
      ShowAlarmRecordDlg();
      return;
    case id::kSysConfig:
      RunOptionsMenu();
      return;
    default:
      break;
  }
  // Split modes beyond the grid's window count are refused here too.
  const int mode = control == id::k64Win ? 64 : CTopBar::SplitModeOf(control);
  // The test for a mode above 0 lets buttons that are no split buttons pass on to the shared
  // handler.
  if (mode > 0 && mode > MaxWindows()) {
    TAVIX_LOG_WARN("split mode " + std::to_string(mode) + " refused: the grid has " + std::to_string(MaxWindows()) +
                   " windows");
    return;
  }
  CTopBar::RunSharedButton(control, main_, config_, this);
}

// The Option item appears only with the system configuration right, and ShowSystemConfigDlg tests
// that right again. A result that matches neither item does nothing.
void CBottomBar::RunOptionsMenu() {
  ui::MenuModel menu;
  menu.AppendMenu(ui::MF_STRING, kPasswordModifyItem, Tr("Password Modify"));
  if (HasRight(RIGHT_SYSTEM_CONFIG)) {
    menu.AppendMenu(ui::MF_SEPARATOR, 0, "");
    menu.AppendMenu(ui::MF_STRING, kOptionItem, Tr("Option"));
  }
  const uint32_t chosen = ui::ModalTrackMenu(menu, QCursor::pos(), this);
  if (chosen == kPasswordModifyItem) {
    // The main dialog's command changes the password and logs the outcome.
    if (runCommand_) runCommand_(kPasswordCommand);
  } else if (chosen == kOptionItem) {
    ShowSystemConfigDlg();
  }
}

// ---- show functions ----

void CBottomBar::ShowCentred(QWidget* dialog, bool centre) {
  // Hiding first lets an open dialog be moved while off the screen, and makes the show below a
  // real one: Qt ignores show on a widget that is already visible.
  dialog->hide();
  if (centre) CenterWindowOnMonitor(window(), dialog);
  dialog->show();
  dialog->raise();
}

// Returns the dialog in the slot, building it if needed, or null when the caller must stop. The
// right is tested on each call, not only at building, so a dialog built for one operator is not
// handed to another who lacks the right.
template <class Dialog, class Maker>
Dialog* CBottomBar::MadeOnce(Managed which, const Maker& maker, QPointer<Dialog>& slot, bool granted) {
  const char* className = kManagedSpecs[which].className;
  if (!maker) {
    NotMade(className);
    return nullptr;
  }
  if (!granted) {
    Refused(className);
    return nullptr;
  }
  // A guarded slot is empty before the first request and again after ApplyRights deleted the
  // dialog. Opening twice therefore counts one build in made_; opening, losing the right and
  // opening again under a new operator counts two. A maker that returns null is not counted.
  if (!slot) {
    slot = maker(this);
    if (!slot) return nullptr;
    ++made_[which];
  }
  return slot.data();
}

void CBottomBar::ShowSystemConfigDlg() {
  if (!MadeOnce(kSystemConfig, windowMakers_.systemConfig, systemConfig_, HasRight(RIGHT_SYSTEM_CONFIG))) return;
  // Showing is left to the dialog's own Open, so ShowCentred is not used here.
  systemConfig_->Open();
}
void CBottomBar::ShowAlarmConfigDlg() { OpenAlarmConfigDlg(); }

// Makes the same checks as MadeOnce, then loads and shows. It returns the dialog so that
// ShowAlarmLinkPage can select a source in pages that are already reloaded; null means nothing was
// opened.
CAlarmConfigDlg* CBottomBar::OpenAlarmConfigDlg() {
  if (!windowMakers_.alarmConfig) {
    NotMade(kManagedSpecs[kAlarmConfig].className);
    return nullptr;
  }
  if (!HasRight(RIGHT_ALARM_CONFIG)) {
    Refused(kManagedSpecs[kAlarmConfig].className);
    return nullptr;
  }
  if (!alarmConfig_) {
    alarmConfig_ = windowMakers_.alarmConfig(this);
    if (!alarmConfig_) return nullptr;
    ++made_[kAlarmConfig];
  }
  alarmConfig_->ReloadPages();
  ShowCentred(alarmConfig_, true);
  return alarmConfig_;
}

void CBottomBar::ShowAlarmLinkPage(int deviceId, int channel) {
  if (CAlarmConfigDlg* dialog = OpenAlarmConfigDlg()) dialog->SelectLinkSource(2, deviceId, channel, 0);
}

CAlarmConfigDlg* CBottomBar::AlarmConfigDialog() const { return alarmConfig_.data(); }

void CBottomBar::ShowAlarmPlanDlg() {
  // This dialog has a right of its own, separate from the one for the alarm configuration dialog.
  if (!MadeOnce(kAlarmPlan, windowMakers_.alarmPlan, alarmPlan_, HasRight(RIGHT_ALARM_RECORD_CONFIG))) return;
  alarmPlan_->LoadPlans(1);
  alarmPlan_->ReloadDevices();
  ShowCentred(alarmPlan_, true);
}

CAlarmPlanDlg* CBottomBar::AlarmPlanDialog() const { return alarmPlan_.data(); }
void CBottomBar::ShowUserManageDlg() {
  // Asks for the super user instead of a single right; ApplyRights uses the same test.
  if (!MadeOnce(kUserManage, windowMakers_.userManage, userManage_, IsSuperUser())) return;
  // When the users cannot be loaded the dialog stays built but is not brought up; the next request
  // tries again.
  if (!userManage_->ReloadUsers()) return;
  ShowCentred(userManage_, true);
}

CUserManageDlg* CBottomBar::UserManageDialog() const { return userManage_.data(); }
void CBottomBar::ShowRecordPlanDlg() { OpenRecordPlanDlg(); }

// Returns the dialog after its plans are reloaded, so that ShowRecordPlanDlgAt can open the plan
// of one channel in it; null when it is refused or cannot be made.
CRecordPlanDlg* CBottomBar::OpenRecordPlanDlg() {
  if (!windowMakers_.recordPlan) {
    NotMade(kManagedSpecs[kRecordPlan].className);
    return nullptr;
  }
  if (!HasRight(RIGHT_RECORD_PLAN_CONFIG)) {
    Refused(kManagedSpecs[kRecordPlan].className);
    return nullptr;
  }
  if (!recordPlan_) {
    recordPlan_ = windowMakers_.recordPlan(this);
    if (!recordPlan_) return nullptr;
    ++made_[kRecordPlan];
  }
  recordPlan_->ReloadPlans();
  ShowCentred(recordPlan_, true);
  return recordPlan_;
}

CRecordPlanDlg* CBottomBar::RecordPlanDialog() const { return recordPlan_.data(); }
void CBottomBar::ShowDecodeCardManageDlg() {
  if (!MadeOnce(kDecodeCardManage, windowMakers_.decodeCardManage, decodeCardManage_, HasRight(RIGHT_DECCARD_CONFIG))) {
    return;
  }
  decodeCardManage_->FillWindowList();
  ShowCentred(decodeCardManage_, true);
}

CDecodeCardManageDlg* CBottomBar::DecodeCardManageDialog() const { return decodeCardManage_.data(); }
void CBottomBar::ShowNvdManageDlg() {
  if (!MadeOnce(kNvdManage, windowMakers_.nvdManage, nvdManage_, HasRight(RIGHT_NVD))) return;
  nvdManage_->Reload();
  nvdManage_->hide();
  ShowCentred(nvdManage_, true);
}

CNvdManageDlg* CBottomBar::NvdManageDialog() const { return nvdManage_.data(); }
void CBottomBar::ShowVORNManageDlg() {
  if (!MadeOnce(kVornManage, windowMakers_.vornManage, vornManage_, HasRight(RIGHT_VORN))) return;
  vornManage_->LoadServerList();
  ShowCentred(vornManage_, true);
}

CVORNManageDlg* CBottomBar::VornManageDialog() const { return vornManage_.data(); }
void CBottomBar::ShowExtScreenManageDlg() {
  const bool screens = HasRight(RIGHT_EXTEND_SCREEN_MANAGE);
  if (!MadeOnce(kExtScreenManage, extScreenManageMaker_, extScreenManage_, screens)) return;
  extScreenManage_->ReloadConfig();
  ShowCentred(extScreenManage_, true);
}

CExtScreenManageDlg* CBottomBar::ExtScreenManageDialog() const { return extScreenManage_.data(); }
void CBottomBar::ShowLogQueryDlg() {
  // The fixed true means that no right is needed for this dialog.
  if (!MadeOnce(kLogQuery, windowMakers_.logQuery, logQuery_, true)) return;
  // Not centred, so the dialog keeps its position from one opening to the next; the refresh
  // follows once it is visible.
  ShowCentred(logQuery_, false);
  logQuery_->Refresh();
}

CRecordManageDlg* CBottomBar::RecordManageDialog() const { return recordManage_.data(); }
CSystemConfigDlg* CBottomBar::SystemConfigDialog() const { return systemConfig_.data(); }
CLogQueryDlg* CBottomBar::LogQueryDialog() const { return logQuery_.data(); }

QObject* CBottomBar::RecordManager() { return recordManage_.data(); }

void CBottomBar::ShowEmapManageDlg() {
  // A new one every time.
  if (!HasRight(RIGHT_EMAP_CONFIG)) {
    Refused(kManagedSpecs[kEmapManage].className);
    return;
  }
  if (!emapMakers_.manage) return NotMade(kManagedSpecs[kEmapManage].className);
  // The old dialog goes before the new one is made, so at most one exists. If the maker then
  // returns null, none is left.
  delete emapManage_.data();
  // The page pointer is null when no page maker was given to Create, so the maker has to accept
  // that.
  emapManage_ = emapMakers_.manage(emapPage_.data(), this);
  if (!emapManage_) return;
  // Counts each opening, since this dialog is not reused.
  ++made_[kEmapManage];
  emapManage_->ReloadMapControl();
  ShowCentred(emapManage_, true);
}

// The page was built in Create without regard to rights, so the right is tested at each opening.
void CBottomBar::ShowNvdOperateDlg() {
  if (!nvdOperate_) return NotMade(kPageSpecs[kNvdOperate].className);
  if (!HasRight(RIGHT_NVD)) {
    Refused(kPageSpecs[kNvdOperate].className);
    return;
  }
  nvdOperate_->Refresh();
  ShowCentred(nvdOperate_, true);
}

CNvdOperateDlg* CBottomBar::NvdOperateDialog() const { return nvdOperate_.data(); }

QObject* CBottomBar::DecoderPage() { return nvdOperate_.data(); }

// Does nothing when the bar has no decoder page, as do DropOnDecoderPage and ShowNoDecoder;
// callers need not ask first.
void CBottomBar::SelectDecoder(int decoderId) {
  if (nvdOperate_) nvdOperate_->SelectDecoder(decoderId);
}

void CBottomBar::DropOnDecoderPage(intptr_t item, intptr_t handle) {
  if (nvdOperate_) nvdOperate_->DropSource(item, handle);
}

void CBottomBar::ShowNoDecoder() {
  if (nvdOperate_) nvdOperate_->ShowNoDecoder();
}

// Page 0 hands over to the dialog's own display for all devices. Other values reset the playback
// first: 2 then selects page 2, while -1 selects none and leaves the page as it is.
void CBottomBar::ShowRecordManage(int page) {
  if (!recordManage_) return NotMade(kPageSpecs[kRecordManage].className);
  if (page == 0) {
    recordManage_->ShowForAll();
    return;
  }
  recordManage_->ResetPlayback();
  if (page > 0) recordManage_->SelectPage(page);
  ShowCentred(recordManage_, true);
}

void CBottomBar::ShowRecordManageDlgAt(int deviceId, int channel) {
  if (!recordManage_) return NotMade(kPageSpecs[kRecordManage].className);
  recordManage_->ShowForChannel(deviceId, channel);
}

void CBottomBar::ShowRecordPlanDlgAt(int deviceId, int channel) {
  if (CRecordPlanDlg* dialog = OpenRecordPlanDlg()) dialog->OpenPlanForChannel(deviceId, channel);
}

void CBottomBar::ShowEmapPage() {
  if (!emapPage_) return NotMade(kPageSpecs[kEmap].className);
  emapPage_->ReloadMap();
  ShowCentred(emapPage_, true);
}

CEmapDlg* CBottomBar::EmapDialog() const { return emapPage_.data(); }
CEmapManageDlg* CBottomBar::EmapManageDialog() const { return emapManage_.data(); }

// Hands out the page's receiver object, not the page itself; null without a page, so test it
// before connecting or posting to it.
QObject* CBottomBar::EmapPage() { return emapPage_ ? emapPage_->Receiver() : nullptr; }

void CBottomBar::FlashAlarmItem(int deviceId, int index, int kind) {
  if (emapPage_) emapPage_->FlashAlarmItem(deviceId, index, kind);
}

void CBottomBar::ReleaseMap() {
  if (emapPage_) emapPage_->ReleaseMap();
}

void CBottomBar::ShowAlarmRecordDlg() {
  if (deviceInfo_) deviceInfo_->ShowAlarmRecords();
}

void CBottomBar::ShowAlarmRecordDlgIfHidden() {
  if (deviceInfo_) deviceInfo_->ShowAlarmRecordsIfHidden();
}

// Acts only on false; with true nothing happens, and opening the page is left to
// ShowNvdOperateDlg.
void CBottomBar::ShowDecoderPage(bool show) {
  if (!show && nvdOperate_) nvdOperate_->hide();
}

void CBottomBar::ReloadMap() {
  if (emapPage_) emapPage_->ReloadMap();
}

std::string CBottomBar::RecordManageTitle() { return Tr(config_.RecordManage.Title.Text); }

// Two ways of closing: the first windows are simply hidden, while those further down are ended
// through their own close or cancel handler. These handlers run only for a visible dialog, so one
// that is already closed does not go through its closing steps again.
void CBottomBar::ClosePopups() {
  if (deviceInfo_ && deviceInfo_->AlarmRecordDialog()) deviceInfo_->AlarmRecordDialog()->hide();
  if (nvdOperate_) nvdOperate_->hide();
  if (userManage_) userManage_->hide();
  if (emapManage_) emapManage_->hide();
  if (emapPage_) emapPage_->hide();
  if (extScreenManage_) extScreenManage_->hide();
  if (recordManage_ && recordManage_->isVisible()) recordManage_->OnBnClickedClose();
  if (systemConfig_ && systemConfig_->isVisible()) systemConfig_->OnClose();
  if (recordPlan_ && recordPlan_->isVisible()) recordPlan_->OnCancelCommand();
  if (alarmConfig_ && alarmConfig_->isVisible()) alarmConfig_->CancelChanges();
  if (alarmPlan_ && alarmPlan_->isVisible()) alarmPlan_->OnClose();
  if (decodeCardManage_ && decodeCardManage_->isVisible()) decodeCardManage_->OnCancel();
  if (logQuery_ && logQuery_->isVisible()) logQuery_->OnBnClickedClose();
  if (vornManage_ && vornManage_->isVisible()) vornManage_->OnClose();
}

// Null when there is no recording dialog; callers must test the result.
vistagrid::CVistagridctrl1* CBottomBar::PlaybackGrid() { return recordManage_ ? recordManage_->Grid() : nullptr; }

void CBottomBar::SelectNextPlaybackWindow() {
  if (recordManage_) recordManage_->SelectNextWindow();
}

CEmapVideoDlg* CBottomBar::EmapVideoPopup() { return emapPage_ ? emapPage_->VideoDlg() : nullptr; }

void CBottomBar::ResetPlayback() {
  if (recordManage_) recordManage_->ResetPlayback();
}

// Reloads the one window named by the value, hidden or not. A window not yet built is skipped
// without loss, because its show function loads the data when it opens.
void CBottomBar::ReloadAfterDeviceChange(DeviceListReload what) {
  switch (what) {
    case DeviceListReload::kAlarmPlanDevices:
      if (alarmPlan_) alarmPlan_->ReloadDevices();
      break;
    case DeviceListReload::kRecordPlanDevices:
      if (recordPlan_) recordPlan_->RefreshItems();
      break;
    case DeviceListReload::kAlarmConfigPages:
      if (alarmConfig_) alarmConfig_->ReloadPages();
      break;
    case DeviceListReload::kDecoderOperation:
      if (nvdOperate_) nvdOperate_->Refresh();
      break;
    case DeviceListReload::kEmapControl:
      if (emapManage_) emapManage_->ReloadMapControl();
      break;
  }
}

// ---- rights refresh ----

void CBottomBar::ApplyRights() {
  if (recordManage_ && recordManage_->isVisible()) recordManage_->ResetPlayback();
  // The pattern for most dialogs below: without the right the dialog is deleted even when hidden,
  // with it a visible one is reloaded. A hidden one can wait, since its show function loads it
  // anew. The delete takes effect at once, not through the event loop, so ApplyRights must not be
  // called from a handler of one of these dialogs that goes on using the dialog afterwards.
  if (systemConfig_) {
    if (!HasRight(RIGHT_SYSTEM_CONFIG)) {
      delete systemConfig_.data();
    } else if (systemConfig_->isVisible()) {
      systemConfig_->LoadSettings();
    }
  }
  // A visible alarm dialog follows the new operator's right: reloaded, or gone.
  if (alarmConfig_) {
    if (!HasRight(RIGHT_ALARM_CONFIG)) {
      delete alarmConfig_.data();
    } else if (alarmConfig_->isVisible()) {
      alarmConfig_->ReloadPages();
    }
  }
  if (alarmPlan_) {
    if (!HasRight(RIGHT_ALARM_RECORD_CONFIG)) {
      delete alarmPlan_.data();
    } else if (alarmPlan_->isVisible()) {
      alarmPlan_->LoadPlans(1);
      alarmPlan_->ReloadDevices();
    }
  }
  ReloadMap();
  // Rebuilt instead of reloaded. A hidden one may stay whatever the right, because
  // ShowEmapManageDlg tests the right and replaces it at the next opening. Testing the right here
  // avoids a logged refusal when the operator has merely changed.
  if (emapManage_ && emapManage_->isVisible()) {
    delete emapManage_.data();
    if (HasRight(RIGHT_EMAP_CONFIG)) ShowEmapManageDlg();
  }
  if (userManage_) {
    if (!IsSuperUser()) {
      delete userManage_.data();
    } else if (userManage_->isVisible()) {
      userManage_->ReloadUsers();
    }
  }
  if (recordPlan_) {
    if (!HasRight(RIGHT_RECORD_PLAN_CONFIG)) {
      delete recordPlan_.data();
    } else if (recordPlan_->isVisible()) {
      recordPlan_->ReloadPlans();
    }
  }
  if (decodeCardManage_) {
    if (!HasRight(RIGHT_DECCARD_CONFIG)) {
      delete decodeCardManage_.data();
    } else {
      // Refilled even while hidden, unlike its neighbours.
      decodeCardManage_->FillWindowList();
    }
  }
  if (nvdManage_) {
    if (!HasRight(RIGHT_NVD)) {
      delete nvdManage_.data();
    } else if (nvdManage_->isVisible()) {
      nvdManage_->Reload();
    }
  }
  if (vornManage_) {
    if (!HasRight(RIGHT_VORN)) {
      delete vornManage_.data();
    } else if (vornManage_->isVisible()) {
      vornManage_->LoadServerList();
    }
  }
  if (nvdOperate_) {
    if (!HasRight(RIGHT_NVD)) {
      // Only hidden, not deleted: this page is built in Create alone, so a deleted one would not
      // come back for a later operator who has the right.
      nvdOperate_->hide();
    } else if (nvdOperate_->isVisible()) {
      nvdOperate_->Refresh();
    }
  }
  // This page depends on no right here, so it just reads its settings again.
  if (deviceInfo_) deviceInfo_->ReloadSettings();
}

}  // namespace tavix
