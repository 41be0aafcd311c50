#pragma once
// The extended pages control, child 9800 of the standard pair.
#include "controls/optionhost/CExtraControlWrapper.h"
#include "platform/com/ExtrapagesContract.h"

namespace tavix::optionhost {

class CExtrapages final : public CExtraControlWrapper {
 public:
  static constexpr int kControlId = 9800;
  CExtrapages() : CExtraControlWrapper(extrapages::kClassId, extrapages::kRegisterGetConfigValue) {}
};

}  // namespace tavix::optionhost
