// The files the general settings dialog saves, byte for byte: a seeded configuration
// (values the lists do not offer, a switch stored as 2 that the settings read as off, a
// second language) saved
// unchanged, and saved again after a set of edits, each against the files kept in
// fixtures/. The program folder is written as "{program}/" there.
#include <QAbstractButton>
#include <QDateTime>
#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/BuildPaths.h"
#include "tests/View/settings/ConfigDialogsFixture.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/DateTimePicker.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;
using namespace sysconfig;

struct Seed {
  bool mainFile;
  const char* section;
  const char* key;
  std::string value;
};

class SystemConfigFilesTest : public ConfigDialogsFixture {
 public:
  void SeedAndOpen() {
    const std::string pics = Program() + "pics/";
    const std::string recs = Program() + "rec1/;" + Program() + "rec2/;";
    const char* V = "Version_Info";
    const char* L = "Login_Info";
    const std::vector<Seed> seeds = {
        // The built-in password hashed once: a fresh hash would take a fresh salt.
        {true, V, "SUser_PSW", "$pbkdf2-sha256$1000$458e4fb4be1bf36b991b3261eb0f56b2$"
                               "64f58ddb0025a0004c14665172809216897f890b95aaa7d0abbe9e01f401cb1e"},
        // The device search stays on loopback, as in every test.
        {true, V, "Tavix_LanSearchIP", "127.0.0.1"},
        {true, "Language", "LanguageCount", "2"},
        {true, "Language", "LanguageName2", "Second"},
        {true, "Language", "DefaultLanguage", "2"},
        {true, V, "Tavix_VerifyPSW", "0"},
        {true, V, "Tavix_ExclusiveWndForAlarmVideo", "1"},
        {true, V, "Tavix_AlarmVideoSubWndCount", "5"},  // not offered: none selected
        {true, V, "Tavix_AlarmInfoOutputPort", "40001"},
        {true, V, "Tavix_SupportAlarmInfoOutput", "1"},
        {true, V, "Tavix_InitiativeListenPort", "38000"},
        {true, L, "TavixAutoLogin", "1"},
        {false, L, "Tavix_AutoLoginDevice", "1"},
        {false, L, "Tavix_AutoInitVDC", "0"},
        {false, L, "Tavix_AutoStartRecordPlan", "2"},
        {false, L, "Tavix_AutoShowAlarmInfoDlg", "1"},
        {false, L, "Tavix_ShowAllDevHealthDlg", "0"},
        {false, L, "DefaultOutSpreadItem", "3"},
        {false, L, "PreviewPictureMode", "0"},
        {false, L, "DevInfoShowAlarm1", "8455"},  // left without a selection
        {false, L, "DevInfoShowAlarm2", "100"},   // unknown: the first entry
        {false, L, "CapturePicDefalutDir", pics},
        {false, L, "CapturePicFileNameRule", "{Y4}_pic.JPG"},
        {false, L, "RecordDefalutDir", recs},
        {false, L, "RecordFileNameRule", "{Y4}.Tvr"},
        {false, L, "DownLoadFileNameRule", "{Y4}_dl.tvr"},
        {false, L, "RecordTime", "7"},  // not offered
        {false, L, "DriveFreeSpaceLimit", "800"},
        {false, L, "MaxAlarmRecordInfo", "2000"},
        {false, L, "AlarmRecRefashInterval", "10"},
        {false, L, "AddNotDefendAlarmInfoToRecord", "1"},
        {false, L, "AutoReLogin", "0"},
        {false, L, "SyncTimeRestartDevice", "1"},
        {false, L, "AutoSyncDeviceTime", "1"},
        {false, L, "AutoSyncTime_Hour", "5"},
        {false, L, "AutoSyncTime_Minute", "6"},
        {false, L, "AutoSyncTime_Second", "7"},
        {false, L, "SyncTime_WeekEnable0", "1"},
        {false, L, "SyncTime_WeekEnable3", "1"},
        {false, L, "Tavix_AutoStartScheme", "0"},
        {false, L, "Tavix_AutoStartTask", "1"},
        {false, L, "Tavix_StartTaskName", "Gone"},
    };
    LoginAs("admin", "qelvo");
    for (const Seed& s : seeds) Write(s.mainFile ? MainIni() : UserIni(), s.section, s.key, s.value);
    Reload();
    Config().LoadLanguages();
    Open();
  }

  // A saved file with the program folder written as "{program}/"; a copy goes to the
  // artefacts, from where a changed fixture is taken after review.
  std::string Saved(const std::string& file, const std::string& name) {
    std::string bytes = ReadFile(file);
    const std::string program = Program();
    for (size_t at = bytes.find(program); at != std::string::npos; at = bytes.find(program, at)) {
      bytes.replace(at, program.size(), "{program}/");
    }
    WriteFile(fs::path(SettingsArtefactDir()) / name, bytes);
    return bytes;
  }
  std::string Fixture(const std::string& name) {
    const fs::path path = fs::path(TAVIX_SOURCE_DIR) / "tests" / "View" / "settings" / "fixtures" / name;
    EXPECT_TRUE(fs::exists(path)) << path;
    return ReadFile(path);
  }
  void ExpectFilesAsFixtures(const std::string& stem) {
    EXPECT_EQ(Saved(MainIni(), stem + "_Tavix_Config.ini"), Fixture(stem + "_Tavix_Config.ini"));
    EXPECT_EQ(Saved(UserIni(), stem + "_UserLogin.ini"), Fixture(stem + "_UserLogin.ini"));
  }
  // Clicks a box as the operator does: it must be shown and enabled.
  void Click(int id) {
    auto* box = Dlg().Item<QAbstractButton>(id);
    ASSERT_NE(box, nullptr) << id;
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << id;
    box->click();
  }
};

TEST_F(SystemConfigFilesTest, SavedUnchangedTheFilesAreAsBefore) {
  SeedAndOpen();
  const QImage shot = Dlg().grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString(SettingsArtefactDir() + "/system_config_seeded.png")));
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_TRUE(Boxes().empty());
  ExpectFilesAsFixtures("unchanged");
}

TEST_F(SystemConfigFilesTest, SavedAfterEditsTheFilesHoldTheEdits) {
  SeedAndOpen();
  for (int id : {kVerifyPassword, kAutoLogin, kLoginAllDevice, kInitDecodeCard, kAutoRecordPlan, kAutoShowAlarmDlg,
                 kHealthReport, kPreviewMode, kDisarmedToRecord, kSunday, kSunday + 1, kSunday + 6,
                 kRestartDevice, kExclusiveAlarmWnd, kExclusiveAlarmWnd, kAlarmOutput, kAutoTask, kAutoScheme}) {
    Click(id);
  }
  Dlg().CheckDlgButton(kReLogin, 1);  // kept in the form, never shown
  const std::vector<std::pair<int, int>> selections = {
      {kLanguage, 0}, {kRightBarItem, 1}, {kRecordTime, 10}, {kShowAlarm1, 2}, {kShowAlarm2, 4}, {kAlarmWndCount, 5}};
  for (const auto& [id, index] : selections) ASSERT_TRUE(Dlg().SetCurSel(id, index)) << id;
  const std::vector<std::pair<int, std::string>> texts = {
      {kPicturePath, Program() + "pics2/"}, {kPictureRule, "{D2}.BMP"}, {kRecordPath, Program() + "rec3/;"},
      {kRecordRule, "{M2}.Tvr"}, {kDownloadRule, "{D2}_dl.tvr"}, {kFreeSpace, "1200"}, {kAlarmMaxCount, "3000"},
      {kRefreshInterval, "0"}, {kListenPort, "38001"}, {kAlarmOutputPort, "40002"}};
  for (const auto& [id, text] : texts) ASSERT_TRUE(Dlg().SetItemText(id, text)) << id;
  auto* picker = Dlg().Item<ui::DateTimePicker>(kSyncTime);
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->SetDate(QDateTime(QDate(2000, 1, 1), QTime(21, 30, 45))));
  skin.script.QueueMessageBoxAnswer(platform::IDOK);  // the restart question
  ASSERT_TRUE(Dlg().OnSave());
  ExpectFilesAsFixtures("edited");
}

// Values only code puts into the settings: a box is on for 1 alone, the task box is off
// while a scheme starts, the clock parts are clamped into their ranges.
TEST_F(SystemConfigFilesTest, OnlyOneTurnsABoxOnAndTheSyncTimeIsClamped) {
  LoginAs("admin", "qelvo");
  Config().Tavix_AutoStartRecordPlan = 2;
  Config().Tavix_VerifyPSW = -1;
  Config().SyncTime_WeekEnable = {1, 2, 0, 0, 0, 0, 1};
  Config().Tavix_AutoStartScheme = 1;
  Config().Tavix_AutoStartTask = 1;
  Config().AutoSyncTime_Hour = 30;
  Config().AutoSyncTime_Minute = -4;
  Config().AutoSyncTime_Second = 61;
  Open();
  const std::vector<std::pair<int, int>> boxes = {{kAutoRecordPlan, 0}, {kVerifyPassword, 0}, {kSunday, 1},
                                                  {kSunday + 1, 0},     {kSunday + 6, 1},     {kAutoScheme, 1},
                                                  {kAutoTask, 0}};
  for (const auto& [id, checked] : boxes) EXPECT_EQ(Dlg().IsDlgButtonChecked(id), checked) << id;
  EXPECT_EQ(Dlg().Item<ui::DateTimePicker>(kSyncTime)->GetDate().time(), QTime(23, 0, 59));
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_EQ(Config().Tavix_AutoStartRecordPlan, 0);
  EXPECT_EQ(Config().SyncTime_WeekEnable, (std::array<int, 7>{1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Config().Tavix_AutoStartTask, 0);
  EXPECT_EQ(Config().AutoSyncTime_Hour * 3600 + Config().AutoSyncTime_Minute * 60 + Config().AutoSyncTime_Second,
            23 * 3600 + 59);
}

}  // namespace
}  // namespace tavix::test
