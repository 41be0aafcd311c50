// The rules of the platform access pages beyond their fields, over devsim: the ACS page
// and the mobile identity, stored values no list entry stands for, 16-bit ranges, what a
// text block refuses, a text that does not read, the register-state and GPS checks, the
// channel tables, password edits; and the pages' pictures.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
#include "controls/extrapages/pages/AccessTemplates.h"
#include "sdk/devproto/AccessLayouts.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/controls/extrapages/PlatformPageFixture.h"
#include "tests/support/Artefacts.h"
#include "tests/support/PageDriving.h"

namespace tavix::extrapages::test {
namespace access_pages_test {
namespace {

namespace fs = std::filesystem;
using Bytes = ui::RecordBytes;

class AccessPagesTest : public PlatformPageFixture {
 protected:
  // Gives null when the page opened for this type is not a CPlatformPage, so tests should assert
  // the result before using it.
  CPlatformPage* Page(int type) { return dynamic_cast<CPlatformPage*>(Open(type)); }
  // Message boxes are recorded in the order they appeared, so back() is the latest one.
  std::vector<ui::ModalCall> Boxes() const { return modal_.CallsOf(ui::ModalKind::MessageBox); }
  // Counts recorded host calls that match in all three values. Kind 'g' is a read and 's' a save,
  // and `channel` carries the page type, such as 45 for the mobile identity.
  int Calls(char kind, int32_t command, int32_t channel) const {
    int n = 0;
    for (const auto& call : host_.calls()) n += call.kind == kind && call.command == command && call.channel == channel;
    return n;
  }
  // Stores a dial-up record that is zero except for its network mask. A page looks at it when it
  // reads, so call this before opening or refreshing the page.
  void PutDialup(uint32_t networks) {
    Bytes record(devproto::access::kDialupSize, 0);
    devproto::WriteU32(&record[devproto::access::kDialupNetworksAt], networks);
    host_.device().config().Put(devproto::access::kDialupConfig, devproto::kDeviceWide, record);
  }
  // Pads the text with zeros up to `size`. A size no larger than the text, such as 0, stores the
  // text as it is and does not cut it.
  void PutText(int type, const std::string& text, size_t size) {
    Bytes bytes(text.begin(), text.end());
    if (size > bytes.size()) bytes.resize(size, 0);
    PutDevice(type, bytes);
  }
};

TEST_F(AccessPagesTest, AcsSendsTheMobileIdentityFirstOnACdmaDevice) {
  CPlatformPage* page = Page(3);  // devsim offers CDMA 1x and EVDO
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->GetDlgItem(access::id::kMdn)->isVisibleTo(page));
  EXPECT_EQ(ShownText(*page, access::id::kMdn), "13300000001");
  const Bytes mobileBefore = *Device(45);
  const std::string mdn = "1234567890123456789012345";  // 25 characters: the first 20 fill the field
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kMdn, mdn));
  // Drops the calls made while the page opened, so that the order below comes from the save alone.
  host_.ClearCalls();
  ASSERT_TRUE(Click(page, access::kIdOk));
  std::vector<int> saved;
  for (const auto& call : host_.calls()) {
    if (call.kind == 's') saved.push_back(call.channel);
  }
  ASSERT_GE(saved.size(), 2u);
  // Order matters here: the identity (45) goes out before the ACS record (3). The size is asserted
  // first because both entries are indexed.
  EXPECT_EQ(saved[0], 45);
  EXPECT_EQ(saved[1], 3);
  // Only the 20 bytes from offset 8 may change. The last five characters typed must not spill into
  // the field behind.
  EXPECT_EQ(Device(45), Patched(mobileBefore, {{8, Bytes(mdn.begin(), mdn.begin() + 20)}}));
  EXPECT_EQ(Calls('g', 16, 45), 1) << "the read after the save reads the mobile identity again";
}

// With WCDMA as the only network the identity controls stay hidden, and record 45 is neither read
// nor saved, even when the page itself is.
TEST_F(AccessPagesTest, AcsWithoutCdmaNeverTouchesTheMobileIdentity) {
  PutDialup(devproto::access::kNetworkWcdma);
  CPlatformPage* page = Page(3);
  ASSERT_NE(page, nullptr);
  for (int id : {access::id::kMdnLabel, access::id::kMdn, access::id::kImsiLabel, access::id::kImsi,
                 access::id::kUimLabel, access::id::kUim, access::id::kEsnLabel, access::id::kEsn}) {
    EXPECT_FALSE(page->GetDlgItem(id)->isVisibleTo(page)) << id;
  }
  ASSERT_TRUE(tavix::test::SetShownText(*page, 1754, "5071"));
  ASSERT_TRUE(Click(page, access::kIdOk));
  EXPECT_EQ(Saves(3), 1);
  EXPECT_EQ(Calls('g', 16, 45) + Calls('s', 16, 45), 0);
}

TEST_F(AccessPagesTest, AcsHidesTheMobileIdentityUntilTheDialupRecordReads) {
  // A dial-up record of another size does not read.
  host_.device().config().Put(devproto::access::kDialupConfig, devproto::kDeviceWide, Bytes(10, 0xFF));
  CPlatformPage* page = Page(3);
  ASSERT_NE(page, nullptr);
  // A dial-up record that cannot be read does not fail the ACS page. The page can still be saved,
  // only without the identity.
  EXPECT_TRUE(page->ReadDone());
  EXPECT_FALSE(page->GetDlgItem(access::id::kMdn)->isVisibleTo(page));
  ASSERT_TRUE(Click(page, access::kIdOk));
  EXPECT_EQ(Calls('g', 16, 45) + Calls('s', 16, 45), 0);
  // Once it reads, the next refresh shows and reads the identity.
  PutDialup(devproto::access::kNetworkEvdo);
  // Cancel reads the page again from the device, which is how the new dial-up record takes effect
  // without reopening.
  ASSERT_TRUE(Click(page, access::kIdCancel));
  EXPECT_TRUE(page->GetDlgItem(access::id::kMdn)->isVisibleTo(page));
  EXPECT_EQ(ShownText(*page, access::id::kMdn), "13300000001");
}

// Logging out before the pages open makes their reads fail. Sending a page that was never filled
// would overwrite the device's settings with blanks, so the button is disabled and Save() itself
// refuses as well.
TEST_F(AccessPagesTest, APageWhoseReadFailedSendsNothing) {
  host_.Logout();
  for (int type : {3, 5, 6, 7, 8, 9, 10, 11, 13, 26, 28, 29, 30, 32, 34, 37, 38, 39, 40, 44, 45}) {
    SCOPED_TRACE(type);
    CPlatformPage* page = Page(type);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->ReadDone());
    EXPECT_FALSE(page->Item<QPushButton>(page->Spec().saveId)->isEnabled());
    EXPECT_FALSE(page->Save());
  }
  // Failed reads may be among the recorded calls. What must not appear is a save of any kind, from
  // any page.
  for (const auto& call : host_.calls()) EXPECT_NE(call.kind, 's') << call.command << "/" << call.channel;
}

// Selection -1 means the stored value has no list entry. Saving in that state writes 1000 back
// unchanged, and only an explicit choice such as 768K replaces it with 768.
TEST_F(AccessPagesTest, ABandwidthNoEntryStandsForIsKeptUnlessChosen) {
  Bytes record = *Device(6);
  devproto::WriteU32(&record[104], 1000);
  PutDevice(6, record);
  CPlatformPage* page = Page(6);
  EXPECT_EQ(page->GetCurSel(1751), -1);
  ASSERT_TRUE(Click(page, access::kIdOk));
  EXPECT_EQ(devproto::ReadU32(&(*Device(6))[104]), 1000u);
  ASSERT_TRUE(tavix::test::SetShownText(*page, 1751, "768K"));
  ASSERT_TRUE(Click(page, access::kIdOk));
  EXPECT_EQ(devproto::ReadU32(&(*Device(6))[104]), 768u);
  EXPECT_EQ(ShownText(*page, 1751), "768K");
}

// 70000 does not fit in 16 bits and would be stored as 4464 if it were simply cut. The page asks
// instead, naming the upper limit, and sends nothing.
TEST_F(AccessPagesTest, SixteenBitFieldsPromptOutsideTheirRange) {
  struct Row {
    int type;
    int id;
    int saveId;
  };
  const Row rows[] = {{6, 1577, 1}, {11, 1584, 1}, {3, 1751, 1}, {8, 1011, 1}, {10, 1747, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const Bytes before = *Device(row.type);
    CPlatformPage* page = Page(row.type);
    // Taken after the page has opened, so the check below proves that the save raised exactly one
    // box.
    const size_t boxes = Boxes().size();
    ASSERT_TRUE(tavix::test::SetShownText(*page, row.id, "70000"));
    ASSERT_TRUE(Click(page, row.saveId));
    EXPECT_EQ(Saves(row.type), 0);
    EXPECT_EQ(Device(row.type), before);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_NE(Boxes().back().text.find("65535"), std::string::npos) << Boxes().back().text;
  }
}

// These records are stored as text, so a value that holds a separator would be read back
// shortened. The refusal depends on the page: ":" on 28 and 29, "&&" on 26. The stored record must
// stay as it was.
TEST_F(AccessPagesTest, TextBlocksRefuseWhatTheirReadersWouldCutNamingTheField) {
  struct Row {
    int type;
    int id;
    const char* value;
    int saveId;
    const char* box;
  };
  const Row rows[] = {
      {28, 291, "d:/upd", 237, "Update Path: The text cannot hold \":\"."},
      {29, 465, "133:1", 237, "Phone Number: The text cannot hold \":\"."},
      {26, 1006, "proxy&&evil", 1, "Surrogate: The text cannot hold \"&&\"."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const Bytes before = *Device(row.type);
    CPlatformPage* page = Page(row.type);
    ASSERT_TRUE(page->ReadDone());
    ASSERT_TRUE(tavix::test::SetShownText(*page, row.id, row.value));
    ASSERT_TRUE(Click(page, row.saveId));
    EXPECT_EQ(Saves(row.type), 0);
    EXPECT_EQ(Device(row.type), before);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, row.box);
  }
}

// The first text has a valid looking key and value but no line end, only zero padding up to 4096
// bytes. It counts as a failed read, so saving is blocked until a later refresh reads a whole
// block.
TEST_F(AccessPagesTest, ACentreServerTextWithoutALineEndIsAFailedRead) {
  PutText(37, "iEnable:1", 4096);
  CPlatformPage* page = Page(37);
  EXPECT_FALSE(page->ReadDone());
  EXPECT_FALSE(page->Item<QPushButton>(359)->isEnabled());
  EXPECT_FALSE(page->Save());
  EXPECT_EQ(Saves(37), 0);
  // A whole block reads.
  PutText(37, "iEnable:1\r\nszDevID:D1\r\niCenServicePort:80\r\n", 4096);
  ASSERT_TRUE(Click(page, 374));
  EXPECT_TRUE(page->ReadDone());
  EXPECT_EQ(ShownText(*page, 1008), "D1");
  EXPECT_EQ(ShownText(*page, 379), "80");
}

TEST_F(AccessPagesTest, RegisterStateChecksItsIdentifiersAndShowsTheState) {
  CPlatformPage* page = Page(29);
  EXPECT_EQ(page->GetItemText(access::id::kStateText), "Register success.");
  EXPECT_EQ(page->GetItemText(access::id::kPuIdLength), "Length:18");
  // One character short of the 18 that the page shows as the required length, so the save is
  // refused.
  ASSERT_TRUE(tavix::test::SetShownText(*page, 288, std::string(17, '3')));
  ASSERT_TRUE(Click(page, 237));
  EXPECT_EQ(Saves(29), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().text, "The length of Device ID or Server ID is error.");
  // Lines are read by position, whatever their keys; an unknown state shows nothing.
  PutText(29, "x:false\r\ny:127.0.0.9\r\nz:5060\r\n\r\n\r\n\r\n\r\nq:5\r\n", 1024);
  ASSERT_TRUE(Click(page, 235));
  EXPECT_EQ(ShownText(*page, 1947), "127.0.0.9");
  // Empty lines count as positions: after the third line come four empty ones, so "q:5" is the
  // eighth line and supplies the state. 5 is not a known state, so the text is cleared and the
  // earlier "Register success." does not linger.
  EXPECT_EQ(page->GetItemText(access::id::kStateText), "");
}

TEST_F(AccessPagesTest, GpsReportClampsChannelsRefusesEqualDoorsAndKeepsUnreadValues) {
  CPlatformPage* page = Page(38);
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kVideoSwitch, "9"));
  // The simulated device has four channels, so 9 is brought down to 4 in the edit itself, before
  // any save.
  EXPECT_EQ(ShownText(*page, access::id::kVideoSwitch), "4");
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kDoorOpen, "3"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kDoorClose, "3"));
  ASSERT_TRUE(Click(page, 402));
  EXPECT_EQ(Saves(38), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().text, "DoorOpenAlarmChannel and DoorCloseAlarmChannel can not be same value!");
  EXPECT_EQ(Boxes().back().caption, "C_Warning!");
  // A line without a colon ends the block: the UID read before stays.
  PutText(38, "IP:10.0.0.1\r\nPort:9000\r\nBadLine\r\nUID:5\r\n", 0);
  ASSERT_TRUE(Click(page, 403));
  EXPECT_EQ(ShownText(*page, 399), "10.0.0.1");
  EXPECT_EQ(ShownText(*page, 1415), "9000");
  // IP and Port stand before the line without a colon and are taken. "UID:5" stands after it and
  // is not reached, so the 1 from the first read is still shown.
  EXPECT_EQ(ShownText(*page, 1759), "1");
}

// The page has one text edit for all channels, so it must put the typed text aside on each switch.
// Otherwise going from channel 2 to 3 would lose "CH-2", and one save could not send both.
TEST_F(AccessPagesTest, ChannelIdEntriesAreKeptAcrossSwitchesAndSavedTogether) {
  CPlatformPage* page = Page(11);
  EXPECT_EQ(page->EntriesOffered(), 4);  // devsim's four channels
  const Bytes before = *Device(11);
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kChannelIdChannel, "2"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kChannelIdText, "CH-2"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kChannelIdChannel, "3"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kChannelIdText, "CH-3"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kChannelIdChannel, "2"));
  EXPECT_EQ(ShownText(*page, access::id::kChannelIdText), "CH-2");
  ASSERT_TRUE(Click(page, access::kIdOk));
  // Entries start at offset 60 and take 36 bytes each, with the 32-byte text 4 bytes in. Channel 2
  // is the second entry, so its text is at 60 + 36 + 4 = 100, and that of channel 3 is at 136.
  EXPECT_EQ(Device(11), Patched(before, {{60 + 36 + 4, TextField("CH-2", 32)}, {60 + 72 + 4, TextField("CH-3", 32)}}));
}

TEST_F(AccessPagesTest, AudioChannelEntriesHoldListPositions) {
  CPlatformPage* page = Page(30);
  const Bytes before = *Device(30);
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kAudioChannel, "2"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kAudioEncode, "AMR8K16BIT"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kAudioBitRate, "12200"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, 1007, "10.1.2.3"));
  ASSERT_TRUE(Click(page, access::kIdOk));
  // The record holds the position in the list and not the value shown: AMR8K16BIT is stored as 13
  // and 12200 as 7. Reordering either list would therefore change the meaning of records already
  // stored. The address goes in as four bytes, 10 first.
  EXPECT_EQ(Device(30), Patched(before, {{84, {13}}, {87, {7}}, {4, {10, 1, 2, 3}}}));
  ASSERT_TRUE(tavix::test::SetShownText(*page, access::id::kAudioChannel, "2"));
  EXPECT_EQ(ShownText(*page, access::id::kAudioEncode), "AMR8K16BIT");
  EXPECT_EQ(ShownText(*page, 1007), "10.1.2.3");
}

TEST_F(AccessPagesTest, PasswordsAreNeverShownInPlainEdits) {
  // Pairs of page type and control id. Both are needed because ids repeat between pages: 1452
  // occurs on 40, 6 and 5, and 204 on 3 and 10. Add a pair here when a page gains a password edit.
  const std::pair<int, int> passwords[] = {{3, 204},  {3, 1758},  {3, 1750}, {32, 308}, {40, 1452},
                                           {44, 440}, {6, 1452},  {10, 204}, {11, 1585}, {5, 1452}};
  for (const auto& [type, id] : passwords) {
    CPlatformPage* page = Page(type);
    auto* edit = page->Item<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << type << "/" << id;
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << type << "/" << id;
  }
}

// The 64 characters are stored from offset 12 without a terminating zero, and nothing behind them
// changes. The reader must therefore stop at the field's size and not search for a zero.
TEST_F(AccessPagesTest, TextsMayFillTheirFieldWhereThePageAllowsIt) {
  const Bytes before = *Device(40);
  CPlatformPage* page = Page(40);
  const std::string puid(64, '7');
  ASSERT_TRUE(tavix::test::SetShownText(*page, 1639, puid));
  ASSERT_TRUE(Click(page, 430));
  EXPECT_EQ(Device(40), Patched(before, {{12, Bytes(puid.begin(), puid.end())}}));
  EXPECT_EQ(ShownText(*page, 1639), puid);
}

TEST_F(AccessPagesTest, MobileIdentityShowsShortTypeBeforeAnyRead) {
  auto spec = access::AccessPageSpec(45);
  ASSERT_TRUE(spec);
  // Built straight from its specification and not through Page(), so no read has run. The text
  // checked below must come from the page's own set-up.
  auto* page = new CPlatformPage(std::move(*spec), control_, control_);
  EXPECT_EQ(ShownText(*page, 512), "Short type");
  EXPECT_FALSE(page->ReadDone());
}

// Every page, read from devsim, as a picture (looked at).
TEST_F(AccessPagesTest, PagesArePictured) {
  // The same page types as in the failed-read test above, so a new page should be added to both
  // lists.
  for (int type : {3, 5, 6, 7, 8, 9, 10, 11, 13, 26, 28, 29, 30, 32, 34, 37, 38, 39, 40, 44, 45}) {
    CPlatformPage* page = Page(type);
    ASSERT_NE(page, nullptr) << type;
    EXPECT_TRUE(page->ReadDone()) << type;
    // The size is fixed, and the page is fitted and its pending events handled before the picture
    // is taken. Otherwise the picture could show an unfinished layout.
    page->resize(720, 560);
    page->FitTo(page->size());
    QApplication::processEvents();
    tavix::test::SavePicture(page, "extrapages", "platform-page-" + std::to_string(type));
  }
}

}  // namespace
}  // namespace access_pages_test
}  // namespace tavix::extrapages::test
