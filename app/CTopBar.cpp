#include "app/CTopBar.h"

#include "app/IMainWindowActions.h"
#include "ui/CTitleBarSkin.h"

namespace tavix {

CTopBar::CTopBar(IMainWindowActions& main, CClientConfig& config, QWidget* parent)
    : CSkinDialog({}, parent), main_(main), config_(config) {}
CTopBar::~CTopBar() = default;
bool CTopBar::Create() { return true; }
void CTopBar::OnCommand(int id, int code) { CSkinDialog::OnCommand(id, code); }

}  // namespace tavix
