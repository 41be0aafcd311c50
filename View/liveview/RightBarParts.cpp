/*
 * Fills in the translated title label of a right bar skin that has one.
 */
#include "View/liveview/RightBarParts.h"

#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

void RightBarBackgroundSkin::Load() {
  if (hasTitle_) RunSkinSetSteps(*this, {TextStep(title_, titleKeys_, Tr(titleKeys_.Text))});
}

}  // namespace tavix
