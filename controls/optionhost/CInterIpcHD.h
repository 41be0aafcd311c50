#pragma once
// The HD extended-pages control, child 9798 of the HD pair: the extended pages members 1
// to 6, and its own registrations of the configuration value, the preview and the JSON
// callbacks, and its HD value.
#include "controls/optionhost/CExtraControlWrapper.h"
#include "platform/com/HdPairContract.h"

namespace tavix::optionhost {

class CInterIpcHD final : public CExtraControlWrapper {
 public:
  static constexpr int kControlId = 9798;
  CInterIpcHD() : CExtraControlWrapper(lenspanel::kClassId, lenspanel::kRegisterGetConfigValue) {}

  void RegisterPreview(lenspanel::PreviewBackcall callback, intptr_t user) {
    Register(lenspanel::kRegisterPreview, lenspanel::PreviewCallbackRecord{callback, user});
  }
  void RegisterJsonGet(lenspanel::JsonGetBackcall callback, intptr_t user) {
    Register(lenspanel::kRegisterJsonGet, lenspanel::JsonGetCallbackRecord{callback, user});
  }
  void RegisterJsonSet(lenspanel::JsonSetBackcall callback, intptr_t user) {
    Register(lenspanel::kRegisterJsonSet, lenspanel::JsonSetCallbackRecord{callback, user});
  }
  void SetHdValue(int32_t value) { Invoke(lenspanel::kSetHdValue, {int64_t{value}}, 0); }
};

}  // namespace tavix::optionhost
