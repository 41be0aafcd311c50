#pragma once
// What the typed wrappers of the hosted page controls share: the control made over an area
// of its parent, and registrations that hand the control one record. UI thread only.
#include <QRect>

#include "ui/kit/ControlHost.h"

namespace tavix::optionhost {

class CPageControlWrapper : public ui::ControlHost {
 protected:
  using ControlHost::ControlHost;

  // Makes the control (with standIn, the "not installed" area when its class has no
  // creator) over the area of parent, shown when visible; the widget made, or null.
  QWidget* PlaceControl(const QRect& area, QWidget* parent, int controlId, bool visible, bool standIn);
  // Hands the control a registration record (a callback with its user value).
  template <class Record>
  void Register(int dispatchId, const Record& record) {
    Invoke(dispatchId, {ui::RecordOf(record)}, 0);
  }
};

}  // namespace tavix::optionhost
