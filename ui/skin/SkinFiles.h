#pragma once
// The skin files of one skin folder and the main settings file, one SkinIni each. The
// paths are fixed when the object is built.
#include <array>
#include <string>
#include <vector>

#include "ui/skin/SkinIni.h"

namespace tavix {

// The main settings file, in the program folder.
inline constexpr const char* kMainIniFileName = "Tavix_Config.ini";

// Every skin file name, in the order the configuration object opens them.
inline constexpr std::array<const char*, 50> kSkinFileNames = {
    "maindlg_config.ini",      "DialogFrame_config.ini",       "Login_config.ini",
    "ExitSoft_config.ini",     "Unlock_config.ini",            "UnlockChild_config.ini",
    "Progress_config.ini",     "TitleBar_config.ini",          "LeftBar_config.ini",
    "right_config.ini",        "bottom_config.ini",            "DevInfo_config.ini",
    "PTZ_config.ini",          "color_config.ini",             "audio_config.ini",
    "alarmoutctl_config.ini",  "DEV_config.ini",               "PTZ8_config.ini",
    "SCH_config.ini",          "SYSCFG_config.ini",            "DEVMGE_config.ini",
    "DEVHEALTH_config.ini",    "SCHMGE_config.ini",            "AlarmConfig_config.ini",
    "AlarmPopup_config.ini",   "Emap_config.ini",              "EmapMGE_config.ini",
    "UserMGE_config.ini",      "PswModify_config.ini",         "RecordMGE_config.ini",
    "RECORDPLAN_config.ini",   "Upgrade_config.ini",           "DecCardMGE_config.ini",
    "NvdMGE_config.ini",       "NvdOpt_config.ini",            "NvdQuery_config.ini",
    "NvdTour_config.ini",      "DEVCFG_config.ini",            "ProjectEdit_config.ini",
    "TaskEdit_config.ini",     "VornOpt_config.ini",           "VornMGE_config.ini",
    "play.ini",                "menutool_config.ini",          "menumanagecfg_config.ini",
    "AlarmRecCfg_config.ini",  "LogQueryDlg_config.ini",       "AlarmLinkVideoDlg_config.ini",
    "EmapVideoDlg_config.ini", "play_ex.ini",
};

class SkinFiles {
 public:
  // Skin files in skinFileFolder (JoinPath of the folder and each name); the main settings
  // file at mainIniPath.
  SkinFiles(const std::string& skinFileFolder, const std::string& mainIniPath);

  // The accessor of a skin file of kSkinFileNames (exact name); for any other name an
  // accessor without a path, which reads every default.
  const SkinIni& File(const std::string& fileName) const;
  const SkinIni& MainIni() const { return mainIni_; }

 private:
  std::array<SkinIni, kSkinFileNames.size()> files_;
  SkinIni mainIni_;
  SkinIni none_;
};

}  // namespace tavix
