/*
 * Appends controls to dialog templates at places worked out from a layout. The free functions
 * write into the caller's template. FormBuilder keeps a template of its own and a running y that
 * its row methods move down, so the order of calls decides where rows stand. Unit refers back to
 * the row just made, and Buttons measures from the running y without moving it, so it belongs
 * after the last row. The single-control makers only return a control and leave that state alone.
 */
#include "ui/kit/TemplateRows.h"

#include <algorithm>

namespace tavix::ui {

void AddRow(DialogTemplate& t, const RowLayout& layout, int y, const Row& row) {
  t.controls.push_back({row.labelId, CtrlKind::Static, row.label, layout.labelX, y + layout.labelDy, layout.labelCx,
                        layout.labelCy, row.style});
  // The layout's style goes to the field alone, while the row's own style reaches both label and
  // field.
  t.controls.push_back({row.fieldId, CtrlKind::Edit, row.text, layout.fieldX, y, layout.fieldCx, layout.fieldCy,
                        layout.fieldStyle | row.style});
}

int AddRows(DialogTemplate& t, const RowLayout& layout, int top, int step, const std::vector<Row>& rows) {
  int y = top;
  for (const Row& row : rows) {
    AddRow(t, layout, y, row);
    y += step;
  }
  // Three rows from 10 at a step of 15 stand at 10, 25 and 40, and 55 is returned. Without rows
  // the result is top itself.
  return y;
}

void AddButtons(DialogTemplate& t, const ButtonRow& row, const std::vector<Button>& buttons) {
  int x = row.x;
  for (const Button& button : buttons) {
    t.controls.push_back({button.id, button.kind, button.text, x, row.y, row.cx, row.cy, button.style});
    // The pitch includes the button's width, so the default 56 leaves 6 units between buttons 50
    // wide.
    x += row.pitch;
  }
}

void AddOkButton(DialogTemplate& t, int id, int y, int margin) {
  constexpr int kCx = 50;
  // The template's width must be set before this call. A width of 200 with margin 7 puts the
  // button at 143, ending at 193.
  AddButtons(t, {t.cx - margin - kCx, y, kCx, 14, 0}, {{id, "OK", 0, CtrlKind::DefPushButton}});
}

void AddPositionGroup(DialogTemplate& t, const PositionGroup& group, int y) {
  t.controls.push_back({group.groupId, CtrlKind::GroupBox, group.caption, group.x, y, group.cx, group.cy, 0});
  // Each field's label 8 units right of its column, the field 12 units further.
  const RowLayout column{0, 10, 0, 40, 9, 12, 2, group.fieldStyle};
  int x = group.x + 8;
  for (const Row& row : {Row{group.xLabelId, "X:", group.xId}, Row{group.yLabelId, "Y:", group.yId}}) {
    RowLayout at = column;
    at.labelX = x;
    at.fieldX = x + 12;
    AddRow(t, at, y + 12, row);
    // The X field spans 20 to 60 from the group's left. Moving on by 62 puts the Y label at 70 and
    // its field at 82 to 122, inside the default width of 130.
    x += 62;
  }
}

void AddPeriodRows(DialogTemplate& t, const PeriodRows& layout) {
  constexpr int kTextDy = 2;  // the texts' tops below their fields' tops
  constexpr int kTextCy = 8;
  // Row numbers and punctuation carry this style; the two headings do not.
  constexpr uint32_t kKeep = CtrlStyle::NoTranslate;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::Static, layout.beginText, layout.fieldX[0], layout.headingY, layout.headingCx, kTextCy, 0});
  c.push_back({0, CtrlKind::Static, layout.endText, layout.fieldX[2], layout.headingY, layout.headingCx, kTextCy, 0});
  const int afterField = layout.fieldCx + 2;
  // Measured from the right edge of the begin minute field: a field at 60, 16 wide, with dashDx 4
  // puts the dash at 80.
  const int dashX = layout.fieldX[1] + layout.fieldCx + layout.dashDx;
  for (int row = 0; row < layout.rows; ++row) {
    // With top 30 and step 16 the third row's texts stand at 30 + 32 + 2 = 64.
    const int y = layout.top + row * layout.step + kTextDy;
    c.push_back({0, CtrlKind::Static, std::to_string(row + 1), layout.labelX, y, layout.labelCx, kTextCy, kKeep});
    c.push_back({0, CtrlKind::Static, ":", layout.fieldX[0] + afterField, y, 4, kTextCy, kKeep});
    c.push_back({0, CtrlKind::Static, "-", dashX, y, layout.dashCx, kTextCy, kKeep});
    c.push_back({0, CtrlKind::Static, ":", layout.fieldX[2] + afterField, y, 4, kTextCy, kKeep});
  }
}

FormBuilder::FormBuilder(Translate translate, FormLook look) : translate_(std::move(translate)), look_(look) {}

FormBuilder::FormBuilder(int cx, int cy, FormLook look, Translate translate)
    : translate_(std::move(translate)), look_(look) {
  // Buttons places itself from this size and may increase the height.
  t_.cx = cx;
  t_.cy = cy;
}

ControlSpec FormBuilder::Label(int id, const std::string& text, At at, uint32_t style) const {
  return {id, CtrlKind::Static, Tr(text), at.x, at.y + look_.labelDy, at.cx, at.cy ? at.cy : look_.labelCy, style};
}

ControlSpec FormBuilder::Edit(int id, At at, uint32_t style) const {
  return {id, CtrlKind::Edit, "", at.x, at.y, at.cx, at.cy ? at.cy : look_.editCy, style};
}

ControlSpec FormBuilder::Check(int id, const std::string& text, At at, uint32_t style) const {
  return {id, CtrlKind::CheckBox, Tr(text), at.x, at.y, at.cx, at.cy ? at.cy : look_.checkCy, style};
}

ControlSpec FormBuilder::List(int id, At at, uint32_t style) const {
  return {id, CtrlKind::ComboDropList, "", at.x, at.y, at.cx, at.cy ? at.cy : look_.listCy, style};
}

ControlSpec FormBuilder::Ip(int id, At at, uint32_t style) const {
  return {id, CtrlKind::IpAddress, "", at.x, at.y, at.cx, at.cy ? at.cy : look_.editCy, style};
}

ControlSpec FormBuilder::Control(CtrlKind kind, int id, const std::string& text, At at, uint32_t style) const {
  return {id, kind, text, at.x, at.y, at.cx, at.cy ? at.cy : look_.editCy, style};
}

FormBuilder& FormBuilder::Column(int x, int y, int labelCx, int fieldCx, int labelGap) {
  labelGap_ = labelGap;
  x_ = x;
  // The running y follows the current column only, so Buttons clears the rows of the column begun
  // last.
  y_ = y;
  labelCx_ = labelCx;
  fieldCx_ = fieldCx;
  return *this;
}

FormBuilder& FormBuilder::Field(const FormField& f) {
  // A check row carries its own text, so the label id, entries and width of the field are not
  // used.
  if (f.kind == CtrlKind::CheckBox) return CheckRow(f.id, f.label, f.style);
  const bool list = f.kind == CtrlKind::ComboDropList || f.kind == CtrlKind::ComboDropDown;
  // Only these two styles pass to the label, so it hides or greys with its field; any other style
  // stays on the field.
  const uint32_t labelStyle = f.style & (CtrlStyle::Hidden | CtrlStyle::Disabled);
  t_.controls.push_back({f.labelId, CtrlKind::Static, Tr(f.label), x_, y_ + look_.labelDy, labelCx_ - labelGap_, look_.labelCy,
                         labelStyle});
  const int cx = f.cx != 0 ? f.cx : fieldCx_;
  // A list's height is the one it has when open, so y_ moves on by the row step and not by that
  // height.
  t_.controls.push_back({f.id, f.kind, f.entries, x_ + labelCx_, y_, cx, list ? look_.listCy : look_.editCy, f.style});
  // Kept for Unit: with x_ 10, labels 80 and fields 110 wide, the field spans 90 to 200 and a unit
  // starts at 203.
  fieldRight_ = x_ + labelCx_ + cx;
  y_ += look_.step;
  return *this;
}

FormBuilder& FormBuilder::Fields(const std::vector<FormField>& fields) {
  for (const FormField& f : fields) Field(f);
  return *this;
}

FormBuilder& FormBuilder::CheckRow(int id, const std::string& text, uint32_t style) {
  t_.controls.push_back({id, CtrlKind::CheckBox, Tr(text), x_, y_, labelCx_ + fieldCx_, look_.checkCy, style});
  fieldRight_ = Right();
  y_ += look_.step;
  return *this;
}

FormBuilder& FormBuilder::Unit(int id, const std::string& text, int cx, int dx) {
  // The row above has already moved y_ on, so one step is taken back. This finds the right row
  // only directly after Field or CheckRow, not after Skip, Gap or Text.
  t_.controls.push_back(
      {id, CtrlKind::Static, Tr(text), fieldRight_ + dx, y_ - look_.step + look_.labelDy, cx, look_.labelCy});
  return *this;
}

FormBuilder& FormBuilder::Text(int id, const std::string& text, int rowCy) {
  t_.controls.push_back({id, CtrlKind::Static, Tr(text), x_, y_ + look_.labelDy, labelCx_ + fieldCx_, look_.labelCy});
  y_ += rowCy;
  return *this;
}

FormBuilder& FormBuilder::Group(int id, const std::string& text, int x, int y, int cx, int cy) {
  t_.controls.push_back({id, CtrlKind::GroupBox, Tr(text), x, y, cx, cy});
  return *this;
}

FormBuilder& FormBuilder::Add(ControlSpec control) {
  t_.controls.push_back(std::move(control));
  return *this;
}

FormBuilder& FormBuilder::AddStyle(int id, uint32_t style) {
  for (ControlSpec& control : t_.controls) {
    // Labels made without an id have 0, so a call with 0 would reach all of those made so far.
    if (control.id == id) control.style |= style;
  }
  return *this;
}

FormBuilder& FormBuilder::Skip(int rows) {
  y_ += look_.step * rows;
  return *this;
}

FormBuilder& FormBuilder::Gap(int dy) {
  y_ += dy;
  return *this;
}

FormBuilder& FormBuilder::Buttons(int saveId, const std::string& save, int refreshId, const std::string& refresh) {
  // The buttons stand 21 units above the bottom, or 4 below the last row if that is lower. At
  // height 200 a y_ of 150 gives 179 and the height stays; a y_ of 190 gives 194 and the height
  // grows to 215, leaving 7 units under the 14-unit buttons.
  const int y = std::max(t_.cy - 21, y_ + 4);
  t_.cy = std::max(t_.cy, y + 21);
  // The two buttons are 6 units apart, and the second ends 10 units inside the right edge.
  t_.controls.push_back({saveId, CtrlKind::PushButton, Tr(save), t_.cx - 120, y, 52, 14});
  t_.controls.push_back({refreshId, CtrlKind::PushButton, Tr(refresh), t_.cx - 62, y, 52, 14});
  return *this;
}

}  // namespace tavix::ui
