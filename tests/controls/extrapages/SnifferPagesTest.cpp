// The two sniffer pages (types 502 and 514) over devsim: groups shown and stored, the
// channels a group owns, the frame key check, the "Data" dialogs on a frame's fields,
// and what each form's save sends.
#include "controls/extrapages/model/SnifferModel.h"
#include "controls/extrapages/pages/CSnifferDataDlg.h"
#include "controls/extrapages/pages/CSnifferExPage.h"
#include "controls/extrapages/pages/CSnifferPage.h"
#include "controls/extrapages/pages/SnifferPageParts.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/controls/extrapages/CaptureFixture.h"

namespace tavix::extrapages::test {
namespace sniffer_pages_test {
namespace {

namespace sp = snifferparts;
namespace capture = devproto::capture;
using Saved = std::vector<std::pair<int32_t, int32_t>>;

class SnifferPageTest : public CaptureFixture {
 protected:
  // Opens either form at the same size through the fixture, with the page class and its type
  // number given together by the test.
  template <class Page>
  Page* OpenSniffer(int type) { return Open<Page>(type, QSize(580, 480)); }
  // Byte position of a zero-based group in the stored record, for tests that check raw bytes
  // instead of fields.
  static size_t GroupAt(int g) { return offsetof(capture::SnifferRecord, groups) + sizeof(capture::SnifferGroup) * g; }
};

TEST_F(SnifferPageTest, TheFirstFormShowsGroupOneAndSavesWhatItRead) {
  Start();
  auto* page = OpenSniffer<CSnifferPage>(502);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, sp::kGroup), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(page->ShownGroup(), 0);
  EXPECT_EQ(page->GetItemText(sp::kSourceIp), "10.0.0.10");
  EXPECT_EQ(page->GetItemText(sp::kDestPort), "8000");
  EXPECT_EQ(page->GetItemText(sp::kKeyIds[2]), "FRM3");
  EXPECT_EQ(page->GetItemText(sp::kOffsetIds[5]), "100");
  EXPECT_FALSE(Shown(*page, sp::kPosition));
  // The default profile has four channels: all 32 boxes are asked about, and only the first four
  // may show.
  for (int k = 0; k < 32; ++k) EXPECT_EQ(Shown(*page, sp::kFirstChannel + k), k < 4) << k;
  EXPECT_EQ(page->IsDlgButtonChecked(sp::kFirstChannel), 1);
  Png(page, "sniffer-page");
  // Taken before the group changes, so the comparison at the end also covers what leaving group 1
  // writes into the page's record.
  const std::vector<uint8_t> before = Stored(26);
  Choose(*page, sp::kGroup, 1);
  EXPECT_EQ(page->GetItemText(sp::kSourceIp), "10.0.0.11");
  EXPECT_EQ(page->IsDlgButtonChecked(sp::kFirstChannel + 1), 1);
  Click(*page, sp::kSave);
  EXPECT_EQ(Saves(), (Saved{{26, -1}}));
  // Showing two groups and saving without an edit must give back every byte as read, including
  // those the form has no control for.
  EXPECT_EQ(Differences(before, Stored(26)), std::vector<size_t>{});
}

TEST_F(SnifferPageTest, AChannelOwnedByOneGroupCannotBeTickedInAnother) {
  Start(Profile(8));
  auto record = Read<capture::SnifferRecord>(26);
  record.groups[0].channelMask = 1u << 4;  // channel 5 in group 1
  // Clears group 2's own channels, so that its saved mask can be compared with a single bit.
  record.groups[1].channelMask = 0;
  Write(26, record);
  auto* page = OpenSniffer<CSnifferPage>(502);
  ASSERT_NE(page, nullptr);
  // Channels and groups count from zero here: index 4 is channel 5, and owner 0 is group 1.
  EXPECT_EQ(page->Owners().Owner(4), 0);
  Choose(*page, sp::kGroup, 1);
  Click(*page, sp::kFirstChannel + 4);
  // The click has no lasting effect, because group 1 owns the channel.
  EXPECT_EQ(page->IsDlgButtonChecked(sp::kFirstChannel + 4), 0);
  Click(*page, sp::kFirstChannel + 5);  // a free channel goes to group 2
  EXPECT_EQ(page->IsDlgButtonChecked(sp::kFirstChannel + 5), 1);
  Click(*page, sp::kSave);
  const auto saved = Read<capture::SnifferRecord>(26);
  // Group 1 keeps its bit although the save started from group 2; the record is sent whole.
  EXPECT_EQ(saved.groups[0].channelMask, 1u << 4);
  EXPECT_EQ(saved.groups[1].channelMask, 1u << 5);
  // Group 1 gives channel 5 up; group 2 may then take it.
  Choose(*page, sp::kGroup, 0);
  Click(*page, sp::kFirstChannel + 4);
  Choose(*page, sp::kGroup, 1);
  Click(*page, sp::kFirstChannel + 4);
  // No save lies between giving up and taking: ownership follows the ticks on the page, not the
  // stored record.
  EXPECT_EQ(page->IsDlgButtonChecked(sp::kFirstChannel + 4), 1);
}

// Keys are printable characters without blanks; an empty key passes. A group left with
// a bad key is never sent, also when the save starts from another group.
TEST_F(SnifferPageTest, AFrameKeyWithABlankIsRefusedAndNeverSent) {
  Start();
  auto* page = OpenSniffer<CSnifferPage>(502);
  ASSERT_NE(page, nullptr);
  Type(*page, sp::kKeyIds[0], "A B");
  Click(*page, sp::kSave);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The key word is invalid, input it again!"});
  EXPECT_TRUE(Saves().empty());
  Choose(*page, sp::kGroup, 2);  // the message again; the change goes on
  EXPECT_EQ(page->ShownGroup(), 2);
  Click(*page, sp::kSave);
  // One box each for the first save, the change of group and the second save. The last shows that
  // the key of group 1 is checked even while group 3 is on screen.
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_TRUE(Saves().empty());
  Choose(*page, sp::kGroup, 0);
  Type(*page, sp::kKeyIds[0], "");
  Click(*page, sp::kSave);
  EXPECT_EQ(Saves(), (Saved{{26, -1}}));
  // The first frame begins at frames, and the byte 8 places into it must be zero once the key was
  // emptied.
  EXPECT_EQ(Stored(26)[GroupAt(0) + offsetof(capture::SnifferGroup, frames) + 8], 0);
}

TEST_F(SnifferPageTest, StoredFramesAreHeldToTheirRangesAndTypedOnesChecked) {
  Start();
  auto record = Read<capture::SnifferRecord>(26);
  // Both values are written straight into the device, past what the form accepts, to see how a
  // stored value is shown.
  record.groups[0].frames[1].length = 20;
  record.groups[0].frames[2].offset = 5000;
  Write(26, record);
  auto* page = OpenSniffer<CSnifferPage>(502);
  ASSERT_NE(page, nullptr);
  // Length 20 is shown as 16 and offset 5000 as 1460. The length shown is still above the 15 that
  // typing allows, so the save below is refused without any edit.
  EXPECT_EQ(page->GetItemText(sp::kLengthIds[1]), "16");
  EXPECT_EQ(page->GetItemText(sp::kOffsetIds[2]), "1460");
  Click(*page, sp::kSave);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter an integer between 0 and 15."});
  EXPECT_TRUE(Saves().empty());
  // A range refusal also keeps the group shown.
  Choose(*page, sp::kGroup, 3);
  EXPECT_EQ(page->ShownGroup(), 0);
  // The list's selection goes back too, so it keeps naming the group whose fields are on screen. A
  // bad key, by contrast, lets the change go on.
  EXPECT_EQ(page->GetCurSel(sp::kGroup), 0);
  Type(*page, sp::kLengthIds[1], "15");
  Click(*page, sp::kSave);
  const auto saved = Read<capture::SnifferRecord>(26);
  EXPECT_EQ(saved.groups[0].frames[1].length, 15);
  // The held value is what gets saved: the stored 5000 becomes 1460 though nobody typed in that
  // field.
  EXPECT_EQ(saved.groups[0].frames[2].offset, 1460);
}

TEST_F(SnifferPageTest, APageSaveWaitsOnTheClockThenReads) {
  // Installed before the page exists, so the page's save wait is measured on this clock from the
  // start.
  platform::ManualClock clock(1000);
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  Start();
  auto* page = OpenSniffer<CSnifferPage>(502);
  ASSERT_NE(page, nullptr);
  Type(*page, sp::kSourcePort, "6100");
  // Drops the read made on opening, so the count at the end holds only what follows the save.
  device_->ClearCalls();
  Click(*page, sp::kSave);
  EXPECT_EQ(Read<capture::SnifferRecord>(26).groups[0].sourcePort, 6100);
  EXPECT_TRUE(page->isVisible());
  clock.Advance(2000);
  // The clock went from 1000 to 3000, the full wait of 2000, so this check ends it and reads the
  // record once.
  page->CheckSaveWait();
  EXPECT_EQ(Reads(26), 1u);
  platform::SetClockSource(previous);
}

// The "Data" dialog edits the frame's fields in the page's record; the page's next save
// sends them. The first field's length reaches 28 only with the key column on.
TEST_F(SnifferPageTest, TheDataDialogEditsTheFieldsOfTheFrame) {
  struct Case {
    const char* keyColumn;
    bool keysShown;
    bool takes28;
  };
  // Only the value "1" turns the key column on; an empty value and "2" both leave it off, and with
  // it the length of 28.
  for (const Case& c : {Case{"", false, false}, Case{"1", true, true}, Case{"2", false, false}}) {
    SCOPED_TRACE(c.keyColumn);
    Start(Profile(), {{"CfgZeruzedire/Func_UAE_Ex", c.keyColumn}});
    auto* page = OpenSniffer<CSnifferPage>(502);
    ASSERT_NE(page, nullptr);
    bool refused = false;
    // Queued before the click, because the click opens the dialog and does not come back until the
    // driver has finished with it.
    modal_.QueueDialogDriver([&](QDialog* dialog) {
      auto* data = dynamic_cast<CSnifferDataDlg*>(dialog);
      EXPECT_NE(data, nullptr);
      if (!data) return 0;
      EXPECT_EQ(Shown(*data, CSnifferDataBase::kKeyIds[0]), c.keysShown);
      EXPECT_EQ(data->GetItemText(CSnifferDataBase::kTitleIds[0]), "Card");
      EXPECT_EQ(data->GetItemText(CSnifferDataBase::kOffsetIds[0]), "24");
      if (c.keysShown) Png(data, "sniffer-data-dialog");
      Type(*data, CSnifferDataBase::kLengthIds[0], "28");
      Click(*data, CSnifferDataBase::kApply);
      // Apply closes the dialog when it accepts the fields, so a dialog still visible means that
      // 28 was refused.
      refused = data->isVisible();
      // Typed and applied again whether or not 28 was taken, so each case ends with a stored
      // length of 20.
      Type(*data, CSnifferDataBase::kLengthIds[0], "20");
      Type(*data, CSnifferDataBase::kTitleIds[1], "Amount");
      if (c.keysShown) Type(*data, CSnifferDataBase::kKeyIds[1], "AMT");
      Click(*data, CSnifferDataBase::kApply);
      return data->result();
    });
    // The offset from the first button is the frame's index: this opens frame 1, the one checked
    // after the save.
    Click(*page, sp::kFirstData + 1);
    EXPECT_EQ(refused, !c.takes28);
    Click(*page, sp::kSave);
    const auto saved = Read<capture::SnifferRecord>(26);
    const capture::SnifferField& field = saved.groups[0].frames[1].fields[1];
    EXPECT_STREQ(field.title, "Amount");
    EXPECT_STREQ(field.key, c.keysShown ? "AMT" : "");
    EXPECT_EQ(saved.groups[0].frames[1].fields[0].length, 20);
    // Ends this case's device and page so that the next Start begins afresh. The framework calls
    // TearDown once more after the last case.
    TearDown();
  }
}

TEST_F(SnifferPageTest, ADataTitleLongerThanEightBytesLosesItsLastCharacters) {
  Start();
  auto* page = OpenSniffer<CSnifferPage>(502);
  ASSERT_NE(page, nullptr);
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* data = dynamic_cast<CSnifferDataDlg*>(dialog);
    if (!data) return 0;
    Type(*data, CSnifferDataBase::kTitleIds[2], "Betrag\xC3\xA4\xC3\xA4");  // 10 bytes
    // Six letters and two characters of two bytes each make 10 bytes. Dropping the last character
    // whole leaves 6 + 2 = 8, and no character is cut in half.
    EXPECT_EQ(data->GetItemText(CSnifferDataBase::kTitleIds[2]), "Betrag\xC3\xA4");
    Click(*data, platform::IDCANCEL);
    return data->result();
  });
  const std::vector<uint8_t> before = Stored(26);
  Click(*page, sp::kFirstData);
  Click(*page, sp::kSave);
  EXPECT_EQ(Differences(before, Stored(26)), std::vector<size_t>{}) << "Cancel changes nothing";
}

// ---- the second form ----

TEST_F(SnifferPageTest, TheSecondFormShowsItsGroupsAndSavesGroupOneAfterAnother) {
  Start();
  auto* page = OpenSniffer<CSnifferExPage>(514);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ShownGroup(), 0);
  EXPECT_EQ(page->IsDlgButtonChecked(CSnifferExPage::kDateScope), 1);
  EXPECT_EQ(page->GetItemText(CSnifferExPage::kProtocol), "POS1");
  EXPECT_FALSE(Shown(*page, CSnifferExPage::kNet));
  EXPECT_FALSE(Shown(*page, CSnifferExPage::kSerial));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Shown(*page, sp::kFirstChannel + k), k < 4) << k;
  // The second form has 16 channel boxes in all, so the next id has no control, where the first
  // form merely hides its spare ones.
  EXPECT_EQ(page->GetDlgItem(sp::kFirstChannel + 16), nullptr);
  Png(page, "sniffer-ex-page");
  Choose(*page, sp::kGroup, 2);
  EXPECT_EQ(page->GetItemText(sp::kSourceIp), "10.0.0.12");
  // The protocol field can be typed in only after its enable box is ticked, so the click has to
  // come before the text.
  EXPECT_TRUE(page->Item<QLineEdit>(CSnifferExPage::kProtocol)->isReadOnly());
  Click(*page, CSnifferExPage::kProtocolEnable);
  EXPECT_FALSE(page->Item<QLineEdit>(CSnifferExPage::kProtocol)->isReadOnly());
  Type(*page, CSnifferExPage::kProtocol, "POS2");
  const std::vector<uint8_t> group0 = Stored(48, 0);
  Click(*page, sp::kSave);
  // Each group is a record of its own, with the group's index as channel. The shown group goes
  // first and group 1 follows.
  EXPECT_EQ(Saves(), (Saved{{48, 2}, {48, 0}}));
  EXPECT_STREQ(Read<capture::SnifferExGroupRecord>(48, 2).protocol, "POS2");
  EXPECT_EQ(Read<capture::SnifferExGroupRecord>(48, 2).protocolEnable, 1);
  EXPECT_EQ(Differences(group0, Stored(48, 0)), std::vector<size_t>{}) << "group 1 was in network mode already";
  EXPECT_TRUE(Boxes().empty());
}

// Either send refused fails the save: a refused group 3 is not hidden by group 1's success.
TEST_F(SnifferPageTest, TheSecondFormFailsWhenEitherSendFails) {
  for (const auto& refused : {std::pair{48, 2}, std::pair{48, 0}}) {
    SCOPED_TRACE(refused.second);
    Start();
    refused_ = {refused};
    auto* page = OpenSniffer<CSnifferExPage>(514);
    ASSERT_NE(page, nullptr);
    Choose(*page, sp::kGroup, 2);
    Click(*page, sp::kSave);
    // The second send is tried even when the first was refused, so the trace is the same in both
    // cases.
    EXPECT_EQ(Saves(), (Saved{{48, 2}, {48, 0}}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Operation failed!", "Set DATA Failed!"}));
    // Cleared so that this case's refusal does not carry over into the next Start.
    refused_.clear();
    TearDown();
  }
}

TEST_F(SnifferPageTest, AGroupInSerialModeDisablesItsAddressesAndSavesAlone) {
  Start();
  auto group = Read<capture::SnifferExGroupRecord>(48, 1);
  group.snifferMode = 1;
  // Only group 2 is put into serial mode on the device; group 1 stays in network mode, so its
  // address fields are enabled when the form opens.
  Write(48, group, 1);
  auto* page = OpenSniffer<CSnifferExPage>(514);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Enabled(*page, sp::kSourceIp));
  Choose(*page, sp::kGroup, 1);
  for (int id : {sp::kSourceIp, sp::kSourcePort, sp::kDestIp, sp::kDestPort}) EXPECT_FALSE(Enabled(*page, id)) << id;
  Click(*page, sp::kSave);
  // Group 1 does not follow here, unlike the save of a group in network mode.
  EXPECT_EQ(Saves(), (Saved{{48, 1}}));
}

// The serial line listens as group 1 alone: the group list goes and comes back with the
// group it showed.
TEST_F(SnifferPageTest, TheSerialModeShowsGroupOneAloneAndTheNetworkModeTheGroupBefore) {
  Start();
  auto* page = OpenSniffer<CSnifferExPage>(514);
  ASSERT_NE(page, nullptr);
  Choose(*page, sp::kGroup, 2);
  Click(*page, CSnifferExPage::kSerial);
  EXPECT_FALSE(Shown(*page, sp::kGroup));
  EXPECT_EQ(page->ShownGroup(), 0);
  EXPECT_FALSE(Enabled(*page, sp::kSourceIp));
  Click(*page, sp::kSave);
  // Group 3 was chosen before the switch, but in serial mode only group 1 is sent, so group 3's
  // stored mode stays 0 below.
  EXPECT_EQ(Saves(), (Saved{{48, 0}}));
  EXPECT_EQ(Read<capture::SnifferExGroupRecord>(48, 0).snifferMode, 1);
  EXPECT_EQ(Read<capture::SnifferExGroupRecord>(48, 2).snifferMode, 0);
  Click(*page, CSnifferExPage::kNet);
  EXPECT_TRUE(Shown(*page, sp::kGroup));
  // The page remembered index 2 across the serial mode and shows that group again instead of
  // falling back to the first.
  EXPECT_EQ(page->ShownGroup(), 2);
  EXPECT_TRUE(Enabled(*page, sp::kSourceIp));
}

TEST_F(SnifferPageTest, AFailedReadOfTheSecondFormSaysGetDataFailed) {
  Start();
  device_->device().config().RefuseReads(48, true);
  auto* page = OpenSniffer<CSnifferExPage>(514);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Get DATA Failed!"});
  // With nothing read there is nothing valid to send, so Save stays disabled until a refresh
  // succeeds. Refresh itself keeps working.
  EXPECT_FALSE(Enabled(*page, sp::kSave));
  device_->device().config().RefuseReads(48, false);
  Click(*page, sp::kRefresh);
  EXPECT_TRUE(Enabled(*page, sp::kSave));
  // Still the box from the failed opening; the read that worked adds none.
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SnifferPageTest, TheSecondFormsDataDialogHasEightFieldsAndNoKeys) {
  Start();
  auto* page = OpenSniffer<CSnifferExPage>(514);
  ASSERT_NE(page, nullptr);
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* data = dynamic_cast<CSnifferDataExDlg*>(dialog);
    EXPECT_NE(data, nullptr);
    if (!data) return 0;
    // The key controls do not exist in this dialog at all, while the first form's dialog has them
    // and hides them.
    EXPECT_EQ(data->GetDlgItem(CSnifferDataBase::kKeyIds[0]), nullptr);
    EXPECT_NE(data->GetDlgItem(CSnifferDataBase::kTitleIds[7]), nullptr);
    Png(data, "sniffer-ex-data-dialog");
    // Index 7 is the last of the eight fields, and 1460 is the bound that too large stored offsets
    // are held to in the first form.
    Type(*data, CSnifferDataBase::kOffsetIds[7], "1460");
    Click(*data, CSnifferDataBase::kApply);
    return data->result();
  });
  Click(*page, sp::kFirstData + 5);
  Click(*page, sp::kSave);
  // Button 5 opened frame 5, and group 1 is the one shown on opening, so the edit lands in record
  // 0.
  EXPECT_EQ(Read<capture::SnifferExGroupRecord>(48, 0).frames[5].fields[7].offset, 1460);
}

}  // namespace
}  // namespace sniffer_pages_test
}  // namespace tavix::extrapages::test
