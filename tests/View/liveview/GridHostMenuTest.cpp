// The grid host's right-click menu: the items the window's video and the operator's rights
// allow, and what each chosen command does (rights checked again when it runs).
#include "tests/View/liveview/GridHostFixture.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

// Drives the grid host the way an operator does: an answer is queued for the pop-up menu, a
// window's picture is right-clicked, and the test then reads what reached the fake main dialog,
// the core or the decoder server. MakeMenuGrid sets up the state the menu is built from and has to
// come before RightClick, which needs the control. The tests change rights or host settings
// between clicks, so a menu is expected to be built afresh from the current state at every click.
class GridHostMenuTest : public GridHostFixture {
 protected:
  // Live video of device 1001 in windows 0 and 1, and a main dialog with two talk formats
  // (the second running), three tasks ("Day" running), two extended screens, full screen,
  // and decoder server 7 with two display channels (the second unnamed).
  void MakeMenuGrid() {
    MakeGrid(36);
    device_ = &LiveDevice(1001, {0, 1});
    host_.talkFormats = {{5301, false}, {5302, true}};
    host_.tasks = {"Night", "Day", "Lobby"};
    host_.runningTask = "Day";
    host_.extScreens = {"Left", "Right"};
    host_.fullScreen = true;
    VornServerInfo server;
    server.id = 7;
    SetText(server.title, "wall7");
    server.loggedIn = 1;
    vorn_->servers = {server};
    // The empty second name makes the menu fall back to a numbered text counted from one, so
    // channel index 1 shows as Display 2.
    host_.vornChannels[7] = {"Wall A", ""};
  }
  // Right-clicks the window, answers the menu, and returns the model that was tracked.
  std::string RightClick(int window, uint32_t answer = 0) {
    // The answer must be waiting before the click, because the menu is tracked while the click is
    // handled. An answer of 0 dismisses it.
    script_.QueueMenuAnswer(answer);
    ClickAt(Control(), PictureCentre(window), Qt::RightButton);
    const std::vector<ui::ModalCall> menus = Menus();
    // Returning the menu count as text, instead of failing here, lets the caller's comparison show
    // what went wrong.
    if (menus.size() != 1 || !menus[0].menu) return "<" + std::to_string(menus.size()) + " menus>";
    return MenuText(*menus[0].menu);
  }

  // Set by MakeMenuGrid and null before it; the object belongs to the fixture.
  devsim::DeviceServer* device_ = nullptr;
};

TEST_F(GridHostMenuTest, RightClickModelHoldsTheItemsTheRightsAllow) {
  const std::string talk = Tr("Talk Audio Format") + ">{format 5301:5301|format 5302:5302}";
  // The running task "Day" is left out and the ids close up behind it: "Lobby" is third in
  // host_.tasks but gets 5001, so a command counts the tasks offered, not the tasks configured.
  const std::string tasks = Tr("Add current window to task") + ">{Night:5000|Lobby:5001}|" +
                            Tr("Add all windows to task") + ">{Night:5365|Lobby:5366}";
  // Screen commands are a base plus the screen's index. Decoder commands pack server and channel:
  // 7 * 10000 + 3000 + 1 = 73001 for the second channel of server 7.
  const std::string rest = Tr("Output Current Window To Extend Screen") + ">{Left:6156|Right:6157}|" +
                           Tr("Output All Windows To Extend Screen") + ">{Left:6105|Right:6106}|-|" +
                           Tr("Copy Video Info") + ":4022|-|" + Tr("VORN Output") + ">{wall7>{Wall A:73000|" +
                           Tr("Display") + "2:73001}}|-|" + Tr("Video Attribute") + ":4026|-|" +
                           Tr("Exit FullScreen") + ":4021";
  // The viewer lacks the task right, so both task submenus go together with the separator in front
  // of them, and no doubled or stray separator may remain.
  const struct {
    const char* who;
    long rights;
    std::string menu;
  } cases[] = {
      {"admin", 0, talk + "|-|" + tasks + "|" + rest},
      {"planner", RIGHT_SCHEME_TASK_CONFIG, talk + "|-|" + tasks + "|" + rest},
      {"viewer", RIGHT_DEVICE_MANAGE | RIGHT_PTZ_COMMAND, talk + "|" + rest},
  };
  MakeMenuGrid();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    LoginAs(c.who, c.who == std::string("admin") ? "qelvo" : "Pass_1", c.rights);
    EXPECT_EQ(RightClick(0), c.menu);
  }
}

TEST_F(GridHostMenuTest, WindowWithoutVideoOffersOnlyWhatNeedsNone) {
  MakeMenuGrid();
  host_.fullScreen = false;
  // Nothing copied yet: output of the other windows only.
  EXPECT_EQ(RightClick(3), Tr("Output All Windows To Extend Screen") + ">{Left:6105|Right:6106}|-|" +
                               Tr("VORN Output") + ">{wall7>{Wall A:73000|" + Tr("Display") + "2:73001}}");
  // Without extended screens or decoder servers and with nothing to paste: no menu at all.
  host_.extScreens.clear();
  vorn_->servers.clear();
  // Clicked directly, since RightClick would queue an answer that no menu takes.
  ClickAt(Control(), PictureCentre(3), Qt::RightButton);
  EXPECT_TRUE(Menus().empty()) << "an empty menu is not shown";
}

TEST_F(GridHostMenuTest, ChosenCommandsReachTheCoreAndTheMainDialog) {
  MakeMenuGrid();
  RightClick(0, CVideoDisplay::kCmdExitFullScreen);
  EXPECT_EQ(host_.leaves, 1);

  RightClick(0, CVideoDisplay::kCmdCopyVideoInfo);
  CopiedVideoEntry head;
  core_->GetCopiedVideoInfo(&head);
  EXPECT_EQ(head.deviceId, 1001);
  EXPECT_EQ(head.channel, 0);

  // One command serves both directions: 5302 is the running format, so choosing it ends the talk,
  // while 5301 is idle and gets started.
  RightClick(0, 5302);
  RightClick(0, 5301);
  EXPECT_EQ(host_.talks, (std::vector<std::string>{"1001 5302 end", "1001 5301 start"}));

  // 5001 is the second offered task, "Lobby", for the clicked window alone. 5365 is "Night" for
  // the windows with video, 0 and 1, which makes three adds in total.
  RightClick(1, 5001);
  RightClick(0, 5365);
  ASSERT_EQ(host_.taskAdds.size(), 3u);
  EXPECT_EQ(host_.taskAdds[0].task, "Lobby");
  EXPECT_EQ(host_.taskAdds[0].window, 1);
  EXPECT_EQ((std::vector<int>{host_.taskAdds[0].entry.deviceId, host_.taskAdds[0].entry.channel,
                              host_.taskAdds[0].entry.streamType, host_.taskAdds[0].entry.timeSpan,
                              host_.taskAdds[0].entry.preset}),
            (std::vector<int>{1001, 1, 0, 10, -1}));
  EXPECT_EQ(host_.taskAdds[1].task, "Night");
  EXPECT_EQ(host_.taskAdds[1].window, 0);
  EXPECT_EQ(host_.taskAdds[2].window, 1);
  EXPECT_EQ(host_.taskBatches, 1) << "all windows go to the task in one call, reported once";

  // 6157 - 6156 gives screen 1 for the clicked window 1. 6105 gives screen 0 with window -1, which
  // stands for all windows, so the clicked window does not matter there.
  RightClick(1, 6157);
  RightClick(1, 6105);
  EXPECT_EQ(host_.outputs, (std::vector<std::string>{"1 1 0", "0 -1 0"}));

  RightClick(0, CVideoDisplay::kCmdVideoAttribute);
  EXPECT_TRUE(display_->AttrDlg().IsCreated());
  EXPECT_EQ(display_->AttrDlg().filledWindow, 0);
  EXPECT_EQ(display_->AttrDlg().showings, 1);
}

TEST_F(GridHostMenuTest, DecoderServerOutputSendsThePlanOfTheWindowsShown) {
  MakeMenuGrid();
  host_.fullScreen = false;
  RightClick(0, CVideoDisplay::VornCommand(7, 1));
  ASSERT_EQ(vorn_->plans.size(), 1u);
  EXPECT_EQ(vorn_->plans[0].first, 7);
  const std::vector<VornTaskRecord>& entries = vorn_->plans[0].second;
  // The layout has four windows, but the two without video get no entry; each entry still carries
  // the layout's count of 4 and its own window index.
  ASSERT_EQ(entries.size(), 2u);
  for (int w = 0; w < 2; ++w) {
    const VornTaskRecord& e = entries[static_cast<size_t>(w)];
    EXPECT_STREQ(e.address, "127.0.0.1");
    EXPECT_EQ(e.port, device_->port());
    EXPECT_STREQ(e.user, "admin");
    EXPECT_STREQ(e.password, "12345");
    EXPECT_EQ((std::vector<int>{e.channel, e.streamType, e.stayTime, e.preset, e.reserved, e.windowCount, e.window}),
              (std::vector<int>{w, 0, 20, -1, 0, 4, w}));
  }
  EXPECT_TRUE(host_.notices.empty()) << "a plan the server took reports nothing";
  // A middle digit other than 3 names no output.
  RightClick(0, 7 * 10000 + 2000 + 1);
  // 72001 splits into server 7, digit 2 and channel 1. The count stays at the one plan sent
  // before.
  EXPECT_EQ(vorn_->plans.size(), 1u);

  // A plan the server refuses shows the library's text, not a success.
  vorn_->planAnswer = -12;
  RightClick(0, CVideoDisplay::VornCommand(7, 1));
  // The refused plan was still handed to the server, hence two plans, and the refusal gives
  // exactly one notice.
  ASSERT_EQ(vorn_->plans.size(), 2u);
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].title, Tr("VORN Output"));
  EXPECT_EQ(host_.notices[0].text, CVornServerMgr::ErrorText(-12));
}

TEST_F(GridHostMenuTest, TaskCommandsNeedTheRightWhenTheyRun) {
  MakeMenuGrid();
  LoginAs("viewer", "Pass_1", RIGHT_DEVICE_MANAGE);
  // The viewer's menu does not contain this command, but the queued answer returns it anyway, so
  // the check made when the command runs is what must stop it.
  RightClick(0, 5000);
  RightClick(0, 5365);
  EXPECT_TRUE(host_.taskAdds.empty());
}

TEST_F(GridHostMenuTest, PastedVideoOpensTheCopiedChannelWithTheMainStream) {
  MakeGrid(36);
  devsim::DeviceServer& dev = StartDevice(4, true);
  AddDevice(dev, 1001, 2);  // every channel has extra stream 1
  ASSERT_EQ(host_.OpenChannelVideo(0, 1001, 3, nullptr, 1, 1, 1, nullptr, 1, 0), 0);
  VideoWndInfo info;
  ASSERT_EQ(core_->GetWindowInfo(0, info), 0);
  // The source has to show stream 1 here, otherwise the stream 0 expected after pasting would
  // prove nothing.
  ASSERT_EQ(info.pictures[0].streamType, 1);
  // Forgets the opening of window 0, so that the list holds just the one made by pasting.
  host_.opens.clear();

  RightClick(0, CVideoDisplay::kCmdCopyVideoInfo);
  const std::string menu = RightClick(2, CVideoDisplay::kCmdPasteVideoInfo);
  EXPECT_NE(menu.find(Tr("Past Video Info") + ":4023"), std::string::npos) << menu;
  EXPECT_EQ(menu.find(Tr("Copy Video Info")), std::string::npos) << "window 2 has no video to copy";
  ASSERT_EQ(host_.opens.size(), 1u);
  const auto& open = host_.opens[0];
  // Window 2 gets the copied device and channel 3, but stream 0 in place of the copied stream 1.
  EXPECT_EQ((std::vector<int>{open.window, open.deviceId, open.channel, open.streamType, open.removeBinding, open.quiet}),
            (std::vector<int>{2, 1001, 3, 0, 1, 0}));
  ASSERT_EQ(core_->GetWindowInfo(2, info), 0);
  EXPECT_EQ(info.pictures[0].channel, 3);
}

}  // namespace
}  // namespace tavix::test
