#pragma once
// The standard pair: the device configuration control (9801) and the extended pages
// control (9800). The HD-only registrations do nothing.
#include "controls/optionhost/CExtrapages.h"
#include "controls/optionhost/CHostedControlPair.h"
#include "controls/optionhost/CParamdesk.h"

namespace tavix::optionhost {

class CStandardControlPair final : public CHostedControlPair<CParamdesk, CExtrapages> {
 public:
  CStandardControlPair() = default;
  ~CStandardControlPair() override {
    UnregisterCommon();
    DestroyWindows();
  }
  void RegisterPreview(lenspanel::PreviewBackcall, intptr_t) override {}
  void RegisterJsonGet(lenspanel::JsonGetBackcall, intptr_t) override {}
  void RegisterJsonSet(lenspanel::JsonSetBackcall, intptr_t) override {}
  void SetHdValue(int32_t) override {}
};

}  // namespace tavix::optionhost
