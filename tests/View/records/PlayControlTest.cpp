// The two playback bars of the record management window over recorded playback windows:
// the file bar's commands, slider seeks (the latest release wins, nothing waits), file
// list menu and opening local files; the by-time bar's seek by a picked time, its stop
// and its mark; and pictures of both bars and of a painted day bar.
#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "sdk/vistagrid/VistagridIds.h"
#include "tests/View/records/RecordManageFixture.h"
#include "tests/ui/SkinTestSupport.h"
#include "ui/ControlIds.h"
#include "ui/CxSkinButton.h"
#include "ui/kit/MenuModel.h"

namespace tavix {
namespace {

using test::Command;
using test::LocalPlay;

// The tests call the bars' handlers directly or post messages to them, and read the results from
// the recorders of the base fixture. In these tests `playback->commands` holds what the buttons
// and the day bar ask for, and `host.commands` what the slider asks for. The timer handlers are
// called by hand, so each step is fixed.
class PlayControlTest : public test::RecordManageFixture {
 protected:
  CPlayControlDlg& Bar() { return *dlg->FileBar(); }
  CPlayControlByTimeDlg& TimeBar() { return *dlg->TimeBar(); }
  // Posts the release instead of calling the handler, so several can pile up in the queue as they
  // do during a drag. Nothing reaches the bar until Deliver runs.
  void Slide(intptr_t position) {
    ASSERT_TRUE(platform::PostAppMessage(&Bar(), platform::WM_SLIDER_POSITION, ids::playcontrol::kPosition, position));
  }
  // Queued releases, then what they queue in turn.
  void Deliver() {
    // Qt leaves an event posted during a pass for the next pass, so a single pass would deliver
    // the releases but not the seek they queue.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  }
};

TEST_F(PlayControlTest, ShowsThePositionOfAFileOrOfATimeSpan) {
  // A `type` of 255 is measured by `doneKb` against `totalKb`. The file types are measured by
  // `bytesFed`, in bytes, against `sizeKb`, in KB.
  struct Case {
    const char* name;
    uint8_t type;
    uint32_t sizeKb;
    int64_t bytesFed, doneKb, totalKb;
    int percent;
  };
  // For the first row 51200 bytes are 50 KB of 100, so 50 %. A file fed past its size gives 0, not
  // 100. For a span, 0xFFFFFFFF as the done amount means finished and gives 100 whatever the total
  // is, and a total of 0 gives 0 instead of a division by zero.
  const std::vector<Case> cases = {
      {"half of a 100 KB file", 0, 100, 51200, 0, 0, 50},
      {"a file of unknown size", 1, 0, 51200, 0, 0, 0},
      {"fed past the size", 0, 100, 200 * 1024, 0, 0, 0},
      {"a span a quarter done", 255, 0, 0, 250, 1000, 25},
      {"a span that finished", 255, 0, 0, 0xFFFFFFFFll, 800, 100},
      {"a span without a total", 255, 0, 0, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoWndInfo info;
    SubWndInfo& p = info.pictures[0];
    p.recordBlock.recordType = c.type;
    p.recordBlock.sizeKb = c.sizeKb;
    p.bytesFed = c.bytesFed;
    p.doneKb = c.doneKb;
    p.totalKb = c.totalKb;
    EXPECT_EQ(CPlayControlDlg::PercentOf(info), c.percent);
  }
}

TEST_F(PlayControlTest, TheTimerMovesTheSliderAndSwapsPauseAndPlay) {
  // `p` refers to the picture inside the recorder, so later writes to it are what the next timer
  // call sees.
  SubWndInfo& p = playback->Play(1, kPictureLocalFile, 100).pictures[0];
  p.bytesFed = 51200;
  Bar().SkinSet().position.SetPos(0);
  Bar().OnTimer();  // nothing selected: 0 %
  // Window 1 is half way, yet the slider stays at 0, because the bar reads the selected window and
  // not just one that plays.
  EXPECT_EQ(Bar().SkinSet().position.GetPos(), 0);
  Grid().SelectWindow(1);
  Bar().OnTimer();
  EXPECT_EQ(Bar().SkinSet().position.GetPos(), 50);
  // isVisibleTo tells whether the button would show if the bar did, so the check works although
  // the window is never opened here.
  EXPECT_TRUE(Bar().SkinSet().pause.isVisibleTo(&Bar()));
  EXPECT_FALSE(Bar().SkinSet().start.isVisibleTo(&Bar()));
  p.paused = 1;
  Bar().OnTimer();
  EXPECT_FALSE(Bar().SkinSet().pause.isVisibleTo(&Bar()));
  EXPECT_TRUE(Bar().SkinSet().start.isVisibleTo(&Bar()));
}

TEST_F(PlayControlTest, ButtonsReachTheSelectedWindowOrAllItsAssociatedWindows) {
  struct Case {
    int button;
    int command;
  };
  namespace id = ids::playcontrol;
  // Each button maps to one core command number. A recorded Command is the window, the command and
  // its value, and the value is 0 for these four.
  const std::vector<Case> cases = {{id::kPause, 3}, {id::kStart, 4}, {id::kFast, 5}, {id::kSlow, 6}};
  // At the start the first window is the selected one.
  for (const Case& c : cases) dynamic_cast<CxSkinButton*>(test::Control(Bar(), c.button))->click();
  EXPECT_EQ(playback->commands, (std::vector<Command>{{0, 3, 0}, {0, 4, 0}, {0, 5, 0}, {0, 6, 0}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    auto* button = dynamic_cast<CxSkinButton*>(test::Control(Bar(), c.button));
    ASSERT_NE(button, nullptr);
    playback->commands.clear();
    // The previous round left four associated windows here. Without this the single window check
    // would see four commands.
    playback->associated.clear();
    Grid().SelectWindow(2);
    button->click();
    EXPECT_EQ(playback->commands, (std::vector<Command>{{2, c.command, 0}}));
    playback->commands.clear();
    // The selected window 2 is itself in the list, so it must get the command once, in list order,
    // and not a second time for being selected.
    playback->associated = {0, 1, 2, 3};
    button->click();
    EXPECT_EQ(playback->commands,
              (std::vector<Command>{{0, c.command, 0}, {1, c.command, 0}, {2, c.command, 0}, {3, c.command, 0}}));
  }
}

TEST_F(PlayControlTest, StopEndsTheSelectedWindowAndTellsTheMainWindow) {
  Grid().SelectWindow(3);
  Bar().OnStop();
  // The order matters: the window is stopped first and then cleared. Unlike the stop of the
  // by-time bar, no day query is cancelled here.
  EXPECT_EQ(playback->calls, (std::vector<std::string>{"stop 3", "clear 3"}));
  const auto messages = Posted();
  ASSERT_EQ(messages.size(), 1u);
  // The message carries the window as its first value, so the receiver can tell which of the
  // windows ended.
  EXPECT_EQ(messages[0], std::make_tuple(platform::WM_VIDEO_STATE, intptr_t{3}, intptr_t{257}));
}

TEST_F(PlayControlTest, SliderReleasesSeekOnceToTheLatestPosition) {
  playback->Play(2, kPictureLocalFile, 1000);
  Grid().SelectWindow(2);
  Slide(40);
  Slide(60);
  // Bit 16 lies above any position from 0 to 100 and marks this message as no release. If it were
  // taken for one, 70 would enter the sequence.
  Slide(0x10000 | 70);  // leaving the slider: ignored
  Slide(100);
  EXPECT_TRUE(host.commands.empty());  // nothing is sought while the releases are queued
  Deliver();
  // Four messages give one seek: window 2, command 2, position 100. The positions 40 and 60 were
  // replaced before the queued seek ran.
  EXPECT_EQ(host.commands, (std::vector<Command>{{2, 2, 100}}));
  // A later release seeks again.
  Slide(10);
  Deliver();
  EXPECT_EQ(host.commands, (std::vector<Command>{{2, 2, 100}, {2, 2, 10}}));
}

TEST_F(PlayControlTest, SliderSeeksASpanByTimeInEveryAssociatedWindow) {
  // The grid starts with four windows, so 4, 5 and 9 can be selected only after the layout has
  // grown.
  dlg->SetWindowLayout(0, 16);
  // Record type 255 makes these windows play a time span, which is why the seeks below use command
  // 7 and not the 2 used for a file.
  for (int w : {4, 5}) playback->Play(w, kPictureNetPlayback).pictures[0].recordBlock.recordType = 255;
  Grid().SelectWindow(4);
  Bar().OnSliderPosition(30);
  // Runs the waiting seek at once, so this test does not depend on the message queue.
  Bar().ApplyPendingSeek();
  EXPECT_EQ(host.commands, (std::vector<Command>{{4, 7, 30}}));
  host.commands.clear();
  playback->associated = {4, 5};
  Bar().OnSliderPosition(75);
  Bar().ApplyPendingSeek();
  EXPECT_EQ(host.commands, (std::vector<Command>{{4, 7, 75}, {5, 7, 75}}));
  // A window that plays nothing: nothing.
  host.commands.clear();
  // The associated list still names 4 and 5, which do play. An idle selected window must stop the
  // seek before that list is used.
  Grid().SelectWindow(9);
  Bar().OnSliderPosition(50);
  Deliver();
  EXPECT_TRUE(host.commands.empty());
}

TEST_F(PlayControlTest, TheFileListMenuPlaysAnotherItem) {
  Grid().SelectWindow(1);
  Bar().OnFileList();  // an empty list: no menu
  EXPECT_TRUE(skin.script.CallsOf(ui::ModalKind::Menu).empty());

  SubWndInfo device;
  // The three items cover the three menu texts: a device recording shows its start and end, a
  // local file its path, and an item of neither kind an empty text.
  device.kind = kPictureNetPlayback;
  device.recordBlock.start = {2024, 3, 9, 8, 5, 0};
  device.recordBlock.end = {2024, 3, 9, 8, 10, 59};
  SubWndInfo local;
  local.kind = kPictureLocalFile;
  std::snprintf(local.recordPath, sizeof local.recordPath, "%s", "/rec/a.tvr");
  SubWndInfo other;
  playback->fileList = {device, local, other};
  playback->currentFile = 1;
  // Each opening of the menu takes one queued answer, so the three calls of OnFileList below pick
  // item 1, pick item 0 and dismiss.
  skin.script.QueueMenuAnswer(CPlayControlDlg::kFileMenuBase + 1);  // the item being played
  skin.script.QueueMenuAnswer(CPlayControlDlg::kFileMenuBase + 0);
  skin.script.QueueMenuAnswer(0);  // dismissed
  Bar().OnFileList();
  Bar().OnFileList();
  Bar().OnFileList();
  const auto menus = skin.script.CallsOf(ui::ModalKind::Menu);
  ASSERT_EQ(menus.size(), 3u);
  const ui::MenuModel& menu = *menus[0].menu;
  ASSERT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_EQ(menu.GetItem(0)->text, "2024-03-09 08:05:00 -- 2024-03-09 08:10:59");
  EXPECT_EQ(menu.GetItem(1)->text, "/rec/a.tvr");
  EXPECT_EQ(menu.GetItem(2)->text, "");
  // An id is the menu base plus the index of the item, the same sum as in the queued answers, so
  // index 2 with id 1026 puts the base at 1024.
  EXPECT_EQ(menu.GetItem(2)->id, 1026u);
  EXPECT_NE(menu.GetItem(1)->flags & ui::MF_CHECKED, 0u);
  EXPECT_EQ(menu.GetItem(0)->flags & ui::MF_CHECKED, 0u);
  // Only the second answer starts anything: item 0 in window 1. Picking the item already being
  // played and dismissing the menu both leave playback alone.
  EXPECT_EQ(playback->Calls("playlist"), std::vector<std::string>{"playlist 1 0"});
}

TEST_F(PlayControlTest, OpeningLocalFilesPlaysThemOrSaysWhyNot) {
  struct Case {
    int result;
    std::string box;  // English text, empty: none
    int next;
  };
  // The selection moves to the next window after 0 and also after -204, which shows no box. The
  // codes -101 and -1 show their text and keep the selection.
  const std::vector<Case> cases = {
      {0, "", 1}, {-101, "Not Select Window", 0}, {-1, "Open File Fail", 0}, {-204, "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // The script collects calls over all rounds, so without this the counts of boxes and file
    // dialogs below would grow with each case.
    skin.script.ClearCalls();
    host.nextWindows = 0;
    host.playResult = c.result;
    // Every chosen file, in the order chosen, plays as one list.
    skin.script.QueueFiles({"/rec/b.tvr", "/rec/a.tvr"});
    Bar().OnOpenFiles();
    EXPECT_EQ(host.plays.back(), (LocalPlay{"files", -1, 1, 0, {"/rec/b.tvr", "/rec/a.tvr"}}));
    EXPECT_EQ(host.nextWindows, c.next);
    const auto boxes = skin.script.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), c.box.empty() ? 0u : 1u);
    if (!c.box.empty()) {
      EXPECT_EQ(boxes[0].text, test::Translated(c.box));
      EXPECT_EQ(boxes[0].caption, test::Translated("Tavix"));
      EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONINFORMATION);
    }
    const auto files = skin.script.CallsOf(ui::ModalKind::File);
    ASSERT_EQ(files.size(), 1u);
    // The filter is a row of label and pattern pairs parted by bars, with a closing bar after the
    // last pattern.
    EXPECT_EQ(files[0].text, test::Translated("Record Files") + "(*.tvr)|*.tvr|" + test::Translated("All Files") +
                                 "(*.*)|*.*|");
  }
  // Cancelled: nothing is played.
  host.plays.clear();
  // An empty path stands for a cancelled dialog.
  skin.script.QueueFile("");
  Bar().OnOpenFiles();
  EXPECT_TRUE(host.plays.empty());
}

TEST_F(PlayControlTest, APickedTimeSeeksTheSelectedWindowToThatSecond) {
  Grid().SelectWindow(0);  // the selection at the start
  TimeBar().OnTimePicked(13, 30, 15);
  // 13 * 3600 + 30 * 60 + 15 = 48615, the second of the day, sent as the value of command 8.
  EXPECT_EQ(playback->commands, (std::vector<Command>{{0, 8, 48615}}));
  EXPECT_TRUE(skin.script.CallsOf(ui::ModalKind::MessageBox).empty());
  // From the day bar itself: a click picks the second under the pointer.
  playback->commands.clear();
  chronosel::CChronosel& bar = DayBar();
  TimeBar().resize(800, 98);
  const QRect area = bar.BarRect();
  const QPoint at(area.left() + area.width() / 2, area.center().y());
  test::Press(&bar, at);
  ASSERT_EQ(playback->commands.size(), 1u);
  EXPECT_EQ(playback->commands[0].command, 8);
  // The expected value comes from the bar's own SecondAt, so the test holds for any width and
  // scale of the bar.
  EXPECT_EQ(playback->commands[0].value, bar.SecondAt(at.x()));
}

TEST_F(PlayControlTest, APickInAssociatedWindowsShowsTheLastFailureOnce) {
  playback->associated = {0, 1, 2, 3};
  // Two windows fail with different codes, so the box shows whether the first or the last failure
  // is kept.
  playback->controlResults = {{1, -201}, {2, -204}};
  Grid().SelectWindow(1);
  TimeBar().OnTimePicked(1, 0, 0);
  // The failure in window 1 does not end the round: windows 2 and 3 are still asked for second
  // 3600.
  EXPECT_EQ(playback->commands,
            (std::vector<Command>{{0, 8, 3600}, {1, 8, 3600}, {2, 8, 3600}, {3, 8, 3600}}));
  const auto boxes = skin.script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "error -204");
  EXPECT_EQ(boxes[0].caption, test::Translated("Tavix"));
  EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONINFORMATION);
}

TEST_F(PlayControlTest, StopByTimeCancelsTheDayQueryAndClearsTheDayBar) {
  dlg->SetWindowLayout(0, 9);
  playback->Play(6, kPictureNetPlayback);
  std::fill_n(playback->PrepareMap(6).begin(), 100, 0);
  Grid().SelectWindow(6);
  dlg->ShowDayBar(6);
  // Makes sure that something is painted first. Otherwise the empty bar after the stop would prove
  // nothing.
  ASSERT_FALSE(DayBar().PaintedRuns().empty());
  // The core ends the window when it stops.
  playback->windows[6] = {};
  auto* stop = dynamic_cast<CxSkinButton*>(test::Control(TimeBar(), ids::playbytime::kStop));
  ASSERT_NE(stop, nullptr);
  stop->click();
  // The day query is cancelled last, after the window has been stopped and cleared.
  EXPECT_EQ(playback->calls, (std::vector<std::string>{"stop 6", "clear 6", "cancel 6"}));
  EXPECT_TRUE(DayBar().PaintedRuns().empty());
  const auto messages = Posted();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::make_tuple(platform::WM_VIDEO_STATE, intptr_t{6}, intptr_t{257}));
}

TEST_F(PlayControlTest, TheMarkFollowsTheTimeBeingPlayed) {
  SubWndInfo& p = playback->Play(2, kPictureNetPlayback).pictures[0];
  p.recordBlock.recordType = 255;
  playback->timeOfDay = 13 * 3600 + 30 * 60 + 15;
  TimeBar().OnTimer();  // nothing selected
  EXPECT_EQ(DayBar().Mark(), 0);
  Grid().SelectWindow(2);
  TimeBar().OnTimer();
  EXPECT_EQ(DayBar().Mark(), 48615);
  EXPECT_TRUE(TimeBar().SkinSet().pause.isVisibleTo(&TimeBar()));
  // A file played: the mark goes to 0.
  p.recordBlock.recordType = 0;
  TimeBar().OnTimer();
  EXPECT_EQ(DayBar().Mark(), 0);
  p.paused = 1;
  TimeBar().OnTimer();
  EXPECT_TRUE(TimeBar().SkinSet().start.isVisibleTo(&TimeBar()));
  EXPECT_FALSE(TimeBar().SkinSet().pause.isVisibleTo(&TimeBar()));
}

TEST_F(PlayControlTest, TheDayBarStretchesWithTheBar) {
  dlg->show();
  TimeBar().show();
  const QRect before = DayBar().geometry();
  EXPECT_EQ(before.left(), 3);
  // QRect::right() is the last pixel inside, so one is added to compare it with a width. The day
  // bar reaches the right and bottom edges of its parent.
  EXPECT_EQ(before.right() + 1, TimeBar().width());
  EXPECT_EQ(before.bottom() + 1, TimeBar().height());
  TimeBar().resize(TimeBar().width() + 100, TimeBar().height() + 10);
  // The left and top edges stay put, so the day bar takes up the whole growth of 100 by 10 pixels.
  EXPECT_EQ(DayBar().width(), before.width() + 100);
  EXPECT_EQ(DayBar().height(), before.height() + 10);
}

TEST_F(PlayControlTest, PicturesOfTheWindowAndItsBars) {
  const auto dir = test::ArtefactDir();
  // Speed levels 3, 4, 5 and 3, so the picture shows different speed titles once the timer has
  // written them.
  for (int w = 0; w < 4; ++w) playback->Play(w, kPictureLocalFile).pictures[0].speedLevel = 3 + w % 3;
  dlg->OnTimer();
  dlg->SelectPage(0);
  // Only the saving is checked here. The pictures are for a person to look at and are compared
  // with nothing.
  EXPECT_TRUE(dlg->grab().save(QString::fromStdString((dir / "record_manage.png").string())));
  for (int i = 1; i < 5; ++i) {
    dlg->SelectPage(i);
    EXPECT_TRUE(dlg->grab().save(
        QString::fromStdString((dir / ("record_manage_tab" + std::to_string(i) + ".png")).string())));
  }
  EXPECT_TRUE(Bar().grab().save(QString::fromStdString((dir / "play_control_bar.png").string())));

  // The by-time bar with a painted day: regular, alarm and motion runs, and the mark.
  playback->Play(0, kPictureNetPlayback).pictures[0].recordBlock.recordType = 255;
  RecordDayMap& map = playback->PrepareMap(0, kDayMapNone);
  std::fill(map.begin() + 0, map.begin() + 6 * 3600, 0);
  std::fill(map.begin() + 8 * 3600, map.begin() + 9 * 3600, 1);
  std::fill(map.begin() + 12 * 3600, map.begin() + 15 * 3600, 2);
  std::fill(map.begin() + 15 * 3600, map.begin() + 20 * 3600, 0);
  playback->timeOfDay = 13 * 3600 + 30 * 60;
  Grid().SelectWindow(0);
  // The window's timer comes first: it brings up the by-time bar and paints the day. The bar's own
  // timer then sets the mark.
  dlg->OnTimer();
  TimeBar().OnTimer();
  ASSERT_TRUE(TimeBar().isVisibleTo(dlg.get()));
  // The runs from 12 to 15 and from 15 to 20 o'clock touch but have different codes, so they stay
  // apart and the count is four.
  EXPECT_EQ(DayBar().PaintedRuns().size(), 4u);
  EXPECT_TRUE(TimeBar().grab().save(QString::fromStdString((dir / "play_by_time_bar.png").string())));
  EXPECT_TRUE(dlg->grab().save(QString::fromStdString((dir / "record_manage_by_time.png").string())));
}

}  // namespace
}  // namespace tavix
