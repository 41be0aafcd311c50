#pragma once
// The general settings dialog: the settings of "Tavix_Config.ini" and of the operator's
// "UserLogin.ini", the language and the hot keys. Made once by the bottom bar, refilled
// (LoadSettings) and shown on every demand, hidden by OK, Cancel and its close button;
// Enter and Escape end nothing. OK validates, stores into the configuration object,
// applies what applies at once, saves both files and announces the save. Items marked
// with '*' take effect at the next start: changing one asks before saving. The fields go
// between the controls and the configuration object through one binding table.
//
// A record time or alarm item that the lists do not offer keeps its stored value; ports
// are 1 to 65535; a change of the health switch goes to the start-up worker through the
// host, and nothing here waits for it; "Auto Restart Device" is offered only to operators
// who may reboot devices.
#include <QPointer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "View/settings/CMultiDirDlg.h"
#include "core/ISettingsCore.h"
#include "ui/CPromptText.h"
#include "ui/CSkinDialog.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class CMonitorSchemeStore;
class ISystemConfigHost;

namespace sysconfig {
inline constexpr int kLanguage = 1020;
inline constexpr int kVerifyPassword = 2019;
inline constexpr int kLoginAllDevice = 1041;
inline constexpr int kInitDecodeCard = 1040;
inline constexpr int kAutoRecordPlan = 1030;
inline constexpr int kAutoShowAlarmDlg = 1045;
inline constexpr int kAutoLogin = 1047;
inline constexpr int kAutoStartup = 1048;
inline constexpr int kShortKeyItem = 1009;
inline constexpr int kShortKey = 1021;
inline constexpr int kListenPortLabel = 2012;
inline constexpr int kListenPort = 1062;
inline constexpr int kRightBarItem = 1012;
inline constexpr int kPreviewMode = 1042;
inline constexpr int kShowAlarm1 = 1023;
inline constexpr int kShowAlarm2 = 1024;
inline constexpr int kHealthReport = 1059;
inline constexpr int kPicturePath = 1007;
inline constexpr int kPicturePathBrowse = 1008;
inline constexpr int kFreeSpace = 1044;
inline constexpr int kPictureRule = 1015;
inline constexpr int kPictureRuleEdit = 1018;
inline constexpr int kRecordTime = 1017;
inline constexpr int kRecordPath = 1010;
inline constexpr int kRecordPathBrowse = 1011;
inline constexpr int kRecordRule = 1016;
inline constexpr int kRecordRuleEdit = 1019;
inline constexpr int kDownloadRule = 1038;
inline constexpr int kDownloadRuleEdit = 1039;
inline constexpr int kAutoScheme = 1032;
inline constexpr int kSchemeName = 1029;
inline constexpr int kAutoTask = 1034;
inline constexpr int kTaskName = 1033;
inline constexpr int kLastRun = 1035;
inline constexpr int kSaveLastState = 1049;
inline constexpr int kAutoSyncTime = 1050;
inline constexpr int kSyncTime = 1882;
inline constexpr int kRestartDevice = 1058;
inline constexpr int kSunday = 1051;  // to 1057 Saturday
inline constexpr int kAlarmMaxCount = 1022;
inline constexpr int kRefreshInterval = 1026;
inline constexpr int kExclusiveAlarmWnd = 1060;
inline constexpr int kAlarmWndCount = 1061;
inline constexpr int kDisarmedToRecord = 1046;
inline constexpr int kAlarmOutput = 1960;
inline constexpr int kAlarmOutputPort = 1130;
inline constexpr int kAlarmOutputStar = 2013;
inline constexpr int kOk = 1013;
inline constexpr int kCancel = 1014;
inline constexpr int kPrompt = 1856;
inline constexpr int kClose = 2326;
// Kept in the form but never shown.
inline constexpr int kEmapFile = 1025;
inline constexpr int kEmapFileBrowse = 1027;
inline constexpr int kEmapImageDir = 1028;
inline constexpr int kEmapImageDirBrowse = 1031;
inline constexpr int kReLogin = 1043;
inline constexpr int kDownloadPath = 1036;
inline constexpr int kDownloadPathBrowse = 1037;
}  // namespace sysconfig

class CSystemConfigDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 147;
  // The alarm items of the main dialog's device page, in the lists' order.
  static const std::array<int, 5>& AlarmCodes();
  // The record file lengths offered, in minutes.
  static const std::array<int, 11>& RecordTimes();
  // The alarm window counts offered.
  static const std::array<int, 6>& AlarmWindowCounts();

  CSystemConfigDlg(ISettingsCore& core, CMonitorSchemeStore& schemes, CClientConfig& config, ISystemConfigHost& host,
                   QWidget* parent = nullptr);
  ~CSystemConfigDlg() override;

  // Fills every control from the configuration object and the core, and takes the
  // starred values as filled.
  void LoadSettings();
  // Refills, centres on the parent's screen and shows.
  void Open();
  // OK: validates, stores, applies, saves, announces and hides. False when a check failed
  // or the operator cancelled the restart question (the dialog stays, nothing is saved).
  bool OnSave();
  // Cancel and the close button: ends the folder list and the rule editor, then hides.
  void OnClose();

  // Handlers of the buttons and boxes (also reached by clicks).
  void OnBrowsePicturePath();
  void OnBrowseRecordPath();
  void OnEditRule(int button);
  void OnShortKeyItemChanged();
  void OnStartChoice(int box);
  void OnAutoSyncChanged();
  void OnExclusiveAlarmWndChanged();
  void OnAlarmOutputChanged();

  // The working hot-key list and the entry shown in the hot-key box (-1: none).
  const std::vector<HotKeyEntry>& HotKeys() const { return hotKeys_; }
  int HotKeyIndex() const { return hotKeyIndex_; }
  // The folder list dialog while it runs (null otherwise).
  CMultiDirDlg* DirectoryDialog() const { return dirDialog_.data(); }

  // The hot key of a virtual-key code and modifier bits as the box shows it ("Ctrl+F").
  static std::string HotKeyText(uint16_t keyValue, uint16_t modifiers);

 protected:
  void OnCommand(int id, int code) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The values of the starred items as filled.
  struct Filled {
    std::vector<HotKeyEntry> hotKeys;
    int refreshInterval = 0;
    int language = -1;
    int rightBarItem = -1;
    int alarm1 = -1;
    int alarm2 = -1;
    int autoScheme = 0;
    int autoTask = 0;
    int lastRun = 0;
    std::string schemeName;
    std::string taskName;
    int autoLogin = 0;
    int reLogin = 0;
    int loginAllDevice = 0;
    int initDecodeCard = 0;
    int autoRecordPlan = 0;
    int autoSync = 0;
    int syncHour = 0;
    int syncMinute = 0;
    int syncSecond = 0;
    int exclusiveWnd = 0;
    int alarmWndCount = -1;
    int autoStartup = 0;
    int healthReport = 0;
  };

  void MakeControls();
  void ApplyInputColours();
  // A long path or rule shows its beginning, and all of it as its tool tip.
  void ShowTextStart(int id);
  void SetUpHints();
  // The lists' entries; their selections come with the fields.
  void FillCombos();
  void FillSchemeNames();
  void ApplyStartChoiceEnabling();
  void ShowHotKey(int index);
  void StoreShownHotKey();
  bool Check(bool ok, const std::string& message);
  bool ValidPort(int id, int& port);
  bool StarredChanged() const;
  void StoreValues();
  void ApplyAutostart();
  int SyncSeconds() const;
  int Message(const std::string& text, uint32_t type);

  ISettingsCore& core_;
  CMonitorSchemeStore& schemes_;
  CClientConfig& config_;
  ISystemConfigHost& host_;
  CSystemConfigSkin skin_;
  CPromptText prompt_;
  std::vector<HotKeyEntry> hotKeys_;
  int hotKeyIndex_ = -1;
  Filled filled_;
  QPointer<CMultiDirDlg> dirDialog_;
};

}  // namespace tavix
