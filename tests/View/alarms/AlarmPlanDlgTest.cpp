// The alarm record plan dialog driven through its controls over a real plan store: the
// checks of the linkage editors and of the periods, a plan made by script reaching the
// core's store and file, rows found by device and channel, the operator's right and a
// failed save checked at OK, pruning on reload, and a picture of the window.
#include <QComboBox>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "core/alarms/AlarmPlanRules.h"
#include "core/alarms/AlarmPlanTexts.h"
#include "View/alarms/CAlarmPlanDlg.h"
#include "View/schedules/CTimeTemplateEditDlg.h"
#include "core/schedules/PlanTexts.h"
#include "tests/View/alarms/AlarmPopupPlanFixture.h"
#include "ui/CSupperEdit.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace alarm_plan_dlg_test {
namespace {

using D = CAlarmPlanDlg;
namespace ap = alarm_plan;
namespace t = alarm_plan_texts;
using Strings = std::vector<std::string>;

// Tests the plan checks as plain functions, then the dialog over the fixture's plan store. Open()
// loads plans and devices into the dialog, SelectSource() picks a camera, TypePeriod() and Link()
// fill the editors, and Add, Modify and Delete change the dialog's working plans. Those reach
// alarms.plans and the file only at OK, which needs the operator's right and a successful save.
// PeriodMessageOf() builds the expected period error; its digits take two places for each wrong
// period, so "0205" names the second and the fifth.
std::string PeriodMessageOf(const std::string& digits) {
  return Translated(plan_texts::kPeriod) + digits + "   " + Translated(plan_texts::kError) +
         Translated(plan_texts::kExclamation) + Translated(plan_texts::kBeginAfterEnd);
}

class AlarmPlanDlgTest : public AlarmPopupPlanFixture {
 public:
  // The dialog was built from the inherited alarms and Config(), so it is destroyed before they
  // are.
  ~AlarmPlanDlgTest() override { dlg_.reset(); }
  D& Dlg() {
    // Built on first use, so a test can add devices, plans and templates beforehand. Later calls
    // return the same window, and a reopened dialog therefore carries over whatever Open() does
    // not reload.
    if (!dlg_) {
      // With no parent widget, dlg_ is the only owner. The factory builds the template editor on
      // request; it captures the fixture, so the dialog must not outlive it.
      dlg_ = std::make_unique<D>(alarms, Config(), nullptr, [this](QWidget* holder) {
        return std::make_unique<CTimeTemplateEditDlg>(alarms.RecordSchedule(), Config(), holder);
      });
      // Qt then treats the dialog as shown without putting a window on the screen, so isVisible()
      // still tells whether it was closed.
      dlg_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return *dlg_;
  }
  // The bottom bar's opening: the core's plans, the devices, then shown.
  D& Open() {
    Dlg().LoadPlans(1);
    Dlg().ReloadDevices();
    // show() does nothing on a visible widget, so hiding first makes a second Open() a real
    // opening too.
    Dlg().hide();
    Dlg().show();
    return Dlg();
  }
  void SelectSource(const std::string& device, const std::string& child) {
    QTreeWidgetItem* item = Child(Dlg().SourceTree(), device, child);
    // A failed ASSERT leaves only this helper, not the test, which would go on with the earlier
    // selection. ASSERT also needs a function returning void, hence no result here.
    ASSERT_NE(item, nullptr) << device << "/" << child;
    Dlg().SourceTree()->setCurrentItem(item);
  }
  // Types the four values of a period of the shown day.
  void TypePeriod(int period, int fromHour, int fromMinute, int toHour, int toMinute) {
    const int values[4] = {fromHour, fromMinute, toHour, toMinute};
    // The editors of a period are numbered start hour, start minute, end hour, end minute;
    // PeriodEdit(0, 2) is the end hour of the first period.
    for (int f = 0; f < 4; ++f) Type(Dlg().PeriodEdit(period, f), std::to_string(values[f]));
  }
  // Chooses the linked camera and fills the preset and stay editors.
  void Link(int deviceId, int channel, const std::string& preset, const std::string& stay) {
    // The device goes first, because the camera index counts within the cameras of the chosen
    // device.
    Choose(Dlg(), D::kLinkDevice, deviceId);
    ChooseIndex(Dlg(), D::kLinkCamera, channel);
    Type(Dlg(), D::kPreset, preset);
    Type(Dlg(), D::kStay, stay);
  }
  // The six columns are row number, device, camera, camera key, preset and stay, as in "0001",
  // "Hall", "Stairs", "10020001", "3", "30".
  Strings Row(int row) {
    Strings texts;
    for (int c = 0; c < 6; ++c) texts.push_back(Dlg().List()->GetItemText(row, c));
    return texts;
  }
  int RowCount() { return Dlg().List()->GetItemCount(); }
  // Emits the list's signals directly instead of sending mouse events. The row is made current and
  // selected first, so that a slot reading the selection finds it. With twice set, only the double
  // click is emitted, without the single click a real mouse would send before it.
  void ClickRow(int row, bool twice = false) {
    ui::ReportListView* list = Dlg().List();
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    list->setCurrentItem(item);
    item->setSelected(true);
    if (twice) {
      emit list->itemDoubleClicked(item, 0);
    } else {
      emit list->itemClicked(item, 0);
    }
  }
  // A plan stored in the core, as an earlier OK stored it.
  void StorePlan(int device, int channel, int type, std::vector<AlarmRecordTarget> targets) {
    AlarmPlanItem plan;
    plan.deviceId = device;
    plan.channelIndex = channel;
    plan.alarmType = type;
    // The plan gets one period, 8:00 to 9:00 on day 1, so a test has to switch from day 0 to see
    // it. Plans are stored before Open(), which is when the dialog takes them over.
    plan.periods[1][0] = AlarmPeriod{8, 0, 9, 0};
    plan.targets = std::move(targets);
    ASSERT_EQ(alarms.plans.SetPlan(plan), 0);
  }
  std::string ReadPlanFile() {
    // A file that cannot be opened gives an empty text rather than a failure, so a comparison
    // needs a file that was written before.
    std::ifstream in(PlanPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::unique_ptr<D> dlg_;
};

TEST(AlarmPlanRulesTest, LinkageChecksFollowTheStayLimitsAndTheConfiguredPresetBounds) {
  const std::string stayRange = [] {
    // The expected text is formatted from the translated template, so the test follows the
    // wording. The L suffixes make the arguments long, and a printf-style call needs each argument
    // to have the type its placeholder names.
    char text[256];
    std::snprintf(text, sizeof text, Translated(t::kStayRange).c_str(), 5L, 43200L, 12L);
    return std::string(text);
  }();
  auto presetRange = [](int low, int high) {
    char text[256];
    std::snprintf(text, sizeof text, Translated(t::kPresetRange).c_str(), low, high);
    return std::string(text);
  };
  struct Case {
    const char* stay;
    const char* preset;
    int low, high;
    std::string message;
  };
  // Both ends of each range are valid. The 14-digit stay does not fit 32 bits and still has to
  // give the range message instead of wrapping round to an accepted number. An empty preset
  // passes, while "0" is below the lower bound of 1.
  const std::vector<Case> cases = {
      {"", "", 1, 128, Translated(t::kStayEmpty)},
      {"4", "", 1, 128, stayRange},
      {"43201", "", 1, 128, stayRange},
      {"99999999999999", "", 1, 128, stayRange},
      {"5", "", 1, 128, ""},
      {"43200", "", 1, 128, ""},
      {"20", "0", 1, 128, presetRange(1, 128)},
      {"20", "1", 1, 128, ""},
      {"20", "128", 1, 128, ""},
      {"20", "129", 1, 128, presetRange(1, 128)},
      {"20", "9", 10, 20, presetRange(10, 20)},
      {"20", "21", 10, 20, presetRange(10, 20)},
      {"20", "15", 10, 20, ""},
  };
  for (const Case& c : cases) {
    // With no other cameras and no row of its own, only the stay and the preset can decide the
    // result.
    EXPECT_EQ(ap::CheckLinkage(c.stay, c.preset, c.low, c.high, 10010000, {}, -1), c.message)
        << c.stay << " / " << c.preset << " in " << c.low << ".." << c.high;
  }
  // The camera of another row is refused; its own row (Modify) is not.
  EXPECT_EQ(ap::CheckLinkage("20", "", 1, 128, 10010002, {10010000, 10010002}, -1), Translated(t::kCameraExists));
  // The last argument, 1, is the position of 10010002 in the list, so the row does not collide
  // with itself.
  EXPECT_EQ(ap::CheckLinkage("20", "", 1, 128, 10010002, {10010000, 10010002}, 1), "");
}

TEST(AlarmPlanRulesTest, EveryWrongPeriodIsNamedInOrder) {
  RecordDayPeriods periods{};
  periods[0] = RecordPeriod{8, 0, 8, 0};     // start equals end: fine
  periods[1] = RecordPeriod{10, 0, 9, 59};   // wrong
  periods[2] = RecordPeriod{8, 0, 12, 0};    // overlapping periods are fine
  periods[3] = RecordPeriod{10, 0, 14, 0};
  // An end of 0:00 counts as minute 0 of the same day, so 23:59 to 0:00 runs backwards and does
  // not reach into the next day.
  periods[4] = RecordPeriod{23, 59, 0, 0};   // wrong
  EXPECT_EQ(ap::PeriodsMessage(periods), PeriodMessageOf("0205"));
  periods[1] = RecordPeriod{};
  periods[4] = RecordPeriod{};
  EXPECT_EQ(ap::PeriodsMessage(periods), "");
}

TEST_F(AlarmPlanDlgTest, APlanMadeInTheDialogReachesTheCoresStoreAndFile) {
  D& dlg = Open();
  EXPECT_EQ(TreeTexts(dlg.SourceTree()), (Strings{"Gate", "Hall"}));
  EXPECT_FALSE(dlg.GetDlgItem(D::kAdd)->isEnabled()) << "nothing selected: no editing";
  SelectSource("Gate", "Yard");
  EXPECT_EQ(ComboTexts(dlg, D::kTypeList),
            (Strings{Translated("Motion Detect"), Translated("Video Lost"), Translated("Video Cover")}));
  // The first entry of the list is motion detection with type number 3, so the type is not the
  // list index.
  EXPECT_EQ(dlg.CurrentAlarmType(), 3);
  // Device 1001 and channel 1 give 1001 * 10000 + 1 = 10010001.
  EXPECT_EQ(dlg.CurrentAlarmKey(), 10010001);
  EXPECT_EQ(dlg.CurrentDay(), 0);
  // The day buttons have consecutive numbers, so the offset is the day index.
  Press(dlg, D::kFirstDay + 1);
  EXPECT_EQ(dlg.CurrentDay(), 1);
  TypePeriod(0, 8, 0, 9, 0);
  Link(1002, 1, "3", "30");
  Press(dlg, D::kAdd);
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Row(0), (Strings{"0001", "Hall", "Stairs", "10020001", "3", "30"}));
  // A second camera without a preset shows an empty column.
  Link(1001, 0, "", "45");
  Press(dlg, D::kAdd);
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(Row(1), (Strings{"0002", "Gate", "Door", "10010000", "", "45"}));
  // The icon changes from 5 to 6 as soon as the working plan has a row, before anything is stored.
  EXPECT_EQ(D::ImageOf(Child(dlg.SourceTree(), "Gate", "Yard")), 6);
  EXPECT_EQ(D::ImageOf(Child(dlg.SourceTree(), "Gate", "Door")), 5);
  EXPECT_TRUE(alarms.plans.Plans().empty()) << "nothing reaches the core before OK";

  Press(dlg, D::kOk);
  EXPECT_FALSE(dlg.isVisible());
  const std::vector<AlarmPlanItem> stored = alarms.plans.Plans();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].deviceId, 1001);
  EXPECT_EQ(stored[0].channelIndex, 1);
  EXPECT_EQ(stored[0].alarmType, 3);
  EXPECT_EQ(stored[0].periods[1][0], (AlarmPeriod{8, 0, 9, 0}));
  EXPECT_EQ(stored[0].periods[0][0], AlarmPeriod{});
  // A target holds device, channel, stay and preset. The preset left empty for the second camera
  // is stored as 255.
  EXPECT_EQ(stored[0].targets, (std::vector<AlarmRecordTarget>{{1002, 1, 30, 3}, {1001, 0, 45, 255}}));
  // The file holds what the store holds.
  CAlarmRecordPlanStore reread;
  ASSERT_EQ(reread.Load(PlanPath()), 0);
  EXPECT_EQ(reread.Plans(), stored);
  // The sum proves that one row was logged in total; at(0) then throws if that row went to the
  // other log.
  ASSERT_EQ(core.logs.size() + alarms.logs.size(), 1u);
  EXPECT_EQ(alarms.logs.at(0), (LogRow{0, 2, "", Translated("Alarm record") + " " + Translated("Save succeed!")}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AlarmPlanDlgTest, WrongPeriodsAndBadEditorsLeaveThePlanAsItWas) {
  D& dlg = Open();
  Press(dlg, D::kOk);  // nothing selected: an empty save
  // OK has closed the dialog, so it is opened again before the real part of the test.
  Open();
  SelectSource("Gate", "Door");
  TypePeriod(1, 10, 0, 9, 59);
  TypePeriod(4, 12, 0, 11, 0);
  // These editors are valid, so the refusal below can come only from periods 1 and 4.
  Link(1001, 2, "", "20");
  Press(dlg, D::kAdd);
  EXPECT_EQ(RowCount(), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), PeriodMessageOf("0205"));
  // Typed values beyond the limits show the limits.
  Type(dlg.PeriodEdit(1, 0), "75");
  EXPECT_EQ(dlg.PeriodEdit(1, 0)->text().toStdString(), "23");
  Type(dlg.PeriodEdit(1, 1), "99");
  EXPECT_EQ(dlg.PeriodEdit(1, 1)->text().toStdString(), "59");
  // Both periods are put right first, as Add would otherwise be refused for them again and never
  // show the preset message.
  TypePeriod(1, 9, 0, 10, 0);
  TypePeriod(4, 11, 0, 12, 0);

  Link(1001, 2, "0", "20");
  Press(dlg, D::kAdd);
  EXPECT_EQ(RowCount(), 0);
  char bounds[256];
  std::snprintf(bounds, sizeof bounds, Translated(t::kPresetRange).c_str(), 1, 128);
  EXPECT_EQ(Boxes().back(), bounds);
  // The bounds change while the dialog is open, and the next Add has to use them: 25 is refused
  // and 15 passes.
  Config().SpecialSettings.PresetMinValue = 10;
  Config().SpecialSettings.PresetMaxValue = 20;
  Link(1001, 2, "25", "20");
  Press(dlg, D::kAdd);
  std::snprintf(bounds, sizeof bounds, Translated(t::kPresetRange).c_str(), 10, 20);
  EXPECT_EQ(Boxes().back(), bounds) << "the message names the configured bounds";
  Link(1001, 2, "15", "20");
  Press(dlg, D::kAdd);
  ASSERT_EQ(RowCount(), 1);
  // The same camera is refused a second time even though its preset differs from the row's.
  Link(1001, 2, "", "20");
  Press(dlg, D::kAdd);
  EXPECT_EQ(Boxes().back(), Translated(t::kCameraExists));
  EXPECT_EQ(RowCount(), 1);
  // The day's periods were stored with the row.
  EXPECT_EQ(dlg.CurrentPlan().periods[0][1], (AlarmPeriod{9, 0, 10, 0}));
}

TEST_F(AlarmPlanDlgTest, ARowIsFoundByItsDeviceAndChannelNotByItsTexts) {
  // Names that a prefix search confuses: "Cam 1" is the start of "Cam 10", and two
  // devices share a title.
  alarms.AddDevice(1003, "Cam", {"Cam 10", "Cam 1"});
  alarms.AddDevice(1004, "Cam", {"Cam 1", "Cam 10"});
  // The rows read "Cam 1", "Cam 10" and "Cam 10", all under the title "Cam". Rows 1 and 2 have
  // equal device and camera names, so only the device and channel numbers tell them apart.
  StorePlan(1001, 0, 3, {{1003, 1, 20, 255}, {1004, 1, 30, 7}, {1003, 0, 40, 255}});
  D& dlg = Open();
  SelectSource("Gate", "Door");
  ASSERT_EQ(RowCount(), 3);
  EXPECT_EQ(Row(0), (Strings{"0001", "Cam", "Cam 1", "10030001", "", "20"}));
  // Expected editor contents for each row; the stored preset 255 has to come up as an empty
  // editor.
  const std::vector<std::tuple<int, int, int, std::string, std::string>> table = {
      {0, 1003, 1, "", "20"}, {1, 1004, 1, "7", "30"}, {2, 1003, 0, "", "40"}};
  for (const auto& [row, device, channel, preset, stay] : table) {
    SCOPED_TRACE(row);
    ClickRow(row);
    EXPECT_EQ(dlg.Item<QComboBox>(D::kLinkDevice)->currentData().toInt(), device);
    EXPECT_EQ(dlg.Item<QComboBox>(D::kLinkCamera)->currentIndex(), channel);
    EXPECT_EQ(dlg.GetItemText(D::kPreset), preset);
    EXPECT_EQ(dlg.GetItemText(D::kStay), stay);
    // A single click copies the row into the editors but stays in add mode; only the double click
    // below switches to Modify.
    EXPECT_TRUE(dlg.GetDlgItem(D::kAdd)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(D::kModify)->isEnabled());
  }
  // Modify mode: the row's camera stays, its stay changes.
  ClickRow(1, true);
  EXPECT_FALSE(dlg.GetDlgItem(D::kAdd)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(D::kModify)->isEnabled());
  // The device is locked in modify mode, because the row keeps its camera and only preset and stay
  // may change.
  EXPECT_FALSE(dlg.GetDlgItem(D::kLinkDevice)->isEnabled());
  Type(dlg, D::kStay, "60");
  Press(dlg, D::kModify);
  EXPECT_EQ(Row(1), (Strings{"0002", "Cam", "Cam 10", "10040001", "7", "60"}));
  EXPECT_EQ(dlg.CurrentPlan().targets[1], (AlarmRecordTarget{1004, 1, 60, 7}));
  // Delete asks first.
  ClickRow(0);
  // The answer is queued before the press, since the question is asked while the press is being
  // handled.
  Script().QueueMessageBoxAnswer(platform::IDNO);
  Press(dlg, D::kDelete);
  EXPECT_EQ(RowCount(), 3);
  ClickRow(0);
  Script().QueueMessageBoxAnswer(platform::IDYES);
  Press(dlg, D::kDelete);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(Boxes().back(), Translated(t::kConfirmDelete));
}

TEST_F(AlarmPlanDlgTest, OkChecksTheRightAndTheSaveAndStaysOpenOnEither) {
  StorePlan(1001, 1, 3, {{1002, 0, 20, 255}});
  const std::vector<AlarmPlanItem> before = alarms.plans.Plans();
  // Writes the stored plan out first, so that the file has contents to compare after each failed
  // OK.
  ASSERT_EQ(alarms.plans.Save(""), 0);
  const std::string fileBefore = ReadPlanFile();
  D& dlg = Open();
  SelectSource("Gate", "Yard");
  ASSERT_EQ(RowCount(), 1);
  Link(1001, 3, "", "25");
  Press(dlg, D::kAdd);
  ASSERT_EQ(RowCount(), 2);

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  };
  // The order matters, as each case builds on the state before it. The second logs in an operator
  // who has the right, so that only the refused write can stop the save.
  const std::vector<Case> cases = {
      {"no right", [this] { LoginOperator("viewer"); }, Translated(t::kNoRight)},
      {"save fails", [this] { LoginOperator("op"); RefuseWrites(); },
       Translated("Alarm record") + " " + Translated("Save failed!")},
  };
  // The dialog is not reopened between the cases, so the second OK works on the same unsaved edits
  // as the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    Press(dlg, D::kOk);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Boxes().back(), c.message);
    // Store and file are both compared, because a failed save must not leave the new plan in
    // memory with the old one on disk.
    EXPECT_EQ(alarms.plans.Plans(), before) << "the core keeps what its file holds";
    EXPECT_EQ(ReadPlanFile(), fileBefore);
    EXPECT_TRUE(alarms.logs.empty());
    EXPECT_EQ(RowCount(), 2) << "the edits stay for another try";
  }
  platform::SetAtomicWriteHookForTesting(nullptr);
  std::error_code ec;
  // The write hook and the folder's permissions are both put back so that the next OK can write.
  // The error_code form reports a failure without throwing.
  fs::permissions(Folder(), fs::perms::owner_all, fs::perm_options::replace, ec);
  Press(dlg, D::kOk);
  EXPECT_FALSE(dlg.isVisible());
  ASSERT_EQ(alarms.plans.Plans().size(), 1u);
  // The row added before the two failed attempts is saved now, without being entered again.
  EXPECT_EQ(alarms.plans.Plans()[0].targets.size(), 2u);
  EXPECT_EQ(alarms.logs.size(), 1u);
}

TEST_F(AlarmPlanDlgTest, ReloadPrunesPlansOfGoneDevicesAndShowsThePlannedIcons) {
  StorePlan(1001, 1, 1, {{1002, 0, 20, 255}});  // video loss of Yard
  StorePlan(1001, 3, 3, {{1009, 0, 20, 255}});  // a camera of a device that is gone
  // The device exists only while its plan is stored and is then removed. This covers a plan whose
  // own source is gone, while the plan above has a source that exists and a linked camera that
  // does not.
  alarms.AddDevice(1005, "Dock", 2);
  StorePlan(1005, 0, 3, {{1001, 0, 20, 255}});
  alarms.RemoveDevice(1005);
  D& dlg = Open();
  const std::vector<AlarmPlanItem> kept = dlg.WorkingPlans().Plans();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].channelIndex, 1);
  EXPECT_EQ(D::ImageOf(Child(dlg.SourceTree(), "Gate", "Yard")), 6);
  // This "Dock" is a camera of Gate, not the removed device 1005 of the same name.
  EXPECT_EQ(D::ImageOf(Child(dlg.SourceTree(), "Gate", "Dock")), 5);
  EXPECT_FALSE(Child(dlg.SourceTree(), "Gate", "Yard")->icon(0).isNull());
  EXPECT_FALSE(dlg.SourceTree()->topLevelItem(0)->icon(0).isNull());
  // The channel opens on the first type with a plan.
  SelectSource("Gate", "Yard");
  // Row 0 is motion detection, which has no plan here, so the list moves on to row 1, video loss,
  // whose type number also happens to be 1.
  EXPECT_EQ(dlg.GetCurSel(D::kTypeList), 1);
  EXPECT_EQ(dlg.CurrentAlarmType(), 1);
  EXPECT_EQ(dlg.CurrentDay(), 0);
  // The stored period lies on day 1, while a newly selected channel opens on day 0.
  Press(dlg, D::kFirstDay + 1);
  EXPECT_EQ(dlg.PeriodEdit(0, 0)->text().toStdString(), "8");
  EXPECT_EQ(dlg.PeriodEdit(0, 2)->text().toStdString(), "9");
  // A device item: no editing.
  dlg.SourceTree()->setCurrentItem(dlg.SourceTree()->topLevelItem(0));
  // A device item has no camera, so its key is 0 and the editors are locked.
  EXPECT_EQ(dlg.CurrentAlarmKey(), 0);
  EXPECT_FALSE(dlg.GetDlgItem(D::kAdd)->isEnabled());
  EXPECT_FALSE(dlg.PeriodEdit(0, 0)->isEnabled());
}

TEST_F(AlarmPlanDlgTest, TemplatesFillTheShownDayOrTheWeek) {
  // A positive result is the new template's number; the test stops here if the template was not
  // stored.
  const int32_t morning = StoreTemplate("Morning", OnePeriod(6, 30, 11, 45));
  ASSERT_GT(morning, 0);
  D& dlg = Open();
  QTreeWidget* templates = dlg.TemplateTree();
  EXPECT_EQ(TreeTexts(templates), (Strings{Translated("Empty Templet"), Translated("Full Day Templet"), "Morning"}));
  EXPECT_FALSE(dlg.GetDlgItem(D::kApplyTemplate)->isEnabled());
  SelectSource("Hall", "Lobby");
  Press(dlg, D::kFirstDay + 3);
  // The two built-in templates come first, so the stored one is at index 2.
  templates->setCurrentItem(templates->topLevelItem(2));
  ASSERT_TRUE(dlg.GetDlgItem(D::kApplyTemplate)->isEnabled());
  Press(dlg, D::kApplyTemplate);
  EXPECT_EQ(dlg.PeriodEdit(0, 0)->text().toStdString(), "6");
  EXPECT_EQ(dlg.PeriodEdit(0, 3)->text().toStdString(), "45");
  // Day 3 was filled, so its neighbour, day 2, shows whether the template spilled over.
  EXPECT_EQ(dlg.CurrentPlan().periods[2][0], AlarmPeriod{}) << "one day only";
  Press(dlg, D::kApplyTemplateToWeek);
  for (int d = 0; d < 7; ++d) EXPECT_EQ(dlg.CurrentPlan().periods[static_cast<size_t>(d)][0], (AlarmPeriod{6, 30, 11, 45}));

  // The editor runs modally through the seam; Cancel changes nothing.
  Script().QueueDialogResult(platform::IDCANCEL);
  // The queued Cancel ends the modal editor at once, and the tree still has its two built-in
  // entries and "Morning".
  Press(dlg, D::kEditTemplates);
  EXPECT_EQ(TreeTexts(templates).size(), 3u);
  Link(1001, 0, "", "20");
  Press(dlg, D::kAdd);
  Dlg().resize(Dlg().size());
  // Runs the pending events so that layout and painting are settled before the picture is taken.
  QApplication::processEvents();
  const fs::path shot = ArtefactFolder("alarms") / "alarm_plan_dialog.png";
  EXPECT_TRUE(GrabShaped(dlg).save(QString::fromStdString(shot.string()), "PNG"));
  // The dialog now holds a full week of periods and one linked camera, so the empty store below
  // shows that Cancel really drops pending work.
  Press(dlg, D::kCancel);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(alarms.plans.Plans().empty()) << "Cancel hands nothing to the core";
}

}  // namespace
}  // namespace alarm_plan_dlg_test
}  // namespace tavix::test
