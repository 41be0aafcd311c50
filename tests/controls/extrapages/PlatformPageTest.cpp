// The platform access page base over devsim: a spec written here on a hand-written record
// (0xA5 in the bytes no field names) makes the whole round trip; a failed read or a text
// that does not read leaves nothing to save; entries are stored when the list switches;
// entry rules clamp while typing; the page's own box follows a refused save.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/extrapages/CPlatformPage.h"
#include "tests/controls/extrapages/PlatformPageFixture.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages::test {
namespace platform_page_test {
namespace {

constexpr int kEnable = 301, kServer = 302, kPort = 303, kName = 304, kList = 305, kSave = 1, kRefresh = 2;
// A type no page of the table uses and devsim keeps no record of.
constexpr int kUnknownType = 99;

ui::DialogTemplate ProbeTemplate() {
  ui::DialogTemplate t;
  t.cx = 300;
  t.cy = 120;
  t.controls = {
      {kEnable, ui::CtrlKind::CheckBox, "Enable", 10, 8, 80, 10},
      {kServer, ui::CtrlKind::IpAddress, "", 10, 22, 100, 12},
      {kPort, ui::CtrlKind::Edit, "", 10, 38, 60, 12},
      {kName, ui::CtrlKind::Edit, "", 10, 54, 100, 12},
      {kList, ui::CtrlKind::ComboDropList, "", 120, 54, 60, 60},
      {kSave, ui::CtrlKind::PushButton, "Save", 10, 90, 50, 14},
      {kRefresh, ui::CtrlKind::PushButton, "Refresh", 70, 90, 50, 14},
  };
  return t;
}

// 76 bytes: enable word at 0, network-order server at 4, port 16 bits at 8, then three
// names of 8 bytes from 12 (one an entry); 0xA5 everywhere else.
PlatformPageSpec ProbeSpec(int type, bool withEntries = false) {
  PlatformPageSpec spec;
  spec.type = type;
  spec.dialogId = 9998;
  spec.className = "CProbePlatformPage";
  spec.readSize = 76;
  spec.page.name = "probe";
  spec.page.makeTemplate = ProbeTemplate;
  spec.page.recordSize = 76;
  spec.clamps = {{kPort, 1, 65535, true}};
  ui::RecordFields fields(spec.page.fields);
  fields.Check(kEnable, 0, 4).NetOrderWord(kServer, 4).U16(kPort, 8, 1, 65535, "port");
  if (withEntries) {
    auto current = spec.current;
    spec.entries = std::make_shared<PlatformPageSpec::EntryList>();
    spec.entries->listId = kList;
    spec.entries->capacity = 3;
    spec.entries->label = [](CPlatformPage&, int n) { return "Channel " + std::to_string(n); };
    fields.PerEntry([current] { return *current; }, 8).Text(kName, 12, 8, 7);
  } else {
    fields.Text(kName, 12, 8, 7);
  }
  return spec;
}

ui::RecordBytes ProbeRecord() {
  return Patched(ui::RecordBytes(76, 0xA5), {{0, {1, 0, 0, 0}},
                                             {4, {10, 1, 2, 3}},
                                             {8, {0x50, 0x00}},
                                             {12, {'o', 'n', 'e', 0}},
                                             {20, {'t', 'w', 'o', 0}},
                                             {28, {'s', 'i', 'x', 0}}});
}

class PlatformPageTest : public PlatformPageFixture {
 protected:
  CPlatformPage* Make(PlatformPageSpec spec) { return new CPlatformPage(std::move(spec), control_, control_); }
};

TEST_F(PlatformPageTest, AFixedRecordMakesTheWholeRoundTrip) {
  PutDevice(15, ProbeRecord());
  CPlatformPage* page = Make(ProbeSpec(15));
  PlatformTrip trip;
  trip.type = 15;
  trip.edits = {{kServer, "192.168.1.10"}, {kPort, "8000"}, {kName, "name"}, {kEnable, tavix::test::kUnchecked}};
  trip.patches = {{0, {0, 0, 0, 0}}, {4, {0xC0, 0xA8, 0x01, 0x0A}}, {8, {0x40, 0x1F}}, {12, TextField("name", 8)}};
  RunTripOn(page, trip);
  // Each save waited 2000 ms and read again; every showing read.
  EXPECT_EQ(page->Loads(), 4);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
}

TEST_F(PlatformPageTest, NothingIsSavedWithoutARead) {
  CPlatformPage* page = Make(ProbeSpec(kUnknownType));
  page->PageMessage(0, 0);
  QApplication::processEvents();
  EXPECT_FALSE(page->ReadDone());
  EXPECT_FALSE(page->Item<QPushButton>(kSave)->isEnabled());
  EXPECT_FALSE(page->Save());
  EXPECT_EQ(Saves(kUnknownType), 0);
  // A failed refresh after a read takes Save away again.
  PutDevice(15, ProbeRecord());
  CPlatformPage* good = Make(ProbeSpec(15));
  good->PageMessage(0, 0);
  ASSERT_TRUE(good->ReadDone());
  EXPECT_TRUE(good->Item<QPushButton>(kSave)->isEnabled());
  host_.Logout();
  EXPECT_FALSE(good->Read());
  EXPECT_FALSE(good->Item<QPushButton>(kSave)->isEnabled());
  EXPECT_EQ(ShownText(*good, kServer), "10.1.2.3") << "the controls keep what they showed";
}

TEST_F(PlatformPageTest, ATextBlockThatDoesNotReadShowsNothingAndSavesNothing) {
  PutDevice(15, ProbeRecord());
  PlatformPageSpec spec = ProbeSpec(15);
  spec.decode = [](std::span<const uint8_t>, ui::RecordBytes&) { return false; };
  spec.encode = [](const ui::RecordBytes& working) { return working; };
  CPlatformPage* page = Make(std::move(spec));
  page->PageMessage(0, 0);
  EXPECT_FALSE(page->ReadDone());
  EXPECT_EQ(ShownText(*page, kName), "");
  EXPECT_FALSE(page->Save());
  EXPECT_EQ(Saves(15), 0);
}

TEST_F(PlatformPageTest, SwitchingEntriesStoresTheShownOneAndSaveSendsEvery) {
  PutDevice(15, ProbeRecord());
  PlatformPageSpec spec = ProbeSpec(15, true);
  spec.clamps.clear();
  CPlatformPage* page = Make(std::move(spec));
  page->PageMessage(0, 0);
  ASSERT_EQ(page->EntriesOffered(), 3);
  EXPECT_EQ(ShownText(*page, kList), "Channel 1");
  EXPECT_EQ(ShownText(*page, kName), "one");
  ASSERT_TRUE(tavix::test::SetShownText(*page, kList, "Channel 3"));
  EXPECT_EQ(ShownText(*page, kName), "six");
  ASSERT_TRUE(tavix::test::SetShownText(*page, kName, "neu"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, kList, "Channel 2"));
  EXPECT_EQ(ShownText(*page, kName), "two");
  ASSERT_TRUE(tavix::test::SetShownText(*page, kName, "zwei"));
  // A value the fields refuse keeps the list where it was.
  ASSERT_TRUE(tavix::test::SetShownText(*page, kPort, "0"));
  ASSERT_TRUE(tavix::test::SetShownText(*page, kList, "Channel 1"));
  EXPECT_EQ(ShownText(*page, kList), "Channel 2");
  EXPECT_EQ(page->Entry(), 1u);
  ASSERT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).size(), 1u);
  ASSERT_TRUE(tavix::test::SetShownText(*page, kPort, "80"));
  ASSERT_TRUE(Click(page, kSave));
  EXPECT_EQ(Device(15), Patched(ProbeRecord(), {{20, TextField("zwei", 8)}, {28, TextField("neu", 8)}}));
  // The read after the save shows the first entry.
  EXPECT_EQ(ShownText(*page, kList), "Channel 1");
}

TEST_F(PlatformPageTest, NumberEditsAreClampedWhileTyping) {
  PutDevice(15, ProbeRecord());
  CPlatformPage* page = Make(ProbeSpec(15));
  page->PageMessage(0, 0);
  ASSERT_TRUE(tavix::test::SetShownText(*page, kPort, "99999"));
  EXPECT_EQ(ShownText(*page, kPort), "65535");
  ASSERT_TRUE(tavix::test::SetShownText(*page, kPort, "1x2"));
  EXPECT_EQ(ShownText(*page, kPort), "12");
}

TEST_F(PlatformPageTest, ARefusedSaveShowsTheControlsBoxThenThePagesOwn) {
  PutDevice(kUnknownType, ProbeRecord());
  PlatformPageSpec spec = ProbeSpec(kUnknownType);
  spec.saveFailedText = "failed";
  spec.saveFailedTranslated = false;
  spec.afterSave = PlatformPageSpec::AfterSave::Stay;
  CPlatformPage* page = Make(std::move(spec));
  page->PageMessage(0, 0);
  ASSERT_TRUE(page->ReadDone());
  host_.device().config().RefuseWrites(PlatformRecordKey(kUnknownType).first, true);
  ASSERT_TRUE(tavix::test::SetShownText(*page, kName, "kept"));
  EXPECT_FALSE(page->Save());
  const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Operation failed!");
  EXPECT_EQ(boxes[1].text, "failed");
  EXPECT_EQ(ShownText(*page, kName), "kept");
  EXPECT_FALSE(page->SaveWaiting());
}

}  // namespace
}  // namespace platform_page_test
}  // namespace tavix::extrapages::test
