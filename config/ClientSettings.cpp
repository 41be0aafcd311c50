/*
 * Builds one constant table that describes the general settings: where each key stands, which
 * ClientSettings member holds it, its default, and whether it is loaded and saved. The rows hold
 * pointers to members rather than values, so the table belongs to no particular settings object
 * and a reader applies a row to the object at hand. Three small helpers fill in the common rows
 * and BuildTable lists them in order. GeneralSettingKeys builds the table at its first call and
 * then hands out that same one.
 */
#include "config/ClientSettings.h"

namespace tavix {
namespace {

using F = SettingKey::File;
using K = SettingKey::Kind;
using S = ClientSettings;

// Section names as they stand in the files. A section alone does not identify a place: Login_Info
// is used with the main file for TavixAutoLogin and with the operator file for many other keys, so
// the file and section of a row must be chosen together.
constexpr const char* kVersion = "Version_Info";
constexpr const char* kSkinStyle = "SkinStyle";
constexpr const char* kLogin = "Login_Info";

// Makes a row for a plain number. The text default is an empty string rather than null, and load
// is fixed at true; a key that must not be read therefore has to be written out as a full row, as
// DevInfoRefashInterval is.
SettingKey Int(F file, const char* section, const char* key, int S::*member, int def, bool save) {
  return {file, section, key, K::Int, member, def, "", true, save};
}
// Differs from Int only in the kind. Both store the same type of member pointer, so the variant
// cannot tell a switch from a number and code that handles a row must look at the kind.
SettingKey Switch(F file, const char* section, const char* key, int S::*member, int def, bool save) {
  return {file, section, key, K::Switch, member, def, "", true, save};
}
// Makes a row for a string member, with the number default left at 0. The default, section and key
// are kept as bare pointers and not copied, so they must outlive the table; string literals and
// the constants used here do. A temporary string's buffer must not be passed.
SettingKey Text(F file, const char* section, const char* key, std::string S::*member, const char* def, bool save) {
  return {file, section, key, K::Text, member, 0, def, true, save};
}

// Row order is behaviour: keys are loaded in this order, and the saved ones are written in the
// same order, so a row should not be moved merely to group it with its file. Defaults also stand
// as member initialisers in ClientSettings, for example 30 for RecordPlanCount in both places, and
// a change to one needs the same change to the other. A new setting needs its member there and a
// row here whose kind fits the member's type.
std::vector<SettingKey> BuildTable() {
  const F M = F::Main;
  const F O = F::Operator;
  // An example of a row: VideoWndMax becomes main file, Version_Info, kind Int, number default 36,
  // empty text default, load true, save false. It is read at a load and left out of a save. The
  // last argument of a helper is that save flag. SyncTime_WeekEnable is written out in full
  // because its member is an array of seven numbers, which no helper accepts.
  std::vector<SettingKey> t = {
      // Main file, Version_Info (product and installation settings)
      Text(M, kVersion, "Version", &S::Version, "", false),
      Text(M, kVersion, "VersionDate", &S::VersionDate, "", false),
      Text(M, kVersion, "Tavix_FullName", &S::Tavix_FullName, "", false),
      Text(M, kVersion, "Tavix_ShortName", &S::Tavix_ShortName, "", false),
      Int(M, kVersion, "Tavix_WndType", &S::Tavix_WndType, -1, false),
      Int(M, kVersion, "Tavix_SpecialEnable", &S::Tavix_SpecialEnable, 0, false),
      Switch(M, kVersion, "EmapScaleNode", &S::EmapScaleNode, 0, false),
      Int(M, kVersion, "VideoWndMax", &S::VideoWndMax, 36, false),
      Int(M, kVersion, "Tavix_ExtSrcVideoWndMax", &S::Tavix_ExtSrcVideoWndMax, 16, false),
      Switch(M, kVersion, "Tavix_PicutureSaveStyle", &S::Tavix_PicutureSaveStyle, 0, false),
      Switch(M, kVersion, "MulSubChannel", &S::MulSubChannel, 0, false),
      Switch(M, kVersion, "Tavix_EnableVDCAdvance", &S::Tavix_EnableVDCAdvance, 0, false),
      Int(M, kVersion, "RecordPlanCount", &S::RecordPlanCount, 30, false),
      Int(M, kVersion, "DevMaxCount", &S::DevMaxCount, 50, false),
      Int(M, kVersion, "NetworkRateType", &S::NetworkRateType, 0, false),
      Int(M, kVersion, "DdnsDisable", &S::DdnsDisable, 0, false),
      Text(M, kVersion, "Ctrl_FocusColor", &S::Ctrl_FocusColor, "195,229,242", false),
      Text(M, kVersion, "Ctrl_NormalColor", &S::Ctrl_NormalColor, "255,255,255", false),
      Text(M, kVersion, "Ctrl_ReadOnlyColor", &S::Ctrl_ReadOnlyColor, "217,214,197", false),
      // Main file, SkinStyle
      Text(M, kSkinStyle, "Tavix_WndPic", &S::Tavix_WndPic, "", false),
      Text(M, kSkinStyle, "Tavix_WndPic_Size", &S::Tavix_WndPic_Size, "", false),
      // Operator file, Login_Info (two keys of the main file stand at their save places)
      Switch(O, kLogin, "Tavix_ShowAllDevHealthDlg", &S::Tavix_ShowAllDevHealthDlg, 0, true),
      Text(O, kLogin, "CapturePicDefalutDir", &S::CapturePicDefalutDir, "", true),
      Text(O, kLogin, "CapturePicFileNameRule", &S::CapturePicFileNameRule, "", true),
      Text(O, kLogin, "RecordDefalutDir", &S::RecordDefalutDir, "", true),
      Text(O, kLogin, "RecordFileNameRule", &S::RecordFileNameRule, "{Y4}{M2}{D2}{H2}{m2}{S2}.tvr", true),
      Text(O, kLogin, "DownLoadFileNameRule", &S::DownLoadFileNameRule, "{Y4}{M2}{D2}{H2}{m2}{S2}_DownLoad.tvr",
           true),
      Int(O, kLogin, "RecordTime", &S::RecordTime, 5, true),
      Int(O, kLogin, "DefaultOutSpreadItem", &S::DefaultOutSpreadItem, 1, true),
      Int(O, kLogin, "MaxAlarmRecordInfo", &S::MaxAlarmRecordInfo, 1000, true),
      Int(O, kLogin, "DevInfoShowAlarm1", &S::DevInfoShowAlarm1, 8451, true),
      Int(O, kLogin, "DevInfoShowAlarm2", &S::DevInfoShowAlarm2, 8452, true),
      // Not read: the member is always 3.
      {O, kLogin, "DevInfoRefashInterval", K::Int, &S::DevInfoRefashInterval, 3, "", false, true},
      Int(O, kLogin, "AlarmRecRefashInterval", &S::AlarmRecRefashInterval, 3, true),
      Switch(O, kLogin, "Tavix_AutoStartRecordPlan", &S::Tavix_AutoStartRecordPlan, 1, true),
      Switch(O, kLogin, "Tavix_AutoStartScheme", &S::Tavix_AutoStartScheme, 1, true),
      Switch(O, kLogin, "Tavix_AutoStartTask", &S::Tavix_AutoStartTask, 1, true),
      Text(O, kLogin, "Tavix_StartSchemeName", &S::Tavix_StartSchemeName, "", true),
      Text(O, kLogin, "Tavix_StartTaskName", &S::Tavix_StartTaskName, "", true),
      Switch(O, kLogin, "Tavix_AutoStartLastRun", &S::Tavix_AutoStartLastRun, 0, true),
      Text(O, kLogin, "Tavix_StartSchemeTaskName", &S::Tavix_StartSchemeTaskName, "", true),
      Switch(O, kLogin, "Tavix_AutoInitVDC", &S::Tavix_AutoInitVDC, 0, true),
      Switch(O, kLogin, "Tavix_AutoLoginDevice", &S::Tavix_AutoLoginDevice, 0, true),
      Switch(O, kLogin, "Tavix_AutoShowAlarmInfoDlg", &S::Tavix_AutoShowAlarmInfoDlg, 0, true),
      Text(O, kLogin, "TaskNoticeFontName", &S::TaskNoticeFontName, "Arial", false),
      Int(O, kLogin, "TaskNoticeFontSize", &S::TaskNoticeFontSize, 90, false),
      Text(O, kLogin, "TaskNoticeNomalColor", &S::TaskNoticeNomalColor, "255,255,255", false),
      Text(O, kLogin, "TaskNoticeSelectColor", &S::TaskNoticeSelectColor, "255,0,0", false),
      Text(O, kLogin, "TaskNoticeMaskColor", &S::TaskNoticeMaskColor, "255,0,255", false),
      Switch(O, kLogin, "AddNotDefendAlarmInfoToRecord", &S::AddNotDefendAlarmInfoToRecord, 0, true),
      Switch(M, kVersion, "Tavix_AutoStartup", &S::Tavix_AutoStartup, 0, true),
      Switch(O, kLogin, "SaveLastMonitorState", &S::SaveLastMonitorState, 0, true),
      Switch(M, kLogin, "TavixAutoLogin", &S::TavixAutoLogin, 0, true),
      Switch(O, kLogin, "Tavix_DefineAllAarm", &S::Tavix_DefineAllAarm, 1, true),
      Switch(O, kLogin, "PreviewPictureMode", &S::PreviewPictureMode, 1, true),
      Switch(O, kLogin, "AutoReLogin", &S::AutoReLogin, 0, true),
      // A long number: read and written through ReadLong and WriteLong.
      Int(O, kLogin, "DriveFreeSpaceLimit", &S::DriveFreeSpaceLimit, 500, true),
      Switch(O, kLogin, "AutoSyncDeviceTime", &S::AutoSyncDeviceTime, 0, true),
      Switch(O, kLogin, "SyncTimeRestartDevice", &S::SyncTimeRestartDevice, 0, true),
      Int(O, kLogin, "AutoSyncTime_Hour", &S::AutoSyncTime_Hour, 0, true),
      Int(O, kLogin, "AutoSyncTime_Minute", &S::AutoSyncTime_Minute, 0, true),
      Int(O, kLogin, "AutoSyncTime_Second", &S::AutoSyncTime_Second, 0, true),
      {O, kLogin, "SyncTime_WeekEnable", K::WeekSwitches, &S::SyncTime_WeekEnable, 0, "", true, true},
      // Main file, Version_Info: the block read after the operator file's keys
      Switch(M, kVersion, "Tavix_ExclusiveWndForAlarmVideo", &S::Tavix_ExclusiveWndForAlarmVideo, 1, true),
      Int(M, kVersion, "Tavix_AlarmVideoSubWndCount", &S::Tavix_AlarmVideoSubWndCount, 4, true),
      Switch(M, kVersion, "Tavix_AlarmLinkVideoStackOrder", &S::Tavix_AlarmLinkVideoStackOrder, 0, false),
      Switch(M, kVersion, "Tavix_SupportAlarmInfoOutput", &S::Tavix_SupportAlarmInfoOutput, 0, true),
      Int(M, kVersion, "Tavix_AlarmInfoOutputPort", &S::Tavix_AlarmInfoOutputPort, 39999, true),
      Text(M, kVersion, "Tavix_InitiativeListenIP", &S::Tavix_InitiativeListenIP, "", true),
      Int(M, kVersion, "Tavix_InitiativeListenPort", &S::Tavix_InitiativeListenPort, 38888, true),
      Switch(M, kVersion, "Tavix_PlayBackAllChannel", &S::Tavix_PlayBackAllChannel, 0, true),
      Switch(M, kVersion, "Tavix_VerifyPSW", &S::Tavix_VerifyPSW, 1, true),
      Switch(M, kVersion, "Tavix_ShowAlarmInfoOutputDlg", &S::Tavix_ShowAlarmInfoOutputDlg, 1, false),
      Switch(M, kVersion, "Tavix_ListenPort", &S::Tavix_ListenPort, 1, false),
      // Settings of this program's own, never written by a save
      Text(M, kVersion, "Tavix_AlarmInfoOutputIP", &S::Tavix_AlarmInfoOutputIP, "0.0.0.0", false),
      Int(M, kVersion, "Tavix_AlarmPublishMaxSubscribers", &S::Tavix_AlarmPublishMaxSubscribers, 64, false),
      Text(M, kVersion, "Tavix_LanSearchIP", &S::Tavix_LanSearchIP, kDefaultLanSearchIP, false),
      Int(M, kVersion, "Tavix_LanSearchPort", &S::Tavix_LanSearchPort, kDefaultLanSearchPort, false),
      Int(M, kVersion, "Tavix_PasswordHashIterations", &S::Tavix_PasswordHashIterations, 600000, false),
  };
  return t;
}

}  // namespace

// The reference stays valid until the program's static objects are destroyed, so callers may keep
// it or pointers to its rows. The table is const and holds no current values, which makes it fit
// for use with several ClientSettings objects.
const std::vector<SettingKey>& GeneralSettingKeys() {
  // A local static is initialised once, at the first call, and the language makes other threads
  // that arrive meanwhile wait until it is complete. Later calls only return it.
  static const std::vector<SettingKey> table = BuildTable();
  return table;
}

}  // namespace tavix
