// The Wi-Fi page (type 500) over devsim: the record shown with its key area, the search
// listing ten of twelve networks, a double click copying a network, the key checks of a
// save (nothing sent when a key is refused), the key area cleared before a WPA key, and
// the waits on the clock: three retries of a failed read, ten seconds after a save.
#include <QTreeWidget>

#include "controls/extrapages/CRowListCtrl.h"
#include "controls/extrapages/pages/CWifiPage.h"
#include "platform/Clock.h"
#include "sdk/devproto/WirelessRecords.h"
#include "sim/devsim/WirelessPageRecords.h"
#include "tests/controls/extrapages/CaptureFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix::extrapages::test {
namespace {

using P = CWifiPage;
namespace w = devproto::wireless;

class WifiPageTest : public ClockedCaptureFixture {
 protected:
  P* OpenWifi() { return Open<P>(500, QSize(560, 580)); }
  // The page's wait runs out.
  void Pass(P* page, int ms) {
    clock_.Advance(ms);
    page->CheckWait();
  }
  w::WifiRecord Wifi() { return Read<w::WifiRecord>(w::kWifiConfig); }
};

TEST_F(WifiPageTest, ShowsTheDeviceRecordAndASaveOfItChangesNothing) {
  Start();
  P* page = OpenWifi();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->Loaded());
  EXPECT_EQ(page->IsDlgButtonChecked(P::kEnable), 1);
  EXPECT_EQ(page->GetItemText(P::kSsid), devsim::kWifiSsid);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kModeInfra), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kEncryptOn), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kWpaAes), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kAscii), 1);
  EXPECT_EQ(page->GetItemText(P::kKeyLabel), "WPA Key");
  EXPECT_EQ(page->GetItemText(P::kFirstKey), devsim::kWifiKey);
  EXPECT_EQ(page->KeyLimit(), 63);
  EXPECT_EQ(page->GetItemText(P::kPrompt), "Please input 8~63 ASIIC !");
  for (int k = 1; k < 4; ++k) {
    EXPECT_FALSE(Shown(*page, P::kFirstKey + k)) << k;
    EXPECT_FALSE(Shown(*page, P::kFirstIndex + k)) << k;
  }
  EXPECT_TRUE(Enabled(*page, P::kSave));
  Png(page, "wifi-page-wpa");
  // The checks are empty after a load: the operator types the key again to save it.
  Type(*page, P::kFirstCheck, devsim::kWifiKey);
  ExpectSaveKeeps(*page, P::kSave, w::kWifiConfig);
}

TEST_F(WifiPageTest, TheSearchListsTenOfTwelveAndADoubleClickCopiesTheNetwork) {
  Start();
  P* page = OpenWifi();
  ASSERT_NE(page, nullptr);
  Click(*page, P::kSearch);
  ui::ReportListView* list = page->List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 10);
  EXPECT_NE(dynamic_cast<CRowListCtrl*>(list->itemDelegate()), nullptr);
  EXPECT_FALSE(Shown(*page, P::kSearching));
  EXPECT_EQ(list->GetItemText(0, 0), devsim::kWifiSsid);
  EXPECT_EQ(list->GetItemText(1, 0), "Net-2");
  EXPECT_EQ(list->GetItemText(1, 1), "Adhoc");
  EXPECT_EQ(list->GetItemText(1, 2), "on");
  EXPECT_EQ(list->GetItemText(4, 2), "XXXXXXX");
  EXPECT_EQ(list->GetItemText(9, 0), "Net-10");
  list->SetItemSelected(3, true);
  list->setCurrentItem(list->topLevelItem(3));
  page->clearFocus();
  Png(page, "wifi-page-search");
  // Net-4: ad hoc... mode 0 (auto) and WEP 128.
  page->OnListDblClk();
  EXPECT_EQ(page->GetItemText(P::kSsid), "Net-4");
  EXPECT_EQ(page->IsDlgButtonChecked(P::kModeAuto), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kWep128), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kHex), 1);
  EXPECT_EQ(page->GetItemText(P::kKeyLabel), "WEP Key");
  EXPECT_TRUE(Shown(*page, P::kFirstKey + 3));
  EXPECT_EQ(page->KeyLimit(), 26);
  EXPECT_TRUE(Saves().empty()) << "nothing is saved until Save";
}

TEST_F(WifiPageTest, WifiOffDisablesSaveUntilEnableAndIgnoresDoubleClicks) {
  Start();
  auto record = Wifi();
  record.disabled = 1;
  Write(w::kWifiConfig, record);
  P* page = OpenWifi();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(*page, P::kSave));
  Click(*page, P::kSearch);
  page->List()->SetItemSelected(2, true);
  page->OnListDblClk();
  EXPECT_EQ(page->GetItemText(P::kSsid), devsim::kWifiSsid);
  Click(*page, P::kEnable);
  EXPECT_TRUE(Enabled(*page, P::kSave));
}

TEST_F(WifiPageTest, AMismatchedKeyNamesItsIdAndSendsNothing) {
  Start();
  P* page = OpenWifi();
  ASSERT_NE(page, nullptr);
  Click(*page, P::kWep64);
  EXPECT_EQ(page->GetItemText(P::kPrompt), "Please input 5 ASIIC !");
  EXPECT_TRUE(Shown(*page, P::kFirstKey + 1));
  Click(*page, P::kFirstIndex);
  Type(*page, P::kFirstKey, "abcde");
  Type(*page, P::kFirstCheck, "abcde");
  Type(*page, P::kFirstKey + 1, "fghij");
  Type(*page, P::kFirstCheck + 1, "fghiX");
  Click(*page, P::kSave);
  EXPECT_EQ(page->GetItemText(P::kPrompt), "Input Keys int ID 2 are differ!");
  EXPECT_EQ(page->GetItemText(P::kFirstCheck + 1), "");
  EXPECT_EQ(page->GetItemText(P::kFirstCheck), "abcde");
  Png(page, "wifi-page-key-differ");
  EXPECT_TRUE(Saves().empty());
}

// What the prompt announces is what a save takes: a WEP-64 key of four characters, or
// hexadecimal keys with other characters, are refused with the prompt and nothing sent.
TEST_F(WifiPageTest, KeysThatAreNotWhatThePromptAnnouncesAreRefused) {
  struct Case {
    int type, format;
    std::string key;
    const char* prompt;
  };
  const Case cases[] = {
      {P::kWep64, P::kAscii, "abcd", "Please input 5 ASIIC !"},
      {P::kWep64, P::kHex, "01234567zz", "Please input 10 HEX !"},
      {P::kWpaAes, P::kAscii, "seven77", "Please input 8~63 ASIIC !"},
      {P::kWpaTkip, P::kHex, std::string(63, 'a'), "Please input 64 HEX  !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Start();
    P* page = OpenWifi();
    ASSERT_NE(page, nullptr);
    Click(*page, c.type);
    Click(*page, c.format);
    Click(*page, P::kFirstIndex);
    Type(*page, P::kFirstKey, c.key);
    Type(*page, P::kFirstCheck, c.key);
    Click(*page, P::kSave);
    EXPECT_EQ(page->GetItemText(P::kPrompt), c.prompt);
    EXPECT_TRUE(Saves().empty());
    TearDown();
    ClockedCaptureFixture::SetUp();
  }
}

TEST_F(WifiPageTest, ASixthCharacterOfAWep64AsciiKeyIsCutAtOnce) {
  Start();
  P* page = OpenWifi();
  ASSERT_NE(page, nullptr);
  Click(*page, P::kWep64);
  Type(*page, P::kFirstKey + 2, "abcdef");
  EXPECT_EQ(page->GetItemText(P::kFirstKey + 2), "abcde");
}

// A WPA key is written into a cleared key area: the older, longer key leaves nothing
// behind it. The save lands at offset 56 and is read back once after ten seconds.
TEST_F(WifiPageTest, AWpaSaveClearsTheOldKeyAndReadsOnceAfterTenSeconds) {
  Start();
  auto record = Wifi();
  std::memset(record.keys, 'Z', sizeof record.keys);
  reinterpret_cast<char*>(&record)[offsetof(w::WifiRecord, keys) + 60] = '\0';
  record.encryption = w::kEncryptWep128;
  Write(w::kWifiConfig, record);
  P* page = OpenWifi();
  ASSERT_NE(page, nullptr);
  Click(*page, P::kWpaAes);
  Click(*page, P::kAscii);
  Type(*page, P::kFirstKey, "new-pass");
  Type(*page, P::kFirstCheck, "new-pass");
  for (int k = 1; k < 4; ++k) Type(*page, P::kFirstCheck + k, page->GetItemText(P::kFirstKey + k));
  device_->ClearCalls();
  Click(*page, P::kSave);
  const auto saved = Wifi();
  EXPECT_EQ(saved.encryption, w::kEncryptWpaAes);
  EXPECT_STREQ(&saved.keys[0][0], "new-pass");
  const std::vector<uint8_t> bytes = Stored(w::kWifiConfig);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[56]), 8), "new-pass");
  for (size_t i = 64; i < 184; ++i) EXPECT_EQ(bytes[i], 0) << i;
  for (size_t i = 184; i < 200; ++i) EXPECT_EQ(bytes[i], 0xA5) << i;
  EXPECT_TRUE(page->Waiting());
  EXPECT_FALSE(page->isEnabled());
  Pass(page, 9999);
  EXPECT_EQ(Reads(w::kWifiConfig), 0u);
  Pass(page, 1);
  EXPECT_EQ(Reads(w::kWifiConfig), 1u);
  EXPECT_TRUE(page->isEnabled());
  EXPECT_EQ(page->GetItemText(P::kFirstKey), "new-pass");
}

TEST_F(WifiPageTest, AFailedReadIsTriedFourTimesTwoSecondsApartThenSaveStaysOff) {
  Start();
  device_->device().config().RefuseReads(w::kWifiConfig, true);
  device_->ClearCalls();
  P* page = OpenWifi();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Reads(w::kWifiConfig), 1u);
  for (int read = 2; read <= 4; ++read) {
    EXPECT_FALSE(page->isEnabled());
    Pass(page, 1999);
    EXPECT_EQ(Reads(w::kWifiConfig), static_cast<size_t>(read - 1));
    Pass(page, 1);
    EXPECT_EQ(Reads(w::kWifiConfig), static_cast<size_t>(read));
  }
  EXPECT_FALSE(page->Waiting());
  EXPECT_TRUE(page->isEnabled());
  EXPECT_FALSE(page->Loaded());
  EXPECT_FALSE(Enabled(*page, P::kSave));
  EXPECT_TRUE(Boxes().empty());
  // A read that works on the third try shows the record.
  device_->device().config().RefuseReads(w::kWifiConfig, false);
  Click(*page, P::kRefresh);
  EXPECT_TRUE(page->Loaded());
  EXPECT_TRUE(Enabled(*page, P::kSave));
}

TEST_F(WifiPageTest, TurningEncryptionOffSavesZeroAndEmptyKeys) {
  Start();
  P* page = OpenWifi();
  ASSERT_NE(page, nullptr);
  Click(*page, P::kEncryptOff);
  EXPECT_FALSE(Shown(*page, P::kFirstKey));
  Png(page, "wifi-page-off");
  Click(*page, P::kSave);
  const auto saved = Wifi();
  EXPECT_EQ(saved.encryption, 0);
  for (size_t i = 0; i < sizeof saved.keys; ++i) EXPECT_EQ((&saved.keys[0][0])[i], 0) << i;
}

}  // namespace
}  // namespace tavix::extrapages::test

namespace tavix::extrapages::test {
namespace {

TEST(RowListCtrl, CutsATextThatDoesNotFitAndKeepsOneThatDoes) {
  const QFontMetrics metrics(QApplication::font());
  const QString text(40, QLatin1Char('W'));
  const QString cut = CRowListCtrl::ShortenText(metrics, text, 60, CRowListCtrl::kOffset);
  EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
  EXPECT_LT(cut.size(), text.size());
  EXPECT_LE(metrics.horizontalAdvance(cut) + CRowListCtrl::kOffset, 60);
  EXPECT_EQ(CRowListCtrl::ShortenText(metrics, text, 4000, CRowListCtrl::kOffset), text);
  EXPECT_EQ(CRowListCtrl::ShortenText(metrics, QString(), 1, CRowListCtrl::kOffset), QString());
  // However narrow, one character stays; a character outside the basic plane is never split.
  EXPECT_EQ(CRowListCtrl::ShortenText(metrics, text, 1, CRowListCtrl::kOffset), QStringLiteral("W..."));
  const QString wide = QStringLiteral("A") + QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600");
  const QString cutWide = CRowListCtrl::ShortenText(metrics, wide, metrics.horizontalAdvance(wide) - 1, 0);
  EXPECT_FALSE(cutWide.chopped(3).back().isHighSurrogate());
}

}  // namespace
}  // namespace tavix::extrapages::test

namespace tavix::extrapages::test {
namespace {

// The hotspot page's host rows reach devsim's list: 122 (control 210) adds a saved entry,
// 123 (control 211) removes the entry of that SSID and priority.
class HotspotRowsTest : public CaptureFixture {};

TEST_F(HotspotRowsTest, AddAndDeleteThroughTheHostChangeTheDevicesList) {
  Start();
  auto count = [this] { return Read<w::HotspotListRecord>(w::kHotspotListConfig).count; };
  EXPECT_EQ(count(), 3);
  w::HotspotConfigRecord c{};
  std::strcpy(c.ssid, "Lab-5G");
  c.priority = 3;
  EXPECT_NE(control_->SaveParm(w::kAddHotspotCommand, -1, &c, sizeof c), 0);
  EXPECT_EQ(count(), 4);
  std::strcpy(c.ssid, devsim::kHotspots[1]);
  c.priority = 2;
  EXPECT_NE(control_->SaveParm(w::kDeleteHotspotCommand, -1, &c, sizeof c), 0);
  const auto list = Read<w::HotspotListRecord>(w::kHotspotListConfig);
  ASSERT_EQ(list.count, 3);
  EXPECT_STREQ(list.entries[1].ssid, devsim::kHotspots[2]);
  EXPECT_STREQ(list.entries[2].ssid, "Lab-5G");
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace tavix::extrapages::test
