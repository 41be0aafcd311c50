/*
 * Builds two arrow buttons that fill the widget, stacked or side by side, and hands each click to
 * the owner's callback as +1 or -1; no value is kept here.
 */
#include "View/decoders/CUpDownButtons.h"

#include <QBoxLayout>
#include <QToolButton>

namespace tavix {

CUpDownButtons::CUpDownButtons(Qt::Orientation orientation, StepHandler step, QWidget* parent)
    : QWidget(parent), step_(std::move(step)) {
  const bool vertical = orientation == Qt::Vertical;
  auto* layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft, this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // +1 is added first, so it lands on top when vertical and at the right end when horizontal.
  for (const int s : {1, -1}) {
    auto* button = new QToolButton(this);
    button->setArrowType(vertical ? (s > 0 ? Qt::UpArrow : Qt::DownArrow) : (s > 0 ? Qt::RightArrow : Qt::LeftArrow));
    button->setObjectName(s > 0 ? QStringLiteral("up") : QStringLiteral("down"));
    button->setAutoRepeat(true);
    // Keeps keyboard focus in the field beside the arrows.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(button, &QToolButton::clicked, this, [this, s] {
      // Calling an empty std::function would throw.
      if (step_) step_(s);
    });
    layout->addWidget(button);
  }
}

}  // namespace tavix
