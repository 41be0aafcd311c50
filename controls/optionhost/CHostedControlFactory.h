#pragma once
// Makes the pair of hosted controls of a variant text: "OCX_IPC_HD" (exact) the HD pair,
// any other text the standard pair. Holds the current pair; making a new one, or release,
// destroys the old one first. UI thread only.
#include <memory>
#include <string>

#include "controls/optionhost/IHostedControls.h"
#include "controls/optionhost/model/VariantLists.h"

namespace tavix::optionhost {

class CHostedControlFactory {
 public:
  // The HD pair's save adapter (see CHdControlPair).
  explicit CHostedControlFactory(ParmBackcall hdSaveAdapter) : hdSaveAdapter_(hdSaveAdapter) {}
  ~CHostedControlFactory() { Release(); }

  IHostedControls* Create(const std::string& variant);
  void Release();
  IHostedControls* Current() const { return current_.get(); }
  const std::string& Variant() const { return variant_; }

 private:
  ParmBackcall hdSaveAdapter_;
  std::unique_ptr<IHostedControls> current_;
  std::string variant_;
};

}  // namespace tavix::optionhost
