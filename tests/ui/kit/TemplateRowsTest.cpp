// The template row builders: the controls each makes, in order, as a table.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "ui/kit/TemplateRows.h"

namespace tavix::ui {
namespace {

using Spec = std::tuple<int, CtrlKind, std::string, int, int, int, int, uint32_t>;

// Flattens the controls into tuples, which compare member by member and in order, so one EXPECT_EQ
// covers each control's place in the list and all eight values. The template's own title and size
// are not part of it.
std::vector<Spec> Specs(const DialogTemplate& t) {
  std::vector<Spec> specs;
  for (const ControlSpec& c : t.controls) specs.emplace_back(c.id, c.kind, c.caption, c.x, c.y, c.cx, c.cy, c.style);
  return specs;
}

constexpr CtrlKind S = CtrlKind::Static, E = CtrlKind::Edit;
constexpr uint32_t RO = CtrlStyle::ReadOnly, HID = CtrlStyle::Hidden, KEEP = CtrlStyle::NoTranslate;

TEST(TemplateRowsTest, RowsPutEachLabelBesideItsFieldStepByStep) {
  DialogTemplate t{"", 200, 100, {}};
  // In order: label x and width, field x and width, label height, field height, how far a label
  // drops below its field's top, and the style of the fields. With a drop of 2, the row at 7 has
  // its label at 9.
  const RowLayout layout{7, 62, 72, 126, 9, 12, 2, RO};
  // Rows start at 7 and step by 16, so the second lies at 23, and the result is the place for the
  // next row: 7 + 2 * 16 = 39. A row's own style goes to both of its controls, and the field adds
  // the layout's style to it, hence HID on the label but RO | HID on the edit.
  EXPECT_EQ(AddRows(t, layout, 7, 16, {{-1, "ID:", 224}, {251, "PhysicalID:", 253, HID, "P-1"}}), 39);
  // A single row under another layout, appended to the same template: the field sits at 50 as
  // given and the label one lower at 51.
  AddRow(t, {130, 40, 172, 20, 8, 10, 1, CtrlStyle::Number}, 50, {0, "Stay:", 30, 0, "20"});
  EXPECT_EQ(Specs(t), (std::vector<Spec>{
                          {-1, S, "ID:", 7, 9, 62, 9, 0},
                          {224, E, "", 72, 7, 126, 12, RO},
                          {251, S, "PhysicalID:", 7, 25, 62, 9, HID},
                          {253, E, "P-1", 72, 23, 126, 12, RO | HID},
                          {0, S, "Stay:", 130, 51, 40, 8, 0},
                          {30, E, "20", 172, 50, 20, 10, CtrlStyle::Number},
                      }));
}

TEST(TemplateRowsTest, ButtonsThePositionGroupAndTheOkButton) {
  DialogTemplate t{"", 205, 120, {}};
  // Buttons go from left to right by the pitch, not by width plus gap: 10, 60, 110. The style and
  // kind of an entry are optional, and an entry that names no kind becomes a plain push button.
  AddButtons(t, {.x = 10, .y = 80, .cx = 46, .cy = 13, .pitch = 50},
             {{1, "Add"}, {2, "Modify", CtrlStyle::Disabled}, {3, "Done", 0, CtrlKind::DefPushButton}});
  // The parts are placed from the group's corner at 7, 40: the first label 8 right and 14 down,
  // its field 20 right and 12 down. The Y pair repeats this 62 further right, at 77 and 89.
  AddPositionGroup(t, {.groupId = 9, .xLabelId = 91, .xId = 92, .yLabelId = 93, .yId = 94, .x = 7}, 40);
  // Placed from the right edge of the template: 205 - 50 - 7 = 148 with the default margin, and
  // 205 - 50 - 20 = 135 with the margin given in the next call.
  AddOkButton(t, 5, 100);
  AddOkButton(t, 6, 100, 20);
  EXPECT_EQ(Specs(t), (std::vector<Spec>{
                          {1, CtrlKind::PushButton, "Add", 10, 80, 46, 13, 0},
                          {2, CtrlKind::PushButton, "Modify", 60, 80, 46, 13, CtrlStyle::Disabled},
                          {3, CtrlKind::DefPushButton, "Done", 110, 80, 46, 13, 0},
                          {9, CtrlKind::GroupBox, "Pos:", 7, 40, 130, 30, 0},
                          {91, S, "X:", 15, 54, 10, 9, 0},
                          {92, E, "", 27, 52, 40, 12, RO},
                          {93, S, "Y:", 77, 54, 10, 9, 0},
                          {94, E, "", 89, 52, 40, 12, RO},
                          {5, CtrlKind::DefPushButton, "OK", 148, 100, 50, 14, 0},
                          {6, CtrlKind::DefPushButton, "OK", 135, 100, 50, 14, 0},
                      }));
}

TEST(TemplateRowsTest, PeriodRowsNumberEachRowAndSeparateItsFields) {
  DialogTemplate t{"", 300, 200, {}};
  // Makes the headings and the marks between the fields, but not the fields, whose places are only
  // needed for reckoning. The first field ends at 142 + 18 = 160 and its colon stands at 162; the
  // second ends at 184 and the dash follows dashDx later at 190. Texts sit 2 below the row's top,
  // so the rows at 44 and 60 have theirs at 46 and 62.
  AddPeriodRows(t, {.labelX = 128,
                    .labelCx = 10,
                    .top = 44,
                    .step = 16,
                    .rows = 2,
                    .fieldX = {142, 166, 198, 222},
                    .fieldCx = 18,
                    .fieldCy = 12,
                    .headingY = 34,
                    .headingCx = 50,
                    .dashDx = 6,
                    .dashCx = 6});
  EXPECT_EQ(Specs(t), (std::vector<Spec>{
                          {0, S, "Begin Time", 142, 34, 50, 8, 0},
                          {0, S, "End Time", 198, 34, 50, 8, 0},
                          {0, S, "1", 128, 46, 10, 8, KEEP},
                          {0, S, ":", 162, 46, 4, 8, KEEP},
                          {0, S, "-", 190, 46, 6, 8, KEEP},
                          {0, S, ":", 218, 46, 4, 8, KEEP},
                          {0, S, "2", 128, 62, 10, 8, KEEP},
                          {0, S, ":", 162, 62, 4, 8, KEEP},
                          {0, S, "-", 190, 62, 6, 8, KEEP},
                          {0, S, ":", 218, 62, 4, 8, KEEP},
                      }));
  // Six rows by default, with the texts given.
  DialogTemplate six{"", 300, 200, {}};
  AddPeriodRows(six, {.labelX = 0, .top = 10, .step = 15, .beginText = "From", .endText = "To"});
  // Two headings, then four controls for each row: number, colon, dash, colon.
  ASSERT_EQ(six.controls.size(), 2u + 6u * 4u);
  EXPECT_EQ(six.controls[0].caption, "From");
  EXPECT_EQ(six.controls[1].caption, "To");
  // The last of six rows has index 5, so it starts at 10 + 75 and its texts lie 2 lower, at 87.
  EXPECT_EQ(six.controls.back().y, 10 + 5 * 15 + 2);
  EXPECT_EQ(six.controls[six.controls.size() - 4].caption, "6");
}

// Save and Refresh sit below the last row: a form of more rows than its height grows.
TEST(FormBuilderTest, TheButtonsNeverCoverARow) {
  for (int rows : {3, 9, 14}) {
    FormBuilder form(300, 160);
    form.Column(10, 10);
    // Ids from 1000 up mark the row fields, so the loop below can tell them from the two buttons
    // with ids 1 and 2.
    for (int i = 0; i < rows; ++i) form.Field({"Row", 1000 + i});
    form.Buttons(1, "Save", 2, "Refresh");
    const DialogTemplate t = form.Take();
    int lastBottom = 0, buttonsTop = 0;
    for (const ControlSpec& c : t.controls) {
      if (c.id >= 1000) lastBottom = std::max(lastBottom, c.y + c.cy);
      // Stays 0 if the Save button was not made, and the first check below then fails.
      if (c.id == 1) buttonsTop = c.y;
    }
    EXPECT_GT(buttonsTop, lastBottom) << rows << " rows";
    // Being below the rows is not enough: the button, taken as 14 high, must also end within the
    // form, so the height has to grow along with the rows.
    EXPECT_LE(buttonsTop + 14, t.cy) << rows << " rows";
    if (rows == 3) {
      EXPECT_EQ(t.cy, 160) << "a form that has room keeps its size";
    }
  }
}

// The makers place each kind in the page's look: a label drops to line up with its field,
// a zero height takes the look's, a given one stands; texts go through the translation.
TEST(FormBuilderTest, MakersPlaceEachKindInTheLook) {
  const FormBuilder f([](const std::string& s) { return "<" + s + ">"; }, FormLook{3, 10, 13, 11, 120});
  const DialogTemplate t{"", 0, 0,
                         {f.Label(1, "Port", {10, 20, 70}), f.Edit(2, {84, 20, 40}, CtrlStyle::Number),
                          f.Check(3, "Enable", {10, 40, 60, 12}), f.List(4, {84, 40, 90}), f.Ip(5, {84, 60, 100}),
                          f.Control(CtrlKind::Static, 6, "0~65535", {130, 22, 50, 10})}};
  const std::vector<Spec> want = {
      {1, S, "<Port>", 10, 23, 70, 10, 0},
      {2, E, "", 84, 20, 40, 13, CtrlStyle::Number},
      {3, CtrlKind::CheckBox, "<Enable>", 10, 40, 60, 12, 0},
      {4, CtrlKind::ComboDropList, "", 84, 40, 90, 120, 0},
      {5, CtrlKind::IpAddress, "", 84, 60, 100, 13, 0},
      {6, S, "0~65535", 130, 22, 50, 10, 0},
  };
  EXPECT_EQ(Specs(t), want);
}

}  // namespace
}  // namespace tavix::ui
