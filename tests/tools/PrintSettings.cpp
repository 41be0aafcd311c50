// tavix_print_settings <program folder> [operator]
// Loads the settings of a program folder (and, with an operator name, that operator's
// files, found through the folder's user store) and prints every resolved setting, one
// "<file>.<section>.<key>=<value>" line each, followed by the skin settings. Secrets are
// never printed: passwords and tokens show only whether they are set. Nothing is saved;
// like the program, loading creates the operator's picture, recording and e-map folders.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "ui/skin/SkinLoad.h"

namespace {

using tavix::CClientConfig;
using tavix::ClientSettings;
using tavix::SettingKey;

void Line(const std::string& name, const std::string& value) { std::cout << name << "=" << value << "\n"; }

// The separator goes in front of an item once there is text before it, so {"a", "b"} gives "a;b"
// and an empty list gives an empty value.
std::string Joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& item : list) out += (out.empty() ? "" : ";") + item;
  return out;
}

// The hash decides first; the clear text is tested for emptiness alone and is not returned, so the
// password itself cannot reach the output from here.
std::string SecretState(const std::string& hash, const std::string& clear) {
  if (!hash.empty()) return "(hashed)";
  return clear.empty() ? "(empty)" : "(set, not yet hashed)";
}

// Walks the table of general settings. Each entry names its file, section and key and carries a
// pointer to the member of ClientSettings that holds the value, so a setting added to that table
// is printed without a change here.
void PrintGeneral(const CClientConfig& cfg) {
  for (const SettingKey& entry : tavix::GeneralSettingKeys()) {
    // Two files are told apart: an entry that is not in the main file is labelled UserLogin.ini. A
    // further file would need its own label here.
    const std::string prefix =
        std::string(entry.file == SettingKey::File::Main ? "Tavix_Config.ini." : "UserLogin.ini.") + entry.section +
        "." + entry.key;
    // The kind must agree with the type of member pointer stored in the entry, because std::get
    // throws when asked for a type the entry does not hold.
    switch (entry.kind) {
      // Both kinds live in an int member, so a switch prints as its number and not as a word.
      case SettingKey::Kind::Int:
      case SettingKey::Kind::Switch:
        Line(prefix, std::to_string(cfg.*std::get<int ClientSettings::*>(entry.member)));
        break;
      case SettingKey::Kind::Text:
        Line(prefix, cfg.*std::get<std::string ClientSettings::*>(entry.member));
        break;
      // One key stands for seven values. The day's index is put straight behind the key, so a key
      // "Day" would print as Day0 to Day6.
      case SettingKey::Kind::WeekSwitches: {
        const auto& days = cfg.*std::get<std::array<int, 7> ClientSettings::*>(entry.member);
        for (size_t day = 0; day < days.size(); ++day) Line(prefix + std::to_string(day), std::to_string(days[day]));
        break;
      }
    }
  }
}

// Unlike in PrintGeneral, names and fields are paired by hand here, so a new field shows up in the
// output only after it gets a line of its own. Names that start with Folders, Language or Paths
// carry no settings file in front.
void PrintRest(const CClientConfig& cfg) {
  Line("Folders.ProgramDir", cfg.ProgramDir);
  Line("Folders.UserDataDir", cfg.UserDataDir);
  Line("Tavix_Config.ini.Version_Info.SUser_ID", cfg.SUser_ID);
  Line("Tavix_Config.ini.Version_Info.SUser_PSW", SecretState(cfg.SUser_PSWHash, cfg.SUser_PSW));
  // A token prints as "(set)" or as an empty value; the token text is used for the emptiness test
  // and goes no further. The same holds for LoginToken below.
  Line("Tavix_Config.ini.Version_Info.SUser_TokenHash", cfg.SUser_TokenHash.empty() ? "" : "(set)");
  Line("Tavix_Config.ini.Login_Info.Check", std::to_string(cfg.Check));
  Line("Tavix_Config.ini.Login_Info.UserName", cfg.UserName);
  Line("Tavix_Config.ini.Login_Info.LoginToken", cfg.LoginToken.empty() ? "" : "(set)");

  const std::string lang = "Tavix_Config.ini.Language.";
  Line(lang + "DefaultLanguage", std::to_string(cfg.DefaultLanguage));
  Line(lang + "LanguageCount", std::to_string(cfg.LanguageCount));
  // Keys are numbered from 1 but the lists are indexed from 0, so LanguageName1 is element 0. The
  // six lists must each hold at least LanguageCount items, since the index is not checked. A count
  // of 0 prints no language.
  for (int n = 1; n <= cfg.LanguageCount; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    const std::string num = std::to_string(n);
    Line(lang + "LanguageName" + num, cfg.LanguageName[i]);
    Line(lang + "SkinFileDir" + num, cfg.SkinFileDir[i]);
    Line(lang + "LanguageFilePath" + num, cfg.LanguageFilePath[i]);
    Line(lang + "DevCfgOcxLanguageFilePath" + num, cfg.DevCfgOcxLanguageFilePath[i]);
    Line(lang + "EMAPOcxLanguageFilePath" + num, cfg.EMAPOcxLanguageFilePath[i]);
    Line(lang + "HelpFile" + num, cfg.HelpFile[i]);
  }
  Line("Language.CurSkinFileDir", cfg.CurSkinFileDir);
  Line("Language.CurLanguageFilePath", cfg.CurLanguageFilePath);
  Line("Language.CurDevCfgOcxLanguageFilePath", cfg.CurDevCfgOcxLanguageFilePath);
  Line("Language.CurEMAPOcxLanguageFilePath", cfg.CurEMAPOcxLanguageFilePath);
  Line("Language.CurHelpFile", cfg.CurHelpFile);

  const std::string special = "Tavix_Config.ini.SpecialSetting.";
  const auto& s = cfg.SpecialSettings;
  Line(special + "CfgOCXSpecialDevType", Joined(s.CfgOCXSpecialDevType));
  Line(special + "CfgOCXSpecialOCXVersion", Joined(s.CfgOCXSpecialOCXVersion));
  Line(special + "DonotUseCfgOCXDevType", Joined(s.DonotUseCfgOCXDevType));
  Line(special + "DonotTalkDevType", Joined(s.DonotTalkDevType));
  Line(special + "DonotAlarmCfgDevType", Joined(s.DonotAlarmCfgDevType));
  Line(special + "DonotRealMonitorDevType", Joined(s.DonotRealMonitorDevType));
  Line(special + "ManufactureType", std::to_string(s.ManufactureType));
  Line(special + "PresetMinValue", std::to_string(s.PresetMinValue));
  Line(special + "PresetMaxValue", std::to_string(s.PresetMaxValue));
  Line(special + "AutoTourMinValue", std::to_string(s.AutoTourMinValue));
  Line(special + "AutoTourMaxValue", std::to_string(s.AutoTourMaxValue));
  Line(special + "PatternMinValue", std::to_string(s.PatternMinValue));
  Line(special + "PatternMaxValue", std::to_string(s.PatternMaxValue));
  Line(special + "EnableNVROpenReal", std::to_string(s.EnableNVROpenReal));
  Line(special + "NotSupportedDevVerList", Joined(s.NotSupportedDevVerList));

  const std::string keys = "UserLogin.ini.ShortKey.";
  Line(keys + "ShortKeyCount", std::to_string(cfg.ShortKeyCount));
  // Numbered like the languages: ShortKey_ItemName1 is element 0, and the four lists must reach
  // ShortKeyCount items.
  for (int n = 1; n <= cfg.ShortKeyCount; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    const std::string num = std::to_string(n);
    Line(keys + "ShortKey_ItemName" + num, cfg.ShortKey_ItemName[i]);
    Line(keys + "ShortKey_ItemKey" + num, cfg.ShortKey_ItemKey[i]);
    Line(keys + "ShortKey_KeyValue" + num, std::to_string(cfg.ShortKey_KeyValue[i]));
    Line(keys + "ShortKey_KeyModifiers" + num, std::to_string(cfg.ShortKey_KeyModifiers[i]));
  }

  const std::string sync = "UserLogin.ini.Login_Info.";
  Line(sync + "LastSyncTime_Year", std::to_string(cfg.LastSyncTime_Year));
  Line(sync + "LastSyncTime_Month", std::to_string(cfg.LastSyncTime_Month));
  Line(sync + "LastSyncTime_Day", std::to_string(cfg.LastSyncTime_Day));
  Line(sync + "LastSyncTime_Hour", std::to_string(cfg.LastSyncTime_Hour));
  Line(sync + "LastSyncTime_Minute", std::to_string(cfg.LastSyncTime_Minute));
  Line(sync + "LastSyncTime_Second", std::to_string(cfg.LastSyncTime_Second));

  // Pairs each printed name with a pointer to the field in cfg, so no path is copied and the order
  // of this table is the order of the output.
  const std::pair<const char*, const std::string*> paths[] = {
      {"EMapFile", &cfg.EMapFile},
      {"EMapImageDir", &cfg.EMapImageDir},
      {"TaskNoticeBgFile", &cfg.TaskNoticeBgFile},
      {"UserInfoFile", &cfg.UserInfoFile},
      {"RecordListFile", &cfg.RecordListFile},
      {"AlarmEnableFile", &cfg.AlarmEnableFile},
      {"AlarmGlobalFile", &cfg.AlarmGlobalFile},
      {"AlarmLinkFile", &cfg.AlarmLinkFile},
      {"DecoderWareFile", &cfg.DecoderWareFile},
      {"VornFile", &cfg.VornFile},
      {"DeviceFile", &cfg.DeviceFile},
      {"MonitorSchemeFile", &cfg.MonitorSchemeFile},
      {"RecordPlanFile", &cfg.RecordPlanFile},
      {"VdcConfigFile", &cfg.VdcConfigFile},
      {"RecPlanTempletFile", &cfg.RecPlanTempletFile},
      {"AlarmRecordPlanFile", &cfg.AlarmRecordPlanFile},
      {"AlarmInfoOutPutConfigFile", &cfg.AlarmInfoOutPutConfigFile},
      {"AlarmLinkVideoOutputFile", &cfg.AlarmLinkVideoOutputFile},
      {"ExtScrCfgFile", &cfg.ExtScrCfgFile},
      {"ExtScrLastStateFile", &cfg.ExtScrLastStateFile},
  };
  for (const auto& [name, value] : paths) Line(std::string("Paths.") + name, *value);
  // These names count from 0, as the container does, and not from 1 like the language and short
  // key names.
  for (size_t i = 0; i < cfg.VdcOutPutModePic.size(); ++i)
    Line("Paths.VdcOutPutModePic" + std::to_string(i), cfg.VdcOutPutModePic[i]);
}

}  // namespace

// Returns 2 for a wrong number of arguments and 0 otherwise. The settings go to standard output,
// usage and warning to standard error, so the output can be redirected or compared without them.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <program folder> [operator]\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  // The folder is handed on with a slash at its end: "demo" becomes "demo/". The test for empty
  // comes first because back() must not be called on an empty string; an empty argument ends up as
  // "/".
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  CClientConfig cfg(folder);
  // Set right after construction, because cfg is destroyed when main returns and this tool must
  // leave the program folder's settings as it found them.
  cfg.SetSaveOnDestroy(false);
  tavix::CUserStore users(cfg);
  // An unreadable store is no reason to stop: the warning is given and the settings that could be
  // loaded are still printed.
  if (users.Load(cfg.UserInfoFile) != 0) std::fprintf(stderr, "warning: the user store could not be read\n");
  // Comes after the store is loaded and before SetUserDataDir, because an operator's files are
  // found through the store. The lambda holds users by reference, so users must stay alive while
  // lookups are made.
  cfg.SetUserLookup([&users](const std::string& id) { return users.FindUser(id); });
  if (argc == 3) cfg.SetUserDataDir(argv[2]);
  // Has to run before PrintRest, which prints the LastSyncTime fields.
  cfg.LoadLastSyncTime();

  PrintGeneral(cfg);
  PrintRest(cfg);
  std::cout << tavix::DumpSkinSettings(cfg);
  return 0;
}
