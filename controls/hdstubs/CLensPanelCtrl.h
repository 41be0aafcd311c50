#pragma once
// The stand-in of the HD extended-pages control: takes every member of its contract
// (platform/com/HdPairContract.h), makes no page and shows "not available". UI thread only.
#include <cstdint>

#include "controls/hdstubs/CNotAvailableArea.h"
#include "platform/com/HdPairContract.h"
#include "ui/kit/ControlDispatch.h"

namespace tavix::hdstubs {

class CLensPanelCtrl : public CNotAvailableArea {
 public:
  explicit CLensPanelCtrl(QWidget* parent);
  ~CLensPanelCtrl() override;
  static int LiveInstances();

  ui::ControlEvents events;
  static const ui::DispatchTable<CLensPanelCtrl>& Dispatch();

  ParmCallbackRecord getCallback;
  ParmCallbackRecord saveCallback;
  ConfigValueRecord configValue;
  lenspanel::PreviewCallbackRecord preview;
  lenspanel::JsonGetCallbackRecord jsonGet;
  lenspanel::JsonSetCallbackRecord jsonSet;
  int32_t exParam = 0;
  int32_t hdValue = 0;
};

}  // namespace tavix::hdstubs
