// The network-service pages in the whole program: "Device Config" on a demonstration
// device shows devsim's time server on the NTP page, a port saved there reaches devsim's
// record and comes back in the reopened window, and the NAS page shows devsim's channels and week.
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "controls/paramdesk/pages/CNasPage.h"
#include "controls/paramdesk/pages/CNtpPage.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/ServiceLayouts.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;
using paramdesk::CNtpPage;

// Drives the pages through their real widgets and checks both ends, the text on screen and the
// record the simulator holds. OpenPage opens a window, keeps it in window_ and hands back one
// ready control; the tests look up further controls through window_ and close it themselves. The
// port test runs OpenPage a second time, so the value it sees at the end comes from a new window
// and not from the field it typed into.
class DeviceConfigServiceProgramTest : public test::DeviceConfigFixture {
 protected:
  // The control is looked up afresh on each call of the condition, since the page may not have
  // made it yet. Null means that no window opened or the control never became ready, so callers
  // assert before using it.
  template <class W>
  W* OpenPage(const char* node, int id, const std::function<bool(W*)>& ready) {
    window_ = OpenConfig();
    if (!window_) return nullptr;
    W* control = nullptr;
    const bool shown = ShowPage(window_, node, [&] {
      control = Control<W>(window_, id);
      return control && ready(control);
    }, std::string("DeviceConfigNo_") + node);
    return shown ? control : nullptr;
  }
  // A missing record, or one whose size differs from the struct, yields all zeros, which the time
  // zone check in the port test then catches.
  devproto::layout::NtpRecord Ntp() {
    devproto::layout::NtpRecord r{};
    const auto bytes = demo_->server(0).config().Get(29, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    if (bytes.size() == sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
    return r;
  }

  CDevConfigDlg* window_ = nullptr;
};

TEST_F(DeviceConfigServiceProgramTest, APortSavedOnTheNtpPageReachesTheDeviceAndComesBack) {
  auto* port = OpenPage<QLineEdit>("NTP", CNtpPage::kPort, [](QLineEdit* e) { return e->isEnabled() && !e->text().isEmpty(); });
  ASSERT_NE(port, nullptr);
  const devproto::layout::NtpRecord before = Ntp();
  ASSERT_EQ(before.timeZone, 13);
  EXPECT_EQ(port->text().toStdString(), std::to_string(before.port));
  auto* zone = Control<QComboBox>(window_, CNtpPage::kZone);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->currentText().toStdString(), "GMT+08:00");
  auto* host = Control<QLineEdit>(window_, CNtpPage::kHost);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->text().toStdString(), "127.0.0.1");
  // The new port must differ from the stored one (1123 gives 1124, anything else gives 1123), or
  // the wait after the save would pass without any save.
  const int wanted = before.port == 1123 ? 1124 : 1123;
  // Typing replaces selected text; without the selection the new digits would join the old port.
  port->selectAll();
  test::editinput::Type(port, QString::number(wanted));
  QWidget* save = Control(window_, CNtpPage::kSave);
  ASSERT_NE(save, nullptr);
  Save(window_, "DeviceConfigNtp");
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return Ntp().port == wanted; }, 15000));
  devproto::layout::NtpRecord expected = before;
  expected.port = wanted;
  const devproto::layout::NtpRecord after = Ntp();
  // Comparing all bytes also catches a save that disturbs the host or zone while storing the right
  // port.
  EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0) << "only the port changed";
  window_->Close();

  port = OpenPage<QLineEdit>("NTP", CNtpPage::kPort, [](QLineEdit* e) { return e->isEnabled() && !e->text().isEmpty(); });
  ASSERT_NE(port, nullptr);
  // OpenPage accepts any non-empty text, so the saved value is waited for separately.
  EXPECT_TRUE(Await([&] { return port->text().toStdString() == std::to_string(wanted); }, 10000));
  window_->Close();
}

TEST_F(DeviceConfigServiceProgramTest, TheNasPageShowsTheDevicesWeek) {
  using paramdesk::CNasPage;
  auto* channel = OpenPage<QComboBox>("NAS", CNasPage::kChannel, [](QComboBox* c) { return c->count() > 0; });
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->count(), 4) << "one item per channel of the demonstration device";
  EXPECT_NE(Control(window_, CNasPage::kBarBase), nullptr) << "Sunday's bar";
  QWidget* set = Control(window_, CNasPage::kSetBase);
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->isEnabled()) << "a channel is shown";
  Save(window_, "DeviceConfigNas");
  window_->Close();
}

}  // namespace
}  // namespace tavix
