// The syslog and NTP pages' fields through their binding tables, on devsim over loopback:
// the syslog page never refuses (a port that does not read keeps the stored one), the NTP
// page refuses a bad value with its own prompt and sends nothing.
#include <QAbstractButton>

#include <cstring>
#include <string>
#include <vector>

#include "controls/paramdesk/pages/CNtpPage.h"
#include "controls/paramdesk/pages/CSyslogPage.h"
#include "sdk/devproto/ServiceLayouts.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"

namespace tavix::paramdesk::test {
namespace syslog_ntp_fields_test {
namespace {

namespace layout = devproto::layout;
constexpr uint16_t kNtpConfig = 29;
constexpr uint16_t kSyslogConfig = 81;

class SyslogNtpFieldsTest : public HostValueControlTest {
 protected:
  void StartLegacy(const std::function<void(devsim::DeviceServer&)>& change = {}) {
    devsim::DeviceProfile p = tavix::test::ConfigPageHost::DefaultProfile();
    p.deviceType = 5;
    p.protocolLevel = 5;
    Start(p, {}, change);
  }
  template <class Record>
  Record Stored(uint16_t command) {
    Record r{};
    auto bytes = device_->device().config().Get(command, devproto::kDeviceWide);
    if (!bytes) bytes = devsim::DefaultRecord(command, devproto::kDeviceWide, profile_);
    EXPECT_TRUE(bytes && bytes->size() == sizeof r);
    if (bytes && bytes->size() == sizeof r) std::memcpy(&r, bytes->data(), sizeof r);
    return r;
  }
  int Saves(uint16_t command) {
    int n = 0;
    for (const std::string& entry : device_->device().trace())
      n += entry.rfind("set config " + std::to_string(command), 0) == 0;
    return n;
  }
  void Save(ui::CDialogControls& page, int id) {
    auto* button = page.Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr);
    button->click();
  }
};

TEST_F(SyslogNtpFieldsTest, SyslogKeepsTheStoredPortForOneThatDoesNotRead) {
  struct Case {
    const char* typed;
    int32_t saved;
  };
  // A number past the range never stays in the edit: its live clamp holds it to 65535.
  const Case cases[] = {{"", 514}, {"abc", 514}, {"70000", 65535}, {"1514", 1514}, {"0", 0}};
  StartLegacy();
  auto* page = OpenPage<CSyslogPage>(*ctrl_, "SYSLOG", 23);
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Save(*page, CSyslogPage::kRefresh);
    ASSERT_EQ(Stored<layout::SyslogRecord>(kSyslogConfig).port, 514) << "every case starts from the stored port";
    page->SetItemText(CSyslogPage::kPort, c.typed);
    modal_.ClearCalls();
    device_->device().ClearTrace();
    Save(*page, CSyslogPage::kSave);
    EXPECT_EQ(Saves(kSyslogConfig), 1) << "the page never refuses";
    EXPECT_EQ(Stored<layout::SyslogRecord>(kSyslogConfig).port, c.saved);
    EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
    // Back to the port every case starts from.
    page->SetItemText(CSyslogPage::kPort, "514");
    Save(*page, CSyslogPage::kSave);
  }
}

TEST_F(SyslogNtpFieldsTest, NtpRefusesABadValueWithItsPromptAndSendsNothing) {
  struct Case {
    int control;
    const char* typed;
    const char* prompt;
  };
  const Case cases[] = {
      {CNtpPage::kHost, "1.2.3", "Please enter a valid IP address."},
      {CNtpPage::kPort, "x", "Please enter an integer."},
      {CNtpPage::kInterval, "", "Please enter an integer."},
      {CNtpPage::kInterval, "abc", "Please enter an integer."},
  };
  // The address field in use, so that the host edit shows and checks an address.
  StartLegacy([this](devsim::DeviceServer& d) {
    auto bytes = devsim::DefaultRecord(kNtpConfig, devproto::kDeviceWide, profile_).value_or(std::vector<uint8_t>{});
    ASSERT_EQ(bytes.size(), sizeof(layout::NtpRecord));
    layout::NtpRecord r{};
    std::memcpy(&r, bytes.data(), sizeof r);
    r.addressKind = 0;
    std::strcpy(r.serverIp, "127.0.0.1");
    std::memcpy(bytes.data(), &r, sizeof r);
    d.config().Put(kNtpConfig, devproto::kDeviceWide, bytes);
  });
  auto* page = OpenPage<CNtpPage>(*ctrl_, "NTP", 20);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetItemText(CNtpPage::kHost), "127.0.0.1");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.control));
    Save(*page, CNtpPage::kRefresh);
    page->SetItemText(c.control, c.typed);
    modal_.ClearCalls();
    device_->device().ClearTrace();
    Save(*page, CNtpPage::kSave);
    EXPECT_EQ(Saves(kNtpConfig), 0);
    const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, c.prompt);
  }
  // A good form goes, and a refused one before it left the record as it was.
  Save(*page, CNtpPage::kRefresh);
  page->SetItemText(CNtpPage::kInterval, "30");
  Save(*page, CNtpPage::kSave);
  const auto r = Stored<layout::NtpRecord>(kNtpConfig);
  EXPECT_EQ(r.intervalMinutes, 30);
  EXPECT_STREQ(r.serverIp, "127.0.0.1");
}

}  // namespace
}  // namespace syslog_ntp_fields_test
}  // namespace tavix::paramdesk::test
