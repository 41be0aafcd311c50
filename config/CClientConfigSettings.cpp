// CClientConfig: loading and saving the general settings of both settings files.
#include <algorithm>

#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "config/PasswordHash.h"
#include "platform/Log.h"
#include "platform/ProfileIni.h"
#include "ui/base/FileUtils.h"
#include "ui/base/PasswordScramble.h"

namespace tavix {
namespace {

// The square window counts of the main grid, from 6 x 6 to 11 x 11.
int NormaliseVideoWndMax(int value) {
  // Must stay in ascending order, because the loop below keeps the last square that fits. Values
  // between two squares round down: 50 gives 49 and 120 gives 100.
  static const int squares[] = {36, 49, 64, 81, 100, 121};
  if (value <= 36) return 36;
  if (value > 121) return 121;
  int result = 36;
  for (int square : squares)
    if (square <= value) result = square;
  return result;
}

// Start of the last `count` code points of a UTF-8 text.
size_t LastCharsStart(const std::string& text, size_t count) {
  size_t pos = text.size();
  while (count > 0 && pos > 0) {
    // Steps back one byte, then over continuation bytes (10xxxxxx) to the lead byte, so a cut at
    // the result never splits a character. A text shorter than count ends at 0.
    --pos;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
    --count;
  }
  return pos;
}

// Touches a to z only and ignores the locale, so the bytes of multi-byte UTF-8 characters pass
// unchanged.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// An empty picture rule becomes the default of the style; a rule ending in another
// extension gets the style's extension in place of its last four characters.
std::string FixPictureRule(const std::string& rule, int saveStyle) {
  const std::string ext = saveStyle == 1 ? ".JPG" : ".BMP";
  if (rule.empty()) return "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}" + ext;
  // The extension is compared without regard to case, and a match keeps the operator's spelling:
  // with style 1 "shot.jpg" stays as it is, with any other style it becomes "shot.BMP".
  const size_t start = LastCharsStart(rule, 4);
  if (UpperAscii(rule.substr(start)) == ext) return rule;
  return rule.substr(0, start) + ext;
}

}  // namespace

// A full load adds the remembered login, the skins, the super user and the special settings; the
// short keys, the settings table and the load rules run every time. LoadRememberedLogin opens a
// publish scope of its own, but the depth only goes from 2 back to 1 there, so the one snapshot
// appears when this method ends.
void CClientConfig::LoadAll(bool fullLoad) {
  PublishScope publish(*this);
  if (fullLoad) {
    LoadRememberedLogin();
    LoadSkinLogin();
    LoadSkinExitSoft();
    LoadSkinUnlock();
    LoadSkinUnlockChild();
    LoadSkinProgress();
    LoadMainWindowSkin();
    LoadSkinSysCfg();
    LoadSkinDevMge();
    LoadSkinDevHealth();
    LoadSkinSchMge();
    LoadSkinAlarmConfig();
    LoadSkinProjectEdit();
    LoadSkinTaskEdit();
    LoadSkinAlarmPopup();
    LoadSkinEmap();
    LoadSkinEmapMge();
    LoadSkinUserManage();
    LoadSkinPswModify();
    LoadSkinRecordManage();
    LoadSkinDevCfg();
    LoadSkinUpgrade();
    LoadSkinDecCardManage();
    LoadSkinRecPlan();
    LoadSkinNvdManage();
    LoadSkinNvdOperate();
    LoadSkinNvdQuery();
    LoadSkinNvdTour();
    LoadSuperUser();
    LoadSpecialSettings();
    LoadSkinVornOperate();
    LoadSkinVornManage();
    LoadSkinTitleInfo();
    // These three windows share one frame reader, so the record and the file are chosen here
    // instead of in a method for each window.
    LoadSkinDialogFrame(AlarmRecCfg, skinFiles_->File("AlarmRecCfg_config.ini"));
    LoadSkinDialogFrame(LogQueryDlg, skinFiles_->File("LogQueryDlg_config.ini"));
    LoadSkinDialogFrame(EmapVideoDlg, skinFiles_->File("EmapVideoDlg_config.ini"));
  }
  LoadShortKeys();

  for (const SettingKey& entry : GeneralSettingKeys()) {
    if (!entry.load) continue;
    // The table entry picks the file and section, and the accessor follows from both: of the main
    // file's entries, only those of SkinStyle use iniSkinStyle.
    const CIniFile& ini = entry.file == SettingKey::File::Main
                              ? (entry.section == std::string("SkinStyle") ? *iniSkinStyle : *iniGeneral)
                              : *iniUserGeneral;
    switch (entry.kind) {
      case SettingKey::Kind::Int: {
        // The kind has to match the member pointer type held in the entry; std::get throws on a
        // mismatch. A new table row must therefore set both consistently.
        int ClientSettings::*member = std::get<int ClientSettings::*>(entry.member);
        // This one key goes through ReadLong, which clamps a number too large for an int to
        // INT_MAX.
        this->*member = entry.key == std::string("DriveFreeSpaceLimit")
                            ? ini.ReadLong(entry.section, entry.key, entry.intDefault)
                            : ini.ReadInt(entry.section, entry.key, entry.intDefault);
        break;
      }
      case SettingKey::Kind::Switch:
        this->*std::get<int ClientSettings::*>(entry.member) = ini.ReadBool(entry.section, entry.key, entry.intDefault);
        break;
      case SettingKey::Kind::Text:
        this->*std::get<std::string ClientSettings::*>(entry.member) =
            ini.ReadString(entry.section, entry.key, entry.textDefault);
        break;
      case SettingKey::Kind::WeekSwitches: {
        std::array<int, 7>& days = this->*std::get<std::array<int, 7> ClientSettings::*>(entry.member);
        // One key per day, the base name followed by 0 to 6; SaveGeneral builds the same names.
        for (size_t day = 0; day < days.size(); ++day)
          days[day] = ini.ReadBool(entry.section, entry.key + std::to_string(day), entry.intDefault);
        break;
      }
    }
  }
  // Comes last because the rules correct and combine values that the loop has just read.
  ApplyLoadRules();
}

// Turns raw values into usable ones: fills defaults, limits ranges, settles conflicting choices
// and derives paths. It expects freshly loaded members, and the picture rule also depends on the
// save style being loaded already.
void CClientConfig::ApplyLoadRules() {
  // Main file
  Tavix_SpecialEnable &= 1;
  VideoWndMax = NormaliseVideoWndMax(VideoWndMax);
  // For the counts and times treated this way, 0 stands for not set and takes the default; other
  // values are kept as read.
  if (RecordPlanCount == 0) RecordPlanCount = 30;
  if (DevMaxCount == 0) DevMaxCount = 50;
  // An empty name stays empty instead of turning into the skin folder itself.
  if (!Tavix_WndPic.empty()) Tavix_WndPic = JoinPath(CurSkinFileDir, Tavix_WndPic);
  // SaveSuperUser hands this number to HashPassword, so a value edited in the file is brought into
  // the permitted range before any hashing.
  Tavix_PasswordHashIterations =
      std::clamp(Tavix_PasswordHashIterations, kPasswordHashMinIterations, kPasswordHashMaxIterations);

  // Operator file
  if (CapturePicDefalutDir.empty()) CapturePicDefalutDir = PrepareFolder("", ProgramDir);
  if (RecordDefalutDir.empty()) RecordDefalutDir = PrepareFolder("", ProgramDir);
  CapturePicFileNameRule = FixPictureRule(CapturePicFileNameRule, Tavix_PicutureSaveStyle);
  if (RecordFileNameRule.empty()) RecordFileNameRule = "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.Tvr";
  if (DownLoadFileNameRule.empty()) DownLoadFileNameRule = "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.Tvr";
  if (RecordTime == 0) RecordTime = 5;
  if (MaxAlarmRecordInfo == 0) MaxAlarmRecordInfo = 1000;
  // Fixed at 3 on every load, whatever value the member held before.
  DevInfoRefashInterval = 3;
  if (DriveFreeSpaceLimit == 0) DriveFreeSpaceLimit = 500;
  // Each part is checked on its own, so 24:15:30 becomes 0:15:30 and not midnight.
  if (AutoSyncTime_Hour < 0 || AutoSyncTime_Hour > 23) AutoSyncTime_Hour = 0;
  if (AutoSyncTime_Minute < 0 || AutoSyncTime_Minute > 59) AutoSyncTime_Minute = 0;
  if (AutoSyncTime_Second < 0 || AutoSyncTime_Second > 59) AutoSyncTime_Second = 0;
  // At most one of the three start choices is in force.
  if (Tavix_AutoStartScheme) Tavix_AutoStartTask = 0;
  // Last run outranks the scheme, and the scheme outranks the task: with all three set, the line
  // above clears the task and this block clears the scheme, leaving only the last run.
  if (Tavix_AutoStartLastRun == 1) {
    Tavix_AutoStartScheme = 0;
    Tavix_AutoStartTask = 0;
  }

  // Derived from the folders and rebuilt on each load, so a change of operator or skin folder
  // takes effect here.
  EMapFile = JoinPath(UserDataDir, "EMap.XML");
  EMapImageDir = JoinPath(UserDataDir, "EMapImages");
  TaskNoticeBgFile = JoinPath(CurSkinFileDir, "tasknoticbg.bmp");
  // Needs the default folders and EMapImageDir set above, since it creates exactly those.
  CreateOperatorFolders();
}

void CClientConfig::CreateOperatorFolders() const {
  // Works on a copy, so the trimming and slash changes never reach the settings members.
  auto create = [](std::string folder) {
    // For a text of blanks only, the search returns npos and erase removes everything, which the
    // empty check then catches.
    folder.erase(0, folder.find_first_not_of(" \t"));
    if (folder.empty()) return;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.back() != '/') folder.push_back('/');
    MakeDirectoryPath(folder);  // a folder that cannot be created is simply missing
  };
  create(CapturePicDefalutDir);
  size_t start = 0;
  // RecordDefalutDir may list several folders separated by semicolons: "D:/a;;E:/b" gives three
  // pieces, and create skips the empty middle one. After the last piece start is size + 1, which
  // ends the loop; an empty setting makes a single pass with nothing to create.
  while (start <= RecordDefalutDir.size()) {
    size_t end = RecordDefalutDir.find(';', start);
    if (end == std::string::npos) end = RecordDefalutDir.size();
    create(RecordDefalutDir.substr(start, end - start));
    start = end + 1;
  }
  create(EMapImageDir);
}

// Writes the language, short keys and super user through their own methods, then every table entry
// marked for saving. The remembered login and the last sync time are not called from here; they
// have separate save methods.
void CClientConfig::SaveGeneral() {
  PublishScope publish(*this);
  SaveDefaultLanguage();
  SaveShortKeys();
  SaveSuperUser();
  for (const SettingKey& entry : GeneralSettingKeys()) {
    if (!entry.save) continue;
    const CIniFile& ini = entry.file == SettingKey::File::Main ? *iniGeneral : *iniUserGeneral;
    switch (entry.kind) {
      case SettingKey::Kind::Int: {
        const int value = this->*std::get<int ClientSettings::*>(entry.member);
        if (entry.key == std::string("DriveFreeSpaceLimit")) ini.WriteLong(entry.section, entry.key, value);
        else ini.WriteInt(entry.section, entry.key, value);
        break;
      }
      case SettingKey::Kind::Switch:
        ini.WriteBool(entry.section, entry.key, this->*std::get<int ClientSettings::*>(entry.member));
        break;
      case SettingKey::Kind::Text:
        ini.WriteString(entry.section, entry.key, this->*std::get<std::string ClientSettings::*>(entry.member));
        break;
      case SettingKey::Kind::WeekSwitches: {
        const std::array<int, 7>& days = this->*std::get<std::array<int, 7> ClientSettings::*>(entry.member);
        for (size_t day = 0; day < days.size(); ++day)
          ini.WriteBool(entry.section, entry.key + std::to_string(day), days[day]);
        break;
      }
    }
  }
}

void CClientConfig::LoadSuperUser() {
  SUser_ID = iniGeneral->ReadString("Version_Info", "SUser_ID", "admin");
  const std::string stored = iniGeneral->ReadString("Version_Info", "SUser_PSW", kBuiltInSuperUserPassword);
  // Both forms are cleared first, so a reload cannot leave an old hash beside a new clear
  // password.
  SUser_PSW.clear();
  SUser_PSWHash.clear();
  // The order of the tests matters: a hash and the built-in text are recognised as they stand, and
  // only what is left goes through UnscramblePassword, which would garble the other two.
  if (IsPasswordHash(stored)) {
    SUser_PSWHash = stored;
  } else if (stored == kBuiltInSuperUserPassword) {
    SUser_PSW = stored;
  } else {
    // An older scrambled password: accepted in clear until the next save hashes it.
    SUser_PSW = UnscramblePassword(stored, 0);
  }
  SUser_TokenHash = iniGeneral->ReadString("Version_Info", "SUser_TokenHash", "");
}

void CClientConfig::SaveSuperUser() {
  iniGeneral->WriteString("Version_Info", "SUser_ID", SUser_ID);
  // An existing hash wins over SUser_PSW. Code that changes the password must clear SUser_PSWHash
  // as well, or the old hash is written again.
  if (SUser_PSWHash.empty()) {
    std::string hash = HashPassword(SUser_PSW, Tavix_PasswordHashIterations);
    // If hashing fails, the password stays in memory and the stored value is left alone, so the
    // next save tries again.
    if (hash.empty()) {
      TAVIX_LOG_ERROR("the super user's password could not be hashed; not saved");
    } else {
      SUser_PSWHash = std::move(hash);
      SUser_PSW.clear();
    }
  }
  if (!SUser_PSWHash.empty()) iniGeneral->WriteString("Version_Info", "SUser_PSW", SUser_PSWHash);
  if (!SUser_TokenHash.empty()) {
    iniGeneral->WriteString("Version_Info", "SUser_TokenHash", SUser_TokenHash);
  } else if (!iniGeneral->ReadString("Version_Info", "SUser_TokenHash", "").empty()) {
    platform::DeletePrivateProfileKey("Version_Info", "SUser_TokenHash", iniGeneral->path);
  }
}

void CClientConfig::LoadRememberedLogin() {
  PublishScope publish(*this);
  // Anything but a stored 1 loads as off, including a missing key.
  Check = iniGeneral->ReadBool("Login_Info", "Check", 0);
  UserName = iniGeneral->ReadString("Login_Info", "UserName", "");
  LoginToken = iniGeneral->ReadString("Login_Info", "LoginToken", "");
  // A password remembered by an older version is not taken over.
  PassWord.clear();
}

void CClientConfig::SaveRememberedLogin() {
  PublishScope publish(*this);
  iniGeneral->WriteBool("Login_Info", "Check", Check);
  // The remembered login never stores a password; an older one is wiped here.
  iniGeneral->WriteString("Login_Info", "PassWord", "");
  iniGeneral->WriteString("Login_Info", "UserName", UserName);
  // With Check off an empty token replaces the stored one, while the LoginToken member keeps its
  // value. The user name is saved either way.
  iniGeneral->WriteString("Login_Info", "LoginToken", Check ? LoginToken : std::string());
}

void CClientConfig::LoadLastSyncTime() {
  // The operator accessor exists only after the first SetUserDataDir, so this must not run
  // earlier. With no time stored, all six parts become 0.
  const CIniFile& ini = *iniUserGeneral;
  LastSyncTime_Year = ini.ReadInt("Login_Info", "LastSyncTime_Year", 0);
  LastSyncTime_Month = ini.ReadInt("Login_Info", "LastSyncTime_Month", 0);
  LastSyncTime_Day = ini.ReadInt("Login_Info", "LastSyncTime_Day", 0);
  LastSyncTime_Hour = ini.ReadInt("Login_Info", "LastSyncTime_Hour", 0);
  LastSyncTime_Minute = ini.ReadInt("Login_Info", "LastSyncTime_Minute", 0);
  LastSyncTime_Second = ini.ReadInt("Login_Info", "LastSyncTime_Second", 0);
}

void CClientConfig::SaveLastSyncTime() {
  // Needs the operator accessor too. The parts are written one by one, as they stand in the
  // members.
  const CIniFile& ini = *iniUserGeneral;
  ini.WriteInt("Login_Info", "LastSyncTime_Year", LastSyncTime_Year);
  ini.WriteInt("Login_Info", "LastSyncTime_Month", LastSyncTime_Month);
  ini.WriteInt("Login_Info", "LastSyncTime_Day", LastSyncTime_Day);
  ini.WriteInt("Login_Info", "LastSyncTime_Hour", LastSyncTime_Hour);
  ini.WriteInt("Login_Info", "LastSyncTime_Minute", LastSyncTime_Minute);
  ini.WriteInt("Login_Info", "LastSyncTime_Second", LastSyncTime_Second);
}

}  // namespace tavix
