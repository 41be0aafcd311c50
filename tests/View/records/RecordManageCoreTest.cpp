// The record management window and its by-time bar over a client core with a simulated
// recorder on loopback: a picked time reopens the window's playback at that second and
// the mark follows the time played; the window buttons act on the core's windows.
#include <gtest/gtest.h>

#include <filesystem>

#include "sdk/vistagrid/VistagridIds.h"
#include "tests/View/records/RecordManageFixture.h"
#include "tests/core/PlaybackFixture.h"

namespace tavix::test {
namespace {

// What the device traces for a playback by time.
std::string kPlayByTime() { return "request 194"; }

class RecordManageCoreTest : public PlaybackCoreTest {
 protected:
  void SetUp() override {
    PlaybackCoreTest::SetUp();
    if (HasFatalFailure()) return;
    dlg = std::make_unique<CRecordManageDlg>(*core_, skin.Config(), host, RecordPageMakers{});
    StopTimers(*dlg);
  }
  void TearDown() override {
    dlg.reset();
    PlaybackCoreTest::TearDown();
  }

  // Window 0 plays channel 1 from 13:00 to 14:00 with a record day known for that hour.
  void PlayAfternoon() {
    ASSERT_EQ(core_->OpenPlaybackByTime(0, kDisplay, kDevice, 1, T(2012, 3, 5, 13), T(2012, 3, 5, 14)), 0);
    PlaybackFileList* list = core_->PlaybackFiles(0);
    CScopedLock lock(list->query.dayMapLock);
    list->query.dayMap = std::make_unique<RecordDayMap>();
    list->query.dayMap->fill(kDayMapNone);
    std::fill(list->query.dayMap->begin() + 13 * 3600, list->query.dayMap->begin() + 14 * 3600, uint8_t{0});
    list->query.prepared = 1;
    list->query.byTime = 1;
  }

  GeneratedSkin skin;
  RecordingPagesHost host;
  std::unique_ptr<CRecordManageDlg> dlg;
};

TEST_F(RecordManageCoreTest, APickOnTheDayBarReplaysFromThatSecondAndTheMarkFollows) {
  PlayAfternoon();
  dlg->Grid()->SelectWindow(0);
  dlg->OnTimer();
  ASSERT_TRUE(dlg->TimeBar()->isVisibleTo(dlg.get()));
  chronosel::CChronosel& bar = *dlg->TimeBar()->DayBar().Control();
  EXPECT_EQ(bar.PaintedRuns(), (std::vector<chronosel::ChronoselRun>{{13 * 3600, 14 * 3600, 0xFF00}}));

  const int32_t before = Picture(0).realPlayHandle;
  const size_t plays = TraceCount(kPlayByTime());
  dlg->TimeBar()->OnTimePicked(13, 30, 15);
  const SubWndInfo reopened = Picture(0);
  EXPECT_NE(reopened.realPlayHandle, before);
  EXPECT_EQ(reopened.recordBlock.start.hour, 13);
  EXPECT_EQ(reopened.recordBlock.start.minute, 30);
  EXPECT_EQ(reopened.recordBlock.start.second, 15);
  EXPECT_TRUE(server_->WaitForTrace(kPlayByTime(), 5000));
  EXPECT_EQ(TraceCount(kPlayByTime()), plays + 1);
  EXPECT_TRUE(skin.script.CallsOf(ui::ModalKind::MessageBox).empty());

  // Once a picture of 13:30:15 or later is shown, the mark stands on the time played.
  const int64_t picked = EpochMs(T(2012, 3, 5, 13, 30, 15));
  ASSERT_TRUE(pictures_.WaitFirst(reopened.port, [&](const PortPictures::Seen& s) { return s.timestampMs >= picked; }));
  dlg->TimeBar()->OnTimer();
  EXPECT_GE(bar.Mark(), 48615);
  EXPECT_LT(bar.Mark(), 14 * 3600);
}

TEST_F(RecordManageCoreTest, WindowButtonsActOnTheCoresWindow) {
  PlayAfternoon();
  ASSERT_TRUE(WaitForWindow(0, [](const SubWndInfo& p) { return p.bytesFed > 0; }));
  vistagrid::CVistagridctrl1& grid = *dlg->Grid();
  dlg->OnWindowButton(0, vistagrid::kButtonSound, 1);
  EXPECT_EQ(grid.GetWindowState(0, vistagrid::kButtonSound), 1);
  // An idle window has no sound to switch on.
  dlg->OnWindowButton(1, vistagrid::kButtonSound, 1);
  EXPECT_EQ(grid.GetWindowState(1, vistagrid::kButtonSound), 0);
  // A snapshot of an idle window tells nothing.
  dlg->OnWindowButton(1, vistagrid::kButtonSnapshot, 1);
  EXPECT_TRUE(host.notices.empty());

  dlg->OnWindowButton(0, vistagrid::kButtonClose, 1);
  EXPECT_EQ(Picture(0).realPlayHandle, 0);
  std::vector<SubWndInfo> items;
  core_->GetPlaybackFileList(0, nullptr, items);
  EXPECT_TRUE(items.empty());
  PlaybackFileList* list = core_->PlaybackFiles(0);
  {
    CScopedLock lock(list->query.dayMapLock);
    EXPECT_EQ(list->query.prepared, 0);
    EXPECT_EQ(list->query.dayMap, nullptr);
  }
  EXPECT_EQ(grid.GetWindowState(0, vistagrid::kButtonSound), 0);
  dlg->OnTimer();
  EXPECT_TRUE(dlg->FileBar()->isVisibleTo(dlg.get()));
}

TEST_F(RecordManageCoreTest, ClosingTheWindowStopsEveryPlaybackAndDestroyingEndsTheDayQueries) {
  PlayAfternoon();
  dlg->ShowForAll();
  dlg->OnBnClickedClose();
  EXPECT_EQ(Picture(0).realPlayHandle, 0);
  PlaybackFileList* list = core_->PlaybackFiles(0);
  {
    CScopedLock lock(list->query.dayMapLock);
    EXPECT_EQ(list->query.prepared, 1);  // closing keeps the day queries
  }
  dlg.reset();
  CScopedLock lock(list->query.dayMapLock);
  EXPECT_EQ(list->query.prepared, 0);
}

}  // namespace
}  // namespace tavix::test
