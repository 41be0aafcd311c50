// The alarm event page in the whole program: "Device Config" on the first demonstration
// device shows the alarm page over devsim's inputs; recording channel 3 for the first input
// reaches devsim's alarm record and the reopened window shows it. A recorder of type 31 shows
// its own alarm input, detection and abnormity pages.
#include <QAbstractButton>
#include <QComboBox>
#include <gtest/gtest.h>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;
namespace l = devproto::layout::alarm;

// Drives the device configuration window of simulated devices and compares what its widgets show
// with what the simulator stores. The first test clicks a check box, saves, polls the stored
// record until the byte changes, then closes and reopens the window to read the value back. The
// second walks three nodes of one recorder and checks the first entry of each page's source list.
// Window and simulator are both watched by polling, so each step waits for the state the next one
// needs.
class DeviceConfigAlarmProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kSource = 379;
  static constexpr int kThirdRecordBox = 8066;
  static constexpr int kSave = 270;

  // Reads the store afresh on each call, so it can be polled. A missing record comes back as an
  // empty vector; check the size before indexing.
  std::vector<uint8_t> AlarmRecord() {
    return demo_->server(0).config().Get(l::kConfig, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  }
};

TEST_F(DeviceConfigAlarmProgramTest, AnAlarmEditReachesDevsimAndTheReopenedWindowShowsIt) {
  QWidget* window = OpenPage("ALARM", kSource);
  ASSERT_NE(window, nullptr);
  auto* inputs = Control<QComboBox>(window, kSource);
  ASSERT_NE(inputs, nullptr);
  EXPECT_TRUE(Await([&] { return inputs->count() > 0; }, 10000));
  auto* box = Control<QAbstractButton>(window, kThirdRecordBox);
  ASSERT_NE(box, nullptr);
  // Taking the opposite of the shown state makes the click a real change whatever the record held
  // before.
  const bool wanted = !box->isChecked();
  test::editinput::Click(box, Qt::LeftButton, box->rect().center());
  QWidget* save = Control(window, kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  // The offset adds nothing for the input, so it stays in the first one, and the final 2 is the
  // zero-based index of channel 3.
  const size_t at = l::kInputs + l::kInputLinkage + l::kLinkRecord + 2;
  // The size test comes first and short-circuits, which keeps the index off an empty vector.
  ASSERT_TRUE(Await([&] { return AlarmRecord().size() == l::kSize && (AlarmRecord()[at] != 0) == wanted; }, 15000));
  Save(window, "DeviceConfigAlarm");
  static_cast<CDevConfigDlg*>(window)->Close();

  window = OpenPage("ALARM", kSource);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Await([&] {
    // Looked up again on each poll, because the earlier pointers belong to the closed window.
    auto* again = Control<QAbstractButton>(window, kThirdRecordBox);
    return again && again->isChecked() == wanted;
  }, 10000));
  static_cast<CDevConfigDlg*>(window)->Close();
}

TEST_F(DeviceConfigAlarmProgramTest, ARecorderOfTypeThirtyOneShowsTheAlarmInputDetectionAndAbnormityPages) {
  CDevConfigDlg* window = OpenConfig(1002);
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* node;
    const char* page;
    const char* first;
  };
  for (const Case& c : {Case{"ALARM", "CAlarmInputPage", "Input 01"}, Case{"DETECT", "CDetectExPage", "Channel 01"},
                        Case{"ABNORMITY", "CAbnormityPage", "No Disk"}}) {
    // Reset for each case, so the previous page's box cannot satisfy the wait.
    QComboBox* sources = nullptr;
    ASSERT_TRUE(ShowPage(window, c.node, [&] {
      for (QWidget* page : window->findChildren<QWidget*>(QString::fromLatin1(c.page))) {
        if (!page->isVisible()) continue;
        // The search stays inside the visible page because the three pages use the same control
        // id.
        for (QComboBox* box : page->findChildren<QComboBox*>())
          if (ui::CDialogControls::ControlId(box) == kSource && box->count() > 0) sources = box;
      }
      return sources != nullptr;
    }, std::string("DeviceConfigNo_") + c.page)) << c.node;
    EXPECT_EQ(sources->itemText(0).toStdString(), c.first);
    Save(window, std::string("DeviceConfig_") + c.page);
  }
  window->Close();
}

}  // namespace
}  // namespace tavix
