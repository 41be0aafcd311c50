// The network function pages over devsim: the IP filter (510), event messages (515),
// auto register (501), multi-address (518), DNS (504), port enable (520) and auto logout
// (521). Every page saves what it read unchanged, one edit lands at its offsets, and a
// fresh read after the control drops its data shows it.
#include <QValidator>
#include <cstring>
#include <string>

#include "controls/extrapages/pages/CEventMessagePage.h"
#include "controls/extrapages/pages/CIpFilterPage.h"
#include "controls/extrapages/pages/CNetServicePages.h"
#include "controls/extrapages/pages/CRegisterAddressPages.h"
#include "sim/devsim/NetFunctionPageRecords.h"
#include "tests/controls/extrapages/CaptureFixture.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/ReportListView.h"

namespace tavix::extrapages::test {
namespace net_function_pages_test {
namespace {

namespace nf = devproto::netfunc;
using Saved = std::vector<std::pair<int32_t, int32_t>>;
using Strings = std::vector<std::string>;

// Tests drive a page through its controls and then judge it from both sides: Saves() shows which
// commands went out, and Stored() gives the record bytes the simulated device now holds. Every
// test calls Start() first. A test that needs a special record or a refused read sets it up before
// it opens the page, because opening is what makes the page read.
class NetFunctionPagesTest : public CaptureFixture {
 protected:
  // The window size is the same for each page. Loops over several pages pass CInterPageDlg as the
  // type, since they use only what the pages share.
  template <class Page>
  Page* OpenPage(int type) { return Open<Page>(type, QSize(600, 330)); }
  // What the control shows after it dropped its data and the page was hidden and shown.
  void Reopen(CInterPageDlg* page) {
    // The data must go before the page is shown again. Otherwise the page could be filled from
    // what the control still holds, and a save that never reached the device would look right.
    control_->DeleteDvrData();
    page->hide();
    page->PageMessage(0, 0);
  }
  // Reads four bytes in the byte order of the host. The copy avoids an unaligned access, and an
  // offset whose four bytes do not all fit gives 0 instead of reading past the end.
  static int32_t I32(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, &bytes[at], 4);
    return v;
  }
  // Reads a fixed-width text field: the text ends at the first NUL or, if there is none, at the
  // full width. A field that does not fit in the record gives an empty string.
  static std::string TextAt(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
    if (at + width > bytes.size()) return {};
    return std::string(reinterpret_cast<const char*>(&bytes[at]), strnlen(reinterpret_cast<const char*>(&bytes[at]), width));
  }
  static std::vector<size_t> Range(size_t from, size_t to) {
    std::vector<size_t> at;
    for (size_t i = from; i < to; ++i) at.push_back(i);
    return at;
  }
  static ui::ReportListView* List(ui::CDialogControls& page, int id) { return page.Item<ui::ReportListView>(id); }
};

// ---- every page: an unchanged save, then a fresh read ----

TEST_F(NetFunctionPagesTest, EveryPageSavesWhatItReadByteForByte) {
  Start();
  struct Case {
    int type;
    int32_t command;
    // Control id of the button that sends this record. Type 515 has three rows below because that
    // page has three save buttons, each sending a record of its own.
    int save;
  } cases[] = {
      {510, nf::kIpFilterConfig, CIpFilterPage::kSave},
      {501, nf::kAutoRegisterConfig, CAutoRegisterPage::kSave},
      {518, nf::kMultiAddressConfig, CMultiAddressPage::kSave},
      {504, nf::kDnsConfig, CDnsPage::kSave},
      {520, nf::kPortEnableConfig, CPortEnablePage::kSave},
      {521, nf::kAutoLogoutConfig, CAutoLogoutPage::kSave},
      {515, nf::kEventMessageConfig, CEventMessagePage::kEventSave},
      {515, nf::kSmsActivateConfig, CEventMessagePage::kSmsSave},
      {515, nf::kDialActivateConfig, CEventMessagePage::kDialSave},
  };
  // The command, not the page, is what is under test here, so page 515 is opened once for each of
  // its three records.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto* page = OpenPage<CInterPageDlg>(c.type);
    ASSERT_NE(page, nullptr);
    const std::vector<uint8_t> before = Stored(c.command);
    ASSERT_FALSE(before.empty()) << c.command;
    // Clearing here ties the comparison below to this one click; sends from the cases before would
    // otherwise still be in the list.
    saves_.clear();
    Click(*page, c.save);
    EXPECT_EQ(Saves(), (Saved{{c.command, -1}}));
    // Differences() gives the offsets at which two records differ, so an empty list means that
    // even bytes the page has no control for came back as they were read.
    EXPECT_EQ(Differences(before, Stored(c.command)), std::vector<size_t>{});
    EXPECT_TRUE(Boxes().empty());
    page->hide();
  }
}

// ---- IP filter ----

TEST_F(NetFunctionPagesTest, TheFilterShowsTheDevicesListsAndAnAddedAddressLandsAtTheFront) {
  Start();
  auto* page = OpenPage<CIpFilterPage>(510);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->IsDlgButtonChecked(CIpFilterPage::kEnable), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(CIpFilterPage::kBlackMode), 1);
  EXPECT_EQ(page->Rows(CIpFilterPage::kWhiteList), (Strings{devsim::kFilterWhite[0], devsim::kFilterWhite[1]}));
  EXPECT_EQ(page->Rows(CIpFilterPage::kBlackList), (Strings{devsim::kFilterBlack[0]}));
  Png(page, "ip-filter-page");
  // Taken before the save, so the comparison further down shows exactly which bytes the save
  // changed.
  const auto before = Stored(nf::kIpFilterConfig);
  Type(*page, CIpFilterPage::kWhiteAddress, "172.16.0.5");
  Click(*page, CIpFilterPage::kWhiteAdd);
  EXPECT_TRUE(Saves().empty()) << "an add sends nothing";
  Click(*page, CIpFilterPage::kSave);
  const auto after = Stored(nf::kIpFilterConfig);
  // The white list has its count at 3248 and its addresses from 3252 on, 16 bytes each. The device
  // held two, so one add makes three.
  EXPECT_EQ(I32(after, 3248), 3);
  EXPECT_EQ(TextAt(after, 3252, 16), "172.16.0.5");
  // The new address takes slot 0 and pushes the others down: the device's second address moves
  // from slot 1 at 3268 to slot 2 at 3284.
  EXPECT_EQ(TextAt(after, 3252 + 32, 16), devsim::kFilterWhite[1]);
  // Three slots end at 3252 + 48 = 3300. A change outside the count and these slots would mean the
  // save had disturbed another part of the record.
  for (size_t i : Differences(before, after)) EXPECT_TRUE(i >= 3248 && i < 3252 + 48) << i;
  Reopen(page);
  EXPECT_EQ(page->Rows(CIpFilterPage::kWhiteList), (Strings{"172.16.0.5", devsim::kFilterWhite[0], devsim::kFilterWhite[1]}));
}

TEST_F(NetFunctionPagesTest, AnAddressTheDeviceHoldsInTheBlackListIsRefusedForTheWhiteList) {
  Start();
  auto* page = OpenPage<CIpFilterPage>(510);
  ASSERT_NE(page, nullptr);
  // This address comes from the record the device holds, which is the case that brings up a
  // message. The on-screen case further down is refused silently.
  Type(*page, CIpFilterPage::kWhiteAddress, devsim::kFilterBlack[0]);
  Click(*page, CIpFilterPage::kWhiteAdd);
  EXPECT_EQ(Boxes(), Strings{"IP already in black list"});
  EXPECT_EQ(page->Rows(CIpFilterPage::kWhiteList).size(), 2u);
  // Only on screen (added, not saved): nothing added, no message. Empty box: nothing.
  Type(*page, CIpFilterPage::kBlackAddress, "8.8.8.8");
  Click(*page, CIpFilterPage::kBlackAdd);
  Type(*page, CIpFilterPage::kWhiteAddress, "8.8.8.8");
  Click(*page, CIpFilterPage::kWhiteAdd);
  Type(*page, CIpFilterPage::kWhiteAddress, "");
  Click(*page, CIpFilterPage::kWhiteAdd);
  // Boxes() still holds the message from the first refusal, so a size of 1 proves that neither of
  // the two later clicks raised another.
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(page->Rows(CIpFilterPage::kWhiteList).size(), 2u);
  EXPECT_EQ(page->Rows(CIpFilterPage::kBlackList), (Strings{"8.8.8.8", devsim::kFilterBlack[0]}));
  EXPECT_TRUE(Saves().empty());
}

TEST_F(NetFunctionPagesTest, APartlyTypedAddressIsRefusedWithTheAddressPrompt) {
  Start();
  auto* page = OpenPage<CIpFilterPage>(510);
  ASSERT_NE(page, nullptr);
  // Both lists have their own address box and add button, so each pair is tried; the two equal
  // messages expected below are one for each.
  for (auto [box, add] : {std::pair{CIpFilterPage::kWhiteAddress, CIpFilterPage::kWhiteAdd},
                          std::pair{CIpFilterPage::kBlackAddress, CIpFilterPage::kBlackAdd}}) {
    Type(*page, box, "1.2.3");
    Click(*page, add);
  }
  EXPECT_EQ(Boxes(), (Strings{"Please enter a valid IP address.", "Please enter a valid IP address."}));
  EXPECT_EQ(page->Rows(CIpFilterPage::kWhiteList).size(), 2u);
  EXPECT_EQ(page->Rows(CIpFilterPage::kBlackList).size(), 1u);
  EXPECT_TRUE(Saves().empty());
}

TEST_F(NetFunctionPagesTest, AnEnabledWhiteListWithoutAddressesIsNeverSaved) {
  Start();
  auto* page = OpenPage<CIpFilterPage>(510);
  ASSERT_NE(page, nullptr);
  // The device starts in black-list mode, as the first filter test shows, so white mode has to be
  // chosen before the empty-list rule applies.
  Click(*page, CIpFilterPage::kWhiteMode);
  auto* white = List(*page, CIpFilterPage::kWhiteList);
  ASSERT_NE(white, nullptr);
  white->topLevelItem(0)->setSelected(true);  // both rows at once
  white->topLevelItem(1)->setSelected(true);
  Click(*page, CIpFilterPage::kWhiteDelete);
  EXPECT_TRUE(page->Rows(CIpFilterPage::kWhiteList).empty());
  // The delete itself already warns, before any save is tried. The save click that follows brings
  // the second message and sends nothing.
  EXPECT_EQ(Boxes(), Strings{"White list can not be empty! Please Check!"});
  Click(*page, CIpFilterPage::kSave);
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_TRUE(Saves().empty());
  // In black-list mode the same lists save.
  Click(*page, CIpFilterPage::kBlackMode);
  Click(*page, CIpFilterPage::kSave);
  EXPECT_EQ(Saves(), (Saved{{nf::kIpFilterConfig, -1}}));
  // The emptied white list really reaches the device, with a count of 0. The rule depends on the
  // mode chosen, not on the list alone.
  EXPECT_EQ(I32(Stored(nf::kIpFilterConfig), 3248), 0);
}

TEST_F(NetFunctionPagesTest, TheTwoHundredAndFirstAddressIsNotAdded) {
  Start();
  nf::IpFilterRecord record = Read<nf::IpFilterRecord>(nf::kIpFilterConfig);
  record.whiteCount = 200;
  for (int i = 0; i < 200; ++i) {
    const std::string address = "10.9." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    // std::string::copy writes no terminator. Zeroing the slot first and copying at most one byte
    // less than its size leaves a NUL at the end.
    std::memset(record.white[i], 0, sizeof record.white[i]);
    address.copy(record.white[i], sizeof record.white[i] - 1);
  }
  // The full list must be on the device before the page opens, as the page fills its rows from
  // what it reads then.
  Write(nf::kIpFilterConfig, record);
  auto* page = OpenPage<CIpFilterPage>(510);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Rows(CIpFilterPage::kWhiteList).size(), 200u);
  Type(*page, CIpFilterPage::kWhiteAddress, "172.16.0.5");
  Click(*page, CIpFilterPage::kWhiteAdd);
  EXPECT_EQ(page->Rows(CIpFilterPage::kWhiteList).size(), 200u);
  // New addresses go to the front, so an add that pushed out the last row would also leave 200
  // rows. Checking the first row rules that out.
  EXPECT_EQ(page->Rows(CIpFilterPage::kWhiteList).front(), "10.9.0.1");
}

// ---- DNS, port enable, auto logout ----

TEST_F(NetFunctionPagesTest, DnsRefusesTwoHundredTwentyFourAndSavesAnEmptySecondaryAsZeros) {
  Start();
  auto* page = OpenPage<CDnsPage>(504);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(CDnsPage::kPrimary), "192.168.1.1");
  Png(page, "dns-page");
  auto* primary = page->Item<ui::IpAddressEdit>(CDnsPage::kPrimary);
  ASSERT_NE(primary, nullptr);
  // Invalid, unlike Intermediate, makes a Qt line edit refuse the keystroke. So a first number of
  // 224 cannot even be typed, let alone the full address.
  for (const char* text : {"224", "224.1.1.1", "255.0.0.1"}) {
    QString typed = QString::fromLatin1(text);
    int pos = 0;
    EXPECT_EQ(primary->validator()->validate(typed, pos), QValidator::Invalid) << text;
  }
  // The other side of the limit: 223 is accepted as the first number where 224 is not.
  QString ok = QStringLiteral("223.1.1.1");
  int pos = 0;
  EXPECT_EQ(primary->validator()->validate(ok, pos), QValidator::Acceptable);
  Type(*page, CDnsPage::kPrimary, "8.8.4.4");
  Type(*page, CDnsPage::kSecondary, "");
  const auto before = Stored(nf::kDnsConfig);
  Click(*page, CDnsPage::kSave);
  const auto after = Stored(nf::kDnsConfig);
  EXPECT_EQ(TextAt(after, 0, 16), "8.8.4.4");
  EXPECT_EQ(TextAt(after, 16, 16), "0.0.0.0");
  // The record starts with two 16-byte text fields, primary at 0 and secondary at 16, so nothing
  // from offset 32 on may change.
  for (size_t i : Differences(before, after)) EXPECT_LT(i, 32u);
  Reopen(page);
  EXPECT_EQ(page->GetItemText(CDnsPage::kSecondary), "0.0.0.0");
  // A box filled in part is refused, not saved as 0.0.0.0.
  saves_.clear();
  // Two numbers out of four is neither empty nor complete. An empty box is saved as zeros, but
  // this one has to stop the save with a message.
  Type(*page, CDnsPage::kPrimary, "8.8.");
  Click(*page, CDnsPage::kSave);
  EXPECT_TRUE(Saves().empty());
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(NetFunctionPagesTest, PortAndLogoutRefuseValuesOutsideTheirRanges) {
  Start();
  struct Case {
    int type;
    int edit;
    int save;
    // The port cases lie just above, below and on the limits of the range, with 65535 as the
    // largest port accepted. For the logout time 121 is refused, while 0 is allowed.
    const char* text;
    bool saved;
  } cases[] = {
      {520, CPortEnablePage::kPort, CPortEnablePage::kSave, "65536", false},
      {520, CPortEnablePage::kPort, CPortEnablePage::kSave, "-1", false},
      {520, CPortEnablePage::kPort, CPortEnablePage::kSave, "65535", true},
      {521, CAutoLogoutPage::kTime, CAutoLogoutPage::kSave, "121", false},
      {521, CAutoLogoutPage::kTime, CAutoLogoutPage::kSave, "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
    auto* page = OpenPage<CInterPageDlg>(c.type);
    ASSERT_NE(page, nullptr);
    saves_.clear();
    // Messages pile up as saves do. Without this the refused port -1 would leave its box behind,
    // and the accepted 65535 after it would seem to have raised one.
    modal_.ClearCalls();
    Type(*page, c.edit, c.text);
    Click(*page, c.save);
    EXPECT_EQ(Saves().size(), c.saved ? 1u : 0u);
    EXPECT_EQ(Boxes().size(), c.saved ? 0u : 1u);
    page->hide();
  }
  // Both values lie at offset 4 of their records. The accepted cases come last for each page, so
  // these are the values that must remain.
  EXPECT_EQ(I32(Stored(nf::kPortEnableConfig), 4), 65535);
  EXPECT_EQ(I32(Stored(nf::kAutoLogoutConfig), 4), 0);
}

TEST_F(NetFunctionPagesTest, ALogoutOfThirtyMinutesRoundTrips) {
  Start();
  auto* page = OpenPage<CAutoLogoutPage>(521);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(CAutoLogoutPage::kTime), "10");
  Png(page, "auto-logout-page");
  Type(*page, CAutoLogoutPage::kTime, "30");
  // The click toggles the box, so it relies on the device having auto logout switched on at the
  // start.
  Click(*page, CAutoLogoutPage::kEnable);  // off
  Click(*page, CAutoLogoutPage::kSave);
  const auto stored = Stored(nf::kAutoLogoutConfig);
  EXPECT_EQ(I32(stored, 0), 0);
  EXPECT_EQ(I32(stored, 4), 30);
  EXPECT_FALSE(page->SaveWaiting()) << "this page reads again at once";
  // Puts a value on screen that is never saved. If 30 is shown after the reopen, it must have come
  // from a read and not been left over in the box.
  page->SetItemText(CAutoLogoutPage::kTime, "99");
  Reopen(page);
  EXPECT_EQ(page->GetItemText(CAutoLogoutPage::kTime), "30");
  EXPECT_EQ(page->IsDlgButtonChecked(CAutoLogoutPage::kEnable), 0);
}

TEST_F(NetFunctionPagesTest, APortEditLandsAtOffsetFourAndTheRestGoesBackAsRead) {
  Start();
  auto* page = OpenPage<CPortEnablePage>(520);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(CPortEnablePage::kPort), "8080");
  Png(page, "port-enable-page");
  const auto before = Stored(nf::kPortEnableConfig);
  Type(*page, CPortEnablePage::kPort, "8081");
  Click(*page, CPortEnablePage::kSave);
  // 8080 is 0x1F90 and 8081 is 0x1F91, so only the lowest byte differs, and in little-endian order
  // that is the byte at offset 4.
  EXPECT_EQ(Differences(before, Stored(nf::kPortEnableConfig)), (std::vector<size_t>{4}));
  Reopen(page);
  EXPECT_EQ(page->GetItemText(CPortEnablePage::kPort), "8081");
}

// A page whose read failed never saves: the bytes it does not show would go as zeros.
TEST_F(NetFunctionPagesTest, APageThatCouldNotReadDoesNotSave) {
  Start();
  // Refusal has to be set before the pages open, so that their very first read fails and they have
  // no record to build on.
  device_->device().config().RefuseReads(nf::kPortEnableConfig, true);
  device_->device().config().RefuseReads(nf::kDnsConfig, true);
  for (int type : {520, 504}) {
    auto* page = OpenPage<CInterPageDlg>(type);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(*page, 1));
    // A greyed button is not the only thing checked: a click on it must not send anything either.
    Click(*page, 1);
    page->hide();
  }
  EXPECT_TRUE(Saves().empty());
}

// ---- event messages ----

TEST_F(NetFunctionPagesTest, TheSmsSaveSendsOnlyItsOwnRecord) {
  Start();
  auto* page = OpenPage<CEventMessagePage>(515);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Rows(CEventMessagePage::kReceivers), (Strings{"13800000001", "13800000002"}));
  EXPECT_EQ(page->Rows(CEventMessagePage::kSenders), (Strings{"13900000001"}));
  EXPECT_EQ(Current(*page, CEventMessagePage::kKind), "MMS");
  Png(page, "event-message-page");
  // All three records are kept, since the point is as much what the SMS save leaves alone as what
  // it writes.
  const auto receivers = Stored(nf::kEventMessageConfig);
  const auto callers = Stored(nf::kDialActivateConfig);
  const auto senders = Stored(nf::kSmsActivateConfig);
  Type(*page, CEventMessagePage::kSenderEdit, "13911112222");
  Click(*page, CEventMessagePage::kSenderAdd);
  Type(*page, CEventMessagePage::kReceiverEdit, "555");  // added on screen, never sent
  Click(*page, CEventMessagePage::kReceiverAdd);
  Click(*page, CEventMessagePage::kSmsSave);
  EXPECT_EQ(Saves(), (Saved{{nf::kSmsActivateConfig, -1}}));
  // The number 555 is on screen at this moment, yet the receivers' record is unchanged: each save
  // button takes only its own list.
  EXPECT_EQ(Stored(nf::kEventMessageConfig), receivers);
  EXPECT_EQ(Stored(nf::kDialActivateConfig), callers);
  const auto after = Stored(nf::kSmsActivateConfig);
  // The count is at offset 8 and the numbers follow from 12, 32 bytes each. The second sender
  // therefore starts at 12 + 32 = 44.
  EXPECT_EQ(I32(after, 8), 2);
  EXPECT_EQ(TextAt(after, 12 + 32, 32), "13911112222");
  // Going from 1 to 2 changes only the low byte of the count, at 8; the other changes must fall in
  // the second slot, 44 to 75.
  for (size_t i : Differences(senders, after)) EXPECT_TRUE(i == 8 || (i >= 44 && i < 76)) << i;
  Reopen(page);
  EXPECT_EQ(page->Rows(CEventMessagePage::kSenders), (Strings{"13900000001", "13911112222"}));
  EXPECT_EQ(page->Rows(CEventMessagePage::kReceivers).size(), 2u) << "the unsaved receiver is gone";
}

TEST_F(NetFunctionPagesTest, AListWhoseRecordWasNotReadSendsNothing) {
  Start();
  // Only one of the three reads fails. The page must judge each list by its own record, so the
  // other two save buttons stay usable.
  device_->device().config().RefuseReads(nf::kSmsActivateConfig, true);
  auto* page = OpenPage<CEventMessagePage>(515);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(*page, CEventMessagePage::kSmsSave));
  EXPECT_TRUE(Enabled(*page, CEventMessagePage::kEventSave));
  EXPECT_TRUE(Enabled(*page, CEventMessagePage::kDialSave));
  Click(*page, CEventMessagePage::kSmsSave);
  EXPECT_TRUE(Saves().empty());
  // Shows that the list that was read can still be sent while its neighbour is blocked.
  Click(*page, CEventMessagePage::kDialSave);
  EXPECT_EQ(Saves(), (Saved{{nf::kDialActivateConfig, -1}}));
}

TEST_F(NetFunctionPagesTest, AListTakesAHundredNumbersOfAtMostThirtyOneBytes) {
  Start();
  auto* page = OpenPage<CEventMessagePage>(515);
  ASSERT_NE(page, nullptr);
  auto* callers = List(*page, CEventMessagePage::kCallers);
  ASSERT_NE(callers, nullptr);
  // Typed only once: the loop just clicks, so it relies on the box keeping its text after an add
  // and on this list taking the same number again.
  Type(*page, CEventMessagePage::kCallerEdit, "12345");
  while (callers->GetItemCount() < 100) Click(*page, CEventMessagePage::kCallerAdd);
  Click(*page, CEventMessagePage::kCallerAdd);  // the 101st
  EXPECT_EQ(callers->GetItemCount(), 100);
  Click(*page, CEventMessagePage::kDialSave);
  // The count in the stored record agrees with the rows on screen, so the refused click did not
  // raise it unseen.
  EXPECT_EQ(I32(Stored(nf::kDialActivateConfig), 8), 100);
  // A title longer than its field is cut to 31 bytes, the NUL kept.
  page->Item<QLineEdit>(CEventMessagePage::kTitle)->setMaxLength(100);
  // The edit's own length limit was raised just above, so all 40 characters reach the save and the
  // cut has to happen there.
  page->SetItemText(CEventMessagePage::kTitle, std::string(40, 'T'));
  Click(*page, CEventMessagePage::kEventSave);
  const auto receivers = Stored(nf::kEventMessageConfig);
  EXPECT_EQ(TextAt(receivers, 3213, 32), std::string(31, 'T'));
  // The title field covers 3213 to 3244. With 31 characters in it, the last byte must be the NUL.
  EXPECT_EQ(receivers[3244], 0);
  // The first byte after the title field; an overlong copy would overwrite it.
  EXPECT_EQ(receivers[3245], 0xA5);
}

TEST_F(NetFunctionPagesTest, NoReceiversSelectSmsAndDeletingSendsNothing) {
  Start();
  auto record = Read<nf::EventMessageRecord>(nf::kEventMessageConfig);
  record.count = 0;
  record.kind = 0;
  // Written before the page opens, so its first read finds kind 0, shown as SMS. The unchanged
  // device record shows MMS in the test above.
  Write(nf::kEventMessageConfig, record);
  auto* page = OpenPage<CEventMessagePage>(515);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Current(*page, CEventMessagePage::kKind), "SMS");
  List(*page, CEventMessagePage::kReceivers)->SetItemSelected(0, true);
  Click(*page, CEventMessagePage::kReceiverDelete);
  EXPECT_EQ(page->Rows(CEventMessagePage::kReceivers), (Strings{"13800000002"}));
  // Deleting changes the rows and the record kept by the page, as Receivers() shows below; the
  // device hears of it only through a save.
  EXPECT_TRUE(Saves().empty());
  EXPECT_EQ(page->Receivers().count, 1);
}

// ---- auto register and multi-address ----

TEST_F(NetFunctionPagesTest, AnEditedRegisterEntryKeepsItsValuesWhenAnotherIsChosen) {
  Start();
  auto* page = OpenPage<CAutoRegisterPage>(501);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, CAutoRegisterPage::kNumber), (Strings{"1", "2", "3"}));
  EXPECT_EQ(page->GetItemText(CAutoRegisterPage::kAddress), "192.168.1.200");
  Png(page, "auto-register-page");
  const auto before = Stored(nf::kAutoRegisterConfig);
  Type(*page, CAutoRegisterPage::kAddress, "10.2.3.4");
  Type(*page, CAutoRegisterPage::kPort, "7100");
  // Leaving entry 1 must put its typed values into the page's record before the boxes are filled
  // from entry 3. Going back to entry 1 proves they were kept.
  Choose(*page, CAutoRegisterPage::kNumber, 2);
  EXPECT_EQ(page->GetItemText(CAutoRegisterPage::kAddress), "192.168.1.202");
  EXPECT_EQ(page->GetItemText(CAutoRegisterPage::kPort), "7002");
  Choose(*page, CAutoRegisterPage::kNumber, 0);
  EXPECT_EQ(page->GetItemText(CAutoRegisterPage::kPort), "7100");
  // A port out of range keeps the entry current.
  Type(*page, CAutoRegisterPage::kPort, "0");
  Choose(*page, CAutoRegisterPage::kNumber, 1);
  // The choice of entry 2 is undone because its predecessor could not be stored: the index stays
  // 0, the entry with the bad port.
  EXPECT_EQ(page->CurrentEntry(), 0);
  EXPECT_EQ(Boxes(), Strings{"Please enter an integer between 1 and 65535."});
  // A valid port has to be back in the box before the save can go through.
  Type(*page, CAutoRegisterPage::kPort, "7100");
  Click(*page, CAutoRegisterPage::kSave);
  const auto after = Stored(nf::kAutoRegisterConfig);
  EXPECT_EQ(TextAt(after, 8, 32), "10.2.3.4");
  EXPECT_EQ(I32(after, 8 + 32), 7100);
  // The first entry has its address at 8 to 39 and its port at 40 to 43. The entries that were
  // only looked at must not change.
  for (size_t i : Differences(before, after)) EXPECT_TRUE(i >= 8 && i < 44) << i;
  Reopen(page);
  EXPECT_EQ(page->GetItemText(CAutoRegisterPage::kAddress), "10.2.3.4");
}

TEST_F(NetFunctionPagesTest, TwelveRegisterEntriesListTenAndNoneListNothing) {
  Start();
  auto record = Read<nf::AutoRegisterRecord>(nf::kAutoRegisterConfig);
  record.count = 12;
  Write(nf::kAutoRegisterConfig, record);
  auto* page = OpenPage<CAutoRegisterPage>(501);
  ASSERT_NE(page, nullptr);
  // The record claims 12 entries, but the page lists no more than 10 whatever the count says.
  EXPECT_EQ(Items(*page, CAutoRegisterPage::kNumber).size(), 10u);
  record.count = 0;
  Write(nf::kAutoRegisterConfig, record);
  // The page is already open, so the new count reaches it only through a fresh read, which this
  // button asks for.
  Click(*page, CAutoRegisterPage::kRefresh);
  EXPECT_TRUE(Items(*page, CAutoRegisterPage::kNumber).empty());
  EXPECT_EQ(page->CurrentEntry(), -1);
  // Taken after the count was set to 0; otherwise that change would show up among the differences
  // below.
  const auto before = Stored(nf::kAutoRegisterConfig);
  Type(*page, CAutoRegisterPage::kDeviceId, "NEW-ID");
  Click(*page, CAutoRegisterPage::kSave);
  // With no entry current, the save must not write the address or port boxes anywhere. Only the 32
  // bytes of the device id, 1009 to 1040, may change.
  for (size_t i : Differences(before, Stored(nf::kAutoRegisterConfig))) EXPECT_TRUE(i >= 1009 && i < 1041) << i;
}

TEST_F(NetFunctionPagesTest, AMultiAddressSlotEditLandsInItsChannel) {
  Start();
  auto* page = OpenPage<CMultiAddressPage>(518);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, CMultiAddressPage::kChannel), (Strings{"Channel 1", "Channel 2", "Channel 3", "Channel 4"}));
  EXPECT_EQ(page->GetItemText(CMultiAddressPage::kAddress), "192.168.2.50");
  Png(page, "multi-address-page");
  const auto before = Stored(nf::kMultiAddressConfig);
  Choose(*page, CMultiAddressPage::kChannel, 1);
  EXPECT_EQ(page->GetItemText(CMultiAddressPage::kPort), "9001");
  // The slots accept 0 to 80, so 81 is the first value too high. The save is stopped with a
  // message, and the same box is then corrected to 77.
  Type(*page, CMultiAddressPage::kSlotEdits[3], "81");
  Click(*page, CMultiAddressPage::kSave);
  EXPECT_TRUE(Saves().empty());
  EXPECT_EQ(Boxes(), Strings{"Please enter an integer between 0 and 80."});
  Type(*page, CMultiAddressPage::kSlotEdits[3], "77");
  Click(*page, CMultiAddressPage::kSave);
  // The second channel's slots start at 596 + 24 = 620 and take four bytes each, so the one with
  // index 3 is at 620 + 12 = 632.
  const size_t at = 596 + 24 + 4 * 3;
  EXPECT_EQ(Differences(before, Stored(nf::kMultiAddressConfig)), (std::vector<size_t>{at}));
  EXPECT_EQ(Stored(nf::kMultiAddressConfig)[at], 77);
  Reopen(page);
  Choose(*page, CMultiAddressPage::kChannel, 1);
  EXPECT_EQ(page->GetItemText(CMultiAddressPage::kSlotEdits[3]), "77");
}

// Showing selects the first channel before reading, so the channel shown before keeps
// what was typed into it; "Refresh" on the same channel drops it.
TEST_F(NetFunctionPagesTest, TypedValuesOfAnotherChannelSurviveAHideAndShow) {
  Start();
  auto* page = OpenPage<CMultiAddressPage>(518);
  ASSERT_NE(page, nullptr);
  Choose(*page, CMultiAddressPage::kChannel, 2);
  Type(*page, CMultiAddressPage::kPort, "4242");
  // Reopen() is not used here, since it would also drop the control's data. This is a plain hide
  // and show.
  page->hide();
  page->PageMessage(0, 0);
  EXPECT_EQ(page->CurrentChannel(), 0);
  Choose(*page, CMultiAddressPage::kChannel, 2);
  // The typed port is still held by the page, though the device never got it.
  EXPECT_EQ(page->GetItemText(CMultiAddressPage::kPort), "4242");
  Click(*page, CMultiAddressPage::kRefresh);
  // The refresh reads the device's value again, which replaces the typed 4242.
  EXPECT_EQ(page->GetItemText(CMultiAddressPage::kPort), "9002");
  EXPECT_TRUE(Saves().empty());
}

TEST_F(NetFunctionPagesTest, HidingTheEventMessagePageDropsItsUnsavedRows) {
  Start();
  auto* page = OpenPage<CEventMessagePage>(515);
  ASSERT_NE(page, nullptr);
  Type(*page, CEventMessagePage::kCallerEdit, "999");
  Click(*page, CEventMessagePage::kCallerAdd);
  ASSERT_EQ(page->Rows(CEventMessagePage::kCallers).size(), 2u);
  // Counted after the add, so the single extra read expected below can only come from hiding the
  // page.
  const size_t reads = Reads(nf::kDialActivateConfig);
  page->hide();
  // Lets events still waiting after the hide be handled before the rows are checked.
  QApplication::processEvents();
  EXPECT_EQ(page->Rows(CEventMessagePage::kCallers), (Strings{"13700000001"}));
  EXPECT_EQ(Reads(nf::kDialActivateConfig), reads + 1);
}

TEST_F(NetFunctionPagesTest, TwentyChannelsListSixteen) {
  // A device with more channels than the page can list; the channel box must stop at 16 instead of
  // following the device.
  Start(Profile(20));
  auto* page = OpenPage<CMultiAddressPage>(518);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, CMultiAddressPage::kChannel).size(), 16u);
}

}  // namespace
}  // namespace net_function_pages_test
}  // namespace tavix::extrapages::test
