#pragma once
// The HD configuration control, child 9799 of the HD pair: the members 1 to 13 of the
// device configuration control.
#include "controls/optionhost/CConfigControlWrapper.h"
#include "platform/com/HdPairContract.h"

namespace tavix::optionhost {

class CConfigIpcHD final : public CConfigControlWrapper {
 public:
  static constexpr int kControlId = 9799;
  CConfigIpcHD() : CConfigControlWrapper(lenssetup::kClassId) {}
};

}  // namespace tavix::optionhost
