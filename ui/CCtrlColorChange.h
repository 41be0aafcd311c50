#pragma once
// Colours the background of registered controls by their state: read-only, focused or
// neither. Controls are registered by control id with three colours; brushes are shared by
// colour and live as long as the helper.
//
// The dialog's colour hook (OnCtlColor, GetCtrlBrush) answers with a brush or null; null
// leaves the control's own colours. Controls registered through a window are also kept
// coloured by themselves: on focus, enable and read-only changes the helper applies the
// answer to the control's palette (ApplyCtrlColor).
#include <QBrush>
#include <QColor>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>

#include "ui/base/ParseText.h"

class QPalette;
class QWidget;

namespace tavix {

struct CtrlColorEntry {
  uint32_t id = 0;
  COLORREF focus = 0;
  COLORREF normal = 0;
  COLORREF readOnly = 0;
};

class CCtrlColorChange {
 public:
  CCtrlColorChange();
  ~CCtrlColorChange();
  CCtrlColorChange(const CCtrlColorChange&) = delete;
  CCtrlColorChange& operator=(const CCtrlColorChange&) = delete;

  // Adds a brush for each colour the cache lacks, then sets (or replaces) the entry of the
  // id. When the owner has a direct child with the id, that child is kept coloured.
  void SetCtrlColor(QWidget* owner, uint32_t id, COLORREF focus, COLORREF normal, COLORREF readOnly);
  // The same with the control's id (its parent is the owner); nothing for a null control.
  void SetCtrlColorByWnd(QWidget* control, COLORREF focus, COLORREF normal, COLORREF readOnly);

  // Null for a null dialog or dc; else GetCtrlBrush with the control's id.
  const QBrush* OnCtlColor(QWidget* dialog, QPalette* dc, QWidget* control) const;
  // The brush of the control's current state, with the dc's background set to its colour;
  // null for a null dialog or dc, no such child, no entry, or a disabled control.
  const QBrush* GetCtrlBrush(QWidget* dialog, QPalette* dc, uint32_t id) const;

  // Colours the control's background (its parent is the dialog) from the answer of
  // OnCtlColor; without an answer the control gets its default palette back.
  void ApplyCtrlColor(QWidget* control) const;

  // For tests and callers that inspect the registry.
  const CtrlColorEntry* Entry(uint32_t id) const;
  std::size_t BrushCount() const { return brushes_.size(); }

  static QColor ToQColor(COLORREF colour);
  // The contrast of two colours by their relative luminance (1 to 21).
  static double ContrastRatio(QColor a, QColor b);
  // Black or the skin's light text, whichever stands out more from the ground.
  static QColor TextOn(QColor ground);
  // Edit-like controls whose "read-only" is set.
  static bool IsReadOnlyEdit(const QWidget* control);

 private:
  class Watcher;
  void Watch(QWidget* control);

  std::map<uint32_t, CtrlColorEntry> entries_;
  std::map<COLORREF, QBrush> brushes_;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace tavix
