// The offset forms of device records on the generic record page, one control each over a
// hand-written record: what it shows, the bytes an operator's value stores, that storing
// what was shown gives back the record byte for byte, and values the field refuses.
#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/PageFields.h"
#include "ui/kit/CRecordPage.h"
#include "ui/kit/RecordFields.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {
namespace {

using ui::RecordBytes;
using ui::RecordFields;
using ui::TextFill;

// Drives the field bindings through a table: FormSpec turns each FormCase into a page with a
// single control, and the first test loads the record, stores it untouched, applies the edit and
// stores again. Reading, writing and range checks are thus exercised through CRecordPage, as a
// real page would use them. The refusal test feeds bad values through the same FormSpec, and the
// last test calls the byte helpers directly at the edge of a record. The control id is shared by
// the template, the binding and the helpers that read and type texts, so all of them must use this
// constant.
constexpr int kFormField = 100;

// 48 bytes of 0xA5 with the given bytes at their offsets.
RecordBytes FormRecord(const std::vector<std::pair<size_t, RecordBytes>>& patches, size_t size = 48) {
  // The filler is neither zero nor a likely field value, so a store that writes one byte too many
  // shows up in the comparison.
  return Patched(RecordBytes(size, 0xA5), patches);
}
// Adds no terminator; a case that needs one patches a zero in behind the text, as {11, {0}} does
// after "abc" at offset 8.
RecordBytes FormText(const std::string& text) { return RecordBytes(text.begin(), text.end()); }

// One row of the table: a binding, the record it reads, the text it must show, and the record
// expected after typing another text.
struct FormCase {
  const char* name;
  ui::CtrlKind kind;
  std::string entries;  // a list's texts
  std::function<void(RecordFields&)> bind;
  RecordBytes record;
  std::string shown;
  std::string edit;      // empty: no edit
  RecordBytes expected;  // after the edit
};

// Worked values: 8080 is 0x1F90 and lies in the record as 90 1F; -10 in 32 bits is FF FF FF F6,
// stored from F6 upwards. The switch holding 2 shows as ticked and must store 2 again, not 1, as
// long as nobody touches it. In the same way the zero-filled text keeps its A5 bytes behind the
// terminator until it is edited. OverPrevious writes "xy" and a terminator and leaves the bytes
// after that alone.
std::vector<FormCase> FormCases() {
  // The limited text has characters of 1, 2 and 3 bytes: with room for 5, the last would end at 6,
  // so three bytes remain. The per-entry case reads entry 2 with a stride of 8, so offset 4
  // becomes 4 + 2 * 8 = 20. For lists, the number after the value set is the entry shown for
  // unmatched values: 5 shows "Yes" through it. Without it, 7 shows no choice and is kept.
  return {
      {"u8", ui::CtrlKind::Edit, "", [](RecordFields& f) { f.U8(kFormField, 3); }, FormRecord({{3, {0x2A}}}), "42", "7",
       FormRecord({{3, {0x07}}})},
      {"u16 little-endian", ui::CtrlKind::Edit, "", [](RecordFields& f) { f.U16(kFormField, 2, 1, 65535); },
       FormRecord({{2, {0x90, 0x1F}}}), "8080", "65535", FormRecord({{2, {0xFF, 0xFF}}})},
      {"u32", ui::CtrlKind::Edit, "", [](RecordFields& f) { f.U32(kFormField, 4); }, FormRecord({{4, {0xA0, 0x86, 0x01, 0x00}}}),
       "100000", "4294967295", FormRecord({{4, {0xFF, 0xFF, 0xFF, 0xFF}}})},
      {"i32 negative", ui::CtrlKind::Edit, "", [](RecordFields& f) { f.I32(kFormField, 0, -10, 10); },
       FormRecord({{0, {0xFF, 0xFF, 0xFF, 0xFF}}}), "-1", "-10", FormRecord({{0, {0xF6, 0xFF, 0xFF, 0xFF}}})},
      {"switch of 2 unticked", ui::CtrlKind::CheckBox, "", [](RecordFields& f) { f.Check(kFormField, 0, 2); },
       FormRecord({{0, {0x02, 0x00}}}), kChecked, kUnchecked, FormRecord({{0, {0x00, 0x00}}})},
      {"switch ticked", ui::CtrlKind::CheckBox, "", [](RecordFields& f) { f.Check(kFormField, 1, 1); }, FormRecord({{1, {0x00}}}),
       kUnchecked, kChecked, FormRecord({{1, {0x01}}})},
      {"zero-filled text", ui::CtrlKind::Edit, "", [](RecordFields& f) { f.Text(kFormField, 8, 8, 7); },
       FormRecord({{8, FormText("abc")}, {11, {0}}}), "abc", "xy", FormRecord({{8, {'x', 'y', 0, 0, 0, 0, 0, 0}}})},
      {"text over the previous bytes", ui::CtrlKind::Edit, "",
       [](RecordFields& f) { f.Text(kFormField, 8, 8, 7, TextFill::OverPrevious); }, FormRecord({{8, FormText("abc")}, {11, {0}}}),
       "abc", "xy", FormRecord({{8, {'x', 'y', 0, 0}}})},
      {"text limited in bytes at whole characters", ui::CtrlKind::Edit, "",
       [](RecordFields& f) { f.Text(kFormField, 0, 8, 5); }, FormRecord({{0, {0}}}), "", "a\xC3\xA9\xE2\x82\xAC",
       FormRecord({{0, {'a', 0xC3, 0xA9, 0, 0, 0, 0, 0}}})},
      {"text filling its field has no terminator", ui::CtrlKind::Edit, "",
       [](RecordFields& f) { f.Text(kFormField, 4, 4, 4); }, FormRecord({{4, FormText("wxyz")}}), "wxyz", "abcd",
       FormRecord({{4, FormText("abcd")}})},
      {"dotted text", ui::CtrlKind::IpAddress, "", [](RecordFields& f) { f.DottedIp(kFormField, 0, 16); },
       FormRecord({{0, FormText("192.168.1.10")}, {12, {0}}}), "192.168.1.10", "10.0.0.1",
       FormRecord({{0, FormText("10.0.0.1")}, {8, RecordBytes(8, 0)}})},
      {"four octets", ui::CtrlKind::IpAddress, "", [](RecordFields& f) { f.Octets(kFormField, 36); },
       FormRecord({{36, {1, 2, 3, 4}}}), "1.2.3.4", "10.0.0.5", FormRecord({{36, {0x0A, 0x00, 0x00, 0x05}}})},
      {"network-order word", ui::CtrlKind::IpAddress, "", [](RecordFields& f) { f.NetOrderWord(kFormField, 4); },
       FormRecord({{4, {0, 0, 0, 0}}}), "0.0.0.0", "192.168.1.10", FormRecord({{4, {0xC0, 0xA8, 0x01, 0x0A}}})},
      {"list of values", ui::CtrlKind::ComboDropList, "TCP|UDP|TCP&UDP",
       [](RecordFields& f) { f.List(kFormField, 6, 2, {{0, 1, 2}}); }, FormRecord({{6, {0x02, 0x00}}}), "TCP&UDP", "UDP",
       FormRecord({{6, {0x01, 0x00}}})},
      {"yes for any non-zero", ui::CtrlKind::ComboDropList, "Yes|No",
       [](RecordFields& f) { f.List(kFormField, 0, 4, {{1, 0}, 0}); }, FormRecord({{0, {0x05, 0, 0, 0}}}), "Yes", "No",
       FormRecord({{0, {0, 0, 0, 0}}})},
      {"a value no entry holds is kept", ui::CtrlKind::ComboDropList, "64|128",
       [](RecordFields& f) { f.List(kFormField, 0, 4, {{64, 128}}); }, FormRecord({{0, {0x07, 0, 0, 0}}}), "", "",
       FormRecord({{0, {0x07, 0, 0, 0}}})},
      {"third entry of a list", ui::CtrlKind::Edit, "",
       [](RecordFields& f) { f.PerEntry([] { return size_t{2}; }, 8).Text(kFormField, 4, 8, 7); },
       FormRecord({{20, FormText("two")}, {23, {0}}}), "two", "2", FormRecord({{20, {'2', 0, 0, 0, 0, 0, 0, 0}}})},
  };
}

ui::PageSpec FormSpec(const FormCase& c) {
  ui::PageSpec spec;
  spec.name = c.name;
  spec.recordSize = c.record.size();
  // Captures the case by value because the page may call this after the caller's case has gone.
  spec.makeTemplate = [c] {
    ui::DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    // A check box takes a caption here, while the other kinds take their entries, which are empty
    // for edits and address controls.
    t.controls = {{kFormField, c.kind, c.kind == ui::CtrlKind::CheckBox ? "Enable" : c.entries, 10, 10, 120, 12}};
    return t;
  };
  // Works on the spec's own field list, so what bind adds is in the spec when it is returned.
  RecordFields fields(spec.fields);
  c.bind(fields);
  return spec;
}

class RecordFieldsTest : public ::testing::Test {
 protected:
  ui::ScriptedModalService modal_;
  // Declared after modal_, so it is installed after the service exists and removed before the
  // service is destroyed.
  ui::ScopedModalService scoped_{&modal_};
};

TEST_F(RecordFieldsTest, EachFormShowsStoresAndGivesBackWhatItRead) {
  for (const FormCase& c : FormCases()) {
    SCOPED_TRACE(c.name);
    ui::CRecordPage page(FormSpec(c));
    ASSERT_EQ(page.Load(c.record), ui::CRecordPage::Result::Done);
    EXPECT_EQ(ShownText(page, kFormField), c.shown);
    // Starts from zeros, not from the record: Store has to supply the device's other bytes too,
    // not just the bound field.
    RecordBytes unchanged(c.record.size(), 0);
    ASSERT_EQ(page.Store(unchanged), ui::CRecordPage::Result::Done);
    EXPECT_EQ(unchanged, c.record) << "storing what was shown";
    // Without an edit the second store repeats the first, and the expected bytes equal the loaded
    // ones.
    if (!c.edit.empty()) {
      ASSERT_TRUE(SetShownText(page, kFormField, c.edit));
    }
    RecordBytes edited(c.record.size(), 0);
    ASSERT_EQ(page.Store(edited), ui::CRecordPage::Result::Done);
    EXPECT_EQ(edited, c.expected);
  }
  // Checked once for the whole table: no valid value may raise a prompt.
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
}

TEST_F(RecordFieldsTest, ValuesOutsideTheirRangeAreRefusedWithTheRangePrompt) {
  struct Refusal {
    std::function<void(RecordFields&)> bind;
    std::string value;
    std::string prompt;
  };
  // Limits are tried one step outside, such as 65536 for a maximum of 65535 and 0 for a minimum of
  // 1. Empty text is no number at all, so it gets the prompt without a range.
  const std::vector<Refusal> refusals = {
      {[](RecordFields& f) { f.U16(kFormField, 0, 0, 65535); }, "65536", "Please enter an integer between 0 and 65535."},
      {[](RecordFields& f) { f.U16(kFormField, 0, 1, 65535); }, "0", "Please enter an integer between 1 and 65535."},
      {[](RecordFields& f) { f.U32(kFormField, 0, 10, 1800); }, "5", "Please enter an integer between 10 and 1800."},
      {[](RecordFields& f) { f.U32(kFormField, 0, 0, 24); }, "", "Please enter a positive integer."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.value);
    // The record holds 12, which lies within the range of every row, so the refusal can come from
    // the typed text alone.
    FormCase c{"refusal", ui::CtrlKind::Edit, "", r.bind, FormRecord({{0, {0x0C, 0, 0, 0}}}), "", "", {}};
    ui::CRecordPage page(FormSpec(c));
    ASSERT_EQ(page.Load(c.record), ui::CRecordPage::Result::Done);
    ASSERT_TRUE(SetShownText(page, kFormField, r.value));
    RecordBytes buffer(c.record.size(), 0xEE);
    // Drops earlier calls so that the count below belongs to this one Store.
    modal_.ClearCalls();
    EXPECT_EQ(page.Store(buffer), ui::CRecordPage::Result::Invalid);
    // A refused store must leave the caller's buffer exactly as it was.
    EXPECT_EQ(buffer, RecordBytes(c.record.size(), 0xEE));
    const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, r.prompt);
  }
}

TEST(RecordFieldBytes, FieldsBeyondTheRecordReadEmptyAndTakeNoWrite) {
  RecordBytes record(4, 0xA5);
  // Bytes 2 to 5 are asked for and the record ends at 3. The read gives 0 instead of the two bytes
  // that exist, and the writes below likewise store nothing rather than the part that fits.
  EXPECT_EQ(ui::ReadLe(record, 2, 4), 0u);
  ui::WriteLe(record, 2, 4, 0x01020304);
  ui::WriteFixedText(record, 3, 2, "ab", TextFill::Zero);
  EXPECT_EQ(record, RecordBytes(4, 0xA5));
  // A field that ends exactly with the record is still inside it, and is read to its full width
  // when no zero byte comes first.
  EXPECT_EQ(ui::ReadFixedText(record, 0, 4), "\xA5\xA5\xA5\xA5");
  EXPECT_EQ(ui::ReadFixedText(record, 4, 1), "");
  // 9 matches no value in either list: the first names entry 0 as its fallback, the second has
  // none and gives -1.
  EXPECT_EQ(ui::EntryOfValue({{1, 0}, 0}, 9), 0);
  EXPECT_EQ(ui::EntryOfValue({{64, 128}}, 9), -1);
}

}  // namespace
}  // namespace tavix::test
