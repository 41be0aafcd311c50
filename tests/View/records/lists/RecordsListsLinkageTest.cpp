// The linkage record page over a core with its own "RecordList.db": the device pairs and
// the alarm kinds they allow, the query's filters, the row texts, play, preview, To AVI,
// backup and delete of checked rows, the reset on show, and dates after 2020.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "View/records/CQueryLinkageRecordDlg.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "tests/View/records/lists/RecordsListsDoubles.h"
#include "tests/core/CoreFilesSupport.h"
#include "tests/support/GeneratedSkin.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;
using Page = CQueryLinkageRecordDlg;

constexpr int kGate = 1001;  // 4 video channels Cam1..Cam4, alarm inputs Door and Window
constexpr int kYard = 1002;  // 2 video channels Y1, Y2

// 2026-03-11 09:00:00 local time.
int64_t NowMs() { return QDateTime(QDate(2026, 3, 11), QTime(9, 0, 0)).toMSecsSinceEpoch(); }

// Runs the page with a fixed clock, a process launcher that only records, and a record list filled
// with known rows. The rows get their ids in the order of insertion, starting at 1, and the tests
// name rows by these ids.
class LinkagePageTest : public CoreFilesTest {
 protected:
  void SetUp() override {
    CoreFilesTest::SetUp();
    // Replaced before the page is made, because the page takes its first dates from the current
    // time.
    previousClock_ = platform::SetClockSource(&clock_);
    // Keeps the program and its last argument, which is where the opened path is looked for.
    // Returning true makes the page take the launch as successful, and no viewer appears during
    // the tests.
    previousLauncher_ = platform::SetProcessLauncher([this](const std::string& program, const std::vector<std::string>& args) {
      launched_.push_back(program + " " + (args.empty() ? "" : args.back()));
      return true;
    });
    MakeCore();
    DeviceInfo gate;
    gate.id = kGate;
    SetText(gate.title, "Gate");
    gate.channelCount = 4;
    for (int c = 0; c < 4; ++c) SetText(gate.channels[c].name, "Cam" + std::to_string(c + 1));
    gate.alarmInCount = 2;
    SetText(gate.alarmIns[0].name, "Door");
    SetText(gate.alarmIns[1].name, "Window");
    ASSERT_EQ(core_->Devices().AddDevice(gate), 0);
    DeviceInfo yard;
    yard.id = kYard;
    SetText(yard.title, "Yard");
    yard.channelCount = 2;
    SetText(yard.channels[0].name, "Y1");
    SetText(yard.channels[1].name, "Y2");
    ASSERT_EQ(core_->Devices().AddDevice(yard), 0);
    // A folder apart from the record and picture folders; files in it must not be opened in the
    // desktop's viewer or deleted by the page.
    outside_ = MakeTempDir("outside").string();

    // id: device, channel, source device, source channel, type, file type, span, path
    Add(kYard, 0, kGate, 1, 100, 0, "2026-03-10 10:00:00", "2026-03-10 10:05:00", recDir_ + "/a.tvr");     // 1
    // Type 103 is an outer alarm, so source channel 0 means the input Door here and not the camera
    // Cam1.
    Add(kYard, 1, kGate, 0, 103, 0, "2026-03-10 11:00:00", "2026-03-10 11:05:00", outside_ + "/b.tvr");   // 2
    // This file is not created below, which makes it the case of a row whose file has disappeared.
    Add(kGate, 2, kYard, 1, 101, 0, "2026-03-10 12:00:00", "2026-03-10 12:05:00", recDir_ + "/gone.tvr"); // 3
    // File type 1 marks a picture. Its start and end are the same moment.
    Add(kGate, 0, kGate, 1, 102, 1, "2026-03-10 13:00:00", "2026-03-10 13:00:00", picDir_ + "/d.jpg");    // 4
    // Type 0 is no alarm kind and the row has no source device, so it must stay out of the results
    // even with all four kinds ticked.
    Add(kGate, 0, -1, -1, 0, 0, "2026-03-10 14:00:00", "2026-03-10 14:05:00", recDir_ + "/common.tvr");   // 5
    // Has the same devices, channels and type as row 1, so only the date span can keep it out.
    Add(kYard, 0, kGate, 1, 100, 0, "2019-03-10 10:00:00", "2019-03-10 10:05:00", recDir_ + "/old.tvr");  // 6
    // Device 4040 does not exist and channel 9 lies beyond Gate's four, which exercises the
    // fallback texts of both device columns.
    Add(kGate, 9, 4040, 0, 103, 0, "2026-03-11 08:00:00", "2026-03-11 08:05:00", recDir_ + "/lost.tvr");  // 7
    // Only these files exist on disk; the other rows point to nothing.
    for (const std::string& path : {recDir_ + "/a.tvr", outside_ + "/b.tvr", picDir_ + "/d.jpg"}) {
      ASSERT_TRUE(WriteFile(path, "bytes"));
    }
    // Made after the devices are stored, since a newly built page already offers them in its
    // lists.
    page_ = std::make_unique<Page>(*core_, *config_, host_, manage_);
  }
  // The clock and the launcher are process-wide, and both replacements refer to this fixture. They
  // must be put back before it is destroyed, or later tests would use dangling references.
  void TearDown() override {
    page_.reset();
    platform::SetProcessLauncher(previousLauncher_);
    platform::SetClockSource(previousClock_);
    CoreFilesTest::TearDown();
  }

  // Inserts one row. A failed assertion in here returns from this helper only, so the calling test
  // goes on.
  void Add(int device, int channel, int srcDevice, int srcChannel, int type, int fileType, const std::string& start,
           const std::string& end, const std::string& path) {
    RecordFileRow row;
    row.deviceId = device;
    row.channelIndex = channel;
    row.srcDeviceId = srcDevice;
    row.srcChannelIndex = srcChannel;
    row.type = type;
    row.fileType = fileType;
    row.startTime = start;
    row.endTime = end;
    row.filePath = path;
    // The length follows from the type, so it can be predicted in the list: type 100 gives 400 KB.
    row.fileLengthKb = 300 + type;
    ASSERT_EQ(core_->RecordList().Insert(row), 0);
  }

  // Qt ignores click() on a disabled button, so clicking a disabled box leaves its tick as it was.
  void Click(int id) { page_->Item<QAbstractButton>(id)->click(); }
  // setCurrentIndex alone does not emit activated, which Qt reserves for a choice by the user. The
  // signal is emitted by hand so that the page reacts as it would to an operator.
  void Choose(int id, int index) {
    QComboBox* combo = page_->Item<QComboBox>(id);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // Clicks only when the state differs, so asking twice for the same state does not toggle the box
  // back.
  void Tick(int id, bool on) {
    if ((page_->IsDlgButtonChecked(id) == 1) != on) Click(id);
  }
  bool Enabled(int id) { return page_->GetDlgItem(id)->isEnabled(); }
  // The database ids of the listed rows from top to bottom, so a comparison checks both the
  // selection and its order.
  std::vector<intptr_t> Ids() {
    std::vector<intptr_t> ids;
    for (int r = 0; r < page_->List()->GetItemCount(); ++r) ids.push_back(page_->List()->GetItemData(r));
    return ids;
  }
  // Expects all four kinds to be enabled; a disabled one would stay unticked and its rows would be
  // missing from the result.
  void QueryAll() {
    for (int id : {Page::kOuterAlarm, Page::kMotion, Page::kVideoLost, Page::kVideoCover}) Tick(id, true);
    Click(Page::kQuery);
  }
  // Finds the present row of an id, since positions depend on the query. Returns -1 when the id is
  // not listed.
  int RowOf(intptr_t id) {
    for (int r = 0; r < page_->List()->GetItemCount(); ++r) {
      if (page_->List()->GetItemData(r) == id) return r;
    }
    return -1;
  }
  // Returns the texts and clears the recorded calls, so each check covers only the boxes since the
  // previous one.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin_.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    skin_.script.ClearCalls();
    return texts;
  }

  GeneratedSkin skin_;
  // Stands still at 09:00 on 11 March 2026, so the page's default span does not depend on the day
  // the tests run.
  platform::ManualClock clock_{0, NowMs()};
  platform::IClockSource* previousClock_ = nullptr;
  platform::ProcessLauncher previousLauncher_;
  std::vector<std::string> launched_;
  std::string outside_;
  RecordingPagesHost host_;
  FakeRecordManage manage_;
  // Declared last and therefore destroyed first, before the host, the record manager and the skin
  // it works with.
  std::unique_ptr<Page> page_;
};

// An unticked pair restricts nothing, so its four lists are disabled while the alarm kinds stay
// free to choose.
TEST_F(LinkagePageTest, StartsWithBothPairsDisabledOnTheFirstDeviceAndADayBeforeNow) {
  for (int id : {Page::kAlarmDevice, Page::kAlarmChannel, Page::kLinkageDevice, Page::kLinkageChannel}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  for (int id : {Page::kAlarmCheck, Page::kLinkageCheck, Page::kOuterAlarm, Page::kMotion, Page::kVideoLost,
                 Page::kVideoCover}) {
    EXPECT_EQ(page_->IsDlgButtonChecked(id), 0) << id;
    EXPECT_TRUE(Enabled(id)) << id;
  }
  QComboBox* alarm = page_->Item<QComboBox>(Page::kAlarmDevice);
  ASSERT_EQ(alarm->count(), 2);
  EXPECT_EQ(alarm->itemText(0).toStdString(), "Gate");
  EXPECT_EQ(alarm->itemData(1).toInt(), kYard);
  QComboBox* channels = page_->Item<QComboBox>(Page::kAlarmChannel);
  ASSERT_EQ(channels->count(), 6);  // four cameras, then two alarm inputs
  EXPECT_EQ(channels->itemText(4).toStdString(), "Door");
  // The item carries a key made of device, channel kind and index, which keeps input 0 apart from
  // camera 0.
  EXPECT_EQ(channels->itemData(4).toInt(), MakeChannelKey(kGate, kChannelAlarmIn, 0));
  // The linkage side offers cameras only: Gate has six alarm sources but four channels here.
  EXPECT_EQ(page_->Item<QComboBox>(Page::kLinkageChannel)->count(), 4);
  // Dates after 2020 are accepted: the start date is a day before now.
  const auto* start = page_->Item<ui::DateTimePicker>(Page::kStartDate);
  EXPECT_EQ(start->GetDate().date(), QDate(2026, 3, 10));
  EXPECT_EQ(page_->Item<ui::DateTimePicker>(Page::kEndDate)->GetDate().date(), QDate(2026, 3, 11));
  EXPECT_EQ(start->RangeMax().date().year(), 2037);
  EXPECT_EQ(page_->List()->GetColumnCount(), Page::kColumnCount);
  EXPECT_EQ(page_->List()->GetColumnText(3), Translated("Length") + "(KB)");
}

// A camera can raise motion, video lost and video cover, an alarm input only an outer alarm. A
// kind that does not fit the chosen source is disabled and loses its tick, so it cannot take part
// in the query unseen.
TEST_F(LinkagePageTest, TheAlarmChannelKindDecidesWhichAlarmKindsCanBeTicked) {
  Tick(Page::kMotion, true);
  Tick(Page::kOuterAlarm, true);
  Tick(Page::kAlarmCheck, true);  // first device, first channel: a camera
  EXPECT_TRUE(Enabled(Page::kAlarmDevice));
  EXPECT_EQ(page_->Item<QComboBox>(Page::kAlarmChannel)->currentIndex(), 0);
  EXPECT_FALSE(Enabled(Page::kOuterAlarm));
  EXPECT_EQ(page_->IsDlgButtonChecked(Page::kOuterAlarm), 0);
  EXPECT_EQ(page_->IsDlgButtonChecked(Page::kMotion), 1);

  // Gate's four cameras fill positions 0 to 3 and Door is 4, which makes Window 5.
  Choose(Page::kAlarmChannel, 5);  // Window, an alarm input
  EXPECT_TRUE(Enabled(Page::kOuterAlarm));
  for (int id : {Page::kMotion, Page::kVideoLost, Page::kVideoCover}) {
    EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(page_->IsDlgButtonChecked(id), 0) << id;
  }
  Tick(Page::kOuterAlarm, true);
  Tick(Page::kAlarmCheck, false);  // every kind available again, ticks kept
  for (int id : {Page::kOuterAlarm, Page::kMotion, Page::kVideoLost, Page::kVideoCover}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_EQ(page_->IsDlgButtonChecked(Page::kOuterAlarm), 1);
  EXPECT_FALSE(Enabled(Page::kAlarmDevice));

  // Choosing a device refills its channel list even while the pair is disabled; Yard has two
  // cameras and no inputs.
  Choose(Page::kAlarmDevice, 1);  // Yard: only cameras
  EXPECT_EQ(page_->Item<QComboBox>(Page::kAlarmChannel)->count(), 2);
}

TEST_F(LinkagePageTest, QueriesFilterByPairsAndKinds) {
  struct Case {
    const char* name;
    // These are positions in the lists, not ids: device 0 is Gate and 1 is Yard, and alarm channel
    // 4 on Gate is the input Door.
    int alarmDevice, alarmChannel;      // -1: box unticked
    int linkageDevice, linkageChannel;  // -1: box unticked
    std::vector<int> kinds;
    std::vector<intptr_t> expected;
  };
  const std::vector<int> all = {Page::kOuterAlarm, Page::kMotion, Page::kVideoLost, Page::kVideoCover};
  // The filters narrow each other. Gate's second camera raised rows 1 and 4, and row 1 alone of
  // these was recorded on Yard's first channel, so both pairs together give 1. Rows 5 and 6 appear
  // nowhere: one has no alarm kind, the other lies outside the dates.
  const std::vector<Case> cases = {
      {"everything of the span", -1, -1, -1, -1, all, {1, 2, 3, 4, 7}},
      {"no kind ticked", -1, -1, -1, -1, {}, {}},
      {"motion only", -1, -1, -1, -1, {Page::kMotion}, {1}},
      {"alarm on Gate's second camera", 0, 1, -1, -1, all, {1, 4}},
      {"alarm on Gate's first input", 0, 4, -1, -1, all, {2}},
      {"alarm on Yard's second camera", 1, 1, -1, -1, all, {3}},
      {"linkage on Yard's second camera", -1, -1, 1, 1, all, {2}},
      {"linkage on Gate's first camera", -1, -1, 0, 0, all, {4}},
      {"both pairs", 0, 1, 1, 0, all, {1}},
  };
  // All cases share one page, so each one sets both pairs and the kinds anew instead of relying on
  // a fresh state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box is ticked before the choices because ticking can put a pair back on its first device
    // and channel. The device comes before the channel, since choosing it refills the channel
    // list.
    Tick(Page::kAlarmCheck, c.alarmDevice >= 0);
    if (c.alarmDevice >= 0) {
      Choose(Page::kAlarmDevice, c.alarmDevice);
      Choose(Page::kAlarmChannel, c.alarmChannel);
    }
    Tick(Page::kLinkageCheck, c.linkageDevice >= 0);
    if (c.linkageDevice >= 0) {
      Choose(Page::kLinkageDevice, c.linkageDevice);
      Choose(Page::kLinkageChannel, c.linkageChannel);
    }
    for (int id : all) {
      const bool on = std::find(c.kinds.begin(), c.kinds.end(), id) != c.kinds.end();
      // Kinds that the alarm channel rules out are left alone, so all means every kind still
      // allowed: with Door chosen that is only the outer alarm.
      if (Enabled(id)) Tick(id, on);
    }
    skin_.script.ClearCalls();
    Click(Page::kQuery);
    EXPECT_EQ(Ids(), c.expected);
    // An empty result is reported by exactly one box; a query that finds rows must open none.
    EXPECT_EQ(Boxes(), c.expected.empty() ? std::vector<std::string>{Translated("No record")} : std::vector<std::string>{});
  }
}

// The alarm column comes from the row's source device and the linkage column from the device that
// recorded. Play later depends on the hidden values, so they are checked as well.
TEST_F(LinkagePageTest, RowsShowTheKindAndBothDevicesAndCarryTheirValuesInHiddenColumns) {
  QueryAll();
  ASSERT_EQ(Ids(), (std::vector<intptr_t>{1, 2, 3, 4, 7}));
  ui::ReportListView* list = page_->List();
  using Row = std::vector<std::string>;
  std::vector<Row> rows;
  for (int r = 0; r < list->GetItemCount(); ++r) {
    Row row;
    for (int c = 0; c < Page::kColumnCount; ++c) row.push_back(list->GetItemText(r, c));
    rows.push_back(row);
  }
  // The length is 300 plus type 100. The last three cells are the hidden recording device, channel
  // and file type.
  EXPECT_EQ(rows[0], (Row{"1", "2026-03-10 10:00:00", "2026-03-10 10:05:00", "400", recDir_ + "/a.tvr",
                          Translated("Motion Detect"), "Gate[Cam2]", "Yard[Y1]", "1002", "0", "0"}));
  EXPECT_EQ(rows[1][5], Translated("Outer Alarm"));
  EXPECT_EQ(rows[1][6], "Gate[Door]");  // an outer alarm names the alarm input
  EXPECT_EQ(rows[2][5], Translated("Video Lost"));
  EXPECT_EQ(rows[2][6], "Yard[Y2]");
  EXPECT_EQ(rows[3][5], Translated("Video Cover"));
  // The last hidden column holds the file type, and row 4 is the picture.
  EXPECT_EQ(rows[3][10], "1");
  EXPECT_EQ(rows[4][6], "[]");        // the alarm device no longer exists
  EXPECT_EQ(rows[4][7], "Gate[9]");   // a channel beyond the device's table shows its number
  for (int c = Page::kColDeviceId; c < Page::kColumnCount; ++c) EXPECT_TRUE(list->isColumnHidden(c)) << c;
}

TEST_F(LinkagePageTest, PlayUsesEachRowsOwnValuesAndClearsTheChecks) {
  // Has the same recording device and channel as row 1, but rows with other values stand between
  // them in the list.
  Add(kYard, 0, kGate, 1, 100, 0, "2026-03-10 10:10:00", "2026-03-10 10:15:00", recDir_ + "/a2.tvr");  // 8
  QueryAll();
  ASSERT_EQ(Ids(), (std::vector<intptr_t>{1, 2, 3, 4, 7, 8}));
  Click(Page::kPlay);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Please select record to play!")});

  // Two recordings of one channel, one of another channel, and a picture.
  for (intptr_t id : {1, 2, 4, 8}) page_->List()->SetCheck(RowOf(id), true);
  Click(Page::kPlay);
  // Rows 1 and 8 share Yard's channel 0 and become one call with both files in list order; row 2
  // is on channel 1 and gets its own. Device and channel are those that recorded, not the alarm's
  // source.
  EXPECT_EQ(host_.plays, (std::vector<LocalPlay>{
                             {"files", -1, kYard, 0, {recDir_ + "/a.tvr", recDir_ + "/a2.tvr"}},
                             {"file", -1, kYard, 1, {outside_ + "/b.tvr"}},
                         }));
  // The window advances once for each successful play call; the picture uses none.
  EXPECT_EQ(host_.nextWindows, 2);
  // The picture opens in the desktop's viewer: it lies in the picture folder.
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_NE(launched_[0].find(picDir_ + "/d.jpg"), std::string::npos);
  for (int r = 0; r < page_->List()->GetItemCount(); ++r) EXPECT_FALSE(page_->List()->GetCheck(r)) << r;

  // Failures of the play calls.
  struct Case {
    int answer;
    const char* box;
  };
  // The answer -101 has its own message, while -1 leads to the general one about opening the file.
  for (const Case& c : {Case{-101, "Not Select Window"}, Case{-1, "Open File Fail"}}) {
    host_.playAnswers = {c.answer};
    page_->List()->SetCheck(0, true);
    Click(Page::kPlay);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Translated(c.box)});
  }
  // Still 2: a failed play must not move on to the next window.
  EXPECT_EQ(host_.nextWindows, 2);

  // A double click plays the selected row alone and leaves the checks.
  page_->List()->SetCheck(1, true);
  // The selection and the checks are separate. Row position 2 is selected while position 1 is
  // checked, so the played file shows which of the two the double click follows.
  page_->List()->clearSelection();
  page_->List()->SetItemSelected(2, true);
  host_.plays.clear();
  emit page_->List()->itemDoubleClicked(page_->List()->topLevelItem(2), 0);
  // The path is passed on although gone.tvr does not exist; finding that out is left to the
  // player.
  EXPECT_EQ(host_.plays, (std::vector<LocalPlay>{{"file", -1, kGate, 2, {recDir_ + "/gone.tvr"}}}));
  EXPECT_TRUE(page_->List()->GetCheck(1));
}

// The desktop's viewer is used only if preview mode is on, the file really lies in a managed
// folder and its name is that of an image. Failing one of these conditions is enough to fall back
// to the internal preview.
TEST_F(LinkagePageTest, PicturesOutsideTheFoldersOrWithoutPreviewModeUseTheInternalPreview) {
  Add(kGate, 0, kGate, 1, 102, 1, "2026-03-10 15:00:00", "2026-03-10 15:00:00", outside_ + "/e.jpg");  // 8
  // Lies in the picture folder and is stored as a picture, so only its file name can rule it out.
  Add(kGate, 0, kGate, 1, 102, 1, "2026-03-10 16:00:00", "2026-03-10 16:00:00", picDir_ + "/f.sh");    // 9
  ASSERT_TRUE(WriteFile(outside_ + "/e.jpg", "x"));
  ASSERT_TRUE(WriteFile(picDir_ + "/f.sh", "x"));
  // The link's own path is inside the picture folder and its name ends in .jpg. Only following it
  // to its target shows that the file is elsewhere.
  fs::create_symlink(outside_ + "/e.jpg", picDir_ + "/link.jpg");
  Add(kGate, 0, kGate, 1, 102, 1, "2026-03-10 17:00:00", "2026-03-10 17:00:00", picDir_ + "/link.jpg");  // 10
  QueryAll();
  struct Case {
    const char* name;
    intptr_t id;
    int previewMode;
    bool launched;
  };
  const std::vector<Case> cases = {
      {"in the picture folder", 4, 1, true},
      {"preview mode off", 4, 0, false},
      {"outside the folders", 8, 1, false},
      {"not an image name", 9, 1, false},
      {"a link leading outside", 10, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launched_.clear();
    // The preview does not exist until it is first needed, and afterwards it keeps collecting
    // loads. Counting before and after isolates what this case adds.
    const size_t shown = host_.lastPreview ? host_.lastPreview->loaded.size() : 0;
    // Changed while the page exists, so the page has to read the mode at each play and not just
    // once when it is built.
    config_->PreviewPictureMode = c.previewMode;
    // Only this row is checked here; the case relies on the previous play having cleared its own
    // check, or that picture would open again.
    page_->List()->SetCheck(RowOf(c.id), true);
    Click(Page::kPlay);
    EXPECT_EQ(launched_.size(), c.launched ? 1u : 0u);
    const size_t after = host_.lastPreview ? host_.lastPreview->loaded.size() : 0;
    EXPECT_EQ(after, c.launched ? shown : shown + 1);
  }
  EXPECT_EQ(host_.previewsMade, 1);  // made once, kept
  ASSERT_NE(page_->Preview(), nullptr);
  EXPECT_TRUE(page_->Preview()->Window()->isVisible());
  // Closing only hides the window; the preview object remains and can still be asked for its
  // state.
  page_->ClosePreview();
  EXPECT_FALSE(page_->Preview()->Window()->isVisible());
}

TEST_F(LinkagePageTest, ToAviQueuesRecordFilesSkipsPicturesAndShowsTheConversionPage) {
  QueryAll();
  Click(Page::kToAvi);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Please select record to convert!")});
  page_->List()->SetCheck(RowOf(1), true);
  // Cancelling the folder dialog must end the action without queuing anything.
  skin_.script.QueueFolderCancel();
  Click(Page::kToAvi);
  EXPECT_TRUE(queue_->jobs.empty());

  const std::string out = MakeTempDir("avi").string();
  // A recording and a picture together: the recording is converted, and the picture is left out
  // with a notice instead of failing the whole request.
  for (intptr_t id : {1, 4}) page_->List()->SetCheck(RowOf(id), true);
  skin_.script.QueueFolder(out);
  Click(Page::kToAvi);
  const std::vector<ui::ModalCall> folders = skin_.script.CallsOf(ui::ModalKind::Folder);
  // The cancelled dialog may be recorded too, so the last call is the one examined.
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.back().caption, Translated("Select Destination Directory:"));
  ASSERT_EQ(queue_->jobs.size(), 1u);
  EXPECT_EQ(queue_->jobs[0].type, DownloadJob::kTypeLocalFile);
  EXPECT_EQ(queue_->jobs[0].sourcePath, recDir_ + "/a.tvr");
  // The output takes the source's base name with a new extension inside the chosen folder: a.tvr
  // becomes a.avi.
  EXPECT_EQ(queue_->jobs[0].outputPath, out + "/a.avi");
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].text, Translated("Pictures are not converted to AVI"));
  EXPECT_EQ(manage_.conversionRefreshes, 1);
  EXPECT_EQ(manage_.pages, std::vector<int>{4});
  for (int r = 0; r < page_->List()->GetItemCount(); ++r) EXPECT_FALSE(page_->List()->GetCheck(r)) << r;
}

TEST_F(LinkagePageTest, BackupQueuesTheCheckedFilesAndStartsTheWorker) {
  QueryAll();
  Click(Page::kBackup);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Please select backup record!")});
  const std::string out = MakeTempDir("backup").string();
  for (intptr_t id : {1, 3}) page_->List()->SetCheck(RowOf(id), true);
  skin_.script.QueueFolder(out);
  Click(Page::kBackup);
  // Row 3 counts although its file is missing: the page queues the checked paths without filtering
  // out absent files.
  EXPECT_EQ(core_->GetBackupCount(), 2);
  const BackupFileItem first = core_->FrontBackupFile();
  EXPECT_EQ(first.source, recDir_ + "/a.tvr");
  // The destination is the chosen folder alone, without a file name.
  EXPECT_EQ(first.destination, out);
  // The worker is started once for the whole selection, not once for each file.
  EXPECT_EQ(host_.backupsStarted, 1);
}

TEST_F(LinkagePageTest, DeleteRemovesManagedFilesWithTheirRowsAndKeepsOthers) {
  Add(kGate, 0, kGate, 1, 102, 0, "2026-03-10 18:00:00", "2026-03-10 18:05:00", recDir_ + "/played.tvr");  // 8
  ASSERT_TRUE(WriteFile(recDir_ + "/played.tvr", "x"));
  // Puts the file into the backup queue, which must protect it from deletion although it lies in
  // the record folder.
  ASSERT_EQ(core_->AddBackupFile(recDir_ + "/played.tvr"), 0);
  QueryAll();
  Click(Page::kDelete);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Translated("Please select item to delete!")});

  // Each row stands for a different outcome: 1 is an ordinary managed file, 2 lies outside the
  // folders, 3 has no file any more and 8 is waiting for backup.
  for (intptr_t id : {1, 2, 3, 8}) page_->List()->SetCheck(RowOf(id), true);
  skin_.script.QueueMessageBoxAnswer(platform::IDCANCEL);
  Click(Page::kDelete);
  EXPECT_TRUE(fs::exists(recDir_ + "/a.tvr"));
  // Declining leaves all six listed rows: 1, 2, 3, 4, 7 and 8.
  EXPECT_EQ(page_->List()->GetItemCount(), 6);

  skin_.script.ClearCalls();
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  Click(Page::kDelete);
  const std::vector<ui::ModalCall> boxes = skin_.script.CallsOf(ui::ModalKind::MessageBox);
  // Only the question appears; the files that are kept cause no further box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Translated("You sure to delete those selected?"));
  EXPECT_EQ(boxes[0].type, platform::MB_OKCANCEL | platform::MB_ICONQUESTION);
  EXPECT_FALSE(fs::exists(recDir_ + "/a.tvr"));     // deleted with its row
  EXPECT_TRUE(fs::exists(outside_ + "/b.tvr"));     // outside the folders: kept
  EXPECT_TRUE(fs::exists(recDir_ + "/played.tvr")); // being backed up: kept
  // Rows 1 and 3 leave, the second because there is no file left to keep it for. Rows 2 and 8 stay
  // together with their files, so the list does not lose track of a file that still exists.
  EXPECT_EQ(Ids(), (std::vector<intptr_t>{2, 4, 7, 8}));
  // The visible numbers close up after the removal, while the ids in the row data keep their gaps.
  for (int r = 0; r < page_->List()->GetItemCount(); ++r) {
    EXPECT_EQ(page_->List()->GetItemText(r, 0), std::to_string(r + 1));
  }
  // Reads the stored rows rather than the list, so it also shows that rows 5 and 6, which the
  // query never listed, were not touched.
  std::vector<int32_t> stored;
  for (const RecordFileRow& row : Rows()) stored.push_back(row.id);
  EXPECT_EQ(stored, (std::vector<int32_t>{2, 4, 5, 6, 7, 8}));  // a.tvr and the gone file's rows left
}

TEST_F(LinkagePageTest, ShownAfterTheContainerClosedTheListEmptiesAndTheDatesReset) {
  QueryAll();
  ASSERT_GT(page_->List()->GetItemCount(), 0);
  Tick(Page::kLinkageCheck, true);
  // One day is 86400000 ms, so the clock now stands at 13 March. The start date, one day earlier,
  // becomes the 12th.
  clock_.SetWallMs(NowMs() + 2 * 86400000LL);
  // The request only marks the page; the next show carries it out and clears the mark, so it has
  // to come before show.
  page_->SetResetOnShow();
  page_->show();
  EXPECT_EQ(page_->List()->GetItemCount(), 0);
  EXPECT_EQ(page_->Item<ui::DateTimePicker>(Page::kStartDate)->GetDate().date(), QDate(2026, 3, 12));
  EXPECT_EQ(page_->Item<ui::DateTimePicker>(Page::kEndDate)->GetDate().date(), QDate(2026, 3, 13));
  // The reset covers the list and the dates but leaves the operator's ticks.
  EXPECT_EQ(page_->IsDlgButtonChecked(Page::kLinkageCheck), 1);
  EXPECT_FALSE(page_->ResetOnShowPending());
}

// Locking sets both pairs to the given device and channel. Ticking a box is the operator's own
// choice and replaces the locked values of that pair.
TEST_F(LinkagePageTest, LockToDeviceDisablesTheFoundPairsUntilABoxIsTicked) {
  page_->LockToDevice(kYard, 1);
  EXPECT_EQ(page_->Item<QComboBox>(Page::kAlarmDevice)->currentText().toStdString(), "Yard");
  EXPECT_EQ(page_->Item<QComboBox>(Page::kLinkageChannel)->currentIndex(), 1);
  EXPECT_FALSE(Enabled(Page::kLinkageDevice));
  Tick(Page::kLinkageCheck, true);  // back to the first device and its first channel
  EXPECT_TRUE(Enabled(Page::kLinkageDevice));
  EXPECT_EQ(page_->Item<QComboBox>(Page::kLinkageDevice)->currentText().toStdString(), "Gate");
  EXPECT_EQ(page_->Item<QComboBox>(Page::kLinkageChannel)->currentIndex(), 0);
  // The alarm pair was last seen on Yard; this puts it back on the first device.
  page_->ResetDevices();
  EXPECT_EQ(page_->Item<QComboBox>(Page::kAlarmDevice)->currentIndex(), 0);
}

TEST_F(LinkagePageTest, Screenshot) {
  // Choosing the channel needs the pair active. The box is unticked again before QueryAll, because
  // a chosen camera would disable the outer alarm and row 2 would be missing from the picture.
  Tick(Page::kAlarmCheck, true);
  Choose(Page::kAlarmChannel, 1);
  Tick(Page::kAlarmCheck, false);
  QueryAll();
  page_->List()->SetCheck(0, true);
  page_->resize(330, 560);
  page_->show();
  EXPECT_TRUE(page_->grab().save(QString::fromStdString((RecordArtefacts() / "linkage_records.png").string())));
  // Measured at the narrow width, where the texts have the least room.
  EXPECT_EQ(ClippedCells(page_->List()), std::vector<std::string>{});
  page_->resize(1000, 560);  // every column in view
  EXPECT_TRUE(page_->grab().save(QString::fromStdString((RecordArtefacts() / "linkage_records_wide.png").string())));
  // Compares the width of each caption in the widget's own font with the widget, so a caption too
  // long for its place fails here instead of being cut off on screen.
  for (int id : {Page::kAlarmCheck, Page::kLinkageCheck, Page::kOuterAlarm, Page::kMotion, Page::kVideoLost,
                 Page::kVideoCover, Page::kStartLabel, Page::kEndLabel}) {
    QWidget* w = page_->GetDlgItem(id);
    EXPECT_LE(w->fontMetrics().horizontalAdvance(QString::fromStdString(page_->GetItemText(id))), w->width()) << id;
  }
}

}  // namespace
}  // namespace tavix::test
