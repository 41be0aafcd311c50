#pragma once
// The host's wrapper of the day bar control: the three methods forwarded to the control it
// is bound to. An unbound wrapper, or one whose control was destroyed, does nothing and
// returns 0. The event is the control's signal (Control()->TimePicked).
#include <QPointer>
#include <cstdint>

#include "sdk/chronosel/CChronosel.h"
#include "sdk/chronosel/ChronoselExport.h"

class QWidget;

namespace tavix::chronosel {

class CHRONOSEL_API CChronoselctrl1 {
 public:
  CChronoselctrl1() = default;

  // Creates the control as a child of parent and binds to it.
  CChronosel* Create(QWidget* parent);
  // Binds to a control the host made.
  void Attach(CChronosel* control) { control_ = control; }
  CChronosel* Control() const { return control_.data(); }

  int32_t PaintRange(int32_t start, int32_t end, uint32_t colour);  // 1
  void Clear();                                                      // 2
  void SetPosition(int32_t second);                                  // 3

 private:
  QPointer<CChronosel> control_;
};

}  // namespace tavix::chronosel
