// The conversion page over the real conversion queue with a fake host: job states and
// their texts, the timer that drives the scheduler, Stop with its question, and the
// header's select-all.
#include <QAbstractButton>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "View/records/CTvrToAviDlg.h"
#include "core/records/DownloadConversionQueue.h"
#include "platform/MessageBox.h"
#include "tests/View/records/lists/RecordsListsDoubles.h"
#include "tests/core/records/FakeQueueHost.h"
#include "tests/support/GeneratedSkin.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

// SetUp logs in both devices, so a test can log out one while the other keeps its login.
constexpr int32_t kDevice = 7;
constexpr int32_t kOtherDevice = 9;

// A five-minute recording; only the channel differs between jobs.
NetSdkRecordFile Span(int channel) {
  NetSdkRecordFile r{};
  r.channel = channel;
  r.recordType = 255;
  r.start = NetSdkTime{2026, 3, 5, 10, 0, 0};
  r.end = NetSdkTime{2026, 3, 5, 10, 5, 0};
  return r;
}

class ConversionPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("avi").string();
    // A non-zero value stands for a logged-in device; tests set it to 0 to log the device out.
    host_.logins[kDevice] = 55;
    host_.logins[kOtherDevice] = 56;
  }

  DownloadJob Local(const std::string& name, int64_t bytes) {
    DownloadJob job;
    job.type = DownloadJob::kTypeLocalFile;
    job.sourcePath = dir_ + "/" + name + ".tvr";
    job.outputPath = dir_ + "/" + name + ".avi";
    // Gives the fake host the size of the source; this helper writes no file to disk.
    host_.files[job.sourcePath] = bytes;
    return job;
  }
  DownloadJob Device(int32_t device, int channel, const std::string& name) {
    DownloadJob job;
    job.type = DownloadJob::kTypeDevice;
    job.deviceId = device;
    job.record = Span(channel);
    // A bare name, not a path in the temporary folder, and no size is registered: a device job
    // gets its progress from OnDownloadPos.
    job.sourcePath = name + ".dav";
    job.outputPath = dir_ + "/" + name + ".avi";
    return job;
  }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> texts;
    for (int r = 0; r < page_.List()->GetItemCount(); ++r) texts.push_back(page_.List()->GetItemText(r, column));
    return texts;
  }
  std::string S(const char* english) { return Translated(english); }
  // Sends bytes in blocks of 4096, cutting the last one to what remains: 10000 bytes go as 4096,
  // 4096 and 1808. A failed ASSERT leaves only this helper, not the calling test.
  void Feed(int32_t handle, size_t bytes) {
    const std::string block(4096, 'x');
    for (size_t at = 0; at < bytes; at += block.size()) {
      ASSERT_EQ(queue_.OnDownloadData(handle, reinterpret_cast<const uint8_t*>(block.data()),
                                      static_cast<uint32_t>(std::min(block.size(), bytes - at))),
                0);
    }
  }

  GeneratedSkin skin_;
  std::string dir_;
  FakeQueueHost host_;
  // The queue refers to the host and the page to the queue, so these three must stay in this
  // order, both for construction and for destruction in reverse.
  DownloadConversionQueue queue_{host_};
  CTvrToAviDlg page_{queue_};
};

TEST_F(ConversionPageTest, StatusTextsOfEveryStateAndProgress) {
  struct Case {
    const char* name;
    int32_t type, state;
    uint64_t done;
    uint32_t total;
    std::string expected;
  };
  const int32_t local = DownloadJob::kTypeLocalFile, device = DownloadJob::kTypeDevice;
  // A local job has done in bytes and total in KB, with one decimal: 512000 / (1000 * 1024) is
  // 50.0%. A device job has both in the same unit and whole percents: 250 / 1000 is 25%. In the
  // large case done * 100 is 5,000,000,000, more than 32 bits hold. An unknown state gives an
  // empty text.
  const std::vector<Case> cases = {
      {"local at half", local, 1, 512000, 1000, "50.0%[" + S("Converting") + "]"},
      {"device at a quarter", device, 1, 250, 1000, "25%[" + S("Converting") + "]"},
      {"device past 4 GB of done", device, 1, 50000000, 100000000, "50%[" + S("Converting") + "]"},
      {"no total: the state alone", device, 0, 0, 0, S("Waiting For Process")},
      {"complete", local, 2, 10240, 10, "100.0%[" + S("Convert Done") + "]"},
      {"cancelled", local, -1, 0, 0, S("Canceled Already")},
      {"source", device, -2, 0, 0, S("Error To Open Source File")},
      {"output", local, -3, 0, 0, S("Error To Create Dstination File")},
      {"decoder", device, -4, 0, 0, S("Open Decoder Error")},
      {"login", device, -5, 0, 0, S("Device isn't login")},
      {"played", device, -6, 0, 0, S("Same Channel is In NetReplay")},
      {"downloaded", device, -7, 0, 0, S("Same Channel is In DownLoad")},
      {"unknown state", device, 9, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadJob job;
    // FormatJobStatus also remembers the id of a converting job. The later cases share this id,
    // and none of them resets it to 0.
    job.id = 40;
    job.type = c.type;
    job.state = c.state;
    job.done = c.done;
    job.total = c.total;
    EXPECT_EQ(page_.FormatJobStatus(job), c.expected);
  }
  EXPECT_EQ(page_.CurrentJobId(), 40);  // a converting job became the current one
}

TEST_F(ConversionPageTest, TheTimerDrivesTheQueueAndTheRowsFollowTheJobs) {
  EXPECT_FALSE(page_.Timer().isActive());
  // 1,024,000 bytes, so that the 512000 fed below are exactly half.
  ASSERT_EQ(queue_.AddJob(Local("a", 1000 * 1024)), 0);
  ASSERT_EQ(queue_.AddJob(Device(kDevice, 1, "b")), 0);
  ASSERT_EQ(queue_.AddJob(Device(kOtherDevice, 2, "c")), 0);
  // Starts the timer because jobs are present. The test runs no event loop, so the ticks come from
  // the direct OnTimer calls.
  page_.RefreshList();
  EXPECT_TRUE(page_.Timer().isActive());
  EXPECT_EQ(page_.Timer().interval(), 1000);
  const std::string waiting = S("Waiting For Process");
  EXPECT_EQ(Column(CTvrToAviDlg::kColNo), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(CTvrToAviDlg::kColStatus), (std::vector<std::string>{waiting, waiting, waiting}));
  EXPECT_EQ(Column(CTvrToAviDlg::kColOutput),
            (std::vector<std::string>{dir_ + "/a.avi", dir_ + "/b.avi", dir_ + "/c.avi"}));
  EXPECT_EQ(Column(CTvrToAviDlg::kColSource), (std::vector<std::string>{dir_ + "/a.tvr", "b.dav", "c.dav"}));

  page_.OnTimer();  // the local job starts
  EXPECT_EQ(Column(CTvrToAviDlg::kColStatus)[0], "0.0%[" + S("Converting") + "]");
  // lastHandle belongs to the stream opened most recently, here that of the local job.
  Feed(host_.lastHandle, 512000);
  host_.logins[kOtherDevice] = 0;  // device 9 logs out
  // One tick updates all three rows: a shows its progress, b waits while a runs, and c reports the
  // lost login.
  page_.OnTimer();
  EXPECT_EQ(Column(CTvrToAviDlg::kColStatus),
            (std::vector<std::string>{"50.0%[" + S("Converting") + "]", waiting, S("Device isn't login")}));

  Feed(host_.lastHandle, 1000 * 1024 - 512000);
  page_.OnTimer();  // the local job completes and leaves; the device job starts
  EXPECT_EQ(Column(CTvrToAviDlg::kColOutput), (std::vector<std::string>{dir_ + "/b.avi", dir_ + "/c.avi"}));
  // Device progress is reported as a position, not counted from the data: 250 of 1000 gives 25%.
  queue_.OnDownloadPos(host_.lastHandle, 250, 1000);
  page_.OnTimer();
  EXPECT_EQ(Column(CTvrToAviDlg::kColStatus)[0], "25%[" + S("Converting") + "]");

  // A device that cannot stream fails; the failed job stays listed.
  host_.streamFails = true;
  // With its login back, c can leave the "not logged in" state. Stream b is already open, so
  // streamFails affects only the next one to be opened.
  host_.logins[kOtherDevice] = 56;
  queue_.OnDownloadPos(host_.lastHandle, 1000, 1000);
  page_.OnTimer();  // b completes; c is waiting again
  page_.OnTimer();  // c cannot open its stream
  EXPECT_EQ(Column(CTvrToAviDlg::kColStatus), (std::vector<std::string>{S("Error To Open Source File")}));

  // The active list is empty: the rows go and the timer stops, failed job or not.
  page_.OnTimer();
  EXPECT_EQ(page_.List()->GetItemCount(), 0);
  EXPECT_FALSE(page_.Timer().isActive());
  EXPECT_EQ(page_.CurrentJobId(), 0);
}

TEST_F(ConversionPageTest, StopCancelsTheCheckedJobsOnlyOnYes) {
  ASSERT_EQ(queue_.AddJob(Local("a", 100 * 1024)), 0);
  ASSERT_EQ(queue_.AddJob(Local("b", 100 * 1024)), 0);
  page_.RefreshList();
  page_.OnTimer();  // a runs
  // Kept now, because lastHandle changes as soon as b starts.
  const int32_t running = host_.lastHandle;

  // Goes through the real button, with nothing checked, so this also covers its connection to
  // OnStop.
  page_.Item<QAbstractButton>(CTvrToAviDlg::kStop)->click();
  std::vector<ui::ModalCall> boxes = skin_.script.CallsOf(ui::ModalKind::MessageBox);
  // ASSERT rather than EXPECT, because the next lines index the first box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, S("Please select item to cancel!"));
  EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONINFORMATION);

  page_.List()->SetCheck(0, true);  // as the operator's click does
  EXPECT_EQ(page_.CheckedCount(), 1);
  // Without this the information box from above would be counted together with the question.
  skin_.script.ClearCalls();
  // Has to be queued first: the box is answered inside OnStop, before that call returns.
  skin_.script.QueueMessageBoxAnswer(platform::IDNO);
  page_.OnStop();
  boxes = skin_.script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, S("Are you sure to cancel the selected task?"));
  EXPECT_EQ(boxes[0].caption, S("Tavix"));
  EXPECT_EQ(boxes[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
  // After No both jobs stay, and the check on row 0 stays too, so the next OnStop asks again
  // without a new check.
  EXPECT_EQ(page_.List()->GetItemCount(), 2);

  skin_.script.QueueMessageBoxAnswer(platform::IDYES);
  page_.OnStop();  // the running job ends at once and the next one starts
  // The host's call list proves that the stream of the cancelled job was closed, not merely that
  // its row went.
  EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(), "close local " + std::to_string(running)),
            host_.calls.end());
  // No OnTimer call lies in between: the list is already up to date when OnStop returns.
  EXPECT_EQ(Column(CTvrToAviDlg::kColOutput), std::vector<std::string>{dir_ + "/b.avi"});
  EXPECT_EQ(page_.CheckedCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/a.avi"));
}

TEST_F(ConversionPageTest, HeaderDoubleClickOnNumbersChecksAllAndRebuildsKeepChecksAndSelection) {
  page_.OnHeaderDblClick(0);  // no rows: nothing
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(queue_.AddJob(Local(name, 100 * 1024)), 0);
  page_.RefreshList();
  // Only the first column's header toggles the checks; any change here would show in the count.
  page_.OnHeaderDblClick(1);
  EXPECT_EQ(page_.CheckedCount(), 0);
  // Sends the header's own signal, which proves the connection to the page; the other calls go
  // straight to the handler.
  emit page_.List()->header()->sectionDoubleClicked(0);
  EXPECT_EQ(page_.CheckedCount(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(page_.List()->GetCheck(r)) << r;
  // With every row checked, the same double click clears them all.
  page_.OnHeaderDblClick(0);
  EXPECT_EQ(page_.CheckedCount(), 0);
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(page_.List()->GetCheck(r)) << r;

  // Check and selection both sit on row 2, away from row 0, where a rebuilt list could put them by
  // default.
  page_.List()->SetCheck(2, true);
  page_.List()->SetItemSelected(0, false);
  page_.List()->setCurrentItem(page_.List()->topLevelItem(2));
  // The rebuild creates the rows anew, so the page has to carry both over to the same jobs.
  page_.OnTimer();  // a starts: the list is rebuilt
  EXPECT_EQ(Column(CTvrToAviDlg::kColStatus)[0], "0.0%[" + S("Converting") + "]");
  EXPECT_FALSE(page_.List()->GetCheck(0));
  EXPECT_TRUE(page_.List()->GetCheck(2));
  EXPECT_EQ(page_.List()->GetSelectionMark(), 2);
  EXPECT_EQ(page_.CheckedCount(), 1);
}

TEST_F(ConversionPageTest, Screenshot) {
  ASSERT_EQ(queue_.AddJob(Local("Gate_ch1_20260305_0700", 2048 * 1024)), 0);
  ASSERT_EQ(queue_.AddJob(Device(kDevice, 1, "Gate_ch2_20260305_1000")), 0);
  ASSERT_EQ(queue_.AddJob(Device(kOtherDevice, 3, "Yard_ch4_20260305_1000")), 0);
  page_.RefreshList();
  page_.OnTimer();
  // 700 of 2048 KB, about a third, so the first row shows a partial percentage.
  Feed(host_.lastHandle, 700 * 1024);
  // Puts three different states in one picture: converting, waiting and not logged in.
  host_.logins[kOtherDevice] = 0;
  page_.OnTimer();
  page_.List()->SetCheck(1, true);
  // Set before the grab, since the width decides which texts fit their columns.
  page_.resize(330, 520);
  page_.show();
  EXPECT_TRUE(page_.grab().save(QString::fromStdString((RecordArtefacts() / "conversion_list.png").string())));
  // Comparing with an empty list, not a count, makes a failure print the texts that were cut.
  EXPECT_EQ(ClippedCells(page_.List()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavix::test
