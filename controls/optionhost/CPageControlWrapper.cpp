/*
 * Creates a page control for the typed wrappers, then gives it its area and visibility, passing a
 * failed creation back as null.
 */
#include "controls/optionhost/CPageControlWrapper.h"

#include <QWidget>

namespace tavix::optionhost {

QWidget* CPageControlWrapper::PlaceControl(const QRect& area, QWidget* parent, int controlId, bool visible,
                                           bool standIn) {
  QWidget* widget = CreateControl(parent, controlId, standIn);
  if (!widget) return nullptr;
  widget->setGeometry(area);
  widget->setVisible(visible);
  return widget;
}

}  // namespace tavix::optionhost
