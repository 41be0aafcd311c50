// The generic record page over the three example page specs and their hand-written records:
// what a loaded record shows, the bytes edits of every kind store, refused values that name
// their field and store nothing, texts cut at a character boundary, radio groups and mask
// bits both ways, and records of the wrong size.
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/support/Artefacts.h"
#include "tests/support/ExamplePageSpecs.h"
#include "tests/support/PageFields.h"
#include "ui/kit/CRecordPage.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {
namespace {

using ui::CRecordPage;
using ui::RecordBytes;

// Pairs a page spec with a matching record, and the tests push such pairs through load, edit and
// store. The fixture's Open loads the example into a visible page, edits go in through the
// controls as an operator would make them, and Stored returns the resulting bytes. Expected
// results are the example's bytes with patches at the edited offsets, so a change to any other
// byte fails the comparison. Stored bytes are often loaded into a second, fresh page to check the
// way back. A scripted modal service records the message boxes, which lets tests check prompts as
// well as their absence.
struct Example {
  const char* name;
  ui::PageSpec (*spec)();
  RecordBytes (*bytes)();
};
// The examples hold functions, not finished objects, so each call builds a new spec or record and
// no test can alter what another one sees.
const Example kTitle{"title", ExampleTitlePage, ExampleTitleBytes};
const Example kNetwork{"network", ExampleNetworkPage, ExampleNetworkBytes};
const Example kSchedule{"schedule", ExampleSchedulePage, ExampleScheduleBytes};

// The example's record with bytes replaced at offsets.
RecordBytes Patched(const Example& example, const std::vector<std::pair<size_t, RecordBytes>>& patches) {
  // The namespace is needed: this overload hides the shared helper of the same name, and an
  // unqualified call would look no further than here.
  return test::Patched(example.bytes(), patches);
}

class RecordPageTest : public ::testing::Test {
 protected:
  // Gives a test its own loaded page; the test holds it through the unique_ptr, so it goes away at
  // the end of each loop round.
  std::unique_ptr<CRecordPage> Open(const Example& example) {
    auto page = std::make_unique<CRecordPage>(example.spec());
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_EQ(page->Load(example.bytes()), CRecordPage::Result::Done);
    page->show();
    return page;
  }
  // The bytes a page stores, or the result when it refuses.
  static RecordBytes Stored(CRecordPage& page) {
    // The filler makes bytes that Store left out visible. The size comes from the spec because
    // Store refuses a buffer of any other length.
    RecordBytes buffer(page.Spec().recordSize, 0xEE);
    EXPECT_EQ(page.Store(buffer), CRecordPage::Result::Done);
    return buffer;
  }
  // Takes the same list type that ApplyEdits does, so a test can type a list of edits and later
  // expect it from a fresh page.
  static void ExpectShown(const CRecordPage& page, const std::vector<FieldEdit>& fields) {
    for (const FieldEdit& f : fields) EXPECT_EQ(ShownText(page, f.id), f.Shows()) << "control " << f.id;
  }

  ui::ScriptedModalService modal_;
  // Must stay below modal_: members are destroyed in reverse order, so the scope ends while the
  // service it points to still exists.
  ui::ScopedModalService scoped_{&modal_};
};

TEST_F(RecordPageTest, EachExampleShowsItsRecordAndStoresItBackUnchanged) {
  struct Case {
    Example example;
    std::vector<FieldEdit> shown;
  };
  // Day check boxes are addressed as kPlanSunday plus the day number, so their ids must be
  // consecutive from Sunday on. Radio groups are listed with their unticked buttons too, which
  // shows that loading selects one button and clears the others.
  const Case cases[] = {
      {kTitle,
       {{kTitleName, "Einfahrt Süd"},
        {kTitleOffset, "-20"},
        {kTitlePort, "8000"},
        {kTitleShown, kChecked},
        {kTitleLanguage, "Deutsch"},
        {kTitleTopLeft, kUnchecked},
        {kTitleTopRight, kUnchecked},
        {kTitleBottomLeft, kChecked},
        {kTitleBottomRight, kUnchecked}}},
      {kNetwork,
       {{kNetAddress, "192.168.1.64"},
        {kNetGateway, "192.168.1.1"},
        {kNetMtu, "1500"},
        {kNetTimeZone, "-5"},
        {kNetBitRate, "1 Mbit/s"},
        {kNetDhcp, kUnchecked},
        {kNetStatic, kChecked},
        {kNetPppoe, kUnchecked},
        {kNetKeepAlive, kUnchecked},
        {kNetHost, "dvr-hof"}}},
      {kSchedule,
       {{kPlanStart, "08:30:00"},
        {kPlanEnd, "17:45:30"},
        {kPlanFirstDay, "2026-12-19"},
        {kPlanSunday, kUnchecked},
        {kPlanSunday + 1, kChecked},
        {kPlanSunday + 5, kChecked},
        {kPlanSaturday, kUnchecked},
        {kPlanSensitivity, "62.5"},
        {kPlanPriority, "-2"},
        {kPlanWeekStart, "Monday"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example.name);
    auto page = Open(c.example);
    ExpectShown(*page, c.shown);
    // Loading fills the controls from code, and that must not count as a change.
    EXPECT_FALSE(page->RecordChanged());
    EXPECT_EQ(Stored(*page), c.example.bytes());
    // Leaves a picture of each page for a person to look at; the test does not depend on it being
    // saved.
    page->grab().save(QString::fromStdString(
        (ArtefactFolder("record-pages") / (std::string(c.example.name) + ".png")).string()));
  }
  // Counts calls of every kind, not just message boxes: a plain load and store must not open
  // anything.
  EXPECT_EQ(modal_.CallCount(), 0u);
}

TEST_F(RecordPageTest, EditsOfEveryKindStoreTheirBytesAndTheDevicesOwnBytesStay) {
  struct Case {
    Example example;
    std::vector<FieldEdit> edits;
    // Built by patching the original record, so reserved bytes and fields without an edit are part
    // of the comparison.
    RecordBytes expected;
  };
  const Case cases[] = {
      {kTitle,
       {{kTitleName, "Durchfahrt Nord"},
        {kTitleOffset, "100"},
        {kTitlePort, "65535"},
        {kTitleShown, kUnchecked},
        {kTitleLanguage, "Français"},
        {kTitleTopRight, kChecked}},
       Patched(kTitle, {{0, TextField("Durchfahrt Nord", 32)},
                        {32, {0x64, 0x00}},  // offset 100
                        {34, {0xFF, 0xFF}},  // port 65535
                        {36, {0x00, 0x02, 0x01}}})},  // hidden, "Français", top right; byte 39 kept
      {kNetwork,
       {{kNetAddress, "10.1.2.3"},
        {kNetGateway, "10.1.2.254"},
        {kNetMtu, "576"},
        {kNetTimeZone, "14"},
        {kNetBitRate, "2 Mbit/s"},
        {kNetPppoe, kChecked},
        {kNetKeepAlive, kChecked},
        {kNetHost, "kamera-süd"}},
       Patched(kNetwork, {{0, {0x03, 0x02, 0x01, 0x0A}},
                          {4, TextField("10.1.2.254", 16)},
                          {20, {0x40, 0x02, 0x00, 0x00}},  // MTU 576
                          {24, {0x0E, 0x00, 0x00, 0x00}},  // time zone 14
                          {28, {0x00, 0x08, 0x04, 0x01}},  // 2048 kbit/s, PPPoE, keep alive
                          {32, TextField("kamera-s\xC3\xBC" "d", 24)}})},
      {kSchedule,
       {{kPlanStart, "00:00:01"},
        {kPlanEnd, "23:59:59"},
        {kPlanFirstDay, "2027-02-28"},
        {kPlanSunday, kChecked},
        {kPlanSunday + 1, kUnchecked},
        {kPlanSaturday, kChecked},
        {kPlanSensitivity, "80.25"},
        {kPlanPriority, "5"},
        {kPlanWeekStart, "Sunday"}},
       Patched(kSchedule, {{0, {0x01, 0x00, 0x00, 0x00}},
                           {4, {0x7F, 0x51, 0x01, 0x00}},  // 86399 s
                           {8, {0x94, 0x4C, 0x35, 0x01}},  // 20270228
                           {12, {0x7D, 0x00, 0x00, 0x80}},  // Sunday, Tuesday..Saturday; bit 31 kept
                           {16, {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x54, 0x40}},  // 80.25
                           {24, {0x05, 0x07}}})},  // priority 5, week starts Sunday; reserved kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example.name);
    auto page = Open(c.example);
    // Fatal, because comparing bytes after an edit that did not reach its control would only
    // report confusing differences.
    ASSERT_TRUE(ApplyEdits(*page, c.edits));
    EXPECT_TRUE(page->RecordChanged());
    EXPECT_EQ(Stored(*page), c.expected);
    EXPECT_EQ(page->Loaded(), c.example.bytes());  // the baseline moves only with a load

    // A second page has no leftovers in its controls, so what it shows can come from the stored
    // bytes alone.
    CRecordPage fresh(c.example.spec());
    ASSERT_EQ(fresh.Load(c.expected), CRecordPage::Result::Done);
    ExpectShown(fresh, c.edits);
    // Reading the new bytes and encoding them again must give the same bytes, or a freshly loaded
    // page would count as changed.
    EXPECT_FALSE(fresh.RecordChanged());
  }
  EXPECT_EQ(modal_.CallCount(), 0u);
}

TEST_F(RecordPageTest, ARefusedValueNamesItsFieldAndStoresNothing) {
  struct Case {
    Example example;
    std::vector<FieldEdit> edits;
    std::string field;
    std::string message;
  };
  // Two kinds of prompt are covered: text that is no number for the field, and a number outside
  // the range. "-1" for the port falls under the first, since the port takes no sign, whereas the
  // offset accepts one and names its range for 101. Addresses fail both for a missing part and for
  // a part above 255.
  const Case cases[] = {
      {kTitle, {{kTitleOffset, "101"}}, "offset", "Please enter an integer between -100 and 100."},
      {kTitle, {{kTitleOffset, "-12x"}}, "offset", "Please enter an integer."},
      {kTitle, {{kTitlePort, "0"}}, "port", "Please enter an integer between 1 and 65535."},
      {kTitle, {{kTitlePort, "70000"}}, "port", "Please enter an integer between 1 and 65535."},
      {kTitle, {{kTitlePort, "-1"}}, "port", "Please enter a positive integer."},
      // A valid edit beside a refused one stores nothing either.
      {kTitle, {{kTitleName, "Tor"}, {kTitleShown, kUnchecked}, {kTitlePort, ""}}, "port",
       "Please enter a positive integer."},
      {kNetwork, {{kNetMtu, "1501"}}, "MTU", "Please enter an integer between 576 and 1500."},
      {kNetwork, {{kNetTimeZone, "-13"}}, "time zone", "Please enter an integer between -12 and 14."},
      {kNetwork, {{kNetAddress, "10.1.2"}}, "address", "Please enter a valid IP address."},
      {kNetwork, {{kNetGateway, "300.1.1.1"}}, "gateway", "Please enter a valid IP address."},
      {kSchedule, {{kPlanSensitivity, "100.5"}}, "sensitivity", "Please enter a number between 0 and 100."},
      {kSchedule, {{kPlanSensitivity, "six"}}, "sensitivity", "Please enter a number."},
      {kSchedule, {{kPlanPriority, "6"}}, "priority", "Please enter an integer between -5 and 5."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example.name + std::string(" ") + c.field);
    auto page = Open(c.example);
    ASSERT_TRUE(ApplyEdits(*page, c.edits));
    // A value that cannot be stored still counts as a change, so the operator's input is not
    // mistaken for the loaded record.
    EXPECT_TRUE(page->RecordChanged());
    modal_.ClearCalls();

    // Validate reports the field to the caller and prompts the operator as well; Store checks
    // again by itself, so two boxes are expected below.
    const ui::FieldError error = page->Validate();
    EXPECT_EQ(error.field, c.field);
    RecordBytes buffer(page->Spec().recordSize, 0xEE);
    EXPECT_EQ(page->Store(buffer), CRecordPage::Result::Invalid);
    // Covers the row with valid edits beside the bad one: the name and the switch must not reach
    // the buffer either.
    EXPECT_EQ(buffer, RecordBytes(page->Spec().recordSize, 0xEE));
    // The refusal must not move the baseline that RecordChanged compares with.
    EXPECT_EQ(page->Loaded(), c.example.bytes());

    const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);  // Validate's and Store's
    for (const auto& box : boxes) {
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(box.caption, "Tavix");
      // The page owns the box, so the prompt belongs to the window it is about.
      EXPECT_EQ(box.owner, page.get());
    }
    // The focus ends on the refused control, found by the id in the error, so that the operator
    // can correct it at once.
    EXPECT_EQ(page->focusWidget(), page->GetDlgItem(error.id));
  }
}

TEST_F(RecordPageTest, ALongTextIsCutAtACharacterBoundaryWithinItsWidth) {
  struct Case {
    Example example;
    int id;
    std::string typed;
    size_t at;
    size_t size;
    std::string kept;
  };
  // Counted out: "Durchfahrt Nord" is 15 bytes and the dash would end at 18, so the cut falls at
  // 15. "Parkplatz Stra" is 14, the sharp s ends at 16 and stays, and the last letter goes.
  // "Einfahrt Nord " is 14 and keeps its trailing space. The host text reaches 23 with its second
  // umlaut, one byte short of the field's 24. The literals are split because a hex escape would
  // swallow a following letter such as b, d or e.
  const Case cases[] = {
      // 16 bytes: an em dash (3 bytes) over the edge goes whole, a sharp s (2) that ends
      // on it stays, a 4-byte character over the edge goes whole.
      {kTitle, kTitleName, "Durchfahrt Nord\xE2\x80\x94West", 0, 32, "Durchfahrt Nord"},
      {kTitle, kTitleName, "Parkplatz Stra\xC3\x9F" "e", 0, 32, "Parkplatz Stra\xC3\x9F"},
      {kTitle, kTitleName, "Einfahrt Nord \xF0\x9F\x9A\x97", 0, 32, "Einfahrt Nord "},
      // 23 bytes.
      {kNetwork, kNetHost, "\xC3\x9C" "berwachung Hoftor-S\xC3\xBC" "d", 32, 24,
       "\xC3\x9C" "berwachung Hoftor-S\xC3\xBC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto page = Open(c.example);
    ASSERT_TRUE(SetShownText(*page, c.id, c.typed));
    const RecordBytes stored = Stored(*page);
    // Compares the complete record, so leftovers of the longer old text inside the field would be
    // noticed too.
    EXPECT_EQ(Patched(c.example, {{c.at, TextField(c.kept, c.size)}}), stored);
    CRecordPage fresh(c.example.spec());
    ASSERT_EQ(fresh.Load(stored), CRecordPage::Result::Done);
    // Shows the shortened text, which is what the operator sees after loading the record again.
    EXPECT_EQ(ShownText(fresh, c.id), c.kept);
  }
}

TEST_F(RecordPageTest, RadioGroupsAndMaskBitsRoundTripEveryChoice) {
  struct Case {
    Example example;
    std::vector<int> buttons;  // pressing button i of the group
    size_t at;
    std::vector<RecordBytes> bytes;  // stores these bytes at `at`
  };
  // The two groups store differently: the title position is the button's index, 0 to 3 at byte 38,
  // while the network mode uses the separate codes 1, 2 and 4 at byte 30.
  const Case cases[] = {
      {kTitle, {kTitleTopLeft, kTitleTopRight, kTitleBottomLeft, kTitleBottomRight}, 38, {{0}, {1}, {2}, {3}}},
      {kNetwork, {kNetDhcp, kNetStatic, kNetPppoe}, 30, {{1}, {2}, {4}}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.buttons.size(); ++i) {
      SCOPED_TRACE(std::string(c.example.name) + " button " + std::to_string(i));
      // A new page per button, so each press starts from the example's own choice and not from the
      // previous round's.
      auto page = Open(c.example);
      ASSERT_TRUE(SetShownText(*page, c.buttons[i], kChecked));
      const RecordBytes stored = Stored(*page);
      EXPECT_EQ(stored, Patched(c.example, {{c.at, c.bytes[i]}}));
      CRecordPage fresh(c.example.spec());
      ASSERT_EQ(fresh.Load(stored), CRecordPage::Result::Done);
      // Looks at the whole group: the pressed button must be on and all its neighbours off.
      for (size_t j = 0; j < c.buttons.size(); ++j) {
        EXPECT_EQ(ShownText(fresh, c.buttons[j]), i == j ? kChecked : kUnchecked);
      }
    }
  }

  // One day at a time: only its bit of the seven, the device's bit 31 kept.
  const RecordBytes days[] = {{0x01, 0x00, 0x00, 0x80}, {0x02, 0x00, 0x00, 0x80}, {0x04, 0x00, 0x00, 0x80},
                              {0x08, 0x00, 0x00, 0x80}, {0x10, 0x00, 0x00, 0x80}, {0x20, 0x00, 0x00, 0x80},
                              {0x40, 0x00, 0x00, 0x80}};
  for (int day = 0; day < 7; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    auto page = Open(kSchedule);
    // Sets all seven boxes, because unlike radio buttons they do not clear each other and the
    // loaded weekdays would stay ticked.
    for (int other = 0; other < 7; ++other) {
      ASSERT_TRUE(SetShownText(*page, kPlanSunday + other, other == day ? kChecked : kUnchecked));
    }
    const RecordBytes stored = Stored(*page);
    // For day 3 the low byte is 1 << 3 = 0x08; the 0x80 in the fourth byte is not one of the seven
    // and comes from the record.
    EXPECT_EQ(stored, Patched(kSchedule, {{12, days[day]}}));
    CRecordPage fresh(kSchedule.spec());
    ASSERT_EQ(fresh.Load(stored), CRecordPage::Result::Done);
    for (int other = 0; other < 7; ++other) {
      EXPECT_EQ(ShownText(fresh, kPlanSunday + other), other == day ? kChecked : kUnchecked);
    }
  }
}

TEST_F(RecordPageTest, AValueNoEntryHoldsIsShownAsNoChoiceAndKept) {
  // Position 7, bit rate 300 and week start 3 are offered by no button or entry.
  struct Case {
    Example example;
    size_t at;
    RecordBytes value;
    std::vector<FieldEdit> shown;
  };
  // 300 is 0x012C, stored as 2C 01. The lists then show empty text, and the title's buttons are
  // off.
  const Case cases[] = {
      {kTitle, 38, {0x07}, {{kTitleTopLeft, kUnchecked}, {kTitleBottomLeft, kUnchecked}}},
      {kNetwork, 28, {0x2C, 0x01}, {{kNetBitRate, ""}}},
      {kSchedule, 25, {0x03}, {{kPlanWeekStart, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example.name);
    const RecordBytes record = Patched(c.example, {{c.at, c.value}});
    // Built by hand because Open would load the example's unpatched bytes.
    CRecordPage page(c.example.spec());
    ASSERT_EQ(page.Load(record), CRecordPage::Result::Done);
    ExpectShown(page, c.shown);
    EXPECT_FALSE(page.RecordChanged());
    // With nothing selected there is no entry to take a value from, so Store has to keep the
    // loaded one; writing a default here would silently change the device's setting.
    EXPECT_EQ(Stored(page), record);
  }
}

TEST_F(RecordPageTest, ARecordOrBufferOfTheWrongSizeIsRefusedAndNothingChanges) {
  auto page = Open(kTitle);
  // An edit that is not stored yet: a refused load that had already begun filling the controls
  // would overwrite it.
  ASSERT_TRUE(SetShownText(*page, kTitleName, "Tor"));
  // 39 and 41 are one byte either side of the title record's 40, so a longer record is refused
  // just as a shorter one is, and an empty one too.
  for (const size_t size : {size_t{0}, size_t{39}, size_t{41}, size_t{56}}) {
    SCOPED_TRACE(size);
    const RecordBytes record(size, 0x33);
    EXPECT_EQ(page->Load(record), CRecordPage::Result::WrongSize);
    EXPECT_EQ(page->Loaded(), kTitle.bytes());
    EXPECT_EQ(ShownText(*page, kTitleName), "Tor");
    EXPECT_EQ(ShownText(*page, kTitlePort), "8000");

    RecordBytes buffer(size, 0xEE);
    EXPECT_EQ(page->Store(buffer), CRecordPage::Result::WrongSize);
    EXPECT_EQ(buffer, RecordBytes(size, 0xEE));
  }
  // A wrong size is reported through the result alone; the operator gets no prompt, unlike for a
  // refused value.
  EXPECT_EQ(modal_.CallCount(), 0u);
}

// The changed flag: the operator touched a control since the load; RecordChanged: what a
// store would give differs from the loaded record.
TEST_F(RecordPageTest, RecordChangedFollowsTheValuesTheFlagTheTouches) {
  auto page = Open(kNetwork);
  EXPECT_FALSE(page->RecordChanged());
  EXPECT_FALSE(page->Changed());
  ASSERT_TRUE(SetShownText(*page, kNetMtu, "1400"));
  EXPECT_TRUE(page->RecordChanged());
  EXPECT_TRUE(page->Changed());
  // Blanks around a number are ignored, so the value equals the loaded 1500 and RecordChanged
  // drops back. Changed stays set, because it remembers the touch and not the value.
  ASSERT_TRUE(SetShownText(*page, kNetMtu, " 1500 "));  // the same value again
  EXPECT_FALSE(page->RecordChanged());
  EXPECT_TRUE(page->Changed());
  // Text that is no number cannot be compared as a value and counts as different.
  ASSERT_TRUE(SetShownText(*page, kNetMtu, "many"));
  EXPECT_TRUE(page->RecordChanged());
  // Puts the loaded value back first, so that the next change comes from the radio button alone
  // and the page can be stored below.
  ASSERT_TRUE(SetShownText(*page, kNetMtu, "1500"));
  ASSERT_TRUE(SetShownText(*page, kNetDhcp, kChecked));
  EXPECT_TRUE(page->RecordChanged());
  // A refused load leaves the touch flag set, as the edits are still on the page.
  EXPECT_EQ(page->Load(RecordBytes(3, 0)), CRecordPage::Result::WrongSize);
  EXPECT_TRUE(page->Changed());
  // The argument is stored from the page before Load runs, so the page takes its own edited bytes
  // as the new baseline, and both flags clear.
  ASSERT_EQ(page->Load(Stored(*page)), CRecordPage::Result::Done);  // what a save left
  EXPECT_FALSE(page->RecordChanged());
  EXPECT_FALSE(page->Changed());
  EXPECT_EQ(modal_.CallCount(), 0u);
}

// Qt dialogs usually close on Escape and press their default button on Enter. A page embedded in
// another window must do neither, or it would vanish from the window around it.
TEST_F(RecordPageTest, EnterAndEscapeLeaveThePageOpen) {
  QWidget dialog;
  // Owned by the surrounding widget, which deletes it at the end of the test.
  auto* page = new CRecordPage(kTitle.spec(), &dialog);
  page->show();
  // isVisible is true only when the parents are shown as well, so without this the check below
  // would fail for the wrong reason.
  dialog.show();
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    // The event may live on the stack because sendEvent delivers it before returning and does not
    // take ownership.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(page, &press);
    EXPECT_TRUE(page->isVisible()) << key;
  }
}

}  // namespace
}  // namespace tavix::test
