#pragma once
// The stand-in of the HD configuration control: takes every member of its contract
// (platform/com/HdPairContract.h) and shows "not available"; it has no page tree, so it
// refuses inserted pages. UI thread only.
#include <cstdint>
#include <string>

#include "controls/hdstubs/CNotAvailableArea.h"
#include "platform/com/HdPairContract.h"
#include "ui/kit/ControlDispatch.h"

namespace tavix::hdstubs {

class CLensSetupCtrl : public CNotAvailableArea {
 public:
  explicit CLensSetupCtrl(QWidget* parent);
  ~CLensSetupCtrl() override;
  static int LiveInstances();

  ui::ControlEvents events;
  static const ui::DispatchTable<CLensSetupCtrl>& Dispatch();

  ParmCallbackRecord getCallback;
  ParmCallbackRecord saveCallback;
  ConfigValueRecord configValue;
  std::string user;
};

}  // namespace tavix::hdstubs
