// The CDMA/GPRS page (type 509) over devsim: the dial-up record and its state, a signal
// row for each offered type in the page's order with the type in use marked, an empty
// bar for a negative signal, "Enable" greyed by the network record, and round trips of
// the APN and a dial period.
#include "controls/configkit/WeekSheet.h"
#include "controls/extrapages/pages/CCdmaGprsPage.h"
#include "controls/extrapages/pages/CInterPeriodDlg.h"
#include "controls/extrapages/pages/CInterTimeSheetDlg.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/WirelessRecords.h"
#include "tests/controls/extrapages/CaptureFixture.h"

namespace tavix::extrapages::test {
namespace cdma_gprs_page_test {
namespace {

using P = CCdmaGprsPage;
namespace w = devproto::wireless;

// These tests set up the dial-up, network and signal records, open page 509 and compare its
// controls and signal rows with them. Dial-up and network records go through the host's command
// table, while signals are put straight into the device's configuration store. Changes must come
// before OpenDial, or before a hide and a new show message, because the page takes its values when
// shown. Save is judged by the stored dial-up record, not by what the controls display.
class CdmaGprsPageTest : public CaptureFixture {
 protected:
  P* OpenDial() { return Open<P>(509, QSize(560, 620)); }
  w::DialRecord Dial() { return Read<w::DialRecord>(w::kDialConfig); }
  // Collects the captions of the visible rows from top to bottom; a hidden row is skipped, so the
  // result holds only the offered types.
  std::vector<std::string> RowNames(P& page) {
    std::vector<std::string> names;
    for (int r = 0; r < 5; ++r)
      if (Shown(page, P::kFirstName + r)) names.push_back(page.GetItemText(P::kFirstName + r));
    return names;
  }
  // The device's signal block (host row 110), kept at 3000 + its number.
  static constexpr uint16_t kSignalKey = 3000 + w::kSignalBlock;
  void PutSignals(const w::SignalRecord& s) {
    std::vector<uint8_t> bytes(sizeof s);
    std::memcpy(bytes.data(), &s, sizeof s);
    device_->device().config().Put(kSignalKey, devproto::kDeviceWide, bytes);
  }
  w::SignalRecord Signals() {
    w::SignalRecord s{};
    const auto bytes = device_->device().config().Get(kSignalKey, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    EXPECT_EQ(bytes.size(), sizeof s);
    // The copy is made only when the size fits; otherwise the expectation above fails and the
    // caller gets a zeroed record.
    if (bytes.size() == sizeof s) std::memcpy(&s, bytes.data(), sizeof s);
    return s;
  }
};

TEST_F(CdmaGprsPageTest, ShowsTheDialUpRecordAndOneRowPerOfferedType) {
  Start();
  P* page = OpenDial();
  ASSERT_NE(page, nullptr);
  // The type list and the signal rows have different orders: "TD_SCDMA" comes first here but
  // second among the rows.
  EXPECT_EQ(Items(*page, P::kType), (std::vector<std::string>{"TD_SCDMA", "CDMA_1x", "EVDO"}));
  EXPECT_EQ(Current(*page, P::kType), "CDMA_1x");
  EXPECT_EQ(page->GetItemText(P::kApn), "cmnet");
  EXPECT_EQ(page->GetItemText(P::kSimState), "Exist");
  EXPECT_EQ(page->GetItemText(P::kLoginState), "Yes");
  EXPECT_EQ(page->GetItemText(P::kAddress), "10.64.3.17");
  EXPECT_EQ(page->GetItemText(P::kKeepAlive), "30");
  EXPECT_TRUE(Enabled(*page, P::kEnable));
  EXPECT_TRUE(Enabled(*page, P::kSave));
  // Bits 1, 3 and 5: CDMA_1x, TD_SCDMA, EVDO; CDMA 1x (3) in use.
  EXPECT_EQ(RowNames(*page), (std::vector<std::string>{"CDMA_1x", "TD_SCDMA", "EVDO"}));
  EXPECT_EQ(page->GetItemText(P::kFirstValue + 0), "24");
  EXPECT_EQ(page->GetItemText(P::kFirstValue + 1), "50");
  EXPECT_EQ(page->GetItemText(P::kFirstValue + 2), "75");
  EXPECT_EQ(page->BarOfRow(0).rgb, 0xFF0000u);
  EXPECT_EQ(page->BarOfRow(1).rgb, 0x00FF00u);
  EXPECT_EQ(page->BarOfRow(2).rgb, 0x339966u);
  ASSERT_TRUE(Shown(*page, P::kMarker));
  const QWidget* percent = page->GetDlgItem(P::kFirstPercent + 0);
  // The marker stands directly behind the percent sign of the type in use, here row 0. QRect's
  // right() is the last pixel inside, so the next free one is right() + 1.
  EXPECT_EQ(page->GetDlgItem(P::kMarker)->x(), percent->geometry().right() + 1);
  const QWidget* group = page->GetDlgItem(P::kSignalGroup);
  const QWidget* last = page->GetDlgItem(P::kFirstPercent + 2);
  // The group box is fitted to the last visible row, so its size follows the number of offered
  // types.
  EXPECT_EQ(group->geometry().right(), last->geometry().right() + 21);
  EXPECT_EQ(group->geometry().bottom(), last->geometry().bottom() + 5);
  Png(page, "cdma-gprs-page");
  ExpectSaveKeeps(*page, P::kSave, w::kDialConfig);
}

// A negative signal draws an empty bar (it drew a full one, compared unsigned); 150 draws
// full and shows 150.
TEST_F(CdmaGprsPageTest, ANegativeSignalDrawsAnEmptyBar) {
  Start();
  auto s = Signals();
  // The signal index is the type number less one, not the row: CDMA 1x is type 3, index 2, but is
  // drawn in row 0.
  s.signal[2] = -5;   // CDMA 1x
  s.signal[0] = 150;  // TD-SCDMA
  PutSignals(s);
  P* page = OpenDial();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(P::kFirstValue + 0), "-5");
  EXPECT_FALSE(page->BarOfRow(0).filled);
  // The text shows the value as received, while the drawn length is held between 0 and 100: -5
  // draws 0 and 150 draws 100.
  EXPECT_EQ(page->Rows()[0].drawn, 0);
  EXPECT_EQ(page->GetItemText(P::kFirstValue + 1), "150");
  EXPECT_EQ(page->Rows()[1].drawn, 100);
  Png(page, "cdma-gprs-negative-signal");
}

TEST_F(CdmaGprsPageTest, OnlyAutoselShowsNoRowAndLeavesTheGroupAlone) {
  Start();
  auto d = Dial();
  // Bit n offers type n, and bit 0 has no signal row, so neither a row nor the marker may appear.
  d.typeBits = 1;  // only AUTOSEL
  Write(w::kDialConfig, d);
  P* page = OpenDial();
  ASSERT_NE(page, nullptr);
  const QRect group = page->GetDlgItem(P::kSignalGroup)->geometry();
  EXPECT_TRUE(RowNames(*page).empty());
  EXPECT_FALSE(Shown(*page, P::kMarker));
  EXPECT_EQ(page->GetDlgItem(P::kSignalGroup)->geometry(), group);
}

TEST_F(CdmaGprsPageTest, TheNetworkRecordGreysEnableAndItsReadGatesSave) {
  Start();
  auto network = Stored(2);
  ASSERT_EQ(network.size(), 1852u);
  // A 1 in this byte of the network record disables "Enable". The size check above keeps the index
  // inside the record.
  network[796] = 1;
  Put(2, network);
  auto d = Dial();
  // Enable is stored as 1 so that the test can tell a greyed box from a cleared one: it must stay
  // ticked, and Save must still write 1.
  d.enable = 1;
  Write(w::kDialConfig, d);
  P* page = OpenDial();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(*page, P::kEnable));
  EXPECT_EQ(page->IsDlgButtonChecked(P::kEnable), 1);
  EXPECT_TRUE(Enabled(*page, P::kSave));
  Click(*page, P::kSave);
  EXPECT_EQ(Dial().enable, 1);
  page->CheckSaveWait();
  // The dial-up record can still be read here, so a disabled Save on the next showing comes from
  // the network record alone.
  device_->device().config().RefuseReads(2, true);
  page->hide();
  page->PageMessage(0, 0);
  EXPECT_FALSE(Enabled(*page, P::kSave));
}

TEST_F(CdmaGprsPageTest, ADialUpRecordNotReadSendsNothing) {
  Start();
  device_->device().config().RefuseReads(w::kDialConfig, true);
  P* page = OpenDial();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(*page, P::kSave));
  // Pressing the disabled button must not reach the save callback, which would have noted even a
  // refused save.
  Click(*page, P::kSave);
  EXPECT_TRUE(Saves().empty());
  device_->device().config().RefuseReads(w::kDialConfig, false);
  page->hide();
  page->PageMessage(0, 0);
  EXPECT_TRUE(Enabled(*page, P::kSave));
}

TEST_F(CdmaGprsPageTest, TheApnAndADialPeriodRoundTrip) {
  Start();
  P* page = OpenDial();
  ASSERT_NE(page, nullptr);
  Type(*page, P::kApn, "3gnet.example");
  // Index 2 is "EVDO"; the record gets its type number, 5, and not the index.
  Choose(*page, P::kType, 2);
  // Monday's second period 08:00-12:30, on.
  modal_.QueueDialogDriver([this](QDialog* dialog) {
    auto* sheet = dynamic_cast<CInterTimeSheetDlg*>(dialog);
    if (!sheet) return int(QDialog::Rejected);
    // The inner driver is queued from within the outer one, before the click that opens the period
    // dialog, because that dialog runs inside the click. Period numbers in the dialog start at 1,
    // so 2 here is index 1 in the record.
    modal_.QueueDialogDriver([](QDialog* inner) {
      auto* period = dynamic_cast<CInterPeriodDlg*>(inner);
      if (!period) return int(QDialog::Rejected);
      configkit::SetPickerSeconds(*period, CInterPeriodDlg::BeginId(2), 8 * 3600);
      configkit::SetPickerSeconds(*period, CInterPeriodDlg::EndId(2), 12 * 3600 + 30 * 60);
      period->CheckDlgButton(CInterPeriodDlg::kEnableBase + 2, 1);
      for (int k = 3; k <= 6; ++k) configkit::SetPickerSeconds(*period, CInterPeriodDlg::EndId(k), 60);
      Click(*period, platform::IDOK);
      return period->result();
    });
    Click(*sheet, CInterTimeSheetDlg::kFirstSet + 1);
    Png(sheet, "cdma-gprs-time-sheet");
    Click(*sheet, platform::IDOK);
    return sheet->result();
  });
  const std::vector<uint8_t> before = Stored(w::kDialConfig);
  Click(*page, P::kSetPeriod);
  EXPECT_EQ(Stored(w::kDialConfig), before) << "nothing is sent before Save";
  Click(*page, P::kSave);
  const auto saved = Dial();
  EXPECT_STREQ(saved.apn, "3gnet.example");
  EXPECT_EQ(saved.type, 5);
  const w::DialSection& section = saved.periods[1][1];
  EXPECT_EQ(section.enable, 1);
  EXPECT_EQ(section.beginHour, 8);
  EXPECT_EQ(section.endHour, 12);
  EXPECT_EQ(section.endMinute, 30);
  // The reserved byte must keep its 0xA5, so the edit has to change the section's fields in place
  // and not build a new section.
  EXPECT_EQ(section.reserved7, 0xA5);
  // Only the APN, the type and Monday's periods changed.
  for (size_t at : Differences(before, Stored(w::kDialConfig))) {
    const bool apn = at >= 16 && at < 144;
    const bool type = at >= 12 && at < 16;
    // A day takes 48 bytes, six periods of 8, so Monday, day 1, covers bytes 632 to 679. The whole
    // day is allowed because the dialog also set the ends of periods 3 to 6.
    const bool monday = at >= 584 + 48 && at < 584 + 96;
    EXPECT_TRUE(apn || type || monday) << at;
  }
  // Shown again after the wait and a fresh load.
  page->hide();
  control_->DeleteDvrData();
  page->PageMessage(0, 0);
  EXPECT_EQ(page->GetItemText(P::kApn), "3gnet.example");
  EXPECT_EQ(Current(*page, P::kType), "EVDO");
}

}  // namespace
}  // namespace cdma_gprs_page_test
}  // namespace tavix::extrapages::test
