#pragma once
// The form of a platform access page: columns of labelled fields (edits, address boxes,
// lists, check boxes), group frames and the Save and Refresh buttons, in dialog units.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/kit/DialogTemplate.h"

namespace tavix::extrapages {

struct FormField {
  FormField(std::string labelText, int fieldId, ui::CtrlKind fieldKind = ui::CtrlKind::Edit, uint32_t fieldStyle = 0,
            int labelIdValue = 0, std::string firstEntries = {})
      : label(std::move(labelText)),
        id(fieldId),
        kind(fieldKind),
        style(fieldStyle),
        labelId(labelIdValue),
        entries(std::move(firstEntries)) {}

  std::string label;
  int id = 0;
  ui::CtrlKind kind = ui::CtrlKind::Edit;
  uint32_t style = 0;   // the field's (Hidden also hides its label)
  int labelId = 0;      // 0: a label no code reaches
  std::string entries;  // a list's first entries, '|' apart
};

class PlatformForm {
 public:
  static constexpr int kStep = 15;

  PlatformForm(int cx, int cy) {
    t_.cx = cx;
    t_.cy = cy;
  }

  // A column of rows from (x, y): labels labelCx wide, fields fieldCx.
  PlatformForm& Column(int x, int y, int labelCx = 80, int fieldCx = 110) {
    x_ = x;
    y_ = y;
    labelCx_ = labelCx;
    fieldCx_ = fieldCx;
    return *this;
  }
  PlatformForm& Field(const FormField& f) {
    const bool list = f.kind == ui::CtrlKind::ComboDropList || f.kind == ui::CtrlKind::ComboDropDown;
    const uint32_t labelStyle = f.style & (ui::CtrlStyle::Hidden | ui::CtrlStyle::Disabled);
    t_.controls.push_back({f.labelId, ui::CtrlKind::Static, f.label, x_, y_ + 2, labelCx_ - 4, 9, labelStyle});
    t_.controls.push_back({f.id, f.kind, f.entries, x_ + labelCx_, y_, fieldCx_, list ? 80 : 12, f.style});
    y_ += kStep;
    return *this;
  }
  PlatformForm& Fields(const std::vector<FormField>& fields) {
    for (const FormField& f : fields) Field(f);
    return *this;
  }
  // A check box across the row.
  PlatformForm& Check(int id, const std::string& text, uint32_t style = 0) {
    t_.controls.push_back({id, ui::CtrlKind::CheckBox, text, x_, y_, labelCx_ + fieldCx_, 10, style});
    y_ += kStep;
    return *this;
  }
  // A text after the field of the row above (a unit).
  PlatformForm& Unit(int id, const std::string& text) {
    t_.controls.push_back({id, ui::CtrlKind::Static, text, x_ + labelCx_ + fieldCx_ + 3, y_ - kStep + 2, 24, 9});
    return *this;
  }
  PlatformForm& Group(int id, const std::string& text, int x, int y, int cx, int cy) {
    t_.controls.push_back({id, ui::CtrlKind::GroupBox, text, x, y, cx, cy});
    return *this;
  }
  PlatformForm& Control(ui::ControlSpec control) {
    t_.controls.push_back(std::move(control));
    return *this;
  }
  PlatformForm& Skip(int rows = 1) {
    y_ += kStep * rows;
    return *this;
  }
  // Save and Refresh at the bottom right, below the last row (the form grows for them).
  PlatformForm& Buttons(int saveId, const std::string& save, int refreshId, const std::string& refresh) {
    const int y = std::max(t_.cy - 21, y_ + 4);
    t_.cy = std::max(t_.cy, y + 21);
    t_.controls.push_back({saveId, ui::CtrlKind::PushButton, save, t_.cx - 120, y, 52, 14});
    t_.controls.push_back({refreshId, ui::CtrlKind::PushButton, refresh, t_.cx - 62, y, 52, 14});
    return *this;
  }
  int Y() const { return y_; }
  ui::DialogTemplate Take() const { return t_; }

 private:
  ui::DialogTemplate t_;
  int x_ = 10;
  int y_ = 10;
  int labelCx_ = 80;
  int fieldCx_ = 110;
};

}  // namespace tavix::extrapages
