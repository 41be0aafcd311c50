// Lost streams torn down by kind, and the rotation through the logged-in devices.
#include <algorithm>
#include <deque>
#include <filesystem>

#include "tests/core/StreamRecordFixture.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::FakeStreams;
using test::IndexRow;
using test::Message;

// Order is kept, so a test can compare the picked messages with an expected sequence. The kind is
// the first element of the message tuple.
std::vector<Message> OfKind(const std::vector<Message>& messages, uint32_t kind) {
  std::vector<Message> out;
  for (const Message& m : messages) {
    if (std::get<0>(m) == kind) out.push_back(m);
  }
  return out;
}

// Every test starts on a new core with one device, 1001, logged in with channels 0 to 7. The base
// SetUp has to run first, because MakeStreamCore writes the recording folder made there into the
// configuration.
class StreamLossTest : public test::StreamRecordFixture {
 protected:
  void SetUp() override {
    StreamRecordFixture::SetUp();
    MakeStreamCore();
    AddDevice(1001, 8);
  }
};

TEST_F(StreamLossTest, LostChannelClosesItsPicturesAndEndsItsRecordingsOnly) {
  for (int channel : {2, 3}) {
    RecordTaskInfo plan;
    // The same template on each day of the plan makes both channels record around the clock, so
    // the date set below decides nothing.
    plan.dayTemplate.fill(kFullDayTempletId);
    ASSERT_EQ(core_->RecordSchedule().AddChannelPlan(1001, channel, plan), 0);
  }
  SetLocalTime(2026, 12, 14, 10, 0, 0);
  ASSERT_EQ(core_->RunRecordPlan(0), 0);
  ASSERT_EQ(core_->PlanRecordings().size(), 2u);
  // Windows 0 and 1 show the channel that will be lost, window 2 the one that must survive. Every
  // kind of user of a stream is set up on both sides of that split, except the plain alarm
  // recording, which runs on channel 2 alone.
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 2, 1, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 3, 2, 0, nullptr, 0), 0);
  AlarmLinkAction action;
  action[AlarmLinkAction::kDevice] = 1001;
  action[AlarmLinkAction::kChannel] = 2;
  action[AlarmLinkAction::kPreset] = 255;
  action[AlarmLinkAction::kStaySeconds] = 30;
  action[AlarmLinkAction::kAlarmDevice] = 1001;
  action[AlarmLinkAction::kAlarmChannel] = 2;
  action[AlarmLinkAction::kAlarmType] = 3;
  ASSERT_EQ(core_->StartAlarmRecord(action), 0);
  ASSERT_EQ(core_->StartAlarmLinkRecord(action), 0);
  // The action is used again with only the linked channel changed. The alarm itself still comes
  // from channel 2, so a recording of channel 3 must survive even though its alarm source is the
  // lost channel.
  action[AlarmLinkAction::kChannel] = 3;
  ASSERT_EQ(core_->StartAlarmLinkRecord(action), 0);
  // Takes away the messages of the setup, so that the next call gives only what the loss caused.
  Delivered();

  // Kind 1 takes the device and the channel number. It has to end pictures, alarm recordings and
  // plan recordings of channel 2 in this one call.
  EXPECT_EQ(core_->HandleStreamEvent(1, 1001, 2), 0);
  const std::vector<Message> messages = Delivered();
  EXPECT_EQ(OfKind(messages, platform::WM_VIDEO_STATE),
            (std::vector<Message>{{platform::WM_VIDEO_STATE, 0, 256}, {platform::WM_VIDEO_STATE, 1, 256}}));
  VideoWndInfo window;
  ASSERT_EQ(core_->GetWindowInfo(0, window), 0);
  EXPECT_FALSE(window.pictures[0].HasStream());
  ASSERT_EQ(core_->GetWindowInfo(2, window), 0);
  EXPECT_TRUE(window.pictures[0].HasStream()) << "channel 3 keeps streaming";
  // The closed windows stay bound to the lost channel.
  EXPECT_EQ(core_->WindowBindings(), (std::vector<MonitorWndItem>{{0, 0, 1001, 2, 0}, {1, 0, 1001, 2, 0}}));
  // List 0 held the recording from StartAlarmRecord and list 1 the linked ones, so one linked
  // recording, that of channel 3, is left.
  EXPECT_TRUE(core_->AlarmRecordings(0).empty());
  ASSERT_EQ(core_->AlarmRecordings(1).size(), 1u);
  EXPECT_EQ(core_->AlarmRecordings(1)[0].pictures[0].channel, 3);
  ASSERT_EQ(core_->PlanRecordings().size(), 1u);
  // The plan recording's key is device * 10000 + channel: 1001 * 10000 + 3 = 10010003.
  EXPECT_EQ(core_->PlanRecordings().count(10010003), 1u);
  const std::vector<IndexRow> rows = Rows();
  // Three recordings ran on channel 2 (plan, alarm and linked alarm), and each gets its index row
  // when it ends. Rows come in the order of insertion, so the two alarm rows of type 100 before
  // the plan row of type 0 also fix the order of ending.
  ASSERT_EQ(rows.size(), 3u);
  for (const IndexRow& row : rows) EXPECT_EQ(row.channel, 2);
  EXPECT_EQ(rows[0].type, 100);
  EXPECT_EQ(rows[1].type, 100);
  EXPECT_EQ(rows[2].type, 0);
  // Window 2, the plan recording and the linked recording of channel 3 share the one connection
  // that is left.
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 1u);
}

// A window whose stream was lost before its device went away is bound like the windows
// the logout closed, once each: the next login reopens them all.
TEST_F(StreamLossTest, WindowsOfALostStreamAreBoundForTheNextLogin) {
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 3, 1, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->HandleStreamEvent(1, 1001, 2), 0);
  ASSERT_EQ(core_->HandleStreamEvent(1, 1001, 2), 0);  // reported twice: bound once
  // Window 0 was bound by the loss and window 1 is bound by this logout. The expected list below
  // shows one entry for each of them.
  ASSERT_EQ(core_->LogoutDevice(1001, 0), 0);
  std::vector<MonitorWndItem> bindings;
  // Taking hands the bindings over and removes them, so a second login could not reopen the same
  // windows from stale entries.
  ASSERT_EQ(core_->TakeDeviceBindings(1001, bindings), 0);
  EXPECT_EQ(bindings, (std::vector<MonitorWndItem>{{0, 0, 1001, 2, 0}, {1, 0, 1001, 3, 0}}));
  EXPECT_TRUE(core_->WindowBindings().empty());

  // Bound again after a failed reopen, the picture's newest binding replaces the older.
  EXPECT_EQ(core_->AddWindowBinding({0, 0, 1001, 2, 0}), 0);
  EXPECT_EQ(core_->AddWindowBinding({0, 0, 1001, 5, 0}), 0);
  // The window count is one past the last valid index, so this binding is refused and the list
  // stays as it was.
  EXPECT_EQ(core_->AddWindowBinding({core_->WindowCount(), 0, 1001, 5, 0}), -1);
  EXPECT_EQ(core_->WindowBindings(), (std::vector<MonitorWndItem>{{0, 0, 1001, 5, 0}}));
  // Dropping compares the channel too, not just window and picture. A binding that does not match
  // is no error: the result is still 0.
  EXPECT_EQ(core_->DropWindowBinding({0, 0, 1001, 2, 0}), 0);  // not that one: kept
  EXPECT_EQ(core_->WindowBindings().size(), 1u);
  EXPECT_EQ(core_->DropWindowBinding({0, 0, 1001, 5, 0}), 0);
  EXPECT_TRUE(core_->WindowBindings().empty());
}

TEST_F(StreamLossTest, LostMultiPictureViewClosesOnlyItsWindows) {
  ASSERT_EQ(core_->OpenVideo(1001, 4000, 3, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 1, 4, 0, nullptr, 0), 0);
  Delivered();
  // Kind 2 ends the view opened as channel 4000, though the event carries channel 0. Window 4
  // shows an ordinary channel of the same device and must not be touched.
  EXPECT_EQ(core_->HandleStreamEvent(2, 1001, 0), 0);
  EXPECT_EQ(OfKind(Delivered(), platform::WM_VIDEO_STATE),
            (std::vector<Message>{{platform::WM_VIDEO_STATE, 3, 256}}));
  VideoWndInfo window;
  ASSERT_EQ(core_->GetWindowInfo(4, window), 0);
  EXPECT_TRUE(window.pictures[0].HasStream());
  EXPECT_EQ(core_->HandleStreamEvent(9, 1001, 1), 0) << "another kind does nothing";
  ASSERT_EQ(core_->GetWindowInfo(4, window), 0);
  EXPECT_TRUE(window.pictures[0].HasStream());
}

// The steps build on each other: the core keeps its place in the rotation between them, so their
// order matters. Device 1002 starts logged out and is passed over in the first step.
TEST_F(StreamLossTest, RotationCyclesThroughTheLoggedInDevices) {
  AddDevice(1002, 4, 0);
  AddDevice(1003, 4);
  struct Turn {
    const char* change;
    std::vector<int> ids;
  } steps[] = {
      {"", {1001, 1003, 1001, 1003}},
      {"remove 1003", {1001, 1001}},
      {"log 1002 in", {1002, 1001, 1002}},
      {"log both out", {0, 0}},
      {"log 1001 in", {1001, 1001}},
  };
  for (const Turn& step : steps) {
    SCOPED_TRACE(step.change);
    const std::string change = step.change;
    if (change == "remove 1003") {
      ASSERT_EQ(core_->Devices().RemoveDevice(1003), 0);
    }
    if (change == "log 1002 in") SetLoggedIn(1002, 1);
    if (change == "log both out") {
      SetLoggedIn(1001, 0);
      SetLoggedIn(1002, 0);
    }
    if (change == "log 1001 in") SetLoggedIn(1001, 1);
    std::vector<int> ids;
    // An id of 0 means that no device is logged in. After "log 1002 in" the turn goes to 1002
    // first, because 1001 was served last.
    for (size_t k = 0; k < step.ids.size(); ++k) ids.push_back(core_->GetNextLoggedInDevice().id);
    EXPECT_EQ(ids, step.ids);
  }
}

// The rotation as it was first written, as the oracle: the whole device list copied, and
// each queued device looked up in the table in turn.
class ListCopyRotation {
 public:
  explicit ListCopyRotation(CClientCore& core) : core_(core) {}
  // Newly listed devices join at the back in list order, then the queue is turned until a
  // logged-in device comes up. With nobody logged in the result is 0.
  int Next() {
    std::vector<DeviceInfo> devices;
    core_.ListDevices(devices);
    for (const DeviceInfo& device : devices) {
      if (std::find(queue_.begin(), queue_.end(), device.id) == queue_.end()) queue_.push_back(device.id);
    }
    // The count is fixed before the loop, so each queued id gets one try and the loop ends even
    // though ids are pushed back while it runs.
    for (size_t n = queue_.size(); n > 0; --n) {
      const int id = queue_.front();
      queue_.pop_front();
      const DeviceInfo device = core_.GetDevice(id);
      // A removed device is not queued again. If it is added later, it joins at the back like a
      // new one.
      if (device.id != id) continue;
      // Queued again before the login check, so a logged-out device keeps its place for the time
      // it logs in.
      queue_.push_back(id);
      if (device.loginHandle != 0) return id;
    }
    return 0;
  }

 private:
  CClientCore& core_;
  std::deque<int> queue_;
};

// Runs the core's rotation and the oracle side by side through 400 rounds of random changes. The
// two keep separate queues, so both must be advanced exactly once a round, also when no device is
// logged in.
TEST_F(StreamLossTest, RotationFollowsTheListOrderThroughAddsRemovalsAndLogoutsBetweenSteps) {
  // Titles that order the devices otherwise than their ids, equal titles among them.
  const char* const titles[] = {"Gate", "Abbey", "gate", "", "Gate", "Yard", "Dock"};
  const auto add = [&](int id, const char* title, bool loggedIn) {
    DeviceInfo d;
    d.id = id;
    SetText(d.title, title);
    d.channelCount = 4;
    d.loggedIn = loggedIn ? 1 : 0;
    d.loginHandle = loggedIn ? id : 0;
    ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  };
  // Enters 1002 to 1007 with alternating logins: 1002, 1004 and 1006 are in. The seventh title is
  // used only by the random adds below.
  for (int i = 0; i < 6; ++i) add(1002 + i, titles[i], i % 2 == 0);
  ListCopyRotation oracle(*core_);
  // A fixed seed repeats the same changes on every run, so a failing step number can be
  // reproduced.
  uint32_t seed = 20261219;
  const auto random = [&seed](uint32_t n) {
    // Unsigned overflow wraps by definition, which the generator relies on. The shift below drops
    // the low bits, which repeat after short periods in such a generator.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Ids run from 1001 to 1012, so 1008 to 1012 are absent at first and leave room for adds.
    const int id = 1001 + static_cast<int>(random(12));
    const bool present = core_->GetDevice(id).id == id;
    // Results 3 to 5 change nothing, so the rotation also moves on over an unchanged list.
    switch (random(6)) {
      case 0:
        if (present) SetLoggedIn(id, core_->GetDevice(id).loginHandle == 0 ? 1 : 0);
        break;
      case 1:
        if (present) {
          ASSERT_EQ(core_->Devices().RemoveDevice(id), 0);
        }
        break;
      case 2:
        if (!present) add(id, titles[random(7)], random(2) == 0);
        break;
      default:
        break;
    }
    const int expected = oracle.Next();
    const DeviceInfo next = core_->GetNextLoggedInDevice();
    // Stops at the first difference, since the queues would disagree in later rounds as well.
    ASSERT_EQ(next.id, expected);
    if (expected != 0) {
      // The returned record must match the device table as it is now, not as it was when the
      // device was queued.
      const DeviceInfo now = core_->GetDevice(expected);
      EXPECT_EQ(GetText(next.title), GetText(now.title));
      EXPECT_EQ(next.loginHandle, now.loginHandle);
      EXPECT_EQ(next.channelCount, now.channelCount);
    }
  }
}

}  // namespace
}  // namespace tavix
