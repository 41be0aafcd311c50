// The camera, talk audio, talk encoding and SIP pages over devsim: the lists the device's
// records give, a save of what was read leaving the records byte for byte, one edit at its
// offsets shown again after the cached data are dropped, and the stored values a page
// cannot show kept by a save.
#include <QComboBox>
#include <QLineEdit>

#include <string>

#include "controls/extrapages/model/DeviceFunctionModel.h"
#include "controls/extrapages/pages/CCameraPage.h"
#include "controls/extrapages/pages/CMatrixTourPage.h"
#include "controls/extrapages/pages/CSipPage.h"
#include "controls/extrapages/pages/CTalkAudioPage.h"
#include "controls/extrapages/pages/CTalkEncodePage.h"
#include "platform/Clock.h"
#include "sdk/devproto/DeviceFunctionRecords.h"
#include "sdk/devproto/ServiceLayouts.h"
#include "sim/devsim/DeviceFunctionPageRecords.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "tests/controls/extrapages/CaptureFixture.h"

namespace tavix::extrapages::test {
namespace device_function_pages_test {
namespace {

namespace df = devproto::devfunc;
using List = std::vector<std::string>;

// These numbers are keys into devsim's own store, so the tests use them to read, replace or refuse
// a record directly, without going through a page.
constexpr uint16_t kTalkText = 2043;        // extended 43 as devsim keeps it
constexpr uint16_t kCapabilityBlock = 3014;  // block 14
constexpr uint16_t kTalkListBlock = 9;       // block 9 (a login road number)

// Works on both ends at once: the helpers drive a page as a user would, while Stored, Put and
// Block reach the simulated device's records behind it. A test can therefore compare what a
// control shows with the bytes that a save really left.
class DeviceFunctionPagesTest : public ClockedCaptureFixture {
 protected:
  // The 2000 ms after a save pass: Save and Refresh back, the page reads again.
  void PassSaveWait(CInterPageDlg* page) { tavix::test::PassSaveWait(clock_, *page); }
  // The type number chooses the page that is created, so it must match the template argument, for
  // example 505 with CCameraPage. The result can be null, which is why each caller asserts on it
  // before use.
  template <class Page>
  Page* OpenPage(int type) { return Open<Page>(type, QSize(560, 440)); }
  // Drops the cached records and shows the page again, as a new visit does.
  void Revisit(CInterPageDlg* page) {
    // The cache has to go before the page is shown again. Otherwise the page could show its edit
    // from cached data, and the check would not prove that the edit reached the device.
    control_->DeleteDvrData();
    page->hide();
    page->PageMessage(0, 0);
  }
  // An absent record comes back as an empty vector, so callers must check the size or copy no more
  // than the bytes that are there.
  std::vector<uint8_t> Block(uint16_t command) {
    return device_->device().config().Get(command, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  }
  void PutBlock(uint16_t command, std::vector<uint8_t> bytes) {
    device_->device().config().Put(command, devproto::kDeviceWide, std::move(bytes));
  }
  static int GetCurrentIndex(ui::CDialogControls& page, int id) { return page.GetCurSel(id); }
  // Takes the record's bytes whole, without stopping at a zero, so a comparison also catches
  // padding or leftovers after the text.
  std::string TalkText() {
    const std::vector<uint8_t> bytes = Stored(kTalkText);
    return std::string(bytes.begin(), bytes.end());
  }
  // The copy gives the caller records of its own; changing them does nothing to the device until
  // PutCameras writes them back. The division rounds down, so a partial record at the end would be
  // left out.
  std::vector<df::CameraRecord> Cameras() {
    const std::vector<uint8_t> bytes = Stored(df::kCameraConfig);
    std::vector<df::CameraRecord> records(bytes.size() / sizeof(df::CameraRecord));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(df::CameraRecord));
    return records;
  }
  // Replaces the whole stored block, so the vector must hold every channel's record and not just
  // the edited one.
  void PutCameras(const std::vector<df::CameraRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(df::CameraRecord));
    std::memcpy(bytes.data(), records.data(), bytes.size());
    Put(df::kCameraConfig, bytes);
  }
};

// ---- camera settings ----

TEST_F(DeviceFunctionPagesTest, CameraShowsTheDeviceListsAndASaveOfWhatWasReadChangesNothing) {
  Start();
  using P = CCameraPage;
  P* page = OpenPage<P>(505);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, P::kChannel), (List{"1", "2", "3", "4"}));
  // Channel 1's auto lens is off: the exposure list is the whole one of four.
  EXPECT_EQ(Items(*page, P::kExposure), (List{"Auto", "ME_1/50", "ME_1/120", "ME_1/250"}));
  // The stored exposure is an index into the whole list: 0 is "Auto", 1 is "ME_1/50" and 2 is
  // "ME_1/120".
  EXPECT_EQ(Current(*page, P::kExposure), "ME_1/120");
  EXPECT_EQ(Items(*page, P::kBacklight), (List{"off", "Weak", "Strong"}));
  EXPECT_EQ(Current(*page, P::kBacklight), "Weak");
  EXPECT_EQ(Current(*page, P::kColor), "Auto");
  EXPECT_EQ(Items(*page, P::kWhiteBalance).size(), 7u);
  EXPECT_EQ(page->GetItemText(P::kWhiteBalanceLabel), "Scene Mode");
  EXPECT_EQ(Current(*page, P::kAutoLens), "off");
  EXPECT_TRUE(Shown(*page, P::kAutoLens));
  EXPECT_FALSE(Shown(*page, P::kSignal));
  // The signal list is filled even though its control is hidden on this device, so its value still
  // takes part in a save.
  EXPECT_EQ(Items(*page, P::kSignal), (List{"Inside", "BT656"}));
  EXPECT_EQ(page->IsDlgButtonChecked(P::kFlip), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kMirror), 0);
  EXPECT_TRUE(Enabled(*page, P::kSave));
  Png(page, "camera-page");
  // The copy must be taken before the click, since Differences compares it with the record that
  // the save leaves behind.
  const std::vector<uint8_t> before = Stored(df::kCameraConfig);
  ASSERT_EQ(before.size(), 4u * 132);
  Click(*page, P::kSave);
  // One click sends one save for all four channels, not one for each.
  EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{24, -1}}));
  EXPECT_EQ(Differences(before, Stored(df::kCameraConfig)), std::vector<size_t>{});
}

// Switching the auto lens on takes "Auto" off the list; the stored index counts from the
// whole list.
TEST_F(DeviceFunctionPagesTest, CameraAutoLensOnStoresTheExposureOfTheWholeList) {
  Start();
  using P = CCameraPage;
  P* page = OpenPage<P>(505);
  ASSERT_NE(page, nullptr);
  // Item 1 is "on" and item 0 is "off". The choice rebuilds the exposure list at once, before any
  // save.
  Choose(*page, P::kAutoLens, 1);
  EXPECT_EQ(Items(*page, P::kExposure), (List{"ME_1/50", "ME_1/120", "ME_1/250"}));
  EXPECT_EQ(Current(*page, P::kExposure), "ME_1/50");
  EXPECT_FALSE(Enabled(*page, P::kBacklight));
  Png(page, "camera-page-auto-lens");
  const std::vector<uint8_t> before = Stored(df::kCameraConfig);
  Click(*page, P::kSave);
  const auto saved = Cameras();
  // "ME_1/50" is now at position 0 of the shortened list. Adding one for the missing "Auto" gives
  // the stored 1; storing the bare position would have meant "Auto".
  EXPECT_EQ(saved[0].exposure, 1);
  EXPECT_EQ(saved[0].autoLens, 1);
  // Offset 4 is the exposure and offset 10 the auto lens, both in the first record. The backlight
  // at offset 5 is not among the changes, so disabling its control does not alter the stored
  // value.
  EXPECT_EQ(Differences(before, Stored(df::kCameraConfig)), (std::vector<size_t>{4, 10}));
  // Channel 2 was read with its auto lens on and "ME_1/50": shown as it is, kept by a save.
  Choose(*page, P::kChannel, 1);
  // The same shift works in reverse on reading: the stored 1 is shown as position 0 of the three
  // items left.
  EXPECT_EQ(Items(*page, P::kExposure), (List{"ME_1/50", "ME_1/120", "ME_1/250"}));
  EXPECT_EQ(Current(*page, P::kExposure), "ME_1/50");
  // Off again: "Auto" comes back and is chosen.
  Choose(*page, P::kAutoLens, 0);
  EXPECT_EQ(Items(*page, P::kExposure).front(), "Auto");
  EXPECT_EQ(Current(*page, P::kExposure), "Auto");
  EXPECT_TRUE(Enabled(*page, P::kBacklight));
}

// Edits two channels before one save, so the page has to hold each channel's changes while another
// one is shown.
TEST_F(DeviceFunctionPagesTest, CameraChannelsKeepTheirEditsAndAnEditShowsAfterAReload) {
  Start();
  using P = CCameraPage;
  P* page = OpenPage<P>(505);
  ASSERT_NE(page, nullptr);
  Choose(*page, P::kBacklight, 2);  // channel 1: "Strong"
  Choose(*page, P::kChannel, 2);    // channel 3 has no auto lens: hidden, byte 10 kept
  EXPECT_FALSE(Shown(*page, P::kAutoLens));
  Click(*page, P::kMirror);
  // Going back before the save shows that the backlight edit lives in the page's own records,
  // since the device has not received it yet.
  Choose(*page, P::kChannel, 0);
  EXPECT_EQ(Current(*page, P::kBacklight), "Strong");
  const std::vector<uint8_t> before = Stored(df::kCameraConfig);
  Click(*page, P::kSave);
  // Records follow each other every 132 bytes, so 2 * 132 + 7 = 271 is byte 7, the mirror flag, of
  // channel 3. Byte 5 is the backlight of channel 1.
  EXPECT_EQ(Differences(before, Stored(df::kCameraConfig)), (std::vector<size_t>{5, 2 * 132 + 7}));
  // 0xA5 is neither on nor off, so it survives only if the save leaves the hidden control's byte
  // alone instead of writing a value taken from the list.
  EXPECT_EQ(Cameras()[2].autoLens, 0xA5);
  Revisit(page);
  EXPECT_EQ(Current(*page, P::kBacklight), "Strong");
  Choose(*page, P::kChannel, 2);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kMirror), 1);
}

// A device of 20 channels: the page lists 16 and reads and saves 16 records.
TEST_F(DeviceFunctionPagesTest, CameraOfTwentyChannelsHoldsSixteen) {
  Start(Profile(20));
  using P = CCameraPage;
  // The two records differ in length on purpose: 16 camera records against 20 capability entries.
  // The page must accept the longer capability block and still bound its channels by sixteen.
  ASSERT_EQ(Stored(df::kCameraConfig).size(), 16u * 132);
  ASSERT_EQ(Block(kCapabilityBlock).size(), 20u * 136);
  P* page = OpenPage<P>(505);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, P::kChannel).size(), 16u);
  EXPECT_EQ(Items(*page, P::kChannel)[9], "10");
  EXPECT_TRUE(Enabled(*page, P::kSave));
  // Index 15 is the last channel listed, whose record starts at 15 * 132 = 1980 and ends exactly
  // at the end of the block. An error in the bound would show here first.
  Choose(*page, P::kChannel, 15);
  Choose(*page, P::kColor, 2);
  Click(*page, P::kSave);
  // The size is asserted again because the save must not grow the record to twenty entries, and
  // because Cameras()[15] needs sixteen of them.
  ASSERT_EQ(Stored(df::kCameraConfig).size(), 16u * 132);
  EXPECT_EQ(Cameras()[15].colorToBw, 2);
}

// Fault: a stored signal format the capability does not offer was saved as the last one
// offered; it is kept.
TEST_F(DeviceFunctionPagesTest, CameraKeepsASignalFormatTheListDoesNotOffer) {
  Start();
  using P = CCameraPage;
  // The record is changed before the page opens, because the page reads it on opening.
  auto cameras = Cameras();
  cameras[0].signalFormat = 4;  // "1080p"; the device offers "Inside" and "BT656"
  PutCameras(cameras);
  P* page = OpenPage<P>(505);
  ASSERT_NE(page, nullptr);
  // With no matching item nothing is selected. The save therefore cannot take the value from the
  // list and has to fall back on the one it read.
  EXPECT_EQ(Current(*page, P::kSignal), "");
  Click(*page, P::kSave);
  EXPECT_EQ(Cameras()[0].signalFormat, 4);
}

TEST_F(DeviceFunctionPagesTest, CameraWithoutTheCapabilityLeavesSaveOff) {
  Start();
  using P = CCameraPage;
  // Only the capability is refused, while the camera records stay readable. The page needs both
  // before it fills the channel list or enables Save.
  device_->device().config().RefuseReads(kCapabilityBlock, true);
  P* page = OpenPage<P>(505);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(*page, P::kSave));
  EXPECT_TRUE(Items(*page, P::kChannel).empty());
}

// ---- talk audio ----

TEST_F(DeviceFunctionPagesTest, TalkAudioShowsTheFormatsAndSavesTheChoiceWithItsOwnLength) {
  Start();
  using P = CTalkAudioPage;
  P* page = OpenPage<P>(503);
  ASSERT_NE(page, nullptr);
  // The text holds items of type, bit rate, sample rate and sample bits, separated by "::". After
  // "&&" comes the type number of the current item, not its position.
  EXPECT_EQ(Items(*page, P::kEncodeType), (List{"G729_8KBIT", "G711_ULAW"}));
  EXPECT_EQ(Current(*page, P::kEncodeType), "G711_ULAW");
  EXPECT_EQ(page->GetItemText(P::kBitRate), "64");
  EXPECT_EQ(page->GetItemText(P::kSampleRate), "8000");
  EXPECT_EQ(page->GetItemText(P::kSampleBit), "16");
  EXPECT_FALSE(Enabled(*page, P::kBitRate));
  Png(page, "talk-audio-page");
  // Unchanged, the text goes back as it was.
  Click(*page, P::kSave);
  EXPECT_EQ(TalkText(), devsim::kDefaultTalkFormats);
  Choose(*page, P::kEncodeType, 0);
  EXPECT_EQ(page->GetItemText(P::kBitRate), "16");
  // The choice above was never saved, so the read after the wait replaces it with the stored
  // format. It has to be made again before the next Save.
  PassSaveWait(page);
  EXPECT_EQ(Current(*page, P::kEncodeType), "G711_ULAW");  // read again
  Choose(*page, P::kEncodeType, 0);
  Click(*page, P::kSave);
  // G729_8KBIT is at position 0 but has type 1, so the text ends in "&&1".
  EXPECT_EQ(TalkText(), "1,16,8000,16::14,64,8000,16&&1");
  // The length is checked apart from the text because the type number can have one digit or two,
  // so the record's size changes with the choice.
  EXPECT_EQ(TalkText().size(), 30u);
  Revisit(page);
  EXPECT_EQ(Current(*page, P::kEncodeType), "G729_8KBIT");
}

// Fault: Save worked before any read, and items past sixteen were lost on save.
TEST_F(DeviceFunctionPagesTest, TalkAudioSavesOnlyAfterAReadAndSendsEveryItem) {
  Start();
  using P = CTalkAudioPage;
  device_->device().config().RefuseReads(kTalkText, true);
  P* page = OpenPage<P>(503);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Enabled(*page, P::kSave));
  Click(*page, P::kSave);
  EXPECT_TRUE(Saves().empty());
  device_->device().config().RefuseReads(kTalkText, false);
  std::string list;
  // Builds eighteen items with types 0 to 15, then 0 and 1 again, two more than the list shows.
  for (int i = 0; i < 18; ++i) list += (i ? "::" : "") + std::to_string(i % 16) + ",16,8000,16";
  const std::string text = list + "&&2";
  Put(kTalkText, std::vector<uint8_t>(text.begin(), text.end()));
  Click(*page, P::kRefresh);
  EXPECT_EQ(Items(*page, P::kEncodeType).size(), 16u);
  // "&&2" selects the item of type 2, which is third in the list.
  EXPECT_EQ(Current(*page, P::kEncodeType), "G726_16KBIT");
  Click(*page, P::kSave);
  // The last two items are never shown, yet they must come back in the saved text along with the
  // rest.
  EXPECT_EQ(TalkText(), text);
}

// ---- talk encoding ----

TEST_F(DeviceFunctionPagesTest, TalkEncodeListsTheOfferedEncodingsAndSavesTheChoice) {
  Start();
  using P = CTalkEncodePage;
  P* page = OpenPage<P>(511);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, P::kTalkEncode), (List{"G711a", "G711u"}));
  EXPECT_EQ(Current(*page, P::kTalkEncode), "G711a");
  EXPECT_FALSE(Shown(*page, P::kAmr));
  EXPECT_FALSE(Shown(*page, P::kAmrLabel));
  Png(page, "talk-encode-page");
  const std::vector<uint8_t> before = Stored(df::kTalkEncodeConfig);
  Click(*page, P::kSave);
  EXPECT_EQ(Differences(before, Stored(df::kTalkEncodeConfig)), std::vector<size_t>{});
  Choose(*page, P::kTalkEncode, 1);
  // As on the talk audio page, the read after the wait drops a choice made during it, so the
  // choice is repeated before saving.
  PassSaveWait(page);
  Choose(*page, P::kTalkEncode, 1);
  Click(*page, P::kSave);
  // The record stores the encoding's own number, not its list position: "G711u" is item 1 but is
  // stored as 4.
  EXPECT_EQ(Read<df::TalkEncodeRecord>(38).encoding, 4);
  EXPECT_EQ(Differences(before, Stored(df::kTalkEncodeConfig)), (std::vector<size_t>{4}));
  Revisit(page);
  EXPECT_EQ(Current(*page, P::kTalkEncode), "G711u");
}

TEST_F(DeviceFunctionPagesTest, TalkEncodeAmrShowsItsBitRateAndStoresTheMode) {
  Start();
  using P = CTalkEncodePage;
  // The record starts zeroed and the copy is limited to the shorter of the two sizes, so a missing
  // or short block leaves zeros instead of reading past its end.
  auto list = [&] {
    df::TalkEncodeListRecord r{};
    const std::vector<uint8_t> bytes = Block(kTalkListBlock);
    std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
    return r;
  }();
  // The entry is written at the old count, the first free slot, and the count is raised only
  // afterwards. This needs a free slot in the array.
  list.entries[list.count].type = 3;
  ++list.count;
  std::vector<uint8_t> bytes(sizeof list);
  std::memcpy(bytes.data(), &list, sizeof list);
  PutBlock(kTalkListBlock, bytes);
  auto record = Read<df::TalkEncodeRecord>(38);
  record.encoding = 3;
  record.amrMode = 0;
  Write(38, record);
  P* page = OpenPage<P>(511);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, P::kTalkEncode), (List{"G711a", "G711u", "AMR"}));
  EXPECT_EQ(Current(*page, P::kTalkEncode), "AMR");
  EXPECT_TRUE(Shown(*page, P::kAmr));
  EXPECT_EQ(Current(*page, P::kAmr), "AMR102");
  Png(page, "talk-encode-amr");
  Click(*page, P::kSave);
  // The stored mode 0 is shown as "AMR102", whose own mode is 7, so saving the page untouched
  // writes 7. Here a save does change the record.
  EXPECT_EQ(Read<df::TalkEncodeRecord>(38).amrMode, 7);
  // "G711a" hides the list and stores mode 0.
  Choose(*page, P::kTalkEncode, 0);
  EXPECT_FALSE(Shown(*page, P::kAmr));
  PassSaveWait(page);
  Choose(*page, P::kTalkEncode, 0);
  Click(*page, P::kSave);
  EXPECT_EQ(Read<df::TalkEncodeRecord>(38).encoding, 2);
  EXPECT_EQ(Read<df::TalkEncodeRecord>(38).amrMode, 0);
}

// Fault: a stored encoding the list does not offer was saved as the last item; it is kept.
TEST_F(DeviceFunctionPagesTest, TalkEncodeKeepsAnEncodingTheListDoesNotOffer) {
  Start();
  using P = CTalkEncodePage;
  auto record = Read<df::TalkEncodeRecord>(38);
  record.encoding = 5;
  // A mode other than zero is stored with the unlisted encoding, so the comparison below would
  // also catch a save that cleared the mode.
  record.amrMode = 3;
  Write(38, record);
  P* page = OpenPage<P>(511);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Current(*page, P::kTalkEncode), "");
  const std::vector<uint8_t> before = Stored(df::kTalkEncodeConfig);
  Click(*page, P::kSave);
  EXPECT_EQ(Differences(before, Stored(df::kTalkEncodeConfig)), std::vector<size_t>{});
}

// ---- SIP account ----

TEST_F(DeviceFunctionPagesTest, SipReadsOnRefreshOnlyAndShowsTheState) {
  Start();
  using P = CSipPage;
  P* page = OpenPage<P>(524);
  ASSERT_NE(page, nullptr);
  // Record 70 holds the account and 212 the registration state. Opening the page must request
  // neither, which is why Save starts disabled.
  EXPECT_EQ(Reads(70), 0u);
  EXPECT_EQ(Reads(212), 0u);
  EXPECT_FALSE(Enabled(*page, P::kSave));
  // Fault: a save before a read sent a zeroed record.
  Click(*page, P::kSave);
  EXPECT_TRUE(Saves().empty());
  Click(*page, P::kRefresh);
  EXPECT_EQ(page->GetItemText(P::kAccount), devsim::kSipAccountName);
  EXPECT_EQ(page->GetItemText(P::kServer), devsim::kSipServerAddress);
  EXPECT_EQ(page->GetItemText(P::kUserId), "1001");
  EXPECT_EQ(page->GetItemText(P::kSipPort), "5060");
  EXPECT_EQ(page->GetItemText(P::kRegistered), "online");
  EXPECT_EQ(page->IsDlgButtonChecked(P::kYes), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kNo), 0);
  Png(page, "sip-page");
  // Only the state is replaced, so the second Refresh has to read 212 again for the text to
  // change. An all-zero state shows as "offline".
  device_->device().SetState(212, std::vector<uint8_t>(68, 0));
  Click(*page, P::kRefresh);
  EXPECT_EQ(page->GetItemText(P::kRegistered), "offline");
}

// Fault: a save zeroed the record, sending bytes 536..1559 as zeros; it starts from the
// record as read.
TEST_F(DeviceFunctionPagesTest, SipSaveKeepsTheBytesThePageDoesNotShow) {
  Start();
  using P = CSipPage;
  P* page = OpenPage<P>(524);
  ASSERT_NE(page, nullptr);
  Click(*page, P::kRefresh);
  const std::vector<uint8_t> before = Stored(70);
  Click(*page, P::kSave);
  EXPECT_EQ(Differences(before, Stored(70)), std::vector<size_t>{});
  const std::vector<uint8_t> after = Stored(70);
  // The comparison above would also pass if these bytes had been zero from the start. Checking for
  // the 0xA5 filler proves that there was something to keep. ASSERT stops at the first wrong byte
  // instead of reporting up to 1024.
  for (size_t i = 536; i < 1560; ++i) ASSERT_EQ(after[i], 0xA5) << i;
}

TEST_F(DeviceFunctionPagesTest, SipPortsInRangeAndAFullAccountUnterminated) {
  Start();
  using P = CSipPage;
  P* page = OpenPage<P>(524);
  ASSERT_NE(page, nullptr);
  Click(*page, P::kRefresh);
  // Port 80 is below the lowest allowed value, so Save must send nothing and show one message that
  // names both limits.
  Type(*page, P::kSipPort, "80");
  Click(*page, P::kSave);
  EXPECT_TRUE(Saves().empty());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("1024"), std::string::npos);
  EXPECT_NE(Boxes()[0].find("30000"), std::string::npos);
  // 64 characters fill the account field completely and leave no room for a terminating zero.
  const std::string account(64, 'k');
  Type(*page, P::kAccount, account);
  // The two ports take the lowest and the highest value of the range, so both limits must count as
  // allowed.
  Type(*page, P::kSipPort, "1024");
  Type(*page, P::kRtpPort, "30000");
  Click(*page, P::kNo);
  const std::vector<uint8_t> before = Stored(70);
  Click(*page, P::kSave);
  ASSERT_EQ(Saves().size(), 1u);
  const auto saved = Read<df::SipRecord>(70);
  // The length is given explicitly because the field has no terminator; without it the string
  // would run on into the server address.
  EXPECT_EQ(std::string(saved.accountName, 64), account);
  EXPECT_EQ(saved.sipServer[0], '1');  // the account runs into the next field unterminated
  EXPECT_EQ(saved.localSipPort, 1024);
  EXPECT_EQ(saved.localRtpPort, 30000);
  EXPECT_EQ(saved.unregisterOnReboot, 0);
  // 536 is where the part that the page does not show begins, so every changed byte must lie
  // before it.
  for (size_t at : Differences(before, Stored(70))) EXPECT_LT(at, 536u) << at;
  Revisit(page);
  // This page does not read when shown, so the visit alone would not bring the account back;
  // Refresh must be clicked as well.
  Click(*page, P::kRefresh);
  // Equality also proves that reading stops after 64 characters, since the server address follows
  // directly.
  EXPECT_EQ(page->GetItemText(P::kAccount), account);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kNo), 1);
}

TEST_F(DeviceFunctionPagesTest, SipWithoutItsRecordLeavesThePageUnchanged) {
  Start();
  using P = CSipPage;
  P* page = OpenPage<P>(524);
  ASSERT_NE(page, nullptr);
  // The state record stays readable, so this covers a refresh in which only the account is
  // refused.
  device_->device().config().RefuseReads(70, true);
  Click(*page, P::kRefresh);
  EXPECT_EQ(page->GetItemText(P::kAccount), "");
  EXPECT_FALSE(Enabled(*page, P::kSave));
}

// ---- matrix tour ----

namespace layout = devproto::layout;

// Three groups: the first touring the odd channels every 10 s, the third with a stored
// interval of 2 and a mask bit past the channel count.
layout::MatrixConfigRecord ThreeGroups() {
  layout::MatrixConfigRecord r{};
  // The filler must go in before the fields are set. It marks the reserved words and the groups
  // beyond the third, so a save that cleared them would be noticed.
  std::memset(&r, 0xA5, sizeof r);
  r.groupCount = 3;
  const int32_t tours[] = {1, 0, 0};
  const int32_t intervals[] = {10, 20, 2};
  // Bit 0 is channel 1: 0x5 is channels 1 and 3, 0xA is channels 2 and 4, and 0x10 is channel 5,
  // which a device of four channels does not have.
  const uint32_t masks[] = {0x5, 0xA, 0x10};
  for (int g = 0; g < 3; ++g) {
    r.groups[g].enable = tours[g];
    r.groups[g].intervalSec = intervals[g];
    r.groups[g].channelMask = masks[g];
  }
  return r;
}

TEST_F(DeviceFunctionPagesTest, MatrixTourListsTheGroupsAndASaveOfWhatWasReadChangesNothing) {
  Start();
  using P = CMatrixTourPage;
  auto r = ThreeGroups();
  // The third group gets an interval and a mask that the page can show as stored. With 2 and 0x10
  // the page would show other values, and an unchanged save could not be expected.
  r.groups[2].intervalSec = 30;
  r.groups[2].channelMask = 0x8;
  Write(11, r);
  P* page = OpenPage<P>(507);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page, P::kGroup), (List{"Matrix 01", "Matrix 02", "Matrix 03"}));
  EXPECT_EQ(page->IsDlgButtonChecked(P::kTour), 1);
  EXPECT_EQ(page->GetItemText(P::kInterval), "10");
  // The page has sixteen channel boxes but shows only the device's four. Boxes 0 and 2 are
  // checked, from the mask 0x5.
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(Shown(*page, P::kFirstChannel + k), k < 4) << k;
    EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstChannel + k), k == 0 || k == 2 ? 1 : 0) << k;
  }
  Png(page, "matrix-tour-page");
  ExpectSaveKeeps(*page, P::kSave, 11);
}

TEST_F(DeviceFunctionPagesTest, MatrixTourGroupThreeRoundTripsAndKeepsEachGroupsEdits) {
  Start();
  using P = CMatrixTourPage;
  Write(11, ThreeGroups());
  P* page = OpenPage<P>(507);
  ASSERT_NE(page, nullptr);
  Click(*page, P::kTour);  // group 1 off
  Choose(*page, P::kGroup, 2);
  EXPECT_EQ(page->GetItemText(P::kInterval), "5");  // a stored 2 shows as 5
  EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstChannel + 4), 0);  // bit 4 is past 4 channels
  Click(*page, P::kTour);
  Click(*page, P::kFirstChannel + 0);
  Click(*page, P::kFirstChannel + 3);
  Type(*page, P::kInterval, "60");
  // Leaving a group takes its typed interval and its ticks into the page's record; coming back to
  // it below shows that nothing was lost before the save.
  Choose(*page, P::kGroup, 0);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kTour), 0);
  Choose(*page, P::kGroup, 2);
  EXPECT_EQ(page->GetItemText(P::kInterval), "60");
  Click(*page, P::kSave);
  const auto saved = Read<layout::MatrixConfigRecord>(11);
  EXPECT_EQ(saved.groups[0].enable, 0);
  EXPECT_EQ(saved.groups[2].enable, 1);
  EXPECT_EQ(saved.groups[2].intervalSec, 60);
  // Boxes 0 and 3 give 1 + 8 = 9. The stored bit 0x10 is gone, because no visible box stands for
  // it.
  EXPECT_EQ(saved.groups[2].channelMask, 0x9u);
  // Group 2 was never opened, so its interval must go back as it was read.
  EXPECT_EQ(saved.groups[1].intervalSec, 20);
  EXPECT_EQ(saved.reserved0, 0xA5A5A5A5u);
  Revisit(page);
  Choose(*page, P::kGroup, 2);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kTour), 1);
  EXPECT_EQ(page->GetItemText(P::kInterval), "60");
  EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstChannel + 0), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstChannel + 3), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstChannel + 1), 0);
}

TEST_F(DeviceFunctionPagesTest, MatrixTourRefusesAnIntervalOutOfRange) {
  Start();
  using P = CMatrixTourPage;
  Write(11, ThreeGroups());
  P* page = OpenPage<P>(507);
  ASSERT_NE(page, nullptr);
  Type(*page, P::kInterval, "400");
  // Changing the group has to accept the typed interval first. 400 is above the limit of 300, so
  // the change is refused and both the list and the shown group stay on the first one.
  Choose(*page, P::kGroup, 1);
  EXPECT_EQ(GetCurrentIndex(*page, P::kGroup), 0);
  EXPECT_EQ(page->ShownGroup(), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("300"), std::string::npos);
  // Save applies the same check, so a second message appears and nothing is sent.
  Click(*page, P::kSave);
  EXPECT_TRUE(Saves().empty());
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(DeviceFunctionPagesTest, MatrixTourOfTwentyGroupsListsSixteenAndAFailedReadDisablesThePage) {
  Start();
  using P = CMatrixTourPage;
  auto r = ThreeGroups();
  // The count is more than the sixteen groups that the page lists, so the list must be bounded by
  // its own limit and not by the stored number.
  r.groupCount = 20;
  Write(11, r);
  P* page = OpenPage<P>(507);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(Items(*page, P::kGroup).size(), 16u);
  EXPECT_EQ(Items(*page, P::kGroup).back(), "Matrix 16");
  // The refusal comes after a good read, so Refresh has to disable controls that were already in
  // use, not just leave them in their starting state.
  device_->device().config().RefuseReads(11, true);
  Click(*page, P::kRefresh);
  EXPECT_FALSE(Enabled(*page, P::kGroup));
  EXPECT_FALSE(Enabled(*page, P::kSave));
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(Shown(*page, P::kFirstChannel + k)) << k;
}

}  // namespace
}  // namespace device_function_pages_test
}  // namespace tavix::extrapages::test
