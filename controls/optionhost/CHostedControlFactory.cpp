/*
 * Makes the pair for a variant text and keeps both until the next call.
 */
#include "controls/optionhost/CHostedControlFactory.h"

#include "controls/optionhost/CHdControlPair.h"
#include "controls/optionhost/CStandardControlPair.h"

namespace tavix::optionhost {

IHostedControls* CHostedControlFactory::Create(const std::string& variant) {
  // Clears variant_ as well, so a caller must pass its own text, not the reference from Variant().
  Release();
  if (variant == kHdVariant) {
    current_ = std::make_unique<CHdControlPair>(hdSaveAdapter_);
  } else {
    current_ = std::make_unique<CStandardControlPair>();
  }
  variant_ = variant;
  return current_.get();
}

void CHostedControlFactory::Release() {
  current_.reset();
  variant_.clear();
}

}  // namespace tavix::optionhost
