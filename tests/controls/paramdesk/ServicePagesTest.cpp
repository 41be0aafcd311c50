// The NTP, syslog, UPnP, matrix, spot output and NAS pages through the real manager, the
// host's command table and devsim on loopback: a Save of what was read leaves devsim's
// records as they were and writes each page's one record, and the pages' rules hold on
// the device's own records.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <map>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/configkit/CScheduleBarWnd.h"
#include "controls/paramdesk/pages/CMatrixPage.h"
#include "controls/paramdesk/pages/CMatrixSpotPage.h"
#include "controls/paramdesk/pages/CNasPage.h"
#include "controls/paramdesk/pages/CNtpPage.h"
#include "controls/paramdesk/pages/CSyslogPage.h"
#include "controls/paramdesk/pages/CUpnpMappingDlg.h"
#include "controls/paramdesk/pages/CUpnpPage.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/ServiceLayouts.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "tests/BuildPaths.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/PageDriving.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/RecordBytes.h"

namespace tavix::paramdesk::test {
namespace service_pages_test {
namespace {

using tavix::test::FromBytes;
using tavix::test::ToBytes;

using namespace tavix::test::operate;

namespace layout = devproto::layout;
namespace records = webjson::records;

// Each test starts the simulator with a profile, plants records through a hook, opens a page,
// drives its controls and reads the stored record back to see what a save did. Binary records are
// copied to and from structs, while the JSON ones go through the Parse and Text helpers. Writes
// counts the commands sent since the trace was cleared, and Boxes counts the message boxes with a
// given text. Start has to come first, as the page manager, the device and the stored profile
// belong to the running session. JSON commands are numbered from a base by the position of their
// name.
uint16_t Json(const char* name) { return static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf(name)); }
const uint16_t kSpotText = Json("SpotMatrix");
const uint16_t kNasText = Json("NAS");
constexpr uint16_t kUpnpText = devproto::extended::kCommandBase + devproto::extended::kUpnpText;
// Records are kept by command and channel key, and these two keys are distinct: command 15 holds
// different data under each. Reading with the wrong key gives another record or a default.
constexpr int kWide = devproto::kDeviceWide;
constexpr int kAll = devproto::kAllChannels;

// The plain device most tests use. Its NAS settings travel in a binary record rather than as text.
// The channel count is narrowed to eight bits, so it must stay below 256.
devsim::DeviceProfile Legacy(int channels = 8) {
  devsim::DeviceProfile p = tavix::test::ConfigPageHost::DefaultProfile();
  p.channels = static_cast<uint8_t>(channels);
  p.deviceType = 5;
  p.protocolLevel = 5;
  p.functionEntries[11] = 2;  // spot outputs
  return p;
}
// Builds on Legacy with 24 channels. With these entries set, the NAS page reads and writes the NAS
// text in place of record 15.
devsim::DeviceProfile PerChannel() {
  devsim::DeviceProfile p = Legacy(24);
  p.functionEntries[30] = 1;
  p.functionEntries[13] = 5;  // the protocols of per-channel storage
  return p;
}

// Stored text may carry zero padding, so parsing stops at the first zero, or at the end if there
// is none. A failed parse is reported but does not stop the test: the caller goes on with whatever
// the record then holds.
template <typename Record>
Record Parse(const char* name, const std::vector<uint8_t>& text) {
  Record r{};
  const std::string t(text.begin(), std::find(text.begin(), text.end(), uint8_t{0}));
  int32_t error = 0;
  EXPECT_TRUE(WEB_CLIENT_ParseData(name, t.c_str(), &r, sizeof r, &error)) << name;
  return r;
}
// Packs into a buffer of the largest size and cuts it at the terminator. The pad only ever
// lengthens: 300 bytes of text with a pad of 200 stay 300, with a pad of 500 they gain 200 zeros.
template <typename Record>
std::vector<uint8_t> Text(const char* name, const Record& r, size_t pad = 0) {
  std::string text(WEBJSON_MAX_TEXT, '\0');
  EXPECT_TRUE(WEB_CLIENT_PacketData(name, reinterpret_cast<const uint8_t*>(&r), sizeof r, text.data(), WEBJSON_MAX_TEXT));
  text.resize(std::strlen(text.c_str()));
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (pad > bytes.size()) bytes.resize(pad, 0);
  return bytes;
}

class ServicePagesTest : public HostValueControlTest {
 protected:
  // Some hooks read profile_ to build a default record, so the base class must have stored the new
  // profile before it calls change.
  void Start(devsim::DeviceProfile profile, std::map<std::string, std::string> values = {},
             const std::function<void(devsim::DeviceServer&)>& change = {}) {
    // Set after the caller's values are taken, so every session offers the UPnP page whatever the
    // test passed in.
    values["CfgFunction/FUNC_Show_Upnp"] = "1";
    HostValueControlTest::Start(std::move(profile), std::move(values), change);
  }
  template <class Page>
  Page* Open(const char* node, int type) {
    return OpenPage<Page>(*ctrl_, node, type);
  }
  // The device's record as it answers a read (a default is made when read).
  std::vector<uint8_t> Config(uint16_t command, int channel = kWide) {
    // A stored record wins over the default. Where neither exists the result is an empty vector,
    // so callers that need a record have to check for it.
    if (auto kept = device_->device().config().Get(command, channel)) return *kept;
    return devsim::DefaultRecord(command, channel, profile_).value_or(std::vector<uint8_t>{});
  }
  // Takes the device as an argument because the hooks are handed theirs by Start.
  void Put(devsim::DeviceServer& device, uint16_t command, int channel, std::vector<uint8_t> bytes) {
    device.config().Put(command, channel, std::move(bytes));
  }
  // Every record these pages read or write, and the login road's blocks 15 and 28.
  std::map<std::pair<uint16_t, int>, std::vector<uint8_t>> Records() {
    std::map<std::pair<uint16_t, int>, std::vector<uint8_t>> all;
    // Command 15 is listed twice on purpose, once for each channel key, so that a save landing
    // under the wrong key shows up as a difference.
    const std::pair<uint16_t, int> keys[] = {{29, kWide},       {81, kWide},       {kUpnpText, kAll}, {11, kWide},
                                             {kSpotText, kWide}, {15, kAll},       {80, kWide},      {kNasText, kWide},
                                             {15, kWide},        {28, kWide}};
    for (const auto& key : keys) all[key] = Config(key.first, key.second);
    return all;
  }
  // Runs the mapping dialog the next Add or Edit opens with the values, pressing "OK".
  void NextMapping(const std::string& name, int protocol, const std::string& internal, const std::string& external) {
    // Everything is captured by value: the driver runs at a later click, when this function and
    // its arguments are gone.
    modal_.QueueDialogDriver([=](QDialog* dialog) {
      auto* mapping = dynamic_cast<CUpnpMappingDlg*>(dialog);
      if (!mapping) return int(QDialog::Rejected);
      mapping->SetItemText(CUpnpMappingDlg::kName, name);
      mapping->SetCurSel(CUpnpMappingDlg::kProtocol, protocol);
      mapping->SetItemText(CUpnpMappingDlg::kInternalPort, internal);
      mapping->SetItemText(CUpnpMappingDlg::kExternalPort, external);
      // OnOk may refuse the input and leave the dialog without an accepted result. The driver then
      // returns Rejected, so the click that opened it always gets an answer.
      mapping->OnOk();
      return mapping->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
  }
};

// --- round trips ---

TEST_F(ServicePagesTest, SavingWhatWasReadLeavesEveryRecordAsItWasAndWritesThePagesRecord) {
  // One page on one kind of device. The last field maps each command expected on the wire to how
  // often it is written, so an extra write fails as surely as a missing one.
  struct Row {
    const char* name;
    const char* node;
    int type;
    int save;
    devsim::DeviceProfile (*profile)();
    std::map<std::string, std::string> values;
    std::map<int, int> writes;
  };
  // Legacy takes an argument and does not fit the plain function pointer in Row; lambdas without
  // captures convert to it.
  const auto legacy = [] { return Legacy(8); };
  const auto sixteen = [] { return Legacy(16); };
  const std::string naming = "CfgFunction/FUNC_Ftp_Set_Norvale", korvel = "CfgFunction/FUNC_Ftp_Set_Korvel";
  // The three NAS rows cover the three places its settings can live: record 15 on the plain
  // device, record 80 when both naming values are set, and the NAS text on a per-channel device.
  const Row rows[] = {
      {"NTP", "NTP", 20, CNtpPage::kSave, legacy, {}, {{29, 1}}},
      {"syslog", "SYSLOG", 23, CSyslogPage::kSave, legacy, {}, {{81, 1}}},
      {"UPnP", "UPNP", 22, CUpnpPage::kSave, legacy, {}, {{kUpnpText, 1}}},
      {"matrix, 8 channels", "MATRIX CONFIG", 28, CMatrixPage::kSave, legacy, {}, {{11, 1}}},
      {"spot, 8 channels", "MATRIX SPOT", 29, CMatrixSpotPage::kSave, legacy, {}, {{kSpotText, 1}}},
      {"spot, 16 channels", "MATRIX SPOT", 29, CMatrixSpotPage::kSave, sixteen, {}, {{kSpotText, 1}}},
      {"NAS on 15", "NAS", 18, CNasPage::kSave, legacy, {}, {{15, 1}}},
      {"NAS on 80 with naming", "NAS", 18, CNasPage::kSave, legacy, {{naming, "1"}, {korvel, "1"}}, {{80, 1}}},
      {"NAS per channel", "NAS", 18, CNasPage::kSave, &PerChannel, {}, {{kNasText, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Start(row.profile(), row.values);
    // A fatal assertion inside Start returns only from Start, so the test has to look for it
    // before using the session.
    if (HasFatalFailure()) return;
    const auto before = Records();
    for (const auto& [key, bytes] : before) {
      if (key.first == 15 && key.second == kWide) continue;  // the version block comes on demand
      EXPECT_FALSE(bytes.empty()) << key.first << "/" << key.second;
    }
    auto* page = Open<CParamPage>(row.node, row.type);
    ASSERT_NE(page, nullptr);
    // Login and loading the page have already produced traffic; clearing it leaves only what the
    // save sends.
    device_->device().ClearTrace();
    Click(*page, row.save);
    EXPECT_EQ(Boxes("Operation failed!"), 0u);
    // Comparing the whole set, not just the page's own record, catches a save that disturbs a
    // neighbour.
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(Writes(), row.writes);
    // Each row needs a fresh session. After the last row the framework calls TearDown once more,
    // so it has to tolerate a second call.
    TearDown();
  }
}

// --- NTP and syslog ---

TEST_F(ServicePagesTest, NtpShowsTheZoneOfItsIndex) {
  // The list runs through the zones east of Greenwich first and then the western ones, so index 13
  // is +08:00 while 20 is already -01:00.
  const std::pair<int, const char*> zones[] = {{9, "GMT+05:45"}, {20, "GMT-01:00"}, {13, "GMT+08:00"}, {32, "GMT-12:00"}};
  for (const auto& [index, zone] : zones) {
    SCOPED_TRACE(zone);
    // A structured binding cannot be captured directly before C++20, hence the copy under the same
    // name. value() throws if the record is missing, so the hook never edits a made-up one.
    Start(Legacy(), {}, [&, index = index](devsim::DeviceServer& d) {
      auto r = FromBytes<layout::NtpRecord>(d.config().Get(29, kWide).value());
      r.timeZone = index;
      Put(d, 29, kWide, ToBytes(r));
    });
    if (HasFatalFailure()) return;
    auto* page = Open<CNtpPage>("NTP", 20);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Item<QComboBox>(CNtpPage::kZone)->currentText().toStdString(), zone);
    // Indexes 0 to 32 make 33 entries, and the last zone tested is the final one.
    EXPECT_EQ(page->Item<QComboBox>(CNtpPage::kZone)->count(), 33);
    TearDown();
  }
}

// With address kind 1 the host field stands for the domain. The record also has a separate address
// field, which the page must carry through a save untouched.
TEST_F(ServicePagesTest, NtpDomainKindEditsTheDomainAndKeepsTheAddressAsRead) {
  Start(Legacy(), {}, [&](devsim::DeviceServer& d) {
    auto r = FromBytes<layout::NtpRecord>(d.config().Get(29, kWide).value());
    r.addressKind = 1;
    Put(d, 29, kWide, ToBytes(r));
  });
  auto* page = Open<CNtpPage>("NTP", 20);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(CNtpPage::kHost), "time.tavix.invalid");
  // Read after the page has loaded but before the edit, so any difference afterwards comes from
  // the save.
  const auto before = FromBytes<layout::NtpRecord>(Config(29));
  page->SetItemText(CNtpPage::kHost, "ntp.example.invalid");
  Click(*page, CNtpPage::kSave);
  const auto after = FromBytes<layout::NtpRecord>(Config(29));
  EXPECT_STREQ(after.serverDomain, "ntp.example.invalid");
  EXPECT_EQ(std::memcmp(after.serverIp, before.serverIp, sizeof after.serverIp), 0) << "the address field stays";
  EXPECT_EQ(after.addressKind, 1);
}

// The port is checked before anything is sent: the message box appears and the trace stays empty.
TEST_F(ServicePagesTest, NtpRefusesAnEmptyPortAndSendsNothing) {
  Start(Legacy());
  auto* page = Open<CNtpPage>("NTP", 20);
  ASSERT_NE(page, nullptr);
  page->SetItemText(CNtpPage::kPort, "");
  device_->device().ClearTrace();
  Click(*page, CNtpPage::kSave);
  EXPECT_EQ(Writes(), (std::map<int, int>{}));
  ASSERT_FALSE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).back().text, "Please enter an integer.");
}

TEST_F(ServicePagesTest, SyslogOffersSaveOnlyAfterARead) {
  // Refusing the read before the page opens leaves it with no record to show; only Refresh stays
  // usable.
  Start(Legacy(), {}, [](devsim::DeviceServer& d) { d.config().RefuseReads(81, true); });
  auto* page = Open<CSyslogPage>("SYSLOG", 23);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(*page, CSyslogPage::kSave));
  EXPECT_FALSE(Enabled(*page, CSyslogPage::kPort));
  EXPECT_TRUE(Enabled(*page, CSyslogPage::kRefresh));
  device_->device().ClearTrace();
  // Calling the handler directly gets past the disabled button and shows that the handler has its
  // own check.
  page->OnSave();  // as a stray click would
  EXPECT_EQ(Writes(), (std::map<int, int>{})) << "a zero record is never sent";
  // Once reads are answered again, a refresh alone brings the page back, with no need to reopen
  // it.
  device_->device().config().RefuseReads(81, false);
  Click(*page, CSyslogPage::kRefresh);
  EXPECT_TRUE(Enabled(*page, CSyslogPage::kSave));
  EXPECT_EQ(page->GetItemText(CSyslogPage::kPort), "514");
  page->SetItemText(CSyslogPage::kPort, "1514");
  Click(*page, CSyslogPage::kSave);
  const auto r = FromBytes<layout::SyslogRecord>(Config(81));
  EXPECT_EQ(r.port, 1514);
  // Only the port was edited; the address must come back as it was read.
  EXPECT_STREQ(r.serverAddress, "127.0.0.1");
}

// --- UPnP ---

TEST_F(ServicePagesTest, UpnpRefusesASecondTcpPortAndTakesTheSamePortOnUdp) {
  // The default record brings two mappings. External ports are compared per protocol, so TCP/8080
  // clashes with the first mapping while UDP/8080 becomes the third.
  Start(Legacy());
  auto* page = Open<CUpnpPage>("UPNP", 22);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Table().Size(), 2);
  NextMapping("web", 0, "81", "8080");  // the first mapping's TCP/8080
  Click(*page, CUpnpPage::kAdd);
  EXPECT_EQ(Boxes("the external port is being used!"), 1u);
  EXPECT_EQ(page->Table().Size(), 2);
  NextMapping("web", 1, "81", "8080");
  Click(*page, CUpnpPage::kAdd);
  EXPECT_EQ(page->Table().Size(), 3);
  // A selection of -1 leaves the protocol unset, which the mapping dialog refuses.
  NextMapping("none", -1, "1", "2");
  Click(*page, CUpnpPage::kAdd);
  EXPECT_EQ(Boxes("input error!"), 1u);
  Click(*page, CUpnpPage::kSave);
  const auto r = Parse<records::UpnpRecord>("UPNP", Config(kUpnpText, kAll));
  // Three entries are stored: the two from the device and the UDP one. Neither refused attempt
  // left a trace in the table.
  ASSERT_EQ(r.entryCount, 3u);
  EXPECT_STREQ(r.entries[2].protocol, "UDP");
  EXPECT_EQ(r.entries[2].externalPort, 8080u);
}

// Deletes the second mapping, then the first, and saves the empty table. The names cam and cam2
// share a beginning, so a row matched loosely by name would show.
TEST_F(ServicePagesTest, UpnpDeleteRemovesExactlyTheSelectedRowAndAnEmptyTableKeepsTheBox) {
  Start(Legacy(), {}, [&](devsim::DeviceServer& d) {
    records::UpnpRecord r{};
    r.enable = 1;
    r.entryCount = 2;
    for (int i = 0; i < 2; ++i) {
      r.entries[i].enable = 1;
      std::strcpy(r.entries[i].serviceName, i == 0 ? "cam" : "cam2");
      std::strcpy(r.entries[i].protocol, "TCP");
      // The two mappings get ports 80 and 81, so they do not clash with each other.
      r.entries[i].externalPort = r.entries[i].internalPort = 80u + static_cast<uint32_t>(i);
    }
    // The text is padded to the size this command uses on the device.
    Put(d, kUpnpText, kAll, Text("UPNP", r, devproto::extended::kUpnpTextSize));
  });
  auto* page = Open<CUpnpPage>("UPNP", 22);
  ASSERT_NE(page, nullptr);
  auto* list = page->Item<ui::ReportListView>(CUpnpPage::kList);
  ASSERT_EQ(list->GetItemCount(), 2);
  // Nothing is selected yet, so this click only brings up the message and both rows stay.
  Click(*page, CUpnpPage::kDelete);
  EXPECT_EQ(Boxes("please select a record at least!"), 1u);
  list->SetItemSelected(1, true);  // "cam2"
  Click(*page, CUpnpPage::kDelete);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemText(0, 1), "cam");
  // After the first deletion the remaining mapping has row 0, and the selection must use the new
  // number.
  list->SetItemSelected(0, true);
  Click(*page, CUpnpPage::kDelete);
  EXPECT_EQ(list->GetItemCount(), 0);
  ASSERT_EQ(page->IsDlgButtonChecked(CUpnpPage::kEnable), 1);
  Click(*page, CUpnpPage::kSave);
  const auto r = Parse<records::UpnpRecord>("UPNP", Config(kUpnpText, kAll));
  EXPECT_EQ(r.entryCount, 0u);
  EXPECT_EQ(r.enable, 1u) << "the box decides, not the table";
}

TEST_F(ServicePagesTest, UpnpShowsTenOfARecordCountingTwelveAndUntickingSavesTheMappingOff) {
  Start(Legacy(), {}, [&](devsim::DeviceServer& d) {
    records::UpnpRecord r{};
    // The count claims more than the ten entries that are filled. Trusting it would read past the
    // last of them, so the page has to cap it.
    r.entryCount = 12;
    for (int i = 0; i < 10; ++i) {
      r.entries[i].enable = 1;
      std::snprintf(r.entries[i].serviceName, sizeof r.entries[i].serviceName, "map%d", i);
      std::strcpy(r.entries[i].protocol, "TCP");
      r.entries[i].externalPort = 1000u + static_cast<uint32_t>(i);
    }
    Put(d, kUpnpText, kAll, Text("UPNP", r, devproto::extended::kUpnpTextSize));
  });
  auto* page = Open<CUpnpPage>("UPNP", 22);
  ASSERT_NE(page, nullptr);
  auto* list = page->Item<ui::ReportListView>(CUpnpPage::kList);
  EXPECT_EQ(list->GetItemCount(), 10);
  // At ten rows the page refuses before it opens the mapping dialog, which is why no driver is
  // queued here.
  Click(*page, CUpnpPage::kAdd);
  EXPECT_EQ(Boxes("the number of records must be less than 10"), 1u);
  // The tick in the first column is the mapping's own enable flag; unticking it keeps the row and
  // saves it switched off.
  list->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
  Click(*page, CUpnpPage::kSave);
  const auto r = Parse<records::UpnpRecord>("UPNP", Config(kUpnpText, kAll));
  // The save writes the number of rows shown, 10, and not the 12 it was given.
  EXPECT_EQ(r.entryCount, 10u);
  EXPECT_EQ(r.entries[3].enable, 0u);
  EXPECT_EQ(r.entries[4].enable, 1u);
}

// --- matrix ---

TEST_F(ServicePagesTest, TwoMatrixGroupsOnSixteenChannelsShowTwoRowsWithoutArrows) {
  Start(Legacy(16));
  auto* page = Open<CMatrixPage>("MATRIX CONFIG", 28);
  ASSERT_NE(page, nullptr);
  // All four possible groups are checked, so controls of groups that should be hidden are covered
  // as well. Sixteen channels fit on one page, hence no arrows.
  for (int g = 0; g < 4; ++g) {
    EXPECT_EQ(Shown(*page, CMatrixPage::kEnableBase + g), g < 2) << g;
    EXPECT_FALSE(Shown(*page, CMatrixPage::kFirstPageBase + g));
    EXPECT_FALSE(Shown(*page, CMatrixPage::kSecondPageBase + g));
    for (int j = 0; j < 32; ++j) EXPECT_EQ(Shown(*page, CMatrixPage::Button(g, j)), g < 2 && j < 16) << g << "/" << j;
  }
  EXPECT_EQ(page->IsDlgButtonChecked(CMatrixPage::Button(0, 0)), 1) << "group 1 holds the odd channels";
  EXPECT_EQ(page->IsDlgButtonChecked(CMatrixPage::Button(0, 1)), 0);
  EXPECT_EQ(page->IsDlgButtonChecked(CMatrixPage::kEnableBase + 1), 0);
  // Group 2 starts with the even channels and switched off. The two clicks add channel 1 and
  // enable it.
  Click(*page, CMatrixPage::Button(1, 0));
  Click(*page, CMatrixPage::kEnableBase + 1);
  Click(*page, CMatrixPage::kSave);
  const auto r = FromBytes<layout::MatrixConfigRecord>(Config(11));
  // 0xAAAA has bits 1, 3, 5 and so on set, which are channels 2, 4, 6 up to 16. Adding bit 0 gives
  // 0xAAAB.
  EXPECT_EQ(r.groups[1].channelMask, 0xAAAAu | 1u);
  EXPECT_EQ(r.groups[1].enable, 1);
  EXPECT_EQ(r.groups[4].reserved12[20], 0) << "the count the page was given is not written";
}

TEST_F(ServicePagesTest, ThirtyTwoChannelsPageThroughTheArrows) {
  devsim::DeviceProfile p = Legacy(32);
  p.functionEntries[30] = 1;
  Start(p);
  auto* page = Open<CMatrixPage>("MATRIX CONFIG", 28);
  ASSERT_NE(page, nullptr);
  // Paging depends on this state, so the test stops here if the profile did not produce it.
  ASSERT_TRUE(page->HighCapacity());
  EXPECT_EQ(page->PagingCount(), 32);
  EXPECT_TRUE(Shown(*page, CMatrixPage::kSecondPageBase));
  // A page holds sixteen buttons: the second arrow shows 16 to 31 and hides 0 to 15, the first
  // arrow reverses that. Buttons 15 and 16 are the edge between them.
  Click(*page, CMatrixPage::kSecondPageBase);
  EXPECT_FALSE(Shown(*page, CMatrixPage::Button(0, 0)));
  EXPECT_TRUE(Shown(*page, CMatrixPage::Button(0, 31)));
  Click(*page, CMatrixPage::kFirstPageBase);
  EXPECT_TRUE(Shown(*page, CMatrixPage::Button(0, 15)));
  EXPECT_FALSE(Shown(*page, CMatrixPage::Button(0, 16)));
}

TEST_F(ServicePagesTest, SpotButtonsFollowTheChannelCountAndSixOutputsStayWithinTheRecord) {
  Start(Legacy(8), {}, [&](devsim::DeviceServer& d) {
    auto r = Parse<records::SpotMatrixRecord>("SpotMatrix", d.config().Get(kSpotText, kWide).value());
    // The device claims six outputs, while the checks below cover the four the test expects to be
    // filled.
    r.spotCount = 6;
    Put(d, kSpotText, kWide, Text("SpotMatrix", r));
  });
  auto* page = Open<CMatrixSpotPage>("MATRIX SPOT", 29);
  ASSERT_NE(page, nullptr);
  // Buttons per row on eight channels. The last two rows have none, and choosing all must then
  // leave the mask of the last split empty.
  const int expected[] = {8, 2, 8, 0, 0};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(page->ShownButtons(r), expected[r]) << r;
  page->SetItemText(CMatrixSpotPage::kInterval, "3");
  // 3 is below the shortest interval and is raised to 5, which each of the four outputs then
  // stores.
  page->ClampInterval();
  EXPECT_EQ(page->GetItemText(CMatrixSpotPage::kInterval), "5");
  Click(*page, CMatrixSpotPage::kAllChoose);
  Click(*page, CMatrixSpotPage::kSave);
  const auto r = Parse<records::SpotMatrixRecord>("SpotMatrix", Config(kSpotText));
  for (int o = 0; o < 4; ++o) {
    EXPECT_EQ(r.spots[o].tourIntervalSec, 5) << o;
    // Choosing all sets one bit per button: eight buttons give 0xFF, two give 0x3.
    EXPECT_EQ(r.spots[o].splits[0].mask, 0xFFu) << o;
    EXPECT_EQ(r.spots[o].splits[2].mask, 0x3u) << o;
    EXPECT_EQ(r.spots[o].splits[4].mask, 0u) << o;
  }
}

TEST_F(ServicePagesTest, AFailedSpotSaveSaysSo) {
  Start(Legacy(8));
  auto* page = Open<CMatrixSpotPage>("MATRIX SPOT", 29);
  ASSERT_NE(page, nullptr);
  // The refusal is set after the page has loaded, so only the save fails and the single box
  // belongs to it.
  device_->device().config().RefuseWrites(kSpotText, true);
  Click(*page, CMatrixSpotPage::kSave);
  EXPECT_EQ(Boxes("Operation failed!"), 1u);
}

// --- NAS ---

TEST_F(ServicePagesTest, NasPeriodOfRegularAndAlarmFillsRowsZeroAndTwo) {
  // A period with several flags is painted once per flag, in the row of each. The rows are
  // regular, motion and alarm, and motion stays empty here.
  Start(Legacy(4), {}, [&](devsim::DeviceServer& d) {
    auto r = FromBytes<layout::NasConfigRecord>(devsim::DefaultRecord(15, kAll, profile_).value());
    r.schedules[0].days[1][0].alarm = 1;  // Monday 08:00-12:30, regular already
    Put(d, 15, kAll, ToBytes(r));
  });
  auto* page = Open<CNasPage>("NAS", 18);
  ASSERT_NE(page, nullptr);
  // This device offers just two protocols in the list.
  EXPECT_EQ(page->Item<QComboBox>(CNasPage::kProtocol)->count(), 2) << "FTP and NFS";
  const configkit::CScheduleBarWnd* monday = page->Bar(1);
  ASSERT_NE(monday, nullptr);
  for (int row = 0; row < 3; ++row) {
    uint32_t value = 0;
    const uint32_t colour = nas::kRowColours[row];
    const int painted = monday->CountValue(colour, row);
    // With two minutes to a cell, 08:00-12:30 is 135 cells, from 240 to 374. The alarm row also
    // has 20:00-24:00, another 120, which makes 255.
    EXPECT_EQ(painted, row == 1 ? 0 : (row == 0 ? 135 : 135 + 120)) << row;
    if (row == 1) continue;
    ASSERT_TRUE(monday->GetCell(240, row, &value));
    EXPECT_EQ(value, colour);
    ASSERT_TRUE(monday->GetCell(374, row, &value));
    EXPECT_EQ(value, colour);
    // The end of a period is exclusive: 12:30 is cell 375 and must not carry the colour.
    ASSERT_TRUE(monday->GetCell(375, row, &value));
    EXPECT_NE(value, colour);
  }
  Save(page, "nas-page");
}

TEST_F(ServicePagesTest, NasCopyReachesTheTickedChannelsOnly) {
  Start(Legacy(4), {}, [&](devsim::DeviceServer& d) {
    auto r = FromBytes<layout::NasConfigRecord>(devsim::DefaultRecord(15, kAll, profile_).value());
    // The mark is put on channel 0 alone, so it can reach another channel only through the copy.
    r.schedules[0].days[3][1].motion = 1;
    r.schedules[0].days[3][1].startHour = 1;
    Put(d, 15, kAll, ToBytes(r));
  });
  auto* page = Open<CNasPage>("NAS", 18);
  ASSERT_NE(page, nullptr);
  const auto before = FromBytes<layout::NasConfigRecord>(Config(15, kAll));
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* copy = dynamic_cast<configkit::CChannelCopyDlg*>(dialog);
    if (!copy) return int(QDialog::Rejected);
    // Channel numbers count from zero here, so channels 1 and 2 are ticked and 3 is left out.
    for (int k : {1, 2}) copy->CheckDlgButton(configkit::CChannelCopyDlg::kFirstChannel + k, 1);
    Click(*copy, platform::IDOK);
    return copy->result();
  });
  // The copy changes only the page's own data; the device sees it after Save.
  Click(*page, CNasPage::kCopy);
  Click(*page, CNasPage::kSave);
  const auto after = FromBytes<layout::NasConfigRecord>(Config(15, kAll));
  for (int c = 0; c < 4; ++c) {
    // Ticked channels must equal the source as it was, the others must equal themselves, channel 0
    // included.
    const auto& expected = (c == 1 || c == 2) ? before.schedules[0] : before.schedules[c];
    EXPECT_EQ(std::memcmp(&after.schedules[c], &expected, sizeof expected), 0) << c;
  }
  EXPECT_EQ(after.schedules[3].days[3][1].motion, 0);
}

// Opens with what the page makes of the NAS text, then saves twice: once unchanged and once with a
// new port.
TEST_F(ServicePagesTest, NasOnAPerChannelDeviceShowsItsTextAndAPortEditChangesOnlyThePort) {
  Start(PerChannel());
  auto* page = Open<CNasPage>("NAS", 18);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->IsDlgButtonChecked(CNasPage::kEnable), 1);
  EXPECT_EQ(helpers::GetIpText(page->Item<ui::IpAddressEdit>(CNasPage::kHostIp)), "127.0.0.1");
  EXPECT_EQ(page->GetItemText(CNasPage::kUser), "nas");
  EXPECT_EQ(page->GetItemText(CNasPage::kPassword), "nas-secret");
  EXPECT_EQ(page->GetItemText(CNasPage::kPort), "21");
  const configkit::CScheduleBarWnd* monday = page->Bar(1);
  ASSERT_NE(monday, nullptr);
  EXPECT_EQ(monday->CountValue(nas::kRowColours[0], 0), 135) << "08:00-12:30 regular";
  EXPECT_EQ(monday->CountValue(nas::kRowColours[2], 2), 120) << "20:00-24:00 alarm";
  // Kept as raw bytes, since the first save is compared byte for byte and the second field by
  // field after parsing.
  const std::vector<uint8_t> before = Config(kNasText);
  Click(*page, CNasPage::kSave);
  EXPECT_EQ(Config(kNasText), before) << "an unchanged save leaves the text byte for byte";
  page->SetItemText(CNasPage::kPort, "2121");
  Click(*page, CNasPage::kSave);
  EXPECT_EQ(Boxes("Operation failed!"), 0u);
  const auto was = Parse<webjson::records::NasRecord>("NAS", before);
  auto now = Parse<webjson::records::NasRecord>("NAS", Config(kNasText));
  EXPECT_EQ(now.port, 2121u);
  // The port has been checked by now. Setting it back lets one comparison cover all the other
  // fields.
  now.port = was.port;
  EXPECT_EQ(std::memcmp(&now, &was, sizeof now), 0) << "only the port changed";
}

// A failed read still shows the page's layout, but nothing that could edit or save a schedule that
// was never received.
TEST_F(ServicePagesTest, AFailedNasReadShowsTheScheduleRowsDisabled) {
  Start(PerChannel(), {}, [](devsim::DeviceServer& d) { d.config().RefuseReads(kNasText, true); });
  auto* page = Open<CNasPage>("NAS", 18);
  ASSERT_NE(page, nullptr);
  // The first and the last day's Set buttons stand for the whole row of seven.
  const int rows[] = {CNasPage::kChannel, CNasPage::kCopy, CNasPage::kFileSize, CNasPage::kSetBase,
                      CNasPage::kSetBase + 6};
  for (int id : rows) {
    EXPECT_TRUE(Shown(*page, id)) << id;
    EXPECT_FALSE(Enabled(*page, id)) << id;
  }
  ASSERT_NE(page->Bar(0), nullptr);
  EXPECT_TRUE(page->Bar(0)->isVisible());
  EXPECT_FALSE(Enabled(*page, CNasPage::kSave));
  Save(page, "nas-page-not-read");
}

TEST_F(ServicePagesTest, NasOffersSetOnlyWithAChannel) {
  Start(Legacy(4), {}, [&](devsim::DeviceServer& d) {
    // With byte 181 of this record at zero the page has no current channel and reports -1. If the
    // device holds no such record, 212 zero bytes serve instead, and the size is checked before
    // the write.
    auto system = d.config().Get(1, kWide).value_or(std::vector<uint8_t>(212, 0));
    if (system.size() > 181) system[181] = 0;
    Put(d, 1, kWide, system);
  });
  auto* page = Open<CNasPage>("NAS", 18);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->CurrentChannel(), -1);
  for (int d = 0; d < 7; ++d) EXPECT_FALSE(Enabled(*page, CNasPage::kSetBase + d)) << d;
  EXPECT_FALSE(Enabled(*page, CNasPage::kCopy));
  // Counting dialogs before and after the direct call shows that the handler itself refuses, not
  // just the disabled button.
  const size_t dialogs = modal_.CallsOf(ui::ModalKind::Dialog).size();
  page->OnSet(2);
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::Dialog).size(), dialogs) << "no period dialog without a channel";
}

// --- pictures ---

TEST_F(ServicePagesTest, EveryPageAndTheMappingDialogRenderLegibly) {
  // Both naming values are set, so the NAS picture shows the page with those controls in play.
  Start(Legacy(16), {{"CfgFunction/FUNC_Ftp_Set_Norvale", "1"}, {"CfgFunction/FUNC_Ftp_Set_Korvel", "1"}});
  const std::pair<const char*, int> pages[] = {{"NTP", 20},           {"SYSLOG", 23},      {"UPNP", 22},
                                               {"MATRIX CONFIG", 28}, {"MATRIX SPOT", 29}, {"NAS", 18}};
  for (const auto& [node, type] : pages) {
    auto* page = Open<CParamPage>(node, type);
    ASSERT_NE(page, nullptr) << node;
    std::string name = std::string("service-") + node;
    // The node names contain spaces, which are turned into hyphens for the picture names.
    std::replace(name.begin(), name.end(), ' ', '-');
    Save(page, name);
    if (type != 22) continue;
    auto* upnp = dynamic_cast<CUpnpPage*>(page);
    ASSERT_NE(upnp, nullptr);
    // The dialog is built on the page's own table for its first mapping. It is shown without
    // DoModal, so it needs no driver and returns at once.
    CUpnpMappingDlg dialog(upnp, PageContext{}, upnp->Table(), 0);
    dialog.show();
    Save(&dialog, "service-upnp-mapping");
    dialog.hide();
  }
}

}  // namespace
}  // namespace service_pages_test
}  // namespace tavix::paramdesk::test
