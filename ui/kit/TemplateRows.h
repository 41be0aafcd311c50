#pragma once
// Builders of the rows a dialog template repeats: a label and its field, a row of buttons,
// the X and Y position group, the OK button in the corner and the numbered period rows of a
// day's times. All places and sizes are dialog units.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/kit/DialogTemplate.h"

namespace tavix::ui {

// Where a row's label and field stand; the label stands labelDy below the field's top so
// that their texts line up.
struct RowLayout {
  int labelX = 0;
  int labelCx = 0;
  int fieldX = 0;
  int fieldCx = 0;
  int labelCy = 9;
  int fieldCy = 12;
  int labelDy = 2;
  uint32_t fieldStyle = 0;  // every field's, besides the row's own style
};

struct Row {
  Row(int labelIdValue, std::string labelText, int fieldIdValue, uint32_t styleValue = 0, std::string fieldText = {})
      : labelId(labelIdValue),
        label(std::move(labelText)),
        fieldId(fieldIdValue),
        style(styleValue),
        text(std::move(fieldText)) {}

  int labelId;
  std::string label;
  int fieldId;
  uint32_t style;    // the label's and the field's
  std::string text;  // the field's first text
};

// The label (a static) and its field (an edit) of one row whose field's top is y.
void AddRow(DialogTemplate& t, const RowLayout& layout, int y, const Row& row);
// The rows at top, top + step, ...; returns the y one step below the last.
int AddRows(DialogTemplate& t, const RowLayout& layout, int top, int step, const std::vector<Row>& rows);

// Buttons side by side from x on, pitch apart.
struct ButtonRow {
  int x = 0;
  int y = 0;
  int cx = 50;
  int cy = 14;
  int pitch = 56;
};

struct Button {
  Button(int idValue, std::string caption, uint32_t styleValue = 0, CtrlKind kindValue = CtrlKind::PushButton)
      : id(idValue), text(std::move(caption)), style(styleValue), kind(kindValue) {}

  int id;
  std::string text;
  uint32_t style;
  CtrlKind kind;
};

void AddButtons(DialogTemplate& t, const ButtonRow& row, const std::vector<Button>& buttons);
// The default button captioned "OK" (50 x 14), its right edge margin inside the dialog's width.
void AddOkButton(DialogTemplate& t, int id, int y, int margin = 7);

// A group box holding the X and Y fields of a position side by side.
struct PositionGroup {
  int groupId = 0;
  int xLabelId = 0;
  int xId = 0;
  int yLabelId = 0;
  int yId = 0;
  int x = 0;  // the group's left
  int cx = 130;
  int cy = 30;
  const char* caption = "Pos:";
  uint32_t fieldStyle = CtrlStyle::ReadOnly;
};

// The group from y on.
void AddPositionGroup(DialogTemplate& t, const PositionGroup& group, int y);

// The numbered rows of a day's periods, each "n  [hour] : [minute] - [hour] : [minute]",
// under the headings over the begin and the end fields. The fields themselves are the
// dialog's own (they stand at fieldX); this adds the texts around them.
struct PeriodRows {
  int labelX = 0;  // the row numbers 1, 2, ...
  int labelCx = 0;
  int top = 0;  // the first row's fields
  int step = 0;
  int rows = 6;
  std::array<int, 4> fieldX{};  // begin hour, begin minute, end hour, end minute
  int fieldCx = 0;
  int fieldCy = 0;
  int headingY = 0;
  int headingCx = 0;
  int dashDx = 0;  // the "-" after the begin minute field
  int dashCx = 0;
  const char* beginText = "Begin Time";
  const char* endText = "End Time";
};

void AddPeriodRows(DialogTemplate& t, const PeriodRows& layout);

}  // namespace tavix::ui
