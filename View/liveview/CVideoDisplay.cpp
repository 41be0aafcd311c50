#include "View/liveview/CVideoDisplay.h"

#include "View/liveview/IVideoDisplayHost.h"
#include "platform/ui/MenuModel.h"

namespace tavix {

CVideoDisplay::CVideoDisplay(CClientCore& core, CClientConfig& config, IVideoDisplayHost& host, QWidget* parent)
    : QWidget(parent), core_(core), config_(config), host_(host) {}

CVideoDisplay::~CVideoDisplay() = default;

bool CVideoDisplay::Create() {
  grid_.Create(this);
  SetSplitMode(4);
  return grid_.Control() != nullptr;
}

void CVideoDisplay::SetSplitMode(int mode) {
  splitMode_ = mode;
  grid_.SetSplitCount(mode);
}

int CVideoDisplay::SelectWindowByKey(intptr_t) { return -1; }

void CVideoDisplay::SelectNextWindow() {}

void CVideoDisplay::GetViewState(int& splitMode, int& fullScreen, int& windowShown) {
  splitMode = splitMode_;
  fullScreen = 0;
  windowShown = grid_.GetSelectedWindow();
}

void CVideoDisplay::AppendExtScreenMenu(ui::MenuModel&, int, ui::MenuModel&, ui::MenuModel&, int) {}

}  // namespace tavix
