// Typed field bindings: every kind shown and read back through a template dialog's controls,
// refusals that name their field and leave the record whole, texts cut at a character
// boundary, selections and masks that keep what they do not offer, and bindings over a
// packed record's bytes.
#include <QComboBox>
#include <QDateTimeEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ui/kit/CTemplateDialog.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/PageSpec.h"

namespace tavix::ui {
namespace {

// Exercises bindings that tie typed record fields to dialog controls, in both directions. Each
// fixture test gets a form, a set of bindings and a sample record; Show() puts the record into the
// controls, the test changes controls as an operator would, and Read() or UpdateData() brings the
// values back or returns an error naming the field. A refused read must leave the whole record as
// it was. Later tests bind plain variables instead of a record, and then packed records whose
// bytes are compared directly.
enum : int {
  kName = 100,
  kCount,
  kSmall,
  kWide,
  kRatio,
  kEnabled,
  kMode,
  kKind,
  kRadio0,
  kRadio1,
  kRadio2,
  kAddress,
  kStart,
  kDay,
  kBit3,
  kBit0,
  kMissing = 999,
};

// The members differ in width and sign because the accepted values follow the member's type: small
// takes 0 to 255, wide the full unsigned 32 bits. mask is shared by two bindings, one for each bit
// that has a check box.
struct Settings {
  std::string name;
  int32_t count = 0;
  uint8_t small = 0;
  uint32_t wide = 0;
  double ratio = 0;
  bool enabled = false;
  int mode = 0;
  int kind = 0;
  uint16_t radio = 0;
  uint32_t address = 0;
  int32_t start = 0;
  int32_t day = 0;
  uint16_t mask = 0;
};

DialogTemplate Form() {
  DialogTemplate t{"Form", 300, 200, {}};
  auto add = [&](int id, CtrlKind kind, const std::string& caption, uint32_t style = 0) {
    // The row comes from the number of controls so far: the first sits at y = 4, the second at 14
    // and the sixteenth at 154, inside the form's height of 200. kMissing gets no control.
    t.controls.push_back({id, kind, caption, 4, 4 + static_cast<int>(t.controls.size()) * 10, 80, 10, style});
  };
  add(kName, CtrlKind::Edit, "");
  add(kCount, CtrlKind::Edit, "");
  add(kSmall, CtrlKind::Edit, "");
  add(kWide, CtrlKind::Edit, "");
  add(kRatio, CtrlKind::Edit, "");
  add(kEnabled, CtrlKind::CheckBox, "Enabled");
  add(kMode, CtrlKind::ComboDropList, "Off|Low|High", CtrlStyle::NoTranslate);
  // Starts empty; the fixture adds the entries together with the data values that the binding
  // compares.
  add(kKind, CtrlKind::ComboDropList, "", CtrlStyle::NoTranslate);
  add(kRadio0, CtrlKind::RadioButton, "A", CtrlStyle::GroupStart);
  add(kRadio1, CtrlKind::RadioButton, "B");
  add(kRadio2, CtrlKind::RadioButton, "C");
  add(kAddress, CtrlKind::IpAddress, "");
  add(kStart, CtrlKind::DateTimePicker, "");
  add(kDay, CtrlKind::DateTimePicker, "");
  add(kBit3, CtrlKind::CheckBox, "Bit 3");
  add(kBit0, CtrlKind::CheckBox, "Bit 0");
  return t;
}

// The result holds member pointers, not a record, so the same bindings serve whichever Settings is
// passed to Show() or Read().
FieldBindings<Settings> Bindings() {
  FieldBindings<Settings> b;
  // The 8 is a width in bytes. The table {10, 20, 40} gives the stored value by entry position, so
  // the third entry stores 40. The radios have an empty table, so the position itself is stored, 1
  // for kRadio1. The last binding names a control that the form does not have and must be passed
  // over.
  b.Text(kName, &Settings::name, 8, "name")
      .Int(kCount, &Settings::count, -5, 500, "count")
      .UInt(kSmall, &Settings::small, "small")
      .UInt(kWide, &Settings::wide, "wide")
      .Double(kRatio, &Settings::ratio, 0.5, 2.0, "ratio")
      .Check(kEnabled, &Settings::enabled, "enabled")
      .ComboValues(kMode, &Settings::mode, {10, 20, 40}, "mode")
      .ComboData(kKind, &Settings::kind, "kind")
      .Radio({kRadio0, kRadio1, kRadio2}, &Settings::radio, {}, "radio")
      .IpAddress(kAddress, &Settings::address, "address")
      .Time(kStart, &Settings::start, "start")
      .Date(kDay, &Settings::day, "day")
      .MaskBit(kBit3, &Settings::mask, 3, "bit 3")
      .MaskBit(kBit0, &Settings::mask, 0, "bit 0")
      .Int(kMissing, &Settings::count, "not on the form");
  return b;
}

class FieldBindingsTest : public ::testing::Test {
 protected:
  FieldBindingsTest() : dialog_(Form()) {
    // ComboData stores the data of an entry, not its position: the record holds 7 or 9 where the
    // combo counts 0 and 1.
    auto* kind = dialog_.Item<QComboBox>(kKind);
    kind->addItem("seven", 7);
    kind->addItem("nine", 9);
    dialog_.Item<QDateTimeEdit>(kStart)->setDisplayFormat("HH:mm:ss");
    dialog_.Item<QDateTimeEdit>(kDay)->setDisplayFormat("yyyy-MM-dd");
  }

  // Each value differs from the member's default, so a field that is not shown or not read back is
  // noticed.
  Settings Sample() const {
    Settings s;
    s.name = "Gate";
    s.count = -3;
    s.small = 200;
    s.wide = 4000000000U;
    s.ratio = 1.25;
    s.enabled = true;
    s.mode = 40;
    s.kind = 9;
    s.radio = 1;
    s.address = 0x7F000001;
    s.start = 8 * 3600 + 30 * 60 + 5;
    s.day = 20261219;
    // Bit 3 has a check box. Bits 4 to 7 have none, and show whether a read leaves them alone.
    s.mask = 0x00F0 | 0x0008;
    return s;
  }

  CTemplateDialog dialog_;
  FieldBindings<Settings> bindings_ = Bindings();
};

TEST_F(FieldBindingsTest, EveryKindShowsItsField) {
  // Fifteen bindings less the one without a control; the three radios count as one.
  EXPECT_EQ(bindings_.Show(dialog_, Sample()), 14);  // the missing control is skipped
  EXPECT_EQ(dialog_.GetItemText(kName), "Gate");
  EXPECT_EQ(dialog_.GetItemText(kCount), "-3");
  EXPECT_EQ(dialog_.GetItemText(kSmall), "200");
  EXPECT_EQ(dialog_.GetItemText(kWide), "4000000000");
  EXPECT_EQ(dialog_.GetItemText(kRatio), "1.25");
  EXPECT_EQ(dialog_.IsDlgButtonChecked(kEnabled), 1);
  EXPECT_EQ(dialog_.GetCurSel(kMode), 2);
  EXPECT_EQ(dialog_.GetCurSel(kKind), 1);
  EXPECT_EQ(dialog_.IsDlgButtonChecked(kRadio0), 0);
  EXPECT_EQ(dialog_.IsDlgButtonChecked(kRadio1), 1);
  EXPECT_EQ(dialog_.Item<IpAddressEdit>(kAddress)->GetAddress(), 0x7F000001U);
  EXPECT_EQ(dialog_.Item<QDateTimeEdit>(kStart)->time(), QTime(8, 30, 5));
  EXPECT_EQ(dialog_.Item<QDateTimeEdit>(kDay)->date(), QDate(2026, 12, 19));
  EXPECT_EQ(dialog_.IsDlgButtonChecked(kBit3), 1);
  EXPECT_EQ(dialog_.IsDlgButtonChecked(kBit0), 0);
}

TEST_F(FieldBindingsTest, ReadingBackWhatWasShownChangesNothing) {
  const Settings shown = Sample();
  bindings_.Show(dialog_, shown);
  Settings read;
  read.mask = 0x00F0;  // bits the page does not show stay as the record has them
  // The returned error converts to true when a field was refused, so ASSERT_FALSE means that the
  // read went through.
  ASSERT_FALSE(bindings_.Read(dialog_, read));
  EXPECT_EQ(read.name, shown.name);
  EXPECT_EQ(read.count, shown.count);
  EXPECT_EQ(read.small, shown.small);
  EXPECT_EQ(read.wide, shown.wide);
  EXPECT_EQ(read.ratio, shown.ratio);
  EXPECT_EQ(read.enabled, shown.enabled);
  EXPECT_EQ(read.mode, shown.mode);
  EXPECT_EQ(read.kind, shown.kind);
  EXPECT_EQ(read.radio, shown.radio);
  EXPECT_EQ(read.address, shown.address);
  EXPECT_EQ(read.start, shown.start);
  EXPECT_EQ(read.day, shown.day);
  EXPECT_EQ(read.mask, shown.mask);
}

TEST_F(FieldBindingsTest, OperatorEditsReachTheFields) {
  bindings_.Show(dialog_, Sample());
  dialog_.SetItemText(kCount, " 499 ");
  dialog_.CheckDlgButton(kEnabled, 0);
  dialog_.SetCurSel(kMode, 0);
  dialog_.SetCurSel(kKind, 0);
  dialog_.CheckDlgButton(kRadio2, 1);
  dialog_.CheckDlgButton(kBit3, 0);
  dialog_.CheckDlgButton(kBit0, 1);
  dialog_.Item<IpAddressEdit>(kAddress)->SetAddress(0xC0A80001);
  Settings s = Sample();
  ASSERT_FALSE(bindings_.UpdateData(dialog_, s, true));
  EXPECT_EQ(s.count, 499);
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s.mode, 10);
  EXPECT_EQ(s.kind, 7);
  EXPECT_EQ(s.radio, 2);
  // 0xF8 loses bit 3 and gains bit 0, which gives 0xF1 with bits 4 to 7 as they were.
  EXPECT_EQ(s.mask, 0x00F1);
  EXPECT_EQ(s.address, 0xC0A80001U);
}

// A refused value names its field and its problem; no field of the record changes.
TEST_F(FieldBindingsTest, RefusedValuesNameTheirFieldAndKeepTheRecord) {
  struct Case {
    int id;
    std::string text;
    FieldProblem problem;
    std::string field;
    std::string message;
  };
  // A text that does not parse, or a number the member's type cannot hold, is NotInteger or
  // NotUnsigned; a number that fits the type but leaves the binding's range is OutOfRange. So 501
  // gets the message with the limits, while a number far beyond 32 bits gets the plain one, and
  // 256 for the one-byte small is refused like -1.
  const std::vector<Case> cases = {
      {kCount, "12x", FieldProblem::NotInteger, "count", "Please enter an integer."},
      {kCount, "", FieldProblem::NotInteger, "count", "Please enter an integer."},
      {kCount, "501", FieldProblem::OutOfRange, "count", "Please enter an integer between -5 and 500."},
      {kCount, "-6", FieldProblem::OutOfRange, "count", "Please enter an integer between -5 and 500."},
      {kCount, "99999999999999999999", FieldProblem::NotInteger, "count", "Please enter an integer."},
      {kSmall, "256", FieldProblem::NotUnsigned, "small", "Please enter a positive integer."},
      {kSmall, "-1", FieldProblem::NotUnsigned, "small", "Please enter a positive integer."},
      {kWide, "4294967296", FieldProblem::NotUnsigned, "wide", "Please enter a positive integer."},
      {kRatio, "1,5", FieldProblem::NotNumber, "ratio", "Please enter a number."},
      {kRatio, "nan", FieldProblem::NotNumber, "ratio", "Please enter a number."},
      {kRatio, "2.5", FieldProblem::OutOfRange, "ratio", "Please enter a number between 0.5 and 2."},
  };
  for (const Case& c : cases) {
    // Showing the sample again clears the bad text of the case before.
    bindings_.Show(dialog_, Sample());
    dialog_.SetItemText(kName, "Changed");  // read before the bad field: must not be stored
    dialog_.SetItemText(c.id, c.text);
    Settings s = Sample();
    const FieldError error = bindings_.Read(dialog_, s);
    EXPECT_EQ(error.problem, c.problem) << c.text;
    EXPECT_EQ(error.id, c.id) << c.text;
    EXPECT_EQ(error.field, c.field) << c.text;
    EXPECT_EQ(FieldErrorText(error, [](const std::string& english) { return english; }), c.message) << c.text;
    // The name held a good new value and is bound ahead of the bad field, so this catches a read
    // that stores fields one at a time.
    EXPECT_EQ(s.name, "Gate") << c.text;
    EXPECT_EQ(s.count, -3) << c.text;
  }
}

// A binding marked Keep takes a bad value as "keep the stored one", one marked Clamp takes a
// number outside its range as the nearest end; neither stops the other fields.
TEST_F(FieldBindingsTest, KeptAndClampedFieldsNeverStopTheRead) {
  struct Case {
    BadValue rule;
    int id;
    std::string text;
    int32_t count;
    uint8_t small;
    double ratio;
  };
  const Settings sample = Sample();
  // Clamping needs a number: 501 becomes 500 and -6 becomes -5, but "12x" has no nearest end, so
  // the stored -3 stays under either rule.
  const std::vector<Case> cases = {
      {BadValue::Keep, kCount, "12x", sample.count, sample.small, sample.ratio},
      {BadValue::Keep, kCount, "501", sample.count, sample.small, sample.ratio},
      {BadValue::Clamp, kCount, "501", 500, sample.small, sample.ratio},
      {BadValue::Clamp, kCount, "-6", -5, sample.small, sample.ratio},
      {BadValue::Clamp, kCount, "12x", sample.count, sample.small, sample.ratio},
      {BadValue::Keep, kSmall, "256", sample.count, sample.small, sample.ratio},
      {BadValue::Clamp, kRatio, "2.5", sample.count, sample.small, 2.0},
      {BadValue::Clamp, kRatio, "0.1", sample.count, sample.small, 0.5},
  };
  for (const Case& c : cases) {
    FieldBindings<Settings> b;
    b.Text(kName, &Settings::name, 8, "name").Int(kCount, &Settings::count, -5, 500, "count");
    // OnBad() applies to the binding added last, so it has to come before the next one is chained.
    if (c.id == kCount) b.OnBad(c.rule);
    b.UInt(kSmall, &Settings::small, "small");
    if (c.id == kSmall) b.OnBad(c.rule);
    b.Double(kRatio, &Settings::ratio, 0.5, 2.0, "ratio");
    if (c.id == kRatio) b.OnBad(c.rule);
    b.Show(dialog_, sample);
    dialog_.SetItemText(kName, "Changed");
    dialog_.SetItemText(c.id, c.text);
    Settings s = sample;
    EXPECT_FALSE(b.Read(dialog_, s)) << c.text;
    EXPECT_EQ(s.name, "Changed") << c.text;
    EXPECT_EQ(s.count, c.count) << c.text;
    EXPECT_EQ(s.small, c.small) << c.text;
    EXPECT_DOUBLE_EQ(s.ratio, c.ratio) << c.text;
  }
}

// A record smaller than the kinds' value types (one 2-byte field) binds like any other.
TEST_F(FieldBindingsTest, ARecordSmallerThanTheValueTypesBindsItsField) {
  struct Small {
    uint16_t port = 0;
  };
  FieldBindings<Small> b;
  b.UInt(kSmall, &Small::port, 1, 9000, "port").Clamp();
  b.Show(dialog_, Small{8000});
  EXPECT_EQ(dialog_.GetItemText(kSmall), "8000");
  // "70000" must be limited before it is narrowed to the 16-bit member. Narrowed first it would be
  // 70000 - 65536 = 4464, which lies inside 1 to 9000 and would be stored as if typed.
  for (const auto& [text, want] : std::vector<std::pair<std::string, uint16_t>>{{"80", 80}, {"70000", 9000}, {"0", 1}}) {
    dialog_.SetItemText(kSmall, text);
    Small s{8000};
    EXPECT_FALSE(b.Read(dialog_, s)) << text;
    EXPECT_EQ(s.port, want) << text;
  }
}

TEST_F(FieldBindingsTest, TextIsCutToItsWidthAtACharacterBoundary) {
  struct Case {
    std::string typed;
    std::string stored;
  };
  // The width of 8 counts bytes. Seven digits plus a two-byte character make 9, and a cut at 8
  // would leave half a character, so the cut moves back to 7. Three characters of three bytes
  // shrink to two, 6 bytes. Exactly 8 bytes are kept whole, with none set aside for a NUL.
  const std::vector<Case> cases = {
      {"Gate", "Gate"},
      {"12345678", "12345678"},
      {"123456789", "12345678"},
      {"1234567\xC3\xA9", "1234567"},           // a two-byte character over the width
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 9 bytes of three characters
  };
  bindings_.Show(dialog_, Sample());
  for (const Case& c : cases) {
    dialog_.SetItemText(kName, c.typed);
    Settings s;
    ASSERT_FALSE(bindings_.Read(dialog_, s));
    EXPECT_EQ(s.name, c.stored) << c.typed;
  }
}

// Selections with nothing chosen, or a stored value they do not offer, keep the value.
TEST_F(FieldBindingsTest, SelectionsWithoutAChoiceKeepTheStoredValue) {
  Settings s = Sample();
  s.mode = 30;   // not in the table
  s.kind = 5;    // no entry has this data
  s.radio = 7;   // no such button
  bindings_.Show(dialog_, s);
  // Show() has to clear a selection it cannot match; one left over from before would be read back
  // as if it had been chosen.
  EXPECT_EQ(dialog_.GetCurSel(kMode), -1);
  EXPECT_EQ(dialog_.GetCurSel(kKind), -1);
  EXPECT_EQ(dialog_.IsDlgButtonChecked(kRadio0) + dialog_.IsDlgButtonChecked(kRadio1) +
                dialog_.IsDlgButtonChecked(kRadio2),
            0);
  ASSERT_FALSE(bindings_.Read(dialog_, s));
  EXPECT_EQ(s.mode, 30);
  EXPECT_EQ(s.kind, 5);
  EXPECT_EQ(s.radio, 7);
}

// A record without a date keeps it when the operator leaves the picker alone.
TEST_F(FieldBindingsTest, AMissingDateIsNotReplacedByWhatThePickerShows) {
  Settings s = Sample();
  s.day = 0;
  bindings_.Show(dialog_, s);
  ASSERT_FALSE(bindings_.Read(dialog_, s));
  EXPECT_EQ(s.day, 0);
  dialog_.Item<QDateTimeEdit>(kDay)->setDate(QDate(2027, 1, 2));
  ASSERT_FALSE(bindings_.Read(dialog_, s));
  // Once the picker was changed its date counts, stored as 2027 * 10000 + 1 * 100 + 2.
  EXPECT_EQ(s.day, 20270102);
}

TEST_F(FieldBindingsTest, AnAddressFilledInPartIsRefusedABlankOneIsZero) {
  auto* box = dialog_.Item<IpAddressEdit>(kAddress);
  bindings_.Show(dialog_, Sample());
  // Two of the four numbers are blank, which is neither an address nor an empty box.
  box->setText("10.1..");
  Settings s = Sample();
  EXPECT_EQ(bindings_.Read(dialog_, s).problem, FieldProblem::NotAddress);
  EXPECT_EQ(s.address, 0x7F000001U);
  box->ClearAddress();
  ASSERT_FALSE(bindings_.Read(dialog_, s));
  EXPECT_EQ(s.address, 0U);
}

// Values outside any record: a dialog's own members.
TEST(FieldBindingsVariablesTest, BoundVariablesRoundTrip) {
  CTemplateDialog dialog(DialogTemplate{"", 100, 40, {{1, CtrlKind::Edit, "", 0, 0, 50, 10, 0},
                                                      {2, CtrlKind::Edit, "", 0, 12, 50, 10, 0},
                                                      {3, CtrlKind::Edit, "", 0, 24, 50, 10, 0}}});
  struct None {};
  std::string title = "Hall";
  int32_t id = -7;
  double angle = 0.125;
  FieldBindings<None> b;
  // Bind() ties a binding to the variable itself, so title, id and angle must live as long as b is
  // used. The record passed along is empty and merely satisfies the signature.
  b.Text(1, FieldBindings<None>::Bind(title)).Int(2, FieldBindings<None>::Bind(id)).Double(3, FieldBindings<None>::Bind(angle));
  None none;
  b.UpdateData(dialog, none, false);
  EXPECT_EQ(dialog.GetItemText(2), "-7");
  EXPECT_EQ(dialog.GetItemText(3), "0.125");
  dialog.SetItemText(1, "Door");
  dialog.SetItemText(2, "2147483647");
  dialog.SetItemText(3, "1e3");
  ASSERT_FALSE(b.UpdateData(dialog, none, true));
  EXPECT_EQ(title, "Door");
  EXPECT_EQ(id, 2147483647);
  EXPECT_EQ(angle, 1000.0);
  // One above INT32_MAX: even without a range of its own the binding refuses what the variable
  // cannot hold.
  dialog.SetItemText(2, "2147483648");
  EXPECT_EQ(b.UpdateData(dialog, none, true).problem, FieldProblem::NotInteger);
}

// A signed 16-bit base and a negative value, so a write with the wrong width or sign shows in the
// bytes.
enum class Shade : int16_t { Dark = -2, Light = 3 };

#pragma pack(push, 1)
// Packing removes the padding, so after the one-byte lead s16 lies at offset 3, s32 at 7 and s64
// at 11. Ordinary typed pointers to such places would be misaligned.
struct OddRecord {
  uint8_t lead;
  int8_t s8;
  uint8_t u8;
  int16_t s16;
  uint16_t u16;
  int32_t s32;
  int64_t s64;
  uint64_t u64;
  bool flag;
  float f32;
  double f64;
  Shade shade;
  char code[5];
  char host[16];
};
#pragma pack(pop)

// Each member kind at an odd offset of a packed record: the value a write leaves in the
// member's bytes (and in no other byte), and the value read back from them.
TEST(FieldBindingsMembersTest, EachMemberTypeIsWrittenInItsBytesAndReadBack) {
  FieldBindings<OddRecord> b;
  // No dialog takes part, so the control id 1 has no meaning here; the bindings are driven through
  // Set() and Get(). Their order must match the table of cases, because both are indexed by the
  // same i.
  b.Int(1, &OddRecord::s8)
      .Int(1, &OddRecord::u8)
      .Int(1, &OddRecord::s16)
      .UInt(1, &OddRecord::u16)
      .Int(1, &OddRecord::s32)
      .UInt(1, &OddRecord::s32)
      .Int(1, &OddRecord::s32)
      .Int(1, &OddRecord::s64)
      .UInt(1, &OddRecord::u64)
      .Check(1, &OddRecord::flag)
      .Double(1, &OddRecord::f32)
      .Double(1, &OddRecord::f64)
      .ComboIndex(1, &OddRecord::shade)
      .Text(1, &OddRecord::code)
      .Text(1, &OddRecord::code)
      .IpAddress(1, &OddRecord::host);
  struct Case {
    size_t offset;
    FieldValue write;
    std::vector<uint8_t> bytes;  // the member's bytes after the write; empty: every byte kept
    FieldValue read;
  };
  const std::string dotted = "10.0.0.2";
  std::vector<uint8_t> host(dotted.begin(), dotted.end());
  host.resize(16, 0);
  // Multi-byte values are listed lowest byte first, as little-endian machines store them. 0x12345
  // keeps its low 16 bits, 5 becomes true in the bool, and "abcdefg" fills the five bytes of code
  // without a NUL. The seventh row hands an unsigned value to a binding made with Int(), which
  // must write nothing, so the fill pattern is read back.
  const std::vector<Case> cases = {
      {offsetof(OddRecord, s8), int64_t{-2}, {0xFE}, int64_t{-2}},
      {offsetof(OddRecord, u8), int64_t{-1}, {0xFF}, int64_t{255}},
      {offsetof(OddRecord, s16), int64_t{-300}, {0xD4, 0xFE}, int64_t{-300}},
      {offsetof(OddRecord, u16), uint64_t{0x12345}, {0x45, 0x23}, uint64_t{0x2345}},
      {offsetof(OddRecord, s32), int64_t{-5}, {0xFB, 0xFF, 0xFF, 0xFF}, int64_t{-5}},
      {offsetof(OddRecord, s32), uint64_t{0xFFFFFFFF}, {0xFF, 0xFF, 0xFF, 0xFF}, uint64_t{0xFFFFFFFF}},
      {offsetof(OddRecord, s32), uint64_t{7}, {}, int64_t{static_cast<int32_t>(0xAAAAAAAA)}},
      {offsetof(OddRecord, s64), std::numeric_limits<int64_t>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80},
       std::numeric_limits<int64_t>::min()},
      {offsetof(OddRecord, u64), uint64_t{0x0102030405060708}, {8, 7, 6, 5, 4, 3, 2, 1}, uint64_t{0x0102030405060708}},
      {offsetof(OddRecord, flag), int64_t{5}, {1}, int64_t{1}},
      {offsetof(OddRecord, f32), 0.5, {0, 0, 0, 0x3F}, 0.5},
      {offsetof(OddRecord, f64), 0.25, {0, 0, 0, 0, 0, 0, 0xD0, 0x3F}, 0.25},
      {offsetof(OddRecord, shade), int64_t{-2}, {0xFE, 0xFF}, int64_t{-2}},
      {offsetof(OddRecord, code), std::string("abcdefg"), {'a', 'b', 'c', 'd', 'e'}, std::string("abcde")},
      {offsetof(OddRecord, code), std::string("ab"), {'a', 'b', 0, 0, 0}, std::string("ab")},
      {offsetof(OddRecord, host), uint64_t{0x0A000002}, host, uint64_t{0x0A000002}},
  };
  ASSERT_EQ(b.Size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    OddRecord r;
    // The pattern marks bytes that were not written, so comparing the full record shows a write
    // that strays into a neighbour.
    std::memset(&r, 0xAA, sizeof r);
    std::vector<uint8_t> want(sizeof r, 0xAA);
    // With an empty byte list nothing is copied, and want stays the bare pattern.
    std::copy(c.bytes.begin(), c.bytes.end(), want.begin() + static_cast<ptrdiff_t>(c.offset));
    b.Bindings()[i].Set(r, c.write);
    std::vector<uint8_t> got(sizeof r);
    std::memcpy(got.data(), &r, sizeof r);
    EXPECT_EQ(got, want);
    EXPECT_EQ(b.Bindings()[i].Get(r), c.read);
  }
}

#pragma pack(push, 1)
struct WireRecord {
  char name[6];
  uint8_t flags;
  uint16_t port;
  char host[16];
  int32_t offset;
};
#pragma pack(pop)
// The test below spells the record out byte by byte, so the size is pinned. With ordinary
// alignment, padding before port and offset would make it 32.
static_assert(sizeof(WireRecord) == 29);

// Bindings over a packed record, run against its bytes: fixed texts read to their NUL and
// written NUL-padded, a bit of a mask, a 16-bit field at an odd offset, an address as text.
TEST(RecordBytesBindingsTest, FieldsOfAPackedRecordReadAndWriteItsBytes) {
  CTemplateDialog dialog(DialogTemplate{"", 100, 60,
                                        {{1, CtrlKind::Edit, "", 0, 0, 50, 10, 0},
                                         {2, CtrlKind::CheckBox, "On", 0, 12, 50, 10, 0},
                                         {3, CtrlKind::Edit, "", 0, 24, 50, 10, 0},
                                         {4, CtrlKind::IpAddress, "", 0, 36, 50, 10, 0},
                                         {5, CtrlKind::Edit, "", 0, 48, 50, 10, 0}}});
  FieldBindings<WireRecord> fields;
  fields.Text(1, &WireRecord::name)
      .MaskBit(2, &WireRecord::flags, 7)
      .UInt(3, &WireRecord::port, 1, 65535)
      .IpAddress(4, &WireRecord::host)
      .Int(5, &WireRecord::offset);
  // Turns the typed bindings into ones that run on raw bytes, and takes the record size from the
  // type. The template function returns an empty template because the dialog is built separately
  // above.
  const PageSpec spec = PageSpec::Of("wire", [] { return DialogTemplate{}; }, fields);
  EXPECT_EQ(spec.recordSize, 29U);

  // The 'x' after the NUL in name must not be shown. 0x05 has bit 7 clear, so the box starts off,
  // and 0x50 0x00 is 80, lowest byte first.
  RecordBytes bytes = {'D', 'o', 'o', 'r', 0, 'x', 0x05, 0x50, 0x00};
  const char host[16] = "10.0.0.2";
  bytes.insert(bytes.end(), host, host + 16);
  bytes.insert(bytes.end(), {0xFE, 0xFF, 0xFF, 0xFF});
  ASSERT_EQ(bytes.size(), 29U);
  EXPECT_EQ(spec.fields.Show(dialog, bytes), 5);
  EXPECT_EQ(dialog.GetItemText(1), "Door");
  EXPECT_EQ(dialog.IsDlgButtonChecked(2), 0);
  EXPECT_EQ(dialog.GetItemText(3), "80");
  EXPECT_EQ(dialog.Item<IpAddressEdit>(4)->GetAddress(), 0x0A000002U);
  EXPECT_EQ(dialog.GetItemText(5), "-2");

  dialog.SetItemText(1, "Garden");  // six bytes: one fewer kept, the NUL ends it
  dialog.CheckDlgButton(2, 1);
  dialog.SetItemText(3, "8000");
  dialog.Item<IpAddressEdit>(4)->SetAddress(0x7F000001);
  ASSERT_FALSE(spec.fields.Read(dialog, bytes));
  // 0x05 gains bit 7 and keeps bits 0 and 2, which gives 0x85. 8000 is 0x1F40, stored as 0x40
  // 0x1F.
  RecordBytes expected = {'G', 'a', 'r', 'd', 'e', 0, 0x85, 0x40, 0x1F};
  const char loop[16] = "127.0.0.1";
  expected.insert(expected.end(), loop, loop + 16);
  expected.insert(expected.end(), {0xFE, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(bytes, expected);

  // 0 is a valid unsigned number but below the range of 1 to 65535, so the problem is OutOfRange,
  // and the bytes must come through unchanged.
  dialog.SetItemText(3, "0");
  const RecordBytes before = bytes;
  EXPECT_EQ(spec.fields.Read(dialog, bytes).problem, FieldProblem::OutOfRange);
  EXPECT_EQ(bytes, before);
}

}  // namespace
}  // namespace tavix::ui
