#pragma once
// The HD pair: the HD configuration control (9799) and the HD extended-pages control
// (9798). Saves reach both through the save adapter; the extended-pages control also takes
// the preview and JSON callbacks and the HD value.
#include "controls/optionhost/CConfigIpcHD.h"
#include "controls/optionhost/CHostedControlPair.h"
#include "controls/optionhost/CInterIpcHD.h"

namespace tavix::optionhost {

class CHdControlPair final : public CHostedControlPair<CConfigIpcHD, CInterIpcHD> {
 public:
  // The save callback the HD controls are given in place of the host's: it calls that
  // host callback with both extra values 0.
  explicit CHdControlPair(ParmBackcall saveAdapter) : saveAdapter_(saveAdapter) {}
  ~CHdControlPair() override {
    UnregisterCommon();
    RegisterPreview(nullptr, 0);
    RegisterJsonGet(nullptr, 0);
    RegisterJsonSet(nullptr, 0);
    SetHdValue(0);
    DestroyWindows();
  }
  void RegisterPreview(lenspanel::PreviewBackcall callback, intptr_t user) override {
    if (extra_) extra_->RegisterPreview(callback, user);
  }
  void RegisterJsonGet(lenspanel::JsonGetBackcall callback, intptr_t user) override {
    if (extra_) extra_->RegisterJsonGet(callback, user);
  }
  void RegisterJsonSet(lenspanel::JsonSetBackcall callback, intptr_t user) override {
    if (extra_) extra_->RegisterJsonSet(callback, user);
  }
  void SetHdValue(int32_t value) override {
    if (extra_) extra_->SetHdValue(value);
  }

 protected:
  ParmBackcall SaveCallback(ParmBackcall callback) const override { return callback ? saveAdapter_ : nullptr; }

 private:
  ParmBackcall saveAdapter_;
};

}  // namespace tavix::optionhost
