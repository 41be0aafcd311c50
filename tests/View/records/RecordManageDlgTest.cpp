// The record management window over recorded playback windows: its pages, the grid's
// window counts, the day bar painted from a window's record day, the one-second timer
// (titles, next item at the same speed, which bar shows), the window buttons, closing and
// opening, the title strip and the messages the main window passes on.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <gtest/gtest.h>

#include "sdk/vistagrid/VistagridIds.h"
#include "tests/View/records/RecordManageFixture.h"
#include "tests/ui/SkinTestSupport.h"
#include "ui/ControlIds.h"
#include "ui/CxSkinButton.h"

namespace tavix {
namespace {

using chronosel::ChronoselRun;
using test::Command;
using test::Notice;

// The tests drive the window through its public handlers and the grid, and read the outcome from
// the recorders of the base fixture: `playback` for calls to the core, `host` for notices and
// TakePageLog for the pages. OnTimer is called by hand, so one call stands for one tick.
class RecordManageDlgTest : public test::RecordManageFixture {
 protected:
  bool PageShown(int i) { return dlg->PageWindow(i)->isVisibleTo(dlg->TabControl()); }
  // Returns the index of the page that shows, or -1 when none does. Going through all five also
  // catches a page left visible after a change, which reading CurrentPage alone would miss.
  int ShownPage() {
    int shown = -1;
    for (int i = 0; i < 5; ++i) {
      if (PageShown(i)) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = i;
      }
    }
    return shown;
  }
  // Visibility is asked relative to the window, so the answer is right even while the window
  // itself has not been opened.
  bool FileBarShown() { return dlg->FileBar()->isVisibleTo(dlg.get()); }
  bool TimeBarShown() { return dlg->TimeBar()->isVisibleTo(dlg.get()); }
};

TEST_F(RecordManageDlgTest, MakesItsFivePagesInTheTabControlAndShowsTheSelectedOne) {
  ASSERT_EQ(madeOn.size(), 5u);
  // The makers recorded the parent they were given. Each page must be a child of the tab control,
  // since PageShown asks for visibility relative to it.
  for (QWidget* tab : madeOn) EXPECT_EQ(tab, dlg->TabControl());
  EXPECT_EQ(test::Control(*dlg, CRecordManageDlg::kTabControl), dlg->TabControl());
  EXPECT_EQ(test::Control(*dlg, CRecordManageDlg::kGrid), &Grid());
  ASSERT_EQ(dlg->Tabs()->count(), 5);
  const char* texts[5] = {"DevRecord", "Linkage Record", "LocalRecord", "DownLoad", "Tvr To Avi"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg->Tabs()->tabText(i).toStdString(), test::Translated(texts[i]));
  EXPECT_EQ(ShownPage(), 0);
  EXPECT_EQ(Grid().GetSelectedWindow(), 0);  // a first play has a window
  // Goes backwards and skips pages, so hiding only a neighbour of the new page would not pass.
  for (int i : {4, 2, 0}) {
    dlg->SelectPage(i);
    EXPECT_EQ(dlg->CurrentPage(), i);
    EXPECT_EQ(ShownPage(), i);
  }
  // Changes the tab bar itself and not through SelectPage, so this covers the signal path from the
  // tabs to the pages.
  dlg->Tabs()->setCurrentIndex(3);  // the operator's click
  EXPECT_EQ(ShownPage(), 3);
  // The pages lie inside the tab control, under the tabs.
  const QRect page = dlg->PageWindow(3)->geometry();
  // The tab's bottom() is its last pixel row. One more gives the first row below it, and 5 is the
  // margin.
  EXPECT_GE(page.top(), dlg->Tabs()->tabRect(0).bottom() + 1 + 5);
  EXPECT_EQ(page.left(), 5);
  // With a margin of 5 the last pixel column inside is width - 1 - 5, hence the 6.
  EXPECT_EQ(page.right(), dlg->TabControl()->width() - 6);
  EXPECT_FALSE(page.isEmpty());
  dlg->RefreshConversionList();
  // The log holds this one entry, so making the pages and switching between them has called none
  // of the logged page functions.
  EXPECT_EQ(TakePageLog(), std::vector<std::string>{"conversion refresh"});
}

TEST_F(RecordManageDlgTest, ANullMakerLeavesAnEmptyPage) {
  RecordPageMakers makers = Makers();
  // Two ways to have no page: a maker that is not set, and below it one that returns null. Both
  // must leave Page null while the page window still exists, so that its tab can be selected.
  makers.linkage = nullptr;
  makers.local = [](QWidget*, IRecordManage&) -> IRecordPage* { return nullptr; };
  CRecordManageDlg other(std::make_unique<test::FakePlayback>(), skin.Config(), host, std::move(makers));
  // Keeps the timers of this second window from firing on their own, as only the fixture's window
  // was prepared by SetUp.
  test::StopTimers(other);
  EXPECT_EQ(other.Page(1), nullptr);
  EXPECT_EQ(other.Page(2), nullptr);
  ASSERT_NE(other.PageWindow(1), nullptr);
  other.SelectPage(1);
  EXPECT_TRUE(other.PageWindow(1)->isVisibleTo(other.TabControl()));
  // Resetting and closing call into the pages, so both must pass over the null ones without a
  // crash.
  other.ResetPlayback();
  other.OnBnClickedClose();
  EXPECT_EQ(other.CurrentPage(), 3);
}

// A row first sets `before` channels, then makes the call under test with `reset` and `channels`.
// `shown` is the window count expected in the end.
TEST_F(RecordManageDlgTest, TheGridShowsFourNineOrSixteenWindowsForTheChannels) {
  struct Case {
    int before;  // channels asked for first (0: none)
    int reset, channels, shown;
  };
  // The count is rounded up to the next grid: 5 gives 9, 10 gives 16, and 0 or 1 gives 4. Above 16
  // it stays at 16, so 40 gives 16. With reset set the channels do not count, so 16 then (1, 7)
  // gives 4. Without it the grid may also shrink, as in 16 then (0, 3).
  const std::vector<Case> cases = {
      {0, 0, 5, 9},  {0, 0, 9, 9},  {0, 0, 10, 16}, {0, 0, 40, 16}, {0, 0, 0, 4},   {0, 0, 4, 4},
      {0, 0, 1, 4},  {16, 1, 7, 4}, {9, 1, -1, 4},  {0, 1, 16, 4},  {16, 0, 3, 4},  {4, 0, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " then (" + std::to_string(c.reset) + ", " + std::to_string(c.channels) +
                 ")");
    // Brings the grid back to four windows, so that no case starts from the layout the last one
    // left.
    dlg->SetWindowLayout(1, 0);
    if (c.before > 0) dlg->SetWindowLayout(0, c.before);
    dlg->SetWindowLayout(c.reset, c.channels);
    EXPECT_EQ(dlg->PlaybackLayoutCount(), c.shown);
    EXPECT_EQ(Grid().WindowsShown(), c.shown);
  }
}

TEST_F(RecordManageDlgTest, TheLayoutLeavesTheSingleWindowView) {
  dlg->SetWindowLayout(0, 9);
  Grid().SelectWindow(2);
  // The double click turns the grid to the single view of the selected window. The ASSERT below
  // makes sure it did, or leaving that view could not be tested.
  dlg->OnWindowDblClick();
  int32_t single = 0;
  int16_t shown = 0;
  dlg->Grid()->GetScreenInfo(&single, &shown);
  ASSERT_EQ(single, 1);
  dlg->SetWindowLayout(0, 16);
  dlg->Grid()->GetScreenInfo(&single, &shown);
  EXPECT_EQ(single, 0);
  EXPECT_EQ(shown, 16);
}

TEST_F(RecordManageDlgTest, PaintsTheDayMapAsRunsInTheirColours) {
  // `end` is exclusive, as in the painted runs, so {86399, 86400} is just the last second of the
  // day.
  struct Run {
    int start, end;
    uint8_t code;
  };
  struct Case {
    const char* name;
    std::vector<Run> runs;  // over a map of 0x7F
    std::vector<ChronoselRun> painted;
  };
  // The colours have red in the low byte and green in the next, so 0xFFFF is red and green
  // together, which is yellow.
  const uint32_t green = 0xFF00, red = 0xFF, yellow = 0xFFFF;
  // Code 0 is painted green, 1 red and 2 yellow. The codes 3, 4, 0x7E and 0x7F leave a gap. In the
  // third case the card and picture codes between 20 and 40 therefore split the motion into two
  // runs.
  const std::vector<Case> cases = {
      {"a gap of no recording", {{0, 3600, 0}, {3600, 7200, 0x7E}, {7200, 86400, 1}},
       {{0, 3600, green}, {7200, 86400, red}}},
      {"nothing known", {}, {}},
      {"motion, card and picture", {{10, 20, 2}, {20, 30, 3}, {30, 40, 4}, {40, 41, 2}, {86399, 86400, 0}},
       {{10, 20, yellow}, {40, 41, yellow}, {86399, 86400, green}}},
      {"runs of one second", {{0, 1, 0}, {1, 2, 1}, {2, 3, 0}}, {{0, 1, green}, {1, 2, red}, {2, 3, green}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordDayMap map;
    map.fill(kDayMapUnknown);
    for (const Run& r : c.runs) std::fill(map.begin() + r.start, map.begin() + r.end, r.code);
    // This leftover run at second 5 must be gone afterwards, even in the case with nothing known,
    // where PaintDayMap paints no run of its own.
    DayBar().PaintRange(5, 6, red);  // cleared first
    dlg->PaintDayMap(map);
    EXPECT_EQ(DayBar().PaintedRuns(), c.painted);
  }
}

TEST_F(RecordManageDlgTest, TheDayBarFollowsTheSelectedWindowsDeviceRecording) {
  dlg->SetWindowLayout(0, 9);
  playback->Play(2, kPictureNetPlayback);
  // The by-time bar needs both a device recording in the window and a prepared map. Window 4 below
  // has only the first.
  RecordDayMap& map = playback->PrepareMap(2, kDayMapNone);
  std::fill(map.begin() + 100, map.begin() + 200, 1);
  Grid().SelectWindow(2);
  dlg->OnTimer();
  EXPECT_TRUE(TimeBarShown());
  EXPECT_FALSE(FileBarShown());
  EXPECT_EQ(DayBar().PaintedRuns(), (std::vector<ChronoselRun>{{100, 200, 0xFF}}));

  // A window playing a local file: the file bar and a clear day bar.
  playback->Play(3, kPictureLocalFile, 10);
  Grid().SelectWindow(3);
  // A click changes the bars at once, without waiting for the next tick.
  dlg->OnWindowClick();
  EXPECT_TRUE(FileBarShown());
  EXPECT_FALSE(TimeBarShown());
  EXPECT_TRUE(DayBar().PaintedRuns().empty());
  dlg->OnTimer();
  EXPECT_TRUE(FileBarShown());

  // A device window whose request is not prepared keeps the file bar.
  playback->Play(4, kPictureNetPlayback);
  Grid().SelectWindow(4);
  // Makes sure the selection really moved. Otherwise the file bar could be showing because of
  // window 3, which plays a local file.
  ASSERT_EQ(Grid().GetSelectedWindow(), 4);
  dlg->OnTimer();
  EXPECT_TRUE(FileBarShown());
  EXPECT_FALSE(TimeBarShown());
}

TEST_F(RecordManageDlgTest, DayMessagesRepaintOnlyForTheSelectedWindow) {
  dlg->SetWindowLayout(0, 9);
  playback->Play(1, kPictureNetPlayback);
  playback->Play(5, kPictureNetPlayback);
  std::fill_n(playback->PrepareMap(1).begin(), 60, 0);
  std::fill_n(playback->PrepareMap(5).begin(), 30, 2);
  Grid().SelectWindow(5);
  ASSERT_TRUE(platform::PostAppMessage(dlg.get(), platform::WM_RECORD_DAY_QUERY, 1, 7));
  // Delivers only the application messages of this window, so paint and layout events stay queued
  // and cannot disturb the call log.
  QCoreApplication::sendPostedEvents(dlg.get(), platform::AppMessageEvent::EventType());
  // Window 1 has a prepared day, but 5 is selected. The log must be empty, so the bar is not even
  // cleared for a window that is not selected.
  EXPECT_TRUE(DayBar().CallLog().empty());
  ASSERT_TRUE(platform::PostAppMessage(dlg.get(), platform::WM_FILE_PLAYBACK_STARTED, 5, 0));
  QCoreApplication::sendPostedEvents(dlg.get(), platform::AppMessageEvent::EventType());
  EXPECT_EQ(DayBar().PaintedRuns(), (std::vector<ChronoselRun>{{0, 30, 0xFFFF}}));
  // A login change repaints the selected window's day.
  Grid().SelectWindow(1);
  // Neither value of this message needs to match the selected window: the 3 does not, and the day
  // of window 1 is painted all the same.
  ASSERT_TRUE(platform::PostAppMessage(dlg.get(), platform::WM_DEVICE_LOGIN_STATE, 3, 1));
  QCoreApplication::sendPostedEvents(dlg.get(), platform::AppMessageEvent::EventType());
  EXPECT_EQ(DayBar().PaintedRuns(), (std::vector<ChronoselRun>{{0, 60, 0xFF00}}));
  // A late message of a cancelled request paints nothing more.
  playback->CancelDayQuery(1);
  DayBar().ClearCallLog();
  dlg->OnDayQueryMessage(1);
  // An empty log means that the late message does not clear the bar either. What was painted
  // before stays.
  EXPECT_TRUE(DayBar().CallLog().empty());
}

TEST_F(RecordManageDlgTest, TheTimerWritesEachWindowsSpeedIntoItsTitle) {
  // Uses the window number as the speed level, so window 0 has level 0 and window 6 has level 6,
  // and one tick covers the whole scale.
  for (int step = 0; step <= 6; ++step) playback->Play(step, kPictureLocalFile).pictures[0].speedLevel = step;
  playback->Play(7, kPictureNetPlayback);  // normal speed
  dlg->OnTimer();
  // The index is the speed level. Level 3 is normal speed, and each step doubles or halves it: 5
  // is X 4 and 1 is X 1/4.
  const char* texts[7] = {"X 1/8", "X 1/4", "X 1/2", "X 1", "X 2", "X 4", "X 8"};
  for (int step = 0; step <= 6; ++step) {
    EXPECT_EQ(Grid().Window(step)->title, test::Translated(texts[step])) << step;
  }
  EXPECT_EQ(Grid().Window(7)->title, test::Translated("X 1"));
  EXPECT_EQ(Grid().Window(8)->title, "");
  // Ports are refreshed except under a rectangle zoom.
  EXPECT_EQ(playback->Calls("refresh").size(), 16u);
  playback->calls.clear();
  Grid().SetWindowState(3, vistagrid::kButtonZoom, 1);
  dlg->OnTimer();
  // A refresh would undo the zoomed view, so window 3 is left out and 15 of the 16 calls remain.
  EXPECT_EQ(playback->Calls("refresh").size(), 15u);
  for (const std::string& call : playback->Calls("refresh")) EXPECT_NE(call, "refresh 3");
}

// `ended` says whether the item has been read to its end and `drained` whether the recorder
// reports the rest as played out. Both are needed before the next item is asked for. `nextResult`
// is the answer to that request.
TEST_F(RecordManageDlgTest, AWindowMovesOnToItsNextItemAtTheSpeedItHad) {
  struct Case {
    const char* name;
    int kind;
    int speed;
    bool ended;
    int drained;
    int nextResult;
    bool next;                   // PlayNextFile asked
    std::vector<Command> speeds;  // commands after it
  };
  // The speed is restored by repeating the faster command 5 or the slower command 6 once for each
  // step away from level 3. Level 5 gives two of command 5, level 1 two of command 6, and level 3
  // none. When there is no next item, no speed command is sent.
  const std::vector<Case> cases = {
      {"step 5: two faster", kPictureLocalFile, 5, true, 1, 0, true, {{2, 5, 0}, {2, 5, 0}}},
      {"step 6: three faster", kPictureNetPlayback, 6, true, 1, 0, true, {{2, 5, 0}, {2, 5, 0}, {2, 5, 0}}},
      {"step 1: two slower", kPictureLocalFile, 1, true, 1, 0, true, {{2, 6, 0}, {2, 6, 0}}},
      {"normal speed", kPictureNetPlayback, 3, true, 1, 0, true, {}},
      {"not drained yet", kPictureLocalFile, 5, true, 0, 0, false, {}},
      {"not at its end", kPictureLocalFile, 5, false, 1, 0, false, {}},
      {"no next item", kPictureNetPlayback, 5, true, 1, -1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh windows for each case, or an item left by the last one could move on too and add to
    // the counts.
    playback->windows = {};
    playback->drained = {};
    playback->commands.clear();
    playback->calls.clear();
    SubWndInfo& picture = playback->Play(2, c.kind, 100).pictures[0];
    picture.speedLevel = c.speed;
    // A file is at its end when the bytes fed reach its size: 100 * 1024 bytes for 100 KB. One KB
    // less is not the end.
    if (c.kind == kPictureLocalFile) picture.bytesFed = c.ended ? 100 * 1024 : 99 * 1024;
    // A device recording gives no byte count to compare. Its end is the done amount 0xFFFFFFFF,
    // and 50 stands for one still under way.
    if (c.kind == kPictureNetPlayback) picture.doneKb = c.ended ? 0xFFFFFFFFll : 50;
    playback->drained[2] = c.drained;
    playback->nextResult = c.nextResult;
    // Window 2 is not the selected one, so moving on to the next item does not depend on the
    // selection.
    dlg->OnTimer();
    EXPECT_EQ(playback->Calls("next").size(), c.next ? 1u : 0u);
    EXPECT_EQ(playback->commands, c.speeds);
  }
}

TEST_F(RecordManageDlgTest, SoundButtonFollowsTheCoresAnswer) {
  playback->Play(1, kPictureLocalFile);
  // The core refuses first. The button must then stay off, so that it never shows a sound that is
  // not playing.
  playback->soundResult = -1;
  dlg->OnWindowButton(1, vistagrid::kButtonSound, 1);
  EXPECT_EQ(Grid().GetWindowState(1, vistagrid::kButtonSound), 0);
  playback->soundResult = 0;
  dlg->OnWindowButton(1, vistagrid::kButtonSound, 1);
  EXPECT_EQ(Grid().GetWindowState(1, vistagrid::kButtonSound), 1);
  EXPECT_EQ(Grid().GetSelectedWindow(), 1);
  // Another window selected: its sound follows its own state (off).
  Grid().SelectWindow(3);
  playback->calls.clear();
  dlg->OnWindowClick();
  // Window 3 has its sound off, so the sound of window 1 must end too. Switching off is asked for
  // with -1 in place of a window.
  EXPECT_EQ(playback->Calls("sound"), std::vector<std::string>{"sound -1 0"});
  Grid().SelectWindow(1);
  playback->calls.clear();
  dlg->OnWindowSelected();
  // The button state of window 1 was kept while another was selected, so coming back turns its
  // sound on again without a press.
  EXPECT_EQ(playback->Calls("sound"), std::vector<std::string>{"sound 1 1"});
  dlg->OnWindowButton(1, vistagrid::kButtonSound, 0);
  EXPECT_EQ(Grid().GetWindowState(1, vistagrid::kButtonSound), 0);
  EXPECT_EQ(playback->Calls("sound").back(), "sound -1 0");
}

TEST_F(RecordManageDlgTest, SnapshotButtonTellsTheOutcomeInANotice) {
  struct Case {
    const char* name;
    bool playing;
    std::string path;
    int previewMode;
    std::vector<Notice> notices;
  };
  const std::string title = test::Translated("Capture Pic:");
  // The third value of the notice changes with the outcome: 0 when no path came back, 2 for a
  // saved picture with preview mode 1, and 1 with mode 0. The other numbers are the same for all.
  const std::vector<Case> cases = {
      {"failed", true, "", 1, {{title, test::Translated("Capture Pic Fail"), 0, 10, 1000, 10, 10}}},
      {"saved, previewed", true, "/pics/a.bmp", 1, {{title, "/pics/a.bmp", 2, 10, 1000, 10, 10}}},
      {"saved, opened", true, "/pics/b.bmp", 0, {{title, "/pics/b.bmp", 1, 10, 1000, 10, 10}}},
      {"nothing plays", false, "/pics/c.bmp", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playback->windows = {};
    playback->calls.clear();
    host.notices.clear();
    if (c.playing) playback->Play(4, kPictureNetPlayback);
    playback->snapshotPath = c.path;
    // The mode is changed after the window was made, so it must be read from the configuration at
    // the press and not kept from the start.
    skin.Config().PreviewPictureMode = c.previewMode;
    dlg->OnWindowButton(4, vistagrid::kButtonSnapshot, 1);
    EXPECT_EQ(host.notices, c.notices);
    // An idle window does not even ask the core, although the recorder has a path ready that would
    // give a notice.
    EXPECT_EQ(playback->Calls("snapshot").size(), c.playing ? 1u : 0u);
  }
}

TEST_F(RecordManageDlgTest, ZoomButtonDrawsARegionAndRestoresTheWholePicture) {
  playback->Play(0, kPictureLocalFile);
  dlg->OnWindowButton(0, vistagrid::kButtonZoom, 1);
  EXPECT_EQ(Grid().GetWindowState(0, vistagrid::kButtonZoom), 1);
  // The button only lets the operator draw. The region goes to the core when the rectangle has
  // been drawn.
  EXPECT_EQ(Grid().GetRectSelect(0), 1);
  dlg->OnWindowRectSelected(0, 80, 60, 20, 10);  // drawn leftwards and upwards
  ASSERT_EQ(playback->Calls("region").size(), 1u);
  // The corners are put in order before they are sent: (80, 60) to (20, 10) becomes 20 10 80 60.
  // The closing 1 switches the region on.
  EXPECT_EQ(playback->Calls("region")[0], "region 0 0 20 10 80 60 1");
  // Drawing ends after one rectangle, while the zoom button itself stays on until it is pressed
  // again.
  EXPECT_EQ(Grid().GetRectSelect(0), 0);
  // Left and right are both 5, so the width is 0 although the height is not. One empty side is
  // enough to drop the rectangle.
  dlg->OnWindowRectSelected(0, 5, 5, 5, 40);  // no area
  EXPECT_EQ(playback->Calls("region").size(), 1u);
  dlg->OnWindowButton(0, vistagrid::kButtonZoom, 0);
  EXPECT_EQ(Grid().GetWindowState(0, vistagrid::kButtonZoom), 0);
  EXPECT_EQ(playback->Calls("region").back(), "region 0 0 1 1 1 1 0");
  // A window that plays nothing: the button does nothing, not even select it.
  Grid().SelectWindow(0);
  dlg->OnWindowButton(9, vistagrid::kButtonZoom, 1);
  EXPECT_EQ(Grid().GetWindowState(9, vistagrid::kButtonZoom), 0);
  EXPECT_EQ(Grid().GetSelectedWindow(), 0);
}

TEST_F(RecordManageDlgTest, CloseButtonEndsTheWindowAndItsDayQuery) {
  playback->Play(3, kPictureNetPlayback);
  playback->PrepareMap(3);
  // Sets all that a playing window may leave behind in the grid, as closing must remove each of
  // these and not only stop the core.
  Grid().SetWindowState(3, vistagrid::kButtonSound, 1);
  Grid().SetWindowState(3, vistagrid::kButtonZoom, 1);
  Grid().SetWindowTitle(3, "X 2");
  dlg->OnWindowButton(3, vistagrid::kButtonClose, 1);
  // Stop, clear and cancel in this order, the same as for the stop button of the by-time bar.
  EXPECT_EQ(playback->calls, (std::vector<std::string>{"stop 3", "clear 3", "cancel 3"}));
  EXPECT_EQ(Grid().GetWindowState(3, vistagrid::kButtonSound), 0);
  EXPECT_EQ(Grid().GetWindowState(3, vistagrid::kButtonZoom), 0);
  EXPECT_EQ(Grid().Window(3)->title, "");
  EXPECT_EQ(Grid().GetSelectedWindow(), 3);
  EXPECT_FALSE(playback->DayQueryPrepared(3));
}

TEST_F(RecordManageDlgTest, SwapsAndNextWindowGoThroughTheGrid) {
  dlg->OnWindowsSwapped(2, 7);
  EXPECT_EQ(playback->Calls("swap"), std::vector<std::string>{"swap 2 7"});
  dlg->SelectNextWindow();  // from the first window, selected at the start
  EXPECT_EQ(Grid().GetSelectedWindow(), 1);
  Grid().SelectWindow(2);
  dlg->SelectNextWindow();
  EXPECT_EQ(Grid().GetSelectedWindow(), 3);
  dlg->SelectNextWindow();  // the last of four
  // At the last window shown the selection stays where it is. It does not wrap to the first, nor
  // move to a window outside the layout.
  EXPECT_EQ(Grid().GetSelectedWindow(), 3);
}

TEST_F(RecordManageDlgTest, ClosingFromTheLinkagePageLeavesTheDownloadPageAndOpeningShowsTheDevicePage) {
  // A grid larger than four, so that the return to four windows on closing can be seen.
  dlg->SetWindowLayout(0, 16);
  dlg->ShowForAll();
  EXPECT_EQ(TakePageLog(), (std::vector<std::string>{"device reset", "linkage reset", "local reset"}));
  dlg->SelectPage(1);
  ASSERT_TRUE(dlg->isVisible());
  dlg->OnBnClickedClose();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->CurrentPage(), 3);
  EXPECT_EQ(ShownPage(), 3);
  EXPECT_EQ(dlg->PlaybackLayoutCount(), 4);
  // All sixteen windows are stopped and cleared, whether they play or not, so the counts do not
  // depend on what was started.
  EXPECT_EQ(playback->Calls("stop").size(), 16u);
  EXPECT_EQ(playback->Calls("clear").size(), 16u);
  EXPECT_TRUE(playback->Calls("cancel").empty());  // the day queries end by themselves
  // All three record pages are reset first, and then the previews of the linkage and local pages
  // are closed. The download and conversion pages are not called.
  EXPECT_EQ(TakePageLog(), (std::vector<std::string>{"device resetOnShow", "linkage resetOnShow", "local resetOnShow",
                                                     "linkage closePreview", "local closePreview"}));
  dlg->ShowForChannel(12, 3);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->CurrentPage(), 0);
  EXPECT_EQ(ShownPage(), 0);
  // Opening for one channel locks the pages to it, where opening for all resets them. Each of the
  // three gets both numbers in the order given.
  EXPECT_EQ(TakePageLog(), (std::vector<std::string>{"device lock 12 3", "linkage lock 12 3", "local lock 12 3"}));
  // Closes from another page than before, so opening on the device page is shown not to depend on
  // the page that was left.
  dlg->SelectPage(4);
  dlg->OnBnClickedClose();
  dlg->ShowForAll();
  EXPECT_EQ(ShownPage(), 0);
}

TEST_F(RecordManageDlgTest, CloseButtonOfTheSkinClosesAndEscapeDoesNot) {
  dlg->ShowForAll();
  // By default a Qt dialog closes on Escape. Here that would hide the window without the stopping
  // of playback that the close button does.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dlg.get(), &escape);
  EXPECT_TRUE(dlg->isVisible());
  // Found by its control id and clicked, so the wiring of the skin's button to the close handler
  // is tested as well.
  auto* close = dynamic_cast<CxSkinButton*>(test::Control(*dlg, ids::recordmanage::kClose));
  ASSERT_NE(close, nullptr);
  close->click();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->CurrentPage(), 3);
}

TEST_F(RecordManageDlgTest, ResetPlaybackClearsTheBarAndTheStatesOfIdleWindows) {
  playback->Play(0, kPictureLocalFile);
  // Window 0 plays and window 1 does not, but both get the same states, so a difference afterwards
  // comes from the playing alone.
  for (int w : {0, 1}) {
    Grid().SetWindowState(w, vistagrid::kButtonSound, 1);
    Grid().SetWindowState(w, vistagrid::kButtonZoom, 1);
  }
  DayBar().PaintRange(0, 100, 0xFF);
  DayBar().SetPosition(500);
  dlg->ResetPlayback();
  EXPECT_TRUE(DayBar().PaintedRuns().empty());
  EXPECT_EQ(DayBar().Mark(), 0);
  EXPECT_TRUE(FileBarShown());
  EXPECT_EQ(Grid().GetWindowState(0, vistagrid::kButtonSound), 1);
  EXPECT_EQ(Grid().GetWindowState(1, vistagrid::kButtonSound), 0);
  EXPECT_EQ(Grid().GetWindowState(1, vistagrid::kButtonZoom), 0);
}

TEST_F(RecordManageDlgTest, DestroyingStopsEveryWindowAndCancelsItsDayQuery) {
  // The recorder belongs to the window and goes with it. The shared list lives on, so the calls
  // made while destroying can still be read, and `playback` must not be used after the reset.
  auto calls = std::make_shared<std::vector<std::string>>();
  playback->shared = calls;
  dlg.reset();
  std::vector<std::string> expected;
  // Each window is finished before the next one starts, and all sixteen are covered. Closing
  // leaves the day queries alone, but destroying cancels them, as nothing would be left to take
  // their results.
  for (int w = 0; w < 16; ++w) {
    for (const char* what : {"stop ", "clear ", "cancel "}) expected.push_back(what + std::to_string(w));
  }
  EXPECT_EQ(*calls, expected);
}

TEST_F(RecordManageDlgTest, DoubleClickOnTheTitleStripMaximisesExceptOverTheButtons) {
  struct Case {
    int fromRight;  // x = width - fromRight
    int y;
    bool maximises;
  };
  // The strip is the rows 0 to 29, so y = 30 is already outside. The right 55 columns belong to
  // the buttons: at 55 from the right edge nothing happens, and 56 is the first place that
  // maximises.
  const std::vector<Case> cases = {{54, 29, false}, {1, 5, false}, {55, 29, false}, {56, 29, true},
                                   {300, 0, true},  {300, 30, false}};
  dlg->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromRight) + ", " + std::to_string(c.y));
    // Restores the size before the point is worked out, because the width changes with it and
    // `fromRight` counts from the current right edge.
    if (dlg->IsMaximized()) dlg->ToggleSize();
    const QPoint at(dlg->width() - c.fromRight, c.y);
    test::SendMouse(dlg.get(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dlg->IsMaximized(), c.maximises);
  }
}

}  // namespace
}  // namespace tavix
