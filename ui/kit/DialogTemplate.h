#pragma once
// A dialog or page declares its controls as a table, like a dialog resource: id, kind,
// caption, position and size in dialog units, style flags.
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::ui {

enum class CtrlKind {
  PushButton,
  DefPushButton,
  CheckBox,
  RadioButton,
  GroupBox,
  Static,
  Edit,
  ComboDropList,
  ComboDropDown,
  ListBox,
  ReportList,
  Tree,
  Slider,
  Progress,
  Tab,
  DateTimePicker,
  IpAddress,
  HotKey,
  Picture
};

// Style flags of a control; kinds ignore the flags that do not apply to them.
struct CtrlStyle {
  static constexpr uint32_t Password = 0x0001;    // edit: echo dots
  static constexpr uint32_t ReadOnly = 0x0002;    // edit
  static constexpr uint32_t Number = 0x0004;      // edit: digits only
  static constexpr uint32_t MultiLine = 0x0008;   // edit
  static constexpr uint32_t CheckBoxes = 0x0010;  // report list, tree
  static constexpr uint32_t NoTranslate = 0x0020; // keeps its caption
  static constexpr uint32_t Hidden = 0x0040;
  static constexpr uint32_t Disabled = 0x0080;
  static constexpr uint32_t ShowNone = 0x0100;    // date picker with a no-date state
  static constexpr uint32_t Vertical = 0x0200;    // slider, progress
  static constexpr uint32_t GroupStart = 0x0400;  // starts a new radio group
};

struct ControlSpec {
  int id = 0;
  CtrlKind kind = CtrlKind::Static;
  // Buttons, statics, group boxes: the English text (translated when created). Edits: the
  // initial text. Combo and list boxes: initial items, tabs and report lists: tab texts and
  // column headings, each separated by '|'. Pictures: an image file path.
  std::string caption;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t style = 0;
};

struct DialogTemplate {
  std::string caption;
  int cx = 0, cy = 0;  // dialog units
  std::vector<ControlSpec> controls;
};

// Dialog units follow the dialog's font: 4 horizontal units are the font's average
// character width, 8 vertical units are its height.
struct DluBase {
  int x = 0;
  int y = 0;
  bool operator==(const DluBase&) const = default;
};

// The average width is that of the 52 Latin letters, rounded to whole pixels.
inline DluBase DluBaseOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DluBase{(letters / 26 + 1) / 2, metrics.height()};
}

constexpr int DluToPixelsX(const DluBase& base, int x) { return x * base.x / 4; }
constexpr int DluToPixelsY(const DluBase& base, int y) { return y * base.y / 8; }

inline QRect DluToPixels(const DluBase& base, int x, int y, int cx, int cy) {
  return QRect(DluToPixelsX(base, x), DluToPixelsY(base, y), DluToPixelsX(base, cx), DluToPixelsY(base, cy));
}

}  // namespace tavix::ui
