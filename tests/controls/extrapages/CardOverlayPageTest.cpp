// The card overlay page (type 523) over devsim: its lists from the device's modes and
// protocols, the renaming of "NONE" in the second mode, the channel boxes by the channel
// count, what a save leaves in configuration 68, and the dialogs "SET" opens: the serial
// port dialog and IP Set, each saving itself.
#include <QTemporaryDir>

#include <fstream>

#include "controls/extrapages/model/CardOverlayModel.h"
#include "controls/extrapages/pages/CCardOverlayPage.h"
#include "controls/extrapages/pages/CIpSetDlg.h"
#include "controls/extrapages/pages/CInterComDlg.h"
#include "controls/extrapages/pages/CSnifferExPage.h"
#include "controls/extrapages/pages/CSnifferPage.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "tests/controls/extrapages/CaptureFixture.h"

namespace tavix::extrapages::test {
namespace card_overlay_page_test {
namespace {

using P = CCardOverlayPage;
namespace capture = devproto::capture;
namespace layout = devproto::layout;

// A test puts the records it needs on the device between Start and OpenOverlay, because the page
// reads them as it is shown, then works the controls by id and checks what configuration 68 holds.
// "SET" runs its dialog inside the click, so a driver for that dialog is queued beforehand. Tests
// that loop over cases call Start and TearDown themselves; TearDown nulls the control and resets
// the device, so the framework's own call after the body finds nothing left to delete.
class CardOverlayPageTest : public CaptureFixture {
 protected:
  P* OpenOverlay() { return Open<P>(523, QSize(560, 440)); }
  static uint32_t Mask(const capture::CardOverlayRecord& r) { return r.channelMask; }
};

TEST_F(CardOverlayPageTest, ShowsTheDeviceModesProtocolsAndOverlay) {
  Start();
  P* page = OpenOverlay();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, P::kMode), (std::vector<std::string>{"COM", "NET"}));
  EXPECT_EQ(Items(*page, P::kProtocol), (std::vector<std::string>{"NONE", "POS1"}));
  EXPECT_EQ(Current(*page, P::kMode), "COM");
  EXPECT_EQ(Current(*page, P::kProtocol), "POS1");
  EXPECT_EQ(page->GetItemText(P::kSet), "Set Com");
  EXPECT_EQ(page->SetTarget(), cardoverlay::Target::Serial);
  EXPECT_EQ(Items(*page, P::kPosition), (std::vector<std::string>{"LeftTop", "LeftBottom", "RightTop", "RightBottom"}));
  EXPECT_EQ(Current(*page, P::kPosition), "LeftTop");
  EXPECT_EQ(page->IsDlgButtonChecked(P::kPreview), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kEncode), 0);
  // The 32 boxes have consecutive ids. The default profile has 4 channels, so boxes 0 to 3 show;
  // the device's mask ticks only 0 and 1, and the hidden boxes read as unticked.
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(Shown(*page, P::kFirstChannel + k), k < 4) << k;
    EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstChannel + k), k < 2 ? 1 : 0) << k;
  }
  Png(page, "card-overlay-page");
  // A Save of what was read leaves the record as it was.
  ExpectSaveKeeps(*page, P::kSave, 68);
}

// The mode list by the capability bits; the first item stores 2 whatever it is named.
TEST_F(CardOverlayPageTest, TheFirstModeItemStoresTwoAndTheCaptionFollowsTheItem) {
  struct Case {
    uint8_t bits;
    std::vector<std::string> modes;
  };
  for (const Case& c : {Case{0x01, {"NET"}}, Case{0x02, {"COM"}}, Case{0x03, {"COM", "NET"}}}) {
    SCOPED_TRACE(int{c.bits});
    Start();
    auto protocols = Read<capture::CardProtocolRecord>(67);
    protocols.modeBits = c.bits;
    Write(67, protocols);
    auto overlay = Read<capture::CardOverlayRecord>(68);
    overlay.mode = 1;  // the second item, which a one-mode list lacks
    Write(68, overlay);
    P* page = OpenOverlay();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Items(*page, P::kMode), c.modes);
    // With bits 0x01 or 0x02 the list has one item, so the stored 1 has nothing to select; index 0
    // exists in each of the three lists. For bits 0x01 that item is "NET", yet the button reads
    // "Set Com" and 2 is stored.
    Choose(*page, P::kMode, 0);
    EXPECT_EQ(page->GetItemText(P::kSet), "Set Com");
    Click(*page, P::kSave);
    EXPECT_EQ(Read<capture::CardOverlayRecord>(68).mode, 2);
    TearDown();
  }
}

TEST_F(CardOverlayPageTest, BoxesBeyondTheChannelCountAreHiddenAndKeepTheirBits) {
  struct Case {
    int channels;
    int untick;  // box index
    uint32_t stored, saved;
  };
  // With 8 channels, boxes 0 to 7 show. Unticking box 0 turns the low byte 0x0F into 0x0E, and
  // bits 8 to 31, which have no visible box, come back from the record as read.
  const Case cases[] = {
      {8, 0, 0xFFFF0F0Fu, 0xFFFF0F0Eu},   // bits 8..31 kept as read
      {20, 2, 0x000F0007u, 0x000F0003u},  // only bit 2 cleared; 16..19 kept as ticked
      {40, 31, 0xFFFFFFFFu, 0x7FFFFFFFu}, // only 32 boxes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    Start();
    // The channel count comes from the system record, so it is replaced before the page opens;
    // Start alone would leave the profile's 4 channels.
    SetSystem(c.channels, 2);
    auto overlay = Read<capture::CardOverlayRecord>(68);
    overlay.channelMask = c.stored;
    Write(68, overlay);
    P* page = OpenOverlay();
    ASSERT_NE(page, nullptr);
    for (int k = 0; k < 32; ++k) EXPECT_EQ(Shown(*page, P::kFirstChannel + k), k < c.channels) << k;
    Click(*page, P::kFirstChannel + c.untick);
    // Taken after the box is unticked but before Save, so a click that already wrote to the device
    // would show no difference below and fail.
    const std::vector<uint8_t> before = Stored(68);
    Click(*page, P::kSave);
    EXPECT_EQ(Mask(Read<capture::CardOverlayRecord>(68)), c.saved);
    // One cleared bit changes one byte, for example 0xFF to 0x7F in the top byte with 40 channels.
    // A second changed byte would mean that Save touched something the operator did not.
    EXPECT_EQ(Differences(before, Stored(68)).size(), c.stored == c.saved ? 0u : 1u);
    if (c.channels == 8) Png(page, "card-overlay-8-channels");
    TearDown();
  }
}

// The device's "NONE" shows as "ATM/POS" in the second mode; "SET" then opens a sniffer
// page and the boxes go. The boxes were never shown with that protocol: a save keeps the
// channels of the record.
TEST_F(CardOverlayPageTest, TheSecondModeShowsNoneAsAtmPosAndASaveKeepsTheHiddenChannels) {
  Start();
  auto overlay = Read<capture::CardOverlayRecord>(68);
  overlay.mode = 1;
  // The copy below brings four letters and no terminator, so the field is cleared first; the zeros
  // end the string and remove what was left of the former name.
  std::memset(overlay.protocol, 0, sizeof overlay.protocol);
  std::memcpy(overlay.protocol, "NONE", 4);
  overlay.channelMask = 0x5;
  Write(68, overlay);
  P* page = OpenOverlay();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, P::kProtocol), (std::vector<std::string>{"ATM/POS", "POS1"}));
  EXPECT_EQ(Current(*page, P::kProtocol), "ATM/POS");
  EXPECT_EQ(page->GetItemText(P::kSet), "ATM/POS");
  EXPECT_EQ(page->SetTarget(), cardoverlay::Target::Sniffer);
  EXPECT_FALSE(Shown(*page, P::kChannelLabel));
  for (int k = 0; k < 32; ++k) EXPECT_FALSE(Shown(*page, P::kFirstChannel + k)) << k;
  Png(page, "card-overlay-atm-pos");
  Click(*page, P::kSave);
  const auto saved = Read<capture::CardOverlayRecord>(68);
  EXPECT_EQ(Mask(saved), 0x5u);
  EXPECT_STREQ(saved.protocol, "ATM/POS");
  // Back and forth renames the same entry and selects it each time.
  Choose(*page, P::kMode, 0);
  EXPECT_EQ(Items(*page, P::kProtocol), (std::vector<std::string>{"NONE", "POS1"}));
  EXPECT_EQ(Current(*page, P::kProtocol), "NONE");
  EXPECT_EQ(page->GetItemText(P::kSet), "Set Com");
  Choose(*page, P::kProtocol, 1);
  // The mode switch selects the renamed entry although "POS1" was chosen just before. "POS1" has
  // to be chosen again to reach "Set Net" and bring the channel boxes back.
  Choose(*page, P::kMode, 1);
  EXPECT_EQ(Current(*page, P::kProtocol), "ATM/POS");
  Choose(*page, P::kProtocol, 1);
  EXPECT_EQ(page->GetItemText(P::kSet), "Set Net");
  EXPECT_TRUE(Shown(*page, P::kFirstChannel + 3));
}

TEST_F(CardOverlayPageTest, ASaveWaitsTwoSecondsOnTheClockThenReadsOnce) {
  // Time stands at 1000 until the test advances it, so the end of the wait does not depend on how
  // fast the test runs.
  platform::ManualClock clock(1000);
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  Start();
  P* page = OpenOverlay();
  ASSERT_NE(page, nullptr);
  Click(*page, P::kEncode);
  Choose(*page, P::kPosition, 3);
  // Opening the page has already read 67 and 68; clearing the calls makes the counts below cover
  // only what happens from Save onwards.
  device_->ClearCalls();
  const std::vector<uint8_t> before = Stored(68);
  Click(*page, P::kSave);
  // Byte 44 holds the preview and encode flags, byte 45 the position. The position is stored one
  // higher than its list index, so "RightBottom", index 3, becomes 4.
  EXPECT_EQ(Differences(before, Stored(68)), (std::vector<size_t>{44, 45}));
  EXPECT_EQ(Stored(68)[44], capture::kOverlayPreview | capture::kOverlayEncode);
  EXPECT_EQ(Stored(68)[45], 4);
  EXPECT_FALSE(Enabled(*page, P::kSave));
  // At 1999 ms the wait is still one short, so the check must read nothing; the next millisecond
  // completes 2000 and allows the single read that enables Save again.
  clock.Advance(1999);
  page->CheckSaveWait();
  EXPECT_EQ(Reads(68), 0u);
  clock.Advance(1);
  page->CheckSaveWait();
  EXPECT_EQ(Reads(68), 1u);
  EXPECT_EQ(Reads(67), 0u) << "the modes are read once";
  EXPECT_TRUE(Enabled(*page, P::kSave));
  EXPECT_EQ(Current(*page, P::kPosition), "RightBottom");
  platform::SetClockSource(previous);
}

TEST_F(CardOverlayPageTest, UnreadRecordsShowTheMessageAndSaveNothing) {
  Start();
  // Both records are refused before the page opens, which gives one message for each failed read.
  device_->device().config().RefuseReads(67, true);
  device_->device().config().RefuseReads(68, true);
  P* page = OpenOverlay();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Operation failed!", "Operation failed!"}));
  EXPECT_TRUE(Items(*page, P::kMode).empty());
  EXPECT_FALSE(Enabled(*page, P::kSave));
  // Without modes there is no target, so "SET" must open nothing. No dialog driver is queued for
  // this click.
  EXPECT_EQ(page->SetTarget(), cardoverlay::Target::None);
  Click(*page, P::kSet);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::Dialog).empty());
  // The next showing tries the modes again.
  device_->device().config().RefuseReads(67, false);
  device_->device().config().RefuseReads(68, false);
  // Hiding and sending the show message again counts as a new showing. Modes that were read are
  // not read again after a save, but a failed read must not count as done, or the list would stay
  // empty.
  page->hide();
  page->PageMessage(0, 0);
  EXPECT_EQ(Items(*page, P::kMode), (std::vector<std::string>{"COM", "NET"}));
  EXPECT_TRUE(Enabled(*page, P::kSave));
}

// ---- the serial port dialog ----

class SerialDialogTest : public CardOverlayPageTest {
 protected:
  // Runs "SET" in the serial mode; the driver works the dialog.
  void RunSerial(const std::function<int(CInterComDlg&)>& drive) {
    P* page = OpenOverlay();
    ASSERT_NE(page, nullptr);
    // The first mode item makes "SET" lead to the serial port dialog, whatever mode the device
    // holds.
    Choose(*page, P::kMode, 0);
    // The driver must be queued before the click, because the dialog runs to its end inside it.
    // What the driver returns becomes the dialog's result; a dialog of another type ends with 0
    // instead of being used through a null pointer.
    modal_.QueueDialogDriver([&](QDialog* dialog) {
      auto* com = dynamic_cast<CInterComDlg*>(dialog);
      EXPECT_NE(com, nullptr);
      return com ? drive(*com) : 0;
    });
    // A test may run the dialog more than once, so the runs are counted from here. The check for
    // one more run matters: if the dialog never opened, the expectations inside the driver would
    // be skipped unnoticed.
    const size_t runs = modal_.CallsOf(ui::ModalKind::Dialog).size();
    Click(*page, P::kSet);
    ASSERT_EQ(modal_.CallsOf(ui::ModalKind::Dialog).size(), runs + 1);
  }
  // Each port's settings take 8 bytes from here, with stop bits at +1, parity at +2 and baud at
  // +3. Port one's baud at byte 1903 puts this offset at 1900, and port 2 therefore starts at
  // 1908.
  static constexpr size_t kPorts = offsetof(layout::CommConfigRecord, ports);
};

TEST_F(SerialDialogTest, ShowsTwoPortsAndTranslatedFunctionsAndStoresTheBaudOfPortOne) {
  QTemporaryDir folder;
  // The language path has to be set before Start, which hands it to the control. The stream below
  // is a temporary, so the file is flushed and closed by the time Start runs.
  language_ = folder.filePath("de.lng").toStdString();
  std::ofstream(language_) << "[String]\nProtocol=Protokoll\nTransparent=Durchgang\nNone=Keine\nSet Com=Schnittstelle\n";
  Start();
  const std::vector<uint8_t> before = Stored(6);
  // Starts at a value that is no dialog result, so Accepted below shows both that the driver ran
  // and that Save closed the dialog.
  int result = -1;
  RunSerial([&](CInterComDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Schnittstelle");
    EXPECT_EQ(Items(dialog, CInterComDlg::kPort), (std::vector<std::string>{"COM  01", "COM  02"}));
    EXPECT_EQ(Items(dialog, CInterComDlg::kFunction), (std::vector<std::string>{"Protokoll", "Durchgang"}));
    EXPECT_EQ(Items(dialog, CInterComDlg::kParity)[0], "Keine");
    EXPECT_EQ(Current(dialog, CInterComDlg::kBaud), "38400");
    Png(&dialog, "serial-port-dialog");
    Choose(dialog, CInterComDlg::kBaud, 3);  // 9600
    Click(dialog, CInterComDlg::kSave);
    result = dialog.result();
    return dialog.result();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(Differences(before, Stored(6)), std::vector<size_t>{1903});
  // The baud code is the list index plus 2: index 3, 9600 baud, is stored as 5.
  EXPECT_EQ(Stored(6)[1903], 5);
}

// A baud code without an item (1, 600 baud) and one stop bit stored as 1 (shown as "2")
// stay as they are unless the operator chooses otherwise; port 2's edits survive a
// switch to port 1 and back.
TEST_F(SerialDialogTest, CodesTheOperatorDidNotChooseAreKept) {
  Start();
  std::vector<uint8_t> comm = Stored(6);
  comm[kPorts + 8 + 1] = 1;  // port 2: stop bits
  comm[kPorts + 8 + 3] = 1;  // port 2: baud
  Put(6, comm);
  RunSerial([&](CInterComDlg& dialog) {
    Choose(dialog, CInterComDlg::kPort, 1);
    EXPECT_EQ(Current(dialog, CInterComDlg::kStopBits), "2");
    // Code 1 would be index -1 by the same rule, so the list selects nothing. Save must treat that
    // as not chosen and leave the code alone, not write a value worked out from the empty
    // selection.
    EXPECT_EQ(dialog.GetCurSel(CInterComDlg::kBaud), -1);
    Choose(dialog, CInterComDlg::kParity, 4);
    Choose(dialog, CInterComDlg::kPort, 0);
    Choose(dialog, CInterComDlg::kPort, 1);
    EXPECT_EQ(Current(dialog, CInterComDlg::kParity), "Space");
    Click(dialog, CInterComDlg::kSave);
    return dialog.result();
  });
  // Only port 2's parity differs, at 1900 + 8 + 2 = 1910. The stop bits shown as "2" and the baud
  // without a selection were not written back.
  EXPECT_EQ(Differences(comm, Stored(6)), std::vector<size_t>{kPorts + 8 + 2});
  EXPECT_EQ(Stored(6)[kPorts + 8 + 1], 1);
  EXPECT_EQ(Stored(6)[kPorts + 8 + 3], 1);
  // Chosen, they are written: one stop bit as 0.
  RunSerial([&](CInterComDlg& dialog) {
    Choose(dialog, CInterComDlg::kPort, 1);
    Choose(dialog, CInterComDlg::kStopBits, 0);
    Choose(dialog, CInterComDlg::kBaud, 0);
    Click(dialog, CInterComDlg::kSave);
    return dialog.result();
  });
  EXPECT_EQ(Stored(6)[kPorts + 8 + 1], 0);
  EXPECT_EQ(Stored(6)[kPorts + 8 + 3], 2);
}

TEST_F(SerialDialogTest, PortItemsFollowTheSerialPortsAndTheFunctionCount) {
  struct Case {
    int ports;
    int32_t functions;
    std::vector<std::string> portItems;
    size_t functionItems;
  };
  // The port list is the number of serial ports, at most two: 4 ports still give two items. The
  // last row shows that a function count of 0 empties both lists even though the device has 2
  // ports.
  const Case cases[] = {
      {1, 2, {"COM  01"}, 2},
      {4, 2, {"COM  01", "COM  02"}, 2},  // the record has two port settings
      {2, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ports);
    Start();
    SetSystem(4, c.ports);
    std::vector<uint8_t> comm = Stored(6);
    std::memcpy(&comm[offsetof(layout::CommConfigRecord, functionCount)], &c.functions, 4);
    Put(6, comm);
    RunSerial([&](CInterComDlg& dialog) {
      EXPECT_EQ(Items(dialog, CInterComDlg::kPort), c.portItems);
      EXPECT_EQ(Items(dialog, CInterComDlg::kFunction).size(), c.functionItems);
      Click(dialog, CInterComDlg::kSave);
      // Rejected is only the result reported for the run; Save was already pressed, so its effect
      // shows in the saves, which Start empties for each case.
      return QDialog::Rejected;
    });
    EXPECT_EQ(Saves().size(), c.portItems.empty() ? 0u : 1u) << "no port: Save does nothing";
    TearDown();
  }
}

TEST_F(SerialDialogTest, AFailedReadSaysSoAndDisablesSave) {
  Start();
  // Only record 6 is refused, so the overlay page opens normally and the single message comes from
  // the dialog's own read.
  device_->device().config().RefuseReads(6, true);
  RunSerial([&](CInterComDlg& dialog) {
    EXPECT_FALSE(Enabled(dialog, CInterComDlg::kSave));
    return QDialog::Rejected;
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Operation failed!"});
}

// ---- IP Set ----

TEST_F(CardOverlayPageTest, IpSetStoresTheSourceAddressAndPortAndNothingElse) {
  Start();
  P* page = OpenOverlay();
  ASSERT_NE(page, nullptr);
  Choose(*page, P::kMode, 1);
  EXPECT_EQ(Current(*page, P::kProtocol), "ATM/POS") << "the renamed entry is selected";
  // The mode switch leaves "ATM/POS" selected, whose "SET" leads to a sniffer page; IP Set needs
  // the other protocol.
  Choose(*page, P::kProtocol, 1);
  EXPECT_EQ(page->GetItemText(P::kSet), "Set Net");
  const std::vector<uint8_t> before = Stored(26);
  // Set only inside the driver: 70000 is above 65535, so the dialog must stay open and ask for no
  // save. False at the end could also mean that the driver never ran.
  bool refusedFirst = false;
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* ip = dynamic_cast<CIpSetDlg*>(dialog);
    EXPECT_NE(ip, nullptr);
    if (!ip) return 0;
    EXPECT_EQ(ip->GetItemText(CIpSetDlg::kSourceIp), "10.0.0.10");
    EXPECT_EQ(ip->GetItemText(CIpSetDlg::kSourcePort), "6000");
    EXPECT_EQ(ip->GetItemText(CIpSetDlg::kDestIp), "10.0.0.20");
    Png(ip, "ip-set-dialog");
    Type(*ip, CIpSetDlg::kSourcePort, "70000");
    Click(*ip, CIpSetDlg::kSave);
    refusedFirst = ip->isVisible() && Saves().empty();
    Type(*ip, CIpSetDlg::kSourceIp, "10.0.0.9");
    Type(*ip, CIpSetDlg::kSourcePort, "7000");
    Click(*ip, CIpSetDlg::kSave);
    return ip->result();
  });
  Click(*page, P::kSet);
  EXPECT_TRUE(refusedFirst);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Please enter an integer between 0 and 65535.");
  // "10.0.0.10" becomes "10.0.0.9" (bytes 11, 12); 6000 becomes 7000 (bytes 20, 21).
  EXPECT_EQ(Differences(before, Stored(26)), (std::vector<size_t>{11, 12, 20, 21}));
  const auto record = Read<capture::SnifferRecord>(26);
  EXPECT_STREQ(record.groups[0].sourceIp, "10.0.0.9");
  EXPECT_EQ(record.groups[0].sourcePort, 7000);
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::Dialog).at(0).result, QDialog::Accepted);
}

// "SET" of "ATM/POS": the first sniffer form closes after a save, the second stays.
TEST_F(CardOverlayPageTest, TheSnifferPopUpsCloseAfterASaveOnlyInTheFirstForm) {
  for (const bool ex : {false, true}) {
    SCOPED_TRACE(ex);
    std::map<std::string, std::string> values;
    // This configuration value selects the second sniffer form. Start replaces the whole set of
    // values, so the first pass runs without it.
    if (ex) values["PlayFunc/Insert_Sniffer_Ex"] = "1";
    Start(Profile(), values);
    auto overlay = Read<capture::CardOverlayRecord>(68);
    overlay.mode = 1;
    std::memset(overlay.protocol, 0, sizeof overlay.protocol);
    std::memcpy(overlay.protocol, "NONE", 4);
    Write(68, overlay);
    P* page = OpenOverlay();
    ASSERT_NE(page, nullptr);
    bool openAfterSave = false;
    std::string title;
    modal_.QueueDialogDriver([&](QDialog* dialog) {
      title = dialog->windowTitle().toStdString();
      EXPECT_TRUE(dialog->isWindow());
      if (ex) {
        auto* sniffer = dynamic_cast<CSnifferExPage*>(dialog);
        EXPECT_NE(sniffer, nullptr);
        if (!sniffer) return 0;
        Png(sniffer, "card-overlay-sniffer-ex-popup");
        Click(*sniffer, 237);
      } else {
        auto* sniffer = dynamic_cast<CSnifferPage*>(dialog);
        EXPECT_NE(sniffer, nullptr);
        if (!sniffer) return 0;
        Png(sniffer, "card-overlay-sniffer-popup");
        Click(*sniffer, 237);
      }
      // Read straight after Save and before the driver returns, since the run ends with the driver
      // and visibility would then no longer tell the two forms apart.
      openAfterSave = dialog->isVisible();
      return dialog->result();
    });
    Click(*page, P::kSet);
    EXPECT_EQ(title, "Sniffer") << "\"sniffer\", translated";
    EXPECT_EQ(openAfterSave, ex);
    // The first form saves record 26 for the whole device, channel -1; the second saves record 48
    // for channel 0.
    EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{ex ? 48 : 26, ex ? 0 : -1}}));
    // Once the run is over the page must not keep a pointer to the dialog.
    EXPECT_EQ(page->OpenDialog(), nullptr);
    TearDown();
  }
}

}  // namespace
}  // namespace card_overlay_page_test
}  // namespace tavix::extrapages::test
