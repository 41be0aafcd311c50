/*
 * Defines a bitmap set whose Load creates no controls.
 */
#include "ui/CLeftBarSkin.h"

namespace tavix {

CLeftBarSkin::CLeftBarSkin() = default;
CLeftBarSkin::~CLeftBarSkin() = default;
void CLeftBarSkin::Load() {}

}  // namespace tavix
