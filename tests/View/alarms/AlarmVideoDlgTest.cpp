// The alarm video dialog over devsim on loopback: a linked camera plays in an alarm window
// for its stay and goes to its preset; waiting, replacing and closing; the window buttons;
// the menu's decoder output.
#include <QCoreApplication>

#include "tests/View/alarms/AlarmVideoDlgFixture.h"
#include "ui/kit/MenuModel.h"

namespace tavix::test {
namespace {

// A bound on the device's answers (a PTZ call, a viewer joining or leaving) that a loaded
// machine keeps well inside: they come within milliseconds alone.
constexpr int kDeviceAnswerMs = 20000;

class AlarmVideoDlgTest : public AlarmVideoDlgFixture {
 protected:
  static std::string ArtefactDir() { return ArtefactFolder("alarms", "TAVIX_ALARMS_ARTEFACTS").string(); }
  void SavePng(const std::string& name) {
    dialog_->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog_->grab().save(QString::fromStdString(ArtefactDir() + "/" + name))) << name;
  }
  std::vector<Message> VideoStates() { return OfKind(Delivered(), platform::WM_VIDEO_STATE); }
};

TEST_F(AlarmVideoDlgTest, LinkedCameraPlaysForItsStayAtItsPreset) {
  MakeDialog();
  devsim::DeviceServer& camera = StartDevice(4, true);
  AddLoggedIn(camera, 1003);
  DeviceInfo device = core_->GetDevice(1003);
  SetText(device.channels[0].name, "Gate cam");
  ASSERT_EQ(core_->Devices().SetDevice(1003, device), 0);
  EXPECT_FALSE(dialog_->isVisible());

  const int64_t alarmAt = clock_.MonotonicMs();
  dialog_->OnAlarm(Action(1003, 0, 3, 10));
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(Shows(0), "1003/0");
  ASSERT_TRUE(camera.ptz().WaitForLog(1, kDeviceAnswerMs));
  const auto ptz = camera.ptz().Log();
  EXPECT_EQ(ptz[0].channel, 0);
  EXPECT_EQ(ptz[0].command, 10);
  EXPECT_EQ(ptz[0].param2, 3);
  EXPECT_TRUE(camera.live().WaitForViewers(0, 0, 1, kDeviceAnswerMs));
  dialog_->OnTimer();
  EXPECT_EQ(Title(0), GetText(device.title) + "[" + GetText(device.channels[0].name) + "] ");
  EXPECT_EQ(Title(1), "");
  ASSERT_TRUE(Await([&] { return dialog_->Grid().Control()->Window(0)->PicturesShown() > 0; }));
  SavePng("alarm-video.png");
  Delivered();

  // Ten seconds are the stay: still there at 9, closed after 11, and the main window hears.
  // The clock runs with real time too, so the waits above count: it is moved on to 9 s
  // after the alarm, the second left being the check's margin.
  const int64_t waited = clock_.MonotonicMs() - alarmAt;
  ASSERT_LT(waited, 9000) << "the waits took the stay's time";
  clock_.Advance(9000 - waited);
  dialog_->OnTimer();
  EXPECT_EQ(Shows(0), "1003/0");
  clock_.Advance(2000);
  dialog_->OnTimer();
  EXPECT_EQ(Shows(0), "");
  EXPECT_EQ(Title(0), "");
  EXPECT_EQ(CountOf(VideoStates(), Message{platform::WM_VIDEO_STATE, 0, 258}), 1u);
  EXPECT_TRUE(camera.live().WaitForViewers(0, 0, 0, kDeviceAnswerMs));
}

// Motion on 1001's channel 2 shows camera 1003/0 at preset 3 for 10 s.
const char kEnableFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmEnable>\n  <ByType>\n"
    "    <MotionDetect enable=\"1\" Sunday=\"2\" Monday=\"2\" Tuesday=\"2\" Wednesday=\"2\" Thursday=\"2\" "
    "Friday=\"2\" Saturday=\"2\"/>\n"
    "  </ByType>\n  <ByDevice>\n    <Device id=\"1001\" harddisk=\"0\" outside=\"0\">\n"
    "      <Channel num=\"3\" motion=\"1\" lost=\"0\" cover=\"0\" ivs=\"0\"/>\n"
    "    </Device>\n  </ByDevice>\n</AlarmEnable>\n";
const char kLinkFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmLink>\n  <AlarmDevice id=\"10010002\">\n"
    "    <MotionDetect resumeTask=\"1\" notice=\"1\" view=\"1\" popVideo=\"0\">\n"
    "      <Policy cameraId=\"10030000\" window=\"1\" prePoint=\"3\" action=\"0\" stay=\"10\"/>\n"
    "    </MotionDetect>\n  </AlarmDevice>\n</AlarmLink>\n";

TEST_F(AlarmVideoDlgTest, DevsimMotionShowsTheLinkedCameraInWindowZero) {
  MakeDialog(0, [](CClientConfig& config) {
    ASSERT_TRUE(WriteFile(config.AlarmEnableFile, kEnableFile));
    ASSERT_TRUE(WriteFile(config.AlarmLinkFile, kLinkFile));
  });
  devsim::DeviceServer& source = StartDevice(4, true);
  devsim::DeviceServer& camera = StartDevice(4, true);
  AddLoggedIn(camera, 1003);
  // The alarm source logs in through the core, which subscribes to its alarms.
  DeviceInfo alarms;
  alarms.id = 1001;
  SetText(alarms.title, "Door");
  SetText(alarms.ip, "127.0.0.1");
  alarms.port = source.port();
  SetText(alarms.user, "admin");
  SetText(alarms.password, "12345");
  ASSERT_EQ(core_->Devices().AddDevice(alarms), 0);
  ASSERT_EQ(core_->LoginDevice(1001), 0);
  ASSERT_TRUE(source.WaitForSubscribers(2, 1, 20000));
  Delivered();
  ASSERT_EQ(source.SendNotification(2, {0, 0, 1, 0}), 1u);
  // The main window's part: each link action goes to the dialog.
  ASSERT_TRUE(Await([&] {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return !OfKind(messages_, platform::WM_ALARM_LINK_ACTION).empty();
  }));
  AlarmLinkAction action;
  ASSERT_EQ(core_->TakeLinkAction(action), 0);
  EXPECT_EQ(action[AlarmLinkAction::kWindow], 1);
  dialog_->OnAlarm(action);
  EXPECT_EQ(Shows(0), "1003/0") << "the dialog takes the first free window";
  ASSERT_TRUE(camera.ptz().WaitForLog(1, kDeviceAnswerMs));
  EXPECT_EQ(camera.ptz().Log()[0].command, 10);
  EXPECT_EQ(camera.ptz().Log()[0].param2, 3);
  clock_.Advance(11000);
  dialog_->OnTimer();
  EXPECT_EQ(Shows(0), "");
  EXPECT_TRUE(camera.live().WaitForViewers(0, 0, 0, kDeviceAnswerMs));
}

TEST_F(AlarmVideoDlgTest, LoggedOutCameraWaitsAndARepeatKeepsItsWindow) {
  MakeDialog();
  devsim::DeviceServer& camera = StartDevice(4, true);
  AddLoggedIn(camera, 1003);
  DeviceInfo absent = core_->GetDevice(1003);
  absent.id = 1004;
  absent.loggedIn = 0;
  ASSERT_EQ(core_->Devices().AddDevice(absent), 0);

  dialog_->OnAlarm(Action(1004, 1));
  EXPECT_EQ(Shows(0), "");
  EXPECT_EQ(host_.logins, std::vector<int>{1004});
  const auto pending = core_->PendingAlarmVideos();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].kind, 3);

  dialog_->OnAlarm(Action(1003, 0, 255, 10));
  clock_.Advance(8000);
  dialog_->OnAlarm(Action(1003, 0, 255, 10));
  EXPECT_EQ(Shows(0), "1003/0");
  EXPECT_EQ(Shows(1), "");
  clock_.Advance(8000);
  dialog_->OnTimer();
  EXPECT_EQ(Shows(0), "1003/0") << "the repeat restarted the stay";
}

TEST_F(AlarmVideoDlgTest, CloseButtonOpensTheNextWaitingAlarm) {
  MakeDialog();
  devsim::DeviceServer& camera = StartDevice(4, true);
  AddLoggedIn(camera, 1003);
  for (int alarm = 1; alarm <= 5; ++alarm) dialog_->OnAlarm(Action(1003, alarm % 4, 255, 30, 2000 + alarm));
  EXPECT_EQ(Shows(3), "1003/0");
  ASSERT_EQ(core_->PendingAlarmVideos().size(), 1u);
  dialog_->OnToolButton(1, vistagrid::kButtonClose, 1);
  EXPECT_EQ(Shows(1), "1003/1");
  EXPECT_TRUE(core_->PendingAlarmVideos().empty());
}

TEST_F(AlarmVideoDlgTest, SnapshotZoomAndDecoderMenu) {
  MakeDialog();
  devsim::DeviceServer& camera = StartDevice(4, true);
  AddLoggedIn(camera, 1003);
  dialog_->OnAlarm(Action(1003, 2));
  ASSERT_TRUE(Await([&] { return dialog_->Grid().Control()->Window(0)->PicturesShown() > 0; }));

  // Snapshot: the path, or "Capture Pic Fail" for a window without a picture.
  dialog_->OnToolButton(0, vistagrid::kButtonSnapshot, 1);
  dialog_->OnToolButton(2, vistagrid::kButtonSnapshot, 1);
  ASSERT_EQ(host_.notices.size(), 2u);
  EXPECT_EQ(host_.notices[0].rfind("Capture Pic:|", 0), 0u) << host_.notices[0];
  EXPECT_NE(host_.notices[0].find("|2|10,1000,10,10"), std::string::npos) << host_.notices[0];
  EXPECT_EQ(host_.notices[1], "Capture Pic:|Capture Pic Fail|0|10,1000,10,10");

  // Zoom: only for a window with video; a right click in zoom mode leaves it, no menu.
  dialog_->OnToolButton(1, vistagrid::kButtonZoom, 1);
  EXPECT_EQ(dialog_->Grid().GetWindowState(1, vistagrid::kButtonZoom), 0);
  dialog_->OnToolButton(0, vistagrid::kButtonZoom, 1);
  EXPECT_EQ(dialog_->Grid().GetWindowState(0, vistagrid::kButtonZoom), 1);
  dialog_->Grid().SelectWindow(0);
  dialog_->OnContextMenu();
  EXPECT_EQ(dialog_->Grid().GetWindowState(0, vistagrid::kButtonZoom), 0);
  EXPECT_TRUE(script_.CallsOf(ui::ModalKind::Menu).empty());

  // The menu offers the decoder's four displays; display 3 gets this window's camera.
  script_.QueueMenuAnswer([](const ui::MenuModel& menu) -> uint32_t {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      const ui::MenuItem* item = menu.GetItem(i);
      if (item->submenu && item->text == "Wall decoder" && item->submenu->GetMenuItemCount() == 4) {
        return item->submenu->GetItem(2)->id;
      }
    }
    return 0;
  });
  dialog_->OnContextMenu();
  const auto menus = script_.CallsOf(ui::ModalKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].menu->GetItem(0)->id, CAlarmLinkVideoDlg::kCmdCopyVideoInfo);
  dialog_->FlushOutput();
  const auto sets = decoders_->Sets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].id, AlarmVideoDecoders::kId);
  EXPECT_EQ(sets[0].decodeChannel, 8);
  EXPECT_EQ(sets[0].sourceChannel, 3);
  EXPECT_EQ(sets[0].ip, "127.0.0.1");

  // With the rule on the decoder's display 2, the rule sends the one window there (channel 4)
  // and opening a second sends both (4 and 5), off the UI thread.
  ASSERT_EQ(core_->AlarmLinkVideoOutput().SetOutput(1, AlarmVideoDecoders::kId, 1), 0);
  dialog_->OnAlarm(Action(1003, 1, 255, 10, 1002));
  dialog_->FlushOutput();
  std::vector<int> channels;
  for (const auto& set : decoders_->Sets()) channels.push_back(set.decodeChannel);
  EXPECT_EQ(channels, std::vector<int>({8, 4, 4, 5}));
}

// The extended-screen submenus come from the main window; "all" sends every alarm window,
// "current" the window the menu was opened on.
TEST_F(AlarmVideoDlgTest, ExtendedScreenCommandsReachTheMainWindow) {
  MakeDialog();
  devsim::DeviceServer& camera = StartDevice(4, true);
  AddLoggedIn(camera, 1003);
  host_.extScreens = true;
  dialog_->OnAlarm(Action(1003, 2));
  ASSERT_TRUE(Await([&] { return dialog_->Grid().Control()->Window(0)->PicturesShown() > 0; }));
  auto pick = [this](const std::string& submenu, int index) {
    script_.QueueMenuAnswer([submenu, index](const ui::MenuModel& menu) -> uint32_t {
      for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const ui::MenuItem* item = menu.GetItem(i);
        if (item->submenu && item->text == submenu) return item->submenu->GetItem(index)->id;
      }
      return 0;
    });
  };
  dialog_->Grid().SelectWindow(0);
  pick("Output All Windows To Extend Screen", 1);
  dialog_->OnContextMenu();
  pick("Output Current Window To Extend Screen", 0);
  dialog_->OnContextMenu();
  EXPECT_EQ(host_.extMenuWindows, std::vector<int>({0, 0}));
  EXPECT_EQ(host_.extOutputs, (std::vector<std::pair<int, int>>{{1, -1}, {0, 0}}));
  // An empty window still offers the submenus (the main window decides what they hold).
  dialog_->Grid().SelectWindow(3);
  pick("Output All Windows To Extend Screen", 0);
  dialog_->OnContextMenu();
  EXPECT_EQ(host_.extOutputs.back(), std::make_pair(0, -1));
}

// The shipped tone is a mono 16-bit PCM file; an operator's copy in the program folder wins.
TEST_F(AlarmVideoDlgTest, AlarmSoundIsShippedAndMayBeOverridden) {
  const std::string shipped = ReadFile(kBuiltResources / "AlarmSound.wav");
  ASSERT_GT(shipped.size(), 44u);
  EXPECT_EQ(shipped.substr(0, 4), "RIFF");
  EXPECT_EQ(shipped.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(shipped.substr(36, 4), "data");
  EXPECT_EQ(static_cast<uint8_t>(shipped[22]), 1u) << "mono";
  EXPECT_EQ(static_cast<uint8_t>(shipped[34]), 16u) << "16 bits";
  MakeDialog();
  ASSERT_TRUE(WriteFile(program_ + "AlarmSound.wav", "own"));
  EXPECT_EQ(core_->GetAlarmSoundPath(), program_ + "AlarmSound.wav");
}

}  // namespace
}  // namespace tavix::test
