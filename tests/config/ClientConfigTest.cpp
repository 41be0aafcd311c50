/*
 * Checks CClientConfig against settings files on disk: a test prepares a program folder with
 * Tavix_Config.ini and UserLogin.ini, builds the object, which loads them, and then compares its
 * members or the text a save leaves behind. Destroying the object saves the general settings too,
 * so several tests keep it in an inner block and look at the file, or build a second object, only
 * after that block ends. The larger value tables reload one shared object instead. The tests of
 * the process-wide object empty its slot before they start and again when they finish. The last
 * tests compare the settings and resources shipped with the program against the built-in defaults
 * and the lookup order of folders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "config/PasswordHash.h"
#include "platform/Folders.h"
#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "tests/BuildPaths.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "ui/base/CInitLanguage.h"
#include "tests/support/SealedText.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// Returning a set drops order and repeats, so a comparison checks exactly which key names a
// section holds, whatever their values or positions.
std::set<std::string> KeysOf(const std::string& path, const std::string& section) {
  std::vector<std::string> keys = platform::GetPrivateProfileKeys(section, path);
  return std::set<std::string>(keys.begin(), keys.end());
}

// ---- Defaults

class ConfigDefaultsTest : public ::testing::TestWithParam<const char*> {};

// Runs once for a folder without any files and once for the "empty" fixture. Both have to end in
// the same values, so an absent file may not behave differently from one that sets nothing.
TEST_P(ConfigDefaultsTest, MissingOrEmptyFilesGiveTheDefaults) {
  std::string program;
  if (std::string(GetParam()) == "missing") {
    // The slash is needed because the checks below build paths by plain concatenation, such as
    // program + "UserInfo.XML".
    program = test::MakeTempDir("missing").string() + "/";
  } else {
    program = test::CopyProgramFixture("empty");
  }
  CClientConfig cfg(program);
  EXPECT_EQ(cfg.ProgramDir, program);
  EXPECT_EQ(cfg.UserDataDir, program);
  EXPECT_EQ(cfg.VideoWndMax, 36);
  EXPECT_EQ(cfg.RecordPlanCount, 30);
  EXPECT_EQ(cfg.DevMaxCount, 50);
  EXPECT_EQ(cfg.Tavix_WndType, -1);
  EXPECT_EQ(cfg.Tavix_ExtSrcVideoWndMax, 16);
  EXPECT_EQ(cfg.Tavix_VerifyPSW, 1);
  EXPECT_EQ(cfg.Tavix_ExclusiveWndForAlarmVideo, 1);
  EXPECT_EQ(cfg.Tavix_AlarmVideoSubWndCount, 4);
  EXPECT_EQ(cfg.Tavix_AlarmInfoOutputPort, 39999);
  EXPECT_EQ(cfg.Tavix_InitiativeListenPort, 38888);
  EXPECT_EQ(cfg.Ctrl_FocusColor, "195,229,242");
  EXPECT_EQ(cfg.Ctrl_NormalColor, "255,255,255");
  EXPECT_EQ(cfg.Ctrl_ReadOnlyColor, "217,214,197");
  EXPECT_EQ(cfg.SUser_ID, "admin");
  EXPECT_TRUE(VerifyPassword(cfg.SUser_PSWHash, cfg.SUser_PSW, "qelvo"));
  EXPECT_EQ(cfg.Check, 0);
  EXPECT_EQ(cfg.UserName, "");
  // Operator file
  EXPECT_EQ(cfg.CapturePicDefalutDir, program);
  EXPECT_EQ(cfg.RecordDefalutDir, program);
  EXPECT_EQ(cfg.CapturePicFileNameRule, "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.BMP");
  // This is the value for an absent key. A key that is present but empty gives a different text,
  // starting with {RECTYPE} and ending in ".Tvr", as OperatorValuesFollowTheirLoadRules shows.
  EXPECT_EQ(cfg.RecordFileNameRule, "{Y4}{M2}{D2}{H2}{m2}{S2}.tvr");
  EXPECT_EQ(cfg.DownLoadFileNameRule, "{Y4}{M2}{D2}{H2}{m2}{S2}_DownLoad.tvr");
  EXPECT_EQ(cfg.RecordTime, 5);
  EXPECT_EQ(cfg.MaxAlarmRecordInfo, 1000);
  EXPECT_EQ(cfg.DevInfoShowAlarm1, 8451);
  EXPECT_EQ(cfg.DevInfoShowAlarm2, 8452);
  EXPECT_EQ(cfg.DriveFreeSpaceLimit, 500);
  EXPECT_EQ(cfg.Tavix_AutoStartRecordPlan, 1);
  EXPECT_EQ(cfg.Tavix_AutoStartScheme, 1);
  EXPECT_EQ(cfg.Tavix_AutoStartTask, 0);  // cleared: the project start is on
  EXPECT_EQ(cfg.Tavix_DefineAllAarm, 1);
  EXPECT_EQ(cfg.PreviewPictureMode, 1);
  EXPECT_EQ(cfg.TaskNoticeFontName, "Arial");
  EXPECT_EQ(cfg.TaskNoticeFontSize, 90);
  // Languages, special settings, short keys
  EXPECT_EQ(cfg.LanguageCount, 0);
  EXPECT_EQ(cfg.DefaultLanguage, 1);
  EXPECT_EQ(cfg.CurSkinFileDir, "");
  EXPECT_EQ(CInitLanguage::GetInstance()->GetLanguageFile(), "");
  // Without a language there is no skin folder to put in front, so the bare file name comes back.
  EXPECT_EQ(cfg.SkinIniFile("Login_config.ini")->path, "Login_config.ini");
  EXPECT_EQ(cfg.ShortKeyCount, 0);
  EXPECT_TRUE(cfg.SpecialSettings.DonotRealMonitorDevType.empty());
  EXPECT_EQ(cfg.SpecialSettings.PresetMaxValue, 128);
  EXPECT_EQ(cfg.SpecialSettings.AutoTourMaxValue, 8);
  EXPECT_EQ(cfg.SpecialSettings.PatternMaxValue, 5);
  EXPECT_EQ(cfg.SpecialSettings.PresetMinValue, 1);
  // Settings of this program's own
  EXPECT_EQ(cfg.Tavix_AlarmInfoOutputIP, "0.0.0.0");
  EXPECT_EQ(cfg.Tavix_AlarmPublishMaxSubscribers, 64);
  EXPECT_EQ(cfg.Tavix_LanSearchIP, kDefaultLanSearchIP);
  EXPECT_EQ(cfg.Tavix_LanSearchPort, kDefaultLanSearchPort);
  EXPECT_EQ(cfg.Tavix_PasswordHashIterations, 600000);
  // Paths
  EXPECT_EQ(cfg.UserInfoFile, program + "UserInfo.XML");
  EXPECT_EQ(cfg.DeviceFile, program + "device.xml");
  EXPECT_EQ(cfg.EMapFile, program + "EMap.XML");
  // In the "missing" run the folder started out with nothing in it, so the directory can only have
  // been created by the configuration object.
  EXPECT_TRUE(fs::is_directory(program + "EMapImages"));
  EXPECT_EQ(cfg.iniUserGeneral->path, program + "UserLogin.ini");
  // Keep the save at destruction cheap.
  cfg.Tavix_PasswordHashIterations = 1000;
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigDefaultsTest, ::testing::Values("missing", "empty"));

// ---- Normalisation

// One configuration object whose files each case rewrites before a reload (a save per
// case would only slow the tables down).
class ReloadFixture {
 public:
  // The constructor loads the folder once as the helper made it; the cases only count from the
  // first call of Load.
  ReloadFixture() : program_(test::MakeProgramFolder()), cfg_(program_) {}
  CClientConfig& Load(const std::string& mainText, const std::string& opText) {
    test::WriteFile(program_ + "Tavix_Config.ini", mainText);
    // Has to follow the rewrite of the main file, which would drop the key again. Without it each
    // reload would return to the default of 600000 iterations, and the save at destruction would
    // be slow.
    platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000",
                                        program_ + "Tavix_Config.ini");
    test::WriteFile(program_ + "UserLogin.ini", opText);
    // Reads both files again. A value that an earlier case set and this one leaves out must fall
    // back to its default: DevMaxCount is -1 in the second window count case and 50 again in the
    // third.
    cfg_.LoadAll(true);
    return cfg_;
  }

 private:
  // Must stay declared before cfg_: members are initialised in declaration order, and cfg_ is
  // built from this path.
  std::string program_;
  CClientConfig cfg_;
};

TEST(ClientConfigTest, VideoWindowCountsAndCountsAreNormalised) {
  struct Case {
    const char* lines;
    int videoWndMax;
    int recordPlanCount;
    int devMaxCount;
    int specialEnable;
  };
  // VideoWndMax is rounded down to a square from 36 to 121: 48 gives 36, 99 gives 81, 120 gives
  // 100 and 500 gives 121, while 0 and -5 give 36. For the two other counts only 0 selects the
  // default and negative numbers are kept. Tavix_SpecialEnable turns a stored 3 into 1 and a
  // stored 2 into 0.
  const std::vector<Case> cases = {
      {"VideoWndMax=0\nRecordPlanCount=0\nDevMaxCount=0\n", 36, 30, 50, 0},
      {"VideoWndMax=-5\nRecordPlanCount=-3\nDevMaxCount=-1\n", 36, -3, -1, 0},
      {"VideoWndMax=36\nTavix_SpecialEnable=3\n", 36, 30, 50, 1},
      {"VideoWndMax=37\nTavix_SpecialEnable=2\n", 36, 30, 50, 0},
      {"VideoWndMax=48\n", 36, 30, 50, 0},
      {"VideoWndMax=49\n", 49, 30, 50, 0},
      {"VideoWndMax=64\n", 64, 30, 50, 0},
      {"VideoWndMax=99\n", 81, 30, 50, 0},
      {"VideoWndMax=120\n", 100, 30, 50, 0},
      {"VideoWndMax=121\nRecordPlanCount=12\nDevMaxCount=200\n", 121, 12, 200, 0},
      {"VideoWndMax=500\n", 121, 30, 50, 0},
  };
  ReloadFixture fixture;
  for (const Case& c : cases) {
    CClientConfig& cfg = fixture.Load(std::string("[Version_Info]\n") + c.lines, "");
    EXPECT_EQ(cfg.VideoWndMax, c.videoWndMax) << c.lines;
    EXPECT_EQ(cfg.RecordPlanCount, c.recordPlanCount) << c.lines;
    EXPECT_EQ(cfg.DevMaxCount, c.devMaxCount) << c.lines;
    EXPECT_EQ(cfg.Tavix_SpecialEnable, c.specialEnable) << c.lines;
  }
}

TEST(ClientConfigTest, StartChoicesExcludeEachOther) {
  struct Case {
    int scheme, task, lastRun;
    int expectScheme, expectTask, expectLastRun;
  };
  // The columns are scheme, task and last run. Last run wins and clears both others, so 1,1,1
  // becomes 0,0,1; otherwise scheme clears task, so 1,1,0 becomes 1,0,0. A scheme of 2 does not
  // count as on: it becomes 0 and leaves the task at 1.
  const std::vector<Case> cases = {
      {1, 1, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}, {1, 1, 1, 0, 0, 1},
      {0, 1, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 1, 0},
  };
  ReloadFixture fixture;
  for (const Case& c : cases) {
    const std::string op = "[Login_Info]\nTavix_AutoStartScheme=" + std::to_string(c.scheme) +
                           "\nTavix_AutoStartTask=" + std::to_string(c.task) +
                           "\nTavix_AutoStartLastRun=" + std::to_string(c.lastRun) + "\n";
    CClientConfig& cfg = fixture.Load("", op);
    EXPECT_EQ(cfg.Tavix_AutoStartScheme, c.expectScheme) << op;
    EXPECT_EQ(cfg.Tavix_AutoStartTask, c.expectTask) << op;
    EXPECT_EQ(cfg.Tavix_AutoStartLastRun, c.expectLastRun) << op;
  }
}

TEST(ClientConfigTest, OperatorValuesFollowTheirLoadRules) {
  struct Case {
    const char* mainLines;
    const char* opLines;
    // A pointer to member lets one table address different text settings. It applies to the
    // configuration object because that object derives from ClientSettings.
    std::string ClientSettings::*text;
    const char* expectedText;
  };
  // An empty rule is replaced by a default. The picture rule must also end in the format's
  // extension, JPG for save style 1 and BMP otherwise; "a.bmp" already fits in lower case and
  // stays. To change the extension the last four characters are cut, counted as characters and not
  // bytes: the final case has five two-byte characters, so one remains before ".BMP".
  const std::vector<Case> cases = {
      {"", "RecordFileNameRule=\n", &ClientSettings::RecordFileNameRule, "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.Tvr"},
      {"", "DownLoadFileNameRule=\n", &ClientSettings::DownLoadFileNameRule,
       "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.Tvr"},
      {"", "CapturePicFileNameRule=\n", &ClientSettings::CapturePicFileNameRule,
       "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.BMP"},
      {"Tavix_PicutureSaveStyle=1\n", "CapturePicFileNameRule=\n", &ClientSettings::CapturePicFileNameRule,
       "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.JPG"},
      {"", "CapturePicFileNameRule=a.bmp\n", &ClientSettings::CapturePicFileNameRule, "a.bmp"},
      {"Tavix_PicutureSaveStyle=1\n", "CapturePicFileNameRule=a.bmp\n", &ClientSettings::CapturePicFileNameRule,
       "a.JPG"},
      {"", "CapturePicFileNameRule=a.jpg\n", &ClientSettings::CapturePicFileNameRule, "a.BMP"},
      {"", "CapturePicFileNameRule=\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\n", &ClientSettings::CapturePicFileNameRule,
       "\xC3\xA4.BMP"},
  };
  ReloadFixture fixture;
  for (const Case& c : cases) {
    CClientConfig& cfg = fixture.Load(std::string("[Version_Info]\n") + c.mainLines,
                                      std::string("[Login_Info]\n") + c.opLines);
    // Reads as cfg.*(c.text), because the member access on c binds tighter than the pointer to
    // member operator.
    EXPECT_EQ(cfg.*c.text, c.expectedText) << c.opLines;
  }

  struct IntCase {
    const char* opLines;
    int ClientSettings::*member;
    int expected;
  };
  // In the first three settings 0 means "use the default", but -2 is kept. Numbers are read
  // leniently, so " 42abc" gives 42. Sync times out of range become 0 and are not moved to the
  // nearest limit: hour 24 gives 0, hour 23 stays. The last two settings are switches for which a
  // stored 2 counts as off.
  const std::vector<IntCase> ints = {
      {"RecordTime=0\n", &ClientSettings::RecordTime, 5},
      {"RecordTime=-2\n", &ClientSettings::RecordTime, -2},
      {"MaxAlarmRecordInfo=0\n", &ClientSettings::MaxAlarmRecordInfo, 1000},
      {"DriveFreeSpaceLimit=0\n", &ClientSettings::DriveFreeSpaceLimit, 500},
      {"DriveFreeSpaceLimit= 42abc\n", &ClientSettings::DriveFreeSpaceLimit, 42},
      {"DevInfoRefashInterval=9\n", &ClientSettings::DevInfoRefashInterval, 3},
      {"AutoSyncTime_Hour=24\n", &ClientSettings::AutoSyncTime_Hour, 0},
      {"AutoSyncTime_Hour=23\n", &ClientSettings::AutoSyncTime_Hour, 23},
      {"AutoSyncTime_Minute=-1\n", &ClientSettings::AutoSyncTime_Minute, 0},
      {"AutoSyncTime_Second=60\n", &ClientSettings::AutoSyncTime_Second, 0},
      {"Tavix_DefineAllAarm=2\n", &ClientSettings::Tavix_DefineAllAarm, 0},
      {"PreviewPictureMode=2\n", &ClientSettings::PreviewPictureMode, 0},
  };
  for (const IntCase& c : ints) {
    CClientConfig& cfg = fixture.Load("", std::string("[Login_Info]\n") + c.opLines);
    EXPECT_EQ(cfg.*c.member, c.expected) << c.opLines;
  }
}

TEST(ClientConfigTest, RecordingFoldersOfTheListAreCreated) {
  fs::path base = test::MakeTempDir("rec");
  // Two folders separated by a semicolon. The second ends in a backslash and the list in a
  // semicolon, so the splitting has to cope with a trailing separator and an empty last entry.
  const std::string list = (base / "one").string() + ";" + (base / "two" / "deep").string() + "\\;";
  CClientConfig cfg(test::MakeProgramFolder("", "[Login_Info]\nRecordDefalutDir=" + list +
                                                    "\nCapturePicDefalutDir=" + (base / "pics").string() + "\n"));
  // The setting keeps the list exactly as stored, trailing characters included; only the creation
  // of the folders takes it apart.
  EXPECT_EQ(cfg.RecordDefalutDir, list);
  EXPECT_TRUE(fs::is_directory(base / "one"));
  EXPECT_TRUE(fs::is_directory(base / "two" / "deep"));
  EXPECT_TRUE(fs::is_directory(base / "pics"));
}

TEST(ClientConfigTest, LanguageTableIsClampedToItsEightEntries) {
  struct Case {
    const char* lines;
    int expectedDefault;
    int expectedCount;
  };
  // The count is limited to 0 through 8 first, and the default language is then checked against
  // the limited count. Anything outside 1 to that count becomes 1 and not the nearest entry: with
  // 12 languages stored, 8 is kept but 10 gives 1, and with 2 stored, 3 gives 1.
  const std::vector<Case> cases = {
      {"LanguageCount=12\nDefaultLanguage=10\n", 1, 8},
      {"LanguageCount=12\nDefaultLanguage=8\n", 8, 8},
      {"LanguageCount=2\nDefaultLanguage=0\n", 1, 2},
      {"LanguageCount=2\nDefaultLanguage=-3\n", 1, 2},
      {"LanguageCount=2\nDefaultLanguage=3\n", 1, 2},
      {"LanguageCount=-4\nDefaultLanguage=2\n", 1, 0},
      {"LanguageCount=0\nDefaultLanguage=1\n", 1, 0},
  };
  for (const Case& c : cases) {
    std::string lines = std::string("[Language]\n") + c.lines;
    // Twelve entries are always written, more than the table holds, so the larger counts really
    // have surplus entries to leave out.
    for (int n = 1; n <= 12; ++n) lines += "SkinFileDir" + std::to_string(n) + "=Skin" + std::to_string(n) + "\n";
    const std::string program = test::MakeProgramFolder(lines);
    {
      // Lives in an inner block because its destructor does the save that is checked after the
      // block.
      CClientConfig cfg(program);
      EXPECT_EQ(cfg.DefaultLanguage, c.expectedDefault) << c.lines;
      EXPECT_EQ(cfg.LanguageCount, c.expectedCount) << c.lines;
      // Language numbers start at 1, so default 8 expects the folder "Skin8" below the program
      // folder. With a count of 0 there is no entry to take a folder from, although the default
      // number is still 1.
      const std::string expectedSkin =
          c.expectedCount > 0 ? program + "Skin" + std::to_string(c.expectedDefault) : std::string();
      EXPECT_EQ(cfg.CurSkinFileDir, expectedSkin) << c.lines;
    }
    // The clamped number is what the save writes back.
    EXPECT_EQ(platform::GetPrivateProfileInt("Language", "DefaultLanguage", -99, program + "Tavix_Config.ini"),
              c.expectedDefault);
  }
}

// ---- The full fixture

class FullFixtureTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture object for each test, so each one gets its own copy of the
  // files and may save into it freely.
  std::string program_ = test::CopyProgramFixture("full");
};

TEST_F(FullFixtureTest, LanguagesSkinsSpecialSettingsAndShortKeys) {
  CClientConfig cfg(program_);
  EXPECT_EQ(cfg.LanguageCount, 2);
  EXPECT_EQ(cfg.DefaultLanguage, 2);
  EXPECT_EQ(cfg.LanguageName[0], "English");
  EXPECT_EQ(cfg.LanguageName[1], "Deutsch");
  const std::string skin = program_ + "Skin/Deutsch/";
  // The default language is 2, which is entry 1 of the arrays counted from 0. The language files,
  // the help file and the pictures checked next are all resolved against this folder.
  EXPECT_EQ(cfg.CurSkinFileDir, skin);
  EXPECT_EQ(cfg.SkinFileDir[0], program_ + "Skin/English/");
  EXPECT_EQ(cfg.CurLanguageFilePath, skin + "Deutsch.lng");
  EXPECT_EQ(CInitLanguage::GetInstance()->GetLanguageFile(), skin + "Deutsch.lng");
  EXPECT_EQ(cfg.CurDevCfgOcxLanguageFilePath, skin + "DevCfg.lng");
  EXPECT_EQ(cfg.CurEMAPOcxLanguageFilePath, skin + "Emap.lng");
  EXPECT_EQ(cfg.CurHelpFile, skin + "help.html");
  EXPECT_EQ(cfg.SkinIniFile("DEVCFG_config.ini")->path, skin + "DEVCFG_config.ini");
  EXPECT_EQ(cfg.Tavix_WndPic, skin + "empty.bmp");
  EXPECT_EQ(cfg.TaskNoticeBgFile, skin + "tasknoticbg.bmp");

  // The device configuration window's skin: a few keys, defaults for the rest.
  EXPECT_EQ(cfg.DevCfg.MainSettings.BackImage_Up, skin + "devcfg_up.bmp");
  // Picture names get the skin folder put in front even when there is no name, which leaves just
  // the folder. A non-empty value therefore does not mean that a picture is set.
  EXPECT_EQ(cfg.DevCfg.MainSettings.BackImage_Over, skin);
  EXPECT_EQ(cfg.DevCfg.MainSettings.MaskColor, "255,0,255");
  EXPECT_EQ(cfg.DevCfg.MainSettings.IsUseMask, 1);
  EXPECT_EQ(cfg.DevCfg.MainSettings.Btn_TextColor, "179,179,179");
  EXPECT_EQ(cfg.DevCfg.Slots[0].IsVisible, 0);  // stored 2: off
  EXPECT_EQ(cfg.DevCfg.Title.Text, "Device Config");
  EXPECT_EQ(cfg.DevCfg.Title.Isvisible, 1);
  EXPECT_EQ(cfg.Login.MainSettings.IsUseMask, 0);  // "true" is not 1

  EXPECT_EQ(cfg.SpecialSettings.DonotRealMonitorDevType, (std::vector<std::string>{"DVR", "NVR"}));
  EXPECT_EQ(cfg.SpecialSettings.IsDonotRealMonitorDevType("NVR"), 1);
  // The device type has to match exactly, including upper and lower case.
  EXPECT_EQ(cfg.SpecialSettings.IsDonotRealMonitorDevType("nvr"), 0);
  EXPECT_EQ(cfg.SpecialSettings.DonotTalkDevType, (std::vector<std::string>{"IPC"}));
  EXPECT_EQ(cfg.SpecialSettings.ManufactureType, 1);
  EXPECT_EQ(cfg.SpecialSettings.PresetMinValue, 0);
  EXPECT_EQ(cfg.SpecialSettings.PresetMaxValue, 255);
  EXPECT_EQ(cfg.SpecialSettings.AutoTourMaxValue, 16);
  EXPECT_EQ(cfg.SpecialSettings.EnableNVROpenReal, 0);
  EXPECT_EQ(cfg.SpecialSettings.NotSupportedDevVerList, (std::vector<std::string>{"V1.0", "V2.0"}));
  // Versions are matched as a part of the text, unlike the device types: "Build V2.0.3" contains
  // the listed "V2.0". "V3" contains neither entry.
  EXPECT_EQ(cfg.SpecialSettings.IsNotSupportedDevVersion("Build V2.0.3"), 1);
  EXPECT_EQ(cfg.SpecialSettings.IsNotSupportedDevVersion("V3"), 0);

  EXPECT_EQ(cfg.ShortKeyCount, 2);
  EXPECT_EQ(cfg.ShortKey_ItemName[0], "Full Screen");
  EXPECT_EQ(cfg.ShortKey_ItemKey[0], "Ctrl+A");
  EXPECT_EQ(cfg.ShortKey_KeyValue[0], 65);
  EXPECT_EQ(cfg.ShortKey_KeyModifiers[0], 2);
  // Only the low 16 bits of a key value are kept: 70000 - 65536 = 4464.
  EXPECT_EQ(cfg.ShortKey_KeyValue[1], 70000 & 0xFFFF);

  // Loading again gives the same lists, not doubled ones.
  cfg.LoadAll(true);
  // The lists have to be emptied before they are filled; appending on the second load would give 4
  // entries.
  EXPECT_EQ(cfg.SpecialSettings.DonotRealMonitorDevType.size(), 2u);

  EXPECT_EQ(cfg.VideoWndMax, 81);
  EXPECT_EQ(cfg.DevMaxCount, -4);
  EXPECT_EQ(cfg.Tavix_VerifyPSW, 0);
  EXPECT_EQ(cfg.CapturePicFileNameRule, "{DEVID}_{Y4}.JPG");
  EXPECT_EQ(cfg.SyncTime_WeekEnable, (std::array<int, 7>{1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FullFixtureTest, RememberedPasswordOfAnOlderVersionIsNotTakenOver) {
  CClientConfig cfg(program_);
  EXPECT_EQ(cfg.Check, 1);
  EXPECT_EQ(cfg.UserName, "admin");
  // The name and the check mark are taken over from the file, but the password stays empty, so the
  // user has to type it again.
  EXPECT_EQ(cfg.PassWord, "");
  cfg.SaveRememberedLogin();
  // The fallback "?" tells an empty value from a missing key: getting "" shows that the key is
  // there and was emptied by the save.
  EXPECT_EQ(platform::GetPrivateProfileString("Login_Info", "PassWord", "?", 100, program_ + "Tavix_Config.ini"),
            "");
}

TEST_F(FullFixtureTest, ScrambledSuperUserPasswordIsReadAndSavedAsHash) {
  const std::string mainFile = program_ + "Tavix_Config.ini";
  {
    CClientConfig cfg(program_);
    // The hash is empty because the file still holds the older form, which is loaded into
    // SUser_PSW. VerifyPassword takes both members so that callers need not know which form was
    // stored.
    EXPECT_TRUE(cfg.SUser_PSWHash.empty());
    EXPECT_TRUE(VerifyPassword(cfg.SUser_PSWHash, cfg.SUser_PSW, "secret"));
  }
  // Read after the block, because the destructor's save is what replaces the old form with the
  // hash.
  const std::string stored = platform::GetPrivateProfileString("Version_Info", "SUser_PSW", "", 1024, mainFile);
  EXPECT_TRUE(IsPasswordHash(stored)) << stored;
  CClientConfig again(program_);
  EXPECT_TRUE(VerifyPassword(again.SUser_PSWHash, again.SUser_PSW, "secret"));
  // Guards against the case where the stored value was not understood and the default password
  // took its place.
  EXPECT_FALSE(VerifyPassword(again.SUser_PSWHash, again.SUser_PSW, "qelvo"));
}

// ---- Operator switch

TEST_F(FullFixtureTest, OperatorSwitchRepointsTheAccessorsAndReloads) {
  CClientConfig cfg(program_);
  std::map<std::string, UserInfo> users;
  // Stored relative to the program folder and with backslashes; it has to come out as the program
  // folder followed by "Operators/bob/".
  users["bob"].systemdir = ".\\Operators\\bob\\";
  users["eve"].systemdir = "";
  users["abs"].systemdir = program_ + "Elsewhere/";
  cfg.SetUserLookup([&](const std::string& id) {
    auto it = users.find(id);
    return it == users.end() ? UserInfo{} : it->second;
  });
  // The addresses are remembered so that they can be compared after the switch. The accessor
  // objects must survive with just their path changed, since code holding such a pointer would
  // otherwise read the old operator's file or a deleted object.
  CIniFile* general = cfg.iniUserGeneral.get();
  CIniFile* shortKeys = cfg.iniUserShortKey.get();
  EXPECT_EQ(cfg.RecordTime, 5);

  cfg.SetUserDataDir("bob");
  const std::string bob = program_ + "Operators/bob/";
  EXPECT_EQ(cfg.UserDataDir, bob);
  EXPECT_EQ(cfg.iniUserGeneral.get(), general);
  EXPECT_EQ(cfg.iniUserShortKey.get(), shortKeys);
  EXPECT_EQ(general->path, bob + "UserLogin.ini");
  EXPECT_EQ(shortKeys->path, bob + "UserLogin.ini");
  // The fixture's program folder gives 5, so 10 proves that the operator's values were read again
  // and not only the path changed.
  EXPECT_EQ(cfg.RecordTime, 10);
  EXPECT_EQ(cfg.Tavix_AutoStartTask, 1);
  EXPECT_EQ(cfg.ShortKeyCount, 1);
  EXPECT_EQ(cfg.ShortKey_ItemName[0], "Lock");
  // The previous operator had two short keys and bob has one. The second entry must be cleared, or
  // the old operator's key name would remain in it.
  EXPECT_EQ(cfg.ShortKey_ItemName[1], "");
  EXPECT_EQ(cfg.DeviceFile, bob + "device.xml");
  EXPECT_EQ(cfg.RecordListFile, bob + "RecordList.db");
  EXPECT_EQ(cfg.ExtScrLastStateFile, bob + "ExtScrLastState.xml");
  // Together with UserInfoFile this stays in the program folder for every operator, while the
  // device, record list, last state and map files move along.
  EXPECT_EQ(cfg.ExtScrCfgFile, program_ + "ExtScrCfg.xml");
  EXPECT_EQ(cfg.UserInfoFile, program_ + "UserInfo.XML");
  EXPECT_EQ(cfg.EMapFile, bob + "EMap.XML");

  // An operator without a folder and an unknown name keep the current folder.
  cfg.SetUserDataDir("eve");
  EXPECT_EQ(cfg.UserDataDir, bob);
  cfg.SetUserDataDir("nobody");
  EXPECT_EQ(cfg.UserDataDir, bob);
  // A full path is used unchanged.
  cfg.SetUserDataDir("abs");
  EXPECT_EQ(cfg.UserDataDir, program_ + "Elsewhere/");
  // The super user's name and an empty name give the program folder.
  cfg.SetUserDataDir("bob");
  cfg.SetUserDataDir("");
  EXPECT_EQ(cfg.UserDataDir, program_);
  EXPECT_EQ(cfg.RecordTime, 5);
  cfg.SetUserDataDir("bob");
  // Bob is selected again first, so that the return to the program folder by the super user's name
  // is a real change and not left over from the empty name.
  cfg.SetUserDataDir("admin");
  EXPECT_EQ(cfg.UserDataDir, program_);
  EXPECT_EQ(cfg.iniUserGeneral.get(), general);
}

// ---- Saving

TEST(ClientConfigSaveTest, SaveWritesExactlyTheSpecifiedKeys) {
  // VideoWndMax=37 loads as 36 but must still read 37 afterwards, because the save does not write
  // that key. The comment, the unknown key and the foreign section show that the save edits the
  // file in place and does not rebuild it.
  const std::string mainText =
      "; keep me\n[Version_Info]\nVersion=9.9\nVideoWndMax=37\nNetworkRateType=3\nOther=x\n"
      "[Foreign]\nA = b \n";
  const std::string opText = "[Login_Info]\nTaskNoticeFontName=Mono\nRecordTime=7\n[ShortKey]\nShortKeyCount=2\n"
                             "ShortKey_ItemName1=One\nShortKey_ItemName2=Two\nShortKey_KeyValue2=5\n";
  const std::string program = test::MakeProgramFolder(mainText, opText);
  const std::string mainFile = program + "Tavix_Config.ini";
  const std::string opFile = program + "UserLogin.ini";
  {
    CClientConfig cfg(program);
    cfg.ShortKeyCount = 1;
    // The destructor saves a second time at the end of the block, so the checks below hold for two
    // saves in a row.
    cfg.SaveGeneral();
  }
  const std::set<std::string> version = {"Version", "VideoWndMax", "NetworkRateType", "Other",
                                         "Tavix_PasswordHashIterations",
                                         // written by the save
                                         "SUser_ID", "SUser_PSW", "Tavix_AutoStartup",
                                         "Tavix_ExclusiveWndForAlarmVideo", "Tavix_AlarmVideoSubWndCount",
                                         "Tavix_SupportAlarmInfoOutput", "Tavix_AlarmInfoOutputPort",
                                         "Tavix_InitiativeListenIP", "Tavix_InitiativeListenPort",
                                         "Tavix_PlayBackAllChannel", "Tavix_VerifyPSW"};
  EXPECT_EQ(KeysOf(mainFile, "Version_Info"), version);
  // The general save writes only this one login key to the main file. User name, check mark and
  // token are left to SaveRememberedLogin.
  EXPECT_EQ(KeysOf(mainFile, "Login_Info"), (std::set<std::string>{"TavixAutoLogin"}));
  EXPECT_EQ(KeysOf(mainFile, "Language"), (std::set<std::string>{"DefaultLanguage"}));
  EXPECT_EQ(KeysOf(mainFile, "SkinStyle"), std::set<std::string>{});
  EXPECT_EQ(KeysOf(mainFile, "SpecialSetting"), std::set<std::string>{});
  const std::string text = test::ReadFile(mainFile);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: the first lines must be unchanged and in their old order, with new keys added after
  // them.
  EXPECT_EQ(text.rfind("; keep me\n[Version_Info]\nVersion=9.9\nVideoWndMax=37\nNetworkRateType=3\nOther=x\n", 0), 0u)
      << text;
  // The spaces around the equals sign and at the end of the line must survive too.
  EXPECT_NE(text.find("[Foreign]\nA = b \n"), std::string::npos) << text;

  std::set<std::string> op = {"Tavix_ShowAllDevHealthDlg", "CapturePicDefalutDir", "CapturePicFileNameRule",
                              "RecordDefalutDir", "RecordFileNameRule", "DownLoadFileNameRule", "RecordTime",
                              "DefaultOutSpreadItem", "MaxAlarmRecordInfo", "DevInfoShowAlarm1", "DevInfoShowAlarm2",
                              "DevInfoRefashInterval", "AlarmRecRefashInterval", "Tavix_AutoStartRecordPlan",
                              "Tavix_AutoStartScheme", "Tavix_AutoStartTask", "Tavix_StartSchemeName",
                              "Tavix_StartTaskName", "Tavix_AutoStartLastRun", "Tavix_StartSchemeTaskName",
                              "Tavix_AutoInitVDC", "Tavix_AutoLoginDevice", "Tavix_AutoShowAlarmInfoDlg",
                              "AddNotDefendAlarmInfoToRecord", "SaveLastMonitorState", "Tavix_DefineAllAarm",
                              "PreviewPictureMode", "AutoReLogin", "DriveFreeSpaceLimit", "AutoSyncDeviceTime",
                              "SyncTimeRestartDevice", "AutoSyncTime_Hour", "AutoSyncTime_Minute",
                              "AutoSyncTime_Second",
                              // not written by the program, kept from the file
                              "TaskNoticeFontName"};
  // The weekday keys are numbered from 0 to 6, unlike the languages and short keys, which start at
  // 1.
  for (int day = 0; day < 7; ++day) op.insert("SyncTime_WeekEnable" + std::to_string(day));
  EXPECT_EQ(KeysOf(opFile, "Login_Info"), op);
  EXPECT_EQ(platform::GetPrivateProfileString("Login_Info", "RecordTime", "", 64, opFile), "7");
  // The operator file did not contain this key, so the save writes loaded defaults out as well.
  EXPECT_EQ(platform::GetPrivateProfileString("Login_Info", "DevInfoRefashInterval", "", 64, opFile), "3");
  // Saving one short key leaves the second entry's keys in the file.
  EXPECT_EQ(platform::GetPrivateProfileString("ShortKey", "ShortKeyCount", "", 64, opFile), "1");
  EXPECT_EQ(platform::GetPrivateProfileString("ShortKey", "ShortKey_ItemName2", "", 64, opFile), "Two");
  EXPECT_EQ(platform::GetPrivateProfileString("ShortKey", "ShortKey_KeyValue2", "", 64, opFile), "5");
}

TEST(ClientConfigSaveTest, LastSyncTimeHasItsOwnOperations) {
  const std::string program = test::MakeProgramFolder();
  CClientConfig cfg(program);
  cfg.LastSyncTime_Year = 2026;
  cfg.LastSyncTime_Second = 59;
  cfg.SaveLastSyncTime();
  // Cleared in memory so that the 2026 below can only come from the file.
  cfg.LastSyncTime_Year = 0;
  cfg.LoadLastSyncTime();
  EXPECT_EQ(cfg.LastSyncTime_Year, 2026);
  EXPECT_EQ(cfg.LastSyncTime_Second, 59);
  // Differs from the 2026 in the file on purpose: if LoadAll read the sync time, the value would
  // change back.
  cfg.LastSyncTime_Year = 1;
  cfg.LoadAll(true);  // the general load leaves them alone
  EXPECT_EQ(cfg.LastSyncTime_Year, 1);
}

TEST(ClientConfigSaveTest, RememberedLoginNeverStoresAPassword) {
  const std::string program = test::MakeProgramFolder();
  {
    CClientConfig cfg(program);
    cfg.Check = 1;
    cfg.UserName = "bob";
    cfg.PassWord = "bobpw";
    cfg.LoginToken = "0123abcd";
    cfg.SaveRememberedLogin();
  }
  const std::string text = test::ReadFile(program + "Tavix_Config.ini");
  // Searches the whole file text outside the sealed values and not a single key, so the password
  // would be found under any key or section.
  EXPECT_EQ(test::WithoutSealedValues(text).find("bobpw"), std::string::npos) << text;
  // A second object sees only what reached the file: the token comes back, the password does not.
  CClientConfig cfg(program);
  EXPECT_EQ(cfg.Check, 1);
  EXPECT_EQ(cfg.UserName, "bob");
  EXPECT_EQ(cfg.LoginToken, "0123abcd");
  EXPECT_EQ(cfg.PassWord, "");
}

// ---- The process-wide object

TEST(ClientConfigInstanceTest, InstanceIsCreatedOnceAndDestroyForgetsIt) {
  CClientConfig::Destroy();  // nothing to destroy
  const std::string program = test::MakeProgramFolder();
  const char* oldHome = getenv("TAVIX_HOME");
  // Copied at once, because the pointer from getenv may become invalid when setenv changes the
  // variable.
  const std::string savedHome = oldHome ? oldHome : "";
  // Has to be set before the first call of Instance, which takes the program folder from it when
  // it creates the object.
  ASSERT_EQ(setenv("TAVIX_HOME", program.c_str(), 1), 0);
  CClientConfig* first = CClientConfig::Instance();
  EXPECT_EQ(first->ProgramDir, program);
  EXPECT_EQ(CClientConfig::Instance(), first);
  EXPECT_EQ(platform::GetProcessSlot(platform::ProcessSlot::ClientConfig), first);
  first->Tavix_AlarmVideoSubWndCount = 9;
  CClientConfig::Destroy();
  // Destroying saved the general settings.
  EXPECT_EQ(platform::GetPrivateProfileInt("Version_Info", "Tavix_AlarmVideoSubWndCount", 0, program + "Tavix_Config.ini"),
            9);
  CClientConfig* second = CClientConfig::Instance();
  EXPECT_EQ(second->Tavix_AlarmVideoSubWndCount, 9);
  CClientConfig::Destroy();
  setenv("TAVIX_HOME", savedHome.c_str(), 1);
}

// The object lives in the platform library's process slot, so a second module that links
// the configuration library finds the same one there.
TEST(ClientConfigInstanceTest, InstanceIsTheObjectInTheProcessSlot) {
  // Empties the slot first; an object left there would be replaced below without being deleted or
  // saved.
  CClientConfig::Destroy();
  const std::string program = test::MakeProgramFolder();
  // Ownership passes to the slot: Destroy deletes the object, so the test must not do it and must
  // not use the pointer afterwards.
  auto* placed = new CClientConfig(program);
  placed->Tavix_AlarmVideoSubWndCount = 6;
  platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, placed);
  EXPECT_EQ(CClientConfig::Instance(), placed);
  CClientConfig::Destroy();  // deletes the placed object, which saves
  EXPECT_EQ(platform::GetProcessSlot(platform::ProcessSlot::ClientConfig), nullptr);
  EXPECT_EQ(platform::GetPrivateProfileInt("Version_Info", "Tavix_AlarmVideoSubWndCount", 0, program + "Tavix_Config.ini"),
            6);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// ---- The shipped main settings file

TEST(ShippedSettingsTest, ShippedMainFileHoldsEveryDefault) {
  const std::filesystem::path shipped =
      std::filesystem::path(TAVIX_SOURCE_DIR) / "resources" / "Tavix_Config.ini";
  const std::string program = test::MakeTempDir("shipped").string() + "/";
  std::filesystem::copy_file(shipped, program + "Tavix_Config.ini");
  CClientConfig loaded(program);
  // A folder without settings files gives the built-in defaults to compare with, so the expected
  // values need not be repeated here.
  CClientConfig defaults(test::MakeTempDir("none").string() + "/");
  // Goes through the program's own key table, so a setting added there is compared without a
  // change to this test. Keys of the operator file are skipped because only the main file was
  // copied.
  for (const SettingKey& entry : GeneralSettingKeys()) {
    if (entry.file != SettingKey::File::Main) continue;
    // The grid's idle picture and the product's names and version are the shipped values
    // that are not defaults.
    static const std::set<std::string> kShippedValues = {"Tavix_WndPic", "Tavix_WndPic_Size", "Version",
                                                         "VersionDate", "Tavix_FullName", "Tavix_ShortName"};
    if (kShippedValues.count(entry.key) != 0) continue;
    // get_if returns a pointer to the stored pointer to member, or null if the entry has another
    // type. The first star in "loaded.**text" belongs to the ".*" operator and the second
    // dereferences that pointer. Entries that are neither text nor int are not compared.
    if (const auto* text = std::get_if<std::string ClientSettings::*>(&entry.member)) {
      EXPECT_EQ(loaded.**text, defaults.**text) << entry.key;
    } else if (const auto* number = std::get_if<int ClientSettings::*>(&entry.member)) {
      EXPECT_EQ(loaded.**number, defaults.**number) << entry.key;
    }
  }
  // The shipped file's keys are all known to the program or to the skin readers.
  EXPECT_EQ(loaded.SUser_ID, "admin");
  EXPECT_TRUE(VerifyPassword(loaded.SUser_PSWHash, loaded.SUser_PSW, "qelvo"));
  EXPECT_EQ(loaded.SpecialSettings.PresetMaxValue, 128);
  EXPECT_EQ(loaded.MainLayoutLook.VideoCtlBGColor, defaults.MainLayoutLook.VideoCtlBGColor);
  // Language 1 is English, with its skin folder and language file.
  EXPECT_EQ(loaded.LanguageCount, 1);
  EXPECT_EQ(loaded.LanguageName[0], "English");
  EXPECT_EQ(loaded.CurSkinFileDir, program + "Skin/English/");
  EXPECT_EQ(loaded.CurLanguageFilePath, program + "Skin/English/English.lng");
  // Only the ini file was copied to the program folder, so the language file itself is looked for
  // in the source tree.
  EXPECT_TRUE(std::filesystem::exists(shipped.parent_path() / "Skin" / "English" / "English.lng"));
  EXPECT_EQ(loaded.Tavix_WndPic, program + "Skin/English/idle_window.bmp");
  EXPECT_EQ(loaded.Tavix_WndPic_Size, "192,144");
  // Lowered only after the comparisons, so that it cannot hide a difference in this setting. It
  // speeds up the save that each of the two destructors makes.
  loaded.Tavix_PasswordHashIterations = 1000;
  defaults.Tavix_PasswordHashIterations = 1000;
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A skin folder and language file the program folder lacks come from the module folder's
// resources/; a language file placed in the program folder overrides the shipped one.
TEST(ShippedFilesTest, SkinAndLanguageFilesFallBackToTheShippedResources) {
  const std::string program = test::CopyProgramFixture("empty");
  // The module folder is shared by all runs of this test binary, and the process id keeps runs at
  // the same time from using or deleting each other's folder.
  const std::string name = "Shipped-" + std::to_string(::getpid());
  const fs::path shipped = fs::path(platform::ModuleFolder()) / "resources" / "Skin" / name;
  // Removes the folder on every way out of the test, including an exception. The error_code form
  // of remove_all reports failure without throwing, which matters because an exception leaving a
  // destructor would end the process.
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code error;
      fs::remove_all(path, error);
    }
  } cleanup{shipped};
  fs::create_directories(shipped);
  { std::ofstream(shipped / "Test.lng") << "[String]\n"; }
  const std::string ini = program + "Tavix_Config.ini";
  platform::WritePrivateProfileString("Language", "LanguageCount", "1", ini);
  platform::WritePrivateProfileString("Language", "DefaultLanguage", "1", ini);
  // The path is relative to the program folder, where no such directory exists yet, so the first
  // load has to fall back to the shipped one.
  platform::WritePrivateProfileString("Language", "SkinFileDir1", ".\\Skin\\" + name + "\\", ini);
  platform::WritePrivateProfileString("Language", "LanguageFilePath1", "Test.lng", ini);
  {
    CClientConfig cfg(program);
    EXPECT_EQ(cfg.CurSkinFileDir, shipped.string() + "/");
    EXPECT_EQ(cfg.CurLanguageFilePath, (shipped / "Test.lng").string());
  }
  // Same skin name, now below the program folder. The settings stay unchanged, so the different
  // result comes from the new file alone.
  const fs::path own = fs::path(program) / "Skin" / name;
  fs::create_directories(own);
  { std::ofstream(own / "Test.lng") << "[String]\n"; }
  // A new object is built because the file paths are worked out during loading; the first one had
  // settled on the shipped file.
  CClientConfig cfg(program);
  EXPECT_EQ(cfg.CurLanguageFilePath, (own / "Test.lng").string());
}

}  // namespace
}  // namespace tavix
