#pragma once
// The device configuration control, child 9801 of the standard pair.
#include "controls/optionhost/CConfigControlWrapper.h"
#include "platform/com/ParamdeskContract.h"

namespace tavix::optionhost {

class CParamdesk final : public CConfigControlWrapper {
 public:
  static constexpr int kControlId = 9801;
  CParamdesk() : CConfigControlWrapper(paramdesk::kClassId) {}
};

}  // namespace tavix::optionhost
