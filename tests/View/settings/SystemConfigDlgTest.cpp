// The general settings dialog over a fresh program folder: every field from the settings
// files into the controls and back, the validation bounds, the restart question, the
// rights it checks, the autostart entry, the hot keys, the start choices and the host
// calls.
#include <QComboBox>
#include <QDateTime>
#include <QKeySequenceEdit>
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "View/settings/CMultiDirDlg.h"
#include "config/LogQuery.h"
#include "platform/Clock.h"
#include "platform/Autostart.h"
#include "tests/View/settings/ConfigDialogsFixture.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/HotKeys.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;
using namespace sysconfig;

// Drives the settings dialog from stored files to controls and back. A test typically writes the
// ini files, logs in, opens the dialog, changes controls through these helpers and calls OnSave(),
// then looks at the files, the message boxes and the calls recorded by the host double. Answers to
// message boxes have to be queued before the call that raises them. The helpers are public because
// the lambdas in the field table reach them through a SystemConfigDlgTest reference, which
// protected access would not allow.
class SystemConfigDlgTest : public ConfigDialogsFixture {
 public:
  std::string Text(int id) { return Dlg().GetItemText(id); }
  std::string Checked(int id) { return std::to_string(Dlg().IsDlgButtonChecked(id)); }
  // Clicks a box the operator can reach; sets one the form hides or disables.
  void Toggle(int id) {
    auto* box = Dlg().Item<QAbstractButton>(id);
    ASSERT_NE(box, nullptr) << id;
    // A real click also runs whatever the dialog does when the box changes, such as enabling other
    // controls. QAbstractButton ignores click() while disabled, so the other branch writes the
    // opposite state directly.
    if (box->isVisible() && box->isEnabled()) {
      box->click();
    } else {
      Dlg().CheckDlgButton(id, box->isChecked() ? 0 : 1);
    }
  }
  void SetSyncTime(int hour, int minute, int second) {
    auto* picker = Dlg().Item<ui::DateTimePicker>(kSyncTime);
    // The date is only a carrier; SyncTime() reads back nothing but the time.
    ASSERT_TRUE(picker->SetDate(QDateTime(QDate(2000, 1, 1), QTime(hour, minute, second))));
  }
  QTime SyncTime() { return Dlg().Item<ui::DateTimePicker>(kSyncTime)->GetDate().time(); }
  // Both files in one text, so a single comparison shows a change in either.
  std::string Files() { return ReadFile(MainIni()) + "\n----\n" + ReadFile(UserIni()); }
};

// ---- round trip -------------------------------------------------------------------------

struct Field {
  const char* key;
  bool mainFile;       // Version_Info or Login_Info of the main file; else the operator's file
  const char* section;
  std::string seed;    // stored before the dialog opens
  // What the control shows is kept apart from what is stored, because some lists show something
  // else: the stored alarm code 8450 appears as the translated "Motion Alarm", and the stored
  // right bar item 2 is list index 1.
  std::function<std::string(SystemConfigDlgTest&)> shown;
  std::string shownExpected;
  std::function<void(SystemConfigDlgTest&)> edit;
  std::string saved;   // stored after OK
};

// Goes over one table four times: store the seeds, compare the filled controls, edit, and compare
// the files after OK. Each row's saved value differs from its seed, so a field that is not written
// back cannot pass unnoticed. A new setting needs one more row here.
TEST_F(SystemConfigDlgTest, EveryFieldRoundTripsThroughBothSettingsFiles) {
  const std::string pics = Program() + "pics/", pics2 = Program() + "pics2/";
  const std::string recs = Program() + "rec1/;" + Program() + "rec2/;", recs2 = Program() + "rec3/;";
  // These helpers build the table's functions. The inner lambdas capture by value, because they
  // are called long after the helper has returned.
  auto box = [](int id) { return [id](SystemConfigDlgTest& t) { return t.Checked(id); }; };
  auto toggle = [](int id) { return [id](SystemConfigDlgTest& t) { t.Toggle(id); }; };
  auto text = [](int id) { return [id](SystemConfigDlgTest& t) { return t.Text(id); }; };
  auto setText = [](int id, std::string value) {
    return [id, value](SystemConfigDlgTest& t) { ASSERT_TRUE(t.Dlg().SetItemText(id, value)); };
  };
  auto select = [](int id, int index) {
    return [id, index](SystemConfigDlgTest& t) { ASSERT_TRUE(t.Dlg().SetCurSel(id, index)); };
  };
  auto time = [](int part) {
    return [part](SystemConfigDlgTest& t) {
      const QTime now = t.SyncTime();
      return std::to_string(part == 0 ? now.hour() : part == 1 ? now.minute() : now.second());
    };
  };
  auto setTime = [](int part, int value) {
    return [part, value](SystemConfigDlgTest& t) {
      // Replaces one part and keeps the other two, so the three time rows build on each other:
      // 05:06:07 becomes 21:06:07, then 21:30:07, then 21:30:45.
      const QTime now = t.SyncTime();
      t.SetSyncTime(part == 0 ? value : now.hour(), part == 1 ? value : now.minute(), part == 2 ? value : now.second());
    };
  };
  const char* V = "Version_Info";
  const char* L = "Login_Info";
  // Rows are edited from top to bottom. The sync switch stands last, so the restart, time and
  // weekday rows are edited while it is still on. The select rows give a list index, not a value:
  // index 4 of the alarm list is stored as 8453, since its first item is 8449.
  const std::vector<Field> fields = {
      {"Tavix_VerifyPSW", true, V, "0", box(kVerifyPassword), "0", toggle(kVerifyPassword), "1"},
      {"Tavix_AutoStartup", true, V, "0", box(kAutoStartup), "0", toggle(kAutoStartup), "1"},
      {"TavixAutoLogin", true, L, "1", box(kAutoLogin), "1", toggle(kAutoLogin), "0"},
      {"Tavix_ExclusiveWndForAlarmVideo", true, V, "0", box(kExclusiveAlarmWnd), "0", toggle(kExclusiveAlarmWnd), "1"},
      {"Tavix_AlarmVideoSubWndCount", true, V, "9", text(kAlarmWndCount), "9", select(kAlarmWndCount, 4), "25"},
      {"Tavix_AlarmInfoOutputPort", true, V, "40001", text(kAlarmOutputPort), "40001", setText(kAlarmOutputPort, "40002"), "40002"},
      {"Tavix_SupportAlarmInfoOutput", true, V, "1", box(kAlarmOutput), "1", toggle(kAlarmOutput), "0"},
      {"Tavix_InitiativeListenPort", true, V, "38000", text(kListenPort), "38000", setText(kListenPort, "38001"), "38001"},
      {"Tavix_AutoLoginDevice", false, L, "1", box(kLoginAllDevice), "1", toggle(kLoginAllDevice), "0"},
      {"Tavix_AutoInitVDC", false, L, "1", box(kInitDecodeCard), "1", toggle(kInitDecodeCard), "0"},
      {"Tavix_AutoStartRecordPlan", false, L, "0", box(kAutoRecordPlan), "0", toggle(kAutoRecordPlan), "1"},
      {"Tavix_AutoShowAlarmInfoDlg", false, L, "1", box(kAutoShowAlarmDlg), "1", toggle(kAutoShowAlarmDlg), "0"},
      {"Tavix_ShowAllDevHealthDlg", false, L, "1", box(kHealthReport), "1", toggle(kHealthReport), "0"},
      {"DefaultOutSpreadItem", false, L, "2", [](SystemConfigDlgTest& t) { return std::to_string(t.Dlg().GetCurSel(kRightBarItem)); },
       "1", select(kRightBarItem, 2), "3"},
      {"PreviewPictureMode", false, L, "0", box(kPreviewMode), "0", toggle(kPreviewMode), "1"},
      {"DevInfoShowAlarm1", false, L, "8450", text(kShowAlarm1), Translated("Motion Alarm"), select(kShowAlarm1, 4), "8453"},
      {"DevInfoShowAlarm2", false, L, "8449", text(kShowAlarm2), Translated("External Alarm"), select(kShowAlarm2, 1), "8450"},
      {"CapturePicDefalutDir", false, L, pics, text(kPicturePath), pics, setText(kPicturePath, pics2), pics2},
      {"CapturePicFileNameRule", false, L, "{Y4}_pic.BMP", text(kPictureRule), "{Y4}_pic.BMP", setText(kPictureRule, "{D2}.BMP"), "{D2}.BMP"},
      {"RecordDefalutDir", false, L, recs, text(kRecordPath), recs, setText(kRecordPath, recs2), recs2},
      {"RecordFileNameRule", false, L, "{Y4}.Tvr", text(kRecordRule), "{Y4}.Tvr", setText(kRecordRule, "{M2}.Tvr"), "{M2}.Tvr"},
      {"DownLoadFileNameRule", false, L, "{Y4}_dl.tvr", text(kDownloadRule), "{Y4}_dl.tvr", setText(kDownloadRule, "{D2}_dl.tvr"), "{D2}_dl.tvr"},
      {"RecordTime", false, L, "15", text(kRecordTime), "15", select(kRecordTime, 5), "30"},
      {"DriveFreeSpaceLimit", false, L, "800", text(kFreeSpace), "800", setText(kFreeSpace, "1200"), "1200"},
      {"MaxAlarmRecordInfo", false, L, "2000", text(kAlarmMaxCount), "2000", setText(kAlarmMaxCount, "3000"), "3000"},
      {"AlarmRecRefashInterval", false, L, "10", text(kRefreshInterval), "10", setText(kRefreshInterval, "0"), "0"},
      {"AddNotDefendAlarmInfoToRecord", false, L, "1", box(kDisarmedToRecord), "1", toggle(kDisarmedToRecord), "0"},
      {"AutoReLogin", false, L, "1", box(kReLogin), "1", toggle(kReLogin), "0"},
      {"SyncTimeRestartDevice", false, L, "1", box(kRestartDevice), "1", toggle(kRestartDevice), "0"},
      {"AutoSyncTime_Hour", false, L, "5", time(0), "5", setTime(0, 21), "21"},
      {"AutoSyncTime_Minute", false, L, "6", time(1), "6", setTime(1, 30), "30"},
      {"AutoSyncTime_Second", false, L, "7", time(2), "7", setTime(2, 45), "45"},
      {"SyncTime_WeekEnable0", false, L, "1", box(kSunday), "1", toggle(kSunday), "0"},
      {"SyncTime_WeekEnable3", false, L, "0", box(kSunday + 3), "0", toggle(kSunday + 3), "1"},
      {"SyncTime_WeekEnable6", false, L, "0", box(kSunday + 6), "0", toggle(kSunday + 6), "1"},
      {"AutoSyncDeviceTime", false, L, "1", box(kAutoSyncTime), "1", toggle(kAutoSyncTime), "0"},
  };
  // The operator with the reboot right, in a data folder of its own.
  const std::string operatorIni = Program() + "op2/UserLogin.ini";
  // The operator's path is spelled out because UserIni() follows the login, which is still to
  // come; the check after LoginAs() confirms that both name the same file.
  for (const Field& f : fields) Write(f.mainFile ? MainIni() : operatorIni, f.section, f.key, f.seed);
  LoginAs("op2", "Secret_2");
  ASSERT_EQ(UserIni(), operatorIni);

  Open();
  // All rows are compared before the first edit, so an edit that affects another control cannot
  // disturb this pass.
  for (const Field& f : fields) EXPECT_EQ(f.shown(*this), f.shownExpected) << f.key << " as filled";
  for (const Field& f : fields) f.edit(*this);
  // Several starred items change in this save, yet one answer is enough, because the question is
  // asked once for the whole form.
  skin.script.QueueMessageBoxAnswer(platform::IDOK);  // the restart question
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_FALSE(Dlg().isVisible());
  for (const Field& f : fields) {
    EXPECT_EQ(Value(f.mainFile ? MainIni() : operatorIni, f.section, f.key), f.saved) << f.key;
  }
  // The operator's values did not go into the super user's file.
  EXPECT_EQ(Value(Program() + "UserLogin.ini", L, "DriveFreeSpaceLimit"), "<none>");

  // Read back by a fresh load, the dialog shows what was saved.
  Reload();
  // Samples one typed field, two lists and the combined time. The code 8453 must come back as its
  // label.
  Open();
  EXPECT_EQ(Text(kFreeSpace), "1200");
  EXPECT_EQ(Text(kRecordTime), "30");
  EXPECT_EQ(Text(kShowAlarm1), Translated("Sound Detect Alarm"));
  EXPECT_EQ(SyncTime(), QTime(21, 30, 45));
}

// Follows the side effects of a successful save with no starred change: the notice, the log row,
// the new capacity of the recent alarms, and the hidden window.
TEST_F(SystemConfigDlgTest, SaveAnnouncesLogsAppliesCapacityAndHides) {
  LoginAs("admin", "qelvo");
  Open();
  // Lies within the accepted 100 to 5000, and is looked for again as the capacity of the running
  // alarm list.
  Dlg().SetItemText(kAlarmMaxCount, "150");
  // The two clock readings enclose the save, so the logged times can be checked without knowing
  // the exact second.
  const time_t before = platform::WallTime();
  ASSERT_TRUE(Dlg().OnSave());
  const time_t after = platform::WallTime();
  const std::string notice = Translated(Config().SysCfg.Title.Text) + " " + Translated("Save succeed!");
  EXPECT_EQ(host.Count("PopupNotice " + Translated("Prompt:") + " " + notice), 1u);
  // The log row carries the time of the save, in that month's file.
  core->LogDb().Close();
  tm local{};
  localtime_r(&before, &local);
  LogQuery query;
  // The log is asked by calendar year and month, while tm counts years from 1900 and months from
  // 0.
  query.year = local.tm_year + 1900;
  query.month = local.tm_mon + 1;
  query.kind = 0;
  ASSERT_EQ(core->LogDb().Query(query), 0);
  // Must hold before results[0] is read below; it also shows that one save leaves one row.
  ASSERT_EQ(query.results.size(), 1u);
  EXPECT_EQ(query.results[0].information, notice);
  for (time_t at : {query.results[0].startTime, query.results[0].stopTime, query.results[0].updateTime}) {
    EXPECT_GE(at, before);
    EXPECT_LE(at, after);
  }
  EXPECT_EQ(core->RecentAlarms().Capacity(), 150);
  EXPECT_FALSE(Dlg().isVisible());
  EXPECT_TRUE(Boxes().empty()) << "no starred item changed: no question";
}

// ---- validation -------------------------------------------------------------------------

struct Bound {
  int control;
  std::string text;
  std::string message;  // empty: passes
  // Null in the refused rows, where no stored value is looked up.
  const char* key;      // where a passing value is stored (operator or main file)
  bool mainFile;
  // True where the save raises the restart question and so needs a queued answer. Refused rows
  // have false even for a starred control such as kAlarmOutputPort, because the refusal comes
  // first and the question is never reached.
  bool starred;
};

TEST_F(SystemConfigDlgTest, ValidationBoundsRefuseWithTheirMessageAndSaveNothing) {
  const std::string moreThan = Translated("Port can not be more than") + " 65535 !";
  const std::string lessThan = Translated("Port can not be less than") + " 1 !";
  const std::string freeSpace = Translated("Device free minimum capacity value must be more than 500!");
  const std::string count = Translated("Alarm record count between 100 - 5000!");
  const std::string refresh = Translated("Refresh interval between 0 - 5000!");
  // Most limits come in pairs around the edge: port 65535 passes and 65536 is refused, 1 passes
  // and 0 is refused, 100 alarm records pass and 99 are refused. An empty number is refused with
  // the message for a value that is too low. 99999999999 does not fit in 32 bits and must still be
  // refused as too large, not wrap into the range.
  const std::vector<Bound> bounds = {
      {kListenPort, "65535", "", "Tavix_InitiativeListenPort", true, false},
      {kListenPort, "65536", moreThan, nullptr, true, false},
      {kListenPort, "1", "", "Tavix_InitiativeListenPort", true, false},
      {kListenPort, "0", lessThan, nullptr, true, false},
      {kListenPort, "", lessThan, nullptr, true, false},
      {kAlarmOutputPort, "65535", "", "Tavix_AlarmInfoOutputPort", true, true},
      {kAlarmOutputPort, "65536", moreThan, nullptr, true, false},
      {kAlarmOutputPort, "0", lessThan, nullptr, true, false},
      {kFreeSpace, "499", freeSpace, nullptr, false, false},
      {kFreeSpace, "500", "", "DriveFreeSpaceLimit", false, false},
      {kFreeSpace, "", freeSpace, nullptr, false, false},
      {kAlarmMaxCount, "99", count, nullptr, false, false},
      {kAlarmMaxCount, "100", "", "MaxAlarmRecordInfo", false, false},
      {kAlarmMaxCount, "5000", "", "MaxAlarmRecordInfo", false, false},
      {kAlarmMaxCount, "5001", count, nullptr, false, false},
      {kAlarmMaxCount, "99999999999", count, nullptr, false, false},
      {kRefreshInterval, "0", "", "AlarmRecRefashInterval", false, true},
      {kRefreshInterval, "5000", "", "AlarmRecRefashInterval", false, true},
      {kRefreshInterval, "5001", refresh, nullptr, false, false},
      {kRecordPath, "", Translated("Record video path can't be empty!"), nullptr, false, false},
      {kRecordRule, "", Translated("Record video file name rule can't be empty!"), nullptr, false, false},
      {kPicturePath, "", Translated("Capture pic path can't be empty!"), nullptr, false, false},
      {kPictureRule, "", Translated("Capture pic file name rule can't be empty!"), nullptr, false, false},
      {kDownloadRule, "", Translated("Download file name rule can't be empty!"), nullptr, false, false},
  };
  // Gives both ports an accepted value, so that each row below fails or passes through its own
  // control alone.
  Write(MainIni(), "Version_Info", "Tavix_SupportAlarmInfoOutput", "1");
  Write(MainIni(), "Version_Info", "Tavix_AlarmInfoOutputPort", "40000");
  Write(MainIni(), "Version_Info", "Tavix_InitiativeListenPort", "38000");
  LoginAs("admin", "qelvo");
  Dlg().Open();
  ASSERT_TRUE(Dlg().OnSave());  // files in the dialog's own form, so that a refusal is seen as no change
  for (const Bound& b : bounds) {
    SCOPED_TRACE(std::to_string(b.control) + " '" + b.text + "'");
    // A passing row leaves its value in the files and later rows start from it. After 65535 is
    // stored as the output port, the rows that follow save without a question, because only a
    // changed starred item raises one.
    Reload();
    Dlg().Open();
    const std::string before = Files();
    // Boxes() keeps growing over the whole loop, so each row counts from here.
    const size_t boxes = Boxes().size();
    Dlg().SetItemText(b.control, b.text);
    if (b.starred) skin.script.QueueMessageBoxAnswer(platform::IDOK);
    const bool saved = Dlg().OnSave();
    if (b.message.empty()) {
      EXPECT_TRUE(saved);
      // The flag picks the section along with the file: Version_Info in the main file, Login_Info
      // in the operator's.
      EXPECT_EQ(Value(b.mainFile ? MainIni() : UserIni(), b.mainFile ? "Version_Info" : "Login_Info", b.key), b.text);
      EXPECT_EQ(Boxes().size(), boxes + (b.starred ? 1 : 0));
    } else {
      EXPECT_FALSE(saved);
      EXPECT_TRUE(Dlg().isVisible());
      EXPECT_EQ(Files(), before) << "nothing saved";
      // Has to be an ASSERT, because back() on an empty vector is undefined.
      ASSERT_EQ(Boxes().size(), boxes + 1);
      EXPECT_EQ(Boxes().back().text, b.message);
      EXPECT_EQ(Boxes().back().caption, Translated("Tavix"));
      EXPECT_EQ(Boxes().back().type, platform::MB_OK | platform::MB_ICONINFORMATION);
    }
  }
  // An answer left over would mean that a row marked as starred never asked its question.
  EXPECT_EQ(skin.script.Pending(), 0u);
}

TEST_F(SystemConfigDlgTest, HiddenPortKeepsItsStoredValue) {
  // Not shown: its stored value, even one out of range, is not the operator's to fix here.
  Write(MainIni(), "Version_Info", "Tavix_ListenPort", "0");
  // 0 is below the lowest accepted port and would be refused in a visible field, so the save can
  // succeed only if the hidden field is left out of the check.
  Write(MainIni(), "Version_Info", "Tavix_InitiativeListenPort", "0");
  LoginAs("admin", "qelvo");
  Open();
  EXPECT_TRUE(Dlg().GetDlgItem(kListenPort)->isHidden());
  EXPECT_TRUE(Dlg().GetDlgItem(kListenPortLabel)->isHidden());
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_EQ(Value(MainIni(), "Version_Info", "Tavix_InitiativeListenPort"), "0");
}

// ---- lists that may not hold the stored value -------------------------------------------

TEST_F(SystemConfigDlgTest, UnlistedRecordTimeAndAlarmCodesKeepTheirStoredValues) {
  // None of the three stored values is in its list, and the lists differ in what they do about it.
  const std::string ini = Program() + "UserLogin.ini";
  Write(ini, "Login_Info", "RecordTime", "7");
  Write(ini, "Login_Info", "DevInfoShowAlarm1", "8455");
  Write(ini, "Login_Info", "DevInfoShowAlarm2", "100");
  LoginAs("admin", "qelvo");
  Open();
  // Index -1 means that nothing is selected; on saving, this leaves the stored value alone.
  EXPECT_EQ(Dlg().GetCurSel(kRecordTime), -1);
  EXPECT_EQ(Dlg().GetCurSel(kShowAlarm1), -1);
  EXPECT_EQ(Dlg().GetCurSel(kShowAlarm2), 0) << "an unknown code shows the first item";
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_EQ(Value(ini, "Login_Info", "RecordTime"), "7");
  EXPECT_EQ(Value(ini, "Login_Info", "DevInfoShowAlarm1"), "8455");
  // The second alarm list fell back to its first item, so the save stores that item's code, 8449,
  // in place of 100.
  EXPECT_EQ(Value(ini, "Login_Info", "DevInfoShowAlarm2"), "8449");
}

// ---- the restart question ---------------------------------------------------------------

TEST_F(SystemConfigDlgTest, RestartQuestionOnlyForStarredItems) {
  Write(MainIni(), "Language", "LanguageCount", "2");
  Write(MainIni(), "Language", "LanguageName2", "Second");
  Write(MainIni(), "Language", "SkinFileDir2", "Skin/English/");
  Write(MainIni(), "Language", "LanguageFilePath2", "English.lng");
  // Reads the entries just written; without a second language the list would stay disabled.
  Config().LoadLanguages();
  LoginAs("admin", "qelvo");
  Open();
  ASSERT_TRUE(Dlg().GetDlgItem(kLanguage)->isEnabled());

  Toggle(kVerifyPassword);
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_TRUE(Boxes().empty()) << "not a starred item";

  // Runs the same change twice on one open form, first answered with Cancel and then with OK.
  Open();
  Dlg().SetCurSel(kLanguage, 1);
  skin.script.QueueMessageBoxAnswer(platform::IDCANCEL);
  // Taken after the new language is selected but before OnSave(), so the comparison covers just
  // the cancelled save.
  const std::string before = Files();
  EXPECT_FALSE(Dlg().OnSave());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, Translated("Are you sure to save config?") + "\r\n" +
                                 Translated("The new configuration does not take effect until you restart Tavix!(*item)"));
  EXPECT_EQ(Boxes()[0].type, platform::MB_OKCANCEL | platform::MB_ICONINFORMATION);
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(Dlg().isVisible());

  // The form is still open with its selection, so nothing has to be entered again.
  skin.script.QueueMessageBoxAnswer(platform::IDOK);
  EXPECT_TRUE(Dlg().OnSave());
  // Languages are numbered from 1 in the file, so list index 1 is stored as 2.
  EXPECT_EQ(Value(MainIni(), "Language", "DefaultLanguage"), "2");
  // A count of one also shows that the cancelled attempt did not reach the host.
  EXPECT_EQ(host.Count("LanguageChanged 2"), 1u);
}

TEST_F(SystemConfigDlgTest, LanguageListOnlyForTheSuperUserWithAChoice) {
  LoginAs("admin", "qelvo");
  Open();
  // Both conditions are tried in turn: the super user with one language, the super user with two,
  // then another operator with two.
  EXPECT_FALSE(Dlg().GetDlgItem(kLanguage)->isEnabled()) << "one language: no choice";
  Write(MainIni(), "Language", "LanguageCount", "2");
  Write(MainIni(), "Language", "LanguageName2", "Second");
  Config().LoadLanguages();
  Open();
  EXPECT_TRUE(Dlg().GetDlgItem(kLanguage)->isEnabled());
  LoginAs("op1", "Secret_1");
  Open();
  EXPECT_FALSE(Dlg().GetDlgItem(kLanguage)->isEnabled());
}

// ---- health report: the start-up worker restarts its own job --------------------------

TEST_F(SystemConfigDlgTest, HealthSwitchAsksTheHostToRestartTheJob) {
  // The host's counters run on through the whole test. The switch starts off, so the first toggle
  // must ask for "on" and the second for "off", and the view refreshes add up to 2.
  LoginAs("admin", "qelvo");
  Open();
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_EQ(host.Count("RestartHealthJob on") + host.Count("RestartHealthJob off"), 0u) << "unchanged";

  Open();
  Toggle(kHealthReport);
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_EQ(host.Count("RestartHealthJob on"), 1u);
  EXPECT_EQ(host.Count("RefreshHealthViews"), 1u);

  Open();
  Toggle(kHealthReport);
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_EQ(host.Count("RestartHealthJob off"), 1u);
  EXPECT_EQ(host.Count("RefreshHealthViews"), 2u);
  EXPECT_EQ(Value(UserIni(), "Login_Info", "Tavix_ShowAllDevHealthDlg"), "0");
}

// ---- the reboot right -------------------------------------------------------------------

TEST_F(SystemConfigDlgTest, RestartDeviceOfferedOnlyWithTheRebootRight) {
  // offered tells whether the operator has the reboot right, and with it both the state of the box
  // and the value that may reach the file.
  struct Case {
    const char* id;
    const char* password;
    bool offered;
  };
  for (const Case& c : {Case{"admin", "qelvo", true}, Case{"op2", "Secret_2", true}, Case{"op1", "Secret_1", false}}) {
    SCOPED_TRACE(c.id);
    // The super user's file lies in the program folder itself, the others' in a folder named after
    // the operator, such as op2/UserLogin.ini.
    const std::string ini = Program() + (std::string(c.id) == "admin" ? "" : std::string(c.id) + "/") + "UserLogin.ini";
    // Device time sync is stored as on, so the right alone decides whether the restart box is
    // enabled.
    Write(ini, "Login_Info", "AutoSyncDeviceTime", "1");
    Write(ini, "Login_Info", "SyncTimeRestartDevice", "0");
    LoginAs(c.id, c.password);
    Open();
    EXPECT_EQ(Dlg().GetDlgItem(kRestartDevice)->isEnabled(), c.offered);
    // Off and on again ends in the starting state but runs the switch's handling twice; that must
    // not enable the box for an operator without the right.
    Toggle(kAutoSyncTime);
    Toggle(kAutoSyncTime);
    EXPECT_EQ(Dlg().GetDlgItem(kRestartDevice)->isEnabled(), c.offered) << "after the sync switch";
    // Even set behind the form's back, the box does not reach the file without the right.
    Dlg().CheckDlgButton(kRestartDevice, 1);
    skin.script.QueueMessageBoxAnswer(platform::IDOK);
    ASSERT_TRUE(Dlg().OnSave());
    // For op1 the box was ticked directly and the file must still hold the seeded 0.
    EXPECT_EQ(Value(ini, "Login_Info", "SyncTimeRestartDevice"), c.offered ? "1" : "0");
  }
}

// ---- autostart --------------------------------------------------------------------------

TEST_F(SystemConfigDlgTest, AutoStartupWritesAndRemovesTheDesktopEntry) {
  const std::string entry = platform::AutostartEntryPath("Tavix");
  ASSERT_FALSE(entry.empty());
  // rfind from position 0 that yields 0 is a "starts with" test. It stops the test before it could
  // touch the autostart entry of the account it runs under.
  ASSERT_EQ(entry.rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u) << "inside the test's folder";
  LoginAs("admin", "qelvo");
  Open();
  Toggle(kAutoStartup);
  ASSERT_TRUE(Dlg().OnSave());
  ASSERT_TRUE(fs::exists(entry));
  // The entry has to name the program to start, not merely exist.
  EXPECT_NE(ReadFile(entry).find("/opt/tavix/bin/tavix"), std::string::npos);
  EXPECT_TRUE(platform::IsAutostartEnabled("Tavix"));
  EXPECT_EQ(Value(MainIni(), "Version_Info", "Tavix_AutoStartup"), "1");

  // The second pass starts from the saved state, so it also shows that the box is filled from it
  // before the entry is removed.
  Open();
  EXPECT_EQ(Dlg().IsDlgButtonChecked(kAutoStartup), 1);
  Toggle(kAutoStartup);
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(Value(MainIni(), "Version_Info", "Tavix_AutoStartup"), "0");
}

// ---- start choices ----------------------------------------------------------------------

TEST_F(SystemConfigDlgTest, StartChoicesExcludeEachOther) {
  const std::string ini = Program() + "UserLogin.ini";
  // Starts with the scheme choice on, so the exclusion has to be in place as soon as the form is
  // filled, before any click.
  Write(ini, "Login_Info", "Tavix_AutoStartScheme", "1");
  Write(ini, "Login_Info", "Tavix_AutoStartTask", "0");
  LoginAs("admin", "qelvo");
  Open();
  EXPECT_FALSE(Dlg().GetDlgItem(kAutoTask)->isEnabled());
  EXPECT_FALSE(Dlg().GetDlgItem(kLastRun)->isEnabled());
  EXPECT_FALSE(Dlg().GetDlgItem(kSaveLastState)->isEnabled());
  Toggle(kAutoScheme);  // off: the others come back
  for (int id : {kAutoTask, kLastRun, kSaveLastState, kTaskName}) EXPECT_TRUE(Dlg().GetDlgItem(id)->isEnabled()) << id;
  Toggle(kLastRun);
  // The last run rules out more than the scheme does: both name lists are disabled as well.
  for (int id : {kAutoScheme, kSchemeName, kAutoTask, kTaskName, kSaveLastState}) {
    EXPECT_FALSE(Dlg().GetDlgItem(id)->isEnabled()) << id;
  }
  skin.script.QueueMessageBoxAnswer(platform::IDOK);
  ASSERT_TRUE(Dlg().OnSave());
  // Of the four choices only the last run may be stored as 1, including over the scheme that was 1
  // at the start.
  EXPECT_EQ(Value(ini, "Login_Info", "Tavix_AutoStartLastRun"), "1");
  EXPECT_EQ(Value(ini, "Login_Info", "Tavix_AutoStartScheme"), "0");
  EXPECT_EQ(Value(ini, "Login_Info", "Tavix_AutoStartTask"), "0");
  EXPECT_EQ(Value(ini, "Login_Info", "SaveLastMonitorState"), "0");
}

TEST_F(SystemConfigDlgTest, SchemeNamesComeFromTheStoreAndAnUnknownNameIsKept) {
  MonitorProject project;
  project.name = "Lobby";
  ASSERT_EQ(core->MonitorSchemes().SetProject("Lobby", project), 0);
  const std::string ini = Program() + "UserLogin.ini";
  Write(ini, "Login_Info", "Tavix_StartSchemeName", "Gone");
  LoginAs("admin", "qelvo");
  core->MonitorSchemes().SetProject("Lobby", project);
  Open();
  auto* names = Dlg().Item<QComboBox>(kSchemeName);
  // Checked before itemText(0), and shows that the unknown stored name was not added to the list.
  ASSERT_EQ(names->count(), 1);
  EXPECT_EQ(names->itemText(0).toStdString(), "Lobby");
  EXPECT_EQ(Dlg().GetCurSel(kSchemeName), -1) << "the stored name is not in the list";
  ASSERT_TRUE(Dlg().OnSave());
  // With nothing selected the save keeps the old name; it neither clears it nor takes "Lobby" in
  // its place.
  EXPECT_EQ(Value(ini, "Login_Info", "Tavix_StartSchemeName"), "Gone");
}

// ---- hot keys ---------------------------------------------------------------------------

TEST_F(SystemConfigDlgTest, HotKeysTakeCtrlAndTheKeyAndReachTheFile) {
  const std::string ini = Program() + "UserLogin.ini";
  // Entries are numbered from 1 in the file and from 0 in the dialog, so ShortKey_ItemName1 is
  // index 0. The second entry has a name but no key yet.
  Write(ini, "ShortKey", "ShortKeyCount", "2");
  Write(ini, "ShortKey", "ShortKey_ItemName1", "Full Screen");
  Write(ini, "ShortKey", "ShortKey_KeyValue1", "70");  // F
  Write(ini, "ShortKey", "ShortKey_KeyModifiers1", "2");
  Write(ini, "ShortKey", "ShortKey_ItemKey1", "Ctrl+F");
  Write(ini, "ShortKey", "ShortKey_ItemName2", "Lock Screen");
  LoginAs("admin", "qelvo");
  Open();
  auto* keys = Dlg().Item<QKeySequenceEdit>(kShortKey);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(Dlg().HotKeyIndex(), 0);
  EXPECT_EQ(keys->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_F));

  // Alt+L on the second entry becomes Ctrl+L; the first keeps its key.
  Dlg().SetCurSel(kShortKeyItem, 1);
  // The test calls the handler itself after changing the selection, so that the editor belongs to
  // the second entry before a key is set; the key must not land on the first.
  Dlg().OnShortKeyItemChanged();
  keys->setKeySequence(QKeySequence(Qt::AltModifier | Qt::Key_L));
  skin.script.QueueMessageBoxAnswer(platform::IDOK);
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_EQ(Value(ini, "ShortKey", "ShortKey_KeyValue1"), "70");
  // 76 is the code of the letter L, as 70 is of F. The modifier is stored separately, and the
  // readable text "Ctrl+L" has to agree with both.
  EXPECT_EQ(Value(ini, "ShortKey", "ShortKey_KeyValue2"), "76");
  EXPECT_EQ(Value(ini, "ShortKey", "ShortKey_KeyModifiers2"), std::to_string(ui::MOD_CONTROL));
  EXPECT_EQ(Value(ini, "ShortKey", "ShortKey_ItemKey2"), "Ctrl+L");
  EXPECT_EQ(Value(ini, "ShortKey", "ShortKey_ItemName2"), "Lock Screen");
  EXPECT_EQ(host.Count("HotKeysChanged"), 1u);
  ASSERT_EQ(Boxes().size(), 1u) << "a hot key is a starred item";
}

// ---- rule editor ------------------------------------------------------------------------

TEST_F(SystemConfigDlgTest, RuleEditorGetsTheRuleWithoutItsExtensionAndTheTokens) {
  const std::string ini = Program() + "UserLogin.ini";
  // The extension is in lower case here, and the dialog must still recognise and remove it before
  // the editor sees the rule. The answer "{D2}" comes back with the dialog's own ".BMP" added.
  Write(ini, "Login_Info", "CapturePicFileNameRule", "{Y4}_pic.bmp");
  LoginAs("admin", "qelvo");
  Open();
  host.ruleAnswer = "{D2}";
  Dlg().OnEditRule(kPictureRuleEdit);
  EXPECT_EQ(host.ruleSeen, "{Y4}_pic");
  EXPECT_EQ(host.enablesSeen[9], 0) << "no alarm information token for pictures";
  EXPECT_EQ(Text(kPictureRule), "{D2}.BMP");

  Dlg().OnEditRule(kRecordRuleEdit);
  // The same token is offered for recordings, so the choice depends on which rule is being edited.
  EXPECT_EQ(host.enablesSeen[9], 1);
  EXPECT_EQ(Text(kRecordRule), "{D2}.Tvr");
  // An empty optional stands for an editor that was cancelled.
  host.ruleAnswer.reset();
  Dlg().OnEditRule(kDownloadRuleEdit);
  EXPECT_EQ(Text(kDownloadRule), Config().DownLoadFileNameRule) << "cancelled: unchanged";
}

// ---- close ------------------------------------------------------------------------------

TEST_F(SystemConfigDlgTest, CancelHidesAndEndsTheRuleEditorWithoutSaving) {
  LoginAs("admin", "qelvo");
  Open();
  const std::string before = Files();
  // A change that is never saved, so that both the files and the reopened form can show that it
  // was dropped.
  Toggle(kVerifyPassword);
  Dlg().OnClose();
  EXPECT_FALSE(Dlg().isVisible());
  EXPECT_EQ(host.Count("CloseFileNameRuleEditor"), 1u);
  EXPECT_EQ(Files(), before);
  // The dialog is only hidden by OnClose(), so the box would still show the toggle if opening did
  // not fill the form again.
  Open();
  EXPECT_EQ(Dlg().IsDlgButtonChecked(kVerifyPassword), Config().Tavix_VerifyPSW == 1 ? 1 : 0) << "refilled";
}

// ---- hints ------------------------------------------------------------------------------

TEST_F(SystemConfigDlgTest, PointerOverAControlShowsItsHint) {
  LoginAs("admin", "qelvo");
  Open();
  struct Hint {
    int control;
    const char* text;
  };
  for (const Hint& h : {Hint{kRecordTime, "Please select Record Time(unit:Minute)!"},
                        Hint{kRestartDevice, "Select this Tavix will auto restart device after sync PC time to device!"},
                        Hint{kAlarmOutputPort, "Please input the port for alarm information output!"}}) {
    QWidget* control = Dlg().GetDlgItem(h.control);
    // Some of these controls may be disabled in the current state, and a disabled control gives no
    // hint.
    control->setEnabled(true);
    // The event is sent straight to the control, so the test does not depend on where the pointer
    // is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(control, &enter);
    EXPECT_EQ(Text(kPrompt), Translated(h.text)) << h.control;
  }
  // A disabled control shows nothing new.
  Dlg().SetItemText(kPrompt, "");
  // The prompt was cleared first because the last hint stays in it; an empty text afterwards
  // proves that nothing was written. The language list is disabled here, as there is only one
  // language.
  QWidget* language = Dlg().GetDlgItem(kLanguage);
  ASSERT_FALSE(language->isEnabled());
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(language, &enter);
  EXPECT_EQ(Text(kPrompt), "");
}

// ---- the look ---------------------------------------------------------------------------

TEST_F(SystemConfigDlgTest, Screenshot) {
  LoginAs("admin", "qelvo");
  Open();
  EXPECT_TRUE(Boxes().empty()) << "the skin is complete";
  const QImage shot = Dlg().grab().toImage();
  // Saved before the geometry checks, so the picture is there to look at when one of them fails.
  ASSERT_TRUE(shot.save(QString::fromStdString(SettingsArtefactDir() + "/system_config.png")));
  // Every shown control lies inside the window.
  for (QObject* child : Dlg().children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // children() also returns objects that are not widgets, for which the cast gives null. Hidden
    // controls and widgets without a control id are left out too.
    if (!widget || widget->isHidden() || ui::CDialogControls::ControlId(widget) == 0) continue;
    // A child's geometry is relative to its parent, so it is compared with the dialog's own rect()
    // and not with its place on the screen.
    EXPECT_TRUE(Dlg().rect().contains(widget->geometry())) << ui::CDialogControls::ControlId(widget);
  }
}

}  // namespace
}  // namespace tavix::test
