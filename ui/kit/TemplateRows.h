#pragma once
// The one builder of dialog templates: single controls at their places in a page's look
// (`FormBuilder`), columns of labelled fields, and the rows a template repeats (a label and
// its field, a row of buttons, the X and Y position group, the OK button in the corner and
// the numbered period rows of a day's times). All places and sizes are dialog units.
#include <array>
#include <cstdint>
#include <functional>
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

// How a page's controls look: the heights of each kind and how far a label stands below the
// top of the field beside it.
struct FormLook {
  int labelDy = 2;
  int labelCy = 10;
  int editCy = 13;
  int checkCy = 11;
  int listCy = 80;  // a drop list's height when open
  int step = 15;    // a column's row pitch
  // Columns of rows (`FormBuilder::Column`): 9-unit labels, 12-unit fields, 10-unit check boxes.
  static FormLook Rows() { return {2, 9, 12, 10, 80}; }
};

// Where a control stands; cy 0 takes the look's height for its kind.
struct At {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

// A labelled field of a column; a check box kind is a check row (`CheckRow`).
struct FormField {
  FormField(std::string labelText, int fieldId, CtrlKind fieldKind = CtrlKind::Edit, uint32_t fieldStyle = 0,
            int labelIdValue = 0, std::string firstEntries = {}, int fieldCx = 0)
      : label(std::move(labelText)),
        id(fieldId),
        kind(fieldKind),
        style(fieldStyle),
        labelId(labelIdValue),
        entries(std::move(firstEntries)),
        cx(fieldCx) {}

  std::string label;
  int id = 0;
  CtrlKind kind = CtrlKind::Edit;
  uint32_t style = 0;   // the field's (Hidden also hides its label)
  int labelId = 0;      // 0: a label no code reaches
  std::string entries;  // a list's first entries, '|' apart (an edit's first text)
  int cx = 0;           // the field's width; 0: the column's
};

// Makes a page's controls in one look. The makers return a control for a template's list;
// the column methods append rows to the builder's own template (`Take`). Texts of labels and
// check boxes go through the translation given (none: as they stand).
class FormBuilder {
 public:
  using Translate = std::function<std::string(const std::string&)>;
  static constexpr int kStep = 15;  // the default look's row pitch

  explicit FormBuilder(Translate translate = {}, FormLook look = {});
  // A template cx by cy for columns of rows.
  FormBuilder(int cx, int cy, FormLook look = FormLook::Rows(), Translate translate = {});

  // ---- Single controls ----
  // A label labelDy below at.y, so that it lines up with a field whose top is at.y.
  ControlSpec Label(int id, const std::string& text, At at, uint32_t style = 0) const;
  ControlSpec Edit(int id, At at, uint32_t style = 0) const;
  ControlSpec Check(int id, const std::string& text, At at, uint32_t style = 0) const;
  ControlSpec List(int id, At at, uint32_t style = 0) const;  // a drop list
  ControlSpec Ip(int id, At at, uint32_t style = 0) const;
  // Any kind with its text as it stands (cy 0: the edit height).
  ControlSpec Control(CtrlKind kind, int id, const std::string& text, At at, uint32_t style = 0) const;
  const FormLook& Look() const { return look_; }

  // ---- Columns of rows, appended to the builder's template ----
  // A column from (x, y): labels labelCx wide (labelGap units of it a gap), fields fieldCx.
  FormBuilder& Column(int x, int y, int labelCx = 80, int fieldCx = 110, int labelGap = 4);
  FormBuilder& Field(const FormField& f);
  FormBuilder& Fields(const std::vector<FormField>& fields);
  // A check box across the row.
  FormBuilder& CheckRow(int id, const std::string& text, uint32_t style = 0);
  // A text after the field of the row above (a unit), dx after the field's right edge.
  FormBuilder& Unit(int id, const std::string& text, int cx = 24, int dx = 3);
  // A text across the column (a heading); the next row stands rowCy below its row.
  FormBuilder& Text(int id, const std::string& text, int rowCy);
  FormBuilder& Group(int id, const std::string& text, int x, int y, int cx, int cy);
  FormBuilder& Add(ControlSpec control);
  // Adds style to the controls made so far with the id (a disabled field whose label stays
  // enabled).
  FormBuilder& AddStyle(int id, uint32_t style);
  FormBuilder& Skip(int rows = 1);
  FormBuilder& Gap(int dy);  // the next row dy lower
  // Save and Refresh at the bottom right, below the last row (the template grows for them).
  FormBuilder& Buttons(int saveId, const std::string& save, int refreshId, const std::string& refresh);
  int Y() const { return y_; }
  int Right() const { return x_ + labelCx_ + fieldCx_; }  // the column's right edge
  DialogTemplate Take() const { return t_; }

 private:
  std::string Tr(const std::string& text) const { return translate_ ? translate_(text) : text; }

  Translate translate_;
  FormLook look_;
  DialogTemplate t_;
  int x_ = 10;
  int y_ = 10;
  int labelCx_ = 80;
  int fieldCx_ = 110;
  int labelGap_ = 4;
  int fieldRight_ = 0;  // the right edge of the last row's field
};

}  // namespace tavix::ui
