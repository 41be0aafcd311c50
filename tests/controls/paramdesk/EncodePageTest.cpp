// The encode page and its dialogs through the real manager, the host's command table and
// devsim on loopback: a bit rate saved reaches one channel's bytes of the legacy record,
// a per-channel device reads and writes only the channels shown, cover rectangles drawn
// over the preview are stored in picture units.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/configkit/CRegionGridWnd.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/configkit/CDragLabelWnd.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "platform/MessageBox.h"
#include "controls/paramdesk/pages/CCoverAreaDlg.h"
#include "controls/paramdesk/pages/CEncodeColorDlg.h"
#include "controls/paramdesk/pages/CEncodeLocationDlg.h"
#include "controls/paramdesk/pages/CEncodePage.h"
#include "controls/paramdesk/pages/COsdPositionDlg.h"
#include "controls/paramdesk/pages/CWaterMarkDlg.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"
#include "sdk/webjson/WebJsonRecords.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/EncodePageRecords.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace encode_page_test {
namespace {

using namespace tavix::test::operate;

using Page = CEncodePage;
// The tests drive the encode page and its dialogs through a real control and compare the page's
// record with the bytes the simulated device stores. Start runs in a fixed order: device, optional
// preparation of its stored blocks, control, host callback. Open then selects the page and waits
// until it has loaded. Choices change the page's record in memory and OnSave sends it, either as
// one legacy record with kEntry bytes a channel or as one named record a channel. Dialog drivers
// are queued before the page call that opens the dialog and are used up in order.
constexpr size_t kEntry = devsim::kLegacyEncodeEntry;

// The host callback is a plain function pointer without a context argument, so its answers live at
// namespace scope. A test that needs a value sets it before Start, and TearDown clears it for the
// next one.
std::map<std::string, std::string> g_values;  // "section/key"

void HostValue(char* buffer, int32_t size, const char* section, const char* key) {
  auto it = g_values.find(std::string(section) + "/" + key);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", it == g_values.end() ? "" : it->second.c_str());
}

// The per-channel records are addressed by a number made from the position of their name in the
// JSON name table, added to a common base.
uint16_t NamedCommand(const char* name) {
  return static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf(name));
}

class EncodePageTest : public DeviceControlTest {
 protected:
  // prepare: what the device holds before the control first reads it.
  void Start(devsim::DeviceProfile profile, const std::function<void()>& prepare = {}) {
    StartDevice(std::move(profile));
    // A fatal failure in a helper ends that helper alone, so Start checks for one itself before it
    // uses the device.
    if (HasFatalFailure()) return;
    // Runs while the device is up and no control exists, so a block changed here is the first one
    // the control reads. An empty function tests as false and is skipped.
    if (prepare) prepare();
    MakeControl();
    if (HasFatalFailure()) return;
    ctrl_->RegisterGetConfigValue(ConfigValueRecord{&HostValue});
  }
  void TearDown() override {
    DeviceControlTest::TearDown();
    g_values.clear();
  }
  Page* Open(CParamdeskCtrl& control) {
    auto* page = SelectPage<Page>(control, "ENCODE", 11);
    // Selecting the page does not mean its data has arrived, so this waits for both the load and
    // the display. A null result covers a page not found as well as one that did not finish, and
    // callers assert on it.
    if (!page || !tavix::test::Await([&] { return page->Loaded() && page->isVisible(); })) return nullptr;
    return page;
  }
  // A new control starts without the old page's record, so what it shows afterwards must have come
  // from the device.
  void Reopen() {
    RemakeControl();
    Connect(*ctrl_);
  }
  // Every preview request the control sends, as its four numbers.
  void RecordPreviews(std::vector<std::vector<int64_t>>& previews) {
    // The sink keeps a reference to the caller's vector and drops every event other than a preview
    // request. Callers install it before they open the page, so no request is missed.
    handle_->SetEventSink([&previews](int id, const ui::ControlArgs& args) {
      if (id != kPreviewVideo) return;
      std::vector<int64_t> values;
      for (const ui::ControlValue& v : args) values.push_back(ui::ControlInt(v));
      previews.push_back(values);
    });
  }
  // The operator at the cover-area dialog: shown, its picture area's handle taken into
  // surface, drawn on, closed with OK.
  void QueueCoverDrawing(int32_t& surface, std::function<void(CCoverAreaDlg&)> draw) {
    // surface is captured by reference because it is filled later, when the page opens the dialog.
    // If another dialog arrives, it stays 0 and the caller's check fails.
    modal_.QueueDialogDriver([&surface, draw = std::move(draw)](QDialog* dialog) {
      auto* cover = dynamic_cast<CCoverAreaDlg*>(dialog);
      if (!cover) return 0;
      dialog->show();
      // Lets the pending show and layout events run before the handle of the picture area is read.
      QApplication::processEvents();
      surface = cover->Surface();
      draw(*cover);
      cover->OnOk();
      return dialog->result();
    });
  }
  // Items are found by their attached value, so the tests do not depend on the order of a list. A
  // missing value gives -1.
  static int IndexOfData(Page* page, int id, int data) { return page->Item<QComboBox>(id)->findData(data); }
  // Channel -1 addresses a record kept for the whole device. A record that does not exist reads as
  // empty, which the size checks in the tests catch.
  std::vector<uint8_t> Stored(int32_t command, int32_t channel = -1) {
    return device_->Stored(command, channel).value_or(std::vector<uint8_t>{});
  }
};

devsim::DeviceProfile Legacy8() {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.channels = 8;
  return profile;
}

TEST_F(EncodePageTest, AMainBitRateSavedChangesOneChannelOfTheLegacyRecordAndIsShownAgain) {
  Start(Legacy8());
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->PerChannel());
  EXPECT_EQ(page->Item<QComboBox>(Page::kChannel)->count(), 8);
  EXPECT_EQ(page->GetItemText(Page::kChannelName), "Camera 1");
  EXPECT_EQ(page->GetItemText(Page::kMainResolution), "D1");
  EXPECT_EQ(page->GetItemText(Page::kMainFrameRate), "25");
  EXPECT_EQ(page->GetItemText(Page::kMainBitRate), "1536");
  EXPECT_EQ(page->GetItemText(Page::kMainRange), "768~4096Kbps");
  EXPECT_EQ(page->GetItemText(Page::kExtraResolution), "CIF");
  EXPECT_EQ(page->GetItemText(Page::kMainQuality), "Best");
  Save(ctrl_, "encode-page");
  const std::vector<uint8_t> before = Stored(devsim::kLegacyEncode);
  // One entry for each of the eight channels, without a header, so channel c starts at c * kEntry.
  ASSERT_EQ(before.size(), 8 * kEntry);

  // Channel lists count from 0 and camera names from 1, so item 2 is "Camera 3".
  Choose(page, Page::kChannel, 2);
  EXPECT_EQ(page->CurrentChannel(), 2);
  EXPECT_EQ(page->GetItemText(Page::kChannelName), "Camera 3");
  const int item = IndexOfData(page, Page::kMainBitRate, 1024);
  ASSERT_GE(item, 0);
  Choose(page, Page::kMainBitRate, item);
  page->OnSave();
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  const std::vector<uint8_t> after = Stored(devsim::kLegacyEncode);
  ASSERT_EQ(after.size(), before.size());
  // Collects each differing offset, so a stray write to another channel or field is reported with
  // its position.
  std::vector<size_t> changed;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] != before[i]) changed.push_back(i);
  }
  // Entry 2's main stream only: its bit rate at bytes 6..7 of the stream.
  ASSERT_FALSE(changed.empty());
  // The main stream starts at byte 36 of an entry and its bit rate is at +6, which gives bytes 42
  // and 43. Going from 1536 (0x0600) to 1024 (0x0400) changes just the high byte, so either byte
  // may appear in the list but neither has to.
  for (size_t at : changed) EXPECT_TRUE(at == 2 * kEntry + 42 || at == 2 * kEntry + 43) << "byte " << at;
  EXPECT_EQ(after[2 * kEntry + 42] | after[2 * kEntry + 43] << 8, 1024);

  Reopen();
  Page* fresh = Open(*ctrl_);
  ASSERT_NE(fresh, nullptr);
  Choose(fresh, Page::kChannel, 2);
  EXPECT_EQ(fresh->GetItemText(Page::kMainBitRate), "1024");
  // The neighbouring channel must still show the default, which proves that the save did not
  // spread the new rate.
  Choose(fresh, Page::kChannel, 1);
  EXPECT_EQ(fresh->GetItemText(Page::kMainBitRate), "1536");
}

TEST_F(EncodePageTest, ACustomBitRateIsHeldToTheStreamsRange) {
  Start(Legacy8());
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->GetDlgItem(Page::kMainCustom)->isHidden());
  // The item with value 0 stands for a custom rate. Choosing it reveals the edit field, which
  // starts from the rate in force, 1536.
  Choose(page, Page::kMainBitRate, IndexOfData(page, Page::kMainBitRate, 0));
  ASSERT_FALSE(page->GetDlgItem(Page::kMainCustom)->isHidden());
  EXPECT_EQ(page->GetItemText(Page::kMainCustom), "1536");
  page->Item<QLineEdit>(Page::kMainCustom)->setText("5000");
  // The upper bound works while typing: 5000 becomes 4096 at once, the top of the range
  // 768~4096Kbps shown for D1.
  EXPECT_EQ(page->GetItemText(Page::kMainCustom), "4096") << "the D1 upper bound";
  page->OnSave();
  const std::vector<uint8_t> after = Stored(devsim::kLegacyEncode);
  ASSERT_GE(after.size(), kEntry);
  // Channel 0 is selected, so its entry starts at 0 and the rate is at bytes 42 and 43, low byte
  // first.
  EXPECT_EQ(after[42] | after[43] << 8, 4096);
  // Typed below the lower bound: raised to it on save.
  Choose(page, Page::kMainBitRate, IndexOfData(page, Page::kMainBitRate, 0));
  page->Item<QLineEdit>(Page::kMainCustom)->setText("100");
  page->OnSave();
  const std::vector<uint8_t> low = Stored(devsim::kLegacyEncode);
  // 100 lies below the range and is stored as 768, so the device does not receive the typed value.
  EXPECT_EQ(low[42] | low[43] << 8, 768);
}

TEST_F(EncodePageTest, APerChannelDeviceReadsAChannelOnceAndWritesOnlyTheChannelsRead) {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.channels = 24;
  // This flag, on a device with 24 channels, makes the page work with one record a channel instead
  // of the legacy block.
  profile.functionEntries[30] = 1;
  Start(profile);
  // These strings match the entries of the device's request log, where a read is "config" and a
  // write is "set config", followed by the command number.
  const std::string getEncode = "config " + std::to_string(NamedCommand("Encode"));
  const std::string getMark = "config " + std::to_string(NamedCommand("WaterMark"));
  const std::string setEncode = "set config " + std::to_string(NamedCommand("Encode"));
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->PerChannel());
  std::vector<std::vector<uint8_t>> before;
  for (int c = 0; c < 24; ++c) before.push_back(Stored(NamedCommand("Encode"), c));

  // Counted after the page has opened, so the reads made for its first channel are not charged to
  // the choice of channel 3.
  const size_t encodeReads = Count(getEncode), markReads = Count(getMark);
  Choose(page, Page::kChannel, 3);
  EXPECT_EQ(Count(getEncode), encodeReads + 1);
  EXPECT_EQ(Count(getMark), markReads + 1);
  // The mark records that channel 3 has been read. It prevents a second read and decides which
  // channels a save may write.
  EXPECT_EQ(page->EncodeMarks()[3], 1u);
  EXPECT_EQ(page->GetItemText(Page::kChannelName), "Camera 4");
  Choose(page, Page::kChannel, 0);
  Choose(page, Page::kChannel, 3);
  EXPECT_EQ(Count(getEncode), encodeReads + 1) << "a channel read once stays read";

  Choose(page, Page::kMainBitRate, IndexOfData(page, Page::kMainBitRate, 1024));
  const size_t writes = Count(setEncode);
  page->OnSave();
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  // Two writes, one for channel 0, read when the page opened, and one for channel 3. A channel
  // that was read is written back even if nothing in it changed.
  EXPECT_EQ(Count(setEncode), writes + 2);
  for (int c = 0; c < 24; ++c) {
    const std::vector<uint8_t> now = Stored(NamedCommand("Encode"), c);
    const std::string text(now.begin(), now.end());
    if (c == 3) {
      EXPECT_NE(now, before[static_cast<size_t>(c)]);
      // The JSON text counts channels from 1, so index 3 is stored as 4.
      EXPECT_NE(text.find("\"channel\":4"), std::string::npos) << text.substr(0, 80);
      EXPECT_NE(text.find("1024"), std::string::npos);
    } else if (c == 0) {
      // Channel 0 was written back unchanged in meaning but may be formatted differently, so the
      // test checks its channel number and not the exact text.
      EXPECT_NE(text.find("\"channel\":1"), std::string::npos) << text.substr(0, 80);
    } else {
      // A channel that was not read must keep its exact bytes. Writing it would replace the
      // device's settings with an entry the page had not filled.
      EXPECT_EQ(now, before[static_cast<size_t>(c)]) << "channel " << c;
    }
  }
}

TEST_F(EncodePageTest, CoverRectanglesDrawnOverThePreviewAreStoredInPictureUnits) {
  Start(Legacy8());
  std::vector<std::vector<int64_t>> previews;
  RecordPreviews(previews);
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  Choose(page, Page::kChannel, 1);
  EXPECT_EQ(page->Item<QComboBox>(Page::kCoverMode)->count(), 4);
  EXPECT_FALSE(page->GetDlgItem(Page::kCoverSet)->isEnabled()) << "Never";
  // Mode 3 covers both monitor and preview. The button that opens the dialog is disabled under
  // "Never", so a mode has to be chosen first.
  Choose(page, Page::kCoverMode, IndexOfData(page, Page::kCoverMode, 3));
  ASSERT_TRUE(page->GetDlgItem(Page::kCoverSet)->isEnabled());

  int32_t surface = 0;
  QueueCoverDrawing(surface, [](CCoverAreaDlg& cover) {
    EXPECT_TRUE(cover.Previewing());
    EXPECT_EQ(cover.Grid()->GetCount(), 0);
    // The grid is 528 by 432 pixels and a picture 8192 by 8192 units. So 33 * 8192 / 528 = 512 and
    // 27 * 8192 / 432 = 512, while 132 and 108 both give 2048.
    cover.Grid()->AddRect(33, 27, 132, 108);
    cover.Grid()->AddRect(10, 10, 12, 12);  // four pixels: no area
    tavix::test::SavePicture(&cover, "paramdesk", "cover-area-dialog");
  });
  page->OnCoverArea();
  ASSERT_NE(surface, 0);
  // Each request carries the surface handle, 0, the channel and a switch. The preview is started
  // for channel 1 when the dialog opens and stopped on the same surface when it closes.
  EXPECT_EQ(previews, (std::vector<std::vector<int64_t>>{{surface, 0, 1, 1}, {surface, 0, 1, 0}}));
  const CoverAreaBlock& block = page->Record().coverBlocks[1];
  EXPECT_EQ(block.activeCount, 1);
  EXPECT_EQ(std::vector<int32_t>(block.areas[0].rect, block.areas[0].rect + 4), (std::vector<int32_t>{512, 512, 2048, 2048}));

  page->OnSave();
  const std::vector<uint8_t> covers = Stored(devsim::kLegacyCovers);
  ASSERT_EQ(covers.size(), 8 * devsim::kLegacyCoverEntry);
  // The second channel's entry, with its first area 40 bytes in. The four edges take 16 bytes and
  // the blend flags follow at +21 and +22.
  const size_t area = devsim::kLegacyCoverEntry * 1 + 40;
  // Puts a 32-bit value together from four bytes, low byte first, so the check does not depend on
  // alignment.
  auto word = [&](size_t at) { return covers[at] | covers[at + 1] << 8 | covers[at + 2] << 16 | covers[at + 3] << 24; };
  EXPECT_EQ(word(area), 512);
  EXPECT_EQ(word(area + 4), 512);
  EXPECT_EQ(word(area + 8), 2048);
  EXPECT_EQ(word(area + 12), 2048);
  EXPECT_EQ(covers[area + 21], 1) << "monitor";
  EXPECT_EQ(covers[area + 22], 1) << "preview";
  EXPECT_EQ(Stored(devsim::kLegacyEncode)[kEntry + 336], 3) << "blend mask All";

  // The reopened dialog shows the stored rectangle in grid pixels.
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* cover = dynamic_cast<CCoverAreaDlg*>(dialog);
    if (!cover) return 0;
    configkit::RegionRect r;
    EXPECT_TRUE(cover->Grid()->GetRect(0, &r));
    // The way back is 512 * 528 / 8192 = 33 and 512 * 432 / 8192 = 27, so these edges survive the
    // round trip exactly.
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), (std::vector<int>{33, 27, 132, 108}));
    return static_cast<int>(QDialog::Rejected);
  });
  page->OnCoverArea();
}

TEST_F(EncodePageTest, TheCoverModeDecidesWhatTheAreasInUseCover) {
  Start(Legacy8());
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  auto mode = [&](int data) { Choose(page, Page::kCoverMode, IndexOfData(page, Page::kCoverMode, data)); };
  // Writes two digits for each slot, preview first and then encode, so "10" covers the preview
  // alone and "11" covers both.
  auto blends = [&] {
    std::string out;
    const CoverAreaBlock& b = page->Record().coverBlocks[0];
    for (int k = 0; k < b.areaCount; ++k) out += std::to_string(b.areas[k].previewBlend) + std::to_string(b.areas[k].encodeBlend) + " ";
    return out;
  };
  // "Preview" with three areas drawn: the three cover the preview only.
  mode(1);
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* cover = dynamic_cast<CCoverAreaDlg*>(dialog);
    if (!cover) return 0;
    cover->Grid()->AddRect(0, 0, 50, 50);
    cover->Grid()->AddRect(100, 100, 150, 150);
    cover->Grid()->AddRect(200, 200, 250, 250);
    cover->OnOk();
    return dialog->result();
  });
  page->OnCoverArea();
  EXPECT_EQ(page->Record().coverBlocks[0].activeCount, 3);
  // Three of the four slots are in use. The fourth stays "00" because the mode applies to the
  // areas in use and not to all slots.
  EXPECT_EQ(blends(), "10 10 10 00 ");
  // A new mode is applied at once to the areas already drawn, without opening the dialog again.
  mode(3);
  EXPECT_EQ(blends(), "11 11 11 00 ");
  // "Never" empties the areas in use: choosing "All" again covers nothing.
  mode(0);
  EXPECT_FALSE(page->GetDlgItem(Page::kCoverSet)->isEnabled());
  mode(3);
  // "Never" set the number of areas in use to 0, so the later "All" finds nothing to apply itself
  // to.
  EXPECT_EQ(page->Record().coverBlocks[0].activeCount, 0);
  EXPECT_EQ(blends(), "00 00 00 00 ");
}

TEST_F(EncodePageTest, AnEmptyCheckedWatermarkStopsTheSave) {
  Start(Legacy8());
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->GetDlgItem(Page::kWaterMark)->isHidden());
  page->CheckDlgButton(Page::kWaterMark, 1);
  // The legacy encode record is written with command 3, so this count shows whether a save reached
  // the device.
  const size_t sets = Count("set config 3");
  page->OnSave();
  const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "WaterMark cann't be NULL.");
  // The check comes before any write: a refused save must leave the encode record untouched, not
  // just the watermark.
  EXPECT_EQ(Count("set config 3"), sets);

  // The dialog keeps digits and letters only, then the save goes through.
  modal_.ClearCalls();
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* mark = dynamic_cast<CWaterMarkDlg*>(dialog);
    if (!mark) return 0;
    mark->Item<QLineEdit>(CWaterMarkDlg::kText)->setText("Cam-1 x");
    // The hyphen and the space are dropped as the text is set, so "Cam-1 x" is already "Cam1x"
    // before OK.
    EXPECT_EQ(mark->GetItemText(CWaterMarkDlg::kText), "Cam1x");
    EXPECT_TRUE(mark->OnOk());
    return dialog->result();
  });
  page->OnWaterMarkSet();
  EXPECT_STREQ(page->Record().waterMarks[0].text, "Cam1x");
  page->OnSave();
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  EXPECT_EQ(Count("set config 3"), sets + 1);
}

// The vehicle layout: "Rec_Motion" edits the alarm stream, the normal stream is copied over
// the motion stream, and a channel of kind 1 locks its normal stream's lists.
TEST_F(EncodePageTest, TheVehicleLayoutMirrorsTheNormalStreamAndLocksItsKinds) {
  // Set before Start, because the page asks the host for its layout while it is being built.
  g_values = {{"CfgFunction/FUNC_Show_Vehicle_TYPE", "1"}};
  devsim::DeviceProfile profile = Legacy8();
  profile.functionEntries[23] = 1;  // normal, motion and alarm streams
  Start(profile, [&] {
    std::vector<uint8_t> encode = Stored(devsim::kLegacyEncode);
    ASSERT_EQ(encode.size(), 8 * kEntry);
    // Byte 3 of the second entry holds the kind. It is changed through the preparation step so
    // that the control's first read already sees it.
    encode[1 * kEntry + 3] = 1;  // channel 2 is of kind 1
    device_->Put(devsim::kLegacyEncode, -1, encode);
  });
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Item<QComboBox>(Page::kMainStream)->count(), 3);
  const int locked[] = {Page::kMainFrameRate, Page::kMainRateControl, Page::kMainResolution, Page::kMainBitRate};
  // The first channel has kind 0, so its lists start enabled. This makes the locking below a real
  // change.
  for (int id : locked) EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;

  Choose(page, Page::kMainStream, 1);  // "Rec_Motion"
  Choose(page, Page::kMainBitRate, IndexOfData(page, Page::kMainBitRate, 1024));
  // In this layout the list's second item leads to stream 2 of the record, not stream 1. The
  // motion stream must keep its default until a save.
  EXPECT_EQ(page->Record().channels[0].mainStreams[2].bitRate, 1024) << "the alarm stream";
  EXPECT_EQ(page->Record().channels[0].mainStreams[1].bitRate, devsim::kMainBitRate);
  Choose(page, Page::kMainStream, 0);
  EXPECT_EQ(page->Record().channels[0].mainStreams[1].bitRate, devsim::kMainBitRate);
  // This edits the normal stream alone. The copy to the motion stream is looked for in the saved
  // bytes.
  Choose(page, Page::kMainBitRate, IndexOfData(page, Page::kMainBitRate, 2048));
  page->OnSave();
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  const std::vector<uint8_t> saved = Stored(devsim::kLegacyEncode);
  ASSERT_EQ(saved.size(), 8 * kEntry);
  // The three streams follow each other at 36, 60 and 84, 24 bytes apart, so their bit rates are
  // at 42, 66 and 90.
  auto rate = [&](size_t at) { return saved[at] | saved[at + 1] << 8; };
  EXPECT_EQ(rate(42), 2048) << "normal";
  EXPECT_EQ(rate(66), 2048) << "motion: the normal stream's copy";
  EXPECT_EQ(rate(90), 1024) << "alarm";
  // The copy covers the whole 24-byte stream and not just the bit rate.
  EXPECT_TRUE(std::equal(saved.begin() + 36, saved.begin() + 60, saved.begin() + 60));

  // Kind 1: the normal stream's lists are locked, and stay so on the next channel.
  Choose(page, Page::kChannel, 1);
  for (int id : locked) EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
  EXPECT_TRUE(page->GetDlgItem(Page::kMainQuality)->isEnabled());
  Choose(page, Page::kMainStream, 1);
  for (int id : locked) EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << "the alarm stream of kind 1: " << id;
  Choose(page, Page::kChannel, 2);
  // Channel 2 does not have kind 1, yet its lists stay locked. Choosing a channel can lock them,
  // and here it takes a refresh to unlock them.
  for (int id : locked) EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
  page->OnRefresh();
  for (int id : locked) EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << "after a reset: " << id;
}

// A table-driven 16-channel device under the eight-channel rules: a fast D1 lead of a
// group with another D1 channel refuses the save; the page holds a shown lead to 6 fps.
TEST_F(EncodePageTest, AnEightChannelGroupWithTwoFastD1ChannelsIsNotSaved) {
  g_values = {{"CfgFunction/FUNC_Encode_8", "1"}};
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.channels = 16;
  Start(profile, [&] {
    devsim::ConfigStore& store = device_->device().config();
    const uint16_t caps = devsim::BlockCommand(devsim::kEncodeCapabilityBlock);
    std::vector<uint8_t> block = store.Get(caps, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    ASSERT_EQ(block.size(), 280u);
    block[184] = 2;  // table-driven
    store.Put(caps, devproto::kDeviceWide, block);
    DspEncodeTableRecord table{};
    table.entryCount = 16;
    // Every entry allows 25 fps at each of the listed resolutions, so the table itself is no
    // reason for a lower limit and the 6 fps can come only from the group rule.
    for (DspEncodeEntry& entry : table.entries) {
      for (int code : {0, 1, 2, 3, 4}) entry.mainMaxFps[code] = 25;
      entry.extraMaxFps[3] = entry.extraMaxFps[4] = 25;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(&table);
    device_->device().SetState(337, std::vector<uint8_t>(bytes, bytes + sizeof table));
    // Channel 0 runs D1 alone in its group; channels 8 and 9 both run D1 at 25 fps.
    std::vector<uint8_t> encode = Stored(devsim::kLegacyEncode);
    ASSERT_EQ(encode.size(), 16 * kEntry);
    // Byte 40 is the main stream's resolution at +4. Setting it to 3 takes a channel out of D1,
    // which leaves channel 0 alone in group 0 to 7 and channels 8 and 9 together in group 8 to 15.
    for (int c = 1; c < 16; ++c) {
      if (c != 8 && c != 9) encode[c * kEntry + 40] = 3;
    }
    device_->Put(devsim::kLegacyEncode, -1, encode);
  });
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(Page::kMainFrameRate), "25") << "a lead alone runs its table";
  const size_t sets = Count("set config 3");
  page->OnSave();
  auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  // The page shows channel 0, which is within the rules. The refusal comes from channels 8 and 9,
  // so the save checks groups that are not on display.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "please make sure each channel is no more than 6 FPS for D1 resolution.");
  EXPECT_EQ(boxes[0].caption, "Info");
  EXPECT_EQ(Count("set config 3"), sets);

  // Shown, channel 8 may run D1 at 6 fps at most; then the save goes through.
  Choose(page, Page::kChannel, 8);
  // Showing channel 8 is enough to lower it from 25 to 6. The list then has six items, and the
  // changed entry lets the next save pass.
  EXPECT_EQ(page->GetItemText(Page::kMainFrameRate), "6");
  EXPECT_EQ(page->Item<QComboBox>(Page::kMainFrameRate)->count(), 6);
  modal_.ClearCalls();
  page->OnSave();
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  EXPECT_EQ(Count("set config 3"), sets + 1);
  // The frame rate is at +2 of the main stream, so it is byte 38 of the entry for channel 8.
  EXPECT_EQ(Stored(devsim::kLegacyEncode)[8 * kEntry + 38], 6);
}

// Per channel, the cover areas go into the channel's "Encode" record in picture units.
TEST_F(EncodePageTest, PerChannelCoverAreasReachTheChannelsEncodeRecord) {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.channels = 24;
  profile.functionEntries[30] = 1;
  Start(profile);
  std::vector<std::vector<int64_t>> previews;
  RecordPreviews(previews);
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->PerChannel());
  Choose(page, Page::kChannel, 3);
  ASSERT_EQ(page->Item<QComboBox>(Page::kCoverMode)->count(), 4);
  // Mode 2 covers the encode side without the preview, which the two blend flags below have to
  // show separately.
  Choose(page, Page::kCoverMode, IndexOfData(page, Page::kCoverMode, 2));  // "Monitor"
  int32_t surface = 0;
  QueueCoverDrawing(surface, [](CCoverAreaDlg& cover) {
    // Clears whatever the stored record brought into the grid, so the drawn rectangle becomes area
    // 0.
    cover.Grid()->ClearRects();
    cover.Grid()->AddRect(33, 27, 132, 108);
  });
  page->OnCoverArea();
  ASSERT_NE(surface, 0);
  EXPECT_EQ(previews, (std::vector<std::vector<int64_t>>{{surface, 0, 3, 1}, {surface, 0, 3, 0}}));
  const std::vector<uint8_t> before0 = Stored(NamedCommand("Encode"), 0);
  // Channel 5 is not shown in this test. Its watermark is kept to prove that the save leaves
  // unread channels alone.
  const std::vector<uint8_t> markBefore5 = Stored(NamedCommand("WaterMark"), 5);
  page->OnSave();
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());

  const std::vector<uint8_t> text = Stored(NamedCommand("Encode"), 3);
  webjson::records::EncodeRecord rec{};
  int32_t error = 0;
  // The stored text is parsed back into a record, so the check does not depend on how the JSON is
  // laid out. The parser returns 1 on success.
  ASSERT_EQ(WEB_CLIENT_ParseData("Encode", std::string(text.begin(), text.end()).c_str(), &rec, sizeof rec, &error), 1)
      << error;
  EXPECT_EQ(rec.channel, 4u);
  const webjson::records::CoverArea area = rec.cover[0];
  EXPECT_EQ(area.rect[0], 512u);
  EXPECT_EQ(area.rect[1], 512u);
  EXPECT_EQ(area.rect[2], 2048u);
  EXPECT_EQ(area.rect[3], 2048u);
  EXPECT_EQ(rec.cover[0].encodeBlend, 1u);
  EXPECT_EQ(rec.cover[0].previewBlend, 0u);
  EXPECT_EQ(rec.cover[1].encodeBlend, 0u) << "one area in use";
  EXPECT_EQ(rec.blendMask, 2u);
  // All four slots are stored even though one is in use. The unused ones are told apart by their
  // blend flags of 0.
  EXPECT_EQ(rec.coverCount, 4u);
  // The watermarks of the channels read go back with their channel numbers; others stay.
  for (int c : {0, 3}) {
    const std::vector<uint8_t> mark = Stored(NamedCommand("WaterMark"), c);
    webjson::records::WaterMarkRecord w{};
    ASSERT_EQ(WEB_CLIENT_ParseData("WaterMark", std::string(mark.begin(), mark.end()).c_str(), &w, sizeof w, &error), 1);
    EXPECT_EQ(w.channel, static_cast<uint32_t>(c + 1));
  }
  EXPECT_EQ(Stored(NamedCommand("WaterMark"), 5), markBefore5);
}

// The colour dialog enables the settings the channel has; without the device's answer it
// enables every one.
TEST_F(EncodePageTest, TheColourDialogOffersTheChannelsPictureSettings) {
  Start(Legacy8(), [&] {
    devsim::ConfigStore& store = device_->device().config();
    const uint16_t block = devsim::BlockCommand(devsim::kColourCapabilityBlock);
    std::vector<uint8_t> caps = store.Get(block, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    // Two entries are needed because the lines below write into the second one.
    ASSERT_GE(caps.size(), 2 * devsim::kColourCapabilityEntry);
    caps[devsim::kColourCapabilityEntry + 1] = 0;  // channel 2: no contrast
    caps[devsim::kColourCapabilityEntry + 3] = 0;  // nor gain
    store.Put(block, devproto::kDeviceWide, caps);
  });
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  using D = CEncodeColorDlg;
  // The order of this list fixes the digits of the string. "10110000" means brightness, saturation
  // and hue are enabled, while contrast, gain, the gain switch and both second-period settings are
  // not.
  const int ids[] = {D::kBrightness, D::kContrast, D::kSaturation, D::kHue, D::kGain, D::kGainEnable, D::kContrast2, D::kGain2};
  auto enabled = [&](QDialog* dialog) {
    std::string out;
    for (int id : ids) out += static_cast<D*>(dialog)->GetDlgItem(id)->isEnabled() ? "1" : "0";
    return out;
  };
  const struct {
    int channel;
    const char* enabled;
  } rows[] = {{0, "11111111"}, {1, "10110000"}};
  for (const auto& row : rows) {
    Choose(page, Page::kChannel, row.channel);
    std::string seen;
    // The first dialog is the task strip that asks the device for its capabilities. The driver
    // waits for it to finish and returns its outcome, so the colour dialog that follows has the
    // answer.
    modal_.QueueDialogDriver([](QDialog* dialog) {
      auto* tasks = dynamic_cast<CParamTaskDlg*>(dialog);
      if (!tasks) return 0;
      EXPECT_TRUE(tavix::test::Await([&] { return tasks->Finished(); }));
      return tasks->Outcome();
    });
    modal_.QueueDialogDriver([&](QDialog* dialog) {
      if (!dynamic_cast<D*>(dialog)) return 0;
      seen = enabled(dialog);
      return static_cast<int>(QDialog::Rejected);
    });
    page->OnColour();
    EXPECT_EQ(seen, row.enabled) << "channel " << row.channel;
  }
  PicturePeriod periods[2]{};
  D alone(nullptr, PageContext{});
  // This dialog is given its periods directly and no capabilities, which stands for a device that
  // did not answer.
  alone.SetPeriods(periods, 1);
  std::string seen;
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    seen = enabled(dialog);
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(alone.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(seen, "11111111") << "no answer: every setting";
}

// The restart notice follows a save that went through, never a failed one.
TEST_F(EncodePageTest, TheRestartNoticeFollowsOnlyASaveThatWentThrough) {
  g_values = {{"CfgFunction/FUNC_Save_Notice", "1"}};
  Start(Legacy8());
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& call : modal_.CallsOf(ui::ModalKind::MessageBox)) out.push_back(call.text);
    // Clears the calls after reading them, so each use returns the boxes shown since the last one.
    modal_.ClearCalls();
    return out;
  };
  page->OnSave();
  const std::vector<std::string> saved = texts();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_NE(saved[0].find("restart"), std::string::npos) << saved[0];
  device_->Logout();
  page->OnSave();
  // The comparison with a list of one text also proves that no restart notice came along with the
  // error.
  EXPECT_EQ(texts(), std::vector<std::string>{"Operation failed!"});
}

// A refresh empties the selected channel's entry first; when it fails the page is empty
// and disabled, and says so.
TEST_F(EncodePageTest, AFailedRefreshLeavesTheChannelEmptyAndThePageDisabled) {
  Start(Legacy8());
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  Choose(page, Page::kChannel, 2);
  // The successful refresh shows that the selected channel is kept and filled again, which
  // separates the emptied entry below from normal behaviour.
  page->OnRefresh();
  ASSERT_TRUE(page->Loaded());
  EXPECT_EQ(page->CurrentChannel(), 2);
  EXPECT_EQ(page->GetItemText(Page::kChannelName), "Camera 3") << "read again";
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());

  device_->Logout();
  page->OnRefresh();
  EXPECT_FALSE(page->Loaded());
  const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Operation failed!");
  const auto* entry = reinterpret_cast<const uint8_t*>(&page->Record().channels[2]);
  // The entry was emptied before the read, so a failed read leaves zeros and not the old values. A
  // page left enabled could then save an empty channel.
  EXPECT_TRUE(std::all_of(entry, entry + sizeof(ChannelEncodeEntry), [](uint8_t b) { return b == 0; }));
  EXPECT_NE(page->Record().channels[1].channelName[0], 0) << "other channels stay";
  for (int id : {Page::kChannel, Page::kMainResolution, Page::kSave, Page::kCopy})
    EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
  // The channel list is emptied as well, so there is nothing left to choose from while the page is
  // not loaded.
  EXPECT_EQ(page->Item<QComboBox>(Page::kChannel)->count(), 0);
}

// With a budget shared by groups of four, Copy offers the current group's channels only;
// names stay with their channels.
TEST_F(EncodePageTest, CopyInAPowerSharingGroupReachesTheGroupOnly) {
  Start(Legacy8(), [&] {
    devsim::ConfigStore& store = device_->device().config();
    const uint16_t caps = devsim::BlockCommand(devsim::kEncodeCapabilityBlock);
    std::vector<uint8_t> block = store.Get(caps, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    // Guards the writes to bytes 144 to 151 below, which would run past the end of a missing
    // block.
    ASSERT_EQ(block.size(), 280u);
    devproto::WriteU32(&block[144], 2000000000u);  // even: a budget, too large to bind
    block[148] = 4, block[149] = 0;                // groups of four
    block[150] = 1, block[151] = 0;                // sharing it
    store.Put(caps, devproto::kDeviceWide, block);
  });
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  // With groups of four, channel 5 belongs to channels 4 to 7, so no other channel may be offered
  // as a target.
  Choose(page, Page::kChannel, 5);
  Choose(page, Page::kMainBitRate, IndexOfData(page, Page::kMainBitRate, 1024));
  std::string offered;
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* copy = dynamic_cast<configkit::CChannelCopyDlg*>(dialog);
    if (!copy) return 0;
    for (int k = 0; k < 8; ++k) {
      QWidget* box = copy->GetDlgItem(configkit::CChannelCopyDlg::kFirstChannel + k);
      // A box counts as offered only if it is both shown and enabled. In "00001011" position 5 is
      // 0 because the source channel is not a target of its own copy.
      offered += !box->isHidden() && box->isEnabled() ? "1" : "0";
    }
    // Channel 7 is offered but left unticked, so the checks can tell the chosen targets from the
    // whole group.
    for (int k : {4, 6}) copy->Item<QAbstractButton>(configkit::CChannelCopyDlg::kFirstChannel + k)->click();
    copy->Item<QAbstractButton>(platform::IDOK)->click();
    return dialog->result();
  });
  page->OnCopy();
  EXPECT_EQ(offered, "00001011");
  const EncodePageRecord& r = page->Record();
  EXPECT_EQ(r.channels[4].mainStreams[0].bitRate, 1024);
  EXPECT_EQ(r.channels[6].mainStreams[0].bitRate, 1024);
  EXPECT_EQ(r.channels[7].mainStreams[0].bitRate, devsim::kMainBitRate);
  EXPECT_EQ(r.channels[3].mainStreams[0].bitRate, devsim::kMainBitRate);
  // The copy carries the stream settings, while the name stays with the target channel.
  EXPECT_STREQ(r.channels[4].channelName, "Camera 5");
}

// The cover dialog on its own: stored units to grid pixels and back, in both modes.
TEST(CoverAreaDlgTest, RectanglesConvertBetweenPictureUnitsAndGridPixels) {
  ui::ScriptedModalService modal;
  // This test has no fixture, so it installs its own modal service and keeps the earlier one,
  // which the last line puts back. The local object must not stay installed after the test ends.
  ui::IModalService* previous = ui::SetModalService(&modal);
  struct Case {
    const char* what;
    bool single;
    std::vector<int32_t> stored;                 // left, top, right, bottom in units
    uint8_t areaCount;
    std::vector<int> shown;                      // grid pixels, empty: none
    std::vector<int> drawn;                      // drawn before OK, empty: nothing
    std::vector<int32_t> saved;                  // units after OK
    int active;                                  // areas in use after OK (area mode)
  };
  // One pixel across is 8192 / 528 units and one down is 8192 / 432. So 1024 units are 66 by 54
  // pixels, and the grid's middle at 264, 216 is 4096 units both ways. A rectangle of one pixel is
  // too small and is stored as zeros.
  const std::vector<Case> cases = {
      {"a stored square", true, {1024, 1024, 2048, 2048}, 0, {66, 54, 132, 108}, {}, {1024, 1024, 2048, 2048}, 0},
      {"a dot is no cover", true, {0, 0, 0, 0}, 0, {}, {40, 40, 41, 41}, {0, 0, 0, 0}, 0},
      {"the far corner", true, {0, 0, 0, 0}, 0, {}, {264, 216, 528, 432}, {4096, 4096, 8192, 8192}, 0},
      {"no area slots: the first area shows, none is stored", false, {1024, 1024, 2048, 2048}, 0, {66, 54, 132, 108},
       {}, {1024, 1024, 2048, 2048}, 0},
      {"two slots: a drawn area is used", false, {0, 0, 0, 0}, 2, {}, {0, 0, 264, 216}, {0, 0, 4096, 4096}, 1},
  };
  for (const Case& c : cases) {
    CoverRectBlock rect{};
    CoverAreaBlock areas{};
    if (c.single) {
      rect.left = c.stored[0], rect.top = c.stored[1], rect.right = c.stored[2], rect.bottom = c.stored[3];
    } else {
      areas.areaCount = c.areaCount;
      // Starts with one area in use, so the case without slots also proves that OK brings the
      // number down to 0.
      areas.activeCount = 1;
      std::copy(c.stored.begin(), c.stored.end(), areas.areas[0].rect);
      areas.areas[0].encodeBlend = c.stored[2] != 0 ? 1 : 0;
    }
    CCoverAreaDlg dialog(nullptr, PageContext{});
    if (c.single) dialog.SetRect(&rect);
    else dialog.SetAreas(&areas);
    modal.QueueDialogDriver([&](QDialog*) {
      std::vector<int> shown;
      configkit::RegionRect r;
      // GetRect reports false when the grid has no rectangle, which leaves the vector empty and
      // matches a case that expects none.
      if (dialog.Grid()->GetRect(0, &r)) shown = {r.left, r.top, r.right, r.bottom};
      EXPECT_EQ(shown, c.shown) << c.what;
      if (!c.drawn.empty()) {
        dialog.Grid()->ClearRects();
        dialog.Grid()->AddRect(c.drawn[0], c.drawn[1], c.drawn[2], c.drawn[3]);
      }
      dialog.OnOk();
      return dialog.result();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK) << c.what;
    // Both modes are read as four numbers in a row, which relies on left, top, right and bottom
    // following each other in the block.
    const int32_t* saved = c.single ? &rect.left : areas.areas[0].rect;
    EXPECT_EQ(std::vector<int32_t>(saved, saved + 4), c.saved) << c.what;
    if (!c.single) {
      EXPECT_EQ(areas.activeCount, c.active) << c.what;
    }
  }
  ui::SetModalService(previous);
}

TEST_F(EncodePageTest, ImageDialogsWriteBackOnlyOnOk) {
  Start(Legacy8());
  Page* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  auto grab = [](QDialog* dialog, const char* name) {
    dialog->show();
    QApplication::processEvents();
    tavix::test::SavePicture(dialog, "paramdesk", name);
  };
  // A copy and not a reference, because the page's record changes with each accepted dialog.
  const ChannelEncodeEntry before = page->Record().channels[0];

  // The colour dialog reads the device's colour capabilities in a task strip first.
  const auto strip = [](QDialog* dialog) {
    auto* tasks = dynamic_cast<CParamTaskDlg*>(dialog);
    EXPECT_NE(tasks, nullptr);
    if (!tasks) return 0;
    EXPECT_TRUE(tavix::test::Await([&] { return tasks->Finished(); }));
    return tasks->Outcome();
  };
  // Colour: a hidden second-period value above 100 keeps the dialog open; Cancel keeps all.
  const_cast<EncodePageRecord&>(page->Record()).channels[0].picturePeriods[1].hue = 140;
  modal_.QueueDialogDriver(strip);
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* colour = dynamic_cast<CEncodeColorDlg*>(dialog);
    if (!colour) return 0;
    grab(dialog, "encode-colour-dialog");
    EXPECT_EQ(colour->GetItemText(CEncodeColorDlg::kBrightness), "50");
    colour->SetItemText(CEncodeColorDlg::kBrightness, "70");
    // OK checks the second period too, even though the user cannot see it. It refuses, and the
    // brightness of 70 typed here is lost with the dialog.
    EXPECT_FALSE(colour->OnOk());
    return static_cast<int>(QDialog::Rejected);
  });
  page->OnColour();
  EXPECT_EQ(page->Record().channels[0].picturePeriods[0].brightness, 50);
  modal_.QueueDialogDriver(strip);
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* colour = dynamic_cast<CEncodeColorDlg*>(dialog);
    if (!colour) return 0;
    // Bringing the second hue into range removes the obstacle, so the same brightness is accepted
    // this time.
    colour->SetItemText(CEncodeColorDlg::kHue2, "40");
    colour->SetItemText(CEncodeColorDlg::kBrightness, "70");
    EXPECT_TRUE(colour->OnOk());
    return dialog->result();
  });
  page->OnColour();
  EXPECT_EQ(page->Record().channels[0].picturePeriods[0].brightness, 70);
  EXPECT_EQ(page->Record().channels[0].picturePeriods[1].hue, 40);

  // Title position: OK without a move gives the block back but its transparency byte.
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* osd = dynamic_cast<COsdPositionDlg*>(dialog);
    if (!osd) return 0;
    grab(dialog, "osd-position-dialog");
    osd->SetItemText(COsdPositionDlg::kTransparency, "300");
    // The field is held to one byte while it is edited, so 300 becomes 255.
    EXPECT_EQ(osd->GetItemText(COsdPositionDlg::kTransparency), "255");
    osd->OnOk();
    return dialog->result();
  });
  page->OnOsd(Page::kTimeSet);
  OsdBlock expected = before.timeOsd;
  // The transparency is the top byte of the colour, so 255 gives 0xFF000000 and the lower three
  // bytes stay. The comparison after it covers the whole block, which shows that the position did
  // not drift through the conversion to pixels and back.
  expected.colour2 = (expected.colour2 & 0xFFFFFFu) | 0xFF000000u;
  EXPECT_EQ(std::memcmp(&page->Record().channels[0].timeOsd, &expected, sizeof expected), 0);
  // Dragged to the far right: 328 pixels are 8192 units.
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* osd = dynamic_cast<COsdPositionDlg*>(dialog);
    if (!osd) return 0;
    // Places the label at the end of its horizontal travel, which must give the full 8192 units. A
    // top edge of 0 stays 0.
    osd->Preview()->SetLabel(QRect(COsdPositionDlg::kRangeX, 0, 200, 30), "Time Display");
    osd->OnOk();
    return dialog->result();
  });
  page->OnOsd(Page::kTimeSet);
  EXPECT_EQ(page->Record().channels[0].timeOsd.rect[0], 8192);
  EXPECT_EQ(page->Record().channels[0].timeOsd.rect[1], 0);

  // Location names: sixteen characters stored whole, the slot padded with zeros.
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* location = dynamic_cast<CEncodeLocationDlg*>(dialog);
    if (!location) return 0;
    grab(dialog, "encode-location-dialog");
    location->SetItemText(CEncodeLocationDlg::kLocation, "North gate cam 1");
    location->OnOk();
    return dialog->result();
  });
  page->OnLocation();
  const EncodeLocationRecord& place = page->Location(0);
  EXPECT_EQ(std::string(place.placeNames[4]), "North gate cam 1");
  // The slot has 64 bytes. After the 16 characters the other 48 must be zero, so nothing of a
  // longer earlier name is left behind.
  EXPECT_EQ(std::count(place.placeNames[4] + 16, place.placeNames[4] + 64, '\0'), 48);

  // Opened for its picture and rejected. The test ends here without a save, so these edits do not
  // reach the device.
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    if (!dynamic_cast<CWaterMarkDlg*>(dialog)) return 0;
    grab(dialog, "watermark-dialog");
    return static_cast<int>(QDialog::Rejected);
  });
  page->OnWaterMarkSet();
}

}  // namespace
}  // namespace encode_page_test
}  // namespace tavix::paramdesk::test
