// The main dialog's application messages: each number posted with its values reaches its
// handler through the dialog's event table, with the handler's effect checked on the core,
// the grid, the panels and the notices.
#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "View/liveview/CVideoAttrDlg.h"
#include "app/CPreviewPicture.h"
#include "app/CProgressDlg.h"
#include "app/ShellNotice.h"
#include "config/CMonitorStateFile.h"
#include "core/DiskSpaceProvider.h"
#include "core/schedules/CRecordScheme.h"
#include "platform/Clock.h"
#include "platform/ShellOpen.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/app/MainDlgChildrenFixture.h"
#include "tests/support/DevsimLogin.h"
#include "tests/support/FakeSoundPlayer.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ControlIds.h"
#include "ui/DeviceCallQueue.h"
#include "ui/kit/MenuModel.h"

namespace tavix {
namespace {

using namespace platform;
using test::Translated;

// Adds nothing to the shared fixture; it only names the suite. The tests check a handler's effect
// on the line after Post, so they rely on the message having been handled by the time Post
// returns. Work handed on to a worker or posted again needs a further wait, such as WaitIdle or
// Deliver.
class MainDlgMessagesTest : public test::MainDlgChildrenFixture {};

TEST_F(MainDlgMessagesTest, EveryMainWindowMessageHasAHandler) {
  // Walking the list itself, instead of repeating the numbers here, means a message added to
  // kMainWindowMessages without an entry in the event table fails at once, and the printed number
  // tells which one.
  for (uint32_t message : kMainWindowMessages) {
    AppMessageEvent event(message, 0, 0);
    EXPECT_TRUE(dlg->HandleMessage(event)) << message;
  }
  // The counter-example: a number outside the list must come back as unhandled. If WM_USER + 200
  // is ever given to a message, pick another free number here.
  AppMessageEvent other(WM_USER + 200, 0, 0);
  EXPECT_FALSE(dlg->HandleMessage(other));
}

TEST_F(MainDlgMessagesTest, ConnectionLostLogsOutAndQueuesADeviceLoginOnlyForKindZero) {
  AddDevice(1001, 8, "dev1001");
  struct Case {
    intptr_t kind;
    std::vector<int> retries;
  } cases[] = {{3, {}}, {1, {}}, {2, {}}, {0, {1001}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Retries pile up across posts, so they are cleared for each case. Otherwise what one kind
    // queued would be compared with the next kind's list.
    dlg->loginRetries.clear();
    Post(WM_CONNECTION_LOST, 1001, c.kind);
    EXPECT_EQ(dlg->loginRetries, c.retries);
  }
  // An id that the table does not hold is logged out but not queued.
  dlg->loginRetries.clear();
  Post(WM_CONNECTION_LOST, 4242, 0);
  EXPECT_TRUE(dlg->loginRetries.empty());
}

TEST_F(MainDlgMessagesTest, ALostDecoderServerIsLoggedOffOnTheDeviceCallWorker) {
  VornServerInfo server;
  server.id = 1001;
  std::strcpy(server.title, "Wall");
  ASSERT_EQ(core.VornServers().AddServer(server), 0);
  server.loggedIn = 1;
  // The logged-in state is written by a second call, after AddServer, so the table holds a server
  // with a session handle before the loss is posted. Kind 2 then has to clear both the flag and
  // the handle.
  server.loginHandle = 4242;  // a session the library no longer holds
  ASSERT_EQ(core.VornServers().UpdateServer(1001, server), 0);
  Post(WM_CONNECTION_LOST, 1001, 2);
  // The logoff runs on the device call worker, so Post returning does not mean it is done. Without
  // this wait the two checks below could read the table before the worker has changed it.
  dlg->DeviceCalls().WaitIdle();
  EXPECT_EQ(core.GetVornServer(1001).loggedIn, 0);
  EXPECT_EQ(core.GetVornServer(1001).loginHandle, 0);
}

TEST_F(MainDlgMessagesTest, AStreamErrorNamesTheChannelAndShowsANotice) {
  DeviceInfo d = AddDevice(1001, 8, "dev1001");
  SetText(d.channels[2].name, "Gate");
  ASSERT_EQ(core.Devices().SetDevice(1001, d), 0);
  const std::string prompt = Translated("Prompt:");
  const std::string play = Translated("Play error!");
  struct Case {
    // The key packs device and channel in decimal as device * 10000 + channel: 1001 * 10000 + 12
    // is 10010012, which splits back into 1001 and 12. Kind 1 uses the channel's own name where
    // one is set, as for channel 2, and otherwise the word for channel with its number. Kind 2
    // puts the multi-play label in that place, while kinds 3 and 4 name the device alone.
    intptr_t key;
    intptr_t kind;
    std::string text;
  } cases[] = {
      {1001 * 10000 + 12, 1, "[dev1001][" + Translated("Channel") + "12]: " + play},
      {1001 * 10000 + 2, 1, "[dev1001][Gate]: " + play},
      {1001 * 10000 + 3, 1, "[dev1001][" + Translated("Channel") + "3]: " + play},
      {1001 * 10000 + 1, 2, "[dev1001][" + Translated("MultiPlay") + "]: " + play},
      {1001 * 10000 + 1, 3, "[dev1001]: " + Translated("Record play error!")},
      {1001 * 10000 + 1, 4, "[dev1001]: " + Translated("Record download error!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case expects exactly one notice at index 0, so those of the case before must be gone.
    dlg->notices.clear();
    Post(WM_STREAM_EVENT, c.key, c.kind);
    ASSERT_EQ(dlg->notices.size(), 1u);
    EXPECT_EQ(dlg->notices[0].title, prompt);
    EXPECT_EQ(dlg->notices[0].text, c.text);
    EXPECT_EQ(dlg->notices[0].kind, 0);
    EXPECT_EQ(dlg->notices[0].appearMs, 10);
    EXPECT_EQ(dlg->notices[0].stayMs, 1000);
  }
  // An unknown device or kind: no notice.
  dlg->notices.clear();
  Post(WM_STREAM_EVENT, 4242 * 10000 + 1, 1);
  Post(WM_STREAM_EVENT, 1001 * 10000 + 1, 9);
  EXPECT_TRUE(dlg->notices.empty());
}

TEST_F(MainDlgMessagesTest, ANoticeRecordTravelsOwnedAndIsShownWithItsValues) {
  auto notice = std::make_unique<ShellNotice>(ShellNotice{"T", "body", 2, 11, 22, 33, 44});
  // The record is moved into the message, so the local pointer is empty afterwards and the message
  // owns the record until it is handled. Both plain values are zero, which shows that the handler
  // reads the attached record and not the numbers.
  Post(WM_NOTICE_RECORD, 0, 0, std::move(notice));
  ASSERT_EQ(dlg->notices.size(), 1u);
  const test::NoticeCall& n = dlg->notices[0];
  EXPECT_EQ(n.title, "T");
  EXPECT_EQ(n.text, "body");
  // The five numbers all differ, so two fields swapped on the way to the notice would show up
  // here.
  EXPECT_EQ(std::vector<int>({n.kind, n.appearMs, n.stayMs, n.disappearMs, n.spare}),
            std::vector<int>({2, 11, 22, 33, 44}));
  // Values alone (a pointer from elsewhere) show nothing.
  Post(WM_NOTICE_RECORD, 0x1234, 0);
  EXPECT_EQ(dlg->notices.size(), 1u);
}

// The decode card's progress reaches the progress dialog through the main window, as a
// value; without a progress window nothing is posted.
TEST_F(MainDlgMessagesTest, DecodeCardProgressReachesTheProgressDialogThroughTheMainWindow) {
  // The expected returns match first * 100 / second + 10: 1 and 2 give 60, 1 and 4 give 35. A
  // second value of zero gives 110. The value is returned even when the last argument is 0 and
  // nothing is posted.
  EXPECT_EQ(PostProgressCallback(1, 2, 1), 60);
  EXPECT_EQ(PostProgressCallback(3, 0, 1), 110);
  EXPECT_EQ(PostProgressCallback(1, 4, 0), 35);
  Deliver();
  // Count also accepts a shortened text, so this line counts progress calls with any value. Two
  // for three callbacks means that the one returning 35 never reached the dialog.
  EXPECT_EQ(log.Count("IProgress::SetProgress"), 2);
  EXPECT_EQ(log.Count("IProgress::SetProgress 60"), 1);
  EXPECT_EQ(log.Count("IProgress::SetProgress 110"), 1);
}

TEST_F(MainDlgMessagesTest, EmapAlarmsFlashOnlyForTheFourAlarmTypes) {
  // The key is 10011003. It splits into device 1001, then 1 from the thousands and 3 from the
  // rest, and the map dialog receives them in the order 1001, 3, 1.
  const intptr_t key = 1001 * 10000 + 1 * 1000 + 3;
  for (intptr_t type : {8448, 8449, 8450, 8451, 8452, 8453}) Post(WM_EMAP_ALARM, type, key);
  EXPECT_EQ(log.Count("CEmapDlg::FlashAlarmItem 1001 3 1"), 4);
  // The shorter text counts flashes with any arguments. Being equal to the count above, it shows
  // that the two other types did not flash some other item instead.
  EXPECT_EQ(log.Count("CEmapDlg::FlashAlarmItem"), 4);
}

TEST_F(MainDlgMessagesTest, AClosedLiveWindowIsResetItsButtonsReleasedAndItsTextCleared) {
  // Windows 4 and 5 get the same state, but only 5 is closed. Window 4 is the control that shows
  // the reset does not spill over to a neighbour.
  for (int w : {4, 5}) {
    for (int button : {1, 3, 5}) Grid().SetWindowState(w, button, 1);
    Grid().EnableRectSelect(w, 1);
    Grid().SetWindowInfoText(w, "old");
  }
  // 0x10100 is 0x10000 plus 0x100: the lower bit reports the closed window, and bit 16
  // additionally asks for its text to be cleared. The post further down sends 0x100 alone.
  Post(WM_VIDEO_STATE, 5, 0x10100);
  for (int button : {1, 3, 5}) {
    EXPECT_EQ(Grid().GetWindowState(5, button), 0) << button;
    EXPECT_EQ(Grid().GetWindowState(4, button), 1) << button;
  }
  EXPECT_EQ(Grid().GetRectSelect(5), 0);
  EXPECT_EQ(Grid().Control()->Window(5)->infoText, "");
  EXPECT_EQ(Grid().Control()->Window(4)->infoText, "old");
  for (const char* panel : {"IColorDlg", "IPTZ8OriDlg"}) {
    const auto got = log.MessagesTo(panel);
    ASSERT_EQ(got.size(), 1u) << panel;
    EXPECT_EQ(got[0].message, WM_SELECTED_WINDOW_CHANGED);
    EXPECT_EQ(got[0].wParam, 0);  // not the window
  }
  // Without bit 16 the text stays.
  Grid().SetWindowInfoText(5, "kept");
  Post(WM_VIDEO_STATE, 5, 0x100);
  EXPECT_EQ(Grid().Control()->Window(5)->infoText, "kept");
}

TEST_F(MainDlgMessagesTest, ALoginOfAnUnknownDeviceWritesNoRowButReopensItsBindings) {
  skin.Config().SaveLastMonitorState = 1;
  CMonitorStateFile state;
  state.AddWindow({2, 0, 4242, 1, 0});
  state.AddWindow({3, 0, 1001, 0, 0});
  ASSERT_EQ(state.Save(skin.Config().UserDataDir + "LastMonitor.xml"), 0);
  int type = 0, full = 0, fullIndex = 0;
  std::vector<int> ids;
  // The load is called for its side effect of filling the core's window bindings from the file
  // just saved. The output values are not used here.
  core.LoadLastMonitor(type, ids, full, fullIndex);
  ASSERT_EQ(core.WindowBindings().size(), 2u);

  // Device 4242 is not in the device table, so there is no name to log. Its binding is still taken
  // off the list, while the one for 1001, which did not log in, must stay.
  Post(WM_DEVICE_LOGIN_STATE, 4242, 1);
  EXPECT_TRUE(shell.logs.empty());
  const std::vector<MonitorWndItem> left = core.WindowBindings();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].deviceId, 1001);
  for (const char* receiver : {"IDeviceDlg", "CNvdOperateDlg", "CEmapDlg", "CRecordManageDlg"}) {
    const auto got = log.MessagesTo(receiver);
    ASSERT_EQ(got.size(), 1u) << receiver;
    EXPECT_EQ(got[0].message, WM_DEVICE_LOGIN_STATE);
    EXPECT_EQ(got[0].wParam, 4242);
    EXPECT_EQ(got[0].lParam, 1);
  }
  // Pages without a window are skipped.
  panels.bottomBar->pagesHaveWindows = false;
  Post(WM_DEVICE_LOGIN_STATE, 4242, 0);
  // The log is not cleared between the two logins, so the counts add up. One message for CEmapDlg
  // means that the second was skipped, and two for IDeviceDlg mean that this panel does not depend
  // on the pages having windows.
  EXPECT_EQ(log.MessagesTo("CEmapDlg").size(), 1u);
  EXPECT_EQ(log.MessagesTo("IDeviceDlg").size(), 2u);
}

TEST_F(MainDlgMessagesTest, AKnownDeviceLoginAndLogoutWriteTheirRows) {
  AddDevice(1001, 8, "dev1001");
  // The second value carries the new state: 1 writes the login row with sub-type 1012, 0 the
  // logout row with 1015. The rows are read by index, so the order of these posts matters.
  Post(WM_DEVICE_LOGIN_STATE, 1001, 1);
  Post(WM_DEVICE_LOGIN_STATE, 1001, 0);
  ASSERT_EQ(shell.logs.size(), 2u);
  EXPECT_EQ(shell.logs[0].logType, 1);
  EXPECT_EQ(shell.logs[0].subType, 1012);
  EXPECT_EQ(shell.logs[0].info, Translated("Device") + "[dev1001]:" + Translated("Login"));
  EXPECT_EQ(shell.logs[1].subType, 1015);
  EXPECT_EQ(shell.logs[1].info, Translated("Device") + "[dev1001]:" + Translated("Logout"));
}

TEST_F(MainDlgMessagesTest, PendingAlarmVideoOfALoginOpensWithPresetWaitsOrGoesBack) {
  AddDevice(1001, 8, "dev1001");  // not logged in: the open fails and the entry goes back
  ActiveAlarmAction entry;
  entry.kind = 3;
  entry.action[AlarmLinkAction::kDevice] = 1001;
  entry.action[AlarmLinkAction::kChannel] = 1;
  entry.action[AlarmLinkAction::kWindow] = 6;
  entry.action[AlarmLinkAction::kPreset] = 4;
  entry.timeMs = MonotonicMs();
  ASSERT_EQ(core.QueueAlarmVideo(entry, 0), 0);
  Post(WM_DEVICE_LOGIN_STATE, 1001, 1);
  // Both waits are recorded although the open fails. Comparing the whole list also fixes their
  // order and shows that neither is repeated.
  EXPECT_EQ(dlg->pauses, std::vector<int>({100, 50}));
  // Windows count from zero, so window 6 needs at least seven on screen, and the split goes up to
  // nine.
  EXPECT_EQ(dlg->VideoDisplay()->SplitMode(), 9);  // grown to hold window 6
  const std::vector<ActiveAlarmAction> pending = core.PendingAlarmVideos();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].kind, 3);

  // With the alarm video dialog in use the entry goes there instead.
  panels.alarmVideo->inUse = true;
  // Nothing is queued again here: this login takes the entry that the failed open above put back.
  // If the first half stopped returning it, the count below would be 0.
  Post(WM_DEVICE_LOGIN_STATE, 1001, 1);
  EXPECT_EQ(log.Count("IAlarmLinkVideo::OnAlarm 1001 1"), 1);
  EXPECT_TRUE(core.PendingAlarmVideos().empty());
}

TEST_F(MainDlgMessagesTest, AFreeSpaceRequestArrivingDuringAPassIsDropped) {
  // The pass's drive lookups count it; with `reenter` the first lookup delivers a second
  // request at once.
  class ReenteringDisk : public IDiskSpaceProvider {
   public:
    explicit ReenteringDisk(test::RecordingMainDlg& dlg) : dlg_(dlg) {}
    // Each query reports a full disk.
    uint64_t FreeBytes(const std::string&) override { return 0; }
    std::string Drive(const std::string&) override {
      ++lookups;
      if (reenter) {
        // Cleared before the nested request, so that it is sent once. If the handler did run the
        // nested pass, its own lookups would otherwise keep starting further passes without end.
        reenter = false;
        AppMessageEvent again(WM_FREE_DISK_SPACE, 0, 0);
        // The handler is called directly and not through the queue, so the second request arrives
        // on the same call stack while the first pass is still running.
        dlg_.HandleMessage(again);
      }
      return "/";
    }
    int lookups = 0;
    bool reenter = false;

   private:
    test::RecordingMainDlg& dlg_;
  } disk(*dlg);
  skin.Config().RecordDefalutDir = test::MakeTempDir("records").string();
  core.SetDiskSpace(&disk);
  Post(WM_FREE_DISK_SPACE, 0, 0);
  // The number of lookups in an undisturbed pass is measured instead of written down, so the test
  // does not depend on how many folders a pass looks at.
  const int onePass = disk.lookups;
  ASSERT_GT(onePass, 0);
  disk.lookups = 0;
  disk.reenter = true;
  Post(WM_FREE_DISK_SPACE, 0, 0);
  // A nested pass would add its own lookups to the count, so equality with the measured pass
  // proves that the second request was dropped.
  EXPECT_EQ(disk.lookups, onePass);
  // After the pass a request runs again.
  disk.lookups = 0;
  Post(WM_FREE_DISK_SPACE, 1, 0);
  Post(WM_FREE_DISK_SPACE, 0, 0);
  // The request with 1 may add lookups of its own, so only a lower bound is checked: at least one
  // full pass must have run.
  EXPECT_GE(disk.lookups, onePass);
  // The disk object lives on this test's stack while the core belongs to the fixture, so the core
  // must let go of the pointer before the test body ends.
  core.SetDiskSpace(nullptr);
}

TEST_F(MainDlgMessagesTest, TheAlarmRecordDialogShowsOnlyWhenConfiguredAndNoBoxIsOpen) {
  Post(WM_ALARMS_ARRIVED, 0, 0);
  EXPECT_EQ(log.Count("IBottomBar::ShowAlarmRecordDlg"), 0);
  skin.Config().Tavix_AutoShowAlarmInfoDlg = 1;
  // Stands for an open message box. The flag is not part of the dialog, so it has to be set back
  // to true or later messages would be refused as well.
  SetPopupsAllowed(false);
  Post(WM_ALARMS_ARRIVED, 0, 0);
  SetPopupsAllowed(true);
  EXPECT_EQ(log.Count("IBottomBar::ShowAlarmRecordDlg"), 0);
  Post(WM_ALARMS_ARRIVED, 0, 0);
  // Exactly one, not two: the message refused while a box was open is not kept and shown later.
  EXPECT_EQ(log.Count("IBottomBar::ShowAlarmRecordDlg"), 1);
}

// A login change reaches the grid host's video attribute popup, which fills itself again
// while it is shown.
TEST_F(MainDlgMessagesTest, ALoginChangeRefillsAShownVideoAttributePopup) {
  CVideoAttrDlg& attr = dlg->VideoDisplay()->AttrDlg();
  ASSERT_TRUE(attr.Create(dlg->VideoDisplay()));
  Grid().SelectWindow(3);
  attr.Window()->show();
  // Taken after show(), because showing the popup may fill it too. Only the refill caused by the
  // login message is then counted.
  const int fills = attr.fills;
  Post(WM_DEVICE_LOGIN_STATE, 1001, 0);
  EXPECT_EQ(attr.fills, fills + 1);
  EXPECT_EQ(attr.filledWindow, 3);
  attr.Window()->hide();
  Post(WM_DEVICE_LOGIN_STATE, 1001, 1);
  EXPECT_EQ(attr.fills, fills + 1);
}

TEST_F(MainDlgMessagesTest, MessagesForPanelsAreRepostedWithTheirValues) {
  Post(WM_STREAM_STATE, 1001 * 10000 + 2, 1);
  Post(WM_DECODE_ABILITY, 7, 3);
  ASSERT_EQ(log.MessagesTo("IDeviceDlg").size(), 1u);
  // The packed key 10010002 is passed on whole and is not split into device and channel on the
  // way.
  EXPECT_EQ(log.MessagesTo("IDeviceDlg")[0].wParam, 1001 * 10000 + 2);
  ASSERT_EQ(log.MessagesTo("CNvdOperateDlg").size(), 1u);
  EXPECT_EQ(log.MessagesTo("CNvdOperateDlg")[0].lParam, 3);
}

TEST_F(MainDlgMessagesTest, ATreeDropOpensTheItemsChannelsFromTheTargetWindowOn) {
  AddDevice(1001, 8, "dev1001");  // not logged in: each open queues a login
  test::RecordingDevices& tree = panels.rightBar->devices;
  tree.rangeItem = 77;
  tree.rangeDevice = 1001;
  tree.rangeFirst = 0;
  tree.rangeLast = 5;
  // Four windows shown: a drop on window 2 fills windows 2 and 3, then stops.
  Post(WM_TREE_DROP_ON_WINDOW, 77, Grid().GetWindowHandle(2));
  // Each failed open queues its device once, so the two entries stand for the two windows that
  // were tried.
  EXPECT_EQ(dlg->loginRetries, std::vector<int>({1001, 1001}));
  EXPECT_EQ(Grid().GetSelectedWindow(), 2);
  EXPECT_TRUE(Boxes().empty());  // quiet
  EXPECT_EQ(Grid().Control()->Window(1)->infoText, "");

  // A device item (channels -1) opens nothing.
  dlg->loginRetries.clear();
  tree.rangeFirst = tree.rangeLast = -1;
  Post(WM_TREE_DROP_ON_WINDOW, 77, Grid().GetWindowHandle(0));
  EXPECT_TRUE(dlg->loginRetries.empty());

  // A channel item opens in the target window, not quietly.
  tree.resolveResult = 0;
  tree.resolveDevice = 1001;
  tree.resolveChannel = 3;
  // Item 78 is not the range item 77, so it is handled through the resolve fields set above, as a
  // single channel.
  Post(WM_TREE_DROP_ON_WINDOW, 78, Grid().GetWindowHandle(1));
  EXPECT_EQ(dlg->loginRetries, std::vector<int>({1001}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, Translated("Device isn't login"));

  // A handle that no main window has goes to the decoder page.
  Post(WM_TREE_DROP_ON_WINDOW, 79, 0x7777);
  // 30583 is 0x7777 in decimal: the handle is passed on unchanged.
  EXPECT_EQ(log.Count("CNvdOperateDlg::Drop 79 30583"), 1);
}

TEST_F(MainDlgMessagesTest, TheBarsSchemeRunReachesTheSchemePanel) {
  dlg->RunSchemeMenu();
  EXPECT_EQ(log.Count("ISchemeDlg::RunSchemeMenu"), 1);
}

TEST_F(MainDlgMessagesTest, EscapeOutsideFullScreenChangesNothing) {
  Post(WM_ESCAPE_KEY, 0, 0);
  EXPECT_EQ(dlg->fullScreenToggles, 0);
}

TEST_F(MainDlgMessagesTest, ANoticeClickOpensOnlyPicturesAndRecordingsTheProgramWrote) {
  std::vector<std::string> opened;
  // The replacement records the last argument and starts no program. It holds a reference to the
  // local list, so the previous launcher must be restored before the test ends.
  const ProcessLauncher previous =
      SetProcessLauncher([&opened](const std::string&, const std::vector<std::string>& args) {
        opened.push_back(args.empty() ? "" : args.back());
        return true;
      });
  const std::filesystem::path records = test::MakeTempDir("records");
  const std::filesystem::path elsewhere = test::MakeTempDir("elsewhere");
  skin.Config().RecordDefalutDir = records.string();
  ASSERT_TRUE(test::WriteFile(records / "a.jpg", "x"));
  ASSERT_TRUE(test::WriteFile(records / "run.sh", "x"));
  ASSERT_TRUE(test::WriteFile(elsewhere / "b.jpg", "x"));
  auto click = [&](int kind, const std::string& text) {
    Post(WM_NOTIFIER_CLICK, 0, kind, std::make_unique<std::string>(text));
  };
  click(0, (records / "a.jpg").string());          // a failed capture: nothing
  click(2, (elsewhere / "b.jpg").string());        // not the program's
  click(2, (records / "run.sh").string());         // not a picture or recording
  // As text this path begins with the records folder, but its parent steps lead out to the other
  // one. Comparing only the beginning of the string would accept it, so the path has to be
  // resolved first.
  click(2, (records / "../records/../" / elsewhere.filename() / "b.jpg").string());
  EXPECT_TRUE(opened.empty());
  click(2, (records / "a.jpg").string());
  click(3, (records / "a.jpg").string());
  SetProcessLauncher(previous);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], std::filesystem::canonical(records / "a.jpg").string());
  // Kind 2 opens the file itself, while kind 3 opens the folder that holds it, with a closing
  // slash. Both are compared in canonical form because the temporary folder may be reached through
  // a link.
  EXPECT_EQ(opened[1], std::filesystem::canonical(records).string() + "/");
}

// Kind 1 (a captured picture) shows the picture preview, made once, with the picture.
TEST_F(MainDlgMessagesTest, APictureNoticeClickShowsThePreviewMadeOnce) {
  std::vector<std::string> opened;
  const ProcessLauncher previous =
      SetProcessLauncher([&opened](const std::string&, const std::vector<std::string>& args) {
        opened.push_back(args.empty() ? "" : args.back());
        return true;
      });
  const std::filesystem::path folder = test::MakeTempDir("captures");
  skin.Config().CapturePicDefalutDir = folder.string();
  // Real images are written, since the preview has to load them: a file with only the right ending
  // would leave its bitmap null.
  for (const char* name : {"a.jpg", "b.bmp"}) {
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / name).string())));
  }
  EXPECT_EQ(dlg->PicturePreview(), nullptr);
  Post(WM_NOTIFIER_CLICK, 0, 1, std::make_unique<std::string>((folder / "a.jpg").string()));
  CPreviewPicture* preview = dlg->PicturePreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->Path(), (folder / "a.jpg").string());
  EXPECT_FALSE(preview->Bitmap().isNull());
  Post(WM_NOTIFIER_CLICK, 0, 1, std::make_unique<std::string>((folder / "b.bmp").string()));
  // The same pointer as before: the second click reuses the window and only changes the picture in
  // it.
  EXPECT_EQ(dlg->PicturePreview(), preview);
  EXPECT_EQ(preview->Path(), (folder / "b.bmp").string());
  SetProcessLauncher(previous);
  EXPECT_TRUE(opened.empty()) << "the picture is not handed to another program";
}

TEST_F(MainDlgMessagesTest, TheTrayRightPressTracksTheTrayMenu) {
  // The answer must be queued before the press, because the menu is tracked inside the handler,
  // while Post is still running. 0x0204 below is the Windows number for a right button press.
  skin.script.QueueMenuAnswer(0u);
  Post(WM_TRAY_CALLBACK, 141, 0x0204);
  const auto menus = skin.script.CallsOf(ui::ModalKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_NE(menus[0].menu->FindCommand(kCmdCloseAlarmSound), nullptr);  // the tray's "Close Alarm Sound"
}


// A device of devsim on loopback, logged in by the test.
class MainDlgLiveTest : public test::MainDlgChildrenFixture {
 protected:
  // The server has to be running before the login, and the device goes into the core's table with
  // its session already open. The checks are EXPECT because googletest's ASSERT macros cannot be
  // used in a constructor.
  MainDlgLiveTest() : MainDlgChildrenFixture(LiveParts()) {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    devsim::DeviceServer::Settings settings;
    settings.sharedClip = true;
    server_ = std::make_unique<devsim::DeviceServer>(settings, profile);
    EXPECT_TRUE(server_->Start());
    DeviceInfo d = test::LoginDevsimDevice(*server_, 1001, "dev1001");
    EXPECT_EQ(core.Devices().AddDevice(d), 0);
  }
  // Streams are closed first, then the session, and the server stops last, so that each step still
  // has its peer. The core belongs to the base fixture and is still alive here.
  ~MainDlgLiveTest() override {
    for (int w = 0; w < core.WindowCount(); ++w) core.CloseVideo(w, -1, 0);
    core.LogoutDevice(1001, 0);
    server_->Stop();
  }
  // Static because it is called to build the base class's argument, before this object's own
  // members exist.
  static CoreParts LiveParts() {
    CoreParts parts;  // the real network SDK
    parts.proxy = &test::QuietProxyApi();
    parts.vorn = &test::QuietVornApi();
    parts.soundPlayer = std::make_unique<platform::FakeSoundPlayer>();
    return parts;
  }

  std::unique_ptr<devsim::DeviceServer> server_;
};

TEST_F(MainDlgLiveTest, AStreamErrorShowsANoticeAndClosesTheWindowOfTheChannel) {
  ASSERT_EQ(dlg->OpenChannelVideo(0, 1001, 1, nullptr, 0, 1, 0, nullptr, 1, 0), 0);
  ASSERT_EQ(dlg->OpenChannelVideo(1, 1001, 2, nullptr, 0, 1, 0, nullptr, 1, 0), 0);
  EXPECT_EQ(core.GetWindowVideoState(0), kPictureLive);
  EXPECT_TRUE(Boxes().empty());
  Post(WM_STREAM_EVENT, 1001 * 10000 + 1, 1);
  ASSERT_EQ(dlg->notices.size(), 1u);
  EXPECT_EQ(dlg->notices[0].title, Translated("Prompt:"));
  EXPECT_EQ(dlg->notices[0].text,
            "[dev1001][" + Translated("Channel") + "1]: " + Translated("Play error!"));
  EXPECT_EQ(core.GetWindowVideoState(0), kPictureEmpty);
  // Window 1 plays channel 2 of the same device, so this shows that the error is matched by
  // channel and not by device alone.
  EXPECT_EQ(core.GetWindowVideoState(1), kPictureLive);  // another channel stays
  // The window keeps the channel and shows the loss in its title while it waits.
  EXPECT_EQ(core.WindowBindings(), (std::vector<MonitorWndItem>{{0, 0, 1001, 1, 0}}));
  // Called directly, so the test does not have to wait for the program to run it. The title must
  // then equal the notice's text.
  dlg->ReopenLostStreams();
  EXPECT_EQ(Grid().Control()->Window(0)->title, dlg->notices[0].text);
}

TEST_F(MainDlgLiveTest, ALoginReopensTheWindowsBoundToTheDevice) {
  ASSERT_EQ(dlg->OpenChannelVideo(3, 1001, 2, nullptr, 0, 1, 0, nullptr, 1, 0), 0);
  core.LogoutDevice(1001, 0);  // binds window 3 to the channel for the next login
  ASSERT_EQ(core.GetWindowVideoState(3), kPictureEmpty);
  ASSERT_EQ(core.WindowBindings().size(), 1u);
  DeviceInfo d = core.GetDevice(1001);
  NetSdkDeviceInfo info{};
  int32_t error = 0;
  d.loginHandle = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, &info, &error);
  d.loggedIn = 1;
  // The new handle and the logged-in flag must be in the table before the message is posted, since
  // the handler reopens the window through that entry.
  ASSERT_EQ(core.Devices().SetDevice(1001, d), 0);
  Post(WM_DEVICE_LOGIN_STATE, 1001, 1);
  EXPECT_EQ(core.GetWindowVideoState(3), kPictureLive);
  // The binding is used up once its window plays again, so a later login would not open it a
  // second time.
  EXPECT_TRUE(core.WindowBindings().empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainDlgLiveTest, OpeningWithBindingRemovalDropsOnlyThatWindowsBindings) {
  skin.Config().SaveLastMonitorState = 1;
  CMonitorStateFile state;
  state.AddWindow({2, 0, 4242, 1, 0});
  state.AddWindow({3, 0, 4242, 2, 0});
  ASSERT_EQ(state.Save(skin.Config().UserDataDir + "LastMonitor.xml"), 0);
  int type = 0, full = 0, fullIndex = 0;
  std::vector<int> ids;
  core.LoadLastMonitor(type, ids, full, fullIndex);
  ASSERT_EQ(core.WindowBindings().size(), 2u);
  ASSERT_EQ(dlg->OpenChannelVideo(3, 1001, 0, nullptr, 0, 0, 0, nullptr, 1, 0), 0);  // keeps bindings
  EXPECT_EQ(core.WindowBindings().size(), 2u);
  // The sixth argument is now 1, which removes the window's bindings. The one for window 3 named
  // device 4242, not the 1001 opened here, so removal goes by window and the entry for window 2
  // survives although it names the same device.
  ASSERT_EQ(dlg->OpenChannelVideo(3, 1001, 1, nullptr, 0, 1, 0, nullptr, 1, 0), 0);
  const std::vector<MonitorWndItem> left = core.WindowBindings();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].windowIndex, 2);
}

}  // namespace
}  // namespace tavix
