#pragma once
// The settings body of the configuration object: the window skins (SkinSettings, filled by
// the skin readers), the remembered login, the language table, the short keys, the super user, the general settings of the main
// and operator settings files and the full paths of the per-operator files. Members are
// named after their keys; every reader uses them directly.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "config/SpecialSettings.h"
#include "ui/skin/SkinSettings.h"

namespace tavix {

// The LAN device search target as shipped: the broadcast address and the search port.
inline constexpr const char* kDefaultLanSearchIP = "255.255.255.255";
inline constexpr int kDefaultLanSearchPort = 5050;

constexpr int kMaxLanguages = 8;
constexpr int kMaxShortKeys = 15;

struct ClientSettings : SkinSettings {
  ClientSettings() = default;

  // ---- Remembered login (main file, Login_Info)
  int Check = 0;             // a login is remembered
  std::string UserName;      // remembered operator; also the operator named in log entries
  std::string PassWord;      // never holds a password: the remembered login keeps a token
  std::string LoginToken;    // remembered-login token; only its hash is stored with the user

  // ---- Language table (main file, Language); entry of language n at n - 1
  int DefaultLanguage = 1;
  int LanguageCount = 0;
  std::array<std::string, kMaxLanguages> LanguageName;
  std::array<std::string, kMaxLanguages> LanguageFilePath;
  std::array<std::string, kMaxLanguages> DevCfgOcxLanguageFilePath;
  std::array<std::string, kMaxLanguages> EMAPOcxLanguageFilePath;
  std::array<std::string, kMaxLanguages> SkinFileDir;
  std::array<std::string, kMaxLanguages> HelpFile;
  // Copies of the current language's entries.
  std::string CurLanguageFilePath;
  std::string CurEMAPOcxLanguageFilePath;
  std::string CurDevCfgOcxLanguageFilePath;
  std::string CurHelpFile;
  std::string CurSkinFileDir;  // folder of every skin file, fixed at construction

  // ---- Short keys (operator file, ShortKey)
  int ShortKeyCount = 0;
  std::array<std::string, kMaxShortKeys> ShortKey_ItemName;
  std::array<std::string, kMaxShortKeys> ShortKey_ItemKey;
  std::array<uint16_t, kMaxShortKeys> ShortKey_KeyValue{};
  std::array<uint16_t, kMaxShortKeys> ShortKey_KeyModifiers{};

  // ---- Super user (main file, Version_Info)
  std::string SUser_ID;
  // The password in one of two forms (see UserInfo): the stored hash, or a clear password
  // (the built-in default, a new one, or an old scrambled one read back) that the next
  // save hashes. Checked only through VerifyPassword.
  std::string SUser_PSW;
  std::string SUser_PSWHash;
  std::string SUser_TokenHash;  // hash of the super user's remembered-login token

  // ---- Main file, Version_Info
  std::string Version;
  std::string VersionDate;
  std::string Tavix_FullName;
  std::string Tavix_ShortName;
  int Tavix_WndType = -1;
  int Tavix_SpecialEnable = 0;
  int EmapScaleNode = 0;
  int VideoWndMax = 36;
  int Tavix_ExtSrcVideoWndMax = 16;
  // Read and saved; the unlock box is never prefilled with a password, whatever it says.
  int Tavix_VerifyPSW = 1;
  int Tavix_PicutureSaveStyle = 0;
  int MulSubChannel = 0;
  int Tavix_AutoStartup = 0;
  int Tavix_EnableVDCAdvance = 0;
  int RecordPlanCount = 30;
  int DevMaxCount = 50;
  int NetworkRateType = 0;
  int DdnsDisable = 0;
  std::string Ctrl_FocusColor = "195,229,242";
  std::string Ctrl_NormalColor = "255,255,255";
  std::string Ctrl_ReadOnlyColor = "217,214,197";
  int Tavix_ExclusiveWndForAlarmVideo = 1;
  int Tavix_AlarmVideoSubWndCount = 4;
  int Tavix_AlarmLinkVideoStackOrder = 0;
  int Tavix_SupportAlarmInfoOutput = 0;
  int Tavix_AlarmInfoOutputPort = 39999;
  std::string Tavix_InitiativeListenIP;
  int Tavix_InitiativeListenPort = 38888;
  int Tavix_PlayBackAllChannel = 0;
  int Tavix_ShowAlarmInfoOutputDlg = 1;
  int Tavix_ListenPort = 1;
  // Settings of this program's own (README, "Settings"): never written by a save.
  std::string Tavix_AlarmInfoOutputIP = "0.0.0.0";       // address the alarm publish server binds
  int Tavix_AlarmPublishMaxSubscribers = 64;             // subscribers it serves at once
  std::string Tavix_LanSearchIP = kDefaultLanSearchIP;    // target of the LAN device search
  int Tavix_LanSearchPort = kDefaultLanSearchPort;
  int Tavix_PasswordHashIterations = 600000;             // cost of new password hashes

  // ---- Main file, SkinStyle
  std::string Tavix_WndPic;
  std::string Tavix_WndPic_Size;

  // ---- Main file, Login_Info
  int TavixAutoLogin = 0;

  // ---- Operator file, Login_Info
  int Tavix_ShowAllDevHealthDlg = 0;
  std::string CapturePicDefalutDir;
  std::string CapturePicFileNameRule;
  std::string RecordDefalutDir;
  std::string RecordFileNameRule = "{Y4}{M2}{D2}{H2}{m2}{S2}.tvr";
  std::string DownLoadFileNameRule = "{Y4}{M2}{D2}{H2}{m2}{S2}_DownLoad.tvr";
  int RecordTime = 5;
  int DefaultOutSpreadItem = 1;
  int MaxAlarmRecordInfo = 1000;
  int DevInfoShowAlarm1 = 8451;
  int DevInfoShowAlarm2 = 8452;
  int DevInfoRefashInterval = 3;
  int AlarmRecRefashInterval = 3;
  int Tavix_AutoStartRecordPlan = 1;
  int Tavix_AutoStartScheme = 1;
  int Tavix_AutoStartTask = 1;
  std::string Tavix_StartSchemeName;
  std::string Tavix_StartTaskName;
  int Tavix_AutoStartLastRun = 0;
  std::string Tavix_StartSchemeTaskName;
  int Tavix_AutoInitVDC = 0;
  int Tavix_AutoLoginDevice = 0;
  int Tavix_AutoShowAlarmInfoDlg = 0;
  std::string TaskNoticeFontName = "Arial";
  int TaskNoticeFontSize = 90;
  std::string TaskNoticeNomalColor = "255,255,255";
  std::string TaskNoticeSelectColor = "255,0,0";
  std::string TaskNoticeMaskColor = "255,0,255";
  int AddNotDefendAlarmInfoToRecord = 0;
  int SaveLastMonitorState = 0;
  int Tavix_DefineAllAarm = 1;
  int PreviewPictureMode = 1;
  int AutoReLogin = 0;
  int DriveFreeSpaceLimit = 500;
  int AutoSyncDeviceTime = 0;
  int SyncTimeRestartDevice = 0;
  int AutoSyncTime_Hour = 0;
  int AutoSyncTime_Minute = 0;
  int AutoSyncTime_Second = 0;
  std::array<int, 7> SyncTime_WeekEnable{};  // 0 Sunday ... 6 Saturday
  int LastSyncTime_Year = 0;
  int LastSyncTime_Month = 0;
  int LastSyncTime_Day = 0;
  int LastSyncTime_Hour = 0;
  int LastSyncTime_Minute = 0;
  int LastSyncTime_Second = 0;

  // ---- Texts of the video-window controls: the text shown is DisplayTexts[DisplayTextIndex]
  // (no settings key holds them; empty until a window sets them)
  int DisplayTextIndex = 0;
  std::vector<std::string> DisplayTexts;

  // ---- Derived at every load
  std::string EMapFile;          // "EMap.XML" in the operator data folder
  std::string EMapImageDir;      // "EMapImages" in the operator data folder
  std::string TaskNoticeBgFile;  // "tasknoticbg.bmp" in the skin folder

  // ---- Full paths of the per-operator and shared files
  std::string UserInfoFile;
  std::array<std::string, 5> VdcOutPutModePic;  // modes 1, 4, 9, 16, 32
  std::string RecordListFile;
  std::string AlarmEnableFile;
  std::string AlarmGlobalFile;
  std::string AlarmLinkFile;
  std::string DecoderWareFile;
  std::string VornFile;
  std::string DeviceFile;
  std::string MonitorSchemeFile;
  std::string RecordPlanFile;
  std::string VdcConfigFile;
  std::string RecPlanTempletFile;
  std::string AlarmRecordPlanFile;
  std::string AlarmInfoOutPutConfigFile;
  std::string AlarmLinkVideoOutputFile;
  std::string ExtScrCfgFile;
  std::string ExtScrLastStateFile;
};

// The settings that threads other than the UI thread read, copied out of the configuration
// object (CClientConfig::Snapshot): folders, file-name rules, recording, alarm, device and
// clock settings and the files of the stores. Plain data, never changed once published;
// members keep the names of the settings they copy.
struct ClientSettingsSnapshot {
  uint64_t generation = 0;  // grows with every publication of the same configuration object

  // Folders, ending with '/'
  std::string ProgramDir;
  std::string UserDataDir;
  std::string UserName;  // the operator named in log entries

  // Pictures, recordings and downloads
  std::string CapturePicDefalutDir;
  std::string CapturePicFileNameRule;
  int Tavix_PicutureSaveStyle = 0;
  std::string RecordDefalutDir;  // one folder, or several separated by ';'
  std::string RecordFileNameRule;
  std::string DownLoadFileNameRule;
  int RecordTime = 0;
  int DriveFreeSpaceLimit = 0;
  int RecordPlanCount = 0;

  // Alarms
  int MaxAlarmRecordInfo = 0;
  int AddNotDefendAlarmInfoToRecord = 0;
  int Tavix_DefineAllAarm = 0;
  int Tavix_ExclusiveWndForAlarmVideo = 0;
  int Tavix_AlarmVideoSubWndCount = 0;
  int Tavix_AlarmLinkVideoStackOrder = 0;
  int Tavix_SupportAlarmInfoOutput = 0;
  std::string Tavix_AlarmInfoOutputIP;
  int Tavix_AlarmInfoOutputPort = 0;

  // Devices and network
  int DevMaxCount = 0;
  int NetworkRateType = 0;
  int MulSubChannel = 0;
  int DdnsDisable = 0;
  int AutoReLogin = 0;
  int Tavix_PlayBackAllChannel = 0;
  std::string Tavix_InitiativeListenIP;
  int Tavix_InitiativeListenPort = 0;
  int Tavix_ListenPort = 0;
  std::string Tavix_LanSearchIP;
  int Tavix_LanSearchPort = 0;
  ::tavix::SpecialSettings SpecialSettings;

  // Device clock synchronisation
  int AutoSyncDeviceTime = 0;
  int SyncTimeRestartDevice = 0;
  int AutoSyncTime_Hour = 0;
  int AutoSyncTime_Minute = 0;
  int AutoSyncTime_Second = 0;
  std::array<int, 7> SyncTime_WeekEnable{};

  // Files of the stores
  std::string UserInfoFile;
  std::string RecordListFile;
  std::string AlarmEnableFile;
  std::string AlarmGlobalFile;
  std::string AlarmLinkFile;
  std::string DecoderWareFile;
  std::string VornFile;
  std::string DeviceFile;
  std::string MonitorSchemeFile;
  std::string RecordPlanFile;
  std::string VdcConfigFile;
  std::string RecPlanTempletFile;
  std::string AlarmRecordPlanFile;
  std::string AlarmInfoOutPutConfigFile;
  std::string AlarmLinkVideoOutputFile;
  std::string ExtScrCfgFile;
  std::string ExtScrLastStateFile;
  std::string EMapFile;
  std::string EMapImageDir;
};

// One key of the general settings: which file and section, the member, its default, and
// whether a load reads it and a save writes it. The table lists the keys in load order
// (the save writes the saved ones in the same order).
struct SettingKey {
  enum class File { Main, Operator };
  enum class Kind { Int, Switch, Text, WeekSwitches };
  File file;
  const char* section;
  const char* key;
  Kind kind;
  std::variant<int ClientSettings::*, std::string ClientSettings::*, std::array<int, 7> ClientSettings::*> member;
  int intDefault;
  const char* textDefault;
  bool load;
  bool save;
};

// The general keys of both settings files (not the language, special, short-key, super
// user, remembered-login and last-synchronisation keys, which have operations of their own).
const std::vector<SettingKey>& GeneralSettingKeys();

}  // namespace tavix
