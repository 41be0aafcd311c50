/*
 * Reads the client's settings from ini files, works out where the operator's data files lie, and
 * keeps one settings object for the whole process. Construction runs in a fixed order: program
 * folder, languages (which choose the skin folder), skin files, and last the operator's folder
 * with a full load. SetUserDataDir repeats that last step when the operator changes. The members
 * belong to the UI thread; other threads take Snapshot, an unchanging copy that PublishSnapshot
 * exchanges as a whole.
 */
#include "config/CClientConfig.h"

#include <algorithm>
#include <utility>

#include "platform/ProcessSlots.h"
#include "platform/Folders.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

using platform::ProcessSlot;

// Both iniUserGeneral and iniUserShortKey point at this file in the operator's folder.
constexpr const char* kOperatorFileName = "UserLogin.ini";

// Stored paths may use '\'; here every separator is '/'.
std::string SlashPath(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Every "./" (or ".\") that is not the end of "../" stands for the program folder.
std::string ExpandProgramFolder(const std::string& text, const std::string& programFolder) {
  std::string slashed = SlashPath(text);
  std::string out;
  for (size_t i = 0; i < slashed.size(); ++i) {
    // With the program folder "C:/app/", the text ".\data" becomes "C:/app/data", while "../data"
    // stays as it is because its second dot follows another dot. The slash is consumed with the
    // dot, so programFolder must end in one.
    if (slashed[i] == '.' && i + 1 < slashed.size() && slashed[i + 1] == '/' && (i == 0 || slashed[i - 1] != '.')) {
      out += programFolder;
      ++i;
      continue;
    }
    out.push_back(slashed[i]);
  }
  return out;
}

std::string WithTrailingSlash(std::string folder) {
  // An empty folder stays empty; a slash added to it would turn it into the root folder.
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

// A stored path of a shipped file (skin folder, language file): the program folder's copy
// when it has one, else the module folder's resources/ copy. Paths that leave the program
// folder are joined as stored.
std::string ShippedPath(const std::string& programFolder, const std::string& stored) {
  std::string relative = SlashPath(stored);
  while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
  // Nothing is left to search for, so the result is the program folder itself.
  if (relative.empty()) return JoinPath(programFolder, relative);
  const std::string found = platform::FindShippedFile(relative, programFolder);
  // A file found in neither place still gets its program folder path, so callers receive a path
  // that may not exist.
  return found.empty() ? JoinPath(programFolder, relative) : found;
}

}  // namespace

// The list is built on the first call and its order matters: the constructor fills skinIni_ in
// this order, and SkinIniFile pairs name and object by index.
const std::vector<std::string>& CClientConfig::SkinFileNames() {
  static const std::vector<std::string> names(kSkinFileNames.begin(), kSkinFileNames.end());
  return names;
}

// The object sits in a process-wide slot because a static variable would exist once per module.
// The candidate is fully constructed before it is offered, so the slot never shows a half-built
// object. If another one was there first, that one is returned and the candidate is deleted.
CClientConfig* CClientConfig::Instance() {
  auto* config = static_cast<CClientConfig*>(platform::GetProcessSlot(ProcessSlot::ClientConfig));
  if (config) return config;
  auto* candidate = new CClientConfig(GetProgramFolder());
  config = static_cast<CClientConfig*>(platform::ClaimProcessSlot(ProcessSlot::ClientConfig, candidate));
  if (config != candidate) {
    // Another module filled the slot first: its object is the one; this one goes unsaved.
    candidate->SetSaveOnDestroy(false);
    delete candidate;
  }
  return config;
}

void CClientConfig::Destroy() {
  auto* config = static_cast<CClientConfig*>(platform::GetProcessSlot(ProcessSlot::ClientConfig));
  // The slot is emptied before the delete, so a call to Instance during the destructor's save
  // cannot get the dying object from it. A later Instance call builds a new one.
  platform::SetProcessSlot(ProcessSlot::ClientConfig, nullptr);
  delete config;
}

// The returned pointer keeps its copy alive and unchanged, however many newer ones are published
// meanwhile. Code that needs several settings to agree should take one snapshot and read them all
// from it.
std::shared_ptr<const ClientSettingsSnapshot> CClientConfig::Snapshot() const {
  std::lock_guard<std::mutex> lock(snapshotMutex_);
  return snapshot_;
}

void CClientConfig::PublishSnapshot() {
  // Built outside the lock: only this (the UI) thread reads the members.
  ClientSettingsSnapshot copy = MakeSnapshot();
  // The number rises by one with each publication, so comparing two snapshots tells which one is
  // newer.
  copy.generation = ++snapshotGeneration_;
  auto next = std::make_shared<const ClientSettingsSnapshot>(std::move(copy));
  std::shared_ptr<const ClientSettingsSnapshot> previous;
  {
    // Only the pointer exchange happens under the lock, so a reader never waits for the copying of
    // the settings.
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    previous = std::exchange(snapshot_, std::move(next));
  }
  // The previous copy, when no reader holds it any more, is freed here, outside the lock.
}

// Copies field by field. A new setting that other threads need must be added here as well as to
// the struct, or the snapshot keeps its initial value.
ClientSettingsSnapshot CClientConfig::MakeSnapshot() const {
  ClientSettingsSnapshot s;
  s.ProgramDir = ProgramDir;
  s.UserDataDir = UserDataDir;
  s.UserName = UserName;

  s.CapturePicDefalutDir = CapturePicDefalutDir;
  s.CapturePicFileNameRule = CapturePicFileNameRule;
  s.Tavix_PicutureSaveStyle = Tavix_PicutureSaveStyle;
  s.RecordDefalutDir = RecordDefalutDir;
  s.RecordFileNameRule = RecordFileNameRule;
  s.DownLoadFileNameRule = DownLoadFileNameRule;
  s.RecordTime = RecordTime;
  s.DriveFreeSpaceLimit = DriveFreeSpaceLimit;
  s.RecordPlanCount = RecordPlanCount;

  s.MaxAlarmRecordInfo = MaxAlarmRecordInfo;
  s.AddNotDefendAlarmInfoToRecord = AddNotDefendAlarmInfoToRecord;
  s.Tavix_DefineAllAarm = Tavix_DefineAllAarm;
  s.Tavix_ExclusiveWndForAlarmVideo = Tavix_ExclusiveWndForAlarmVideo;
  s.Tavix_AlarmVideoSubWndCount = Tavix_AlarmVideoSubWndCount;
  s.Tavix_AlarmLinkVideoStackOrder = Tavix_AlarmLinkVideoStackOrder;
  s.Tavix_SupportAlarmInfoOutput = Tavix_SupportAlarmInfoOutput;
  s.Tavix_AlarmInfoOutputIP = Tavix_AlarmInfoOutputIP;
  s.Tavix_AlarmInfoOutputPort = Tavix_AlarmInfoOutputPort;

  s.DevMaxCount = DevMaxCount;
  s.NetworkRateType = NetworkRateType;
  s.MulSubChannel = MulSubChannel;
  s.DdnsDisable = DdnsDisable;
  s.AutoReLogin = AutoReLogin;
  s.Tavix_PlayBackAllChannel = Tavix_PlayBackAllChannel;
  s.Tavix_InitiativeListenIP = Tavix_InitiativeListenIP;
  s.Tavix_InitiativeListenPort = Tavix_InitiativeListenPort;
  s.Tavix_ListenPort = Tavix_ListenPort;
  s.Tavix_LanSearchIP = Tavix_LanSearchIP;
  s.Tavix_LanSearchPort = Tavix_LanSearchPort;
  s.SpecialSettings = SpecialSettings;

  s.AutoSyncDeviceTime = AutoSyncDeviceTime;
  s.SyncTimeRestartDevice = SyncTimeRestartDevice;
  s.AutoSyncTime_Hour = AutoSyncTime_Hour;
  s.AutoSyncTime_Minute = AutoSyncTime_Minute;
  s.AutoSyncTime_Second = AutoSyncTime_Second;
  s.SyncTime_WeekEnable = SyncTime_WeekEnable;

  // The paths belong to the snapshot because SetUserDataDir changes most of them when the operator
  // changes.
  s.UserInfoFile = UserInfoFile;
  s.RecordListFile = RecordListFile;
  s.AlarmEnableFile = AlarmEnableFile;
  s.AlarmGlobalFile = AlarmGlobalFile;
  s.AlarmLinkFile = AlarmLinkFile;
  s.DecoderWareFile = DecoderWareFile;
  s.VornFile = VornFile;
  s.DeviceFile = DeviceFile;
  s.MonitorSchemeFile = MonitorSchemeFile;
  s.RecordPlanFile = RecordPlanFile;
  s.VdcConfigFile = VdcConfigFile;
  s.RecPlanTempletFile = RecPlanTempletFile;
  s.AlarmRecordPlanFile = AlarmRecordPlanFile;
  s.AlarmInfoOutPutConfigFile = AlarmInfoOutPutConfigFile;
  s.AlarmLinkVideoOutputFile = AlarmLinkVideoOutputFile;
  s.ExtScrCfgFile = ExtScrCfgFile;
  s.ExtScrLastStateFile = ExtScrLastStateFile;
  s.EMapFile = EMapFile;
  s.EMapImageDir = EMapImageDir;
  return s;
}

CClientConfig::CClientConfig(std::string programFolder) {
  // ProgramDir uses '/' and ends in one from here on; ExpandProgramFolder relies on that ending.
  ProgramDir = WithTrailingSlash(SlashPath(std::move(programFolder)));
  UserDataDir = ProgramDir;

  UserInfoFile = JoinPath(ProgramDir, "UserInfo.XML");
  // Only a first value: SetUserDataDir, called at the end, moves this path to the operator's
  // folder. UserInfoFile stays in the program folder for every operator.
  RecordListFile = JoinPath(ProgramDir, "RecordList.db");
  const char* modes[] = {"VDC_OutPutMode_1.bmp", "VDC_OutPutMode_4.bmp", "VDC_OutPutMode_9.bmp",
                         "VDC_OutPutMode_16.bmp", "VDC_OutPutMode_32.bmp"};
  for (size_t i = 0; i < VdcOutPutModePic.size(); ++i) VdcOutPutModePic[i] = ShippedPath(ProgramDir, modes[i]);

  // Three objects read the same main file. They must exist before LoadLanguages, which uses
  // iniLanguage and sets CurSkinFileDir, the folder the skin files below are opened from.
  iniGeneral = std::make_unique<CIniFile>(MainFilePath());
  iniSkinStyle = std::make_unique<CIniFile>(MainFilePath());
  iniLanguage = std::make_unique<CIniFile>(MainFilePath());
  LoadLanguages();

  for (const std::string& name : SkinFileNames()) {
    // iniSpecial reads the main file, not the skin file, but is created only when this name comes
    // up. Taking the name out of the list would leave it null, and LoadSpecialSettings uses it
    // without a test.
    if (name == "play_ex.ini") iniSpecial = std::make_unique<CIniFile>(MainFilePath());
    skinIni_.push_back(std::make_unique<CIniFile>(JoinPath(CurSkinFileDir, name)));
  }
  skinFiles_ = std::make_unique<SkinFiles>(CurSkinFileDir, MainFilePath());
  LoadSkinMainDialog();

  // Comes last, since it ends in LoadAll and the ini and skin objects exist by then.
  SetUserDataDir(SUser_ID);
}

CClientConfig::~CClientConfig() {
  if (saveOnDestroy_) SaveGeneral();
}

std::string CClientConfig::MainFilePath() const { return JoinPath(ProgramDir, kMainIniFileName); }

// The object remains owned by skinIni_, so the caller must not delete it. An unknown name gives
// nullptr.
CIniFile* CClientConfig::SkinIniFile(std::string_view fileName) const {
  const std::vector<std::string>& names = SkinFileNames();
  for (size_t i = 0; i < names.size() && i < skinIni_.size(); ++i)
    if (names[i] == fileName) return skinIni_[i].get();
  return nullptr;
}

// Turns an operator's stored folder, which may start with "./", into a full path with a closing
// slash.
std::string CClientConfig::OperatorFolder(const std::string& systemdir) const {
  return WithTrailingSlash(ExpandProgramFolder(systemdir, ProgramDir));
}

// Switches to an operator's folder in three steps: find the folder, point the ini objects and file
// paths at it, reload everything. An empty name means the SUser_ID operator.
void CClientConfig::SetUserDataDir(std::string name) {
  PublishScope publish(*this);
  if (name.empty()) name = SUser_ID;
  std::string folderText;
  // SUser_ID works in the program folder itself and needs no lookup, so the constructor can call
  // this before a lookup is set.
  if (name == SUser_ID) {
    folderText = "./";
  } else if (userLookup_) {
    folderText = userLookup_(name).systemdir;
  }
  // When no folder is known, because there is no lookup or the operator has none stored, the
  // previous folder stays in use and is loaded again.
  if (!folderText.empty()) UserDataDir = OperatorFolder(folderText);

  const std::string operatorFile = JoinPath(UserDataDir, kOperatorFileName);
  // An existing object gets a new path instead of being replaced, so pointers to it stay valid
  // across a change of operator.
  if (!iniUserGeneral) iniUserGeneral = std::make_unique<CIniFile>(operatorFile);
  else iniUserGeneral->path = operatorFile;
  if (!iniUserShortKey) iniUserShortKey = std::make_unique<CIniFile>(operatorFile);
  else iniUserShortKey->path = operatorFile;

  // All these paths derive from UserDataDir and must be set before LoadAll. A new data file of the
  // operator belongs in this list, or it would keep pointing at the previous operator's folder.
  RecordListFile = JoinPath(UserDataDir, "RecordList.db");
  AlarmEnableFile = JoinPath(UserDataDir, "AlarmEnable.xml");
  AlarmGlobalFile = JoinPath(UserDataDir, "AlarmGlobal.xml");
  AlarmLinkFile = JoinPath(UserDataDir, "AlarmLink.xml");
  DecoderWareFile = JoinPath(UserDataDir, "decoderware.xml");
  VornFile = JoinPath(UserDataDir, "VORN.xml");
  DeviceFile = JoinPath(UserDataDir, "device.xml");
  MonitorSchemeFile = JoinPath(UserDataDir, "monitorscheme.xml");
  RecordPlanFile = JoinPath(UserDataDir, "RecordPlan.xml");
  VdcConfigFile = JoinPath(UserDataDir, "VDCConfig.xml");
  RecPlanTempletFile = JoinPath(UserDataDir, "recplantemplet.xml");
  AlarmRecordPlanFile = JoinPath(UserDataDir, "AlarmRecordPlan.xml");
  AlarmInfoOutPutConfigFile = JoinPath(UserDataDir, "AlarmInfoOutPutConfig.xml");
  AlarmLinkVideoOutputFile = JoinPath(UserDataDir, "AlarmLinkVideoOutput.xml");
  // The exception here: this file stays in the program folder and is shared by all operators.
  ExtScrCfgFile = JoinPath(ProgramDir, "ExtScrCfg.xml");
  ExtScrLastStateFile = JoinPath(UserDataDir, "ExtScrLastState.xml");

  LoadAll(true);
}

// ---- Language, special settings, short keys

void CClientConfig::LoadLanguages() {
  const char* section = "Language";
  DefaultLanguage = iniLanguage->ReadInt(section, "DefaultLanguage", 1);
  LanguageCount = iniLanguage->ReadInt(section, "LanguageCount", 0);
  // The table holds kMaxLanguages entries: a larger count reads only those, and a default
  // language outside the table or the configured languages falls back to language 1.
  LanguageCount = std::clamp(LanguageCount, 0, kMaxLanguages);
  // With 3 languages a stored default of 5 becomes 1. With none configured only 1 passes, so the
  // index taken from it below stays inside the table and picks empty entries.
  if (DefaultLanguage < 1 || DefaultLanguage > std::max(LanguageCount, 1)) DefaultLanguage = 1;

  // Languages are numbered from 1 in the file and from 0 in the arrays. The loop covers the whole
  // table so that entries above the count are emptied on a repeated load.
  for (int n = 1; n <= kMaxLanguages; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    LanguageName[i].clear();
    SkinFileDir[i].clear();
    LanguageFilePath[i].clear();
    DevCfgOcxLanguageFilePath[i].clear();
    EMAPOcxLanguageFilePath[i].clear();
    HelpFile[i].clear();
    if (n > LanguageCount) continue;
    const std::string number = std::to_string(n);
    LanguageName[i] = iniLanguage->ReadString(section, "LanguageName" + number, "");
    const std::string skinFolder = SlashPath(iniLanguage->ReadString(section, "SkinFileDir" + number, ""));
    SkinFileDir[i] = ShippedPath(ProgramDir, skinFolder);
    // Each file of the skin folder is looked up on its own, so one file can be overridden.
    auto inSkin = [&](const char* key) {
      // The language number is appended to the key, so language 2 reads "HelpFile2".
      const std::string file = SlashPath(iniLanguage->ReadString(section, key + number, ""));
      // Without a stored name there is no file to look up, and the result is just the skin
      // folder's path.
      if (file.empty()) return JoinPath(SkinFileDir[i], file);
      return ShippedPath(ProgramDir, JoinPath(WithTrailingSlash(skinFolder), file));
    };
    LanguageFilePath[i] = inSkin("LanguageFilePath");
    DevCfgOcxLanguageFilePath[i] = inSkin("DevCfgOcxLanguageFilePath");
    EMAPOcxLanguageFilePath[i] = inSkin("EMAPOcxLanguageFilePath");
    HelpFile[i] = inSkin("HelpFile");
  }

  const size_t cur = static_cast<size_t>(DefaultLanguage - 1);
  CurLanguageFilePath = LanguageFilePath[cur];
  CurSkinFileDir = SkinFileDir[cur];
  CurEMAPOcxLanguageFilePath = EMAPOcxLanguageFilePath[cur];
  CurDevCfgOcxLanguageFilePath = DevCfgOcxLanguageFilePath[cur];
  CurHelpFile = HelpFile[cur];
  // Must follow the choice above, since it passes on the current language's file.
  CInitLanguage::GetInstance()->SetLanguageFile(CurLanguageFilePath);
}

// Writes the number only. The Cur paths keep naming the old language until LoadLanguages runs
// again.
void CClientConfig::SaveDefaultLanguage() { iniLanguage->WriteInt("Language", "DefaultLanguage", DefaultLanguage); }

void CClientConfig::LoadSpecialSettings() {
  PublishScope publish(*this);
  const char* section = "SpecialSetting";
  // Pairs a key with the list it fills through a pointer to member, so one loop serves all six
  // lists. With "DonotTalkDevType_Count" at 2, the keys "DonotTalkDevType1" and
  // "DonotTalkDevType2" are read.
  struct ListKey {
    const char* base;
    std::vector<std::string> tavix::SpecialSettings::*list;
  };
  using SS = tavix::SpecialSettings;
  const ListKey lists[] = {
      {"CfgOCXSpecialDevType", &SS::CfgOCXSpecialDevType},     {"CfgOCXSpecialOCXVersion", &SS::CfgOCXSpecialOCXVersion},
      {"DonotUseCfgOCXDevType", &SS::DonotUseCfgOCXDevType},   {"DonotTalkDevType", &SS::DonotTalkDevType},
      {"DonotAlarmCfgDevType", &SS::DonotAlarmCfgDevType},     {"DonotRealMonitorDevType", &SS::DonotRealMonitorDevType},
  };
  for (const ListKey& entry : lists) {
    std::vector<std::string>& list = SpecialSettings.*entry.list;
    // Cleared first, so a repeated load does not append to the old entries.
    list.clear();
    const std::string base = entry.base;
    const int count = iniSpecial->ReadInt(section, base + "_Count", 0);
    for (int n = 1; n <= count; ++n) {
      std::string value = iniSpecial->ReadString(section, base + std::to_string(n), "");
      // Empty values are skipped, so a list can be shorter than its count, and a position in it
      // need not match the number in the key.
      if (!value.empty()) list.push_back(std::move(value));
    }
  }
  SpecialSettings.ManufactureType = iniSpecial->ReadInt(section, "ManufactureType", 0);
  // The PTZ keys end in a blank; the lists they fill hold 8-bit numbers.
  auto low = [&](const char* key, int def) { return std::max(0, iniSpecial->ReadInt(section, key, def)); };
  // Lower limits stop at 0 and upper limits at 255: a stored minimum of -5 gives 0, a stored
  // maximum of 300 gives 255.
  auto high = [&](const char* key, int def) { return std::min(255, iniSpecial->ReadInt(section, key, def)); };
  SpecialSettings.PresetMinValue = low("PresetMinValue ", 1);
  SpecialSettings.PresetMaxValue = high("PresetMaxValue ", 128);
  SpecialSettings.AutoTourMinValue = low("AutoTourMinValue ", 1);
  SpecialSettings.AutoTourMaxValue = high("AutoTourMaxValue ", 8);
  SpecialSettings.PatternMinValue = low("PatternMinValue ", 1);
  SpecialSettings.PatternMaxValue = high("PatternMaxValue ", 5);
  SpecialSettings.EnableNVROpenReal = iniSpecial->ReadBool(section, "EnableNVROpenReal", 0);

  SpecialSettings.NotSupportedDevVerList.clear();
  const std::string versions = iniSpecial->ReadString(section, "NotSupportedDevVerList", "");
  size_t start = 0;
  // Splits at ';' and skips empty parts: "1.0;;2.1" gives "1.0" and "2.1". After the last part
  // start is one past the length, which ends the loop; an empty text passes through once and adds
  // nothing.
  while (start <= versions.size()) {
    size_t end = versions.find(';', start);
    if (end == std::string::npos) end = versions.size();
    if (end > start) SpecialSettings.NotSupportedDevVerList.push_back(versions.substr(start, end - start));
    start = end + 1;
  }
}

// Reads the current operator's file, so SetUserDataDir must have set up iniUserShortKey before.
void CClientConfig::LoadShortKeys() {
  const char* section = "ShortKey";
  // The table holds kMaxShortKeys entries; a larger count reads only those.
  ShortKeyCount = std::clamp(iniUserShortKey->ReadInt(section, "ShortKeyCount", 0), 0, kMaxShortKeys);
  // Runs over the whole table and blanks the entries above the count; otherwise keys of the
  // previous operator would remain after a change.
  for (int n = 1; n <= kMaxShortKeys; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    if (n > ShortKeyCount) {
      ShortKey_ItemName[i].clear();
      ShortKey_ItemKey[i].clear();
      ShortKey_KeyValue[i] = 0;
      ShortKey_KeyModifiers[i] = 0;
      continue;
    }
    const std::string number = std::to_string(n);
    ShortKey_ItemName[i] = iniUserShortKey->ReadString(section, "ShortKey_ItemName" + number, "");
    ShortKey_ItemKey[i] = iniUserShortKey->ReadString(section, "ShortKey_ItemKey" + number, "");
    // Key value and modifiers are kept in 16 bits, so a larger stored number loses its upper part:
    // 65537 becomes 1.
    ShortKey_KeyValue[i] = static_cast<uint16_t>(iniUserShortKey->ReadInt(section, "ShortKey_KeyValue" + number, 0));
    ShortKey_KeyModifiers[i] =
        static_cast<uint16_t>(iniUserShortKey->ReadInt(section, "ShortKey_KeyModifiers" + number, 0));
  }
}

// Writes the entries up to the count, which is limited to the table size so that the loop cannot
// read past the arrays. Higher numbered entries already in the file are not deleted; LoadShortKeys
// ignores them because of the count.
void CClientConfig::SaveShortKeys() {
  const char* section = "ShortKey";
  const int count = std::clamp(ShortKeyCount, 0, kMaxShortKeys);
  iniUserShortKey->WriteInt(section, "ShortKeyCount", count);
  for (int n = 1; n <= count; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    const std::string number = std::to_string(n);
    iniUserShortKey->WriteString(section, "ShortKey_ItemName" + number, ShortKey_ItemName[i]);
    iniUserShortKey->WriteString(section, "ShortKey_ItemKey" + number, ShortKey_ItemKey[i]);
    iniUserShortKey->WriteInt(section, "ShortKey_KeyValue" + number, ShortKey_KeyValue[i]);
    iniUserShortKey->WriteInt(section, "ShortKey_KeyModifiers" + number, ShortKey_KeyModifiers[i]);
  }
}

}  // namespace tavix
