// The download list page over the core's download list: rows with their channel, times,
// type and progress, failed entries, finished entries leaving, and Stop with its question.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "View/records/CDownLoadListDlg.h"
#include "core/records/CReplayManager.h"
#include "platform/MessageBox.h"
#include "tests/View/records/lists/RecordsListsDoubles.h"
#include "tests/core/CoreFilesSupport.h"
#include "tests/support/GeneratedSkin.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

// The SDK's download entries: a handle per channel (channel 2 is refused), the files they
// start, and the stops.
struct SdkLog {
  // Add and Take both lock this around calls, so an entry recorded from another thread cannot
  // collide with a test that is emptying the log.
  std::mutex mutex;
  std::vector<std::string> calls;
  // The function-local static gives the whole test process one log. It therefore survives from one
  // test to the next and has to be emptied at the start of each.
  static SdkLog& Get() {
    static SdkLog log;
    return log;
  }
  static void Add(const std::string& call) {
    std::lock_guard lock(Get().mutex);
    Get().calls.push_back(call);
  }
  // Hands out the entries and leaves the log empty, so an expectation sees just the calls made
  // since the previous Take.
  static std::vector<std::string> Take() {
    std::lock_guard lock(Get().mutex);
    return std::exchange(Get().calls, {});
  }
};

// A handle is this base plus the channel, so a test can report progress for a download without
// asking for its handle: channel 3 runs as 4203.
constexpr int32_t kHandleBase = 4200;

// Both download entries end here. The refusal comes before the file is written and the call
// logged, so a refused channel leaves neither behind. For the others the file exists as soon as
// the download starts, which gives Stop something to remove.
int32_t Start(int32_t channel, const char* path) {
  if (channel == 2) return -2;
  WriteFile(path, "partial");
  SdkLog::Add("download " + std::to_string(channel));
  return kHandleBase + channel;
}

ReplaySdkApi DownloadSdk() {
  ReplaySdkApi api;
  // Reports 0 even after a refused start; the refusal shows only in the negative handle.
  api.GetLastError = [] { return int32_t{0}; };
  api.DownloadByFile = [](int32_t, const NetSdkRecordFile* file, const char* path, NetSdkPlayPosCallback,
                          intptr_t) { return Start(file->channel, path); };
  api.DownloadByTime = [](int32_t, int32_t channel, int32_t, const NetSdkTime*, const NetSdkTime*, const char* path,
                          NetSdkTimePosCallback, intptr_t) { return Start(channel, path); };
  api.StopDownload = [](int32_t handle) {
    SdkLog::Add("stop " + std::to_string(handle));
    return int32_t{1};
  };
  return api;
}

// Builds a five-minute recording on 5 March 2026. Record(1, 255, 9) runs from 09:00 to 09:05 and
// is named ch1_09.dav. The page lists type 0 as a common record, 1 as an alarm record and 255 as a
// download by time.
NetSdkRecordFile Record(int channel, uint8_t type, int hour) {
  NetSdkRecordFile r{};
  r.channel = channel;
  r.recordType = type;
  r.start = At(2026, 3, 5, hour, 0, 0);
  r.end = At(2026, 3, 5, hour, 5, 0);
  std::snprintf(r.fileName, sizeof r.fileName, "ch%d_%02d.dav", channel, hour);
  return r;
}

class DownloadListPageTest : public CoreFilesTest {
 protected:
  void SetUp() override {
    CoreFilesTest::SetUp();
    // Drops whatever an earlier test left in the shared log.
    SdkLog::Take();
    MakeCore();
    AddDevice(1001, 77);
    // The device is changed in a local copy and stored back with SetDevice; this happens before
    // the page exists.
    DeviceInfo gate = core_->GetDevice(1001);
    gate.channels[3].name[0] = '\0';  // no stored name: the number shows
    ASSERT_EQ(core_->Devices().SetDevice(1001, gate), 0);
    core_->SetDownloadReplayManager(&replay_);
    page_ = std::make_unique<CDownLoadListDlg>(*core_, host_);
  }
  // The page goes first because it was built on the core and the host. The core then lets go of
  // replay_, which is a fixture member and is destroyed only after TearDown.
  void TearDown() override {
    page_.reset();
    core_->SetDownloadReplayManager(nullptr);
    CoreFilesTest::TearDown();
  }

  // Reads the text of all columns in row order, so a comparison covers complete rows and their
  // numbering.
  std::vector<std::vector<std::string>> Rows() {
    std::vector<std::vector<std::string>> rows;
    ui::ReportListView* list = page_->List();
    for (int r = 0; r < list->GetItemCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < list->GetColumnCount(); ++c) row.push_back(list->GetItemText(r, c));
      rows.push_back(row);
    }
    return rows;
  }
  // The core's own entries, used to check that the list and the page agree after a removal.
  std::vector<VideoWndInfo> Entries() {
    std::vector<VideoWndInfo> entries;
    core_->GetDownloadSlots(entries);
    return entries;
  }

  // Members are destroyed in reverse order, so the skin outlives the page and the other members
  // declared below it.
  GeneratedSkin skin_;
  CReplayManager replay_{CReplayManager::Callbacks{}, DownloadSdk()};
  RecordingPagesHost host_;
  std::unique_ptr<CDownLoadListDlg> page_;
};

TEST_F(DownloadListPageTest, ListsTheCoreEntriesWithProgressAndLetsFinishedOnesLeave) {
  EXPECT_TRUE(page_->Timer().isActive());
  // The interval is in milliseconds. The tests call OnTimer themselves and so never wait for a
  // real tick.
  EXPECT_EQ(page_->Timer().interval(), 1000);
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(0, 0, 7)), 0);
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(3, 1, 8)), 0);
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 255, 9)), 0);
  const std::string common = Translated("Common Record File");

  page_->OnTimer();  // the first entry starts; new rows show no progress yet
  EXPECT_EQ(SdkLog::Take(), std::vector<std::string>{"download 0"});
  using Row = std::vector<std::string>;
  // The month is printed without padding and the day with it, hence 2026-3-05. A missing channel
  // name falls back to the zero-based index, so channel 3 shows as 3 while channel 0 shows its
  // name Cam1.
  EXPECT_EQ(Rows(), (std::vector<Row>{
                        {"1", "[Gate][Cam1]", "", "2026-3-05 07:00:00", "2026-3-05 07:05:00", common},
                        {"2", "[Gate][3]", "", "2026-3-05 08:00:00", "2026-3-05 08:05:00", Translated("Alarm Record File")},
                        {"3", "[Gate][Cam2]", "", "2026-3-05 09:00:00", "2026-3-05 09:05:00", Translated("Download By Time")},
                    }));

  // The steps continue one running download and depend on their order; the two waiting rows keep
  // an empty progress text throughout.
  struct Step {
    const char* name;
    uint32_t done, total;
    std::vector<std::string> percents;  // column 2 of every row after the tick
  };
  // Percentages round down: 999 of 1000 is 99.9 and shows as 99%, so 100% is not announced early.
  // A total of 0 must give 0% and not a division by zero.
  const std::vector<Step> steps = {
      {"no total yet", 0, 0, {"0%", "", ""}},
      {"a quarter", 250, 1000, {"25%", "", ""}},
      {"nearly done", 999, 1000, {"99%", "", ""}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    core_->OnDownloadSlotPos(kHandleBase + 0, s.done, s.total, -1);
    page_->OnTimer();
    std::vector<std::string> percents;
    for (const Row& row : Rows()) percents.push_back(row[2]);
    EXPECT_EQ(percents, s.percents);
  }

  // Complete: the entry leaves the core's list and the view, the others are renumbered.
  core_->OnDownloadSlotPos(kHandleBase + 0, 1000, 1000, -1);
  // This tick only removes the finished entry. The next one starts on the tick after it, which is
  // why the steps below need separate calls.
  page_->OnTimer();
  std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[0][1], "[Gate][3]");
  EXPECT_EQ(rows[1][0], "2");
  // The number in column 0 changes when rows move up, so the row's data must still identify the
  // core's entry.
  EXPECT_EQ(page_->List()->GetItemData(0), CClientCore::DownloadSlotId(Entries()[0]));

  // The span's download tells the file it fetches.
  page_->OnTimer();  // starts [Gate][3]
  core_->OnDownloadSlotPos(kHandleBase + 3, 1, 1, -1);
  page_->OnTimer();  // finishes it
  page_->OnTimer();  // starts the span
  // The last argument is the zero-based file within the span, so 1 is shown as File 2; 10 of 40
  // gives 25%.
  core_->OnDownloadSlotPos(kHandleBase + 1, 10, 40, 1);
  page_->OnTimer();
  rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "[Gate][Cam2][" + Translated("File") + " 2]");
  EXPECT_EQ(rows[0][2], "25%");
}

// Channel 2 gets the handle -2. The failed entry must stay visible with its error instead of
// vanishing like a finished one, and Stop must be able to remove it although no download runs.
TEST_F(DownloadListPageTest, AnEntryThatCannotStartShowsErrorUntilStopped) {
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(2, 0, 7)), 0);
  page_->OnTimer();  // the SDK refuses it
  page_->OnTimer();
  ASSERT_EQ(page_->List()->GetItemCount(), 1);
  EXPECT_EQ(page_->List()->GetItemText(0, 2), Translated("Error"));
  page_->List()->SetCheck(0, true);
  // The answer has to be queued before OnStop, which asks its question while it runs.
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  page_->OnStop();
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(page_->List()->GetItemCount(), 0);
}

TEST_F(DownloadListPageTest, StopCancelsTheCheckedEntriesOnlyWhenTheOperatorAgrees) {
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(0, 0, 7)), 0);
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 0, 8)), 0);
  page_->OnTimer();
  ASSERT_EQ(SdkLog::Take(), std::vector<std::string>{"download 0"});
  // The path is read now because the entry that holds it is gone after the stop.
  const std::string partial = Entries()[0].pictures[0].recordPath;
  ASSERT_TRUE(std::filesystem::exists(partial));

  // Nothing checked: the information box alone.
  page_->Item<QAbstractButton>(CDownLoadListDlg::kStop)->click();
  std::vector<ui::ModalCall> boxes = skin_.script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Translated("Please select item to cancel!"));
  EXPECT_EQ(boxes[0].caption, Translated("Tavix"));
  EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONINFORMATION);
  EXPECT_EQ(Entries().size(), 2u);

  // Checked, but the question is declined.
  page_->List()->SetCheck(0, true);
  // Forgets the information box, so the count below covers the question alone.
  skin_.script.ClearCalls();
  skin_.script.QueueMessageBoxAnswer(platform::IDCANCEL);
  page_->OnStop();
  boxes = skin_.script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Translated("You sure to cancel download those selected?"));
  EXPECT_EQ(boxes[0].type, platform::MB_OKCANCEL | platform::MB_ICONQUESTION);
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_TRUE(host_.notices.empty());

  // Agreed: the running download stops, its partial file goes, the notice tells.
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  // Row 0 is not checked again: the declined question left its check in place.
  page_->OnStop();
  // Channel 0 has handle 4200. The log holds nothing else, so stopping does not start the waiting
  // entry in the same step.
  EXPECT_EQ(SdkLog::Take(), std::vector<std::string>{"stop " + std::to_string(kHandleBase)});
  EXPECT_FALSE(std::filesystem::exists(partial));
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].pictures[0].recordBlock.channel, 1);
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].title, Translated("Prompt:"));
  EXPECT_EQ(host_.notices[0].text, Translated("Stop Record Download succeed!"));
  EXPECT_EQ(host_.notices[0].Values(), (std::vector<int>{0, 10, 1000, 10, 10}));
  ASSERT_EQ(page_->List()->GetItemCount(), 1);
  EXPECT_EQ(page_->List()->GetItemText(0, 0), "1");
  EXPECT_EQ(page_->List()->GetItemText(0, 1), "[Gate][Cam2]");
}

// Shows one running entry at 42% (420 of 1000) above two that still wait, with the second row
// checked. At this narrow size no cell may be clipped and the Stop button must stay inside the
// page.
TEST_F(DownloadListPageTest, Screenshot) {
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(0, 0, 7)), 0);
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(3, 1, 8)), 0);
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(2, 255, 9)), 0);
  page_->OnTimer();
  core_->OnDownloadSlotPos(kHandleBase, 420, 1000, -1);
  page_->OnTimer();
  page_->List()->SetCheck(1, true);
  page_->resize(330, 520);
  page_->show();
  EXPECT_TRUE(page_->grab().save(QString::fromStdString((RecordArtefacts() / "download_list.png").string())));
  EXPECT_EQ(ClippedCells(page_->List()), std::vector<std::string>{});
  const QWidget* stop = page_->GetDlgItem(CDownLoadListDlg::kStop);
  EXPECT_LE(stop->geometry().bottom(), page_->height());
  EXPECT_GE(stop->x(), 0);
}

}  // namespace
}  // namespace tavix::test
