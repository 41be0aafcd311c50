/*
 * Supplies an empty Load, so that the class can be instantiated.
 */
#include "ui/CMainSkin.h"

namespace tavix {

CMainSkin::CMainSkin() = default;
CMainSkin::~CMainSkin() = default;
void CMainSkin::Load() {}

}  // namespace tavix
