#pragma once
// A pair of arrow buttons that step a value beside them, as an up-down control does: up
// (or right) steps by +1, down (or left) by -1, repeating while held. The buttons are named
// "up" and "down".
#include <QWidget>
#include <functional>

namespace tavix {

class CUpDownButtons : public QWidget {
 public:
  using StepHandler = std::function<void(int step)>;
  CUpDownButtons(Qt::Orientation orientation, StepHandler step, QWidget* parent);

 private:
  StepHandler step_;
};

}  // namespace tavix
