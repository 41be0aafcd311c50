// The serial, merged serial, PTZ, DDNS and manual alarm control pages through the real
// manager, the host's command table and devsim on loopback: a Save of what was read
// leaves devsim's records as they were, edits change only their bytes, and records that
// were not read are neither shown nor saved.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/configkit/CMaskedBitmapStatic.h"
#include "controls/paramdesk/pages/CAlarmControlPage.h"
#include "controls/paramdesk/pages/CCommSettingPage.h"
#include "controls/paramdesk/pages/CMultiDdnsPage.h"
#include "controls/paramdesk/pages/CPtzPage.h"
#include "controls/paramdesk/pages/CSerialPortPage.h"
#include "platform/Log.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace device_pages_test {
namespace {

using namespace tavix::test::operate;

namespace layout = devproto::layout;
namespace L = lineparts;

// The command number follows the position of "Ptz" in the JSON name list, so it moves when that
// list is reordered. The record under it is a text kept per channel.
const uint16_t kPtzText = static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("Ptz"));
// A typed list has no fixed command of its own: it is stored under the list base plus its list
// type, and the expected writes below use the same sum.
constexpr uint16_t kOutputList = devproto::host::kTypedListBase + layout::kAlarmOutputList;
constexpr uint16_t kInputList = devproto::host::kTypedListBase + layout::kAlarmInputList;
constexpr uint16_t kModeList = devproto::host::kTypedListBase + layout::kOutputModeList;

// The common base of the profiles here: 8 channels, 4 alarm inputs, 2 alarm outputs and device
// type 5. The level matters to the alarm control page, which shows its inputs at level 4 and hides
// them at level 5.
devsim::DeviceProfile Legacy(uint32_t level) {
  devsim::DeviceProfile p = tavix::test::ConfigPageHost::DefaultProfile();
  p.channels = 8;
  p.alarmInputs = 4;
  p.alarmOutputs = 2;
  p.deviceType = 5;
  p.protocolLevel = level;
  return p;
}
// Function entry 30 is what moves the line settings out of record 6 and into one Ptz text per
// channel. The tests tell the two storages apart by the command written.
devsim::DeviceProfile PerChannel() {
  devsim::DeviceProfile p = Legacy(5);
  p.channels = 24;
  p.functionEntries[30] = 1;
  return p;
}
// 16 channels of which 8 are remote, so the PTZ page counts 16 - 8 = 8 local ones, and indexes 8
// to 15 can choose their type.
devsim::DeviceProfile RemoteChannels() {
  devsim::DeviceProfile p = Legacy(5);
  p.deviceType = 28;
  p.channels = 16;
  p.remoteChannels = 8;
  return p;
}

// The stored bytes are copied into a string first, because the parser takes a terminated text. A
// parse failure is recorded with EXPECT, as a function that returns a value cannot use ASSERT, so
// the caller still goes on with whatever the record holds.
webjson::records::PtzRecord ParsePtz(const std::vector<uint8_t>& text) {
  webjson::records::PtzRecord r{};
  std::string t(text.begin(), text.end());
  int32_t error = 0;
  EXPECT_TRUE(WEB_CLIENT_ParseData("Ptz", t.c_str(), &r, sizeof r, &error));
  return r;
}

class DevicePagesTest : public HostValueControlTest {
 protected:
  // Needs Start first, which makes the control. Hands back null when the node is not there exactly
  // once, or when its page is not both read and visible in time, so callers assert on it before
  // use.
  template <class Page>
  Page* Open(const char* node, int type) {
    return OpenPage<Page>(*ctrl_, node, type);
  }
  // Reads devsim's own store, not the page's copy. A record that is not there comes back as an
  // empty vector, so a caller that indexes the bytes relies on the record being stored.
  std::vector<uint8_t> Config(uint16_t command, int channel = devproto::kDeviceWide) {
    return device_->device().config().Get(command, channel).value_or(std::vector<uint8_t>{});
  }
  // Every record these pages write, by (command, channel).
  std::map<std::pair<uint16_t, int>, std::vector<uint8_t>> Records() {
    // Records the device does not hold are entered as empty vectors. Two snapshots of one profile
    // therefore have the same keys, and a record that a save newly creates stands out against its
    // empty entry.
    std::map<std::pair<uint16_t, int>, std::vector<uint8_t>> all;
    for (uint16_t command : {uint16_t{6}, uint16_t{12}, uint16_t{64}, kInputList, kOutputList, kModeList})
      all[{command, devproto::kDeviceWide}] = Config(command);
    // The channel count comes from the copy of the profile that Start keeps, so the snapshot fits
    // the device now running.
    for (int c = 0; c < profile_.channels; ++c) all[{kPtzText, c}] = Config(kPtzText, c);
    return all;
  }
};

// A "section/key" name as HostValue looks it up. With the value "1" the Comm Setting page takes
// the place of the separate RS232 and PTZ pages; without an entry the host answers an empty text.
const char* const kMerged = "CfgFunction/FUNC_Use_New_Merge_Comm";

// --- round trips ---

struct Profile {
  const char* name;
  // A plain function pointer, so the lambdas in the table must stay without captures. The profile
  // is built anew for each run and can be moved into the device.
  devsim::DeviceProfile (*make)();
  bool perChannel;
};
// The copy test picks entries 0 and 2 by index as its legacy and per-channel cases, so a new
// profile belongs at the end.
const Profile kProfiles[] = {
    {"legacy 8, level 5", [] { return Legacy(5); }, false},
    {"legacy 8, level 4", [] { return Legacy(4); }, false},
    {"per-channel 24", &PerChannel, true},
    {"type 28, remote channels", &RemoteChannels, false},
};

TEST_F(DevicePagesTest, SavingWhatWasReadLeavesEveryRecordAsItWas) {
  struct PageRow {
    const char* node;
    int type;
    bool merged;
    int save;  // the button that saves
    // Expected writes as command to count. The merged page saves ports and lines separately: in
    // the legacy layout both parts live in record 6, which is written twice, while a per-channel
    // device gets record 6 once and the shown channel's text once.
    std::map<int, int> legacyWrites, perChannelWrites;
  };
  const int ptz = kPtzText;
  const PageRow pages[] = {
      {"RS232", 13, false, CSerialPortPage::kSave, {{6, 1}}, {{6, 1}}},
      {"Comm Setting", 14, true, CCommSettingPage::kSave, {{6, 2}}, {{6, 1}, {ptz, 1}}},
      {"PTZ", 26, false, CPtzPage::kSave, {{6, 1}}, {{ptz, 1}}},
      {"MUL-DDNS", 17, false, CMultiDdnsPage::kSave, {{12, 1}}, {{12, 1}}},
      {"ALARM CONTROL", 33, false, CAlarmControlPage::kApplyOutputs, {{kModeList, 1}}, {{kModeList, 1}}},
  };
  for (const Profile& profile : kProfiles) {
    for (const PageRow& row : pages) {
      SCOPED_TRACE(std::string(profile.name) + " / " + row.node);
      // The merge switch is set just for the merged row, because the RS232 and PTZ pages are not
      // made while it is on.
      Start(profile.make(), row.merged ? std::map<std::string, std::string>{{kMerged, "1"}}
                                       : std::map<std::string, std::string>{});
      // A fatal failure inside Start returns from Start alone, so it has to be asked for here
      // before the control is used.
      if (HasFatalFailure()) return;
      // The snapshot and the cleared trace both come before the page is opened. A write made while
      // the page merely loads would therefore be counted too.
      const auto before = Records();
      device_->device().ClearTrace();
      auto* page = Open<CParamPage>(row.node, row.type);
      ASSERT_NE(page, nullptr);
      Click(*page, row.save);
      EXPECT_EQ(Boxes("Operation failed!"), 0u);
      const auto after = Records();
      // Both maps come from Records under the same profile, so every key of the first is in the
      // second and at() does not throw.
      for (const auto& [key, bytes] : before)
        EXPECT_EQ(Differences(bytes, after.at(key)), std::vector<size_t>{}) << "command " << key.first << " channel " << key.second;
      EXPECT_EQ(Writes(), profile.perChannel ? row.perChannelWrites : row.legacyWrites);
      // Ends this device and control so that the next round starts on fresh ones. The framework's
      // own TearDown afterwards finds no device and returns early, so calling it by hand here is
      // allowed.
      TearDown();
    }
  }
}

// --- serial lines and PTZ ---

TEST_F(DevicePagesTest, ABaudChangeOnChannelFiveChangesOneByteOfTheLegacyRecord) {
  Start(Legacy(5));
  auto* page = Open<CPtzPage>("PTZ", 26);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, L::kChannel).size(), 8u);
  EXPECT_EQ(Items(*page, L::kProtocol), (std::vector<std::string>{"PELCOD", "PELCOP", "PELCOASCII", "DH-SD1"}));
  // Channel index 0 stores protocol 2, PELCOASCII, which has the matrix id row. Index 5 stores 5 %
  // 4 = 1, PELCOP, so the row goes away when that channel is chosen below.
  EXPECT_TRUE(Shown(*page, L::kMatrixId)) << "channel 1 drives the matrix protocol";
  EXPECT_EQ(page->GetItemText(L::kMatrixId), "3");
  const auto before = Config(6);
  Choose(*page, L::kChannel, 5);
  EXPECT_FALSE(Shown(*page, L::kMatrixId));
  EXPECT_EQ(page->Item<QComboBox>(CPtzPage::kBaud)->currentText().toStdString(), "9600");
  // The number is the stored baud code, not the position in the list: the channel goes from code
  // 5, shown as 9600, to code 6.
  ChooseData(*page, CPtzPage::kBaud, 6);
  Save(page, "ptz-page");
  Click(*page, CPtzPage::kSave);
  // Line entries are 8 bytes each, so channel index 5 starts 40 bytes into the lines, and the baud
  // code lies within that entry.
  const size_t baud = offsetof(layout::CommConfigRecord, lines) + 8 * 5 + offsetof(layout::PtzLineEntry, baudCode);
  EXPECT_EQ(Differences(before, Config(6)), std::vector<size_t>{baud});
  EXPECT_EQ(Config(6)[baud], 6);
}

// A per-channel save is driven by the page's marks: showing a channel marks it, and the save sends
// the text of each marked channel. Channel 0 counts because the page opens on it.
TEST_F(DevicePagesTest, APerChannelBaudChangeSendsOnlyTheVisitedChannelsTexts) {
  Start(PerChannel());
  auto* page = Open<CPtzPage>("PTZ", 26);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, L::kChannel).size(), 24u);
  const auto before = Records();
  Choose(*page, L::kChannel, 5);
  EXPECT_EQ(page->Marks()[5], 1u);
  ChooseData(*page, CPtzPage::kBaud, 6);
  // Cleared after the edits and just before the click, so the count of 2 belongs to the save
  // alone.
  device_->device().ClearTrace();
  Click(*page, CPtzPage::kSave);
  EXPECT_EQ(Writes(), (std::map<int, int>{{kPtzText, 2}})) << "channels 0 and 5";
  const auto after = Records();
  for (const auto& [key, bytes] : before) {
    if (key == std::pair<uint16_t, int>{kPtzText, 5}) continue;
    // Channel 0 is sent as well, so its text must come back byte for byte as it was read.
    EXPECT_EQ(bytes, after.at(key)) << key.first << "/" << key.second;
  }
  // Channel 5 is compared as parsed records rather than as text. Putting the old baud code back
  // into the new record makes the comparison cover all the other fields at once.
  const auto was = ParsePtz(before.at({kPtzText, 5}));
  auto now = ParsePtz(after.at({kPtzText, 5}));
  EXPECT_EQ(now.baudCode, 6);
  now.baudCode = was.baudCode;
  EXPECT_EQ(std::memcmp(&was, &now, sizeof was), 0) << "only the baud changes";
}

// The copy goes from the shown channel 2 to the ticked channels 4 and 6, on both pages that edit
// lines and in both storages. Channels 0, 1, 3, 5 and 7 serve as the check that nothing else is
// touched.
TEST_F(DevicePagesTest, CopyWritesTheShownLineIntoEveryTickedChannel) {
  struct PageRow {
    const char* node;
    int type, baud;
    bool merged;
  };
  const PageRow pages[] = {{"PTZ", 26, CPtzPage::kBaud, false}, {"Comm Setting", 14, CCommSettingPage::kBaud, true}};
  std::vector<std::pair<PageRow, Profile>> cases;
  for (const PageRow& row : pages)
    for (const Profile& profile : {kProfiles[0], kProfiles[2]}) cases.emplace_back(row, profile);
  for (const auto& [row, profile] : cases) {
    SCOPED_TRACE(std::string(profile.name) + " / " + row.node);
    Start(profile.make(), row.merged ? std::map<std::string, std::string>{{kMerged, "1"}}
                                     : std::map<std::string, std::string>{});
    if (HasFatalFailure()) return;
    auto* page = Open<CParamPage>(row.node, row.type);
    ASSERT_NE(page, nullptr);
    // The merged page opens on the RS232 ports. The channel list and the line fields belong to its
    // RS485 mode, so that must be chosen first.
    if (row.merged) Choose(*page, CCommSettingPage::kMode, 1);
    Choose(*page, L::kChannel, 2);
    // Baud code 8 and address 77 are values no channel stores beforehand, so finding them in
    // channels 4 and 6 proves the copy. The protocol is left at channel 2's own value, 2.
    ChooseData(*page, row.baud, 8);
    page->SetItemText(L::kAddress, "77");
    // The driver must be queued before Copy is clicked, since the dialog opens inside that click.
    // A dialog of another class is rejected, which leaves nothing copied and makes the checks
    // below fail.
    modal_.QueueDialogDriver([](QDialog* dialog) {
      auto* copy = dynamic_cast<configkit::CChannelCopyDlg*>(dialog);
      if (!copy) return int(QDialog::Rejected);
      for (int k : {4, 6}) copy->CheckDlgButton(configkit::CChannelCopyDlg::kFirstChannel + k, 1);
      Click(*copy, platform::IDOK);
      return copy->result();
    });
    Click(*page, L::kCopy);
    // Copy changes the page's lines and Save sends them. This id is clicked on the merged page
    // too, so the test needs both pages to give their save button the same number.
    Click(*page, CPtzPage::kSave);
    for (int c = 0; c < 8; ++c) {
      const bool copied = c == 2 || c == 4 || c == 6;
      uint8_t baud = 0, address = 0, protocol = 0;
      if (profile.perChannel) {
        const auto r = ParsePtz(Config(kPtzText, c));
        baud = r.baudCode, address = static_cast<uint8_t>(r.address), protocol = static_cast<uint8_t>(r.protocolIndex);
        // Each channel's text carries its own list of protocol names. A copy brings over the
        // index, not the list, so the name at index 2 must still be there.
        if (copied) {
          EXPECT_EQ(std::string(r.protocols[2]), "PELCOASCII") << "the protocol list stays";
        }
      } else {
        const auto comm = Config(6);
        const size_t at = offsetof(layout::CommConfigRecord, lines) + 8 * static_cast<size_t>(c);
        // Within the 8-byte entry, byte 3 is the baud code, byte 4 the protocol index and byte 6
        // the address.
        baud = comm[at + 3], address = comm[at + 6], protocol = comm[at + 4];
      }
      // The other values are the profile's defaults: baud code 3 on channel 0 and 5 elsewhere,
      // address c + 1, protocol 2 on channel 0 and c % 4 elsewhere. Channel 4, for example, goes
      // from baud 5, address 5, protocol 0 to 8, 77 and 2.
      EXPECT_EQ(baud, copied ? 8 : (c == 0 ? 3 : 5)) << c;
      EXPECT_EQ(address, copied ? 77 : c + 1) << c;
      EXPECT_EQ(protocol, copied ? 2 : (c == 0 ? 2 : c % 4)) << c;
    }
    TearDown();
  }
}

TEST_F(DevicePagesTest, RemoteChannelsOfferTheirTypeAndKeepTheirLineWhenRemote) {
  Start(RemoteChannels());
  auto* page = Open<CPtzPage>("PTZ", 26);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->RemotePtz());
  EXPECT_EQ(page->LocalChannels(), 8);
  EXPECT_EQ(Items(*page, L::kChannel).size(), 16u);
  EXPECT_TRUE(Shown(*page, L::kPtzType));
  // The indexes sit on both sides of the border between local and remote: 7 is the last local
  // channel, 8 the first remote one. The loop ends on 15, and the rest of the test edits that
  // channel.
  for (int c : {0, 7, 8, 15}) {
    Choose(*page, L::kChannel, c);
    EXPECT_EQ(Enabled(*page, L::kPtzType), c >= 8) << c;
  }
  const auto before = Config(6);
  Choose(*page, L::kProtocol, 2);  // shown, not stored: the channel goes remote
  Choose(*page, L::kPtzType, 1);
  EXPECT_FALSE(Shown(*page, CPtzPage::kBaud));
  EXPECT_FALSE(Shown(*page, L::kProtocol));
  EXPECT_TRUE(Shown(*page, L::kMatrixId)) << "a matrix protocol keeps its row";
  Save(page, "ptz-page-remote");
  ChooseData(*page, CPtzPage::kBaud, 2);  // hidden and not stored
  Click(*page, CPtzPage::kSave);
  // Channel 15's entry starts 8 * 15 = 120 bytes into the lines. Its type byte alone may differ:
  // the protocol and baud chosen above must not reach the record.
  const size_t entry = offsetof(layout::CommConfigRecord, lines) + 8 * 15;
  EXPECT_EQ(Differences(before, Config(6)), std::vector<size_t>{entry + offsetof(layout::PtzLineEntry, ptzType)});
}

TEST_F(DevicePagesTest, TheMergedPageRefusedItsPortsShowsAndSavesOnlyTheLines) {
  // A record of another size: the host refuses what the device answers.
  Start(PerChannel(), {{kMerged, "1"}}, [](devsim::DeviceServer& server) {
    // Start runs this before it makes the control, so the page's first read already meets the
    // 4-byte record.
    server.config().Put(6, devproto::kDeviceWide, {1, 2, 3, 4});
  });
  auto* page = Open<CCommSettingPage>("Comm Setting", 14);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->PortsRead());
  EXPECT_TRUE(page->LinesRead());
  // With the ports unread, RS485 is the single entry and sits at index 0. That is why ShownMode is
  // checked as a mode, and why the mode need not be chosen before the line fields are used.
  EXPECT_EQ(Items(*page, CCommSettingPage::kMode), (std::vector<std::string>{"RS485"}));
  EXPECT_EQ(page->ShownMode(), CCommSettingPage::kRs485);
  Choose(*page, L::kChannel, 3);
  ChooseData(*page, CCommSettingPage::kBaud, 4);
  device_->device().ClearTrace();
  Click(*page, CCommSettingPage::kSave);
  EXPECT_EQ(Writes(), (std::map<int, int>{{kPtzText, 2}})) << "channels 0 and 3, and nothing of the unread ports";
  EXPECT_EQ(Config(6), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(ParsePtz(Config(kPtzText, 3)).baudCode, 4);
  // Leaving out the part that was not read does not count as a failed save.
  EXPECT_EQ(Boxes("Operation failed!"), 0u);
}

TEST_F(DevicePagesTest, TheMergedPageMovesTheLineRowsAndEditsBothParts) {
  Start(Legacy(5), {{kMerged, "1"}});
  auto* page = Open<CCommSettingPage>("Comm Setting", 14);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, CCommSettingPage::kMode), (std::vector<std::string>{"RS232", "RS485"}));
  EXPECT_EQ(Items(*page, CCommSettingPage::kFunction), (std::vector<std::string>{"Protocol", "Transparent"}));
  EXPECT_EQ(Items(*page, CCommSettingPage::kPort), (std::vector<std::string>{"COM  01"}));
  // The height of one row, taken from two neighbouring rows, so the checks do not depend on pixel
  // values. In RS232 mode the data bits row comes right after the function row.
  const int pitch = page->GetDlgItem(CCommSettingPage::kFunction)->y() - page->GetDlgItem(CCommSettingPage::kPort)->y();
  EXPECT_EQ(page->GetDlgItem(CCommSettingPage::kDataBits)->y(), page->GetDlgItem(CCommSettingPage::kFunction)->y() + pitch);
  Save(page, "comm-setting-rs232");
  // The port's edit is made first and then left by switching to RS485. It must survive the switch,
  // because the one Save below is expected to store it together with the line's edit.
  Choose(*page, CCommSettingPage::kFunction, 1);
  Choose(*page, CCommSettingPage::kMode, 1);
  EXPECT_TRUE(Shown(*page, L::kChannel));
  EXPECT_FALSE(Shown(*page, CCommSettingPage::kPort));
  // The same data bits control serves both modes: here it has moved to two rows below the
  // protocol.
  EXPECT_EQ(page->GetDlgItem(CCommSettingPage::kDataBits)->y(), page->GetDlgItem(L::kProtocol)->y() + 2 * pitch);
  Save(page, "comm-setting-rs485");
  Choose(*page, L::kChannel, 2);
  Choose(*page, L::kProtocol, 0);
  EXPECT_FALSE(Shown(*page, L::kMatrixId));
  Choose(*page, L::kProtocol, 2);
  EXPECT_TRUE(Shown(*page, L::kMatrixId)) << "PELCOASCII";
  // Channel 2 stores protocol 2, so ending on 3 is a real change. Ending on 2 would leave the
  // protocol byte as it was, and one difference would be lacking.
  Choose(*page, L::kProtocol, 3);
  const auto before = Config(6);
  Click(*page, CCommSettingPage::kSave);
  const size_t function = offsetof(layout::CommConfigRecord, ports) + offsetof(layout::SerialPortEntry, function);
  const size_t protocol = offsetof(layout::CommConfigRecord, lines) + 8 * 2 + offsetof(layout::PtzLineEntry, protocolIndex);
  // Comparing vectors depends on order: the line's byte is expected ahead of the port's.
  EXPECT_EQ(Differences(before, Config(6)), (std::vector<size_t>{protocol, function}));
}

TEST_F(DevicePagesTest, TheSerialPageShowsPortValuesWithoutAnItemAsTheyAreAndKeepsThem) {
  // Port 0 stores one stop bit as 1 and baud code 0 (no item); the device type has
  // fixed lines.
  Start(Legacy(5), {}, [](devsim::DeviceServer& server) {
    devsim::ConfigStore& store = server.config();
    auto comm = store.Get(6, devproto::kDeviceWide).value();
    // In a port entry byte 1 holds the stop bits and byte 3 the baud code. Port 0 is the first
    // entry, so the offsets count from the start of the ports.
    comm[offsetof(layout::CommConfigRecord, ports) + 1] = 1;
    comm[offsetof(layout::CommConfigRecord, ports) + 3] = 0;
    store.Put(6, devproto::kDeviceWide, comm);
  });
  auto* page = Open<CSerialPortPage>("RS232", 13);
  ASSERT_NE(page, nullptr);
  // A stored 1 is shown as the item "2", and a save writes the shown item's value. The byte thus
  // goes from 1 to 2 without an edit, while the baud list with no selection leaves its 0 alone.
  EXPECT_EQ(page->Item<QComboBox>(CSerialPortPage::kStopBits)->currentText().toStdString(), "2");
  EXPECT_EQ(page->GetCurSel(CSerialPortPage::kBaud), -1) << "code 0 has no item";
  EXPECT_EQ(Items(*page, CSerialPortPage::kBaud).size(), 8u);
  Save(page, "rs232-page");
  const auto before = Config(6);
  Click(*page, CSerialPortPage::kSave);
  const size_t stop = offsetof(layout::CommConfigRecord, ports) + 1;
  EXPECT_EQ(Differences(before, Config(6)), std::vector<size_t>{stop}) << "the baud code stays 0";
  EXPECT_EQ(Config(6)[stop], 2);
}

TEST_F(DevicePagesTest, TheFixedLineDeviceGetsThreeBaudRatesAndReadOnlyLines) {
  devsim::DeviceProfile p = Legacy(5);
  p.deviceType = 16;
  // The profile goes in as a copy, so the same one can start the second device below.
  Start(p, {{kMerged, "1"}});
  auto* merged = Open<CCommSettingPage>("Comm Setting", 14);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(Items(*merged, CCommSettingPage::kBaud), (std::vector<std::string>{"2400", "4800", "9600"}));
  EXPECT_FALSE(Enabled(*merged, CCommSettingPage::kSave)) << "the merged page is read-only";
  EXPECT_FALSE(Enabled(*merged, CCommSettingPage::kDataBits));
  TearDown();
  // Started again without the switch, because the PTZ page does not exist beside the merged one.
  // The two pages differ for this device type: the merged page locks its Save, the PTZ page locks
  // the three line format fields and can still save.
  Start(p);
  auto* ptz = Open<CPtzPage>("PTZ", 26);
  ASSERT_NE(ptz, nullptr);
  EXPECT_EQ(Items(*ptz, CPtzPage::kBaud), (std::vector<std::string>{"2400", "4800", "9600"}));
  for (int id : {CPtzPage::kDataBits, CPtzPage::kStopBits, CPtzPage::kParity}) EXPECT_FALSE(Enabled(*ptz, id)) << id;
  EXPECT_TRUE(Enabled(*ptz, CPtzPage::kSave)) << "the PTZ page still saves";
}

TEST_F(DevicePagesTest, TheChannelListStopsAtThirtyTwo) {
  devsim::DeviceProfile p = Legacy(5);
  p.channels = 40;
  Start(p);
  auto* page = Open<CPtzPage>("PTZ", 26);
  ASSERT_NE(page, nullptr);
  // The device has 40 channels and the list is cut at 32. The last label shows that the first 32
  // are the ones kept.
  EXPECT_EQ(Items(*page, L::kChannel).size(), 32u);
  EXPECT_EQ(Items(*page, L::kChannel).back(), "Channel 32");
}

TEST_F(DevicePagesTest, WithoutTheMergeSwitchTheMergedPageIsNeverMade) {
  // Every node's page asked for, as choosing the node asks.
  auto chooseAll = [&] {
    ctrl_->UpdateTreeview(0, 0);
    // GetPageWnd makes the page for a node's type, whereas Existing, used in the checks, only
    // looks one up. Asking for each node in the tree is what gives the null results their meaning.
    for (QTreeWidgetItemIterator it(ctrl_->Tree()); *it; ++it) ctrl_->GetPageWnd(CTreeView::TypeOf(*it));
  };
  Start(Legacy(5));
  chooseAll();
  EXPECT_EQ(ctrl_->Pages().Existing(14), nullptr);
  EXPECT_NE(ctrl_->Pages().Existing(13), nullptr);
  EXPECT_NE(ctrl_->Pages().Existing(26), nullptr);
  TearDown();
  Start(Legacy(5), {{kMerged, "1"}});
  chooseAll();
  EXPECT_NE(ctrl_->Pages().Existing(14), nullptr);
  EXPECT_EQ(ctrl_->Pages().Existing(13), nullptr);
  EXPECT_EQ(ctrl_->Pages().Existing(26), nullptr);
}

TEST_F(DevicePagesTest, ARefusedSaveSaysSoAndAGoodOneShowsTheNotice) {
  // The switch turns on the notice after a good save, which the first half expects as exactly one
  // box.
  Start(Legacy(5), {{"CfgFunction/FUNC_Save_Notice", "1"}});
  auto* page = Open<CPtzPage>("PTZ", 26);
  ASSERT_NE(page, nullptr);
  modal_.ClearCalls();
  Click(*page, CPtzPage::kSave);
  auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("restart"), std::string::npos) << boxes[0].text;
  // After the logout the device refuses the write, so the same click ends in the error box and not
  // in the notice.
  device_->Logout();
  modal_.ClearCalls();
  Click(*page, CPtzPage::kSave);
  boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Operation failed!");
  EXPECT_EQ(boxes[0].caption, "Error!");
}

// --- manual alarm control ---

TEST_F(DevicePagesTest, TwelveOutputsOfferEightAndTheModeViewSendsOnlyTheModes) {
  devsim::DeviceProfile p = Legacy(5);
  p.alarmOutputs = 12;
  Start(p);
  auto* page = Open<CAlarmControlPage>("ALARM CONTROL", 33);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->ModeView());
  using A = CAlarmControlPage;
  EXPECT_EQ(page->GetItemText(A::kApplyOutputs), "Save");
  for (int k = 0; k < 12; ++k) {
    // Row 0 of the radio buttons is "All", so output k sits in row k + 1. The second number is the
    // mode's column.
    EXPECT_EQ(Shown(*page, A::RadioId(k + 1, 0)), k < 8) << k;
    EXPECT_EQ(Shown(*page, A::kFirstColumnNumber + k), k < 8) << k;
    EXPECT_FALSE(Shown(*page, A::kFirstToggle + k)) << k;
  }
  EXPECT_FALSE(Shown(*page, A::kInputGroup)) << "level 5";
  // Outputs 9..12 have no mode shown: "All" is set only by a click on it.
  EXPECT_EQ(page->IsDlgButtonChecked(A::RadioId(0, 0)), 0);
  // "All" reaches the hidden rows as well: row 12 is checked although just eight rows are shown.
  Click(*page, A::RadioId(0, 1));
  EXPECT_EQ(page->IsDlgButtonChecked(A::RadioId(12, 1)), 1);
  Click(*page, A::RadioId(3, 2));
  EXPECT_EQ(page->IsDlgButtonChecked(A::RadioId(0, 1)), 0) << "output 3 is stopped";
  Save(page, "alarm-control-modes");
  device_->device().ClearTrace();
  Click(*page, A::kApplyOutputs);
  EXPECT_EQ(Writes(), (std::map<int, int>{{kModeList, 1}}));
  const auto modes = Config(kModeList);
  // The mode list is a 4-byte head followed by 32-byte entries with the mode in byte 2. Output 3
  // is k = 2, at 4 + 64 + 2 = 70. Its column 2 is stored as 0, while column 1 is stored as 1.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(modes[4 + 32 * k + 2], k == 2 ? 0 : 1) << k;
}

TEST_F(DevicePagesTest, WithoutModesTheOutputsAreTogglesAndLevelFourShowsTheInputs) {
  devsim::DeviceProfile p = Legacy(4);
  p.alarmOutputs = 12;
  Start(p, {}, [](devsim::DeviceServer& server) {
    // The list is removed before the control reads the device. Without it the page falls back from
    // mode buttons to plain toggles.
    server.config().Remove(kModeList, devproto::kDeviceWide);
  });
  auto* page = Open<CAlarmControlPage>("ALARM CONTROL", 33);
  ASSERT_NE(page, nullptr);
  using A = CAlarmControlPage;
  ASSERT_FALSE(page->ModeView());
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Shown(*page, A::kFirstToggle + k), k < 8) << k;
  EXPECT_FALSE(Shown(*page, A::RadioId(1, 0)));
  EXPECT_TRUE(Shown(*page, A::kInputGroup));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(*page, A::kFirstInput + i), i < 4) << i;
  Save(page, "alarm-control-toggles");
  page->CheckDlgButton(A::kFirstToggle + 1, 1);
  page->CheckDlgButton(A::kFirstInput + 3, 1);
  device_->device().ClearTrace();
  Click(*page, A::kApplyOutputs);
  Click(*page, A::kApplyInputs);
  // Each of the two apply buttons sends its own list and leaves the other one alone.
  EXPECT_EQ(Writes(), (std::map<int, int>{{kOutputList, 1}, {kInputList, 1}}));
  // These entries are 4 bytes long after a 4-byte head, with the state in byte 2: output 2 is at 4
  // + 4 + 2 = 10 and input 4 at 4 + 12 + 2 = 18.
  EXPECT_EQ(Config(kOutputList)[4 + 4 * 1 + 2], 1);
  EXPECT_EQ(Config(kInputList)[4 + 4 * 3 + 2], 1);
  EXPECT_EQ(page->IsDlgButtonChecked(A::kFirstState + 1), 1) << "read back";
  // A refused apply says so and keeps the page's record; the tick stays.
  device_->Logout();
  modal_.ClearCalls();
  page->CheckDlgButton(A::kFirstToggle + 0, 1);
  Click(*page, A::kApplyOutputs);
  EXPECT_EQ(Boxes("Operation failed!"), 1u);
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).size(), 1u) << "no notice";
  EXPECT_EQ(page->Record().alarmOutState[0], 0);
  EXPECT_EQ(page->IsDlgButtonChecked(A::kFirstToggle + 0), 1);
}

TEST_F(DevicePagesTest, InfraredOutputsNeedTheWirelessEquipmentAndForgetTheirStates) {
  struct Case {
    uint32_t present, outputs;
    bool offered;
  };
  // The infrared kind needs both conditions, the equipment present and at least one output. The
  // second and third cases each take one of them away.
  for (const Case& c : {Case{1, 3, true}, Case{0, 3, false}, Case{1, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.present) + "/" + std::to_string(c.outputs));
    Start(Legacy(5), {}, [&](devsim::DeviceServer& server) {
      std::vector<uint8_t> wireless(48, 0);
      // Byte 0 of the state says whether the equipment is there and byte 8 how many outputs it
      // has. Just one byte of each is filled, so the case values must stay below 256.
      wireless[0] = static_cast<uint8_t>(c.present);
      wireless[8] = static_cast<uint8_t>(c.outputs);
      server.SetState(289, wireless);
    });
    if (HasFatalFailure()) return;
    auto* page = Open<CAlarmControlPage>("ALARM CONTROL", 33);
    ASSERT_NE(page, nullptr);
    using A = CAlarmControlPage;
    const auto kinds = Items(*page, A::kKind);
    EXPECT_EQ(kinds.size(), c.offered ? 2u : 1u);
    if (c.offered) {
      Choose(*page, A::kKind, 1);
      EXPECT_EQ(page->CurrentKind(), A::kInfraredOut);
      // Three outputs are reported, so toggles 0 to 2 are shown and toggle 3 is the first hidden
      // one.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(Shown(*page, A::kFirstToggle + k), k < 3) << k;
      EXPECT_FALSE(Shown(*page, A::RadioId(1, 0)));
      page->CheckDlgButton(A::kFirstToggle + 2, 1);
      device_->device().ClearTrace();
      Click(*page, A::kApplyOutputs);
      constexpr int kWireless = devproto::host::kTypedListBase + layout::kWirelessOutputList;
      EXPECT_EQ(Writes(), (std::map<int, int>{{kWireless, 1}}));
      // Output 3 is entry 2, with its state at 4 + 8 + 2 = 14.
      EXPECT_EQ(Config(kWireless)[4 + 4 * 2 + 2], 1);
      EXPECT_EQ(page->IsDlgButtonChecked(A::kFirstToggle + 2), 1) << "the tick stays";
      EXPECT_EQ(page->Record().wirelessOutState[2], 0) << "the page's copy is forgotten";
    }
    TearDown();
  }
}

TEST_F(DevicePagesTest, HiddenModesStillShowTheStatesAndSendTheModesAsRead) {
  Start(Legacy(5), {{"CfgFunction/FUNC_Alarmout_Hide", "1"}});
  auto* page = Open<CAlarmControlPage>("ALARM CONTROL", 33);
  ASSERT_NE(page, nullptr);
  using A = CAlarmControlPage;
  ASSERT_TRUE(page->ModeView());
  EXPECT_TRUE(Shown(*page, A::kModeLabel));
  EXPECT_TRUE(Shown(*page, A::kFirstState + 1));
  EXPECT_FALSE(Shown(*page, A::RadioId(1, 0)));
  EXPECT_FALSE(Shown(*page, A::kAllLabel));
  Save(page, "alarm-control-hidden-modes");
  const auto before = Config(kModeList);
  device_->device().ClearTrace();
  Click(*page, A::kApplyOutputs);
  // The list is still sent when its buttons are hidden. Unchanged bytes alone would not show that,
  // so the write is counted as well.
  EXPECT_EQ(Writes(), (std::map<int, int>{{kModeList, 1}}));
  EXPECT_EQ(Config(kModeList), before);
}

// --- DDNS ---

TEST_F(DevicePagesTest, TheDdnsPageEditsOneServiceAndCutsItsTexts) {
  std::vector<std::string> lines;
  std::mutex linesMutex;
  // The sink gathers every log line from here to the end of the test. The mutex is there because
  // lines may be logged from other threads than the test's.
  const platform::LogSink previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> lock(linesMutex);
    lines.push_back(line);
  });
  // Puts the old sink back even when an ASSERT leaves the test early. It is declared after the
  // lines and the mutex, so it is destroyed before them and the sink does not outlive what it
  // refers to.
  struct Restore {
    platform::LogSink sink;
    ~Restore() { platform::SetLogSink(sink); }
  } restore{previous};
  Start(Legacy(5));
  auto* page = Open<CMultiDdnsPage>("MUL-DDNS", 17);
  ASSERT_NE(page, nullptr);
  using D = CMultiDdnsPage;
  // The picture control draws its bitmap masked; the page never shows it.
  auto* picture = page->Item<QLabel>(D::kPicture);
  ASSERT_NE(picture, nullptr);
  int masks = 0;
  for (QObject* child : picture->children()) masks += dynamic_cast<configkit::CMaskedBitmapStatic*>(child) ? 1 : 0;
  EXPECT_EQ(masks, 1);
  EXPECT_FALSE(picture->isVisible());
  EXPECT_EQ(Items(*page, D::kServer), (std::vector<std::string>{"Private DDNS", "NO-IP DDNS", "Dyndns DDNS"}));
  EXPECT_EQ(page->GetItemText(D::kAddress), "127.0.0.1");
  EXPECT_EQ(page->GetItemText(D::kDomainLabel), "Domain Name");
  Save(page, "ddns-page");
  Choose(*page, D::kServer, 1);
  EXPECT_EQ(page->GetItemText(D::kDomainLabel), "Device Alias") << "service kind 3";
  std::string eleven;
  // One character of three UTF-8 bytes. Eleven make 33 bytes, and the field holds 30, so exactly
  // ten whole characters remain. The limit counts bytes, not characters.
  for (int i = 0; i < 11; ++i) eleven += "\xE4\xB8\xAD";
  page->Item<QLineEdit>(D::kAddress)->setText(QString::fromStdString(eleven));
  EXPECT_EQ(page->GetItemText(D::kAddress), eleven.substr(0, 30));
  page->Item<QLineEdit>(D::kUser)->setText(QString(40, 'u'));
  page->SetItemText(D::kAlive, "100");
  // The check is called directly instead of by leaving the field. 100 lies below the range 300 to
  // 65535 and is raised to its lower end.
  page->CheckAliveTime();
  EXPECT_EQ(page->GetItemText(D::kAlive), "300");
  EXPECT_EQ(page->GetItemText(D::kAliveRange), "300~65535");
  const auto before = Config(12);
  Click(*page, D::kSave);
  const auto after = Config(12);
  layout::DdnsConfigRecord r;
  // The size must match before the bytes are copied into the record, or the copy would read past
  // the stored data.
  ASSERT_EQ(after.size(), sizeof r);
  std::memcpy(&r, after.data(), sizeof r);
  EXPECT_EQ(std::string(r.services[1].server.serverAddress), eleven.substr(0, 30));
  EXPECT_EQ(std::string(r.services[1].server.userName), std::string(30, 'u'));
  // Each changed byte must lie in the second entry, from one entry size after the start of the
  // services up to two. The first service, shown when the page opened, must keep its bytes.
  for (size_t at : Differences(before, after)) {
    EXPECT_GE(at, offsetof(layout::DdnsConfigRecord, services) + sizeof(layout::DdnsServiceEntry));
    EXPECT_LT(at, offsetof(layout::DdnsConfigRecord, services) + 2 * sizeof(layout::DdnsServiceEntry)) << "service 2 only";
  }
  // A refused save says so; no log line carries a record's body.
  device_->Logout();
  modal_.ClearCalls();
  Click(*page, D::kSave);
  EXPECT_EQ(Boxes("Operation failed!"), 1u);
  // The sink is still in place at this point, so reading the lines takes the same lock as adding
  // them.
  std::lock_guard<std::mutex> lock(linesMutex);
  for (const std::string& line : lines) EXPECT_EQ(line.find("dvr-secret"), std::string::npos) << line;
}

TEST_F(DevicePagesTest, TwelveServicesListTen) {
  Start(Legacy(5), {}, [](devsim::DeviceServer& server) {
    devsim::ConfigStore& store = server.config();
    auto ddns = store.Get(12, devproto::kDeviceWide).value();
    // Byte 4 is raised to 12 and the record keeps its size. The list must stop at ten whatever
    // count the device reports.
    ddns[4] = 12;
    store.Put(12, devproto::kDeviceWide, ddns);
  });
  auto* page = Open<CMultiDdnsPage>("MUL-DDNS", 17);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, CMultiDdnsPage::kServer).size(), 10u);
}

}  // namespace
}  // namespace device_pages_test
}  // namespace tavix::paramdesk::test
