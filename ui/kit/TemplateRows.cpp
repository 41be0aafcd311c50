#include "ui/kit/TemplateRows.h"

namespace tavix::ui {

void AddRow(DialogTemplate& t, const RowLayout& layout, int y, const Row& row) {
  t.controls.push_back({row.labelId, CtrlKind::Static, row.label, layout.labelX, y + layout.labelDy, layout.labelCx,
                        layout.labelCy, row.style});
  t.controls.push_back({row.fieldId, CtrlKind::Edit, row.text, layout.fieldX, y, layout.fieldCx, layout.fieldCy,
                        layout.fieldStyle | row.style});
}

int AddRows(DialogTemplate& t, const RowLayout& layout, int top, int step, const std::vector<Row>& rows) {
  int y = top;
  for (const Row& row : rows) {
    AddRow(t, layout, y, row);
    y += step;
  }
  return y;
}

void AddButtons(DialogTemplate& t, const ButtonRow& row, const std::vector<Button>& buttons) {
  int x = row.x;
  for (const Button& button : buttons) {
    t.controls.push_back({button.id, button.kind, button.text, x, row.y, row.cx, row.cy, button.style});
    x += row.pitch;
  }
}

void AddOkButton(DialogTemplate& t, int id, int y, int margin) {
  constexpr int kCx = 50;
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
    x += 62;
  }
}

void AddPeriodRows(DialogTemplate& t, const PeriodRows& layout) {
  constexpr int kTextDy = 2;  // the texts' tops below their fields' tops
  constexpr int kTextCy = 8;
  constexpr uint32_t kKeep = CtrlStyle::NoTranslate;
  auto& c = t.controls;
  c.push_back({0, CtrlKind::Static, layout.beginText, layout.fieldX[0], layout.headingY, layout.headingCx, kTextCy, 0});
  c.push_back({0, CtrlKind::Static, layout.endText, layout.fieldX[2], layout.headingY, layout.headingCx, kTextCy, 0});
  const int afterField = layout.fieldCx + 2;
  const int dashX = layout.fieldX[1] + layout.fieldCx + layout.dashDx;
  for (int row = 0; row < layout.rows; ++row) {
    const int y = layout.top + row * layout.step + kTextDy;
    c.push_back({0, CtrlKind::Static, std::to_string(row + 1), layout.labelX, y, layout.labelCx, kTextCy, kKeep});
    c.push_back({0, CtrlKind::Static, ":", layout.fieldX[0] + afterField, y, 4, kTextCy, kKeep});
    c.push_back({0, CtrlKind::Static, "-", dashX, y, layout.dashCx, kTextCy, kKeep});
    c.push_back({0, CtrlKind::Static, ":", layout.fieldX[2] + afterField, y, 4, kTextCy, kKeep});
  }
}

}  // namespace tavix::ui
