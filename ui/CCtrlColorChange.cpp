/*
 * Keeps colours per control id and turns a control's present state into a brush and palette
 * colours. Registration stores the entry and its brushes, then Watch installs an event filter that
 * calls ApplyCtrlColor when focus, enabled state, read-only state or visibility changes.
 * ApplyCtrlColor asks OnCtlColor, which finds the id and lets GetCtrlBrush choose the colour. The
 * entry must be stored before Watch runs, because Watch colours the control at once.
 */
#include "ui/CCtrlColorChange.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ui/kit/CDialogControls.h"

namespace tavix {

// Re-colours watched controls when their state changes.
class CCtrlColorChange::Watcher : public QObject {
 public:
  explicit Watcher(const CCtrlColorChange& owner) : owner_(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::EnabledChange:
      case QEvent::ReadOnlyChange:
      case QEvent::Show:
        if (watched->isWidgetType()) owner_.ApplyCtrlColor(static_cast<QWidget*>(watched));
        break;
      default:
        break;
    }
    // False lets the event go on to the control; the filter only observes.
    return false;
  }

 private:
  const CCtrlColorChange& owner_;
};

CCtrlColorChange::CCtrlColorChange() = default;

CCtrlColorChange::~CCtrlColorChange() {
  // The watcher goes first because it holds a reference to this object. Destroying it also ends
  // its event filtering on the controls.
  watcher_.reset();
  brushes_.clear();
  entries_.clear();
}

void CCtrlColorChange::SetCtrlColor(QWidget* owner, uint32_t id, COLORREF focus, COLORREF normal,
                                    COLORREF readOnly) {
  for (COLORREF colour : {focus, normal, readOnly}) {
    // Keyed by colour value, so three equal colours add one brush. Brushes of a replaced entry
    // stay in the map, which keeps pointers returned by GetCtrlBrush valid until the helper dies.
    if (brushes_.find(colour) == brushes_.end()) brushes_.emplace(colour, QBrush(ToQColor(colour)));
  }
  entries_[id] = CtrlColorEntry{id, focus, normal, readOnly};
  if (QWidget* control = ui::CDialogControls::FindControl(owner, static_cast<int>(id))) Watch(control);
}

void CCtrlColorChange::SetCtrlColorByWnd(QWidget* control, COLORREF focus, COLORREF normal, COLORREF readOnly) {
  if (!control) return;
  // The control is at hand, so no owner is passed for a lookup by id; Watch is called directly
  // once the entry exists.
  SetCtrlColor(nullptr, static_cast<uint32_t>(ui::CDialogControls::ControlId(control)), focus, normal, readOnly);
  Watch(control);
}

const QBrush* CCtrlColorChange::OnCtlColor(QWidget* dialog, QPalette* dc, QWidget* control) const {
  if (!dialog || !dc || !control) return nullptr;
  return GetCtrlBrush(dialog, dc, static_cast<uint32_t>(ui::CDialogControls::ControlId(control)));
}

const QBrush* CCtrlColorChange::GetCtrlBrush(QWidget* dialog, QPalette* dc, uint32_t id) const {
  if (!dialog || !dc) return nullptr;
  QWidget* control = ui::CDialogControls::FindControl(dialog, static_cast<int>(id));
  if (!control) return nullptr;
  const auto entry = entries_.find(id);
  if (entry == entries_.end()) return nullptr;
  // Without a brush for a disabled control, ApplyCtrlColor gives it the default palette back.
  if (!control->isEnabled()) return nullptr;
  COLORREF colour = entry->second.normal;
  // Read-only is tested before focus, so a focused read-only edit gets the read-only colour.
  if (IsReadOnlyEdit(control)) {
    colour = entry->second.readOnly;
  } else if (control->hasFocus()) {
    colour = entry->second.focus;
  }
  const auto brush = brushes_.find(colour);
  if (brush == brushes_.end()) return nullptr;
  const QColor ground = brush->second.color();
  dc->setColor(QPalette::Base, ground);
  // The text stands out from whatever ground the settings give.
  dc->setColor(QPalette::Text, TextOn(ground));
  return &brush->second;
}

void CCtrlColorChange::ApplyCtrlColor(QWidget* control) const {
  if (!control) return;
  QPalette dc = control->palette();
  if (OnCtlColor(control->parentWidget(), &dc, control)) {
    if (dc != control->palette()) control->setPalette(dc);
  } else {
    control->setPalette(QPalette());
  }
}

const CtrlColorEntry* CCtrlColorChange::Entry(uint32_t id) const {
  const auto entry = entries_.find(id);
  return entry == entries_.end() ? nullptr : &entry->second;
}

QColor CCtrlColorChange::ToQColor(COLORREF colour) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

double CCtrlColorChange::ContrastRatio(QColor a, QColor b) {
  auto luminance = [](QColor c) {
    // Converts an sRGB channel to linear light before the channels are weighted.
    auto channel = [](int value) {
      const double v = value / 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
  };
  const double la = luminance(a), lb = luminance(b);
  // The 0.05 keeps the divisor above zero for black: white against black gives 1.05 / 0.05 = 21,
  // equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CCtrlColorChange::TextOn(QColor ground) {
  const QColor dark(Qt::black), light(232, 234, 237);
  // On white, black reaches 21 and is chosen; on black it reaches only 1 and the light text wins.
  // A tie goes to black.
  return ContrastRatio(dark, ground) >= ContrastRatio(light, ground) ? dark : light;
}

bool CCtrlColorChange::IsReadOnlyEdit(const QWidget* control) {
  if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(control)) return plain->isReadOnly();
  if (auto* rich = qobject_cast<const QTextEdit*>(control)) return rich->isReadOnly();
  if (auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) return spin->isReadOnly();
  return false;
}

void CCtrlColorChange::Watch(QWidget* control) {
  if (!watcher_) watcher_ = std::make_unique<Watcher>(*this);
  // A control registered again keeps a single filter, so each event is handled once.
  control->removeEventFilter(watcher_.get());
  control->installEventFilter(watcher_.get());
  ApplyCtrlColor(control);
}

}  // namespace tavix
