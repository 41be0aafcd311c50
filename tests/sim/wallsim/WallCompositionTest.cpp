// The outputs as pictures: plans sent through the wall client name channels of a
// simulated device on loopback; the server decodes their streams and composes the task's
// windows, stepping items by stay times and projects by start times on a manual clock.
// Every composed output is written to artefacts/wallsim/ for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/wallclient/WallClient.h"
#include "platform/CivilTime.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/wallsim/WallSim.h"
#include "tests/support/Artefacts.h"

namespace tavix::wallsim {
namespace {

constexpr int kPictureWaitMs = 20000;  // a bound on the first decoded pictures, not a timing

// Local today at the time of day, in ms since 1970.
int64_t TodayAt(int hour, int minute) {
  const time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // The tm fields count years from 1900 and months from 0, so both are shifted to calendar values
  // before the conversion.
  return static_cast<int64_t>(platform::LocalCivilSeconds({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, hour, minute, 0})) * 1000;
}

// The spread of the grey values inside window i of a side x side split: a picture, not a
// plain fill.
double Spread(const WallPicture& p, int i, int side) {
  // Windows are numbered row by row: window 3 of a 2 x 2 split is column 1, row 1. The margins
  // keep borders and the caption out, since these would give even a plain fill some spread. In a
  // picture 800 wide, window 3 is read from x = 404 up to 796.
  const int col = i % side, row = i / side;
  const int x0 = col * p.width / side + 4, x1 = (col + 1) * p.width / side - 4;
  const int y0 = row * p.height / side + 24, y1 = (row + 1) * p.height / side - 4;  // below the caption
  double sum = 0, square = 0;
  int n = 0;
  for (int y = y0; y < y1; y += 2) {
    for (int x = x0; x < x1; x += 2) {
      const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      const double v = (px[0] + px[1] + px[2]) / 3.0;
      sum += v;
      square += v * v;
      ++n;
    }
  }
  const double mean = sum / n;
  // The standard deviation as the root of the mean square minus the squared mean. Half the pixels
  // at 0 and half at 100 give sqrt(5000 - 2500) = 50. In a plain fill rounding can push the
  // difference slightly below 0, and without the max the root would be NaN.
  return std::sqrt(std::max(0.0, square / n - mean * mean));
}

// Gives each test its own simulated device, wall server and client login. A test describes tasks
// with Add, sends a plan for output 0, moves the manual clock and looks at the picture that Shown
// returns.
class WallCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    devsim::DeviceProfile profile;
    profile.name = "Wall DVR";
    profile.channels = 4;
    profile.password = "12345";
    device_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
    ASSERT_TRUE(device_->Start());

    VORN_Init(nullptr, 0);
    WallSimOptions options;
    options.users["op"] = "wall-secret";
    // The simulator keeps the address of the fixture's clock, so the tests decide when items and
    // projects step.
    options.clock = &clock_;
    options.staleMs = 4000;
    sim_ = std::make_unique<WallSim>(options);
    ASSERT_TRUE(sim_->Start());
    handle_ = VORN_Login("127.0.0.1", sim_->Port(), "op", "wall-secret");
    ASSERT_GT(handle_, 0);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, and then there may be no login to end.
    if (handle_ > 0) VORN_Logoff(handle_);
    // The second argument tells the two kinds of id apart, as in VORN_SetPlan: 1 for a task, 0 for
    // a project.
    for (int32_t id : tasks_) VORN_ClearPlan(id, 1);
    for (int32_t id : projects_) VORN_ClearPlan(id, 0);
    // The wall server is a client of the device, so it goes first and ends its streams while the
    // device still answers.
    sim_.reset();
    device_.reset();
    NetSdk_Cleanup();
  }

  // A channel of the device (sub-stream 1: the size of a window of four).
  void Add(int32_t task, int windows, int window, int channel, int staySeconds, const char* address = "127.0.0.1",
           const char* password = "12345") {
    // The zeroed item and the copies one short of each field keep the strings terminated.
    wallclient::VornTaskItem item{};
    std::strncpy(item.deviceAddress, address, sizeof(item.deviceAddress) - 1);
    item.devicePort = device_->port();
    std::strncpy(item.deviceUser, "admin", sizeof(item.deviceUser) - 1);
    std::strncpy(item.devicePassword, password, sizeof(item.devicePassword) - 1);
    item.channel = channel;
    item.subStream = 1;
    item.timeSpan = staySeconds;
    item.presetPos = -1;
    item.windowCount = windows;
    item.windowIndex = window;
    ASSERT_EQ(VORN_MakeTask(task, item), 0);
    // Reached once per item, but a task id is noted once, so TearDown clears each task a single
    // time. If the check above fails, it leaves this helper and not the calling test.
    if (std::find(tasks_.begin(), tasks_.end(), task) == tasks_.end()) tasks_.push_back(task);
  }

  // Waits for output 0, takes a copy and saves it as a PNG. A wait that runs out is noted without
  // leaving the function, so the picture is still written and can be looked at.
  WallPicture Shown(const std::string& png) {
    EXPECT_TRUE(sim_->WaitForPictures(0, kPictureWaitMs)) << png;
    WallPicture p = sim_->Output(0);
    std::string error;
    EXPECT_TRUE(sim_->WriteOutputPng(0, (test::ArtefactFolder("wallsim") / png).string(), &error)) << error;
    return p;
  }

  // One entry per window in window order, with -1 for a window that has no item at the moment.
  std::vector<int> Channels(const WallPicture& p) {
    std::vector<int> out;
    for (const WallWindow& w : p.windows) out.push_back(w.hasItem ? w.channel : -1);
    return out;
  }

  // Declared before sim_, which uses it through a pointer, so it is destroyed after it. The wall
  // time starts at noon today.
  platform::ManualClock clock_{1000, TodayAt(12, 0)};
  std::unique_ptr<devsim::DeviceServer> device_;
  std::unique_ptr<WallSim> sim_;
  int32_t handle_ = 0;
  std::vector<int32_t> tasks_;
  std::vector<int32_t> projects_;
};

// Each window runs through its own items. Window 0 changes between channels 0 and 1 every 10 s.
// Window 2 shows channel 2 for 10 s and channel 3 for 20 s, so its round takes 30 s: channel 3 at
// 10 and 20 s, channel 2 again at 30 s. Windows 1 and 3 have one item each and stay as they are.
TEST_F(WallCompositionTest, FourWindowsStepByTheirStayTimesAndStopClearsTheOutput) {
  Add(801, 4, 0, 0, 10);
  Add(801, 4, 0, 1, 10);
  Add(801, 4, 1, 1, 30);
  Add(801, 4, 2, 2, 10);
  Add(801, 4, 2, 3, 20);
  Add(801, 4, 3, 3, 60);
  ASSERT_EQ(VORN_SetPlan(handle_, 0, 801, 1), 0);

  const std::string port = std::to_string(device_->port());
  const struct {
    int atSeconds;
    std::vector<int> channels;
    std::vector<std::string> streams;  // open once the step has settled
  } steps[] = {
      {0, {0, 1, 2, 3}, {"0", "1", "2", "3"}},
      {10, {1, 1, 3, 3}, {"1", "3"}},  // shared by two windows each; 0 and 2 are stopped
      {20, {0, 1, 3, 3}, {"0", "1", "3"}},
      {30, {1, 1, 2, 3}, {"1", "2", "3"}},
  };
  int at = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE("at " + std::to_string(step.atSeconds) + " s");
    // The table holds times since the start, while the clock takes a step, so the difference is
    // passed on: from 10 s to 20 s it is 10000 ms.
    clock_.Advance((step.atSeconds - at) * 1000);
    at = step.atSeconds;
    const WallPicture p = Shown("four-windows-" + std::to_string(step.atSeconds) + "s.png");
    ASSERT_TRUE(p.running);
    ASSERT_EQ(p.windows.size(), 4u);
    EXPECT_EQ(Channels(p), step.channels);
    for (const WallWindow& w : p.windows) {
      EXPECT_FALSE(w.noSignal) << "window " << w.window;
      EXPECT_GT(w.frames, 0u) << "window " << w.window;
      EXPECT_EQ(w.port, device_->port());
      // A decoded picture must spread well beyond a plain fill. The stopped output further down
      // stays below 0.01 by the same measure.
      EXPECT_GT(Spread(p, w.window, 2), 8.0) << "window " << w.window << " shows a plain fill";
    }
    // The picture can be ready before the streams of the step before are closed, so the list of
    // open streams is read after they have settled.
    ASSERT_TRUE(sim_->WaitForStreamsSettled(kPictureWaitMs));
    std::vector<std::string> expected;
    // A stream is named by address, port, channel and sub-stream. Two windows on the same channel
    // share one name, so at 10 s four windows need just two streams.
    for (const std::string& c : step.streams) expected.push_back("127.0.0.1:" + port + "/" + c + "/1");
    EXPECT_EQ(sim_->OpenStreams(), expected);
    for (int channel = 0; channel < 4; ++channel) {
      const bool shown = std::find(step.streams.begin(), step.streams.end(), std::to_string(channel)) != step.streams.end();
      // Checks the same from the device's side: one viewer for a channel on show, even in two
      // windows, and none for a channel that has been left.
      EXPECT_TRUE(device_->live().WaitForViewers(channel, 1, shown ? 1 : 0, kPictureWaitMs))
          << "channel " << channel << ": " << device_->live().viewers(channel, 1) << " viewers at the device";
    }
  }

  EXPECT_EQ(VORN_StopPlan(handle_, 0), 0);
  const WallPicture stopped = Shown("four-windows-stopped.png");
  EXPECT_FALSE(stopped.running);
  EXPECT_TRUE(stopped.windows.empty());
  // A stopped output has no windows, so the whole picture is measured as the single window of a 1
  // x 1 split.
  EXPECT_LT(Spread(stopped, 0, 1), 0.01) << "a plain picture";
  ASSERT_TRUE(sim_->WaitForStreamsSettled(kPictureWaitMs));
  EXPECT_TRUE(sim_->OpenStreams().empty());
  EXPECT_TRUE(device_->live().WaitForViewers(1, 1, 0, kPictureWaitMs));
  EXPECT_TRUE(device_->WaitForSessions(0, kPictureWaitMs)) << "the logins end with their streams";
  EXPECT_EQ(sim_->NoSignalCount(), 0u);
}

// Task 811 starts at 10:00 and task 812 at 10:05. They differ in window count and channels, so the
// picture shows which of them is running.
TEST_F(WallCompositionTest, AProjectSwitchesTasksAtItsStartTimes) {
  Add(811, 1, 0, 2, 10);
  for (int w = 0; w < 4; ++w) Add(812, 4, w, 3 - w, 10);
  ASSERT_EQ(VORN_MakeProject(813, 811, 10, 0), 0);
  ASSERT_EQ(VORN_MakeProject(813, 812, 10, 5), 0);
  projects_.push_back(813);
  // Set before the plan is sent, so that the first task chosen is the one for 10:02 and not the
  // one for the fixture's noon.
  clock_.SetWallMs(TodayAt(10, 2));
  ASSERT_EQ(VORN_SetPlan(handle_, 0, 813, 0), 0);

  const struct {
    int64_t wallMs;
    uint32_t taskId;  // the ids the project's copies carry: 1 and 2
    std::vector<int> channels;
    const char* png;
  } rows[] = {
      {TodayAt(10, 2), 1, {2}, "project-10-02.png"},
      {TodayAt(10, 6), 2, {3, 2, 1, 0}, "project-10-06.png"},
      {TodayAt(9, 0), 2, {3, 2, 1, 0}, "project-09-00.png"},  // before the first start: yesterday's last task
      {TodayAt(10, 1), 1, {2}, "project-10-01.png"},
  };
  // The times go backwards as well as forwards: 10:06 is followed by 9:00 and then 10:01. The task
  // must therefore follow from the time of day and not from the task shown before.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.png);
    clock_.SetWallMs(r.wallMs);
    const WallPicture p = Shown(r.png);
    ASSERT_TRUE(p.running);
    EXPECT_EQ(p.taskId, r.taskId);
    EXPECT_EQ(Channels(p), r.channels);
    // The tasks here have one window or four, which makes a grid of side 1 or 2.
    const int side = p.windows.size() == 1 ? 1 : 2;
    for (const WallWindow& w : p.windows) {
      EXPECT_GT(w.frames, 0u);
      EXPECT_GT(Spread(p, w.window, side), 8.0) << "window " << w.window;
    }
  }
}

// One good window stands beside three that fail for different reasons. This shows that a failing
// source neither stops the others nor is left out of the count.
TEST_F(WallCompositionTest, FailingSourcesShowNoSignalAndAreCounted) {
  Add(821, 4, 0, 0, 10);
  Add(821, 4, 1, 1, 10, "10.0.0.5");         // outside loopback: never connected
  Add(821, 4, 2, 2, 10, "127.0.0.1", "nope");  // refused login
  Add(821, 4, 3, 9, 10);                     // a channel the device does not have
  ASSERT_EQ(VORN_SetPlan(handle_, 0, 821, 1), 0);
  const WallPicture p = Shown("no-signal.png");
  ASSERT_EQ(p.windows.size(), 4u);
  EXPECT_FALSE(p.windows[0].noSignal);
  EXPECT_GT(p.windows[0].frames, 0u);
  for (int i = 1; i < 4; ++i) {
    EXPECT_TRUE(p.windows[i].noSignal) << "window " << i;
    EXPECT_EQ(p.windows[i].frames, 0u);
  }
  EXPECT_EQ(sim_->NoSignalCount(), 3u);
  // One note has to name the refused address and the reason, so the matches are collected over all
  // notes. In contrast, each single note must be free of the user name and both passwords.
  bool refusedAddress = false;
  for (const std::string& n : sim_->Notes()) {
    refusedAddress |= n.find("10.0.0.5") != std::string::npos && n.find("outside 127.0.0.0/8") != std::string::npos;
    EXPECT_EQ(n.find("12345"), std::string::npos) << n;
    EXPECT_EQ(n.find("nope"), std::string::npos) << n;
    EXPECT_EQ(n.find("admin"), std::string::npos) << n;
  }
  EXPECT_TRUE(refusedAddress);
  // The three logins belong to windows 0, 2 and 3. The one with the wrong password counts too, as
  // it did reach the device.
  EXPECT_EQ(device_->loginUsers().size(), 3u) << "the refused address is never tried";

  // A stream that stops delivering pictures turns to "no signal" too.
  device_->SetStalled(true);
  device_->DropMediaLinks();
  // Real time bounds this wait, since the manual clock is not moved here. The loop looks every 50
  // ms and ends early once window 0 has lost its signal.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!sim_->Output(0).windows[0].noSignal && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const WallPicture lost = Shown("no-signal-lost.png");
  EXPECT_TRUE(lost.windows[0].noSignal);
  // The lost stream adds one to the three failures counted before.
  EXPECT_EQ(sim_->NoSignalCount(), 4u);
  device_->SetStalled(false);
}

// The side is the smallest number whose square holds all windows: 4 windows fit into 2 x 2, but 5
// need 3 x 3, which leaves four cells empty.
TEST_F(WallCompositionTest, TheWindowCountSplitsTheOutputIntoTheSmallestSquareGrid) {
  const struct {
    int windows;
    int side;
  } rows[] = {{1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {16, 4}};
  int32_t task = 830;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.windows) + " windows");
    // Each row gets a task id of its own, 831 to 836. Under one id the items of the earlier rows
    // would still belong to the task.
    ++task;
    // Addresses outside loopback: every window shows "no signal", no device is asked.
    for (int w = 0; w < r.windows; ++w) Add(task, r.windows, w, w, 10, ("10.0.1." + std::to_string(w + 1)).c_str());
    ASSERT_EQ(VORN_SetPlan(handle_, 0, task, 1), 0);
    const WallPicture p = Shown("split-" + std::to_string(r.windows) + ".png");
    ASSERT_EQ(p.windows.size(), static_cast<size_t>(r.windows));
    for (int i = 0; i < r.windows; ++i) {
      EXPECT_TRUE(p.windows[i].noSignal);
      EXPECT_EQ(p.windows[i].address, "10.0.1." + std::to_string(i + 1));
      const int col = i % r.side, row = i / r.side;
      // The point lies 6 pixels from the left and bottom edges of the cell, away from the caption
      // at the top. Window 3 of 5 is column 0, row 1, so with another side the point would fall
      // elsewhere.
      const int x = col * p.width / r.side + 6, y = (row + 1) * p.height / r.side - 6;  // inside window i
      const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      // 70 is the red value expected of the fill in a window without signal.
      EXPECT_EQ(px[0], 70) << "window " << i << " at " << x << "," << y;
    }
  }
  // Over all six splits the device must not have seen a single login.
  EXPECT_EQ(device_->loginUsers().size(), 0u);
}

}  // namespace
}  // namespace tavix::wallsim
