// Monitor schemes in the main windows, the saved monitor state and the window bindings.
#include <filesystem>

#include "config/CMonitorStateFile.h"
#include "tests/core/AlarmRecordFixture.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::AlarmRecordFixture;
using test::Message;

// Runs monitor schemes, saves and loads the last monitor state, and checks which windows end up
// bound to which device. Scheme tests start and stop a scheme and compare the window messages
// delivered since the last look. State tests write LastMonitor.xml through WriteState, load it
// into the core and then take or remove the bindings; the setting must be on before a load or save
// has an effect.
constexpr intptr_t kSchemeWindowReset = kTableMain + kWindowStateReset + kWindowStateClearText;

// The map key is the window index. A window below windowCount may be left out of the map and then
// has no entries.
MonitorTask Scheme(int windowCount, std::map<int32_t, std::vector<MonitorTaskChannel>> windows) {
  MonitorTask task;
  task.name = "tour";
  task.windowCount = windowCount;
  task.windows = std::move(windows);
  return task;
}

class SchemeWindowsTest : public AlarmRecordFixture {};

TEST_F(SchemeWindowsTest, SchemeListHoldsEachWindowsEntriesWithTheirDwell) {
  MakeCore();
  // Each entry starts with device and channel; the fourth value is the dwell in seconds and the
  // fifth the preset. Window 1 is left out on purpose, yet the list keeps an empty place for it.
  core_->RunScheme(Scheme(3, {{0, {{1001, 2, 1, 15, -1}, {1002, 0, 0, 30, 4}}}, {2, {{1003, 5, 0, 10, -1}}}}));
  const auto list = core_->SchemeWindows();
  ASSERT_EQ(list.size(), 3u);
  ASSERT_EQ(list[0].size(), 2u);
  EXPECT_EQ(list[0][1].deviceId, 1002);
  EXPECT_EQ(list[0][1].dwellSeconds, 30);
  EXPECT_EQ(list[0][1].preset, 4);
  EXPECT_EQ(list[0][0].switchedTick, 0);
  EXPECT_TRUE(list[1].empty());
  ASSERT_EQ(list[2].size(), 1u);
  EXPECT_EQ(list[2][0].channel, 5);
  EXPECT_TRUE(Delivered().empty());

  // Stopping gives back windows 0 and 2 only, each reset with its second text cleared.
  core_->StopScheme();
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_VIDEO_STATE, 0, kSchemeWindowReset},
                                               {platform::WM_VIDEO_STATE, 2, kSchemeWindowReset}}));
  EXPECT_TRUE(core_->SchemeWindows().empty());
  // A second stop finds no scheme and must not reset the windows again.
  core_->StopScheme();
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(SchemeWindowsTest, SecondSchemeGivesBackTheFirstSchemesWindows) {
  MakeCore();
  core_->RunScheme(Scheme(2, {{0, {{1001, 0, 0, 5, -1}}}, {1, {{1001, 1, 0, 5, -1}}}}));
  EXPECT_TRUE(Delivered().empty());
  // Only window 2 is in the new scheme, so the resets seen next come from ending the old one.
  core_->RunScheme(Scheme(3, {{2, {{1002, 0, 0, 5, -1}}}}));
  // Windows 0 and 1 leave the first scheme; no flag stays behind.
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_VIDEO_STATE, 0, kSchemeWindowReset},
                                               {platform::WM_VIDEO_STATE, 1, kSchemeWindowReset}}));
  core_->StopScheme();
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_VIDEO_STATE, 2, kSchemeWindowReset}}));
}

// A saved state with entries of several windows and devices.
void WriteState(const std::string& path, const std::vector<MonitorWndItem>& items) {
  // The window type and full-window values are distinct, so a mix-up between them shows after
  // loading.
  CMonitorStateFile file;
  for (const MonitorWndItem& item : items) file.AddWindow(item);
  file.windowType = 9;
  file.fullWindow = 1;
  file.fullWindowIndex = 4;
  // A failed assertion leaves only this helper, and the calling test goes on.
  ASSERT_EQ(file.Save(path), 0);
}

TEST_F(SchemeWindowsTest, LoadedStateBindsWindowsUntilTheirDeviceLogsIn) {
  MakeCore("", "[Login_Info]\nSaveLastMonitorState=1\n");
  ASSERT_EQ(config_->SaveLastMonitorState, 1);
  WriteState(config_->UserDataDir + "LastMonitor.xml", {{0, 0, 1001, 2, 0},
                                                        {1, 0, 1002, 0, 1},
                                                        {2, 3, 1001, 1, 0},  // picture 3 of a one-picture window
                                                        {3, 0, 1001, 5, 1},
                                                        {200, 0, 1001, 6, 0}});  // window outside the table
  int type = 0, full = 0, fullIndex = 0;
  std::vector<int> devices;
  core_->LoadLastMonitor(type, devices, full, fullIndex);
  EXPECT_EQ(type, 9);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(fullIndex, 4);
  // One device per accepted entry, in file order and with repeats: 1001 appears for windows 0 and
  // 3, while the entries for windows 2 and 200 are dropped.
  EXPECT_EQ(devices, (std::vector<int>{1001, 1002, 1001}));

  std::vector<MonitorWndItem> taken;
  // Taking moves the bindings out, so a second take for the same device returns 0 again but adds
  // nothing.
  EXPECT_EQ(core_->TakeDeviceBindings(1001, taken), 0);
  EXPECT_EQ(taken, (std::vector<MonitorWndItem>{{0, 0, 1001, 2, 0}, {3, 0, 1001, 5, 1}}));
  EXPECT_EQ(core_->WindowBindings(), (std::vector<MonitorWndItem>{{1, 0, 1002, 0, 1}}));
  taken.clear();
  EXPECT_EQ(core_->TakeDeviceBindings(1001, taken), 0);
  EXPECT_TRUE(taken.empty());

  // A reload starts again from the file.
  core_->LoadLastMonitor(type, devices, full, fullIndex);
  // Device and channel must both match: window 3 with channel 5 goes, and window 0 with channel 2
  // of the same device stays.
  EXPECT_EQ(core_->RemoveWindowBinding(1001, 5), 0);
  EXPECT_EQ(core_->WindowBindings(),
            (std::vector<MonitorWndItem>{{0, 0, 1001, 2, 0}, {1, 0, 1002, 0, 1}}));
  // Channel -1 stands for every channel of the device, which removes the remaining binding of
  // window 0.
  EXPECT_EQ(core_->RemoveWindowBinding(1001, -1), 0);
  EXPECT_EQ(core_->WindowBindings(), (std::vector<MonitorWndItem>{{1, 0, 1002, 0, 1}}));
}

TEST_F(SchemeWindowsTest, WithTheSettingOffNothingIsSavedOrBound) {
  MakeCore();
  ASSERT_EQ(config_->SaveLastMonitorState, 0);
  const std::string path = config_->UserDataDir + "LastMonitor.xml";
  WriteState(path, {{0, 0, 1001, 2, 0}});
  // Starting at -1 shows that a load with the setting off leaves the type untouched, where 0 could
  // pass for a loaded value.
  int type = -1, full = -1, fullIndex = -1;
  std::vector<int> devices;
  core_->LoadLastMonitor(type, devices, full, fullIndex);
  EXPECT_TRUE(devices.empty());
  EXPECT_EQ(type, -1);
  EXPECT_TRUE(core_->WindowBindings().empty());

  // The file written above has to go first, or the checks below couldn't tell whether a save took
  // place.
  fs::remove(path);
  core_->SetLastMonitorFlag(1);
  core_->SaveLastMonitor(4, 0, 0);
  EXPECT_FALSE(fs::exists(path));
  // With the setting on, a save waits for the main dialog's flag.
  config_->SaveLastMonitorState = 1;
  core_->SetLastMonitorFlag(0);
  core_->SaveLastMonitor(4, 0, 0);
  EXPECT_FALSE(fs::exists(path));
  core_->SetLastMonitorFlag(1);
  // Setting and flag are both on only here, so this is the one save that writes the file.
  core_->SaveLastMonitor(4, 1, 2);
  CMonitorStateFile saved;
  ASSERT_EQ(saved.Load(path), 0);
  EXPECT_EQ(saved.windowType, 4);
  EXPECT_EQ(saved.fullWindowIndex, 2);
}

TEST_F(SchemeWindowsTest, UnreadableStateBindsNothing) {
  MakeCore("", "[Login_Info]\nSaveLastMonitorState=1\n");
  // The XML breaks off inside a tag, so even the window entry before it must not be used.
  ASSERT_TRUE(test::WriteFile(config_->UserDataDir + "LastMonitor.xml", "<MonitorWnd WndType=\"4\"><Monitor"));
  int type = 0, full = 0, fullIndex = 0;
  std::vector<int> devices;
  core_->LoadLastMonitor(type, devices, full, fullIndex);
  EXPECT_TRUE(devices.empty());
  EXPECT_TRUE(core_->WindowBindings().empty());
}

}  // namespace
}  // namespace tavix
