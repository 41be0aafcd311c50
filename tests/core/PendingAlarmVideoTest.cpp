// The pending alarm-video list: renewal by key, taking for a window, collecting a device's
// entries by age, and the bound.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"

namespace tavix {
namespace {

// The alarm's device and channel are fixed, so two entries differ just in what the caller passes.
// The time stays unset, since the list stamps entries itself.
ActiveAlarmAction Entry(int kind, int device, int channel, int window, int alarmType = 3) {
  ActiveAlarmAction e;
  e.kind = kind;
  e.action[AlarmLinkAction::kDevice] = device;
  e.action[AlarmLinkAction::kChannel] = channel;
  e.action[AlarmLinkAction::kWindow] = window;
  e.action[AlarmLinkAction::kAlarmDevice] = 1001;
  e.action[AlarmLinkAction::kAlarmChannel] = 0;
  e.action[AlarmLinkAction::kAlarmType] = alarmType;
  return e;
}

class PendingAlarmVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual clock goes in before the core is built, so the core never sees real time. The old
    // source is kept for TearDown.
    previous_ = platform::SetClockSource(&clock_);
    config_ = std::make_unique<CClientConfig>(test::MakeProgramFolder());
    // Keeps the configuration from being written when TearDown destroys it.
    config_->SetSaveOnDestroy(false);
    CoreParts parts = test::QuietCoreParts();
    parts.soundPlayer = std::make_unique<platform::FakeSoundPlayer>();
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    // One device that is logged in and one that is not, since taking an entry depends on the state
    // of its device.
    for (const auto& [id, loggedIn] : {std::pair{1002, 1}, std::pair{1003, 0}}) {
      DeviceInfo d;
      d.id = id;
      d.loggedIn = loggedIn;
      d.loginHandle = loggedIn ? id : 0;
      d.channelCount = 4;
      ASSERT_EQ(core_->Devices().AddDevice(d), 0);
    }
  }
  void TearDown() override {
    // The core holds a reference to the configuration and has to go first. The clock is put back
    // last, when nothing built on it is left.
    core_.reset();
    config_.reset();
    platform::SetClockSource(previous_);
  }

  // Kinds and devices of the list, in order.
  std::vector<std::pair<int, int>> List() {
    std::vector<std::pair<int, int>> out;
    for (const ActiveAlarmAction& e : core_->PendingAlarmVideos()) {
      out.emplace_back(e.kind, e.action[AlarmLinkAction::kDevice]);
    }
    return out;
  }

  platform::ManualClock clock_{5'000'000, 0};
  platform::IClockSource* previous_ = nullptr;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
};

TEST_F(PendingAlarmVideoTest, TheSameKeyIsRenewedAndAnotherAlarmTypeIsAdded) {
  ActiveAlarmAction a = Entry(3, 1002, 1, 0);
  a.timeMs = clock_.MonotonicMs();
  core_->QueueAlarmVideo(a, 0);
  // The copy in a.timeMs still says 5,000,000, but the renewed entry must read 5,007,000: the list
  // stamps it from the clock, not from the caller.
  clock_.Advance(7000);
  a.action[AlarmLinkAction::kStay] = 99;
  core_->QueueAlarmVideo(a, 0);
  std::vector<ActiveAlarmAction> list = core_->PendingAlarmVideos();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].timeMs, 5'007'000);
  // The stay time is not part of the key, so a new value replaces the old one instead of adding a
  // second entry.
  EXPECT_EQ(list[0].action[AlarmLinkAction::kStay], 99);
  core_->QueueAlarmVideo(Entry(3, 1002, 1, 0, 1), 1);  // another alarm type, at the front
  EXPECT_EQ(core_->PendingAlarmVideos().size(), 2u);
  EXPECT_EQ(core_->PendingAlarmVideos()[0].action[AlarmLinkAction::kAlarmType], 1);
}

TEST_F(PendingAlarmVideoTest, TakingForAWindowSkipsWhatItMustAndDropsStrayKinds) {
  core_->QueueAlarmVideo(Entry(3, 1002, 0, 1), 0);
  core_->QueueAlarmVideo(Entry(2, 1002, 9, 2), 0);
  core_->QueueAlarmVideo(Entry(3, 1002, 1, 2), 0);
  core_->QueueAlarmVideo(Entry(1, 1002, 2, 2), 0);
  ActiveAlarmAction out;
  // The first entry waits for window 1 and is passed over, the one of kind 2 is thrown out, and
  // the third matches and is taken. The search ends there, so the last entry is not looked at and
  // stays.
  ASSERT_EQ(core_->TakeAlarmVideo(2, out), 0);
  EXPECT_EQ(out.action[AlarmLinkAction::kChannel], 1);
  EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{3, 1002}, {1, 1002}}));

  core_->QueueAlarmVideo(Entry(3, 1003, 0, 5), 0);  // its device is logged out
  // An entry whose device is logged out is left in the list, not dropped, so it can still be taken
  // after a login.
  EXPECT_EQ(core_->TakeAlarmVideo(5, out), -1);
  EXPECT_EQ(List().size(), 3u);
  ASSERT_EQ(core_->TakeAlarmVideo(-1, out), 0);  // any window: the first logged-in one
  EXPECT_EQ(out.action[AlarmLinkAction::kWindow], 1);
}

TEST_F(PendingAlarmVideoTest, RemovingKeepsTheOrderOfTheRest) {
  core_->QueueAlarmVideo(Entry(0, 1002, 0, 0), 0);
  core_->QueueAlarmVideo(Entry(0, 1002, 1, 0), 0);
  core_->QueueAlarmVideo(Entry(0, 1003, 2, 0), 0);
  // The entry is found by its values, so a freshly built equal action is enough. Removal must not
  // swap the last entry into the gap.
  core_->RemoveAlarmVideo(0, Entry(0, 1002, 1, 0).action);
  EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{0, 1002}, {0, 1003}}));
}

TEST_F(PendingAlarmVideoTest, CollectingADeviceReturnsOnlyTheRecentOnes) {
  core_->SetAlarmVideoState(3, Entry(3, 1002, 0, 0).action);  // renewed 90 s before the call
  clock_.Advance(60'000);
  core_->SetAlarmVideoState(3, Entry(3, 1002, 1, 0).action);  // 30 s before
  core_->SetAlarmVideoState(3, Entry(3, 1003, 1, 0).action);  // another device
  clock_.Advance(30'000);
  std::vector<ActiveAlarmAction> out;
  // The entries are now 90 s and 30 s old. The recent one is returned, but both leave the list,
  // and the other device's entry stays.
  core_->CollectAlarmVideos(1002, out, -1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].action[AlarmLinkAction::kChannel], 1);
  EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{3, 1003}}));
}

TEST_F(PendingAlarmVideoTest, TheListIsBoundedAndCountsWhatItDrops) {
  // Each entry has its own channel and so its own key, or they would renew one another and the
  // list would not grow. Five too many push out channels 0 to 4, which leaves 5 at the front.
  for (int i = 0; i < static_cast<int>(CClientCore::kMaxPendingAlarmVideos) + 5; ++i) {
    core_->QueueAlarmVideo(Entry(0, 1002, i, 0), 0);
  }
  const std::vector<ActiveAlarmAction> list = core_->PendingAlarmVideos();
  EXPECT_EQ(list.size(), CClientCore::kMaxPendingAlarmVideos);
  EXPECT_EQ(list.front().action[AlarmLinkAction::kChannel], 5);
  EXPECT_EQ(core_->PendingAlarmVideosDropped(), 5u);
}

TEST_F(PendingAlarmVideoTest, RefreshingNeedsAnActionAndAWindowShowingIt) {
  // A null action gives -2. A valid one that no window shows gives -1, so a caller can tell the
  // two apart.
  EXPECT_EQ(core_->RefreshAlarmWindow(nullptr), -2);
  const AlarmLinkAction action = Entry(3, 1002, 0, 0).action;
  EXPECT_EQ(core_->RefreshAlarmWindow(&action), -1);
}

}  // namespace
}  // namespace tavix
