#include "app/CLeftBar.h"

#include "app/IMainWindowActions.h"
#include "ui/CLeftBarSkin.h"

namespace tavix {

CLeftBar::CLeftBar(IMainWindowActions& main, CClientConfig& config, QWidget* parent)
    : CSkinDialog({}, parent), main_(main), config_(config) {}
CLeftBar::~CLeftBar() = default;
bool CLeftBar::Create() { return true; }

}  // namespace tavix
