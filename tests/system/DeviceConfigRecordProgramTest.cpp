// The recording pages in the whole program: "Device Config" on the first demonstration
// device shows the schedule page over devsim's channels; on the record control page a channel
// set to manual recording reaches devsim's record state and the reopened window shows it.
#include <QComboBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;

class DeviceConfigRecordProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kScheduleChannel = 501;
  static constexpr int kMondayBar = 5425;
  static constexpr int kManualSecond = 1408;  // channel 2's Manual radio
  static constexpr int kRecordSave = 798;

  std::vector<uint8_t> RecordState() {
    return demo_->server(0).config().Get(3, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  }
};

TEST_F(DeviceConfigRecordProgramTest, ScheduleShowsTheDevicesPlanAndManualRecordingComesBack) {
  QWidget* window = OpenPage("SCHEDULE", kScheduleChannel);
  ASSERT_NE(window, nullptr);
  auto* channels = Control<QComboBox>(window, kScheduleChannel);
  ASSERT_NE(channels, nullptr);
  EXPECT_TRUE(Await([&] { return channels->count() == 4; }, 10000)) << channels->count();
  // Monday's bar, painted with devsim's all-day plan (the page test checks its cells).
  QWidget* monday = Control(window, kMondayBar);
  ASSERT_NE(monday, nullptr);
  EXPECT_GT(monday->width(), 100);
  Save(window, "DeviceConfigSchedule");
  static_cast<CDevConfigDlg*>(window)->Close();

  window = OpenPage("RECORD CONTROL", kRecordSave);
  ASSERT_NE(window, nullptr);
  const std::vector<uint8_t> before = RecordState();
  ASSERT_EQ(before.size(), 256u);
  auto* manual = Control<QRadioButton>(window, kManualSecond);
  ASSERT_NE(manual, nullptr);
  const uint8_t wanted = before[1] == 1 ? 0 : 1;
  if (wanted == 1) {
    test::editinput::Click(manual, Qt::LeftButton, manual->rect().center());
  } else {
    auto* stop = Control<QRadioButton>(window, kManualSecond + 1);
    ASSERT_NE(stop, nullptr);
    test::editinput::Click(stop, Qt::LeftButton, stop->rect().center());
  }
  QWidget* save = Control(window, kRecordSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return RecordState().size() == 256u && RecordState()[1] == wanted; }, 15000));
  std::vector<uint8_t> expected = before;
  expected[1] = wanted;
  EXPECT_EQ(RecordState(), expected);
  Save(window, "DeviceConfigRecordControl");
  static_cast<CDevConfigDlg*>(window)->Close();

  window = OpenPage("RECORD CONTROL", kRecordSave);
  ASSERT_NE(window, nullptr);
  manual = Control<QRadioButton>(window, kManualSecond);
  ASSERT_NE(manual, nullptr);
  EXPECT_TRUE(Await([&] { return manual->isChecked() == (wanted == 1); }, 10000));
  static_cast<CDevConfigDlg*>(window)->Close();
}

}  // namespace
}  // namespace tavix
