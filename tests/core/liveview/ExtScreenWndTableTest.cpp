// The extended screens' window table: keys, opening and closing, routing of stream data,
// pictures and tasks made from a view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <filesystem>
#include <thread>

#include "core/liveview/CExtScreenWndTable.h"
#include "platform/AppMessages.h"
#include "tests/core/liveview/ExtScreenFakeHost.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

class ExtScreenWndTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMainWindowTarget(&receiver_);
    host_.devices[1001] = {1001, "Gate", 4, 77};
    host_.devices[1002] = {1002, "Yard", 8, 0};  // not logged in
    host_.devices[2148] = {2148, "Far", 4, 78};
    table_.SetHost(&host_);
  }
  void TearDown() override { platform::SetMainWindowTarget(nullptr); }
  // Runs the posted application messages now, as no event loop is turning, and empties the list,
  // so each call returns just what arrived since the previous one.
  std::vector<std::tuple<uint32_t, intptr_t, intptr_t>> Delivered() {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return std::exchange(messages_, {});
  }
  ExtScreenOpenRequest Request(int screen, int window, int device, int channel, int preset = -1) {
    ExtScreenOpenRequest r;
    r.screen = screen;
    r.window = window;
    r.nativeWindow = 1;
    r.deviceId = device;
    r.channel = channel;
    r.preset = preset;
    return r;
  }

  // Declaration order matters: members are destroyed in reverse, so the host outlives the table
  // that was given its address, and messages_ outlives the receiver that appends to it.
  ExtScreenFakeHost host_;
  CExtScreenWndTable table_;
  std::vector<std::tuple<uint32_t, intptr_t, intptr_t>> messages_;
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

// Channels below 1000 follow the device as four digits, 1001 * 10000 + 3 = 10010003. From 1000 on
// they take six, 2148 * 1000000 + 1000 = 2148001000, which is above the 32-bit signed maximum of
// 2147483647.
TEST(ExtScreenChannelKey, IsPointerSizedPastId2147) {
  struct Case {
    int32_t device, channel;
    int64_t key;
  };
  const Case cases[] = {{1001, 3, 10010003LL},
                        {1001, 1003, 1001001003LL},
                        {2148, 1000, 2148001000LL},
                        {9999, 1015, 9999001015LL},
                        {2148, 999, 21480999LL}};
  for (const Case& c : cases) EXPECT_EQ(static_cast<int64_t>(ExtScreenChannelKey(c.device, c.channel)), c.key);
}

TEST_F(ExtScreenWndTableTest, FailedOpensReportAndLeaveTheWindowAsItWas) {
  struct Case {
    const char* name;
    int device, channel;
    bool failPort, failPlay;
    const char* message;
    int portsLeft;
  };
  // Gate has four channels, numbered from 0, so 4 is the first one refused. In the last case the
  // port opens before the connection fails, so zero ports left means the table closed it again.
  const Case cases[] = {
      {"unknown device", 1500, 0, false, false, "Invalid Device ID", 0},
      {"channel past the count", 1001, 4, false, false, "Invalid Channel Index", 0},
      {"negative channel", 1001, -1, false, false, "Invalid Channel Index", 0},
      {"view whose first channel is past the count", 1001, 2004, false, false, "Invalid Channel Index", 0},
      {"offline", 1002, 0, false, false, "[Yard]\nDevice isn't login", 0},
      {"no port", 1001, 0, true, false, "[Gate]\nOpen Decoder Error!", 0},
      {"no connection", 1001, 0, false, true, "[Gate]\nRequest Error!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both switches are set on every pass, so a failure forced by one case does not carry over
    // into the next.
    host_.failPort = c.failPort;
    host_.failRealPlay = c.failPlay;
    ExtScreenOpenRequest r = Request(0, 2, c.device, c.channel);
    EXPECT_EQ(table_.OpenChannel(r), -1);
    EXPECT_EQ(r.message, c.message);
    ExtScreenWndInfo info;
    ASSERT_EQ(table_.GetWindowInfo(0, 2, info), 0);
    EXPECT_EQ(info, ExtScreenWndInfo{});
    EXPECT_EQ(host_.OpenPorts(), static_cast<size_t>(c.portsLeft));
  }
  // Only the offline device was announced.
  const auto posted = Delivered();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], std::make_tuple(platform::WM_CONNECTION_LOST, intptr_t{1002}, intptr_t{0}));
}

// Uses device 2148 because its key, 2148001003, would not survive being cut to 32 bits on its way
// through the message parameter.
TEST_F(ExtScreenWndTableTest, OpenWritesTheRecordAndAnnouncesAPointerSizedKey) {
  ExtScreenOpenRequest r = Request(1, 5, 2148, 1003, 7);
  r.streamType = 1;
  ASSERT_EQ(table_.OpenChannel(r), 0);
  EXPECT_EQ(r.message, "[Far]");
  ExtScreenWndInfo info;
  table_.GetWindowInfo(1, 5, info);
  EXPECT_EQ(info.pictureCount, 1);
  EXPECT_EQ(info.picture.deviceId, 2148);
  EXPECT_EQ(info.picture.channel, 1003);
  EXPECT_EQ(info.picture.streamType, 1);
  EXPECT_EQ(info.picture.login, 78);
  EXPECT_EQ(info.picture.state, 2);
  EXPECT_TRUE(info.picture.HasStream());
  EXPECT_EQ(host_.CountCalls("GotoPreset 78 1003 7"), 1);
  const auto posted = Delivered();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(std::get<1>(posted[0]), intptr_t{2148001003LL});
  EXPECT_TRUE(table_.IsChannelShown(2148, 1003));
  // No preset, no camera move.
  ExtScreenOpenRequest plain = Request(0, 0, 1001, 1);
  ASSERT_EQ(table_.OpenChannel(plain), 0);
  // The count is still the one from the first open, so the second open, with its preset of -1,
  // added none.
  EXPECT_EQ(host_.CountCalls("GotoPreset"), 1);
}

TEST_F(ExtScreenWndTableTest, WindowsOutsideTheSettingAreRefused) {
  host_.maxWindows = 100;  // limited to 64
  ExtScreenWndInfo info;
  EXPECT_EQ(table_.GetWindowInfo(0, 63, info), 0);
  EXPECT_EQ(table_.GetWindowInfo(0, 64, info), -1);
  // The setting changes under a live table, so the limit has to be read on each request and not
  // kept from an earlier one.
  host_.maxWindows = 16;
  EXPECT_EQ(table_.GetWindowInfo(0, 16, info), -1);
  EXPECT_EQ(table_.GetWindowInfo(2, -1, info), -1);
  EXPECT_EQ(table_.CloseWindow(0, 16), -1);
  EXPECT_EQ(table_.Snapshot(0, 16), "");
}

// Opens two channels of one device on different screens, so that a mix-up by device or by window
// number would show in the byte counts.
TEST_F(ExtScreenWndTableTest, DataReachesOnlyOpenWindowsPorts) {
  ExtScreenOpenRequest a = Request(0, 0, 1001, 0);
  ExtScreenOpenRequest b = Request(2, 3, 1001, 1);
  ASSERT_EQ(table_.OpenChannel(a), 0);
  ASSERT_EQ(table_.OpenChannel(b), 0);
  ExtScreenWndInfo wa, wb;
  table_.GetWindowInfo(0, 0, wa);
  table_.GetWindowInfo(2, 3, wb);
  const uint8_t block[100] = {};
  EXPECT_EQ(table_.InputStreamData(wa.picture.realPlayHandle, block, sizeof block), 1);
  EXPECT_EQ(host_.Fed(wa.picture.port), 100);
  EXPECT_EQ(host_.Fed(wb.picture.port), 0);
  ASSERT_EQ(table_.CloseWindow(0, 0), 0);
  // The info was copied before the close, so it still names the old handle and port. A late block
  // for that handle must find no route, and the port's total stays at 100.
  EXPECT_EQ(table_.InputStreamData(wa.picture.realPlayHandle, block, sizeof block), 0);
  EXPECT_EQ(host_.Fed(wa.picture.port), 100);
  EXPECT_EQ(host_.CountCalls("StopRealPlay " + std::to_string(wa.picture.realPlayHandle)), 1);
  EXPECT_EQ(host_.CountCalls("NotifyChannelClosed 1001 0"), 1);
  EXPECT_FALSE(table_.IsChannelShown(1001, 0));
  EXPECT_TRUE(table_.IsChannelShown(1001, 1));
  // Logging the device out closes the rest.
  table_.CloseDevice(1001);
  EXPECT_FALSE(table_.IsChannelShown(1001, 1));
  EXPECT_EQ(host_.OpenPorts(), 0u);
  EXPECT_EQ(host_.FedClosed(), 0);
}

// One thread is parked inside the host's InputData while another closes the same window. The close
// may drop the record and the route at once, but it must not close the port until the parked pass
// has returned.
TEST_F(ExtScreenWndTableTest, CloseWaitsForAPassThatStillFeedsThePort) {
  ExtScreenOpenRequest r = Request(0, 1, 1001, 2);
  ASSERT_EQ(table_.OpenChannel(r), 0);
  ExtScreenWndInfo w;
  table_.GetWindowInfo(0, 1, w);
  const uint8_t block[16] = {};
  // The hold is armed before the feeding thread starts, and WaitHeld returns only once that pass
  // is inside the port. Otherwise the close could win the race and there would be nothing to wait
  // for.
  host_.HoldNextInput();
  std::thread pass([&] { table_.InputStreamData(w.picture.realPlayHandle, block, sizeof block); });
  host_.WaitHeld();
  std::thread close([&] { table_.CloseWindow(0, 1); });
  // Once the routes no longer hold the handle, the close is waiting for the held pass.
  while (table_.IsChannelShown(1001, 2)) std::this_thread::yield();
  while (table_.InputStreamData(w.picture.realPlayHandle, block, sizeof block) != 0) std::this_thread::yield();
  EXPECT_EQ(host_.CountCalls("ClosePort"), 0);
  // The release has to come before the joins: the feeding thread is parked until then, and the
  // closing thread is waiting for it.
  host_.Release();
  pass.join();
  close.join();
  EXPECT_EQ(host_.CountCalls("ClosePort"), 1);
  EXPECT_FALSE(host_.ClosedWhileFed());
}

TEST_F(ExtScreenWndTableTest, OpenCloseChurnNeverFeedsAClosedPort) {
  // Routing threads feed every handle while the UI thread opens and closes windows.
  std::atomic<bool> stop{false};
  std::atomic<int32_t> maxHandle{0};
  std::vector<std::thread> feeders;
  for (int t = 0; t < 3; ++t) {
    feeders.emplace_back([&] {
      const uint8_t block[64] = {};
      while (!stop.load()) {
        // Starts at 500, the host's first handle, and runs to the newest one, so handles of closed
        // windows are fed along with live ones. With the maximum still 0 the loop does nothing.
        for (int32_t h = 500; h <= maxHandle.load(); ++h) table_.InputStreamData(h, block, sizeof block);
        std::this_thread::yield();
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    const int screen = round % 3;
    const int window = round % 16;
    ExtScreenOpenRequest r = Request(screen, window, 1001, round % 4);
    ASSERT_EQ(table_.OpenChannel(r), 0);
    ExtScreenWndInfo w;
    table_.GetWindowInfo(screen, window, w);
    maxHandle.store(w.picture.realPlayHandle);
    // Odd rounds close their own window and even rounds leave it open for CloseDevice. After
    // rounds 0 to 6, for example, windows 1, 3 and 5 are already closed, and round 6 closes 0, 2,
    // 4 and 6 together.
    if (round % 2 == 1) table_.CloseWindow(screen, window);
    if (round % 7 == 6) table_.CloseDevice(1001);
  }
  // The last sweep in the loop is round 195, so the windows of rounds 196 and 198 are still open
  // here. The feeders keep running, which puts this close under load as well.
  table_.CloseDevice(1001);
  stop.store(true);
  for (std::thread& t : feeders) t.join();
  EXPECT_EQ(host_.FedClosed(), 0);
  EXPECT_FALSE(host_.ClosedWhileFed());
  EXPECT_EQ(host_.OpenPorts(), 0u);
}

TEST_F(ExtScreenWndTableTest, SnapshotWritesTheFileWithItsRowOrNothing) {
  host_.pictureFolder = MakeTempDir("pics").string();
  EXPECT_EQ(table_.Snapshot(0, 0), "");  // no stream
  ExtScreenOpenRequest r = Request(0, 0, 1001, 3);
  ASSERT_EQ(table_.OpenChannel(r), 0);
  const std::string path = table_.Snapshot(0, 0);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(fs::exists(path));
  ASSERT_EQ(host_.rows.size(), 1u);
  const RecordFileRow& row = host_.rows[0];
  EXPECT_EQ(row.deviceId, 1001);
  EXPECT_EQ(row.channelIndex, 3);
  EXPECT_EQ(row.fileType, 1);
  // The host writes 3000 bytes, and 3000 / 1024 rounds down to 2.
  EXPECT_EQ(row.fileLengthKb, 2);
  EXPECT_EQ(row.startTime, "2012-03-05 09:00:00");  // the test zone
  EXPECT_EQ(row.endTime, row.startTime);
  EXPECT_EQ(row.filePath, path);
  // The next snapshot gets the same path, so the first file must go; otherwise the check that a
  // failed row leaves no file would find this one.
  fs::remove(path);
  host_.failRow = true;
  EXPECT_EQ(table_.Snapshot(0, 0), "");
  EXPECT_FALSE(fs::exists(path));
  // A device no longer in the table gives nothing.
  host_.failRow = false;
  // The window still has its stream, so the empty result can only come from the missing device.
  host_.devices.erase(1001);
  EXPECT_EQ(table_.Snapshot(0, 0), "");
}

// Device 1003 is not in the host's device list, so its task entry has to be built from the picture
// alone. Windows with no picture, or with a picture that has no stream, are left out.
TEST_F(ExtScreenWndTableTest, TasksFromAView) {
  host_.viewCount[0] = 4;
  host_.viewCount[2] = 20;
  host_.viewPictures[{0, 1}] = {1001, 2, 1, 5, 900, 77, 1};
  host_.viewPictures[{0, 3}] = {1003, 1002, 0, 6, 901, 79, 2};
  host_.viewPictures[{0, 2}] = {1003, 1, 0, 6, 0, 79, 1};  // no stream
  for (int w = 0; w < 20; ++w) host_.viewPictures[{2, w}] = {1001, w % 4, 0, 7, 902, 77, 1};
  MonitorTask task;
  // Window -1 asks for the whole view. Entries keep the view's own window numbers, here 1 and 3,
  // and the count stays 4 although two windows are empty.
  ASSERT_EQ(table_.MakeTaskFromView(task, -1, 0), 0);
  EXPECT_EQ(task.windowCount, 4);
  ASSERT_EQ(task.windows.size(), 2u);
  EXPECT_EQ(task.windows.at(1), (std::vector<MonitorTaskChannel>{{1001, 2, 1, 0, 255}}));
  EXPECT_EQ(task.windows.at(3), (std::vector<MonitorTaskChannel>{{1003, 1002, 0, 0, 255}}));
  // A single window becomes a task of one window, so view window 3 is stored under 0. The same
  // task object is reused throughout, so entries from the previous call must be cleared.
  ASSERT_EQ(table_.MakeTaskFromView(task, 3, 0), 0);
  EXPECT_EQ(task.windowCount, 1);
  ASSERT_EQ(task.windows.size(), 1u);
  EXPECT_EQ(task.windows.at(0)[0].channelIndex, 1002);
  ASSERT_EQ(table_.MakeTaskFromView(task, 2, 0), 0);  // a window that shows nothing
  EXPECT_EQ(task.windowCount, 1);
  EXPECT_TRUE(task.windows.empty());
  EXPECT_EQ(table_.MakeTaskFromView(task, 4, 0), -1);
  // Source 1 has a window count of zero, so there is no view to make a task from.
  EXPECT_EQ(table_.MakeTaskFromView(task, -1, 1), -1);
  ASSERT_EQ(table_.MakeTaskFromView(task, -1, 2), 0);
  EXPECT_EQ(task.windowCount, 16);  // capped by the setting
  EXPECT_EQ(task.windows.size(), 16u);
}

// A project takes precedence: once one is named, the task name reads as empty although the task
// itself was not changed. A screen index of 3 gives an empty project name.
TEST_F(ExtScreenWndTableTest, TaskNameOnlyWithoutAProject) {
  table_.Screen(1)->task.name = "Lobby";
  EXPECT_EQ(table_.GetScreenTaskName(1), "Lobby");
  table_.Screen(1)->project.name = "Night";
  EXPECT_EQ(table_.GetScreenTaskName(1), "");
  EXPECT_EQ(table_.GetScreenProjectName(1), "Night");
  EXPECT_EQ(table_.GetScreenProjectName(3), "");
}

}  // namespace
}  // namespace tavix::test
