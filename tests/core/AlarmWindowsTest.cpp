// The alarm-link windows and the e-map window.
#include "tests/core/AlarmRecordFixture.h"
#include "tests/core/NullCoreParts.h"

namespace tavix {
namespace {

using test::AlarmRecordFixture;
using test::Message;

// Device 1001 is the whole table. It gives the tests a device that is known but not logged in, and
// 1002 can stand for an id that is missing.
const char* kOneDevice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1001\">\n"
    "<Device id=\"1001\" title=\"Gate\" ip=\"127.0.0.1\" port=\"1\" user=\"admin\" password=\"1\" logintype=\"0\"/>\n"
    "</Organization>\n";

class AlarmWindowsTest : public AlarmRecordFixture {};

// Extended screens that show one channel.
class OneChannelScreens : public test::NoExtScreens {
 public:
  OneChannelScreens(int deviceId, int channel) : deviceId_(deviceId), channel_(channel) {}
  // Answers yes for exactly one device and channel pair, so moving the picture from channel 4 to 5
  // is enough to turn the announcement on.
  int IsChannelShown(int deviceId, int channel) override { return deviceId == deviceId_ && channel == channel_; }

 private:
  int deviceId_, channel_;
};

TEST_F(AlarmWindowsTest, ClosedChannelIsAnnouncedUnlessAnExtendedScreenShowsIt) {
  extScreens_ = std::make_unique<OneChannelScreens>(1001, 4);
  MakeCore();
  SubWndInfo picture;
  picture.kind = kPictureLive;
  picture.deviceId = 1001;
  picture.channel = 4;
  core_->AnnounceChannelClosed(picture);
  EXPECT_TRUE(Delivered().empty());
  picture.channel = 5;
  core_->AnnounceChannelClosed(picture);
  // A multi-picture view of a large device id: the key passes 32 bits.
  picture.kind = kPictureMultiView;
  // 2148 * 1000000 + 1001 is 2148001001, just above the signed 32-bit maximum of 2147483647;
  // device 2147 would still fit.
  picture.deviceId = 2148;
  picture.channel = 1001;
  core_->AnnounceChannelClosed(picture);
  // A live picture is keyed with a factor of 10000, a multi-picture view with 1000000. The
  // intptr_t operand keeps the expected product itself from overflowing int.
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_STREAM_STATE, 1001 * 10000 + 5, 0},
                                               {platform::WM_STREAM_STATE, intptr_t{2148} * 1000000 + 1001, 0}}));
}

TEST_F(AlarmWindowsTest, AlarmWindowOfALoggedOutDeviceShowsItselfEmpty) {
  MakeCore("", "", kOneDevice);
  // Proves the list was loaded; a missing device would come back with id 0, and the failure below
  // would then say nothing about login.
  ASSERT_EQ(core_->GetDevice(1001).id, 1001);
  AlarmLinkAction action;
  action[AlarmLinkAction::kDevice] = 1001;
  action[AlarmLinkAction::kChannel] = 2;
  EXPECT_EQ(core_->OpenAlarmWindowVideo(1, 0, action), -204);
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_VIDEO_STATE, 1, kTableAlarm},
                                               {platform::WM_VIDEO_STATE, 1, kTableAlarm + kWindowStateReset}}));
  // The port it took is free again: the pool hands out port 0 first.
  EXPECT_FALSE(core_->PlayPorts().IsPortInUse(0));
}

TEST_F(AlarmWindowsTest, BadIndexesChangeNothing) {
  MakeCore("", "", kOneDevice);
  AlarmLinkAction action;
  action[AlarmLinkAction::kDevice] = 1001;
  const int count = core_->AlarmWindowCount();
  ASSERT_EQ(count, 4);
  // With four windows the valid indexes are 0 to 3, so -1 and 4 are the nearest values outside on
  // either side.
  for (int index : {-1, count}) {
    EXPECT_EQ(core_->OpenAlarmWindowVideo(index, 0, action), -1) << index;
    EXPECT_EQ(core_->CloseAlarmWindow(index, 0), -1) << index;
  }
  EXPECT_EQ(core_->CloseAlarmWindow(0, 0), 0);  // empty: nothing to do
  // Differs from the logged-out call below in its second argument alone, so -1 reports the bad
  // index while -2 reports a device that cannot be opened.
  EXPECT_EQ(core_->OpenEmapWindowVideo(0, 1, 1001, 0, 0), -1);
  EXPECT_EQ(core_->CloseEmapWindowVideo(1), -1);
  EXPECT_EQ(core_->OpenEmapWindowVideo(0, 0, 1002, 0, 0), -2);  // not in the table
  EXPECT_EQ(core_->OpenEmapWindowVideo(0, 0, 1001, 0, 0), -2);  // logged out
  EXPECT_EQ(core_->CloseEmapWindowVideo(0), 0);
  EXPECT_TRUE(Delivered().empty());
}

}  // namespace
}  // namespace tavix
