// The alarm decoder page in the whole program: "Device Config" on the first demonstration
// device lists the pages its rule file switches on; decoder 1's address changed and saved
// reaches devsim's decoder record, and the reopened window shows it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/EventLinkRecords.h"
#include "tests/support/EditInput.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;
namespace el = devproto::eventlink;

// Exercises event-linkage pages through their widgets. One test edits decoder 1's address and
// follows it into devsim's store and back into a second window; the other only looks at two pages
// and their channel lists. Waits poll the widgets or the store until the expected value appears.
class DeviceConfigLinkagePagesProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kAddress = 1313;
  static constexpr int kSave = 431;

  uint32_t DecoderOneAddress() {
    const auto record =
        demo_->server(0).config().Get(el::kAlarmDecoderCommand, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    // All bits set marks a record that is missing or of another size, so a wait for 42 goes on and
    // its failure message prints 4294967295.
    if (record.size() != sizeof(el::AlarmDecoderRecord)) return 0xFFFFFFFFu;
    uint32_t address = 0;
    // Decoder 1 is the first entry, at the start of the record, so the field's offset within an
    // entry is also its offset in the record.
    std::memcpy(&address, record.data() + offsetof(el::AlarmDecoderEntry, address), sizeof address);
    return address;
  }
};

TEST_F(DeviceConfigLinkagePagesProgramTest, ADecoderAddressReachesDevsimAndTheReopenedWindowShowsIt) {
  CDevConfigDlg* window = OpenPage("Alarm Decoder", kAddress);
  ASSERT_NE(window, nullptr);
  std::set<std::string> names;
  QTreeWidget* tree = window->findChild<QTreeWidget*>("PageTree");
  ASSERT_NE(tree, nullptr);
  for (QTreeWidgetItemIterator it(tree); *it; ++it) names.insert((*it)->text(0).toStdString());
  EXPECT_TRUE(names.count("Panorama Switch"));
  EXPECT_TRUE(names.count("Lost Focus"));
  auto* address = Control<QLineEdit>(window, kAddress);
  ASSERT_NE(address, nullptr);
  // OpenPage returns once the field is visible, which does not mean it is filled. Waiting for the
  // device's "1" keeps a late load from replacing the typed value.
  ASSERT_TRUE(Await([&] { return address->text() == QStringLiteral("1"); }, 10000)) << address->text().toStdString();
  address->selectAll();
  test::editinput::Type(address, QStringLiteral("42"));
  QWidget* save = Control(window, kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return DecoderOneAddress() == 42; }, 15000)) << DecoderOneAddress();
  Save(window, "DeviceConfigAlarmDecoder");
  window->Close();

  window = OpenPage("Alarm Decoder", kAddress);
  ASSERT_NE(window, nullptr);
  // The field is looked up on each pass, so the check does not hold on to a widget if the page is
  // built again.
  EXPECT_TRUE(Await([&] {
    auto* again = Control<QLineEdit>(window, kAddress);
    return again && again->text() == QStringLiteral("42");
  }, 10000));
  window->Close();
}

TEST_F(DeviceConfigLinkagePagesProgramTest, ThePanoramaSwitchAndLostFocusPagesShowTheDevicesChannels) {
  constexpr int kChannelList = 379;
  constexpr int kTitle = 878;
  CDevConfigDlg* window = OpenConfig();
  ASSERT_NE(window, nullptr);
  for (const char* node : {"Panorama Switch", "Lost Focus"}) {
    QComboBox* channels = nullptr;
    ASSERT_TRUE(ShowPage(window, node, [&] {
      auto* title = Control<QLabel>(window, kTitle);
      channels = Control<QComboBox>(window, kChannelList);
      // Both pages use the same control ids, so the title tells them apart. On the second turn the
      // first poll still sees "Panorama Switch" with its four channels; the title differs from
      // "Lost Focus", the condition fails, and ShowPage goes on to select the node.
      return title && title->text() == QString::fromLatin1(node) && channels && channels->count() == 4;
    }, std::string("DeviceConfigNo_") + node));
    EXPECT_EQ(channels->itemText(0), QStringLiteral("Channel 01"));
    Save(window, std::string("DeviceConfig_") + node);
  }
  window->Close();
}

}  // namespace
}  // namespace tavix
